// Message boxes on a screen: a modal dialog of the layer with the icon the flags name, the text
// and the buttons of the box's type, centred on its owner (or on the screen), as the original
// platform draws them. Headless, boxes are answered by the hook or by their default button.
#include <algorithm>
#include <string>
#include <vector>

#include "WinControls.h"
#include "WinCursors.h"
#include "WinGdi.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"

namespace winlayer {
namespace {

// Turns a message box request into a dialog window sized to its text. The request is first
// resolved into a button list and a default index, then passed by pointer as the dialog's init
// parameter, while the template sets only style and caption. On WM_INITDIALOG the procedure
// measures the text, creates the controls and places the window. A click ends the dialog with the
// button's id, which the modal entry point returns as the answer; the other entry point hands back
// the window itself.
struct BoxButton {
  const char* label;
  int id;
};

// The list order is both the left-to-right order on screen and the order the default-button flags
// count in. Types without a case of their own get one button, so the list is never empty and can
// be indexed without a check.
std::vector<BoxButton> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{"确定", IDOK}, {"取消", IDCANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"中止", IDABORT}, {"重试", IDRETRY}, {"忽略", IDIGNORE}};
    case MB_YESNOCANCEL: return {{"是", IDYES}, {"否", IDNO}, {"取消", IDCANCEL}};
    case MB_YESNO: return {{"是", IDYES}, {"否", IDNO}};
    case MB_RETRYCANCEL: return {{"重试", IDRETRY}, {"取消", IDCANCEL}};
    default: return {{"确定", IDOK}};
  }
}

LPCSTR IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_ERROR;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_WARNING;
    case MB_ICONASTERISK: return IDI_INFORMATION;
    default: return nullptr;
  }
}

// Ids of the box's own controls (the buttons carry their answers as ids).
constexpr int kIconId = 20;
constexpr int kTextId = 0xFFFF;
constexpr int kMargin = 11, kIconSize = 32, kButtonWidth = 75, kButtonHeight = 23, kButtonGap = 6;
constexpr int kMaxTextWidth = 420;

struct BoxSpec {
  MessageBoxCall call;
  std::vector<BoxButton> buttons;
  int defaultIndex = 0;
};

INT_PTR CALLBACK MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    // Read the spec only during this message: it points to a local of the function that creates
    // the dialog, so it must not be kept for later ones.
    const auto* spec = reinterpret_cast<const BoxSpec*>(lParam);
    HFONT font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    // The text's extent in the box's font, broken into lines no wider than the limit.
    RECT text{0, 0, kMaxTextWidth, 0};
    HDC hdc = GetDC(box);
    HGDIOBJ old = SelectObject(hdc, font);
    DrawTextA(hdc, spec->call.text.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS);
    SelectObject(hdc, old);
    ReleaseDC(box, hdc);
    LPCSTR iconName = IconOf(spec->call.type);
    HICON icon = iconName ? LoadIconA(nullptr, iconName) : nullptr;
    int textLeft = icon ? kMargin + kIconSize + 12 : kMargin + 4;
    int textHeight = text.bottom - text.top;
    int top = kMargin + 4;
    // Text lower than the icon is centred beside it: a height of 15 gives 11 + (32 - 15) / 2 = 19.
    int textTop = icon && textHeight < kIconSize ? kMargin + (kIconSize - textHeight) / 2 : top;
    int contentBottom = std::max(icon ? kMargin + kIconSize : 0, textTop + textHeight);
    int count = static_cast<int>(spec->buttons.size());
    int buttonsWidth = count * kButtonWidth + (count - 1) * kButtonGap;
    // The wider part decides. With an icon, text 100 wide and two buttons, the text needs 55 + 100
    // + 15 = 170 and the buttons 156 + 22 = 178, so the width is 178 and the first button starts
    // at 11.
    int width = std::max(textLeft + (text.right - text.left) + kMargin + 4, buttonsWidth + 2 * kMargin);
    int buttonTop = contentBottom + 14;
    int height = buttonTop + kButtonHeight + kMargin;
    if (icon) {
      HWND picture = CreateWindowExA(0, WC_STATICA, "", WS_CHILD | WS_VISIBLE | SS_ICON, kMargin, kMargin, kIconSize,
                                     kIconSize, box, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), nullptr,
                                     nullptr);
      SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    HWND label = CreateWindowExA(0, WC_STATICA, spec->call.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 textLeft, textTop, text.right - text.left, textHeight, box,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), nullptr, nullptr);
    SendMessageA(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HWND focus = nullptr;
    int x = (width - buttonsWidth) / 2;
    for (int i = 0; i < count; ++i) {
      bool isDefault = i == spec->defaultIndex;
      HWND button = CreateWindowExA(0, WC_BUTTONA, spec->buttons[i].label,
                                    WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                                        (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                    x, buttonTop, kButtonWidth, kButtonHeight, box,
                                    reinterpret_cast<HMENU>(static_cast<INT_PTR>(spec->buttons[i].id)), nullptr,
                                    nullptr);
      SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      if (isDefault) focus = button;
      x += kButtonWidth + kButtonGap;
    }
    SendMessageA(box, DM_SETDEFID, static_cast<WPARAM>(spec->buttons[spec->defaultIndex].id), 0);
    // Centred on the owner's window, or on the screen.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    HWND owner = GetWindow(box, GW_OWNER);
    // A hidden or minimised owner gives no useful place to centre on, so the screen area stays in
    // use.
    if (owner && IsWindowVisible(owner) && !IsIconic(owner)) GetWindowRect(owner, &area);
    int left = std::max(0, (area.left + area.right - width) / 2);
    int topEdge = std::max(0, (area.top + area.bottom - height) / 2);
    SetWindowPos(box, nullptr, left, topEdge, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (focus) SetFocus(focus);
    // FALSE says the focus is already set; TRUE would let the dialog manager move it away from the
    // default button.
    return FALSE;
  }
  // Esc arrives as WM_COMMAND with IDCANCEL and a high word of 0, which equals BN_CLICKED, so keys
  // and clicks share this path.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    int id = LOWORD(wParam);
    // Esc (IDCANCEL) answers only a box that has a way out: its cancel button, or its one button.
    if (id == IDCANCEL) {
      bool hasCancel = false;
      int buttons = 0;
      HWND first = nullptr;
      // The button set is read back from the child windows, since the spec is not kept; the icon
      // and text controls are skipped by their class.
      for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        GetClassNameA(child, name, sizeof name);
        if (std::string(name) != WC_BUTTONA) continue;
        ++buttons;
        if (!first) first = child;
        hasCancel = hasCancel || GetDlgCtrlID(child) == IDCANCEL;
      }
      if (!hasCancel) {
        // A Yes/No or Abort/Retry/Ignore box stays open: the message counts as handled, but no
        // answer is given.
        if (buttons != 1) return TRUE;
        id = GetDlgCtrlID(first);
      }
    }
    EndDialog(box, id);
    return TRUE;
  }
  return FALSE;
}

BoxSpec SpecOf(const MessageBoxCall& call) {
  BoxSpec spec;
  spec.call = call;
  spec.buttons = ButtonsOf(call.type);
  int asked = static_cast<int>((call.type & MB_DEFMASK) >> 8);
  // MB_DEFBUTTON3 yields 2, which is past the end of a two-button MB_YESNO box, so the first
  // button becomes the default.
  spec.defaultIndex = asked < static_cast<int>(spec.buttons.size()) ? asked : 0;
  return spec;
}

DialogTemplate BoxTemplate(const MessageBoxCall& call) {
  DialogTemplate t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.caption = call.caption;
  return t;
}

// The caller may name a child control; the box is then owned by the top-level window around it.
HWND OwnerOf(const MessageBoxCall& call) { return call.owner ? GetAncestor(call.owner, GA_ROOT) : nullptr; }

}  // namespace

HWND CreateMessageBoxWindow(const MessageBoxCall& call) {
  BoxSpec spec = SpecOf(call);
  DialogTemplate t = BoxTemplate(call);
  return CreateDialogIndirectParamA(nullptr, &t, OwnerOf(call), MessageBoxProc, reinterpret_cast<LPARAM>(&spec));
}

int RunMessageBoxWindow(const MessageBoxCall& call) {
  BoxSpec spec = SpecOf(call);
  DialogTemplate t = BoxTemplate(call);
  INT_PTR answer = DialogBoxIndirectParamA(nullptr, &t, OwnerOf(call), MessageBoxProc, reinterpret_cast<LPARAM>(&spec));
  // A negative result is a failure to run the dialog, not a button id, so the type's default
  // answer is given instead.
  return answer < 0 ? DefaultMessageBoxAnswer(call.type) : static_cast<int>(answer);
}

}  // namespace winlayer
