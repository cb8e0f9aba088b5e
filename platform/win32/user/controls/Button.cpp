// The Button class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons. What differs between the kinds is a row of the table below, not a branch.
#include <algorithm>
#include <string>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

// Says how Click changes the check state. None leaves it alone, so the parent has to send
// BM_SETCHECK itself after BN_CLICKED if it wants a change; the other values make Click do the
// update before it notifies.
enum class Toggle { None, TwoState, ThreeState, Radio };

struct ButtonKind {
  // The WM_GETDLGCODE reply. Its DLGC_RADIOBUTTON bit is also how SetCheck, UncheckGroupSiblings
  // and PaintCheckButton recognise a radio button, so changing it changes behaviour as well as the
  // reply.
  UINT dlgCode;
  Toggle autoToggle;  // what a click does to the check state
  bool checkable;     // BM_SETCHECK applies
  bool clickable;     // takes the mouse and the keyboard
  bool notifyDouble;  // BN_DOUBLECLICKED without BS_NOTIFY
};

// Indexed by the style's BS_TYPEMASK bits.
const ButtonKind kKinds[16] = {
    /* BS_PUSHBUTTON */ {DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, Toggle::None, false, true, false},
    /* BS_DEFPUSHBUTTON */ {DLGC_BUTTON | DLGC_DEFPUSHBUTTON, Toggle::None, false, true, false},
    /* BS_CHECKBOX */ {DLGC_BUTTON, Toggle::None, true, true, false},
    /* BS_AUTOCHECKBOX */ {DLGC_BUTTON, Toggle::TwoState, true, true, false},
    /* BS_RADIOBUTTON */ {DLGC_BUTTON | DLGC_RADIOBUTTON, Toggle::None, true, true, true},
    /* BS_3STATE */ {DLGC_BUTTON, Toggle::None, true, true, false},
    /* BS_AUTO3STATE */ {DLGC_BUTTON, Toggle::ThreeState, true, true, false},
    /* BS_GROUPBOX */ {DLGC_STATIC, Toggle::None, false, false, false},
    /* BS_USERBUTTON */ {DLGC_BUTTON, Toggle::None, false, true, true},
    /* BS_AUTORADIOBUTTON */ {DLGC_BUTTON | DLGC_RADIOBUTTON, Toggle::Radio, true, true, true},
    /* BS_PUSHBOX */ {DLGC_BUTTON, Toggle::None, false, true, false},
    /* BS_OWNERDRAW */ {DLGC_BUTTON, Toggle::None, false, true, true},
    /* split and command-link kinds behave as push buttons */
    {DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, Toggle::None, false, true, false},
    {DLGC_BUTTON | DLGC_DEFPUSHBUTTON, Toggle::None, false, true, false},
    {DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON, Toggle::None, false, true, false},
    {DLGC_BUTTON | DLGC_DEFPUSHBUTTON, Toggle::None, false, true, false},
};

// Per-window state, created at WM_NCCREATE. During a press, tracking and pushed differ: dragging
// off the button clears pushed but keeps tracking, so dragging back pushes it again.
struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // the left button went down on us and has not come up
  // One slot holds either a bitmap or an icon, and imageType says which.
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

// The mask leaves a value from 0 to 15, so the index always falls inside the sixteen rows. The
// style is read afresh on each call, so a BM_SETSTYLE takes effect at the next lookup.
const ButtonKind& KindOf(HWND window) { return kKinds[StyleOf(window) & BS_TYPEMASK]; }

void NotifyIf(HWND window, bool condition, UINT code) {
  if (condition) NotifyParent(window, code);
}

void SetPushed(HWND window, ButtonState& state, bool pushed) {
  // Mouse moves call this repeatedly; returning when nothing changes prevents needless repaints
  // and repeated BN_HILITE or BN_UNHILITE notifications.
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  InvalidateRect(window, nullptr, FALSE);
  NotifyIf(window, (StyleOf(window) & BS_NOTIFY) != 0, pushed ? BN_HILITE : BN_UNHILITE);
}

void SetCheck(HWND window, ButtonState& state, UINT check) {
  const ButtonKind& kind = KindOf(window);
  if (!kind.checkable) return;
  // Only the two three-state kinds may hold BST_INDETERMINATE. For the others the mask drops it: a
  // request of 2 becomes 2 & 1 = 0, unchecked.
  if (kind.autoToggle != Toggle::ThreeState && (StyleOf(window) & BS_TYPEMASK) != BS_3STATE) check &= BST_CHECKED;
  if (state.check != check) {
    state.check = check;
    InvalidateRect(window, nullptr, FALSE);
  }
  // Only the checked radio button of a group is a tab stop, as on the original platform.
  if (kind.dlgCode & DLGC_RADIOBUTTON) SetStyleBits(window, WS_TABSTOP, check == BST_CHECKED);
}

// The radio buttons of this button's group: the siblings from the last WS_GROUP at or before it
// up to the next WS_GROUP.
void UncheckGroupSiblings(HWND window) {
  HWND parent = GetParent(window);
  if (!parent) return;
  HWND first = window;
  // Walks back to the start of the group, or to the first sibling when no WS_GROUP is found. With
  // A (WS_GROUP), B, C, D (WS_GROUP) and a click on C, it stops at A; the forward loop then
  // unchecks A and B and ends at D.
  while (!(StyleOf(first) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    // The first window is exempt because its own WS_GROUP opens this group rather than the next
    // one.
    if (sibling != first && (StyleOf(sibling) & WS_GROUP)) break;
    if (sibling == window) continue;
    // Asking by message lets the sibling say whether it is a radio button, so other controls in
    // the group are left untouched. On a sibling of this class, BM_SETCHECK also removes its tab
    // stop through SetCheck.
    if (SendMessageA(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Applies the kind's automatic change, then notifies. BN_CLICKED goes last so that a parent that
// queries the buttons in its handler sees the new check states. Only this path clears the radio
// siblings; a plain BM_SETCHECK does not.
void Click(HWND window, ButtonState& state) {
  const ButtonKind& kind = KindOf(window);
  switch (kind.autoToggle) {
    case Toggle::TwoState: SetCheck(window, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    // Cycles unchecked (0), checked (1), indeterminate (2), then (2 + 1) % 3 = 0 again.
    case Toggle::ThreeState: SetCheck(window, state, (state.check + 1) % 3); break;
    case Toggle::Radio:
      SetCheck(window, state, BST_CHECKED);
      UncheckGroupSiblings(window);
      break;
    case Toggle::None: break;
  }
  NotifyParent(window, BN_CLICKED);
}

// Starts a mouse or BM_CLICK press. Capture keeps mouse moves and the button-up coming here after
// the pointer leaves the window. The space key does not use this function and takes no capture.
void Press(HWND window, ButtonState& state) {
  if (GetFocus() != window) SetFocus(window);
  SetCapture(window);
  state.tracking = true;
  SetPushed(window, state, true);
}

// Ends a press; clicks when it ended over the button.
void Release(HWND window, ButtonState& state, bool inside) {
  if (!state.tracking) return;
  // Must be cleared before ReleaseCapture, which sends WM_CAPTURECHANGED straight back to
  // ButtonProc. With tracking still set, that handler would cancel the press and clear pushed
  // before it is read below, and the click would be lost.
  state.tracking = false;
  if (GetCapture() == window) ReleaseCapture();
  // Saved because the next call clears it. A click needs both the pushed look and a release inside
  // the button.
  bool wasPushed = state.pushed;
  SetPushed(window, state, false);
  if (wasPushed && inside) Click(window, state);
}

bool PointInClient(HWND window, LPARAM lParam) {
  RECT client;
  GetClientRect(window, &client);
  // The macros sign-extend, which matters under capture: a pointer left of or above the window
  // gives negative coordinates. PtInRect leaves out the right and bottom edges, so in a client 75
  // wide x = 74 is inside and x = 75 is not.
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&client, pt) != FALSE;
}

// Returns the previous handle only if it was of the same type; replacing a bitmap with an icon
// returns null. The old image is not deleted here.
LRESULT SetImage(ButtonState& state, HWND window, WPARAM type, LPARAM handle) {
  HANDLE old = state.imageType == type ? state.image : nullptr;
  state.image = reinterpret_cast<HANDLE>(handle);
  state.imageType = static_cast<UINT>(type);
  InvalidateRect(window, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

// Builds the ODS_ flags that an owner-drawn button's parent receives in DRAWITEMSTRUCT.
UINT DrawState(HWND window, const ButtonState& state) {
  return (state.pushed ? ODS_SELECTED : 0) | (state.focused ? ODS_FOCUS : 0) |
         (IsWindowEnabled(window) ? 0 : ODS_DISABLED) | (state.check == BST_CHECKED ? ODS_CHECKED : 0) |
         ((StyleOf(window) & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? ODS_DEFAULT : 0);
}

std::string TextOf(HWND window) {
  char text[512] = {0};
  // Calls the default procedure directly instead of sending WM_GETTEXT, so the text comes from the
  // window's stored caption. The buffer limits it to 511 characters plus the terminator.
  DefWindowProcA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

void DrawCaption(HWND window, HDC hdc, RECT r, UINT format, bool disabled) {
  std::string text = TextOf(window);
  if (text.empty()) return;
  SetBkMode(hdc, TRANSPARENT);
  // Overrides whatever text colour the caller selected, so callers set their normal colour before
  // calling.
  if (disabled) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
}

void PaintPushButton(HWND window, const ButtonState& state, HDC hdc, RECT r) {
  DWORD style = StyleOf(window);
  bool disabled = !IsWindowEnabled(window);
  // A push-like check box or radio button stays down while it is checked, even when nobody is
  // pressing it.
  bool down = state.pushed || ((style & BS_PUSHLIKE) && state.check == BST_CHECKED);
  if ((style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
    FrameRect(hdc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Shrinks the rectangle so that the button face does not paint over the black default frame.
    InflateRect(&r, -1, -1);
  }
  DrawFrameControl(hdc, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (down ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
  RECT content = r;
  InflateRect(&content, -2, -2);
  // Moves the image or text one pixel right and down along with the pressed face.
  if (down) OffsetRect(&content, 1, 1);
  // The style bit and the stored image type must agree; otherwise, or with no image set, the
  // caption is drawn.
  bool showsImage = ((style & BS_BITMAP) && state.imageType == IMAGE_BITMAP) || ((style & BS_ICON) && state.imageType == IMAGE_ICON);
  if (showsImage && state.image) {
    DrawImageCentred(hdc, state.image, state.imageType, content);
  } else {
    SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
    // BS_CENTER is BS_LEFT and BS_RIGHT together, so the masked value must be compared whole.
    // Having neither bit or both gives centred text.
    UINT align = (style & BS_CENTER) == BS_LEFT ? DT_LEFT : (style & BS_CENTER) == BS_RIGHT ? DT_RIGHT : DT_CENTER;
    DrawCaption(window, hdc, content, align | DT_VCENTER | DT_SINGLELINE, disabled);
  }
  if (state.focused) {
    RECT focus = r;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(hdc, &focus);
  }
}

void PaintCheckButton(HWND window, const ButtonState& state, HDC hdc, RECT r, HBRUSH brush) {
  DWORD style = StyleOf(window);
  UINT type = style & BS_TYPEMASK;
  bool disabled = !IsWindowEnabled(window);
  FillRect(hdc, &r, brush);
  const int box = 13;
  // Centres the box vertically: in a client 21 high it starts (21 - 13) / 2 = 4 pixels down.
  int top = r.top + (r.bottom - r.top - box) / 2;
  bool leftText = (style & BS_LEFTTEXT) != 0;
  RECT boxRect = leftText ? RECT{r.right - box, top, r.right, top + box} : RECT{r.left, top, r.left + box, top + box};
  UINT kind = (KindOf(window).dlgCode & DLGC_RADIOBUTTON)                   ? DFCS_BUTTONRADIO
              : (type == BS_3STATE || type == BS_AUTO3STATE) && state.check == BST_INDETERMINATE ? DFCS_BUTTON3STATE
                                                                                                 : DFCS_BUTTONCHECK;
  // Any non-zero check sets DFCS_CHECKED, so the indeterminate state gets it too, along with the
  // three-state box shape.
  DrawFrameControl(hdc, &boxRect, DFC_BUTTON,
                   kind | (state.check ? DFCS_CHECKED : 0) | (state.pushed ? DFCS_PUSHED : 0) |
                       (disabled ? DFCS_INACTIVE : 0));
  RECT text = leftText ? RECT{r.left, r.top, boxRect.left - 4, r.bottom} : RECT{boxRect.right + 4, r.top, r.right, r.bottom};
  UINT format = (style & BS_MULTILINE) ? DT_WORDBREAK | DT_VCENTER : DT_SINGLELINE | DT_VCENTER;
  DrawCaption(window, hdc, text, format, disabled);
  if (state.focused) {
    // The focus rectangle fits the caption rather than the whole text area. With an area 20 high
    // and text 16 high, y is 2 below the top and the rectangle runs from 1 to 19.
    SIZE extent{0, 0};
    std::string caption = TextOf(window);
    GetTextExtentPoint32A(hdc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    int y = text.top + (text.bottom - text.top - extent.cy) / 2;
    RECT focus{text.left - 1, y - 1, text.left + extent.cx + 1, y + extent.cy + 1};
    DrawFocusRect(hdc, &focus);
  }
}

void PaintGroupBox(HWND window, HDC hdc, RECT r, HBRUSH brush) {
  std::string caption = TextOf(window);
  SIZE extent{0, 0};
  // An empty caption is measured as "M" to get a line height, so the frame's top edge sits at the
  // same level with or without text.
  GetTextExtentPoint32A(hdc, caption.empty() ? "M" : caption.c_str(), caption.empty() ? 1 : static_cast<int>(caption.size()),
                        &extent);
  RECT frame = r;
  // Puts the top edge through the middle of the caption: text 16 high lowers it by 8.
  frame.top += extent.cy / 2;
  DrawEdge(hdc, &frame, EDGE_ETCHED, BF_RECT);
  if (caption.empty()) return;
  RECT text{r.left + 8, r.top, r.left + 8 + extent.cx + 4, r.top + extent.cy};
  // Erases the piece of the etched edge behind the caption, so it must come after DrawEdge and
  // before the text. The extra 4 pixels of width leave about 2 on each side of the centred text.
  FillRect(hdc, &text, brush);
  DrawCaption(window, hdc, text, DT_CENTER | DT_SINGLELINE, !IsWindowEnabled(window));
}

void PaintButton(HWND window, const ButtonState& state, HDC hdc) {
  RECT client;
  GetClientRect(window, &client);
  UINT type = StyleOf(window) & BS_TYPEMASK;
  // The parent does all the drawing here; no colours or font are set up for it, and with no parent
  // nothing is drawn.
  if (type == BS_OWNERDRAW) {
    DRAWITEMSTRUCT item{ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(window)), 0, ODA_DRAWENTIRE,
                        DrawState(window, state), window, hdc, client, 0};
    if (HWND parent = GetParent(window))
      SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
    return;
  }
  // Push-like check boxes and radio buttons keep their check behaviour but are painted as push
  // buttons.
  bool checkLike = KindOf(window).checkable && !(StyleOf(window) & BS_PUSHLIKE);
  HBRUSH brush = ControlColors(window, hdc, checkLike || type == BS_GROUPBOX ? WM_CTLCOLORSTATIC : WM_CTLCOLORBTN);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  if (type == BS_GROUPBOX) PaintGroupBox(window, hdc, client, brush);
  else if (checkLike) PaintCheckButton(window, state, hdc, client, brush);
  else PaintPushButton(window, state, hdc, client);
  // Puts the caller's font back, since with WM_PRINTCLIENT the device context comes from the
  // message's sender.
  SelectObject(hdc, oldFont);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CreateState<ButtonState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  auto state = StateOf<ButtonState>(window);
  // Messages can reach a window before WM_NCCREATE, when there is no state yet; they get the
  // default handling.
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  const ButtonKind& kind = KindOf(window);
  switch (message) {
    case WM_GETDLGCODE: {
      UINT code = kind.dlgCode;
      return code;
    }
    case WM_NCHITTEST:
      // HTTRANSPARENT lets the mouse pass through a group box to the sibling windows it surrounds.
      return kind.clickable ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDBLCLK:
      if (!kind.clickable) return 0;
      // These buttons report the double click and start no press, so the button-up that follows
      // finds tracking false and does nothing. For the rest, the second press counts as an
      // ordinary one, and two quick clicks toggle a check box twice.
      if (kind.notifyDouble || (StyleOf(window) & BS_NOTIFY)) {
        NotifyParent(window, BN_DOUBLECLICKED);
        return 0;
      }
      Press(window, *state);
      return 0;
    case WM_LBUTTONDOWN:
      if (kind.clickable) Press(window, *state);
      return 0;
    case WM_LBUTTONUP:
      Release(window, *state, PointInClient(window, lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (state->tracking) SetPushed(window, *state, PointInClient(window, lParam));
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture during a press, so the press is cancelled without a click.
      if (state->tracking && reinterpret_cast<HWND>(lParam) != window) {
        state->tracking = false;
        SetPushed(window, *state, false);
      }
      return 0;
    case WM_KEYDOWN:
      // Key repeat sends more WM_KEYDOWN messages while space is held; the tracking test ignores
      // them.
      if (wParam == VK_SPACE && kind.clickable && !state->tracking) {
        state->tracking = true;
        SetPushed(window, *state, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE) Release(window, *state, true);
      return 0;
    case WM_CHAR:
      return 0;
    case WM_SETFOCUS:
      state->focused = true;
      InvalidateRect(window, nullptr, FALSE);
      NotifyIf(window, (StyleOf(window) & BS_NOTIFY) != 0, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      state->focused = false;
      // A press without capture came from the space key, and its WM_KEYUP would now go to another
      // window, so it is cancelled. A mouse press still holds the capture and carries on.
      if (state->tracking && GetCapture() != window) {
        state->tracking = false;
        SetPushed(window, *state, false);
      }
      InvalidateRect(window, nullptr, FALSE);
      NotifyIf(window, (StyleOf(window) & BS_NOTIFY) != 0, BN_KILLFOCUS);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case BM_CLICK:
      // Pressed and released over the button, whatever its size.
      if (!kind.clickable || !IsWindowEnabled(window)) return 0;
      Press(window, *state);
      Release(window, *state, true);
      return 0;
    case BM_GETCHECK:
      return state->check;
    case BM_SETCHECK:
      SetCheck(window, *state, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE:
      // The parts use separate bits: checked, pushed and focused gives 1 | 4 | 8 = 13.
      return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(window, *state, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD style = StyleOf(window);
      // Replaces only the low word, which holds the BS_ bits. The WS_ bits in the high word, among
      // them WS_TABSTOP and WS_GROUP, are kept.
      SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>((style & 0xFFFF0000u) | (wParam & 0xFFFFu)));
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case BM_GETIMAGE:
      return state->imageType == wParam ? reinterpret_cast<LRESULT>(state->image) : 0;
    case BM_SETIMAGE:
      return SetImage(*state, window, wParam, lParam);
    case WM_SETTEXT: {
      // The new text has to be stored before the repaint, because painting reads it back through
      // TextOf.
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // WM_PRINTCLIENT carries its device context in wParam; WM_PAINT passes 0 instead.
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0,
                          [&](HDC hdc) { PaintButton(window, *state, hdc); });
    case WM_ERASEBKGND:
      // Reports the background as erased, so no separate erase happens before painting and the
      // button does not flicker.
      return 1;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
