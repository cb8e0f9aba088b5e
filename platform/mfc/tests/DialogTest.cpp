// Dialogs from templates: layout in dialog units, the modal loop with its posted messages and
// timers, the dialog keyboard interface and the message-box hook.
#include <atomic>
#include <thread>

#include "WindowTestSupport.h"
#include "winlayer/Painting.h"

namespace {

constexpr int kLayoutDialog = 9500;
constexpr int kSystemFontDialog = 9501;
constexpr int kModalDialog = 9502;
constexpr int kKeyboardDialog = 9503;

const winlayer::DialogTemplate kLayoutTemplate{
    kLayoutDialog, 0, 0, 200, 100, WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, "布局", "", 0,
    {
        {"Static", 10, "名称:", 7, 9, 40, 8, SS_LEFT | WS_VISIBLE},
        {"Edit", 11, "", 50, 7, 100, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {"Button", IDOK, "确定", 40, 80, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {"Button", IDCANCEL, "取消", 100, 80, 50, 14, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};

const winlayer::DialogTemplate kSystemFontTemplate{
    kSystemFontDialog, 0, 0, 187, 99, WS_POPUP | WS_THICKFRAME, 0, "", "System", 10,
    {
        {"Button", IDOK, "确定", 111, 79, 30, 13, BS_DEFPUSHBUTTON | WS_VISIBLE},
        {"Static", 4000, "", 27, 28, 124, 16, WS_VISIBLE},
    }};

const winlayer::DialogTemplate kModalTemplate{
    kModalDialog, 0, 0, 120, 60, WS_POPUP | WS_CAPTION, 0, "", "", 0,
    {
        {"Button", IDOK, "OK", 10, 40, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {"Button", IDCANCEL, "Cancel", 60, 40, 40, 14, WS_TABSTOP | WS_VISIBLE},
    }};

const winlayer::DialogTemplate kKeyboardTemplate{
    kKeyboardDialog, 0, 0, 160, 100, WS_POPUP | WS_CAPTION, 0, "", "", 0,
    {
        {"Edit", 11, "", 10, 10, 80, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {"Static", 12, "label", 10, 25, 80, 8, WS_VISIBLE},
        {"Edit", 13, "", 10, 35, 80, 12, ES_PASSWORD | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {"Edit", 14, "", 10, 50, 80, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE | WS_DISABLED},
        {"Button", 15, "check", 10, 65, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
        {"Button", IDOK, "OK", 10, 80, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
        {"Button", IDCANCEL, "Cancel", 60, 80, 40, 14, WS_TABSTOP | WS_VISIBLE},
    }};

winlayer::ResourceRegistration g_layout(kLayoutTemplate);
winlayer::ResourceRegistration g_systemFont(kSystemFontTemplate);
winlayer::ResourceRegistration g_modal(kModalTemplate);
winlayer::ResourceRegistration g_keyboard(kKeyboardTemplate);
winlayer::ResourceRegistration g_strings{{9600, "磁卡写入失败"}, {AFX_IDS_APP_TITLE, "Quintara"}};

struct Placement {
  int templateId;
  int controlId;  // 0: the dialog itself (its client size)
  const char* className;
  RECT expected;
};

// Dialog units become pixels through the font's base units: 7 x 15 for the default 9-point
// font, 8 x 16 for 10 points; x and cx scale by base.cx / 4, y and cy by base.cy / 8, rounded.
const Placement kPlacements[] = {
    {kLayoutDialog, 0, "#32770", {0, 0, 350, 188}},
    {kLayoutDialog, 10, "Static", {12, 17, 82, 32}},
    {kLayoutDialog, 11, "Edit", {88, 13, 263, 39}},
    {kLayoutDialog, IDOK, "Button", {70, 150, 158, 176}},
    {kLayoutDialog, IDCANCEL, "Button", {175, 150, 263, 176}},
    {kSystemFontDialog, 0, "#32770", {0, 0, 374, 198}},
    {kSystemFontDialog, IDOK, "Button", {222, 158, 282, 184}},
    {kSystemFontDialog, 4000, "Static", {54, 56, 302, 88}},
};

class DialogTest : public WindowTest {};

TEST_F(DialogTest, TemplateControlsSitAtTheirPixelPositions) {
  for (const Placement& p : kPlacements) {
    SCOPED_TRACE(::testing::Message() << "template " << p.templateId << " control " << p.controlId);
    CDialog dialog(static_cast<UINT>(p.templateId));
    ASSERT_TRUE(dialog.Create(static_cast<UINT>(p.templateId)));
    HWND window = p.controlId ? ::GetDlgItem(dialog.m_hWnd, p.controlId) : dialog.m_hWnd;
    ASSERT_NE(window, nullptr);
    RECT r;
    if (p.controlId) r = ChildRect(window);
    else ::GetClientRect(window, &r);
    char name[32] = {0};
    ::GetClassNameA(window, name, sizeof name);
    EXPECT_STREQ(name, p.className);
    EXPECT_EQ(r.left, p.expected.left);
    EXPECT_EQ(r.top, p.expected.top);
    EXPECT_EQ(r.right, p.expected.right);
    EXPECT_EQ(r.bottom, p.expected.bottom);
  }
}

TEST_F(DialogTest, TemplateGivesTextsStylesAndTheDefaultButton) {
  CDialog dialog(kLayoutDialog);
  ASSERT_TRUE(dialog.Create(kLayoutDialog));
  EXPECT_EQ(WindowText(dialog.m_hWnd), "布局");
  EXPECT_EQ(WindowText(::GetDlgItem(dialog.m_hWnd, 10)), "名称:");
  EXPECT_TRUE(::GetWindowLongPtrA(::GetDlgItem(dialog.m_hWnd, 11), GWL_STYLE) & WS_CHILD);
  EXPECT_EQ(dialog.GetDefID(), static_cast<DWORD>(MAKELONG(IDOK, DC_HASDEFID)));
  // The first tab stop has the focus after WM_INITDIALOG.
  EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, 11));
  // A dialog without WS_VISIBLE stays hidden until shown.
  EXPECT_FALSE(dialog.IsWindowVisible());
}

// A modal dialog that logs what reaches it while its nested loop runs.
class CModalProbe : public CDialog {
 public:
  CModalProbe() : CDialog(kModalDialog) {}
  std::vector<std::string> log;
  std::atomic<int> ticks{0};

 protected:
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    log.push_back("init");
    SetTimer(7, 1000);
    PostMessage(WM_APP + 1, 5);
    return TRUE;
  }
  void OnOK() override {
    log.push_back("ok");
    CDialog::OnOK();
  }
  afx_msg void OnTimer(UINT_PTR id) {
    log.push_back("timer " + std::to_string(id));
    if (++ticks == 2) KillTimer(id);
  }
  afx_msg LRESULT OnPing(WPARAM wParam, LPARAM) {
    log.push_back("ping " + std::to_string(wParam));
    return 0;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CModalProbe, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_APP + 1, OnPing)
END_MESSAGE_MAP()

TEST_F(DialogTest, DoModalKeepsPostedMessagesAndTimersRunningUntilOkIsClicked) {
  CModalProbe dialog;
  std::thread worker;
  HWND seen = nullptr;
  bool workerPinged = false;
  winlayer::SetModalHook([&](HWND modal, winlayer::ModalEvent event) {
    if (event == winlayer::ModalEvent::Started) {
      seen = modal;
      dialog.log.push_back("started");
      // A worker thread's post reaches the modal dialog the way a finished request does.
      worker = std::thread([modal] { ::PostMessageA(modal, WM_APP + 1, 9, 0); });
      return;
    }
    for (const auto& entry : dialog.log) workerPinged = workerPinged || entry == "ping 9";
    if (dialog.ticks < 2) {
      clock_.Advance(1000);
    } else if (workerPinged) {
      ::SendMessageA(::GetDlgItem(modal, IDOK), BM_CLICK, 0, 0);
    }
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  worker.join();
  EXPECT_FALSE(::IsWindow(seen));
  EXPECT_EQ(dialog.m_hWnd, nullptr);
  std::vector<std::string> withoutWorker;
  for (const auto& entry : dialog.log)
    if (entry != "ping 9") withoutWorker.push_back(entry);
  EXPECT_EQ(withoutWorker, (std::vector<std::string>{"init", "started", "ping 5", "timer 7", "timer 7", "ok"}));
}

TEST_F(DialogTest, DoModalDisablesItsOwnerAndQuitEndsTheLoop) {
  CDialog owner(kLayoutDialog);
  ASSERT_TRUE(owner.Create(kLayoutDialog));
  CDialog dialog(kModalDialog, &owner);
  bool ownerEnabledDuringModal = true;
  winlayer::SetModalHook([&](HWND, winlayer::ModalEvent event) {
    if (event != winlayer::ModalEvent::Started) return;
    ownerEnabledDuringModal = owner.IsWindowEnabled() != FALSE;
    ::PostQuitMessage(3);
  });
  EXPECT_EQ(dialog.DoModal(), -1);
  EXPECT_FALSE(ownerEnabledDuringModal);
  EXPECT_TRUE(owner.IsWindowEnabled());
  // The quit is posted again for the outer loop.
  MSG msg;
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(DialogTest, EndDialogInOnInitDialogEndsBeforeTheLoop) {
  class CEndsAtOnce : public CDialog {
   public:
    CEndsAtOnce() : CDialog(kModalDialog) {}
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      EndDialog(IDCANCEL);
      return TRUE;
    }
  } dialog;
  bool loopStarted = false;
  winlayer::SetModalHook([&](HWND, winlayer::ModalEvent) { loopStarted = true; });
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  EXPECT_FALSE(loopStarted);
}

// A dialog that records its commands, with the login dialog's Enter handling: Enter in the
// first edit moves on like Tab.
class CKeyboardProbe : public CDialog {
 public:
  CKeyboardProbe() : CDialog(kKeyboardDialog) {}
  std::vector<std::string> commands;

 protected:
  BOOL PreTranslateMessage(MSG* pMsg) override {
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == ::GetDlgItem(m_hWnd, 11))
      pMsg->wParam = VK_TAB;
    return CDialog::PreTranslateMessage(pMsg);
  }
  void OnOK() override { commands.push_back("ok"); }
  void OnCancel() override { commands.push_back("cancel"); }
  afx_msg void OnCheck() { commands.push_back("check"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CKeyboardProbe, CDialog)
  ON_BN_CLICKED(15, OnCheck)
END_MESSAGE_MAP()

TEST_F(DialogTest, TabMovesThroughEnabledTabStopsAndWraps) {
  CKeyboardProbe dialog;
  ASSERT_TRUE(dialog.Create(kKeyboardDialog));
  dialog.ShowWindow(SW_SHOW);
  auto id = [] { return ::GetDlgCtrlID(::GetFocus()); };
  EXPECT_EQ(id(), 11);
  // The static is no tab stop and edit 14 is disabled.
  std::vector<int> forward;
  for (int i = 0; i < 5; ++i) {
    PressKey(VK_TAB);
    forward.push_back(id());
  }
  EXPECT_EQ(forward, (std::vector<int>{13, 15, IDOK, IDCANCEL, 11}));
  PressKey(VK_TAB, true);
  EXPECT_EQ(id(), IDCANCEL);
  // Enter in edit 11 becomes Tab through the dialog's own PreTranslateMessage.
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, 11));
  PressKey(VK_RETURN);
  EXPECT_EQ(id(), 13);
  EXPECT_TRUE(dialog.commands.empty());
}

TEST_F(DialogTest, EnterPressesTheDefaultOrFocusedButtonAndEscapeCancels) {
  CKeyboardProbe dialog;
  ASSERT_TRUE(dialog.Create(kKeyboardDialog));
  dialog.ShowWindow(SW_SHOW);
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, 13));
  PressKey(VK_RETURN);  // in an edit: the default button
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, IDCANCEL));
  PressKey(VK_RETURN);  // on a push button: that button
  ::SetFocus(::GetDlgItem(dialog.m_hWnd, 15));
  PressKey(VK_SPACE);  // space clicks the check box
  PressKey(VK_ESCAPE);
  EXPECT_EQ(dialog.commands, (std::vector<std::string>{"ok", "cancel", "check", "cancel"}));
  EXPECT_EQ(::IsDlgButtonChecked(dialog.m_hWnd, 15), static_cast<UINT>(BST_CHECKED));
}

TEST_F(DialogTest, MessageBoxesAreAnsweredByTheHook) {
  CDialog dialog(kModalDialog);
  ASSERT_TRUE(dialog.Create(kModalDialog));
  std::vector<winlayer::MessageBoxCall> calls;
  winlayer::SetMessageBoxHook([&](const winlayer::MessageBoxCall& call) {
    calls.push_back(call);
    return (call.type & MB_TYPEMASK) == MB_OKCANCEL ? IDCANCEL : IDOK;
  });
  EXPECT_EQ(dialog.MessageBox("确定退出吗?", "提示", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  EXPECT_EQ(AfxMessageBox(9600), IDOK);
  EXPECT_EQ(dialog.MessageBox("no caption"), IDOK);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].owner, dialog.m_hWnd);
  EXPECT_EQ(calls[0].text, "确定退出吗?");
  EXPECT_EQ(calls[0].caption, "提示");
  EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION));
  // A string resource, and the application's title as the caption when none is given.
  EXPECT_EQ(calls[1].text, "磁卡写入失败");
  EXPECT_EQ(calls[1].caption, "Quintara");
  EXPECT_EQ(calls[2].caption, "Quintara");
  CString loaded = "kept";
  EXPECT_TRUE(loaded.LoadString(9600));
  EXPECT_EQ(loaded, "磁卡写入失败");
  EXPECT_FALSE(loaded.LoadString(9601));
  EXPECT_EQ(loaded, "磁卡写入失败");
}

// On a screen, a message box is a window of the layer with the icon its flags name, the text in
// full and the buttons of its type, centred on its owner; Esc answers only a box with a way out.
TEST_F(DialogTest, AMessageBoxShowsItsIconTextAndButtonsCentredOnItsOwner) {
  CDialog owner(kLayoutDialog);
  ASSERT_TRUE(owner.Create(kLayoutDialog));
  owner.SetWindowPos(nullptr, 200, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  owner.ShowWindow(SW_SHOW);
  struct Case {
    UINT type;
    const char* text;
    COLORREF iconColour;  // CLR_INVALID: no icon
    POINT sample;         // a point of the icon beside its symbol
    std::vector<std::string> buttons;
    int defaultId;
  } cases[] = {
      {MB_OKCANCEL | MB_ICONQUESTION, "确定退出系统吗？", RGB(51, 115, 217), {6, 16}, {"确定", "取消"}, IDOK},
      {MB_ICONINFORMATION, "保存成功", RGB(51, 115, 217), {6, 16}, {"确定"}, IDOK},
      {MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2, "座位已被占用，是否继续？", RGB(255, 217, 26), {10, 25}, {"是", "否"},
       IDNO},
      {MB_RETRYCANCEL | MB_ICONERROR, "连接服务器失败", RGB(217, 31, 26), {6, 16}, {"重试", "取消"}, IDRETRY},
      {MB_OK, "没有图标的一段很长的提示文字，它要折成几行才能全部显示在提示框里面，每一行都不能超过提示框的宽度。",
       CLR_INVALID, {6, 16}, {"确定"}, IDOK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    HWND box = winlayer::CreateMessageBoxWindow({owner.m_hWnd, c.text, "提示", c.type});
    ASSERT_TRUE(box);
    EXPECT_EQ(::GetWindow(box, GW_OWNER), owner.m_hWnd);
    char caption[32] = {};
    ::GetWindowTextA(box, caption, sizeof caption);
    EXPECT_STREQ(caption, "提示");
    RECT boxRect, ownerRect;
    ::GetWindowRect(box, &boxRect);
    ::GetWindowRect(owner.m_hWnd, &ownerRect);
    EXPECT_NEAR((boxRect.left + boxRect.right) / 2, (ownerRect.left + ownerRect.right) / 2, 1);
    EXPECT_NEAR((boxRect.top + boxRect.bottom) / 2, (ownerRect.top + ownerRect.bottom) / 2, 1);
    std::vector<std::string> buttons;
    HWND text = nullptr;
    for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      char name[16] = {}, label[512] = {};
      ::GetClassNameA(child, name, sizeof name);
      ::GetWindowTextA(child, label, sizeof label);
      if (std::string(name) == "Button") buttons.push_back(label);
      if (std::string(name) == "Static" && std::string(label) == c.text) text = child;
    }
    EXPECT_EQ(buttons, c.buttons);
    EXPECT_EQ(LOWORD(::SendMessageA(box, DM_GETDEFID, 0, 0)), c.defaultId);
    // The whole text fits its label: measured as the label draws it, it needs no more room.
    ASSERT_TRUE(text);
    RECT label;
    ::GetClientRect(text, &label);
    RECT need{0, 0, label.right, 0};
    HDC dc = ::GetDC(text);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(text, WM_GETFONT, 0, 0)));
    ::DrawTextA(dc, c.text, -1, &need, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(text, dc);
    EXPECT_LE(need.bottom, label.bottom);
    EXPECT_LE(need.right, label.right);
    // What the operator sees: the icon's colour at its centre, left of the text.
    std::string png = ::testing::TempDir() + "message-box.png";
    ::ShowWindow(box, SW_SHOWNA);
    ASSERT_TRUE(winlayer::WindowToPng(box, png));
    HBITMAP picture = winlayer::LoadBitmapFile(png);
    HDC memory = ::CreateCompatibleDC(nullptr);
    HGDIOBJ previous = ::SelectObject(memory, picture);
    COLORREF centre = ::GetPixel(memory, 11 + c.sample.x, 11 + c.sample.y);
    ::SelectObject(memory, previous);
    ::DeleteDC(memory);
    ::DeleteObject(picture);
    if (c.iconColour == CLR_INVALID) {
      // No icon: the text takes its place.
      RECT where;
      ::GetWindowRect(text, &where);
      EXPECT_LT(where.left - boxRect.left, 20);
    } else {
      EXPECT_NEAR(GetRValue(centre), GetRValue(c.iconColour), 40);
      EXPECT_NEAR(GetGValue(centre), GetGValue(c.iconColour), 40);
      EXPECT_NEAR(GetBValue(centre), GetBValue(c.iconColour), 40);
    }
    ::DestroyWindow(box);
  }
  // Esc: a box with a cancel button or a single button answers; a yes/no box stays.
  winlayer::SetModalHook([](HWND box, winlayer::ModalEvent event) {
    if (event != winlayer::ModalEvent::Started) return;
    ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
  });
  EXPECT_EQ(winlayer::RunMessageBoxWindow({owner.m_hWnd, "?", "提示", MB_OKCANCEL | MB_ICONQUESTION}), IDCANCEL);
  EXPECT_EQ(winlayer::RunMessageBoxWindow({owner.m_hWnd, "!", "提示", MB_OK}), IDOK);
  EXPECT_EQ(winlayer::RunMessageBoxWindow({owner.m_hWnd, "?", "提示", MB_YESNO}), IDNO);
  EXPECT_TRUE(owner.IsWindowEnabled());
}

// A modal dialog that does not place itself opens centred on its owner, or on the screen when it
// has none; one that moves itself in OnInitDialog stays where it put itself.
TEST_F(DialogTest, ModalDialogsOpenCentredOnTheirOwnerOrTheScreen) {
  class CProbe : public CDialog {
   public:
    CProbe(CWnd* owner, bool placeItself) : CDialog(kModalDialog, owner), placeItself_(placeItself) {}
    RECT shown{};
    BOOL OnInitDialog() override {
      CDialog::OnInitDialog();
      if (placeItself_) SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      return TRUE;
    }
    bool placeItself_;
  };
  CDialog owner(kLayoutDialog);
  ASSERT_TRUE(owner.Create(kLayoutDialog));
  owner.SetWindowPos(nullptr, 300, 200, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  owner.ShowWindow(SW_SHOW);
  RECT ownerRect;
  owner.GetWindowRect(&ownerRect);
  RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  struct Case {
    CWnd* owner;
    bool placeItself;
    POINT centre;  // expected centre; {-1,-1}: at (5, 6)
  } cases[] = {
      {&owner, false, {(ownerRect.left + ownerRect.right) / 2, (ownerRect.top + ownerRect.bottom) / 2}},
      {nullptr, false, {screen.right / 2, screen.bottom / 2}},
      {&owner, true, {-1, -1}},
  };
  for (const Case& c : cases) {
    CProbe dialog(c.owner, c.placeItself);
    RECT seen{};
    winlayer::SetModalHook([&](HWND window, winlayer::ModalEvent event) {
      if (event != winlayer::ModalEvent::Started) return;
      ::GetWindowRect(window, &seen);
      ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });
    dialog.DoModal();
    if (c.centre.x < 0) {
      EXPECT_EQ(seen.left, 5);
      EXPECT_EQ(seen.top, 6);
    } else {
      EXPECT_NEAR((seen.left + seen.right) / 2, c.centre.x, 1);
      EXPECT_NEAR((seen.top + seen.bottom) / 2, c.centre.y, 1);
    }
  }
}

// A modeless dialog that is a static object, as the application's own dialogs are: its window
// goes with it at exit, after the thread's own objects are gone.
CDialog g_staticDialog(kLayoutDialog);

TEST_F(DialogTest, AStaticDialogLeftOpenIsDestroyedAtExit) {
  ASSERT_TRUE(g_staticDialog.Create(kLayoutDialog));
  g_staticDialog.SetDlgItemText(11, "还开着");
  EXPECT_TRUE(::IsWindow(g_staticDialog.m_hWnd));
}

}  // namespace
