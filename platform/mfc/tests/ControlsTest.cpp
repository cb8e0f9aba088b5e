// The standard controls: keyboard input into edits, buttons, list boxes, combo boxes and the
// progress bar, with the notifications each sends to its parent.
#include "afxcmn.h"
#include "winlayer/WindowTable.h"
#include "WindowTestSupport.h"

namespace {

// Drives edits, buttons, list boxes, combo boxes and a progress bar with simulated keys, mouse
// messages and direct calls, then compares the state of the control and what its parent heard. The
// fixture creates an empty host dialog from a template registered at start-up, and the test bodies
// put their own controls on it. The parent keeps two logs in order of arrival: the raw
// notifications, and the handlers its message map called. Both logs grow until a test clears them,
// so a clear belongs after the set-up and before the input under test.
constexpr int kHostDialog = 9520;
const winlayer::DialogTemplate kHostTemplate{kHostDialog, 0, 0, 300, 200, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
// Must stay below kHostTemplate: objects of one source file are constructed in the order of their
// definitions.
winlayer::ResourceRegistration g_host(kHostTemplate);

// A parent that records every notification its controls send, as "id:code".
class CRecordingParent : public CDialog {
 public:
  CRecordingParent() : CDialog(kHostDialog) {}
  std::vector<std::string> notes;
  std::vector<std::string> handled;

 protected:
  // lParam holds the control's window for a notification and is zero for menu and accelerator
  // commands, which are left out. The note is taken before the base class dispatches, so it is
  // there even when no map entry matches. EN_CHANGE (768) from control 100 becomes "100:768".
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override {
    if (lParam) notes.push_back(std::to_string(LOWORD(wParam)) + ":" + std::to_string(HIWORD(wParam)));
    return CDialog::OnCommand(wParam, lParam);
  }
  // Left empty, as is OnCancel, so that an OK or cancel command cannot end the host dialog while a
  // test still uses its controls.
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnEditChange() { handled.push_back("EN_CHANGE"); }
  afx_msg void OnButton() { handled.push_back("BN_CLICKED"); }
  afx_msg void OnListChange() { handled.push_back("LBN_SELCHANGE"); }
  afx_msg void OnComboChange() { handled.push_back("CBN_SELCHANGE"); }
  DECLARE_MESSAGE_MAP()
};

// The ids tie the tests to these handlers: controls created as 100, 200, 300 or 400 can reach the
// handled log, while others such as 101, 201 or 401 show up in notes alone.
BEGIN_MESSAGE_MAP(CRecordingParent, CDialog)
  ON_EN_CHANGE(100, OnEditChange)
  ON_BN_CLICKED(200, OnButton)
  ON_LBN_SELCHANGE(300, OnListChange)
  ON_CBN_SELCHANGE(400, OnComboChange)
END_MESSAGE_MAP()

std::string Note(int id, int code) { return std::to_string(id) + ":" + std::to_string(code); }

class ControlsTest : public WindowTest {
 protected:
  // The base set-up runs first. A failed assertion here is fatal, so the test body does not run
  // without a parent window.
  void SetUp() override {
    WindowTest::SetUp();
    ASSERT_TRUE(parent.Create(kHostDialog));
  }
  // A member of the fixture, so it outlives the controls, which are locals of the test bodies, and
  // starts with empty logs for each test.
  CRecordingParent parent;
};

// Keys for the edit script: printable characters are typed, <...> names a key.
void RunScript(const std::string& script) {
  // The loop has no increment; each branch moves i past what it consumed.
  for (size_t i = 0; i < script.size();) {
    if (script[i] != '<') {
      // Takes the UTF-8 continuation bytes (10xxxxxx) along with their lead byte, so "中" is typed
      // as one three-byte character and not as three separate ones.
      size_t next = i + 1;
      while (next < script.size() && (static_cast<unsigned char>(script[next]) & 0xC0) == 0x80) ++next;
      TypeText(script.substr(i, next - i));
      i = next;
      continue;
    }
    // Every '<' in a script needs its '>', and a literal '<' cannot be typed. In "ab<Left>X" the
    // key starts at i = 2 and ends at 7, which gives the four characters "Left", and reading
    // resumes at 8.
    size_t end = script.find('>', i);
    std::string key = script.substr(i + 1, end - i - 1);
    i = end + 1;
    struct Named {
      const char* name;
      UINT key;
      bool shift;
    };
    static const Named kKeys[] = {{"Left", VK_LEFT, false},      {"Right", VK_RIGHT, false},
                                  {"Home", VK_HOME, false},      {"End", VK_END, false},
                                  {"ShiftHome", VK_HOME, true},  {"ShiftLeft", VK_LEFT, true},
                                  {"Del", VK_DELETE, false}};
    // Sent as a character, not as a key press: VK_BACK has the same value, 8, as the backspace
    // control character.
    if (key == "Back") {
      Deliver(::GetFocus(), WM_CHAR, VK_BACK, 1);
      continue;
    }
    if (key == "SelAll") {
      Deliver(::GetFocus(), WM_CHAR, 0x01, 1);  // Ctrl+A
      continue;
    }
    // A name that is not in the table matches nothing, and the script goes on without it.
    for (const Named& k : kKeys)
      if (key == k.name) PressKey(k.key, k.shift);
  }
}

struct EditCase {
  const char* name;
  DWORD style;
  int limit;  // 0: none
  const char* script;
  const char* text;
  // Byte offsets into the UTF-8 text; equal values mean a bare caret. "中x" ends at 4, three bytes
  // and one.
  DWORD selStart, selEnd;
  // Refused characters do not count, and replacing a selection counts once.
  int changes;  // EN_CHANGE notifications
  int maxText;  // EN_MAXTEXT notifications
};

// In "backspace and delete" four letters make four changes, the caret moves from 4 to 2, Back
// removes "b" and Del removes "c": "ad", caret at 1, six changes. In "limit" the fourth letter is
// refused, which gives one EN_MAXTEXT in place of a fourth EN_CHANGE.
const EditCase kEditCases[] = {
    {"insert at caret", 0, 0, "ab<Left>X", "aXb", 2, 2, 3, 0},
    {"backspace and delete", 0, 0, "abcd<Left><Left><Back><Del>", "ad", 1, 1, 6, 0},
    {"replace a selection", 0, 0, "hello<ShiftHome>X", "X", 1, 1, 6, 0},
    {"extend left then type", 0, 0, "abc<ShiftLeft><ShiftLeft>Z", "aZ", 2, 2, 4, 0},
    {"digits only", ES_NUMBER, 0, "1a2-3", "123", 3, 3, 3, 0},
    {"upper case", ES_UPPERCASE, 0, "abC", "ABC", 3, 3, 3, 0},
    {"limit", 0, 3, "abcd", "abc", 3, 3, 3, 1},
    {"password keeps the text", ES_PASSWORD, 0, "pw1", "pw1", 3, 3, 3, 0},
    {"wide characters", 0, 0, "中文<Back>x", "中x", 4, 4, 4, 0},
    {"read only", ES_READONLY, 0, "abc", "", 0, 0, 0, 0},
    {"home and end", 0, 0, "bc<Home>a<End>d", "abcd", 4, 4, 4, 0},
};

TEST_F(ControlsTest, TypingIntoAnEdit) {
  for (const EditCase& c : kEditCases) {
    SCOPED_TRACE(c.name);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP | WS_BORDER | c.style, CRect(0, 0, 200, 20), &parent, 100));
    if (c.limit) edit.LimitText(c.limit);
    // The focus comes before the clearing, so that EN_SETFOCUS is not in the log, and before the
    // script, whose Back and SelAll go to the focused window.
    edit.SetFocus();
    parent.notes.clear();
    parent.handled.clear();
    RunScript(c.script);
    EXPECT_EQ(WindowText(edit.m_hWnd), c.text);
    // Starts at -1, which no case expects, so values left unset would fail.
    int start = -1, end = -1;
    edit.GetSel(start, end);
    EXPECT_EQ(static_cast<DWORD>(start), c.selStart);
    EXPECT_EQ(static_cast<DWORD>(end), c.selEnd);
    int changes = 0, updates = 0, maxText = 0;
    for (const auto& n : parent.notes) {
      // The comparison adds 1 or 0, so one pass counts the three codes.
      changes += n == Note(100, EN_CHANGE);
      updates += n == Note(100, EN_UPDATE);
      maxText += n == Note(100, EN_MAXTEXT);
    }
    EXPECT_EQ(changes, c.changes);
    EXPECT_EQ(updates, c.changes);  // every change is announced first
    EXPECT_EQ(maxText, c.maxText);
    EXPECT_EQ(static_cast<int>(parent.handled.size()), c.changes);  // through the parent's message map
    if (c.style & ES_PASSWORD) {
      EXPECT_EQ(edit.GetPasswordChar(), '*');
    }
    edit.DestroyWindow();
  }
}

// A single-line edit narrower than its text shows the caret after every change, and the text
// from its first character whenever it fits ("wangqiang" typed over a long selected entry shows
// its "w").
TEST_F(ControlsTest, AnEditShowsItsCaretAfterEveryChange) {
  for (DWORD style : {DWORD(0), DWORD(ES_PASSWORD)}) {
    SCOPED_TRACE(style);
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP | WS_BORDER | style, CRect(0, 0, 80, 22), &parent, 100));
    edit.SetFocus();
    // The steps build on each other: 27 letters, "w" alone, "wangqiang" (9), 27 again, then Home
    // and End, and at last 18 backspaces that bring it back to 9.
    struct Step {
      const char* script;
      bool scrolled;  // the first visible character is not the first one
    } steps[] = {
        {"wangqiangwangqiangwangqiang", true},
        {"<SelAll>w", false},
        {"angqiang", false},
        {"wangqiangwangqiang", true},
        {"<Home>", false},
        {"<End>", true},
        {"<Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back><Back>",
         false},
    };
    for (const Step& step : steps) {
      SCOPED_TRACE(step.script);
      RunScript(step.script);
      // For a single-line edit this message returns the index of the first visible character, not
      // a line, so above 0 means scrolled.
      LRESULT first = edit.SendMessage(EM_GETFIRSTVISIBLELINE);
      EXPECT_EQ(first > 0, step.scrolled) << first;
      // The caret is inside the edit.
      POINT caret{-1, -1};
      // The position is in client coordinates, so it is compared with the edit's width of 80.
      GetCaretPos(&caret);
      EXPECT_GE(caret.x, 0);
      EXPECT_LT(caret.x, 80);
    }
    EXPECT_EQ(WindowText(edit.m_hWnd), "wangqiang");
    edit.DestroyWindow();
  }
}

TEST_F(ControlsTest, EditNotifiesFocusAndProgrammaticChanges) {
  CEdit edit, other;
  ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_TABSTOP, CRect(0, 0, 100, 20), &parent, 100));
  ASSERT_TRUE(other.Create(WS_VISIBLE | WS_TABSTOP, CRect(0, 30, 100, 50), &parent, 101));
  // The focus starts on the other edit, so that the SetFocus on the first one below is a real
  // change and its EN_SETFOCUS falls after the clearing.
  other.SetFocus();
  parent.notes.clear();
  edit.SetFocus();
  edit.SetWindowText("abc");
  // Selects "b", which ReplaceSel turns into "XY". Moving the selection must add no note of its
  // own.
  edit.SetSel(1, 2);
  edit.ReplaceSel("XY");
  other.SetFocus();
  // Keeps the notes of control 100 alone, since the other edit also reports its focus changes to
  // this parent.
  std::vector<std::string> mine;
  for (const auto& n : parent.notes)
    if (n.rfind("100:", 0) == 0) mine.push_back(n);
  EXPECT_EQ(mine, (std::vector<std::string>{Note(100, EN_SETFOCUS), Note(100, EN_UPDATE), Note(100, EN_CHANGE),
                                                    Note(100, EN_UPDATE), Note(100, EN_CHANGE), Note(100, EN_KILLFOCUS)}));
  EXPECT_EQ(WindowText(edit.m_hWnd), "aXYc");
  EXPECT_TRUE(edit.GetModify());
}

struct ButtonCase {
  const char* name;
  DWORD style;
  int clicks;
  UINT check;
};

// The expected state is the one after the last click: three states go from unchecked to checked to
// indeterminate in two clicks, while a radio button clicked twice stays checked.
const ButtonCase kButtonCases[] = {
    {"push button keeps no state", BS_PUSHBUTTON, 1, BST_UNCHECKED},
    {"auto check box toggles", BS_AUTOCHECKBOX, 1, BST_CHECKED},
    {"auto check box toggles back", BS_AUTOCHECKBOX, 2, BST_UNCHECKED},
    {"plain check box leaves it to the parent", BS_CHECKBOX, 1, BST_UNCHECKED},
    {"three states cycle", BS_AUTO3STATE, 2, BST_INDETERMINATE},
    {"auto radio checks itself", BS_AUTORADIOBUTTON, 2, BST_CHECKED},
};

TEST_F(ControlsTest, ButtonClicksAndCheckStates) {
  for (const ButtonCase& c : kButtonCases) {
    SCOPED_TRACE(c.name);
    CButton button;
    ASSERT_TRUE(button.Create("b", WS_VISIBLE | WS_TABSTOP | c.style, CRect(0, 0, 60, 20), &parent, 200));
    parent.handled.clear();
    for (int i = 0; i < c.clicks; ++i) button.Click();
    EXPECT_EQ(static_cast<UINT>(button.GetCheck()), c.check);
    // One BN_CLICKED per click, even where the check state does not change.
    EXPECT_EQ(parent.handled, std::vector<std::string>(static_cast<size_t>(c.clicks), "BN_CLICKED"));
    button.DestroyWindow();
  }
}

TEST_F(ControlsTest, DisabledButtonsAndGroupBoxesDoNotClick) {
  CButton disabled, group;
  ASSERT_TRUE(disabled.Create("d", WS_VISIBLE | WS_DISABLED, CRect(0, 0, 60, 20), &parent, 200));
  ASSERT_TRUE(group.Create("g", WS_VISIBLE | BS_GROUPBOX, CRect(0, 30, 60, 90), &parent, 201));
  disabled.Click();
  group.Click();
  // Looks at notes because id 201 has no map entry. Nothing was cleared, so creating the two
  // buttons must have been silent as well.
  EXPECT_TRUE(parent.notes.empty());
}

TEST_F(ControlsTest, AutoRadioButtonsUncheckTheirGroup) {
  CButton a, b, c, other;
  // WS_GROUP opens a group that lasts until the next control with that style, so a, b and c belong
  // together and the fourth button starts its own. The order of creation matters.
  ASSERT_TRUE(a.Create("a", WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_AUTORADIOBUTTON, CRect(0, 0, 40, 20), &parent, 201));
  ASSERT_TRUE(b.Create("b", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 20, 40, 40), &parent, 202));
  ASSERT_TRUE(c.Create("c", WS_VISIBLE | BS_AUTORADIOBUTTON, CRect(0, 40, 40, 60), &parent, 203));
  ASSERT_TRUE(other.Create("o", WS_VISIBLE | WS_GROUP | BS_AUTORADIOBUTTON, CRect(0, 60, 40, 80), &parent, 204));
  other.SetCheck(BST_CHECKED);
  a.Click();
  c.Click();
  EXPECT_EQ(parent.GetCheckedRadioButton(201, 203), 203);
  EXPECT_EQ(a.GetCheck(), BST_UNCHECKED);
  EXPECT_EQ(other.GetCheck(), BST_CHECKED);  // another group
  // Only the checked radio button of a group is a tab stop; arrows move within the group.
  EXPECT_FALSE(a.GetStyle() & WS_TABSTOP);
  EXPECT_TRUE(c.GetStyle() & WS_TABSTOP);
  c.SetFocus();
  // The focus is on the last button of the group, so Down wraps round to the first and checks it
  // as well.
  PressKey(VK_DOWN);
  EXPECT_EQ(::GetFocus(), a.m_hWnd);
  EXPECT_EQ(a.GetCheck(), BST_CHECKED);
}

TEST_F(ControlsTest, ListBoxSortsAndNotifiesOnlyTheUsersSelection) {
  CListBox list;
  ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_NOTIFY | LBS_SORT | WS_VSCROLL, CRect(0, 0, 100, 100), &parent, 300));
  for (const char* s : {"北京", "b", "A", "c"}) list.AddString(s);
  std::vector<std::string> order;
  for (int i = 0; i < list.GetCount(); ++i) {
    CString text;
    list.GetText(i, text);
    order.push_back(text.GetString());
  }
  // The sort ignores case, or "b" would come after "c" only by luck of its code and "A" would not
  // be tested against it; the Chinese text sorts last.
  EXPECT_EQ(order, (std::vector<std::string>{"A", "b", "c", "北京"}));
  EXPECT_EQ(list.FindStringExact(-1, "C"), 2);
  EXPECT_EQ(list.FindString(-1, "北"), 3);
  parent.notes.clear();
  list.SetCurSel(1);  // programmatic: no notification
  // One pixel below two full rows is inside the third item, index 2.
  int row = list.GetItemHeight(0);
  ::SendMessageA(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * row + 1));
  ::SendMessageA(list.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(5, 2 * row + 1));
  ::SendMessageA(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * row + 1));  // same item again
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);  // already the last
  EXPECT_EQ(list.GetCurSel(), 3);
  // Two of the four inputs change the selection: the first click (1 to 2) and the first Down (2 to
  // 3). The repeated click and the Down on the last item must stay silent.
  EXPECT_EQ(parent.handled, (std::vector<std::string>{"LBN_SELCHANGE", "LBN_SELCHANGE"}));
  ::SendMessageA(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 1));
  EXPECT_EQ(parent.notes.back(), Note(300, LBN_DBLCLK));
}

TEST_F(ControlsTest, DropDownListSelectsByKeyboardAndByItsList) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, CRect(0, 0, 120, 200), &parent, 400));
  for (const char* s : {"一级", "二级", "三级"}) combo.AddString(s);
  CRect r;
  combo.GetClientRect(&r);
  EXPECT_LT(r.Height(), 200);  // the field keeps one line; 200 is the dropped height
  combo.SetCurSel(0);
  EXPECT_EQ(WindowText(combo.m_hWnd), "一级");
  combo.SetFocus();
  // Drops what taking the focus reported, so the list compared below starts with the Down key.
  parent.notes.clear();
  PressKey(VK_DOWN);
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(WindowText(combo.m_hWnd), "二级");
  combo.ShowDropDown(TRUE);
  EXPECT_TRUE(combo.GetDroppedState());
  // The dropped list is a top-level window of its own, recognised by being visible and having the
  // combo box as its parent.
  HWND list = nullptr;
  for (HWND top : winlayer::TopLevelWindows())
    if (::GetParent(top) == combo.m_hWnd && ::IsWindowVisible(top)) list = top;
  ASSERT_NE(list, nullptr);
  int row = static_cast<int>(::SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
  ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 2 * row + 1));
  // The press alone picks the item and closes the list; no button-up has been sent.
  EXPECT_FALSE(combo.GetDroppedState());
  EXPECT_EQ(combo.GetCurSel(), 2);
  // The first entry comes from the Down key on the closed box, the second from ShowDropDown, and
  // the last three from the click.
  EXPECT_EQ(parent.notes, (std::vector<std::string>{Note(400, CBN_SELCHANGE), Note(400, CBN_DROPDOWN), Note(400, CBN_SELCHANGE),
                                                    Note(400, CBN_SELENDOK), Note(400, CBN_CLOSEUP)}));
  EXPECT_EQ(parent.handled, (std::vector<std::string>{"CBN_SELCHANGE", "CBN_SELCHANGE"}));
}

TEST_F(ControlsTest, DropDownComboTypesIntoItsEdit) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, CRect(0, 0, 120, 100), &parent, 401));
  combo.AddString("alpha");
  combo.SetFocus();
  parent.notes.clear();
  TypeText("al");
  EXPECT_EQ(WindowText(combo.m_hWnd), "al");
  // Finds "alpha" by its prefix and copies it into the edit. That is no typing, so the count below
  // stays at 2, one for each typed letter.
  EXPECT_EQ(combo.SelectString(-1, "al"), 0);
  EXPECT_EQ(WindowText(combo.m_hWnd), "alpha");
  int edits = 0;
  for (const auto& n : parent.notes) edits += n == Note(401, CBN_EDITCHANGE);
  EXPECT_EQ(edits, 2);
}

TEST_F(ControlsTest, ProgressBarClampsToItsRange) {
  CProgressCtrl bar;
  ASSERT_TRUE(bar.Create(WS_VISIBLE, CRect(0, 0, 100, 20), &parent, 500));
  bar.SetRange32(0, 1000);
  // SetPos returns the position before the call, hence 0 here and 250 on the next line, where 5000
  // is cut to 1000.
  EXPECT_EQ(bar.SetPos(250), 0);
  EXPECT_EQ(bar.SetPos(5000), 250);
  EXPECT_EQ(bar.GetPos(), 1000);
  // Narrowing the range also pulls the current position in, from 1000 to 100.
  bar.SetRange(0, 100);
  EXPECT_EQ(bar.GetPos(), 100);
  bar.SetPos(95);
  bar.SetStep(10);
  bar.StepIt();
  // 95 + 10 is 105, which is 5 past the end, and those 5 are counted from the start of the range.
  EXPECT_EQ(bar.GetPos(), 5);  // stepping past the end starts over
  int low = -1, high = -1;
  bar.GetRange(low, high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 100);
}

}  // namespace
