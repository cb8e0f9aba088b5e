// The Button class: push buttons, check boxes, radio buttons, group boxes and owner-drawn
// buttons. What differs between the kinds is a row of the table below, not a branch.
#include <algorithm>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

enum class Toggle { None, TwoState, ThreeState, Radio };

struct ButtonKind {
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

struct ButtonState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  bool focused = false;
  bool tracking = false;  // the left button went down on us and has not come up
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

const ButtonKind& KindOf(HWND window) { return kKinds[StyleOf(window) & BS_TYPEMASK]; }

void NotifyIf(HWND window, bool condition, UINT code) {
  if (condition) NotifyParent(window, code);
}

void SetPushed(HWND window, ButtonState& state, bool pushed) {
  if (state.pushed == pushed) return;
  state.pushed = pushed;
  InvalidateRect(window, nullptr, FALSE);
  NotifyIf(window, (StyleOf(window) & BS_NOTIFY) != 0, pushed ? BN_HILITE : BN_UNHILITE);
}

void SetCheck(HWND window, ButtonState& state, UINT check) {
  const ButtonKind& kind = KindOf(window);
  if (!kind.checkable) return;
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
  while (!(StyleOf(first) & WS_GROUP)) {
    HWND previous = GetWindow(first, GW_HWNDPREV);
    if (!previous) break;
    first = previous;
  }
  for (HWND sibling = first; sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
    if (sibling != first && (StyleOf(sibling) & WS_GROUP)) break;
    if (sibling == window) continue;
    if (SendMessageA(sibling, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

void Click(HWND window, ButtonState& state) {
  const ButtonKind& kind = KindOf(window);
  switch (kind.autoToggle) {
    case Toggle::TwoState: SetCheck(window, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED); break;
    case Toggle::ThreeState: SetCheck(window, state, (state.check + 1) % 3); break;
    case Toggle::Radio:
      SetCheck(window, state, BST_CHECKED);
      UncheckGroupSiblings(window);
      break;
    case Toggle::None: break;
  }
  NotifyParent(window, BN_CLICKED);
}

void Press(HWND window, ButtonState& state) {
  if (GetFocus() != window) SetFocus(window);
  SetCapture(window);
  state.tracking = true;
  SetPushed(window, state, true);
}

// Ends a press; clicks when it ended over the button.
void Release(HWND window, ButtonState& state, bool inside) {
  if (!state.tracking) return;
  state.tracking = false;
  if (GetCapture() == window) ReleaseCapture();
  bool wasPushed = state.pushed;
  SetPushed(window, state, false);
  if (wasPushed && inside) Click(window, state);
}

bool PointInClient(HWND window, LPARAM lParam) {
  RECT client;
  GetClientRect(window, &client);
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  return PtInRect(&client, pt) != FALSE;
}

LRESULT SetImage(ButtonState& state, HWND window, WPARAM type, LPARAM handle) {
  HANDLE old = state.imageType == type ? state.image : nullptr;
  state.image = reinterpret_cast<HANDLE>(handle);
  state.imageType = static_cast<UINT>(type);
  InvalidateRect(window, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

}  // namespace

LRESULT CALLBACK ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CreateState<ButtonState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  auto state = StateOf<ButtonState>(window);
  if (!state) return DefWindowProcA(window, message, wParam, lParam);
  const ButtonKind& kind = KindOf(window);
  switch (message) {
    case WM_GETDLGCODE: {
      UINT code = kind.dlgCode;
      return code;
    }
    case WM_NCHITTEST:
      return kind.clickable ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDBLCLK:
      if (!kind.clickable) return 0;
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
      if (state->tracking && reinterpret_cast<HWND>(lParam) != window) {
        state->tracking = false;
        SetPushed(window, *state, false);
      }
      return 0;
    case WM_KEYDOWN:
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
      return state->check | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(window, *state, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      DWORD style = StyleOf(window);
      SetWindowLongPtrA(window, GWL_STYLE, static_cast<LONG_PTR>((style & 0xFFFF0000u) | (wParam & 0xFFFFu)));
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case BM_GETIMAGE:
      return state->imageType == wParam ? reinterpret_cast<LRESULT>(state->image) : 0;
    case BM_SETIMAGE:
      return SetImage(*state, window, wParam, lParam);
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_PAINT:
      return DefWindowProcA(window, message, wParam, lParam);
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
