// The wrappers that load bitmap resources and draw icons, kept apart so that a program links
// the resource calls only when it uses them.
#include "afxwin.h"

#if __has_include("WinCursors.h")
#include "WinCursors.h"

BOOL CBitmap::LoadBitmap(LPCTSTR lpszResourceName) {
  return Attach(::LoadBitmapA(AfxGetResourceHandle(), lpszResourceName));
}

BOOL CDC::DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
#else
// Without the layer's resource table there is nothing to load or draw.
BOOL CBitmap::LoadBitmap(LPCTSTR) { return FALSE; }
BOOL CDC::DrawIcon(int, int, HICON) { return FALSE; }
#endif

BOOL CBitmap::LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCE(nIDResource)); }
