// The dialog manager: dialogs built from templates, the default dialog procedure, modal dialog
// boxes and the dialog keyboard interface (Tab, arrows, Enter, Esc).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "WinControls.h"
#include "WinGdi.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

// Runs template-built windows by keeping one shared state record per dialog and routing messages
// through it. CreateDialogIndirectParamA passes the procedure and base units to the window, and
// DefDlgProcA stores them in a DialogState at WM_NCCREATE. Later messages go to the dialog
// procedure first and then to DefaultDialogMessage if it declines them. DialogBoxIndirectParamA
// adds a message loop that polls the state until EndDialog marks it ended. IsDialogMessageA turns
// keys into focus moves and WM_COMMAND messages, using the tab and group searches near the end.
struct DialogState {
  DLGPROC proc = nullptr;
  LPARAM initParam = 0;
  // Zero means no default id is recorded, and GetDefaultId then searches the controls instead.
  int defaultId = 0;
  bool ended = false;
  INT_PTR result = 0;
  // May name a control that has since been destroyed, hidden or disabled, so RestoreFocus checks
  // it before use.
  HWND savedFocus = nullptr;
  // A zero cx means the window was not given template units, and DialogWindowBaseUnits falls back
  // to the default font.
  SIZE baseUnits{};
  HFONT font = nullptr;  // made from the template, deleted with the dialog
};

// Handed to the dialog window through CREATESTRUCT while it is created.
struct DialogCreateParams {
  DLGPROC proc;
  LPARAM initParam;
  SIZE baseUnits;
};

// The mutex is allocated once and never deleted, so it stays usable while other static objects are
// being destroyed at exit.
std::mutex& FactoryMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Callers must hold FactoryMutex while they read or replace the returned object.
DialogItemFactory& Factory() {
  static auto* factory = new DialogItemFactory;
  return *factory;
}

// Returns a shared pointer, so a caller that keeps it can still read the state after the window is
// gone.
std::shared_ptr<DialogState> StateOf(HWND dialog) { return WindowSlotAs<DialogState>(dialog, WindowSlot::Control); }

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }
DWORD ExStyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)); }

// Visible and enabled by its own style bits: a dialog's controls count as shown while the
// dialog itself is still hidden (during WM_INITDIALOG).
bool IsUsable(HWND window) {
  DWORD style = StyleOf(window);
  return (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Passing the message lets the control answer for that particular key. Without one it is asked
// only about its general kind.
UINT DlgCode(HWND window, const MSG* msg = nullptr) {
  return static_cast<UINT>(SendMessageA(window, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)));
}

bool IsDialogState(const std::shared_ptr<DialogState>& state) { return state != nullptr; }

// The tab order: controls in creation order; a child that is itself a control parent
// (WS_EX_CONTROLPARENT) contributes its own controls in its place.
void CollectTabStops(HWND parent, std::vector<HWND>& out, bool tabStopsOnly) {
  for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    // Skipping here also drops everything inside a hidden or disabled control parent, because the
    // recursion below is never reached.
    if (!IsUsable(child)) continue;
    if (ExStyleOf(child) & WS_EX_CONTROLPARENT) {
      CollectTabStops(child, out, tabStopsOnly);
      continue;
    }
    if (!tabStopsOnly || (StyleOf(child) & WS_TABSTOP)) out.push_back(child);
  }
}

// The control itself, or its ancestor among the candidates (the edit inside a combo box).
int IndexOf(HWND dialog, const std::vector<HWND>& list, HWND control) {
  for (HWND w = control; w && w != dialog; w = GetParent(w)) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == w) return static_cast<int>(i);
    // GetParent yields the owner for a window that is not a child, so the climb stops here rather
    // than wandering into another window tree.
    if (!(StyleOf(w) & WS_CHILD)) break;
  }
  return -1;
}

// The range 0 to -1 selects the whole text, so typing after a Tab replaces the old content.
void SelectAllIfEdit(HWND control) {
  if (control && (DlgCode(control) & DLGC_HASSETSEL)) SendMessageA(control, EM_SETSEL, 0, -1);
}

// Focus outside the dialog leaves the earlier saved control in place, so it is not lost when focus
// has already moved elsewhere.
void SaveFocus(HWND dialog, DialogState& state) {
  HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus)) state.savedFocus = focus;
}

// Falls back to the first tab stop when the saved control can no longer take the focus, and does
// nothing if there is none.
void RestoreFocus(HWND dialog, DialogState& state) {
  HWND target = state.savedFocus;
  if (!target || !IsChild(dialog, target) || !IsUsable(target)) target = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (target) SetFocus(target);
}

HWND ControlById(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// The low word carries the id and the high word DC_HASDEFID, so a caller can tell a real answer
// from the plain 0 that means no default. The fallback search looks at direct children only.
LRESULT GetDefaultId(HWND dialog, DialogState& state) {
  if (state.defaultId) return MAKELONG(state.defaultId, DC_HASDEFID);
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
    if (DlgCode(child) & DLGC_DEFPUSHBUTTON) return MAKELONG(GetDlgCtrlID(child), DC_HASDEFID);
  return 0;
}

// Demotes the old button before promoting the new one, so two buttons are not drawn as default.
// The DLGC checks keep button styles from being sent to other kinds of control. The id is stored
// even if no control has it.
void SetDefaultId(HWND dialog, DialogState& state, int id) {
  HWND old = state.defaultId ? ControlById(dialog, state.defaultId) : nullptr;
  if (old && (DlgCode(old) & DLGC_DEFPUSHBUTTON)) SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
  state.defaultId = id;
  HWND now = ControlById(dialog, id);
  if (now && (DlgCode(now) & DLGC_UNDEFPUSHBUTTON)) SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
}

// Tries three targets in order: the focused push button, the recorded default id, then IDOK. A
// disabled default button swallows the key, while an id with no control still produces a
// WM_COMMAND with a null handle.
void PressEnter(HWND dialog) {
  HWND focus = GetFocus();
  if (focus && IsChild(dialog, focus) && (DlgCode(focus) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON))) {
    // A push button with the focus is the default button while it has it.
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED), reinterpret_cast<LPARAM>(focus));
    return;
  }
  LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
  if (HIWORD(def) == DC_HASDEFID) {
    HWND button = ControlById(dialog, LOWORD(def));
    if (!button || IsWindowEnabled(button))
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(LOWORD(def), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return;
  }
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ControlById(dialog, IDOK)));
}

// IDCANCEL is sent even when the dialog has no such button, so the procedure can still close it. A
// disabled Cancel button blocks the key.
void PressEscape(HWND dialog) {
  HWND cancel = ControlById(dialog, IDCANCEL);
  if (cancel && !IsWindowEnabled(cancel)) return;
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
}

void MoveInGroup(HWND dialog, bool previous) {
  HWND focus = GetFocus();
  if (!focus || !IsChild(dialog, focus)) return;
  HWND next = GetNextDlgGroupItem(dialog, focus, previous ? TRUE : FALSE);
  // GetNextDlgGroupItem returns the same control when the group has no other usable member.
  // Stopping here avoids clicking a lone radio button again.
  if (!next || next == focus) return;
  SetFocus(next);
  // Moving onto a radio button chooses it.
  if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessageA(next, BM_CLICK, 0, 0);
}

// For these messages the dialog procedure's return value is itself the answer, so DefDlgProcA
// passes it on, even when zero, instead of reading DWLP_MSGRESULT.
bool IsSpecialResult(UINT message) {
  switch (message) {
    case WM_INITDIALOG:
    case WM_QUERYDRAGICON:
    case 0x0039:  // WM_COMPAREITEM
    case 0x002E:  // WM_VKEYTOITEM
    case 0x002F:  // WM_CHARTOITEM
      return true;
    default: return message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
  }
}

// Reached when the dialog has no procedure, or when the procedure returned 0 for a message outside
// IsSpecialResult.
LRESULT DefaultDialogMessage(HWND dialog, DialogState& state, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ERASEBKGND: {
      // The dialog's own colour request decides its background.
      auto hdc = reinterpret_cast<HDC>(wParam);
      auto brush = reinterpret_cast<HBRUSH>(SendMessageA(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      // A procedure that ignores the colour request returns 0, which arrives here as a null brush.
      if (!brush) brush = GetSysColorBrush(COLOR_3DFACE);
      RECT client;
      GetClientRect(dialog, &client);
      FillRect(hdc, &client, brush);
      return 1;
    }
    case WM_NCDESTROY:
      // The font is shared by the dialog and its controls, so it is kept until this last message,
      // when the child windows are already gone.
      if (state.font) DeleteObject(state.font);
      state.font = nullptr;
      return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_SHOWWINDOW:
      // A zero wParam means the window is being hidden, so the focus is recorded before it moves
      // away.
      if (!wParam) SaveFocus(dialog, state);
      return DefWindowProcA(dialog, message, wParam, lParam);
    case WM_ACTIVATE:
      // Only the low word tells activation from deactivation; the high word holds the minimized
      // state.
      if (LOWORD(wParam)) RestoreFocus(dialog, state);
      else SaveFocus(dialog, state);
      return 0;
    case WM_SETFOCUS: RestoreFocus(dialog, state); return 0;
    case WM_CLOSE: {
      HWND cancel = ControlById(dialog, IDCANCEL);
      // Closing becomes a posted Cancel command, so the dialog procedure decides what happens and
      // the window is not destroyed here. A disabled Cancel button makes the close request do
      // nothing.
      if (!cancel || IsWindowEnabled(cancel))
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
      return 0;
    }
    case DM_GETDEFID: return GetDefaultId(dialog, state);
    case DM_SETDEFID: SetDefaultId(dialog, state, static_cast<int>(wParam)); return TRUE;
    case WM_NEXTDLGCTL: {
      // wParam has two meanings: with a nonzero low word in lParam it is the window to focus,
      // otherwise it is a direction in which nonzero means backwards.
      HWND target = LOWORD(lParam) ? reinterpret_cast<HWND>(wParam)
                                   : GetNextDlgTabItem(dialog, GetFocus(), wParam ? TRUE : FALSE);
      if (target && IsWindow(target)) {
        SetFocus(target);
        SelectAllIfEdit(target);
      }
      return 0;
    }
    // Seen only by dialogs without a procedure, since DefDlgProcA returns a procedure's answer
    // directly. Zero tells the creation code to leave the focus alone.
    case WM_INITDIALOG: return 0;
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_GETDLGCODE: return 0;
    default: return DefWindowProcA(dialog, message, wParam, lParam);
  }
}

void CenterOn(HWND dialog, HWND owner) {
  RECT r, area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  GetWindowRect(dialog, &r);
  if (owner) GetWindowRect(owner, &area);
  int w = r.right - r.left, h = r.bottom - r.top;
  // Half the spare width goes on each side: an owner spanning 100 to 500 and a dialog 200 wide
  // give 100 + (400 - 200) / 2 = 200. A dialog larger than the area starts before its edge.
  int x = area.left + ((area.right - area.left) - w) / 2;
  int y = area.top + ((area.bottom - area.top) - h) / 2;
  SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Position and size convert separately, as on the original platform, so a control's size does
// not depend on where it sits.
RECT ToPixels(int x, int y, int cx, int cy, SIZE base) {
  // The RECT passed in holds a size in its last two fields, not a corner. A converted {10, 20,
  // 100, 30} therefore becomes {10, 20, 110, 50}.
  RECT origin = DialogUnitsToPixels(RECT{x, y, cx, cy}, base);
  return RECT{origin.left, origin.top, origin.left + origin.right, origin.top + origin.bottom};
}

// The installed factory gets the first chance at each item, and a null result from it falls
// through to an ordinary window of the item's class.
HWND CreateItem(HWND dialog, HINSTANCE instance, const DialogItem& item, SIZE base) {
  RECT px = ToPixels(item.x, item.y, item.cx, item.cy, base);
  DialogItemFactory factory;
  {
    // The factory is copied under the lock and called after it is released. Calling it while
    // locked would deadlock if it created another dialog or replaced the factory.
    std::lock_guard<std::mutex> lock(FactoryMutex());
    factory = Factory();
  }
  if (factory) {
    if (HWND made = factory(dialog, item, px)) return made;
  }
  // WS_CHILD is forced on whatever the template says, and for a child window the menu argument
  // carries the control id.
  return CreateWindowExA(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD, px.left, px.top,
                         px.right - px.left, px.bottom - px.top, dialog,
                         reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), instance, nullptr);
}

HFONT CreateTemplateFont(const DialogTemplate& t) {
  int points = t.fontSize > 0 ? t.fontSize : kDefaultDialogFontSize;
  const char* face = t.fontName.empty() ? kDefaultDialogFont : t.fontName.c_str();
  // Converts points to pixels at 96 per inch, adding 36 to round to nearest: 8 points give (768 +
  // 36) / 72 = 11. The minus sign asks for character height rather than cell height.
  return CreateFontA(-((points * 96 + 36) / 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, face);
}

// Registered while the program's static objects are built, so that a window of a standard
// class can be created before any dialog exists.
[[maybe_unused]] const bool g_registered = (EnsureStandardControls(), true);

}  // namespace

// Affects only items created afterwards. An empty factory brings back plain window creation for
// every item.
void SetDialogItemFactory(DialogItemFactory factory) {
  std::lock_guard<std::mutex> lock(FactoryMutex());
  Factory() = std::move(factory);
}

SIZE DialogWindowBaseUnits(HWND dialog) {
  auto state = StateOf(dialog);
  if (state && state->baseUnits.cx) return state->baseUnits;
  return DialogBaseUnits(kDefaultDialogFont, kDefaultDialogFontSize);
}

// Returns true once ended() holds and false if WM_QUIT arrives first. A filter that returns true
// has dealt with the message, so it is not dispatched again.
bool RunFilteredModalLoop(HWND modalWindow, const std::function<bool()>& ended,
                          const std::function<bool(MSG& msg)>& filter) {
  CallModalHook(modalWindow, ModalEvent::Started);
  while (!ended()) {
    MSG msg;
    bool handledAny = false;
    // Testing ended() before each removal leaves messages that follow the end in the queue for the
    // outer loop.
    while (!ended() && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      handledAny = true;
      if (msg.message == WM_QUIT) {
        // The quit message was just removed from the queue, so it is posted again for the
        // enclosing loops to see and stop too.
        PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
      }
      if (!filter || !filter(msg)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
      }
    }
    if (ended()) break;
    CallModalHook(modalWindow, ModalEvent::Idle);
    // The idle hook can end the dialog or post messages, so both are checked again before
    // sleeping. Otherwise the loop could wait with its work already done.
    if (ended()) break;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) continue;
    // A test clock only moves when the test moves it (from the idle hook), so the loop keeps
    // offering idle passes instead of sleeping towards a timer that cannot come due.
    if (CurrentClock().IsManual()) {
      // A pass that handled messages only yields, while an empty one sleeps a millisecond so that
      // the loop does not spin at full speed.
      std::this_thread::sleep_for(std::chrono::milliseconds(handledAny ? 0 : 1));
    } else {
      WaitMessage();
    }
  }
  return true;
}

}  // namespace winlayer

using winlayer::DialogState;

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // The state is attached here, so messages that arrive earlier find none and go to
  // DefWindowProcA. A non-null lpCreateParams is read as DialogCreateParams, and a null one gives
  // a dialog with no procedure.
  if (message == WM_NCCREATE) {
    auto state = std::make_shared<DialogState>();
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* params = create ? static_cast<winlayer::DialogCreateParams*>(create->lpCreateParams) : nullptr;
    if (params) {
      state->proc = params->proc;
      state->initParam = params->initParam;
      state->baseUnits = params->baseUnits;
    }
    winlayer::SetWindowSlot(dialog, winlayer::WindowSlot::Control, state);
    if (state->proc) state->proc(dialog, message, wParam, lParam);
    return DefWindowProcA(dialog, message, wParam, lParam);
  }
  // This local reference keeps the state alive for the rest of the call even if the procedure
  // destroys the window.
  auto state = winlayer::StateOf(dialog);
  if (!winlayer::IsDialogState(state)) return DefWindowProcA(dialog, message, wParam, lParam);
  if (state->proc) {
    // Cleared before each call so that a procedure that returns TRUE without setting a result
    // reports 0, not the value left by an earlier message.
    SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
    INT_PTR handled = state->proc(dialog, message, wParam, lParam);
    // The procedure may have destroyed the dialog, and then neither its window data nor the
    // default handling can be used.
    if (!IsWindow(dialog)) return handled;
    if (handled || winlayer::IsSpecialResult(message)) {
      if (winlayer::IsSpecialResult(message)) return handled;
      return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
  }
  return winlayer::DefaultDialogMessage(dialog, *state, message, wParam, lParam);
}

// Builds the window hidden, then its font and controls, and sends WM_INITDIALOG only when all of
// them exist, so the procedure can look up its controls. Returns null if the dialog is destroyed
// along the way.
HWND CreateDialogIndirectParamA(HINSTANCE instance, const winlayer::DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
  using namespace winlayer;
  EnsureStandardControls();
  if (!dialogTemplate) return nullptr;
  const DialogTemplate& t = *dialogTemplate;
  SIZE base = DialogBaseUnits(t.fontName, t.fontSize);
  RECT px = ToPixels(t.x, t.y, t.cx, t.cy, base);
  DWORD style = t.style;
  // DS_CONTROL brings WS_EX_CONTROLPARENT with it, which makes CollectTabStops merge this dialog's
  // controls into the tab order of the dialog around it.
  DWORD exStyle = t.exStyle | ((style & DS_CONTROL) ? WS_EX_CONTROLPARENT : 0) |
                  ((style & DS_MODALFRAME) ? WS_EX_DLGMODALFRAME : 0);
  int x = px.left, y = px.top;
  // Template positions of a popup are relative to the parent's client area and must become screen
  // coordinates. Child dialogs are already relative to the parent, and DS_ABSALIGN positions are
  // already on the screen.
  if (!(style & WS_CHILD) && parent && !(style & DS_ABSALIGN)) {
    POINT origin{0, 0};
    ClientToScreen(parent, &origin);
    x += origin.x;
    y += origin.y;
  }
  // Lives on this stack frame, which is enough because DefDlgProcA copies the fields while
  // CreateWindowExA is still running.
  DialogCreateParams params{proc, initParam, base};
  // WS_VISIBLE is held back so the dialog does not appear half built; it is shown at the end of
  // this function.
  HWND dialog = CreateWindowExA(exStyle, WC_DIALOGA, t.caption.c_str(), style & ~WS_VISIBLE, x, y, px.right - px.left,
                                px.bottom - px.top, parent, nullptr, instance, &params);
  if (!dialog) return nullptr;
  if (style & DS_CENTER) CenterOn(dialog, (style & WS_CHILD) ? nullptr : parent);
  auto state = StateOf(dialog);
  HFONT font = CreateTemplateFont(t);
  // From here the state owns the font and WM_NCDESTROY deletes it.
  if (state) state->font = font;
  SendMessageA(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  for (const DialogItem& item : t.items) {
    HWND control = CreateItem(dialog, instance, item, base);
    // Creating a control can run outside code through the factory or window messages, so the
    // dialog may be gone by now.
    if (!IsWindow(dialog)) return nullptr;
    if (control) SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first control that reports itself as a default push button wins; later ones do not
    // replace it.
    if (control && state && !state->defaultId && (DlgCode(control) & DLGC_DEFPUSHBUTTON)) state->defaultId = item.id;
  }
  HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
  // A nonzero answer asks for the initial focus to be set here; zero means the procedure has dealt
  // with it. A DS_CONTROL dialog that is not meant to be visible does not take the focus.
  if (SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(focus), initParam) && IsWindow(dialog) &&
      (!(style & DS_CONTROL) || (style & WS_VISIBLE))) {
    // Looked up again because the procedure may have hidden, disabled or added controls during
    // WM_INITDIALOG.
    focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    if (focus) {
      SetFocus(focus);
      SelectAllIfEdit(focus);
    }
  }
  if (!IsWindow(dialog)) return nullptr;
  if ((style & WS_VISIBLE) && !(StyleOf(dialog) & WS_VISIBLE)) ShowWindow(dialog, SW_SHOWNORMAL);
  return dialog;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  // A name may be an integer id or a string holding a number: "#101" skips the sign and gives 101,
  // as does "101". A null name or one without leading digits gives 0.
  int id = IS_INTRESOURCE(templateName) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName))
                                        : (templateName ? std::atoi(templateName + (templateName[0] == '#')) : 0);
  return CreateDialogIndirectParamA(instance, winlayer::FindDialogTemplate(id), parent, proc, initParam);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, const winlayer::DialogTemplate* dialogTemplate, HWND parent,
                                DLGPROC proc, LPARAM initParam) {
  // Disabling a child window would leave the rest of its top-level window usable, so the root
  // window becomes the owner.
  HWND owner = parent && (winlayer::StyleOf(parent) & WS_CHILD) ? GetAncestor(parent, GA_ROOT) : parent;
  // Remembers whether this call did the disabling. With nested dialogs, an owner that was already
  // disabled must stay so when the inner one closes.
  bool disabledOwner = owner && IsWindowEnabled(owner);
  if (disabledOwner) EnableWindow(owner, FALSE);
  HWND dialog = CreateDialogIndirectParamA(instance, dialogTemplate, owner, proc, initParam);
  if (!dialog) {
    if (disabledOwner) EnableWindow(owner, TRUE);
    return -1;
  }
  // Held through the loop so that ended and result can be read even after the window has been
  // destroyed.
  auto state = winlayer::StateOf(dialog);
  // The procedure may call EndDialog during WM_INITDIALOG; the dialog is then never shown and the
  // loop ends without handling a message.
  if (!(winlayer::StyleOf(dialog) & WS_VISIBLE) && !state->ended) ShowWindow(dialog, SW_SHOW);
  winlayer::RunFilteredModalLoop(
      dialog, [&] { return !IsWindow(dialog) || state->ended; },
      [&](MSG& msg) { return IsWindow(dialog) && IsDialogMessageA(dialog, &msg); });
  // A dialog destroyed without EndDialog, or interrupted by WM_QUIT, reports -1.
  INT_PTR result = state->ended ? state->result : -1;
  // The owner is enabled before the dialog is destroyed, because a disabled owner could not take
  // activation back and another window would come forward.
  if (disabledOwner) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM initParam) {
  int id = IS_INTRESOURCE(templateName) ? static_cast<int>(reinterpret_cast<ULONG_PTR>(templateName))
                                        : (templateName ? std::atoi(templateName + (templateName[0] == '#')) : 0);
  return DialogBoxIndirectParamA(instance, winlayer::FindDialogTemplate(id), parent, proc, initParam);
}

// Only marks and hides the dialog, since it is usually called from inside the dialog's own
// procedure. DialogBoxIndirectParamA destroys the window after its loop ends; a modeless dialog
// stays in existence.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  auto state = winlayer::StateOf(dialog);
  if (!state) return FALSE;
  state->ended = true;
  state->result = result;
  SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
  // Wakes a modal loop blocked in WaitMessage so that it notices the ended flag.
  PostMessageA(dialog, WM_NULL, 0, 0);
  return TRUE;
}

// TRUE means the message is finished with, including the ordinary ones dispatched at the end, so
// the caller must not dispatch it again. FALSE leaves a message for some other window to the
// caller.
BOOL IsDialogMessageA(HWND dialog, LPMSG msg) {
  if (!msg || !IsWindow(dialog)) return FALSE;
  if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)) return FALSE;
  if (msg->message == WM_KEYDOWN || msg->message == WM_CHAR) {
    UINT code = winlayer::DlgCode(msg->hwnd, msg);
    bool wantsAll = (code & (DLGC_WANTMESSAGE | DLGC_WANTALLKEYS)) != 0;
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    if (msg->message == WM_KEYDOWN && !wantsAll) {
      switch (msg->wParam) {
        case VK_TAB:
          // Leaving the switch sends the key down the normal path, so a control that wants tabs
          // receives it. The arrow keys work the same way.
          if (code & DLGC_WANTTAB) break;
          SendMessageA(dialog, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          if (code & DLGC_WANTARROWS) break;
          winlayer::MoveInGroup(dialog, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
          return TRUE;
        case VK_RETURN: winlayer::PressEnter(dialog); return TRUE;
        case VK_ESCAPE: winlayer::PressEscape(dialog); return TRUE;
        default: break;
      }
    }
    // The characters of keys the dialog consumed are not typed.
    if (msg->message == WM_CHAR && !wantsAll) {
      if (msg->wParam == '\t' && !(code & DLGC_WANTTAB)) return TRUE;
      if ((msg->wParam == '\r' || msg->wParam == 0x1B) && !(code & DLGC_WANTCHARS)) return TRUE;
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> list;
  winlayer::CollectTabStops(dialog, list, true);
  if (list.empty()) return control;
  int n = static_cast<int>(list.size());
  int at = control ? winlayer::IndexOf(dialog, list, control) : -1;
  // With no starting control, or one outside the list, the search begins at the first stop, or at
  // the last when going backwards.
  if (at < 0) return previous ? list.back() : list.front();
  // Adding n - 1 steps back without going negative: with three stops, going back from index 0
  // gives (0 + 2) % 3 = 2.
  return list[(at + (previous ? n - 1 : 1)) % n];
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (!control || !IsChild(dialog, control)) return nullptr;
  HWND parent = GetParent(control);
  std::vector<HWND> siblings;
  for (HWND w = GetWindow(parent, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) siblings.push_back(w);
  int at = -1;
  for (size_t i = 0; i < siblings.size(); ++i)
    if (siblings[i] == control) at = static_cast<int>(i);
  if (at < 0) return control;
  // A group runs from the nearest control at or before this one with WS_GROUP up to, but not
  // including, the next one that has it. Without such marks the ends of the sibling list are the
  // limits.
  int first = at;
  while (first > 0 && !(winlayer::StyleOf(siblings[first]) & WS_GROUP)) --first;
  int last = at + 1;
  while (last < static_cast<int>(siblings.size()) && !(winlayer::StyleOf(siblings[last]) & WS_GROUP)) ++last;
  int size = last - first;
  for (int k = 1; k < size; ++k) {
    // Steps around the group with wrap-around. For first 2, size 3 and a control at 4, the next
    // index is 2 + (2 + 1) % 3 = 2 and the previous is 2 + (2 + 2) % 3 = 3.
    int i = first + ((at - first) + (previous ? size - k : k)) % size;
    if (winlayer::IsUsable(siblings[i])) return siblings[i];
  }
  return control;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect) return FALSE;
  *rect = winlayer::DialogUnitsToPixels(*rect, winlayer::DialogWindowBaseUnits(dialog));
  return TRUE;
}

// The horizontal unit is in the low word and the vertical in the high word. These belong to the
// default font; MapDialogRect uses the units of a particular dialog.
LONG GetDialogBaseUnits() {
  SIZE base = winlayer::DialogBaseUnits(winlayer::kDefaultDialogFont, winlayer::kDefaultDialogFontSize);
  return MAKELONG(base.cx, base.cy);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND button = GetDlgItem(dialog, id);
  if (!button) return FALSE;
  SendMessageA(button, BM_SETCHECK, check, 0);
  return TRUE;
}

// A missing control gives 0, the same value as an unchecked button.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND button = GetDlgItem(dialog, id);
  return button ? static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0)) : 0;
}

// Clears every direct child in the id range except checkId, so an id outside the range leaves all
// of them unchecked.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    int id = GetDlgCtrlID(child);
    if (id >= firstId && id <= lastId) SendMessageA(child, BM_SETCHECK, id == checkId ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest text, "-2147483648", needs 12 characters with its terminator.
  char text[16];
  if (isSigned) std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemTextA(dialog, id, text);
}

// Zero is both a valid number and the failure value, so only the translated flag tells them apart.
// Spaces around the digits are accepted, but other trailing text, as in "12a", fails.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  char text[64] = {0};
  if (translated) *translated = FALSE;
  if (!GetDlgItemTextA(dialog, id, text, sizeof text)) return 0;
  const char* p = text;
  while (*p == ' ') ++p;
  bool negative = false;
  if (isSigned && (*p == '-' || *p == '+')) negative = *p++ == '-';
  if (*p < '0' || *p > '9') return 0;
  unsigned long long value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<unsigned>(*p - '0');
    // Checking after every digit stops long input before the 64-bit value can overflow. The signed
    // limit is one above the largest positive int so that -2147483648 can pass.
    if (value > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) return 0;
  }
  while (*p == ' ') ++p;
  if (*p) return 0;
  // Without a minus sign 2147483648 does not fit in an int, so it is refused here.
  if (isSigned && !negative && value > 0x7FFFFFFFull) return 0;
  if (translated) *translated = TRUE;
  // A negative number returns as its two's complement bits, so "-5" gives 0xFFFFFFFB and the
  // caller casts it back to int.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}
