/*
 * Draws the tabs itself, with icon, close button and text, and turns clicks on them into private
 * messages to the parent. Mouse handlers find the tab with HitTest, and CloseButtonRect gives the
 * button's place to both the left-button handler and DrawItem. That place depends on the picture
 * size BuildCloseImages stores, so the images are built as soon as the window exists and again
 * after a colour change. Closing deletes the tab first and tells the parent afterwards. While
 * painting, the parent is asked whether a tab goes without a button.
 */
#include "ClosableTabCtrl.h"

#include "ShellMessages.h"
#include "ShellTexts.h"
#include "WinCursors.h"
#include "afxgdi.h"

IMPLEMENT_DYNAMIC(CClosableTabCtrl, CTabCtrl)

BEGIN_MESSAGE_MAP(CClosableTabCtrl, CTabCtrl)
  ON_WM_CREATE()
  ON_WM_SYSCOLORCHANGE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_CONTEXTMENU()
  ON_NOTIFY_REFLECT_EX(TCN_SELCHANGE, OnSelChange)
  ON_NOTIFY_REFLECT_EX(TCN_SELCHANGING, OnSelChanging)
END_MESSAGE_MAP()

namespace {
constexpr COLORREF kHighlightText = 0x0000C0;
}

CClosableTabCtrl::CClosableTabCtrl() = default;
CClosableTabCtrl::~CClosableTabCtrl() = default;

BOOL CClosableTabCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CTabCtrl::Create(dwStyle, rect, pParentWnd, nID);
}

// Also reached when the control is attached to an existing window, where no WM_CREATE arrives any
// more. With both paths run, the images are simply built twice.
void CClosableTabCtrl::PreSubclassWindow() {
  CTabCtrl::PreSubclassWindow();
  ModifyStyle(0, TCS_OWNERDRAWFIXED | WS_CLIPCHILDREN);
  BuildCloseImages();
}

int CClosableTabCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CTabCtrl::OnCreate(lpCreateStruct) == -1) return -1;
  ModifyStyle(0, TCS_OWNERDRAWFIXED | WS_CLIPCHILDREN);
  BuildCloseImages();
  return 0;
}

void CClosableTabCtrl::OnSysColorChange() {
  CTabCtrl::OnSysColorChange();
  BuildCloseImages();
}

void CClosableTabCtrl::BuildCloseImages() {
  if (!m_bCloseButtons) return;
  // Called repeatedly, so the old list has to go before a new one is created in the same object.
  m_closeImages.DeleteImageList();
  m_closeImages.Create(16, 16, ILC_MASK | ILC_COLOR4, 0, 1);
  // The order fixes the image indexes: 0 is the active picture, 1 the inactive one, as DrawItem
  // picks them.
  for (const char* name : {kTabCloseIconActive, kTabCloseIconInactive}) {
    HICON icon = ::LoadIconA(AfxGetResourceHandle(), name);
    m_closeImages.Add(icon);
    if (icon) ::DestroyIcon(icon);
  }
  // Cleared first, so that a failed query leaves a button of zero size and not stale measures.
  m_closeImageInfo = IMAGEINFO{};
  m_closeImages.GetImageInfo(0, &m_closeImageInfo);
  if (m_hWnd) Invalidate();
}

int CClosableTabCtrl::HitTest(int x, int y) const {
  int count = GetItemCount();
  for (int i = 0; i < count; ++i) {
    CRect r;
    GetItemRect(i, &r);
    // Enlarged neighbours overlap, and a point in the overlap goes to the lower index.
    r.InflateRect(2, 2);
    if (r.PtInRect(CPoint(x, y))) return i;
  }
  return -1;
}

CRect CClosableTabCtrl::CloseButtonRect(const CRect& r, bool selected) const {
  int w = m_closeImageInfo.rcImage.right - m_closeImageInfo.rcImage.left;
  int h = m_closeImageInfo.rcImage.bottom - m_closeImageInfo.rcImage.top;
  // With a 16 by 16 picture and a tab from 0, 0 to 100, 20 the button covers 82 to 98 across and 2
  // to 18 down. On the selected tab it sits one pixel further left.
  CRect button(r.right - 2 - w, r.top + 2, r.right - 2, r.top + 2 + h);
  if (selected) button.OffsetRect(-1, 0);
  return button;
}

void CClosableTabCtrl::CloseTab(int index) {
  // By the time the parent hears of it the tab is gone and those behind it have moved down by one.
  // The index names the former place, not a tab that can still be queried.
  DeleteItem(index);
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_CLOSE_MODULE_TAB, static_cast<WPARAM>(index), 0);
}

void CClosableTabCtrl::OnLButtonDown(UINT nFlags, CPoint point) {
  // With close buttons switched off no tab is looked for, and the click goes to the normal
  // selection.
  int i = m_bCloseButtons ? HitTest(point.x, point.y) : -1;
  if (i >= 0) {
    CRect r;
    GetItemRect(i, &r);
    r.InflateRect(2, 2);
    CRect button = CloseButtonRect(r, i == GetCurSel());
    // The outermost pixel of the button does not count: of 16 by 16 pixels, 14 by 14 react.
    button.DeflateRect(1, 1);
    if (button.PtInRect(point) && i == GetCurSel()) {
      CloseTab(i);
      return;
    }
  }
  CTabCtrl::OnLButtonDown(nFlags, point);
}

void CClosableTabCtrl::OnMButtonDown(UINT nFlags, CPoint point) {
  int i = m_bCloseButtons ? HitTest(point.x, point.y) : -1;
  if (i >= 0) {
    CloseTab(i);
    return;
  }
  CTabCtrl::OnMButtonDown(nFlags, point);
}

void CClosableTabCtrl::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // Works without close buttons too. On a tab the base class does not see the double-click.
  int i = HitTest(point.x, point.y);
  if (i >= 0) {
    if (CWnd* parent = GetParent()) parent->SendMessage(WM_TAB_ITEM_CLICK, static_cast<WPARAM>(i), 0);
    return;
  }
  CTabCtrl::OnLButtonDblClk(nFlags, point);
}

// Opens no menu, only keeps the place in screen coordinates. Called up by keyboard, the message
// brings -1, -1.
void CClosableTabCtrl::OnContextMenu(CWnd*, CPoint pos) { m_point = pos; }

BOOL CClosableTabCtrl::OnSelChange(NMHDR*, LRESULT* pResult) {
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_TAB_SELECTED, static_cast<WPARAM>(GetCurSel()), 0);
  *pResult = 0;
  // The parent hears of it through WM_TAB_SELECTED only.
  return TRUE;
}

// The result 0 permits the change, and TRUE keeps the notification from the parent, which
// therefore cannot forbid it this way.
BOOL CClosableTabCtrl::OnSelChanging(NMHDR*, LRESULT* pResult) {
  *pResult = 0;
  return TRUE;
}

void CClosableTabCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) {
  // An item number of -1 means that there is no tab to draw.
  if (!lpDrawItemStruct || static_cast<int>(lpDrawItemStruct->itemID) < 0) return;
  int index = static_cast<int>(lpDrawItemStruct->itemID);
  char text[256] = {0};
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_IMAGE | TCIF_STATE;
  item.pszText = text;
  item.cchTextMax = 255;
  // Without this mask the highlight bit tested below would not be filled in.
  item.dwStateMask = TCIS_HIGHLIGHTED;
  if (!GetItem(index, &item)) return;
  HDC hdc = lpDrawItemStruct->hDC;
  CRect r(lpDrawItemStruct->rcItem);
  bool selected = (lpDrawItemStruct->itemState & ODS_SELECTED) != 0;
  HGDIOBJ oldFont = ::SelectObject(hdc, ::GetStockObject(DEFAULT_GUI_FONT));
  ::FillRect(hdc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
  int oldMode = ::SetBkMode(hdc, TRANSPARENT);

  HIMAGELIST images = reinterpret_cast<HIMAGELIST>(SendMessage(TCM_GETIMAGELIST));
  if (images && item.iImage >= 0) {
    // Worked through with r.left 0 and a 16 pixel icon: unselected it is drawn at 4, selected at
    // 8, and in both cases the rest of the tab starts at 24.
    int x = r.left + 4 + (selected ? 4 : 0);
    ImageList_Draw(images, item.iImage, hdc, x, r.top + 2, ILD_TRANSPARENT);
    int cx = 0, cy = 0;
    ImageList_GetIconSize(images, &cx, &cy);
    r.left = x + cx + (selected ? 0 : 4);
  }
  if (m_bCloseButtons) {
    CWnd* parent = GetParent();
    // Asked on each paint of a tab, so a changed answer shows only with the next repaint. Without
    // a parent the button is drawn.
    LRESULT noClose = parent ? parent->SendMessage(WM_TAB_QUERY_NO_CLOSE, static_cast<WPARAM>(index), 0) : 0;
    if (noClose == 0 && m_closeImages.GetSafeHandle()) {
      CRect button = CloseButtonRect(r, selected);
      ImageList_Draw(m_closeImages.GetSafeHandle(), selected ? 0 : 1, hdc, button.left, button.top, ILD_TRANSPARENT);
      // The text is centred in what remains, ending two pixels before the button.
      r.right = button.left - 2;
      if (selected) r.left += 2;
    }
  }
  COLORREF oldColor = ::GetTextColor(hdc);
  if (item.dwState & TCIS_HIGHLIGHTED) ::SetTextColor(hdc, kHighlightText);
  r.top += 3 + (selected ? 1 : 0);
  ::DrawTextA(hdc, text, -1, &r, DT_SINGLELINE | DT_CENTER | DT_NOPREFIX);
  ::SetTextColor(hdc, oldColor);
  ::SetBkMode(hdc, oldMode);
  ::SelectObject(hdc, oldFont);
}
