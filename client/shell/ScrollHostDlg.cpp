/*
 * Scrolls a hosted window by moving the window itself, with one ScrollState as the shared record
 * of page, content and position. Attach creates the windows, measures the hosted one and calls
 * UpdateScrollBars, which OnSize and OnPaint run again when the view or the content changes size.
 * Scroll bar and wheel messages go to ScrollDirection, which clamps the step before it moves
 * anything. The stored position, the bar's position and the hosted window's offset must change
 * together, or the next update shifts the content by a wrong distance.
 */
#include "ScrollHostDlg.h"

#include <algorithm>

#include "ShellResources.h"
#include "WinScrollBars.h"
#include "afxgdi.h"

IMPLEMENT_DYNAMIC(CScrollHostDlg, CDialog)

BEGIN_MESSAGE_MAP(CScrollHostDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
  ON_WM_MOUSEWHEEL()
  ON_WM_CTLCOLOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Points into a ScrollState, so that UpdateDirection can write one axis back without knowing which
// one it is.
struct Direction {
  int* page;
  int* content;
  int* scroll;
  int bar;
};

// One direction of UpdateScrollBars; returns how far the content must move.
int UpdateDirection(HWND window, int view, const Direction& d) {
  int barPos = GetScrollPos(window, d.bar);
  int delta = 0;
  if (view < *d.content) {
    // Keeps the position in proportion to the page: with page 400, scroll and bar at 200 and
    // content 1000, a new view of 300 gives 200 * 300 / 400 = 150, and the delta 200 - 150 = 50
    // moves the content back by 50. A page of 0 means the axis did not scroll before; the test
    // also prevents a division by zero.
    if (*d.page > 0 && *d.scroll > 0)
      *d.scroll = static_cast<int>(static_cast<double>(*d.scroll) * view / *d.page);
    *d.page = view;
    *d.scroll = std::min(*d.scroll, *d.content - view - 1);
    delta = barPos - *d.scroll;
  } else {
    *d.page = 0;
    *d.scroll = 0;
    delta = barPos;
  }
  // An axis that fits gets the empty range 0..0, and SIF_DISABLENOSCROLL then greys its bar
  // instead of hiding it.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0,
                  *d.page > 0 ? *d.content - 1 : 0, static_cast<UINT>(*d.page), *d.scroll, 0};
  SetScrollInfo(window, d.bar, &info, TRUE);
  return delta;
}

}  // namespace

CScrollHostDlg::CScrollHostDlg() : CDialog(IDD_SCROLL_HOST, nullptr), m_state(new ScrollState) {}

CScrollHostDlg::~CScrollHostDlg() {
  if (m_hosted) {
    m_hosted->DestroyWindow();
    delete m_hosted;
  }
  if (m_background) ::DeleteObject(m_background);
  delete m_state;
}

bool CScrollHostDlg::Attach(CWnd* parent, CWnd* hosted, CScrollHostDlg* host) {
  if (!host || !hosted) return false;
  RegisterShellResources();
  // Needs the template registered just before. The state's host is still null here, so a WM_SIZE
  // sent during creation makes UpdateScrollBars return at once.
  host->Create(IDD_SCROLL_HOST, parent);
  host->m_hosted = hosted;
  host->m_state->host = host;
  if (auto* module = dynamic_cast<IHostedModule*>(hosted)) module->Create(nullptr, host);
  hosted->ShowWindow(SW_SHOW);
  CRect outer;
  hosted->GetWindowRect(&outer);
  host->m_state->contentWidth = outer.Width();
  host->m_state->contentHeight = outer.Height();
  if (host->m_state->host && ::IsWindow(host->m_hWnd)) UpdateScrollBars(host->m_state);
  host->m_hostedWidth = outer.Width();
  host->m_hostedHeight = outer.Height();
  return true;
}

CRect CScrollHostDlg::ViewRect() const {
  CRect client;
  GetClientRect(&client);
  CRect window;
  GetWindowRect(&window);
  ScreenToClient(&window);
  // With a 17 pixel bar, a window edge at 400 and a client edge at 383 give 400 again.
  if (window.right - client.right >= ::GetSystemMetrics(SM_CXVSCROLL)) client.right += ::GetSystemMetrics(SM_CXVSCROLL);
  if (window.bottom - client.bottom >= ::GetSystemMetrics(SM_CYHSCROLL)) client.bottom += ::GetSystemMetrics(SM_CYHSCROLL);
  return client;
}

void CScrollHostDlg::UpdateScrollBars(ScrollState* state) {
  if (!state || !state->host || !::IsWindow(state->host->m_hWnd)) return;
  CScrollHostDlg* host = state->host;
  CRect view = host->ViewRect();
  int dx = UpdateDirection(host->m_hWnd, view.Width(),
                           Direction{&state->pageWidth, &state->contentWidth, &state->scrollX, SB_HORZ});
  int dy = UpdateDirection(host->m_hWnd, view.Height(),
                           Direction{&state->pageHeight, &state->contentHeight, &state->scrollY, SB_VERT});
  // Called without a rectangle, ScrollWindow shifts the child windows too, which is what moves the
  // hosted window.
  if (dx != 0 || dy != 0) host->ScrollWindow(dx, dy);
}

void CScrollHostDlg::ScrollDirection(UINT code, bool horizontal) {
  if (!m_state->host || code > SB_THUMBTRACK) return;
  int bar = horizontal ? SB_HORZ : SB_VERT;
  int page = horizontal ? m_state->pageWidth : m_state->pageHeight;
  int content = horizontal ? m_state->contentWidth : m_state->contentHeight;
  int& position = horizontal ? m_state->scrollX : m_state->scrollY;
  int step = 0;
  switch (code) {
    case SB_LINEUP: step = -kLineStep; break;
    case SB_LINEDOWN: step = kLineStep; break;
    case SB_PAGEUP: step = -page; break;
    case SB_PAGEDOWN: step = page; break;
    default: {
      // Thumb codes end up here. nTrackPos has 32 bits, while the position in the scroll message
      // has 16.
      SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
      ::GetScrollInfo(m_hWnd, bar, &info);
      step = info.nTrackPos - position;
      break;
    }
  }
  // Content 1000 and page 300 give a limit of 700, so a line step of 60 from position 680 is cut
  // to 20.
  int limit = content - page;
  int delta = step;
  if (limit < step + position) delta = limit - position;
  else if (step + position < 0) delta = -position;
  if (delta == 0) return;
  position += delta;
  ::SetScrollPos(m_hWnd, bar, position, TRUE);
  if (horizontal) ScrollWindow(-delta, 0);
  else ScrollWindow(0, -delta);
}

void CScrollHostDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  UpdateScrollBars(m_state);
}

void CScrollHostDlg::OnPaint() {
  // Constructed even though nothing is drawn: it validates the update region, without which
  // WM_PAINT would keep coming.
  CPaintDC dc(this);
  if (!m_hosted || !::IsWindow(m_hosted->m_hWnd)) return;
  CRect outer;
  m_hosted->GetWindowRect(&outer);
  if (outer.Width() == m_hostedWidth && outer.Height() == m_hostedHeight) return;
  // The module resized itself (for example in FitToParent): follow it.
  m_hostedWidth = outer.Width();
  m_hostedHeight = outer.Height();
  m_state->contentWidth = outer.Width();
  m_state->contentHeight = outer.Height();
  UpdateScrollBars(m_state);
}

void CScrollHostDlg::OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  ScrollDirection(nSBCode, true);
  CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
}

void CScrollHostDlg::OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar) {
  ScrollDirection(nSBCode, false);
  CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
}

BOOL CScrollHostDlg::OnMouseWheel(UINT, short zDelta, CPoint) {
  if (!m_state->host) return FALSE;
  int minPos = 0, maxPos = 0;
  ::GetScrollRange(m_hWnd, SB_VERT, &minPos, &maxPos);
  // An empty range goes with page 0, where ScrollDirection's limit would be the whole content
  // height, so the wheel must stop here.
  if (minPos == maxPos) return FALSE;
  UINT lines = 3;
  ::SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  if (lines != WHEEL_PAGESCROLL) {
    int notches = (zDelta < 0 ? -zDelta : zDelta) / kWheelNotch;
    // Two notches at 3 lines give 2 steps of kLineStep, 120 pixels; one notch at 1 line gives 1 /
    // 3 = 0, raised to 1.
    int n = std::max(notches * static_cast<int>(lines) / 3, 1);
    for (int i = 0; i < n; ++i) ScrollDirection(zDelta <= 0 ? SB_LINEDOWN : SB_LINEUP, false);
  } else {
    ScrollDirection(zDelta <= 0 ? SB_PAGEDOWN : SB_PAGEUP, false);
  }
  return TRUE;
}

HBRUSH CScrollHostDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Frees the brush returned for the previous message, so the host holds one at a time; the
  // destructor frees the last.
  if (m_background) ::DeleteObject(m_background);
  if (pDC) ::SetBkMode(pDC->GetSafeHdc(), TRANSPARENT);
  m_background = ::CreateSolidBrush(RGB(255, 255, 255));
  return m_background;
}

void CScrollHostDlg::OnDestroy() {
  m_state->host = nullptr;
  CDialog::OnDestroy();
}
