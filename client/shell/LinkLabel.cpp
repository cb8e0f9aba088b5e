/*
 * Makes a static control behave like a link. PreSubclassWindow settles address, fonts, size,
 * cursor and tooltip once. The first mouse move starts the hover state with the underlined font
 * and a timer, and the timer ends it when the cursor has left. CtlColor turns the hover and
 * visited flags into a text colour at each paint, and a click is passed to the parent as a
 * command.
 */
#include "LinkLabel.h"

#include "ShellTexts.h"
#include "WinCursors.h"
#include "WinProfile.h"

IMPLEMENT_DYNAMIC(CLinkLabel, CStatic)

BEGIN_MESSAGE_MAP(CLinkLabel, CStatic)
  ON_CONTROL_REFLECT(STN_CLICKED, OnClicked)
  ON_WM_CTLCOLOR_REFLECT()
  ON_WM_MOUSEMOVE()
  ON_WM_TIMER()
  ON_WM_SETCURSOR()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {
constexpr UINT kHandCursorResource = 106;
}

CLinkLabel::CLinkLabel() = default;

CLinkLabel::~CLinkLabel() {
  // The cursor can be destroyed because LoadHandCursor keeps a copy of its own.
  if (m_cursor) ::DestroyCursor(m_cursor);
  if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
}

void CLinkLabel::SetColours(COLORREF link, COLORREF visited, COLORREF hover) {
  m_linkColour = link;
  m_visitedColour = visited;
  m_hoverColour = hover;
  if (m_hWnd) Invalidate();
}

void CLinkLabel::SetBackground(COLORREF colour) {
  m_backgroundColour = colour;
  if (m_backgroundBrush) ::DeleteObject(m_backgroundBrush);
  // The colour -1 means no background: no brush is kept, and CtlColor then hands out the hollow
  // one.
  m_backgroundBrush = colour == static_cast<COLORREF>(-1) ? nullptr : ::CreateSolidBrush(colour);
  if (m_hWnd) Invalidate();
}

bool CLinkLabel::IsUnderlined() const {
  return m_hWnd && m_underlinedFont.GetSafeHandle() &&
         reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)) == static_cast<HFONT>(m_underlinedFont.GetSafeHandle());
}

void CLinkLabel::MakeFonts() {
  HFONT font = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  if (!font) font = static_cast<HFONT>(::GetStockObject(SYSTEM_FONT));
  LOGFONTA log{};
  ::GetObjectA(font, sizeof(log), &log);
  // The control may be using one of these two fonts already, so its description is read above
  // before they are deleted. Both new fonts come from that one description and differ only in the
  // underline.
  m_plainFont.DeleteObject();
  m_underlinedFont.DeleteObject();
  log.lfUnderline = FALSE;
  m_plainFont.CreateFontIndirect(&log);
  log.lfUnderline = TRUE;
  m_underlinedFont.CreateFontIndirect(&log);
}

void CLinkLabel::FitToText() {
  if (!m_hWnd) return;
  CString text;
  GetWindowText(text);
  HDC hdc = ::GetDC(m_hWnd);
  // Measured with the underlined font, the one shown while hovering. MakeFonts must have run
  // before, or the default font is measured.
  HGDIOBJ old = ::SelectObject(hdc, m_underlinedFont.GetSafeHandle() ? m_underlinedFont.GetSafeHandle()
                                                                     : ::GetStockObject(DEFAULT_GUI_FONT));
  SIZE extent{0, 0};
  ::GetTextExtentPoint32A(hdc, text, text.GetLength(), &extent);
  ::SelectObject(hdc, old);
  ::ReleaseDC(m_hWnd, hdc);
  CRect window, client;
  GetWindowRect(&window);
  GetClientRect(&client);
  CWnd* parent = GetParent();
  // MoveWindow expects a child's position in the parent's client coordinates.
  if (parent) parent->ScreenToClient(&window);
  int width = extent.cx + (window.Width() - client.Width());
  int height = extent.cy + (window.Height() - client.Height());
  DWORD style = GetStyle();
  int left = window.left;
  // The side the text is aligned to stays in place. A window from 100 to 300 with 80 pixels of
  // text moves to 160 when centred and to 220 when right-aligned. The type is a number within the
  // style and not a single bit, hence the mask.
  if ((style & SS_TYPEMASK) == SS_CENTER) left = window.left + (window.Width() - width) / 2;
  else if ((style & SS_TYPEMASK) == SS_RIGHT) left = window.right - width;
  int top = window.top;
  if (style & SS_CENTERIMAGE) top = window.top + (window.Height() - height) / 2;
  MoveWindow(left, top, width, height);
}

void CLinkLabel::LoadHandCursor() {
  HCURSOR hand = ::LoadCursorA(nullptr, IDC_HAND);
  if (hand) {
    // The system's cursor is shared and not ours to destroy, so a copy is kept.
    m_cursor = CopyCursor(hand);
    return;
  }
  // Systems without a hand cursor of their own carry one in a module of the Windows folder.
  char windowsFolder[MAX_PATH] = {0};
  if (!::GetWindowsDirectoryA(windowsFolder, MAX_PATH)) return;
  std::string path = std::string(windowsFolder) + kHandCursorModuleFile;
  if (HMODULE module = ::LoadLibraryA(path.c_str())) {
    HCURSOR found = ::LoadCursorA(reinterpret_cast<HINSTANCE>(module), MAKEINTRESOURCEA(kHandCursorResource));
    // Copied before the module is released, since its resources go with it.
    if (found) m_cursor = CopyCursor(found);
    ::FreeLibrary(module);
  }
}

void CLinkLabel::PreSubclassWindow() {
  // Without SS_NOTIFY a static control sends no STN_CLICKED, and clicks would go unnoticed.
  ModifyStyle(0, SS_NOTIFY);
  CString text;
  GetWindowText(text);
  if (m_address.IsEmpty()) m_address = text;
  if (text.IsEmpty() && !m_address.IsEmpty()) {
    SetWindowText("");
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SetWindowText(m_address);
  }
  // The order counts: the size is measured with the new font, and the tooltip below takes the
  // client area after the resize.
  MakeFonts();
  FitToText();
  LoadHandCursor();
  if (m_tooltip.Create(this)) {
    CRect client;
    GetClientRect(&client);
    m_tooltip.AddTool(this, m_address, &client, 1);
  }
  CStatic::PreSubclassWindow();
}

void CLinkLabel::OnClicked() {
  m_hovering = 0;
  m_visited = 1;
  Invalidate();
  // Notification code 0 is BN_CLICKED, so the parent can handle the link like a button with the
  // same id.
  if (CWnd* parent = GetParent()) parent->SendMessage(WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(), 0), 0);
}

HBRUSH CLinkLabel::CtlColor(CDC* pDC, UINT) {
  if (!pDC) return nullptr;
  // Hovering comes before visited, so a visited link still lights up under the mouse.
  pDC->SetTextColor(m_hovering ? m_hoverColour : m_visited ? m_visitedColour : m_linkColour);
  pDC->SetBkMode(TRANSPARENT);
  if (m_backgroundBrush) {
    pDC->SetBkColor(m_backgroundColour);
    return m_backgroundBrush;
  }
  return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
}

void CLinkLabel::OnMouseMove(UINT nFlags, CPoint point) {
  m_lastPoint = point;
  // Only the first move of a hover sets the font and starts the timer. Later moves would otherwise
  // restart it and repaint constantly.
  if (!m_hovering) {
    m_hovering = 1;
    SetFont(CFont::FromHandle(static_cast<HFONT>(m_underlinedFont.GetSafeHandle())));
    Invalidate();
    SetTimer(kHoverTimer, 100);
  }
  CStatic::OnMouseMove(nFlags, point);
}

void CLinkLabel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kHoverTimer) {
    POINT cursor{0, 0};
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    // The position is polled every 100 ms, so the end of a hover is noticed even if the mouse left
    // without a further message to the label.
    if (!client.PtInRect(cursor)) {
      m_hovering = 0;
      KillTimer(kHoverTimer);
      SetFont(CFont::FromHandle(static_cast<HFONT>(m_plainFont.GetSafeHandle())));
      // The label has no background of its own: the parent repaints what lies under it.
      if (CWnd* parent = GetParent()) {
        CRect window;
        GetWindowRect(&window);
        parent->ScreenToClient(&window);
        parent->InvalidateRect(&window);
      }
    }
  }
  CStatic::OnTimer(nIDEvent);
}

BOOL CLinkLabel::OnSetCursor(CWnd*, UINT, UINT) {
  // FALSE leaves the cursor to the default handling when no hand could be loaded.
  if (!m_cursor) return FALSE;
  ::SetCursor(m_cursor);
  return TRUE;
}

BOOL CLinkLabel::PreTranslateMessage(MSG* pMsg) {
  // The tooltip learns of the mouse only through the messages relayed here.
  if (::IsWindow(m_tooltip.m_hWnd)) m_tooltip.RelayEvent(pMsg);
  return CStatic::PreTranslateMessage(pMsg);
}

void CLinkLabel::OnDestroy() {
  KillTimer(kHoverTimer);
  CStatic::OnDestroy();
}
