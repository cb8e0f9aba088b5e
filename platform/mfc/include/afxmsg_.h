// Message map entries. Each entry carries a small function that unpacks the message and calls
// the handler with its usual arguments, so a handler of the wrong signature fails to compile.
// Entries follow each other without commas, between BEGIN_MESSAGE_MAP and END_MESSAGE_MAP.
#pragma once

// Builds message map entries as brace initialisers: message, notification code, first and last id,
// and a lambda without captures that unpacks WPARAM and LPARAM for the handler. The target is cast
// to ThisClass, a name that must be in scope where the map is written. A lambda returns true when
// the message is handled and false to leave it to others. Handlers with a result store it through
// afxResult_; most other entries leave that value alone. The body is variadic so that commas in it
// survive macro expansion, and the shorter macros below supply just that body and the matching
// keys.
#define AFX_MSG_ENTRY_(msg, code, id, lastId, ...)                                                   \
  {static_cast<UINT>(msg), static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(lastId), \
   [](CCmdTarget* afxTarget_, WPARAM wParam, LPARAM lParam, LRESULT* afxResult_) -> bool {          \
     ThisClass* afxThis_ = static_cast<ThisClass*>(afxTarget_);                                     \
     (void)afxThis_;                                                                                \
     (void)wParam;                                                                                  \
     (void)lParam;                                                                                  \
     (void)afxResult_;                                                                              \
     __VA_ARGS__                                                                                    \
   }},

// Reads the lambda's lParam by name, so it works only inside an entry body. Both halves are
// sign-extended, as points can lie left of or above the origin: 0x0014FFF6 gives (-10, 20).
#define AFX_MSG_POINT_ CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam))

// Window messages.
#define ON_WM_CREATE() \
  AFX_MSG_ENTRY_(WM_CREATE, 0, 0, 0, *afxResult_ = afxThis_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lParam)); return true;)
#define ON_WM_DESTROY() AFX_MSG_ENTRY_(WM_DESTROY, 0, 0, 0, afxThis_->OnDestroy(); return true;)
// The handler call is the last use of afxThis_ in the entry, so the lambda can still return if the
// handler deletes its own object.
#define ON_WM_NCDESTROY() AFX_MSG_ENTRY_(WM_NCDESTROY, 0, 0, 0, afxThis_->OnNcDestroy(); return true;)
// The default action for WM_CLOSE destroys the window. This entry reports the message as handled,
// so it is up to OnClose to call the base class or destroy the window.
#define ON_WM_CLOSE() AFX_MSG_ENTRY_(WM_CLOSE, 0, 0, 0, afxThis_->OnClose(); return true;)
// wParam is the kind of sizing (SIZE_MINIMIZED and so on) and lParam packs the client size:
// 0x02580320 gives cx 800 and cy 600.
#define ON_WM_SIZE()                                                                                         \
  AFX_MSG_ENTRY_(WM_SIZE, 0, 0, 0,                                                                           \
                 afxThis_->OnSize(static_cast<UINT>(wParam), static_cast<short>(LOWORD(lParam)),             \
                                  static_cast<short>(HIWORD(lParam)));                                       \
                 return true;)
// The casts to short keep the sign, since a window may sit left of or above the origin: 0x0000FFF8
// gives x -8 and y 0.
#define ON_WM_MOVE()                                                                                      \
  AFX_MSG_ENTRY_(WM_MOVE, 0, 0, 0,                                                                        \
                 afxThis_->OnMove(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))); \
                 return true;)
// The handler has to validate the update region, usually with a CPaintDC, or WM_PAINT keeps coming
// back.
#define ON_WM_PAINT() AFX_MSG_ENTRY_(WM_PAINT, 0, 0, 0, afxThis_->OnPaint(); return true;)
#define ON_WM_NCPAINT() AFX_MSG_ENTRY_(WM_NCPAINT, 0, 0, 0, afxThis_->OnNcPaint(); return true;)
// The handler's result goes back to the sender: nonzero says the background has been erased, zero
// leaves it to be erased during painting.
#define ON_WM_ERASEBKGND() \
  AFX_MSG_ENTRY_(WM_ERASEBKGND, 0, 0, 0, *afxResult_ = afxThis_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(wParam))); return true;)
#define ON_WM_TIMER() AFX_MSG_ENTRY_(WM_TIMER, 0, 0, 0, afxThis_->OnTimer(static_cast<UINT_PTR>(wParam)); return true;)
// lParam points to an AFX_CTLCOLOR, not to the packing of the Win32 WM_CTLCOLOR... messages, so
// the sender must have filled that structure first. Unlike the reflected form below, this entry
// counts as handled even when the handler returns a null brush.
#define ON_WM_CTLCOLOR()                                                                                 \
  AFX_MSG_ENTRY_(WM_CTLCOLOR, 0, 0, 0, {                                                                 \
    const AFX_CTLCOLOR* c = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);                               \
    *afxResult_ = reinterpret_cast<LRESULT>(                                                             \
        afxThis_->OnCtlColor(CDC::FromHandle(c->hDC), CWnd::FromHandle(c->hWnd), c->nCtlType));          \
    return true;                                                                                         \
  })
// A reflected colour request is handled only when the control returns a brush.
#define ON_WM_CTLCOLOR_REFLECT()                                                              \
  AFX_MSG_ENTRY_(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, 0, {                                    \
    const AFX_CTLCOLOR* c = reinterpret_cast<const AFX_CTLCOLOR*>(lParam);                    \
    HBRUSH brush = afxThis_->CtlColor(CDC::FromHandle(c->hDC), c->nCtlType);                  \
    if (!brush) return false;                                                                 \
    *afxResult_ = reinterpret_cast<LRESULT>(brush);                                           \
    return true;                                                                              \
  })
// wParam arrives unmasked, and the system uses its low four bits internally. A handler must
// compare nID & 0xFFF0: 0xF012 becomes 0xF010, which is SC_MOVE.
#define ON_WM_SYSCOMMAND() \
  AFX_MSG_ENTRY_(WM_SYSCOMMAND, 0, 0, 0, afxThis_->OnSysCommand(static_cast<UINT>(wParam), lParam); return true;)
// Shared shape for button and move messages: wParam is the set of MK_ flags, and the point is in
// client coordinates. The handler returns nothing, so *afxResult_ stays as it was.
#define AFX_MOUSE_ENTRY_(msg, fn) \
  AFX_MSG_ENTRY_(msg, 0, 0, 0, afxThis_->fn(static_cast<UINT>(wParam), AFX_MSG_POINT_); return true;)
#define ON_WM_LBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_MOUSE_ENTRY_(WM_LBUTTONUP, OnLButtonUp)
// Sent only to windows whose class has CS_DBLCLKS. It takes the place of the second
// WM_LBUTTONDOWN, so code that counts presses must handle both messages.
#define ON_WM_LBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_MOUSE_ENTRY_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_MOUSE_ENTRY_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_MOUSE_ENTRY_(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_MOUSE_ENTRY_(WM_MBUTTONUP, OnMButtonUp)
#define ON_WM_MOUSEMOVE() AFX_MOUSE_ENTRY_(WM_MOUSEMOVE, OnMouseMove)
// The high word of wParam is a signed distance: 0xFF880000 gives -120, one notch towards the user.
// The point is in screen coordinates, unlike in the other mouse entries.
#define ON_WM_MOUSEWHEEL()                                                                            \
  AFX_MSG_ENTRY_(WM_MOUSEWHEEL, 0, 0, 0,                                                              \
                 *afxResult_ = afxThis_->OnMouseWheel(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), \
                                                      AFX_MSG_POINT_);                                \
                 return true;)
// Arrives only after a TrackMouseEvent request with TME_LEAVE. The request is used up by the
// message, so the window must ask again when the mouse returns.
#define ON_WM_MOUSELEAVE() AFX_MSG_ENTRY_(WM_MOUSELEAVE, 0, 0, 0, afxThis_->OnMouseLeave(); return true;)
// lParam is the scroll bar control, or zero when the window's own bar is scrolled. The position
// has just 16 bits: 70000 would arrive as 4464, so long ranges need GetScrollInfo for the full
// value.
#define AFX_SCROLL_ENTRY_(msg, fn)                                                                     \
  AFX_MSG_ENTRY_(msg, 0, 0, 0,                                                                         \
                 afxThis_->fn(LOWORD(wParam), HIWORD(wParam),                                          \
                              reinterpret_cast<CScrollBar*>(CWnd::FromHandle(reinterpret_cast<HWND>(lParam)))); \
                 return true;)
#define ON_WM_HSCROLL() AFX_SCROLL_ENTRY_(WM_HSCROLL, OnHScroll)
#define ON_WM_VSCROLL() AFX_SCROLL_ENTRY_(WM_VSCROLL, OnVScroll)
// wParam is the window under the cursor, and lParam holds the hit-test code and the mouse message
// that caused it. A TRUE result stops further cursor processing.
#define ON_WM_SETCURSOR()                                                                                        \
  AFX_MSG_ENTRY_(WM_SETCURSOR, 0, 0, 0,                                                                          \
                 *afxResult_ = afxThis_->OnSetCursor(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), LOWORD(lParam), \
                                                     HIWORD(lParam));                                            \
                 return true;)
// lParam is split into a repeat count and the flag word. 0x401E0002 gives count 2 and flags
// 0x401E: scan code 0x1E, with bit 14 saying the key was already down.
#define AFX_KEY_ENTRY_(msg, fn) \
  AFX_MSG_ENTRY_(msg, 0, 0, 0, afxThis_->fn(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam)); return true;)
#define ON_WM_KEYDOWN() AFX_KEY_ENTRY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP() AFX_KEY_ENTRY_(WM_KEYUP, OnKeyUp)
// Here the first argument is a character code, not the virtual key code that the key up and key
// down entries pass.
#define ON_WM_CHAR() AFX_KEY_ENTRY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN() AFX_KEY_ENTRY_(WM_SYSKEYDOWN, OnSysKeyDown)
// wParam is the window that loses the focus, and may be zero.
#define ON_WM_SETFOCUS() \
  AFX_MSG_ENTRY_(WM_SETFOCUS, 0, 0, 0, afxThis_->OnSetFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return true;)
// The reverse of ON_WM_SETFOCUS: wParam is the window about to receive the focus, and may be zero.
#define ON_WM_KILLFOCUS() \
  AFX_MSG_ENTRY_(WM_KILLFOCUS, 0, 0, 0, afxThis_->OnKillFocus(CWnd::FromHandle(reinterpret_cast<HWND>(wParam))); return true;)
#define ON_WM_SHOWWINDOW() \
  AFX_MSG_ENTRY_(WM_SHOWWINDOW, 0, 0, 0, afxThis_->OnShowWindow(static_cast<BOOL>(wParam), static_cast<UINT>(lParam)); return true;)
#define ON_WM_ENABLE() AFX_MSG_ENTRY_(WM_ENABLE, 0, 0, 0, afxThis_->OnEnable(static_cast<BOOL>(wParam)); return true;)
// The low word of wParam says how the window is activated or deactivated; the high word is nonzero
// when it is minimised.
#define ON_WM_ACTIVATE()                                                                               \
  AFX_MSG_ENTRY_(WM_ACTIVATE, 0, 0, 0,                                                                 \
                 afxThis_->OnActivate(LOWORD(wParam), CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), \
                                      static_cast<BOOL>(HIWORD(wParam)));                              \
                 return true;)
// The handler edits the sender's structure in place, so no result is stored.
#define ON_WM_GETMINMAXINFO() \
  AFX_MSG_ENTRY_(WM_GETMINMAXINFO, 0, 0, 0, afxThis_->OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam)); return true;)
#define ON_WM_QUERYDRAGICON() \
  AFX_MSG_ENTRY_(WM_QUERYDRAGICON, 0, 0, 0, *afxResult_ = reinterpret_cast<LRESULT>(afxThis_->OnQueryDragIcon()); return true;)
// OnDrawItem returns nothing, so the entry itself stores TRUE, the reply that says the item was
// drawn. wParam is the control id, or 0 for a menu.
#define ON_WM_DRAWITEM()                                                                                    \
  AFX_MSG_ENTRY_(WM_DRAWITEM, 0, 0, 0,                                                                      \
                 afxThis_->OnDrawItem(static_cast<int>(wParam), reinterpret_cast<LPDRAWITEMSTRUCT>(lParam)); \
                 *afxResult_ = TRUE;                                                                        \
                 return true;)
// The handler answers by writing the item size into the structure; TRUE is stored for it. List and
// combo boxes with fixed item height ask while they are being created, before a dialog's
// WM_INITDIALOG.
#define ON_WM_MEASUREITEM()                                                                                       \
  AFX_MSG_ENTRY_(WM_MEASUREITEM, 0, 0, 0,                                                                         \
                 afxThis_->OnMeasureItem(static_cast<int>(wParam), reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam)); \
                 *afxResult_ = TRUE;                                                                              \
                 return true;)
#define ON_WM_SYSCOLORCHANGE() AFX_MSG_ENTRY_(WM_SYSCOLORCHANGE, 0, 0, 0, afxThis_->OnSysColorChange(); return true;)
// The point is in screen coordinates. A menu opened from the keyboard sends -1 in lParam, which
// unpacks to (-1, -1), so the handler must choose a place itself.
#define ON_WM_CONTEXTMENU() \
  AFX_MSG_ENTRY_(WM_CONTEXTMENU, 0, 0, 0, afxThis_->OnContextMenu(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)), AFX_MSG_POINT_); return true;)
// Takes screen coordinates and returns an HT code, which decides how the system treats the mouse
// there.
#define ON_WM_NCHITTEST() AFX_MSG_ENTRY_(WM_NCHITTEST, 0, 0, 0, *afxResult_ = afxThis_->OnNcHitTest(AFX_MSG_POINT_); return true;)
#define ON_WM_WINDOWPOSCHANGED() \
  AFX_MSG_ENTRY_(WM_WINDOWPOSCHANGED, 0, 0, 0, afxThis_->OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(lParam)); return true;)
// Sent before the change takes effect, so what the handler writes into the structure alters the
// coming move or size. In ON_WM_WINDOWPOSCHANGED the change is already made.
#define ON_WM_WINDOWPOSCHANGING() \
  AFX_MSG_ENTRY_(WM_WINDOWPOSCHANGING, 0, 0, 0, afxThis_->OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(lParam)); return true;)
// lParam is the window that gains the capture, not the one that loses it.
#define ON_WM_CAPTURECHANGED() \
  AFX_MSG_ENTRY_(WM_CAPTURECHANGED, 0, 0, 0, afxThis_->OnCaptureChanged(CWnd::FromHandle(reinterpret_cast<HWND>(lParam))); return true;)
#define ON_WM_GETDLGCODE() AFX_MSG_ENTRY_(WM_GETDLGCODE, 0, 0, 0, *afxResult_ = afxThis_->OnGetDlgCode(); return true;)

// Any message, with the handler LRESULT fn(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn) \
  AFX_MSG_ENTRY_(message, 0, 0, 0, *afxResult_ = afxThis_->memberFxn(wParam, lParam); return true;)

// Commands and control notifications (WM_COMMAND).
#define ON_COMMAND(id, memberFxn) AFX_MSG_ENTRY_(WM_COMMAND, 0, id, id, afxThis_->memberFxn(); return true;)
// The handler's BOOL decides the outcome: FALSE makes the entry return false, so the command stays
// open for another handler. The id passed is wParam as received, with nothing masked off here.
#define ON_COMMAND_EX(id, memberFxn) \
  AFX_MSG_ENTRY_(WM_COMMAND, 0, id, id, return afxThis_->memberFxn(static_cast<UINT>(wParam)) != FALSE;)
// One entry covers a whole id range, and the handler gets the id to tell commands apart. Both
// bounds belong to the range: single-id macros store the same id twice.
#define ON_COMMAND_RANGE(id, idLast, memberFxn) \
  AFX_MSG_ENTRY_(WM_COMMAND, 0, id, idLast, afxThis_->memberFxn(static_cast<UINT>(wParam)); return true;)
// Matches on notification code as well as id, so one control can have a separate handler for each
// code.
#define ON_CONTROL(code, id, memberFxn) AFX_MSG_ENTRY_(WM_COMMAND, code, id, id, afxThis_->memberFxn(); return true;)
#define ON_CONTROL_RANGE(code, id, idLast, memberFxn) \
  AFX_MSG_ENTRY_(WM_COMMAND, code, id, idLast, afxThis_->memberFxn(static_cast<UINT>(wParam)); return true;)
// BN_CLICKED is 0, the code that ON_COMMAND stores, so this expands to the same entry as
// ON_COMMAND with that id. Mapping both for one id gives two entries with equal keys.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// A button sends its focus notifications only with the BS_NOTIFY style.
#define ON_BN_SETFOCUS(id, memberFxn) ON_CONTROL(BN_SETFOCUS, id, memberFxn)
#define ON_BN_KILLFOCUS(id, memberFxn) ON_CONTROL(BN_KILLFOCUS, id, memberFxn)
// Sent after the edit control has redrawn, whereas EN_UPDATE comes before. Setting the text of a
// single-line edit from code sends it too, so a handler that sets the text needs a guard against
// re-entry.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_EN_UPDATE(id, memberFxn) ON_CONTROL(EN_UPDATE, id, memberFxn)
#define ON_EN_SETFOCUS(id, memberFxn) ON_CONTROL(EN_SETFOCUS, id, memberFxn)
#define ON_EN_KILLFOCUS(id, memberFxn) ON_CONTROL(EN_KILLFOCUS, id, memberFxn)
#define ON_EN_MAXTEXT(id, memberFxn) ON_CONTROL(EN_MAXTEXT, id, memberFxn)
// A list box needs LBS_NOTIFY to send this. Changing the selection from code with LB_SETCURSEL
// does not send it.
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)
#define ON_LBN_SELCANCEL(id, memberFxn) ON_CONTROL(LBN_SELCANCEL, id, memberFxn)
#define ON_LBN_SETFOCUS(id, memberFxn) ON_CONTROL(LBN_SETFOCUS, id, memberFxn)
#define ON_LBN_KILLFOCUS(id, memberFxn) ON_CONTROL(LBN_KILLFOCUS, id, memberFxn)
// Has the same number as LBN_SELCHANGE, 1, so it is the id that keeps the two controls apart.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_DBLCLK(id, memberFxn) ON_CONTROL(CBN_DBLCLK, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// Not sent by a CBS_DROPDOWNLIST combo box, which has no edit field.
#define ON_CBN_EDITCHANGE(id, memberFxn) ON_CONTROL(CBN_EDITCHANGE, id, memberFxn)
#define ON_CBN_EDITUPDATE(id, memberFxn) ON_CONTROL(CBN_EDITUPDATE, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
// Static controls send this only with SS_NOTIFY. The code is 0, like BN_CLICKED.
#define ON_STN_CLICKED(id, memberFxn) ON_CONTROL(STN_CLICKED, id, memberFxn)
#define ON_STN_DBLCLK(id, memberFxn) ON_CONTROL(STN_DBLCLK, id, memberFxn)

// Notifications (WM_NOTIFY), with the handler void fn(NMHDR*, LRESULT*).
#define ON_NOTIFY(code, id, memberFxn) \
  AFX_MSG_ENTRY_(WM_NOTIFY, code, id, id, afxThis_->memberFxn(reinterpret_cast<NMHDR*>(lParam), afxResult_); return true;)
// The handler takes the control id ahead of the usual two arguments, so a handler written for
// ON_NOTIFY does not fit here.
#define ON_NOTIFY_RANGE(code, id, idLast, memberFxn)                                                     \
  AFX_MSG_ENTRY_(WM_NOTIFY, code, id, idLast,                                                            \
                 afxThis_->memberFxn(static_cast<UINT>(wParam), reinterpret_cast<NMHDR*>(lParam), afxResult_); \
                 return true;)
// Same arguments as the range form, but the handler returns BOOL, and FALSE leaves the
// notification unhandled. *afxResult_ is the separate reply to the control.
#define ON_NOTIFY_EX(code, id, memberFxn)                                                                     \
  AFX_MSG_ENTRY_(WM_NOTIFY, code, id, id,                                                                     \
                 return afxThis_->memberFxn(static_cast<UINT>(wParam), reinterpret_cast<NMHDR*>(lParam), afxResult_) != \
                        FALSE;)

// Notifications a control handles itself, reflected back to it by its parent.
#define ON_CONTROL_REFLECT(code, memberFxn) \
  AFX_MSG_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, afxThis_->memberFxn(); return true;)
// The ids are 0 because the control is receiving its own notification. WM_REFLECT_BASE keeps it
// distinct from a WM_COMMAND sent by the control's children. Returning FALSE lets the parent have
// its turn.
#define ON_CONTROL_REFLECT_EX(code, memberFxn) \
  AFX_MSG_ENTRY_(WM_REFLECT_BASE + WM_COMMAND, code, 0, 0, return afxThis_->memberFxn() != FALSE;)
#define ON_NOTIFY_REFLECT(code, memberFxn)                                                                   \
  AFX_MSG_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0, afxThis_->memberFxn(reinterpret_cast<NMHDR*>(lParam), \
                                                                              afxResult_);                   \
                 return true;)
// The return value says whether the notification was handled; the reply to the sender goes through
// the result pointer.
#define ON_NOTIFY_REFLECT_EX(code, memberFxn)                                                                   \
  AFX_MSG_ENTRY_(WM_REFLECT_BASE + WM_NOTIFY, code, 0, 0,                                                       \
                 return afxThis_->memberFxn(reinterpret_cast<NMHDR*>(lParam), afxResult_) != FALSE;)
