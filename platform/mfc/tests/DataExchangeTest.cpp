// Dialog data exchange: values into the controls and back, failed conversions, and controls
// bound to member objects.
#include "WindowTestSupport.h"

namespace {

constexpr int kExchangeDialog = 9510;

const winlayer::DialogTemplate kExchangeTemplate{
    kExchangeDialog, 0, 0, 200, 140, WS_POPUP | WS_CAPTION, 0, "", "", 0,
    {
        {"Edit", 11, "", 10, 10, 80, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {"Edit", 12, "", 10, 25, 80, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {"Button", 13, "check", 10, 40, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
        {"Button", 14, "one", 10, 55, 40, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
        {"Button", 15, "two", 55, 55, 40, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
        {"Button", 16, "three", 100, 55, 40, 10, BS_AUTORADIOBUTTON | WS_VISIBLE},
        {"ComboBox", 17, "", 10, 70, 80, 60, CBS_DROPDOWNLIST | WS_GROUP | WS_TABSTOP | WS_VISIBLE},
        {"Static", 18, "", 10, 90, 80, 10, WS_VISIBLE},
        {"Button", IDOK, "OK", 10, 120, 40, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
    }};
winlayer::ResourceRegistration g_exchange(kExchangeTemplate);

class CExchangeDialog : public CDialog {
 public:
  CExchangeDialog() : CDialog(kExchangeDialog) {}
  CString m_name = "张三";
  int m_count = 42;
  int m_checked = BST_CHECKED;
  int m_choice = 2;
  CString m_city = "b";
  CString m_status = "ready";
  CComboBox m_combo;
  CStatic m_label;
  int changes = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, 17, m_combo);
    DDX_Control(pDX, 18, m_label);
    DDX_Text(pDX, 11, m_name);
    DDV_MaxChars(pDX, m_name, 8);
    DDX_Text(pDX, 12, m_count);
    DDX_Check(pDX, 13, m_checked);
    DDX_Radio(pDX, 14, m_choice);
    DDX_CBString(pDX, 17, m_city);
    DDX_Text(pDX, 18, m_status);
  }
  BOOL OnInitDialog() override {
    // The combo box is filled before the exchange puts the choice into it.
    HWND combo = ::GetDlgItem(m_hWnd, 17);
    for (const char* item : {"a", "b", "c"}) ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    return CDialog::OnInitDialog();
  }
  afx_msg void OnNameChange() { ++changes; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CExchangeDialog, CDialog)
  ON_EN_CHANGE(11, OnNameChange)
END_MESSAGE_MAP()

class DataExchangeTest : public WindowTest {};

TEST_F(DataExchangeTest, ValuesGoIntoTheControlsAndComeBack) {
  CExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create(kExchangeDialog));
  HWND h = dialog.m_hWnd;
  EXPECT_EQ(WindowText(::GetDlgItem(h, 11)), "张三");
  EXPECT_EQ(WindowText(::GetDlgItem(h, 12)), "42");
  EXPECT_EQ(::IsDlgButtonChecked(h, 13), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(::IsDlgButtonChecked(h, 16), static_cast<UINT>(BST_CHECKED));
  EXPECT_EQ(dialog.m_combo.GetCurSel(), 1);
  EXPECT_EQ(WindowText(::GetDlgItem(h, 18)), "ready");
  EXPECT_EQ(::SendDlgItemMessageA(h, 11, EM_GETLIMITTEXT, 0, 0), 8);
  // Filling the controls is not taken for the operator's input.
  EXPECT_EQ(dialog.changes, 0);

  ::SetFocus(::GetDlgItem(h, 11));
  ::SendDlgItemMessageA(h, 11, EM_SETSEL, 0, -1);
  TypeText("李四");
  EXPECT_EQ(dialog.changes, 2);
  ::SetDlgItemTextA(h, 12, " -7 ");
  ::SendDlgItemMessageA(h, 13, BM_CLICK, 0, 0);
  ::SendDlgItemMessageA(h, 14, BM_CLICK, 0, 0);
  dialog.m_combo.SetCurSel(2);
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_name, "李四");
  EXPECT_EQ(dialog.m_count, -7);
  EXPECT_EQ(dialog.m_checked, BST_UNCHECKED);
  EXPECT_EQ(dialog.m_choice, 0);
  EXPECT_EQ(dialog.m_city, "c");
}

struct BadInput {
  const char* nameText;
  const char* countText;
  int failingControl;
};

// A value that does not convert shows one message, puts the focus on its control and stops the
// exchange; the values before it are already taken.
const BadInput kBadInputs[] = {
    {"ok", "12a", 12},
    {"ok", "", 12},
    {"ok", "99999999999", 12},
    {"123456789", "1", 11},  // more than the 8 characters DDV_MaxChars allows
    {"一二三四五六七八九", "1", 11},  // nine characters, counted as characters
};

TEST_F(DataExchangeTest, FailedConversionReportsAndFocusesTheControl) {
  for (const BadInput& bad : kBadInputs) {
    SCOPED_TRACE(bad.countText);
    CExchangeDialog dialog;
    ASSERT_TRUE(dialog.Create(kExchangeDialog));
    ::SetDlgItemTextA(dialog.m_hWnd, 11, bad.nameText);
    ::SetDlgItemTextA(dialog.m_hWnd, 12, bad.countText);
    int boxes = 0;
    UINT type = 0;
    winlayer::SetMessageBoxHook([&](const winlayer::MessageBoxCall& call) {
      ++boxes;
      type = call.type;
      return IDOK;
    });
    EXPECT_FALSE(dialog.UpdateData(TRUE));
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(type & MB_ICONEXCLAMATION);
    EXPECT_EQ(::GetFocus(), ::GetDlgItem(dialog.m_hWnd, bad.failingControl));
    EXPECT_EQ(dialog.m_count, 42);
    EXPECT_EQ(dialog.m_checked, BST_CHECKED);  // later exchanges did not run
    // OK does not end a dialog whose data do not convert.
    winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall&) { return IDOK; });
    dialog.ShowWindow(SW_SHOW);
    dialog.SendMessage(WM_COMMAND, IDOK);
    EXPECT_TRUE(dialog.IsWindowVisible());
  }
}

// The limits count characters, not bytes of UTF-8: eight Chinese characters are 24 bytes.
TEST_F(DataExchangeTest, LimitsCountCharactersAsTheOperatorSeesThem) {
  CExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create(kExchangeDialog));
  HWND h = dialog.m_hWnd;
  ::SetFocus(::GetDlgItem(h, 11));
  ::SendDlgItemMessageA(h, 11, EM_SETSEL, 0, -1);
  // Typing stops at the eighth character; a pasted text is cut at it.
  TypeText("一二三四五六七八九十");
  EXPECT_EQ(WindowText(::GetDlgItem(h, 11)), "一二三四五六七八");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.m_name, "一二三四五六七八");
  // "二" (bytes 3 to 6) replaced: one character of room, so one of the two goes in.
  ::SendDlgItemMessageA(h, 11, EM_SETSEL, 3, 6);
  ::SendDlgItemMessageA(h, 11, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("ab"));
  EXPECT_EQ(WindowText(::GetDlgItem(h, 11)), "一a三四五六七八");
  // Mixed widths: seven Chinese characters and one letter fill the eight.
  ::SetDlgItemTextA(h, 11, "");
  ::SendDlgItemMessageA(h, 11, EM_SETSEL, 0, -1);
  TypeText("一二三四五六七xy");
  EXPECT_EQ(WindowText(::GetDlgItem(h, 11)), "一二三四五六七x");
}

TEST_F(DataExchangeTest, BoundControlsAreTheDialogsOwnObjects) {
  CExchangeDialog dialog;
  ASSERT_TRUE(dialog.Create(kExchangeDialog));
  EXPECT_EQ(dialog.m_combo.m_hWnd, ::GetDlgItem(dialog.m_hWnd, 17));
  EXPECT_EQ(CWnd::FromHandlePermanent(::GetDlgItem(dialog.m_hWnd, 17)), &dialog.m_combo);
  // A second exchange does not bind again.
  EXPECT_TRUE(dialog.UpdateData(FALSE));
  EXPECT_EQ(CWnd::FromHandle(::GetDlgItem(dialog.m_hWnd, 18)), &dialog.m_label);
  // Unbound controls come back as temporary objects of their class.
  EXPECT_TRUE(dialog.GetDlgItem(11)->IsKindOf(RUNTIME_CLASS(CEdit)));
  EXPECT_TRUE(dialog.GetDlgItem(13)->IsKindOf(RUNTIME_CLASS(CButton)));
  dialog.DestroyWindow();
  EXPECT_EQ(dialog.m_combo.m_hWnd, nullptr);
}

}  // namespace
