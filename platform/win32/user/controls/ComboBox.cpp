// The ComboBox class: a list box that drops down under an edit (CBS_DROPDOWN), under a
// selection field (CBS_DROPDOWNLIST), or stays shown under the edit (CBS_SIMPLE).
// The items live in the list box window; the combo box forwards its CB_ messages to it.
// A selection the user makes sends CBN_SELCHANGE; CB_SETCURSEL notifies nobody.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

// Builds a combo box out of its own window, a list box and, for the kinds that allow typing, an
// edit. Messages enter at ComboBoxProc, which finds the window's ComboState and passes item work
// to the list through List. Selection keys go through UserSelect, and clicks in the list come back
// through OnChildCommand; both call ShowSelection to copy the selected item into the text and then
// send CBN_SELCHANGE. The state is made in WM_NCCREATE and the child windows in WM_CREATE, so the
// handlers rely on that order.
constexpr int kEditId = 1001;  // the edit's id inside a combo box, as on the original platform
constexpr int kListId = 1000;

enum class ComboKind { Simple, DropDown, DropDownList };

// edit stays null for CBS_DROPDOWNLIST, and the handlers test it to decide whether the edit or the
// combo window itself holds the focus and the text.
struct ComboState {
  HWND edit = nullptr;
  HWND list = nullptr;
  bool dropped = false;
  // Height of the field and the dropped list together, so the list's own share is droppedHeight -
  // fieldHeight.
  int droppedHeight = 0;
  int fieldHeight = 0;
  // Set while KeepFieldHeight resizes the window, because that call sends a nested WM_SIZE.
  bool resizing = false;
  bool settingText = false;  // our own edit updates are not the user's
};

// The kind is a two-bit number, not a set of flags: CBS_DROPDOWNLIST (3) contains the bits of both
// CBS_SIMPLE (1) and CBS_DROPDOWN (2), so the bits must be masked and compared as a whole. A style
// with neither bit set counts as a drop-down.
ComboKind KindOf(HWND window) {
  switch (StyleOf(window) & 3) {
    case CBS_SIMPLE: return ComboKind::Simple;
    case CBS_DROPDOWNLIST: return ComboKind::DropDownList;
    default: return ComboKind::DropDown;
  }
}

// Without a list the result is CB_ERR, which is negative, so callers treat it like a failed lookup
// or an empty list.
LRESULT List(const ComboState& s, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return s.list ? SendMessageA(s.list, message, wParam, lParam) : CB_ERR;
}

std::string ItemText(const ComboState& s, int index) {
  LRESULT length = List(s, LB_GETTEXTLEN, static_cast<WPARAM>(index));
  if (length < 0) return std::string();
  // One byte more than the length, for the terminator LB_GETTEXT writes; the resize below drops it
  // again.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  List(s, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

void NotifyCombo(HWND window, UINT code) { NotifyParent(window, code); }

// Shows the selected item as the combo box's text.
void ShowSelection(HWND window, ComboState& s) {
  int index = static_cast<int>(List(s, LB_GETCURSEL));
  // With no selection the text becomes empty, which is how CB_RESETCONTENT and CB_SETCURSEL with
  // -1 clear the field.
  std::string text = index >= 0 ? ItemText(s, index) : std::string();
  if (s.edit) {
    // Setting the edit's text makes it send change notifications back here; the flag makes
    // OnChildCommand drop them, so the parent gets no CBN_EDITCHANGE for a text the user did not
    // type.
    s.settingText = true;
    SetWindowTextA(s.edit, text.c_str());
    SendMessageA(s.edit, EM_SETSEL, 0, -1);
    s.settingText = false;
  }
  // Goes straight to DefWindowProcA to store the combo window's own copy, which PaintCombo reads.
  // Sending WM_SETTEXT to the window would run its handler, which for a drop-down list calls
  // ShowSelection again.
  DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
  InvalidateRect(window, nullptr, FALSE);
}

void PlaceList(HWND window, ComboState& s) {
  RECT r;
  GetWindowRect(window, &r);
  // The list gets what is left below the field, but at least one line and its border. With
  // characters 13 high the field is 19, so a dropped height of 119 gives a list of 100, and a
  // dropped height of 19 gives 15 rather than 0.
  int height = std::max(s.droppedHeight - s.fieldHeight, CharMetrics().cy + 2);
  if (KindOf(window) == ComboKind::Simple) {
    GetClientRect(window, &r);
    // A simple combo box's list is a child, so it is placed in client coordinates; the pop-up
    // below needs the screen coordinates from GetWindowRect.
    MoveWindow(s.list, 0, s.fieldHeight, r.right, std::max<LONG>(0, r.bottom - s.fieldHeight), FALSE);
    return;
  }
  SetWindowPos(s.list, HWND_TOP, r.left, r.bottom, r.right - r.left, height, SWP_NOACTIVATE);
}

// accepted only chooses between CBN_SELENDOK and CBN_SELENDCANCEL; the list's selection is left as
// it is in both cases.
void CloseDropDown(HWND window, ComboState& s, bool accepted) {
  if (!s.dropped) return;
  // Cleared before the notifications, which are sent synchronously: a parent that closes the list
  // from its handler then hits the early return instead of starting a second round.
  s.dropped = false;
  ShowWindow(s.list, SW_HIDE);
  NotifyCombo(window, accepted ? CBN_SELENDOK : CBN_SELENDCANCEL);
  NotifyCombo(window, CBN_CLOSEUP);
  InvalidateRect(window, nullptr, FALSE);
}

void OpenDropDown(HWND window, ComboState& s) {
  if (s.dropped || KindOf(window) == ComboKind::Simple) return;
  // Sent before the list is placed and shown, so a parent can fill the list in its handler and the
  // user sees the finished items.
  NotifyCombo(window, CBN_DROPDOWN);
  s.dropped = true;
  // The pop-up does not move along with the combo box, so its position is worked out anew at each
  // opening.
  PlaceList(window, s);
  // Shown without activation, so the focus stays where it is; losing it would close the list again
  // through the focus handlers.
  ShowWindow(s.list, SW_SHOWNA);
  InvalidateRect(window, nullptr, FALSE);
}

// The user moved the selection to index.
void UserSelect(HWND window, ComboState& s, int index) {
  int count = static_cast<int>(List(s, LB_GETCOUNT));
  if (count <= 0) return;
  // Clamping lets the key handler pass one step too far. With five items and index 4 selected,
  // Down asks for 5, gets 4, and the next test returns without a notification.
  index = std::clamp(index, 0, count - 1);
  if (index == static_cast<int>(List(s, LB_GETCURSEL))) return;
  List(s, LB_SETCURSEL, static_cast<WPARAM>(index));
  ShowSelection(window, s);
  NotifyCombo(window, CBN_SELCHANGE);
}

LRESULT OnKeyDown(HWND window, ComboState& s, WPARAM key) {
  int current = static_cast<int>(List(s, LB_GETCURSEL));
  int count = static_cast<int>(List(s, LB_GETCOUNT));
  switch (key) {
    case VK_F4:
      if (s.dropped) CloseDropDown(window, s, true);
      else OpenDropDown(window, s);
      return 0;
    case VK_DOWN:
      if (GetKeyState(VK_MENU) & 0x8000) {
        OpenDropDown(window, s);
        return 0;
      }
      // With nothing selected, both Down and Up start at the first item.
      UserSelect(window, s, current < 0 ? 0 : current + 1);
      return 0;
    case VK_UP: UserSelect(window, s, current < 0 ? 0 : current - 1); return 0;
    case VK_HOME: UserSelect(window, s, 0); return 0;
    // For an empty list this passes -1, which does no harm because UserSelect returns on a zero
    // count before it clamps.
    case VK_END: UserSelect(window, s, count - 1); return 0;
    // Return and Escape do nothing while the list is closed, as CloseDropDown returns at once.
    case VK_RETURN: CloseDropDown(window, s, true); return 0;
    case VK_ESCAPE: CloseDropDown(window, s, false); return 0;
    default: return 0;
  }
}

void Create(HWND window, ComboState& s, const CREATESTRUCTA& create) {
  ComboKind kind = KindOf(window);
  s.fieldHeight = CharMetrics().cy + 6;
  // The height given at creation is the dropped height, not the field's; WM_SIZE later shrinks the
  // window to the field through KeepFieldHeight.
  s.droppedHeight = std::max(create.cy, s.fieldHeight);
  DWORD listStyle = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | (create.style & CBS_SORT ? LBS_SORT : 0) |
                    (create.style & CBS_HASSTRINGS ? LBS_HASSTRINGS : 0);
  HINSTANCE instance = create.hInstance;
  if (kind == ComboKind::Simple) {
    s.list = CreateWindowExA(0, WC_LISTBOXA, "", listStyle | WS_CHILD | WS_VISIBLE, 0, s.fieldHeight, create.cx,
                             std::max(0, create.cy - s.fieldHeight), window, reinterpret_cast<HMENU>(kListId), instance,
                             nullptr);
  } else {
    // The dropped list is a pop-up owned by the combo box, so it can reach past the parent.
    s.list = CreateWindowExA(WS_EX_TOOLWINDOW, WC_LISTBOXA, "", listStyle | WS_POPUP, 0, 0, create.cx, 0, window,
                             nullptr, instance, nullptr);
  }
  if (kind != ComboKind::DropDownList) {
    DWORD editStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL | (create.style & CBS_UPPERCASE ? ES_UPPERCASE : 0) |
                      (create.style & CBS_LOWERCASE ? ES_LOWERCASE : 0);
    // The edit sits 2 pixels inside the field's edge, and the drop-down kind also leaves room for
    // the arrow. A width of 120 gives an edit of 98, from 2 to 100, with 20 pixels to its right.
    s.edit = CreateWindowExA(0, WC_EDITA, create.lpszName ? create.lpszName : "", editStyle, 2, 2,
                             std::max(0, create.cx - (kind == ComboKind::Simple ? 4 : 22)), s.fieldHeight - 4, window,
                             reinterpret_cast<HMENU>(kEditId), instance, nullptr);
  }
}

// The field keeps one line's height; a taller size asks for a taller dropped list.
void KeepFieldHeight(HWND window, ComboState& s) {
  if (s.resizing || KindOf(window) == ComboKind::Simple) return;
  RECT r;
  GetClientRect(window, &r);
  if (r.bottom == s.fieldHeight) return;
  // Must be saved before the window is shrunk, since the requested height is lost afterwards. With
  // a field height of 19, a resize to 150 stores 150 and puts the window back to 19.
  s.droppedHeight = std::max<int>(r.bottom, s.fieldHeight);
  // If the client height still differs from fieldHeight after the resize, for example because of a
  // border, the nested WM_SIZE would otherwise resize again without end.
  s.resizing = true;
  SetWindowPos(window, nullptr, 0, 0, r.right, s.fieldHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  s.resizing = false;
  if (s.edit) MoveWindow(s.edit, 2, 2, std::max<LONG>(0, r.right - 22), s.fieldHeight - 4, FALSE);
}

LRESULT OnChildCommand(HWND window, ComboState& s, WPARAM wParam) {
  UINT code = HIWORD(wParam);
  // Only the edit is recognised by its id. The pop-up list is created without one, so whatever
  // does not carry kEditId is handled as coming from the list.
  if (LOWORD(wParam) == kEditId) {
    if (s.settingText) return 0;
    if (code == EN_UPDATE) NotifyCombo(window, CBN_EDITUPDATE);
    if (code == EN_CHANGE) {
      char buffer[1024];
      GetWindowTextA(s.edit, buffer, sizeof buffer);
      // Keeps the combo window's own text in step with the edit. The WM_SETTEXT handler is
      // bypassed because it would write the text back into the edit.
      DefWindowProcA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(buffer));
      NotifyCombo(window, CBN_EDITCHANGE);
    }
    if (code == EN_SETFOCUS) NotifyCombo(window, CBN_SETFOCUS);
    if (code == EN_KILLFOCUS) {
      // Closes first, so the parent hears of the cancelled drop-down before CBN_KILLFOCUS.
      CloseDropDown(window, s, false);
      NotifyCombo(window, CBN_KILLFOCUS);
    }
    return 0;
  }
  // The list's own selection change: the user clicked an item.
  if (code == LBN_SELCHANGE) {
    // The text is updated before CBN_SELCHANGE, so a parent that asks for the text in its handler
    // gets the new item. In a simple combo box the closing call does nothing, as dropped is never
    // set there.
    ShowSelection(window, s);
    NotifyCombo(window, CBN_SELCHANGE);
    CloseDropDown(window, s, true);
  } else if (code == LBN_DBLCLK) {
    NotifyCombo(window, CBN_DBLCLK);
  }
  return 0;
}

void PaintCombo(HWND window, const ComboState& s, HDC hdc) {
  RECT client;
  GetClientRect(window, &client);
  bool list = KindOf(window) == ComboKind::DropDownList;
  HBRUSH brush = ControlColors(window, hdc, list ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
  RECT field{client.left, client.top, client.right, std::min<LONG>(client.bottom, s.fieldHeight)};
  // BF_ADJUST shrinks field to the inside of the edge, so the fill, the arrow and the text stay
  // clear of it.
  DrawEdge(hdc, &field, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  FillRect(hdc, &field, brush);
  if (KindOf(window) != ComboKind::Simple) {
    int button = GetSystemMetrics(SM_CXVSCROLL);
    RECT arrow{field.right - button, field.top, field.right, field.bottom};
    DrawFrameControl(hdc, &arrow, DFC_SCROLL, DFCS_SCROLLDOWN | (s.dropped ? DFCS_PUSHED : 0) |
                                                   (IsWindowEnabled(window) ? 0 : DFCS_INACTIVE));
    field.right = arrow.left;
  }
  // The other kinds stop here because their edit child draws the text.
  if (!list) return;
  char text[512] = {0};
  DefWindowProcA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  RECT inner = field;
  InflateRect(&inner, -1, -1);
  // While the list is open the highlight is left to it, and the field is drawn plain.
  bool focused = GetFocus() == window && !s.dropped;
  if (focused) FillRect(hdc, &inner, GetSysColorBrush(COLOR_HIGHLIGHT));
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  SetBkMode(hdc, TRANSPARENT);
  if (focused) SetTextColor(hdc, GetSysColor(COLOR_HIGHLIGHTTEXT));
  else if (!IsWindowEnabled(window)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  RECT textRect = inner;
  textRect.left += 2;
  DrawTextA(hdc, text, -1, &textRect, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  if (focused) DrawFocusRect(hdc, &inner);
  SelectObject(hdc, oldFont);
}

}  // namespace

LRESULT CALLBACK ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CreateState<ComboState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // Messages that arrive before WM_NCCREATE find no state and get the default handling.
  auto s = StateOf<ComboState>(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case WM_CREATE:
      Create(window, *s, *reinterpret_cast<CREATESTRUCTA*>(lParam));
      // -1 makes the window's creation fail, since a combo box without its list has nowhere to
      // keep items.
      return s->list ? 0 : -1;
    case WM_SIZE:
      KeepFieldHeight(window, *s);
      if (KindOf(window) == ComboKind::Simple && s->list) PlaceList(window, *s);
      return 0;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      auto* msg = reinterpret_cast<const MSG*>(lParam);
      // While the list is open, Return and Escape are claimed from the dialog, which would
      // otherwise take them for its default and cancel buttons. While it is closed they are left
      // to the dialog.
      if (s->dropped && msg && msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE))
        code |= DLGC_WANTMESSAGE;
      return code;
    }
    case WM_SETFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      // With an edit, the focus is passed on and CBN_SETFOCUS follows from EN_SETFOCUS; sending it
      // here too would report it twice.
      if (s->edit) {
        SetFocus(s->edit);
        SendMessageA(s->edit, EM_SETSEL, 0, -1);
      } else {
        NotifyCombo(window, CBN_SETFOCUS);
      }
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      // With an edit, this window also loses the focus when it hands it to the edit, so only
      // EN_KILLFOCUS counts as leaving.
      if (!s->edit) {
        CloseDropDown(window, *s, false);
        NotifyCombo(window, CBN_KILLFOCUS);
      }
      return 0;
    case WM_LBUTTONDOWN:
      if (!s->edit && GetFocus() != window) SetFocus(window);
      if (s->dropped) CloseDropDown(window, *s, false);
      else OpenDropDown(window, *s);
      return 0;
    case WM_KEYDOWN: return OnKeyDown(window, *s, wParam);
    case WM_CHAR:
      if (s->edit) return SendMessageA(s->edit, message, wParam, lParam);
      if (wParam >= 0x20) {
        // The search begins after the selected item and wraps, so typing a letter again steps
        // through the items that start with it. The temporary string lives until the whole call
        // ends, long enough for the synchronous LB_FINDSTRING.
        int found = static_cast<int>(List(*s, LB_FINDSTRING, List(*s, LB_GETCURSEL),
                                          reinterpret_cast<LPARAM>(EncodeUtf8(static_cast<unsigned>(wParam)).c_str())));
        if (found >= 0) UserSelect(window, *s, found);
      }
      return 0;
    case WM_COMMAND: return OnChildCommand(window, *s, wParam);
    case WM_SETTEXT:
      if (s->edit) {
        s->settingText = true;
        SetWindowTextA(s->edit, text ? text : "");
        s->settingText = false;
        return DefWindowProcA(window, message, wParam, lParam);
      } else {
        // A drop-down list can only show one of its items, so setting its text means selecting the
        // item that matches in full; without a match, selection and text stay unchanged.
        LRESULT found = List(*s, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lParam);
        if (found < 0) return CB_ERR;
        List(*s, LB_SETCURSEL, static_cast<WPARAM>(found));
        ShowSelection(window, *s);
        return TRUE;
      }
    case WM_GETTEXT:
      if (s->edit) return SendMessageA(s->edit, message, wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_GETTEXTLENGTH:
      if (s->edit) return SendMessageA(s->edit, message, wParam, lParam);
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_ENABLE:
      // The edit is a window of its own and would go on taking input if only the combo box were
      // disabled.
      if (s->edit) EnableWindow(s->edit, static_cast<BOOL>(wParam));
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { PaintCombo(window, *s, hdc); });
    case WM_ERASEBKGND: return 1;
    case CB_ADDSTRING: return List(*s, LB_ADDSTRING, 0, lParam);
    case CB_INSERTSTRING: return List(*s, LB_INSERTSTRING, wParam, lParam);
    case CB_DELETESTRING: return List(*s, LB_DELETESTRING, wParam);
    case CB_RESETCONTENT:
      List(*s, LB_RESETCONTENT);
      ShowSelection(window, *s);
      return CB_OKAY;
    case CB_GETCOUNT: return List(*s, LB_GETCOUNT);
    case CB_GETCURSEL: return List(*s, LB_GETCURSEL);
    case CB_SETCURSEL: {
      LRESULT result = List(*s, LB_SETCURSEL, wParam);
      ShowSelection(window, *s);
      return result;
    }
    case CB_GETLBTEXT: return List(*s, LB_GETTEXT, wParam, lParam);
    case CB_GETLBTEXTLEN: return List(*s, LB_GETTEXTLEN, wParam);
    case CB_GETITEMDATA: return List(*s, LB_GETITEMDATA, wParam);
    case CB_SETITEMDATA: return List(*s, LB_SETITEMDATA, wParam, lParam);
    case CB_FINDSTRING: return List(*s, LB_FINDSTRING, wParam, lParam);
    case CB_FINDSTRINGEXACT: return List(*s, LB_FINDSTRINGEXACT, wParam, lParam);
    case CB_SELECTSTRING: {
      LRESULT found = List(*s, LB_FINDSTRING, wParam, lParam);
      if (found < 0) return CB_ERR;
      List(*s, LB_SETCURSEL, static_cast<WPARAM>(found));
      ShowSelection(window, *s);
      return found;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) OpenDropDown(window, *s);
      else CloseDropDown(window, *s, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return s->dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT:
      if (lParam) {
        RECT r;
        GetWindowRect(window, &r);
        // The rectangle runs from the field's top over the dropped list, in screen coordinates and
        // whether or not the list is open: top 200 and a dropped height of 119 give bottom 319.
        r.bottom = r.top + s->droppedHeight;
        *reinterpret_cast<RECT*>(lParam) = r;
      }
      return TRUE;
    case CB_GETITEMHEIGHT: return List(*s, LB_GETITEMHEIGHT);
    case CB_SETITEMHEIGHT: return List(*s, LB_SETITEMHEIGHT, 0, lParam);
    case CB_LIMITTEXT: return s->edit ? SendMessageA(s->edit, EM_LIMITTEXT, wParam, 0) : CB_ERR;
    case CB_GETEDITSEL: return s->edit ? SendMessageA(s->edit, EM_GETSEL, wParam, lParam) : CB_ERR;
    case CB_SETEDITSEL:
      // Both halves are sign-extended through short so that 0xFFFF reaches the edit as -1, not
      // 65535. Start 0 with end -1 thus selects the whole text.
      return s->edit ? SendMessageA(s->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<short>(LOWORD(lParam))),
                                    static_cast<LPARAM>(static_cast<short>(HIWORD(lParam))))
                     : CB_ERR;
    case CB_SETDROPPEDWIDTH: return TRUE;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
