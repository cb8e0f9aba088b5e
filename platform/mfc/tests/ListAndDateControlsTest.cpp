// The list view and the date and time picker through their class-library wrappers: columns and
// rows as the session picker fills them, selection by mouse and keyboard with the parent's
// notifications, scrolling, painting, and dates typed, stepped and set.
#include "afxcmn.h"
#include "winlayer/Painting.h"
#include "WindowTestSupport.h"

namespace {

// Drives a list view and a date picker inside a real dialog, mostly by sending them mouse, key and
// scroll messages. The dialog binds both controls to their wrappers through data exchange, and its
// OnNotify copies their notifications into vectors. Tests that count notifications clear these
// vectors after the setup steps, act, and then compare the record with the controls' own state.
// The fixture creates and destroys the dialog around each test, so no rows or dates carry over.
constexpr int kHostDialog = 9560;
const winlayer::DialogTemplate kHostTemplate{
    kHostDialog, 0, 0, 400, 260, WS_POPUP | WS_VISIBLE, 0, "", "", 0,
    {
        {"SysListView32", 1016, "", 0, 0, 300, 120, WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SHOWSELALWAYS},
        {"SysDateTimePick32", 1009, "", 0, 130, 80, 14, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
    }};
winlayer::ResourceRegistration g_host(kHostTemplate);

// Clicks and Enter bring no state change, so both state fields are zero for them.
struct Notice {
  UINT code;
  int item;
  UINT newState;
  UINT oldState;
};

class CHostDialog : public CDialog {
 public:
  CHostDialog() : CDialog(kHostDialog) {}
  CListCtrl m_list;
  CDateTimeCtrl m_date;
  std::vector<Notice> notices;
  std::vector<SYSTEMTIME> dateChanges;
  UINT refuse = 0;  // an LVN_ITEMCHANGING answered TRUE while its new state has these bits

 protected:
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, 1016, m_list);
    DDX_Control(pDX, 1009, m_date);
  }
  BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
    // Both controls report to this one handler; idFrom tells which of them is speaking.
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header->idFrom == 1009 && header->code == DTN_DATETIMECHANGE) {
      // The date is copied out because the notification's structure belongs to the sender and may
      // be gone after the call.
      dateChanges.push_back(reinterpret_cast<NMDATETIMECHANGE*>(lParam)->st);
    } else if (header->idFrom == 1016) {
      if (header->code == NM_CLICK || header->code == NM_DBLCLK || header->code == NM_RETURN) {
        auto* nm = reinterpret_cast<NMITEMACTIVATE*>(lParam);
        notices.push_back({header->code, nm->iItem, 0, 0});
      } else {
        auto* nm = reinterpret_cast<NMLISTVIEW*>(lParam);
        notices.push_back({header->code, nm->iItem, nm->uNewState, nm->uOldState});
        // The control reads its answer from pResult, and returning TRUE marks the message as
        // handled so the base class does not process it. With refuse at 0 every change is let
        // through.
        if (header->code == LVN_ITEMCHANGING && refuse && (nm->uNewState & refuse)) {
          *pResult = TRUE;
          return TRUE;
        }
      }
    }
    return CDialog::OnNotify(wParam, lParam, pResult);
  }
  // The base versions would end the dialog, so Enter or Escape during a test could take the
  // controls away.
  void OnOK() override {}
  void OnCancel() override {}
};

class ListAndDateControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The template names the list and picker classes, so these must be registered before the
    // dialog is created.
    EnsureCommonControls();
    ASSERT_TRUE(dialog.Create(kHostDialog));
  }
  void TearDown() override {
    // The window goes first, while the support set up by the base fixture is still there.
    dialog.DestroyWindow();
    WindowTest::TearDown();
  }
  // Nine columns as the session picker makes them, and rows "r<i>" with item data 100 + i.
  void FillList(int rows) {
    // Zero widths at 3 and 6 make hidden columns. The left edges follow from the sums: column 1
    // starts at 70, column 2 at 220, column 4 at 430 and column 5 at 580; the click positions in
    // the tests rely on this.
    static const int kWidths[] = {70, 150, 210, 0, 150, 150, 0, 150, 150};
    CListCtrl& list = dialog.m_list;
    for (int c = 0; c < 9; ++c) {
      int format = c == 0 ? 0x400 : c == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
      ASSERT_EQ(c, list.InsertColumn(c, ("列" + std::to_string(c)).c_str(), format, kWidths[c]));
    }
    for (int i = 0; i < rows; ++i) {
      ASSERT_EQ(i, list.InsertItem(i, ("r" + std::to_string(i)).c_str()));
      // Column 0 got its text when the row was inserted, so the other texts start at 1; the row
      // has to exist before they can be set.
      for (int c = 1; c < 9; ++c) list.SetItemText(i, c, ("r" + std::to_string(i) + "c" + std::to_string(c)).c_str());
      list.SetItemData(i, 100 + i);
    }
  }
  // Packs client coordinates the way mouse messages carry them, x in the low word.
  static LPARAM At(int x, int y) { return MAKELPARAM(x, y); }
  // Gives the middle of a row in client coordinates at the current scroll position, so it should
  // be asked again after scrolling.
  int RowY(int row) {
    // The underlying message reads the wanted part of the item from the left field, which the
    // result then overwrites.
    RECT r{LVIR_BOUNDS, 0, 0, 0};
    dialog.m_list.GetItemRect(row, &r, LVIR_BOUNDS);
    return (r.top + r.bottom) / 2;
  }
  std::vector<int> Selected() {
    std::vector<int> out;
    POSITION pos = dialog.m_list.GetFirstSelectedItemPosition();
    while (pos) out.push_back(dialog.m_list.GetNextSelectedItem(pos));
    return out;
  }
  // A comparison adds 1 or 0, so the sum is the number of notices with this code.
  int Count(UINT code) {
    int n = 0;
    for (const Notice& notice : dialog.notices) n += notice.code == code;
    return n;
  }

  CHostDialog dialog;
};

TEST_F(ListAndDateControlsTest, ColumnsKeepTheirWidthsAndFormatsAndRowsTheirTextsAndData) {
  FillList(3);
  CListCtrl& list = dialog.m_list;
  LVCOLUMN column{};
  // The mask says which fields the list should fill; for the text it also needs a buffer supplied
  // by the caller.
  column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT;
  char text[32];
  column.pszText = text;
  column.cchTextMax = sizeof text;
  ASSERT_TRUE(list.GetColumn(0, &column));
  EXPECT_EQ(0x400, column.fmt);  // kept as given, drawn left-aligned
  EXPECT_EQ(70, column.cx);
  EXPECT_STREQ("列0", text);
  // A hidden column is still a column and reports a width of 0.
  EXPECT_EQ(0, list.GetColumnWidth(3));
  EXPECT_EQ(210, list.GetColumnWidth(2));
  EXPECT_EQ(3, list.GetItemCount());
  EXPECT_EQ("r1", std::string(list.GetItemText(1, 0)));
  EXPECT_EQ("r1c8", std::string(list.GetItemText(1, 8)));
  // The last column is 8, so 9 does not exist and reads as an empty text.
  EXPECT_EQ(std::string(), std::string(list.GetItemText(1, 9)));
  EXPECT_EQ(102u, list.GetItemData(2));
  // A long text comes back whole; a small buffer gets a cut that never splits a character.
  std::string long_(3000, 'x');
  list.SetItemText(0, 4, long_.c_str());
  EXPECT_EQ(long_, std::string(list.GetItemText(0, 4)));
  list.SetItemText(0, 5, "天鹅湖");
  // Each of these characters takes three bytes in UTF-8. Four bytes are free beside the
  // terminator, so the first fits and the second, ending at byte six, is left out whole.
  char small[5];
  list.GetItemText(0, 5, small, sizeof small);
  EXPECT_STREQ("天", small);

  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  EXPECT_EQ(static_cast<DWORD>(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), list.GetExtendedStyle());
  EXPECT_TRUE(list.DeleteAllItems());
  EXPECT_EQ(0, list.GetItemCount());
  EXPECT_EQ(nullptr, list.GetFirstSelectedItemPosition());
}

TEST_F(ListAndDateControlsTest, ClicksSelectRowsAndTellTheParent) {
  FillList(5);
  CListCtrl& list = dialog.m_list;
  struct ClickCase {
    const char* name;
    DWORD exStyle;
    DWORD style;  // added to the list's style
    int x;        // where in the row
    std::vector<std::pair<int, WPARAM>> clicks;  // row, modifier keys
    std::vector<int> selected;
  };
  // An x of 20 lies in column 0 and 400 in column 2, so the pair shows what full-row selection
  // adds. In the control case the selection goes {1}, {1, 3}, {3}. Row 40 does not exist and
  // stands for a click below the rows.
  const ClickCase cases[] = {
      {"label, plain clicks", 0, 0, 20, {{1, 0}, {3, 0}}, {3}},
      {"far column with full-row selection", LVS_EX_FULLROWSELECT, 0, 400, {{2, 0}}, {2}},
      {"far column without it selects nothing", 0, 0, 400, {{2, 0}}, {}},
      {"control adds and removes", LVS_EX_FULLROWSELECT, 0, 20, {{1, 0}, {3, MK_CONTROL}, {1, MK_CONTROL}}, {3}},
      {"shift takes the range from the mark", 0, 0, 20, {{1, 0}, {3, MK_SHIFT}}, {1, 2, 3}},
      {"single selection ignores the keys", 0, LVS_SINGLESEL, 20, {{1, 0}, {3, MK_CONTROL}}, {3}},
      {"below the last row clears", 0, 0, 20, {{1, 0}, {40, 0}}, {}},
  };
  for (const ClickCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Index -1 addresses all rows, so each case starts with nothing selected or focused.
    list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    list.SetExtendedStyle(c.exStyle);
    // The first argument is removed before the second is added, so a case with style 0 also undoes
    // the single selection left by an earlier one.
    list.ModifyStyle(LVS_SINGLESEL, c.style);
    for (auto [row, keys] : c.clicks) {
      // The list has five rows, so a higher number is turned into a point 30 pixels below the
      // middle of the last one.
      int y = row < 5 ? RowY(row) : RowY(4) + 30;
      list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, At(c.x, y));
      list.SendMessage(WM_LBUTTONUP, keys, At(c.x, y));
    }
    EXPECT_EQ(c.selected, Selected());
  }
  list.ModifyStyle(LVS_SINGLESEL, 0);

  // A plain click: the parent hears the change of the old row, the new row's change, the click.
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  list.SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
  // Gives row 0 the selection, so that the click on row 4 has an old row to deselect.
  list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  dialog.notices.clear();
  // Only the press is sent, yet NM_CLICK must already have arrived and must come after the state
  // changes.
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(300, RowY(4)));
  ASSERT_FALSE(dialog.notices.empty());
  EXPECT_EQ(static_cast<UINT>(NM_CLICK), dialog.notices.back().code);
  EXPECT_EQ(4, dialog.notices.back().item);
  bool lostSelection = false, gotSelection = false;
  for (const Notice& n : dialog.notices) {
    if (n.code != LVN_ITEMCHANGED) continue;
    // Several change notices may arrive for one click, so the flags gather over the loop; a lost
    // selection has the bit in the old state and not in the new one.
    lostSelection |= n.item == 0 && (n.oldState & LVIS_SELECTED) && !(n.newState & LVIS_SELECTED);
    gotSelection |= n.item == 4 && (n.newState & LVIS_SELECTED);
  }
  EXPECT_TRUE(lostSelection && gotSelection);

  // A double click reports the row under the mouse with its index; on no row, -1.
  dialog.notices.clear();
  // Position 500 is in column 4, which counts as the row because full-row selection is still on.
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(500, RowY(2)));
  list.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, At(20, RowY(4) + 30));
  ASSERT_EQ(2, Count(NM_DBLCLK));
  std::vector<int> items;
  for (const Notice& n : dialog.notices)
    if (n.code == NM_DBLCLK) items.push_back(n.item);
  EXPECT_EQ((std::vector<int>{2, -1}), items);

  // The parent may refuse a selection.
  list.SetItemState(-1, 0, LVIS_SELECTED);
  // Set after the clearing call above, so the refusal applies to the click alone.
  dialog.refuse = LVIS_SELECTED;
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(20, RowY(1)));
  EXPECT_TRUE(Selected().empty());
  dialog.refuse = 0;
}

TEST_F(ListAndDateControlsTest, KeysMoveTheSelectionAndTheViewScrolls) {
  FillList(60);
  CListCtrl& list = dialog.m_list;
  list.SetFocus();
  int page = list.GetCountPerPage();
  // These bounds make sure that the list really has to scroll and that a page is more than a
  // couple of rows.
  ASSERT_GT(page, 2);
  ASSERT_LT(page, 60);
  // Nothing is focused at first, so the first Down lands on row 0 and two more reach row 2.
  PressKey(VK_DOWN);
  EXPECT_EQ(std::vector<int>{0}, Selected());
  PressKey(VK_DOWN);
  PressKey(VK_DOWN);
  EXPECT_EQ(std::vector<int>{2}, Selected());
  PressKey(VK_END);
  EXPECT_EQ(std::vector<int>{59}, Selected());
  // The last page begins at 60 - page; were 8 rows visible, End would put row 52 at the top.
  EXPECT_EQ(60 - page, list.GetTopIndex());  // the focused row is shown
  PressKey(VK_HOME);
  EXPECT_EQ(0, list.GetTopIndex());
  dialog.notices.clear();
  list.SendMessage(WM_KEYDOWN, VK_RETURN, 0);  // in a dialog, Enter is the dialog's
  EXPECT_EQ(1, Count(NM_RETURN));

  // The wheel distance travels signed in the high word, and the cast keeps the bits of the
  // negative value. One notch towards the user moves three rows.
  list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(3, list.GetTopIndex());
  list.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(3 + page, list.GetTopIndex());
  list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 1000), 0);
  EXPECT_EQ(60 - page, list.GetTopIndex());  // never past the last page
  // Row 10 is above the visible part, so the list scrolls up just far enough for it to become the
  // top row.
  list.EnsureVisible(10, FALSE);
  EXPECT_EQ(10, list.GetTopIndex());
  // The columns are wider than the list: a bar across, and the rows move with it.
  EXPECT_TRUE(list.GetStyle() & WS_HSCROLL);
  RECT before{LVIR_BOUNDS, 0, 0, 0};
  list.GetItemRect(10, &before, LVIR_BOUNDS);
  // One step to the right is 20 pixels, so the row's left edge moves 20 to the left.
  list.SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
  RECT after{LVIR_BOUNDS, 0, 0, 0};
  list.GetItemRect(10, &after, LVIR_BOUNDS);
  EXPECT_EQ(before.left - 20, after.left);
}

TEST_F(ListAndDateControlsTest, HeaderDividerDragsAColumnWidth) {
  FillList(2);
  CListCtrl& list = dialog.m_list;
  list.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(70, 5));  // the right edge of column 0
  // The divider is caught at 70 and dragged 40 pixels to the right, so the width grows from 70 to
  // 110.
  list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(110, 5));
  list.SendMessage(WM_LBUTTONUP, 0, At(110, 5));
  EXPECT_EQ(110, list.GetColumnWidth(0));
  list.SetColumnWidth(1, LVSCW_AUTOSIZE_USEHEADER);
  // The exact width depends on the font, so the test asks only that the column shrinks from 150 to
  // something that can still hold its heading.
  EXPECT_GT(list.GetColumnWidth(1), 10);
  EXPECT_LT(list.GetColumnWidth(1), 150);
}

TEST_F(ListAndDateControlsTest, SelectedRowsPaintInTheHighlightAcrossTheRow) {
  FillList(3);
  CListCtrl& list = dialog.m_list;
  list.SetExtendedStyle(LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  // The focus is set so that the selection is painted in the active highlight colour.
  list.SetFocus();
  list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
  // Paints at once, as the pixels read below would otherwise still be from before the selection.
  ASSERT_TRUE(winlayer::PaintWindowNow(dialog.m_hWnd));
  HDC hdc = ::GetDC(list.m_hWnd);
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  // Both samples lie at x 290, inside column 2 and left of its centred text, and 2 pixels below a
  // row's upper edge to keep clear of the grid line.
  list.GetItemRect(1, &row, LVIR_BOUNDS);
  // Far right in the selected row, between texts; and the same place one row down.
  COLORREF selected = ::GetPixel(hdc, 290, row.top + 2);
  // Just under row 1 begins row 2, which is not selected and must show the plain window colour.
  COLORREF plain = ::GetPixel(hdc, 290, row.bottom + 2);
  // The header band is the button face.
  COLORREF header = ::GetPixel(hdc, 150, 3);
  ::ReleaseDC(list.m_hWnd, hdc);
  EXPECT_EQ(::GetSysColor(COLOR_HIGHLIGHT), selected);
  EXPECT_EQ(::GetSysColor(COLOR_WINDOW), plain);
  EXPECT_EQ(::GetSysColor(COLOR_BTNFACE), header);
}

// Checks nothing, so tests can also build impossible dates; the time of day stays zero.
SYSTEMTIME Date(int year, int month, int day) {
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(year);
  t.wMonth = static_cast<WORD>(month);
  t.wDay = static_cast<WORD>(day);
  return t;
}

std::string Shown(CDateTimeCtrl& picker) { return WindowText(picker.m_hWnd); }

TEST_F(ListAndDateControlsTest, PickerTakesTypedDigitsStepsAndWrapsWithinRealDays) {
  CDateTimeCtrl& picker = dialog.m_date;
  struct DateCase {
    const char* name;
    SYSTEMTIME start;
    // Neighbouring literals in the table join into one script, so "2027" "03" "15" is simply eight
    // typed digits.
    std::string script;  // digits are typed; < > move between fields; + - step
    const char* shown;
    int changes;
  };
  // In the second case 1 leaves January as it is, and 5 would make month 15, so the field restarts
  // with May: one change. In the third, 4 can only be April, so the field is complete and 7 goes
  // to the day: two changes. Stepping 31 January up a month gives 28 February, the last real day.
  const DateCase cases[] = {
      {"typed year, month and day", Date(2026, 12, 24), "2027" "03" "15", "2027-03-15", 5},
      {"a digit too large starts the field anew", Date(2026, 1, 1), ">" "1" "5", "2026-05-01", 1},
      {"a month that cannot take more digits moves on", Date(2026, 1, 1), ">" "4" "7", "2026-04-07", 2},
      {"day of a shorter month", Date(2026, 1, 31), ">+", "2026-02-28", 1},
      {"leap day then a year on", Date(2024, 2, 29), "+", "2025-02-28", 1},
      {"up wraps December to January", Date(2026, 12, 5), ">+", "2026-01-05", 1},
      {"down wraps the first to the last day", Date(2026, 4, 1), ">>-", "2026-04-30", 1},
      {"left at the first field stays", Date(2026, 4, 1), "<<+", "2027-04-01", 1},
  };
  for (const DateCase& c : cases) {
    SCOPED_TRACE(c.name);
    // SetTime wants a pointer to a non-const time, so the constant case is copied first.
    SYSTEMTIME start = c.start;
    ASSERT_TRUE(picker.SetTime(&start));
    picker.SetFocus();
    // Each script starts in the year field, whichever field the case before ended in.
    picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, 7));  // the year field
    // Cleared after the setup, so only what the script causes is counted.
    dialog.dateChanges.clear();
    for (char k : c.script) {
      if (k >= '0' && k <= '9') TypeText(std::string(1, k));
      else if (k == '>') PressKey(VK_RIGHT);
      else if (k == '<') PressKey(VK_LEFT);
      else if (k == '+') PressKey(VK_UP);
      else if (k == '-') PressKey(VK_DOWN);
    }
    EXPECT_EQ(c.shown, Shown(picker));
    EXPECT_EQ(c.changes, static_cast<int>(dialog.dateChanges.size()));
    SYSTEMTIME now{};
    ASSERT_EQ(static_cast<DWORD>(GDT_VALID), picker.GetTime(&now));
    char text[32];
    // Rebuilding the text from the returned fields checks that the stored date agrees with the one
    // on display.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", now.wYear, now.wMonth, now.wDay);
    EXPECT_EQ(c.shown, std::string(text));
    // Guards the back() call, which needs at least one entry.
    if (!dialog.dateChanges.empty()) {
      EXPECT_EQ(now.wDay, dialog.dateChanges.back().wDay);
    }
  }
}

TEST_F(ListAndDateControlsTest, PickerSetsAndGivesTimesAndRefusesImpossibleOnes) {
  CDateTimeCtrl& picker = dialog.m_date;
  dialog.dateChanges.clear();
  // The display shows just the date, but the time of day must survive too, as the comparisons
  // below check.
  CTime christmas(2026, 12, 24, 1, 1, 1);
  ASSERT_TRUE(picker.SetTime(christmas));
  EXPECT_EQ("2026-12-24", Shown(picker));
  EXPECT_TRUE(dialog.dateChanges.empty());  // set by the program: no notification
  CTime back;
  ASSERT_EQ(static_cast<DWORD>(GDT_VALID), picker.GetTime(back));
  EXPECT_EQ(christmas, back);
  EXPECT_EQ("2026-12-24 01:01:01", std::string(back.Format("%Y-%m-%d %H:%M:%S")));

  // A day, a month, a year and a zero month out of bounds in turn; each refusal must leave the
  // earlier date standing.
  for (SYSTEMTIME bad : {Date(2026, 2, 30), Date(2026, 13, 1), Date(1500, 1, 1), Date(2026, 0, 10)}) {
    EXPECT_FALSE(picker.SetTime(&bad));
  }
  EXPECT_EQ("2026-12-24", Shown(picker));
  EXPECT_FALSE(picker.SetTime(CTime(-1)));  // a time without calendar fields
  EXPECT_FALSE(picker.SetTime(static_cast<LPSYSTEMTIME>(nullptr)));  // no DTS_SHOWNONE

  // The picker still holds 24 December, which is past the upper end, so setting the range moves it
  // to 30 June.
  CTime low(2026, 1, 1, 0, 0, 0), high(2026, 6, 30, 0, 0, 0);
  ASSERT_TRUE(picker.SetRange(&low, &high));
  EXPECT_EQ("2026-06-30", Shown(picker));  // brought into the range
  // Quoted parts are copied as they are, while a single M or d drops the leading zero, giving 6
  // instead of 06.
  picker.SetFormat("yyyy'年'M'月'd'日'");
  EXPECT_EQ("2026年6月30日", Shown(picker));

  // The spin buttons at the right step the field that is chosen.
  RECT client;
  picker.GetClientRect(&client);
  // Null brings back the default format, which the comparisons below expect again.
  picker.SetFormat(nullptr);
  picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(6, client.bottom / 2));
  // Four pixels from the right and three from the bottom is the lower spin button, which steps
  // down.
  picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 4, client.bottom - 3));
  EXPECT_EQ("2026-06-30", Shown(picker));  // the year 2025 is below the range
  // Moves on from the year to the month, where one step down from June stays inside the range and
  // is accepted.
  picker.SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
  picker.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(client.right - 4, client.bottom - 3));
  EXPECT_EQ("2026-05-30", Shown(picker));
}

}  // namespace
