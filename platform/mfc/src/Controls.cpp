// The control classes: creation with their window class, text helpers and owner drawing.
#include <string>

#include "afxcmn.h"
#include "afxdialogex.h"
#include "afxext.h"
#include "afxwin.h"

// Wraps the standard Windows control classes as CWnd classes: each Create passes its system window
// class name to CWnd::Create. Owner drawing arrives through OnChildNotify, which takes the drawing
// and measuring messages meant for the control and calls its DrawItem or MeasureItem.
// CBitmapButton builds on this path: LoadBitmaps or AutoLoad fills up to four bitmaps, and
// DrawItem later picks one by the button's state.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CProgressCtrl, CWnd)
IMPLEMENT_DYNAMIC(CBitmapButton, CButton)
IMPLEMENT_DYNAMIC(CDialogEx, CDialog)

namespace {

// The length is asked for first, so the buffer fits the item plus the terminating null that the
// control writes: "Red" has length 3, gets 4 bytes and is cut back to 3. A bad index makes the
// length message return a negative error value, which becomes an empty string.
std::string ItemText(const CWnd& control, UINT lengthMessage, UINT textMessage, int index) {
  LRESULT length = control.SendMessage(lengthMessage, static_cast<WPARAM>(index));
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  control.SendMessage(textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

}  // namespace

BOOL CStatic::Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_STATICA, lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CButton::Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_BUTTONA, lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT) {}

// The lParam of WM_DRAWITEM points to the DRAWITEMSTRUCT of the message, so DrawItem must use it
// during the call and not keep it. Returning TRUE marks the message as handled, and *pResult
// carries the answer for its sender.
BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  if (pResult) *pResult = TRUE;
  return TRUE;
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_EDITA, nullptr, dwStyle, rect, pParentWnd, nID);
}

// The positions come back through the two pointers because the message's return value has only 16
// bits for each and cannot express positions above 65535.
void CEdit::GetSel(int& nStartChar, int& nEndChar) const {
  DWORD start = 0, end = 0;
  SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  nStartChar = static_cast<int>(start);
  nEndChar = static_cast<int>(end);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_LISTBOXA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const { rString = ItemText(*this, LB_GETTEXTLEN, LB_GETTEXT, nIndex); }

// Only drawing and measuring are taken here; other notifications must still reach the base class.
// Both cases share the handled result at the end.
BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  } else if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  } else {
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(WC_COMBOBOXA, nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const {
  rString = ItemText(*this, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex);
}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
  } else if (message == WM_MEASUREITEM) {
    MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
  } else {
    return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  }
  if (pResult) *pResult = TRUE;
  return TRUE;
}

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create(PROGRESS_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

CBitmapButton::~CBitmapButton() = default;

BOOL CBitmapButton::LoadBitmaps(UINT nIDBitmapResource, UINT nIDBitmapResourceSel, UINT nIDBitmapResourceFocus,
                                UINT nIDBitmapResourceDisabled) {
  // An id of 0 stands for "no bitmap" and becomes null, which the overload skips for the three
  // optional states but refuses for the normal one.
  auto name = [](UINT id) { return id ? MAKEINTRESOURCE(id) : nullptr; };
  return LoadBitmaps(name(nIDBitmapResource), name(nIDBitmapResourceSel), name(nIDBitmapResourceFocus),
                     name(nIDBitmapResourceDisabled));
}

BOOL CBitmapButton::LoadBitmaps(LPCTSTR lpszBitmapResource, LPCTSTR lpszBitmapResourceSel,
                                LPCTSTR lpszBitmapResourceFocus, LPCTSTR lpszBitmapResourceDisabled) {
  // Loading again replaces all four.
  m_bitmap.DeleteObject();
  m_bitmapSel.DeleteObject();
  m_bitmapFocus.DeleteObject();
  m_bitmapDisabled.DeleteObject();
  // The normal bitmap is required because DrawItem falls back to it. If it is missing, the old set
  // is already deleted and the button is left without bitmaps.
  if (!lpszBitmapResource || !m_bitmap.LoadBitmap(lpszBitmapResource)) return FALSE;
  BOOL allLoaded = TRUE;
  // A failed optional bitmap does not stop the others from loading. The result is then FALSE
  // although the normal bitmap is usable, a case AutoLoad tells apart.
  if (lpszBitmapResourceSel && !m_bitmapSel.LoadBitmap(lpszBitmapResourceSel)) allLoaded = FALSE;
  if (lpszBitmapResourceFocus && !m_bitmapFocus.LoadBitmap(lpszBitmapResourceFocus)) allLoaded = FALSE;
  if (lpszBitmapResourceDisabled && !m_bitmapDisabled.LoadBitmap(lpszBitmapResourceDisabled)) allLoaded = FALSE;
  // Bitmaps may be loaded before the window exists; then there is nothing to repaint yet.
  if (m_hWnd) Invalidate();
  return allLoaded;
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  // The bitmaps are named after the button's caption: "<caption>U", "D", "F", "X".
  CString caption;
  GetWindowText(caption);
  // The button type is a number held in the BS_TYPEMASK bits, not a set of flags, so the whole
  // field is cleared before BS_OWNERDRAW goes in.
  ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
  if (caption.IsEmpty()) return TRUE;
  // For the caption "OK" the names are "OKU", "OKD", "OKF" and "OKX". Only a missing normal bitmap
  // counts as failure here, and the button then stays subclassed and owner-drawn.
  if (!LoadBitmaps(caption + "U", caption + "D", caption + "F", caption + "X") && !m_bitmap.m_hObject) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  CSize size = m_bitmap.GetBitmapDimension();
  // A zero width or height leaves the window size as it is. SWP_NOMOVE makes the two zero
  // coordinates irrelevant.
  if (size.cx && size.cy) SetWindowPos(nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(LPDRAWITEMSTRUCT lpDIS) {
  // The state's own bitmap when it was loaded, else the normal one.
  CBitmap* bitmap = &m_bitmap;
  // The order sets the priority: pressed, then focused, then disabled. A pressed button with focus
  // but no pressed bitmap shows the focus bitmap if there is one.
  if ((lpDIS->itemState & ODS_SELECTED) && m_bitmapSel.m_hObject) bitmap = &m_bitmapSel;
  else if ((lpDIS->itemState & ODS_FOCUS) && m_bitmapFocus.m_hObject) bitmap = &m_bitmapFocus;
  else if ((lpDIS->itemState & ODS_DISABLED) && m_bitmapDisabled.m_hObject) bitmap = &m_bitmapDisabled;
  if (!bitmap->m_hObject) return;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  CDC memory;
  if (!memory.CreateCompatibleDC(dc)) return;
  // The previous bitmap is kept so that it can be selected back at the end; a bitmap still
  // selected into a device context cannot be deleted or selected into another one.
  CBitmap* old = memory.SelectObject(bitmap);
  CSize size = bitmap->GetBitmapDimension();
  dc->BitBlt(lpDIS->rcItem.left, lpDIS->rcItem.top, size.cx, size.cy, &memory, 0, 0, SRCCOPY);
  memory.SelectObject(old);
}
