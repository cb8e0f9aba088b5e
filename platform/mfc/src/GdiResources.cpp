// The wrappers that load bitmap, icon and cursor resources and draw icons, kept apart so that a program links
// the resource calls only when it uses them.
#include "afxwin.h"

#if __has_include("WinCursors.h")
#include "WinCursors.h"

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }

HICON CWinApp::LoadIcon(LPCTSTR lpszResourceName) const { return ::LoadIconA(AfxGetResourceHandle(), lpszResourceName); }
HICON CWinApp::LoadStandardIcon(LPCTSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
HCURSOR CWinApp::LoadCursor(LPCTSTR lpszResourceName) const {
  return ::LoadCursorA(AfxGetResourceHandle(), lpszResourceName);
}
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }
#else
// Without the layer's resource table there is nothing to load or draw.
BOOL CBitmap::LoadBitmap(LPCTSTR) { return FALSE; }
BOOL CDC::DrawIcon(int, int, HICON) { return FALSE; }
HICON CWinApp::LoadIcon(LPCTSTR) const { return nullptr; }
HICON CWinApp::LoadStandardIcon(LPCTSTR) const { return nullptr; }
HCURSOR CWinApp::LoadCursor(LPCTSTR) const { return nullptr; }
HCURSOR CWinApp::LoadStandardCursor(LPCTSTR) const { return nullptr; }
#endif

HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCE(nIDResource)); }
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCE(nIDResource)); }

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
