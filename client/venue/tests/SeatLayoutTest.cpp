// The seat-layout editor against the stand-in server through the client's request engine: the
// stalls of the grand theatre open, seats are created, edited, moved, copied and removed with the
// mouse, the buttons and the dialogs, and after each reload both the grid and the server's
// database show the change; a session's own layout changes while the hall's stays; bad input is
// refused without losing anything.
#include <filesystem>

#include "LatticorIds.h"
#include "LayoutFixture.h"
#include "LayoutProtocol.h"
#include "LayoutService.h"
#include "SeatEditDlg.h"
#include "VenueResources.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace layouttest {
namespace {

class LayoutEditor : public LayoutFixture {
 protected:
  void SetUp() override {
    LayoutFixture::SetUp();
    StartStandIn();
    OpenEditor();
    ASSERT_TRUE(Load("A01", "L-A01"));
  }

  // Requests the seat edit dialog has made so far reach count (the list levels of its seat).
  Step ListsLoaded(size_t before, size_t count) {
    return Until([this, before, count](HWND dialog) {
      return Requests() >= before + count && SendMessageA(GetDlgItem(dialog, IDC_LEAF_CHOICE), CB_GETCOUNT, 0, 0) > 0;
    });
  }
  // A few idle passes, for what would come if anything more were asked.
  Step Idle(int passes) {
    auto left = std::make_shared<int>(passes);
    return Until([left](HWND) { return --*left <= 0; });
  }
  bool HasMessage(const std::string& text) {
    for (const std::string& m : Messages())
      if (m == text) return true;
    return false;
  }
  void Snapshot(HWND window, const char* name) {
    std::filesystem::create_directories(LAYOUT_PNG_DIR);
    EXPECT_TRUE(winlayer::WindowToPng(window, std::string(LAYOUT_PNG_DIR) + "/" + name));
  }
};

std::string CString_(const CString& text) { return static_cast<LPCTSTR>(text); }

TEST_F(LayoutEditor, TheStallsOpenWithBannerLegendAndSeats) {
  CGridControl& grid = editor_->m_grid;
  const BYTE none[] = VTS_NONE;
  const BYTE one[] = VTS_I4;
  long rows = 0, columns = 0, size = 0;
  grid.InvokeHelper(51, DISPATCH_METHOD, VT_I4, &rows, none);
  grid.InvokeHelper(52, DISPATCH_METHOD, VT_I4, &columns, none);
  grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &size, one, 46);
  EXPECT_EQ(47, rows);
  EXPECT_EQ(73, columns);
  EXPECT_EQ(17, size);  // min((1500 - 235) / 72, (1000 - 90) / 46) = 17
  CString banner;
  long centre = 0;
  grid.InvokeHelper(kLatticorBannerText, DISPATCH_PROPERTYGET, VT_BSTR, &banner, nullptr);
  grid.InvokeHelper(kLatticorBannerX, DISPATCH_PROPERTYGET, VT_I4, &centre, nullptr);
  EXPECT_EQ("大剧院 池座", CString_(banner));
  EXPECT_EQ(360, centre);
  ASSERT_EQ(4u, editor_->m_reply.legendList.size());
  EXPECT_EQ("VIP", editor_->m_reply.legendList.front().field[3]);
  EXPECT_EQ("A01", editor_->m_header.field[1]);
  EXPECT_EQ("L-A01", editor_->m_header.field[8]);
  EXPECT_EQ("H01", editor_->m_header.field[7]);
  EXPECT_EQ("3162", editor_->m_header.field[9]);
  EXPECT_EQ(0, editor_->m_layoutMode);
  EXPECT_EQ(std::string("大剧院 池座") + kMapCaptionSuffix, CString_(editor_->m_mapTitle));
  // A seat: its id, codes and numbers; its caption is number A, or number B when chosen.
  EXPECT_EQ("A01-20-10", Attribute(20, 10, 0));
  EXPECT_EQ("A01-S1", Attribute(20, 10, 2));
  EXPECT_EQ("A01-S1-R20", Attribute(20, 10, 3));
  EXPECT_EQ("", Attribute(20, 19, 0));  // the aisle
  CString caption;
  grid.GetCell(20, 24).InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BSTR, &caption, nullptr);
  EXPECT_EQ("23", CString_(caption));
  editor_->m_captionChoice.SetCheck(BST_CHECKED);
  editor_->ShowCaptions();
  grid.GetCell(20, 24).InvokeHelper(5, DISPATCH_PROPERTYGET, VT_BSTR, &caption, nullptr);
  EXPECT_EQ("5", CString_(caption));  // the fifth seat of the left middle section
  // The two check boxes sit right of the buttons, placed from the reload button's width.
  CRect box;
  editor_->m_captionChoice.GetWindowRect(&box);
  editor_->ScreenToClient(&box);
  CRect reload;
  editor_->m_reloadButton.GetWindowRect(&reload);
  editor_->ScreenToClient(&reload);
  EXPECT_EQ((reload.Width() + 25) * 7, box.left);
  EXPECT_EQ(reload.top + 3, box.top);

  // A drag selects a block; the action buttons follow the selection and the edit mode.
  Drag(10, 24, 13, 31);
  EXPECT_EQ(32u, editor_->m_selection.size());
  EXPECT_EQ(std::make_pair(10, 24), SelectedCells().front());
  EXPECT_EQ(std::make_pair(13, 31), SelectedCells().back());
  EXPECT_TRUE(editor_->GetDlgItem(IDC_MOVE_SEATS)->IsWindowEnabled());
  EXPECT_EQ("P2", editor_->m_selection.front().field9);
  Snapshot(parent_.m_hWnd, "layout-editor.png");
  editor_->m_editMode.SetCheck(BST_UNCHECKED);
  editor_->ApplyEditMode();
  EXPECT_FALSE(editor_->GetDlgItem(IDC_MOVE_SEATS)->IsWindowEnabled());
  EXPECT_FALSE(editor_->m_captionChoice.IsWindowEnabled());
  Drag(11, 24, 11, 25);
  EXPECT_FALSE(editor_->GetDlgItem(IDC_EDIT_SEAT)->IsWindowEnabled());

  // Zoom by three pixels a step, out below the set-up's 17.
  ClickEditorButton(IDC_ZOOM_IN);
  grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &size, one, 46);
  EXPECT_EQ(20, size);
  for (int i = 0; i < 3; ++i) ClickEditorButton(IDC_ZOOM_OUT);
  long width = 0;
  grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &width, one, 72);
  EXPECT_EQ(11, width);
}

// The operator's story of one afternoon: a new seat on an empty cell, a seat whose section is no
// longer listed, three seats moved, two copied three times, two removed.
TEST_F(LayoutEditor, SeatsAreCreatedEditedMovedCopiedAndRemovedOnTheServer) {
  // A new seat in the aisle, its codes chosen down the cascade.
  Drag(10, 19, 10, 19);
  ASSERT_EQ(1u, editor_->m_selection.size());
  EXPECT_TRUE(editor_->m_selection.front().field0.empty());
  size_t before = Requests();
  Script({WaitForItems(IDC_LEVEL1_CHOICE, 5),
          Until([](HWND dialog) { return !IsWindowEnabled(GetDlgItem(dialog, IDC_LEVEL2_CHOICE)); }),
          Choose(IDC_LEVEL1_CHOICE, "左区"), WaitForItems(IDC_LEVEL2_CHOICE, 47), Choose(IDC_LEVEL2_CHOICE, "10排"),
          Until([](HWND dialog) {
            auto* edit = dynamic_cast<CSeatEditDlg*>(CWnd::FromHandlePermanent(dialog));
            return edit && !edit->m_level3.list2.empty();
          }),
          Choose(IDC_LEAF_CHOICE, "甲等"), SetText(IDC_SEAT_NUMBER, "5"),
          Do([this](HWND dialog) { Snapshot(dialog, "seat-edit-dialog.png"); }), Click(IDOK)});
  ClickEditorButton(IDC_EDIT_SEAT);
  EXPECT_TRUE(ScriptDone());
  EXPECT_TRUE(HasMessage(standin::kLayoutMsgSaved));
  ASSERT_TRUE(WaitForReload(before + 3));
  EXPECT_EQ("A01-N1", SeatIdAt("L-A01", 10, 19));
  EXPECT_EQ("A01-N1", Attribute(10, 19, 0));
  EXPECT_EQ("5", Attribute(10, 19, 5));
  EXPECT_EQ("A01-S1", Attribute(10, 19, 2));
  EXPECT_EQ("A01-S1-R10", Attribute(10, 19, 3));
  EXPECT_EQ("P2", SeatValue("L-A01", "A01-N1", "kind"));

  // The seat that keeps a section no longer listed: one list request, the section left
  // unselected, the kind preselected from the first level; nothing more is asked.
  Drag(5, 10, 5, 10);
  before = Requests();
  std::string number = editor_->m_selection.front().field5;
  Script({ListsLoaded(before, 1), Idle(15), Do([this, before, number](HWND dialog) {
            EXPECT_EQ(before + 1, Requests());
            EXPECT_EQ(CB_ERR, SendMessageA(GetDlgItem(dialog, IDC_LEVEL1_CHOICE), CB_GETCURSEL, 0, 0));
            EXPECT_EQ("VIP", ControlText(dialog, IDC_LEAF_CHOICE));
            EXPECT_EQ(number, ControlText(dialog, IDC_SEAT_NUMBER));
          }),
          SetText(IDC_SEAT_NUMBER, "88"), Click(IDOK)});
  ClickEditorButton(IDC_EDIT_SEAT);
  EXPECT_TRUE(ScriptDone());
  ASSERT_TRUE(WaitForReload(before + 1));
  EXPECT_EQ(before + 3, Requests());  // the list, the save, the reload
  EXPECT_EQ("88", SeatValue("L-A01", "A01-5-10", "number_a"));
  EXPECT_EQ("", SeatValue("L-A01", "A01-5-10", "section"));
  EXPECT_EQ("88", Attribute(5, 10, 5));

  // Three seats one column to the right: the first two targets are held by selected seats.
  Drag(20, 16, 20, 18);
  ASSERT_EQ(3u, editor_->m_selection.size());
  Script({SetText(IDC_MOVE_DISTANCE, "1"), Click(IDC_DIRECTION_RIGHT),
          Do([this](HWND dialog) { Snapshot(dialog, "seat-move-dialog.png"); }), Click(IDOK)});
  before = Requests();
  ClickEditorButton(IDC_MOVE_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  for (int c = 17; c <= 19; ++c) {
    EXPECT_EQ("A01-20-" + std::to_string(c - 1), SeatIdAt("L-A01", 20, c));
    EXPECT_EQ("A01-20-" + std::to_string(c - 1), Attribute(20, c, 0));
  }
  EXPECT_EQ("", SeatIdAt("L-A01", 20, 16));
  EXPECT_EQ("", Attribute(20, 16, 0));
  EXPECT_TRUE(editor_->m_selection.empty());

  // Two seats copied three times down, each copy's number A raised by 10.
  Drag(10, 19, 10, 19);
  ControlClick(20, 19);
  ASSERT_EQ(2u, editor_->m_selection.size());
  Script({SetText(IDC_COPY_STEP, "1"), SetText(IDC_COPY_COUNT, "3"), SetText(IDC_COPY_INCREMENT, "10"),
          Click(IDC_DIRECTION_DOWN), Click(IDC_RAISE_NUMBER_A),
          Do([this](HWND dialog) { Snapshot(dialog, "seat-copy-dialog.png"); }), Click(IDOK)});
  before = Requests();
  ClickEditorButton(IDC_COPY_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  for (int k = 1; k <= 3; ++k) {
    std::string copy = SeatIdAt("L-A01", 10 + k, 19);
    ASSERT_FALSE(copy.empty()) << k;
    EXPECT_EQ(std::to_string(5 + 10 * k), SeatValue("L-A01", copy, "number_a"));
    EXPECT_EQ("A01-S1-R10", SeatValue("L-A01", copy, "seatrow"));  // the codes come along
    EXPECT_EQ(std::to_string(5 + 10 * k), Attribute(10 + k, 19, 5));
    EXPECT_EQ(std::to_string(18 + 10 * k), SeatValue("L-A01", SeatIdAt("L-A01", 20 + k, 19), "number_a"));
  }
  EXPECT_EQ(3162 + 1 + 6, SeatCount("L-A01"));

  // Two of the copies removed.
  Drag(13, 19, 13, 19);
  ControlClick(23, 19);
  before = Requests();
  ClickEditorButton(IDC_SEND_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  EXPECT_EQ("", SeatIdAt("L-A01", 13, 19));
  EXPECT_EQ("", SeatIdAt("L-A01", 23, 19));
  EXPECT_EQ("", Attribute(23, 19, 0));
  EXPECT_EQ(3162 + 1 + 6 - 2, SeatCount("L-A01"));
  EXPECT_EQ("3167", editor_->m_header.field[9]);
}

// A composed key as the session pages build it: the session's own copy of the hall's layout is
// made on its first load and every change goes to it.
TEST_F(LayoutEditor, ASessionsOwnLayoutChangesWhileTheHallsStays) {
  const std::string hallBefore = LayoutDigest("L-A01");
  std::string key = std::string(kComposedLayoutPrefix) + "L-A01" + kKeyHeaderField7 + "H01" + kKeySessionRef + "SES-1001" +
                    kKeyLayout + "L-A01%40SES-1001" + kComposedPiece5 + "46" + kComposedPiece6 + "72";
  ASSERT_TRUE(Load("A01", key));
  EXPECT_EQ(1, editor_->m_layoutMode);
  EXPECT_EQ("SES-1001", editor_->m_header.field[15]);
  const std::string layout = editor_->m_header.field[8];
  EXPECT_EQ("L-A01@SES-1001", layout);
  EXPECT_EQ("L-A01", editor_->m_header.field[13]);
  EXPECT_EQ(3162, SeatCount(layout));

  Drag(20, 10, 20, 10);
  size_t before = Requests();
  ClickEditorButton(IDC_SEND_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  EXPECT_EQ("", SeatIdAt(layout, 20, 10));

  Drag(20, 16, 20, 18);
  Script({SetText(IDC_MOVE_DISTANCE, "1"), Click(IDC_DIRECTION_RIGHT), Click(IDOK)});
  before = Requests();
  ClickEditorButton(IDC_MOVE_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  EXPECT_EQ("A01-20-18", SeatIdAt(layout, 20, 19));

  Drag(20, 19, 20, 19);
  Script({SetText(IDC_COPY_STEP, "1"), SetText(IDC_COPY_COUNT, "2"), SetText(IDC_COPY_INCREMENT, "1"),
          Click(IDC_DIRECTION_DOWN), Click(IDC_RAISE_NUMBER_A), Click(IDOK)});
  before = Requests();
  ClickEditorButton(IDC_COPY_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  EXPECT_FALSE(SeatIdAt(layout, 22, 19).empty());

  Drag(30, 38, 30, 38);
  before = Requests();
  Script({ListsLoaded(before, 1), Choose(IDC_LEAF_CHOICE, "乙等"), SetText(IDC_SEAT_NUMBER, "9"), Click(IDOK)});
  ClickEditorButton(IDC_EDIT_SEAT);
  ASSERT_TRUE(WaitForReload(before + 1));
  EXPECT_EQ("9", SeatValue(layout, SeatIdAt(layout, 30, 38), "number_a"));

  EXPECT_EQ(3162 - 1 + 2 + 1, SeatCount(layout));
  EXPECT_EQ(hallBefore, LayoutDigest("L-A01"));
  // Without a main view to close it, closing does nothing.
  editor_->CloseModule();
  winlayer::PumpPending();
  EXPECT_TRUE(editor_->GetStyle() & WS_VISIBLE);
  EXPECT_TRUE(::IsWindow(editor_->m_hWnd));
}

// What an operator may get wrong, each refused with a clear message: the dialog stays open or the
// selection stays as it was, and the stored layout is untouched.
TEST_F(LayoutEditor, BadInputIsRefusedAndLosesNothing) {
  const std::string stored = LayoutDigest("L-A01");
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> cells;
    int button;
    size_t lists;  // list requests the seat edit dialog makes before the operator acts
    std::vector<Step> steps;
    std::string message;
    bool serverAsked;
    bool selectionCleared;
  };
  auto editNumber = [](const char* number) {
    return std::vector<Step>{SetText(IDC_SEAT_NUMBER, number), Click(IDOK), Click(IDCANCEL)};
  };
  auto move = [](const char* distance, int direction) {
    return std::vector<Step>{SetText(IDC_MOVE_DISTANCE, distance), Click(direction), Click(IDOK)};
  };
  auto copy = [](const char* step, const char* count, const char* increment, int direction, int raise) {
    return std::vector<Step>{SetText(IDC_COPY_STEP, step), SetText(IDC_COPY_COUNT, count), SetText(IDC_COPY_INCREMENT, increment),
                             Click(direction), Click(raise), Click(IDOK)};
  };
  std::vector<Case> cases = {
      {"number 0", {{20, 10}}, IDC_EDIT_SEAT, 3, editNumber("0"), kMsgBadSeatNumber, false, false},
      {"number 1000", {{20, 10}}, IDC_EDIT_SEAT, 3, editNumber("1000"), kMsgBadSeatNumber, false, false},
      {"empty number", {{20, 10}}, IDC_EDIT_SEAT, 3, editNumber(""), kMsgBadSeatNumber, false, false},
      {"a number with a body key", {{20, 10}}, IDC_EDIT_SEAT, 3, editNumber("12&x=1"), standin::kLayoutMsgBadNumber, true, false},
      {"no kind chosen", {{10, 38}}, IDC_EDIT_SEAT, 1, editNumber("5"), kMsgNoSeatCode, false, false},
      {"two cells for edit", {{20, 10}, {20, 11}}, IDC_EDIT_SEAT, 0, {}, kMsgOneSeatOnly, false, true},
      {"move out of range", {{20, 72}}, IDC_MOVE_SEATS, 0, move("1", IDC_DIRECTION_RIGHT), kMsgMoveOutOfRange, false, false},
      {"move onto a seat", {{20, 10}}, IDC_MOVE_SEATS, 0, move("1", IDC_DIRECTION_RIGHT), kMsgMoveTargetTaken, false, false},
      {"move onto no cell", {{46, 10}}, IDC_MOVE_SEATS, 0, move("5", IDC_DIRECTION_DOWN), kMsgMoveNoCell, false, false},
      {"copy onto a selected seat", {{20, 10}, {20, 11}}, IDC_COPY_SEATS, 0,
       copy("1", "1", "1", IDC_DIRECTION_RIGHT, IDC_RAISE_NUMBER_A), kMsgCopyTargetTaken, false, false},
      {"copy past the limit of B", {{20, 18}}, IDC_COPY_SEATS, 0, copy("1", "1", "1", IDC_DIRECTION_RIGHT, IDC_RAISE_NUMBER_B),
       kMsgCopyNumberTooHigh, false, false},
      {"copy with a huge count", {{1, 4}}, IDC_COPY_SEATS, 0, copy("1", "2000000000", "1", IDC_DIRECTION_UP, IDC_RAISE_NUMBER_A),
       kMsgCopyOutOfRange, false, false},
      {"copy with a huge step", {{20, 18}}, IDC_COPY_SEATS, 0,
       copy("99999999999999", "3", "1", IDC_DIRECTION_RIGHT, IDC_RAISE_NUMBER_A), kMsgCopyOutOfRange, false, false},
      {"copy with a huge increment", {{20, 18}}, IDC_COPY_SEATS, 0,
       copy("1", "1", "2000000000", IDC_DIRECTION_RIGHT, IDC_RAISE_NUMBER_A), kMsgCopyNumberTooHigh, false, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The header of a server that names more rows than the grid has: no cell below row 47.
    editor_->m_header.field[3] = std::string(c.name) == "move onto no cell" ? "100" : "46";
    Drag(c.cells[0].first, c.cells[0].second, c.cells[0].first, c.cells[0].second);
    for (size_t i = 1; i < c.cells.size(); ++i) ControlClick(c.cells[i].first, c.cells[i].second);
    auto selection = SelectedCells();
    ASSERT_EQ(c.cells.size(), selection.size());
    ClearMessages();
    size_t before = Requests();
    std::vector<Step> steps;
    if (c.lists) {
      steps.push_back(ListsLoaded(before, c.lists));
      steps.push_back(Idle(5));
    }
    for (Step& s : c.steps) steps.push_back(s);
    if (c.serverAsked) {
      // The refusal arrives while the dialog stays open: the last step waits for it.
      steps.insert(steps.end() - 1, Until([this](HWND) { return !Messages().empty(); }));
    }
    Script(steps);
    ClickEditorButton(c.button);
    EXPECT_TRUE(ScriptDone());
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(c.message, Messages().front());
    EXPECT_EQ(before + c.lists + (c.serverAsked ? 1 : 0), Requests());
    std::vector<std::pair<int, int>> expected = c.selectionCleared ? std::vector<std::pair<int, int>>() : selection;
    EXPECT_EQ(expected, SelectedCells());
    EXPECT_EQ(stored, LayoutDigest("L-A01"));
  }
  editor_->m_header.field[3] = "46";
}

// Kept as the server expects them: a send of cells without seats and a copy of no copies are
// sent; the server changes nothing and says so, and the editor loads the layout again.
TEST_F(LayoutEditor, RequestsWithNothingInThemReachTheServerWhichSaysSo) {
  const std::string stored = LayoutDigest("L-A01");
  Drag(20, 19, 21, 19);  // the aisle
  size_t before = Requests();
  ClickEditorButton(IDC_SEND_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  Drag(20, 18, 20, 18);
  Script({SetText(IDC_COPY_STEP, "1"), SetText(IDC_COPY_COUNT, "0"), SetText(IDC_COPY_INCREMENT, "1"),
          Click(IDC_DIRECTION_RIGHT), Click(IDOK)});
  before = Requests();
  ClickEditorButton(IDC_COPY_SEATS);
  ASSERT_TRUE(WaitForReload(before));
  EXPECT_EQ((std::vector<std::string>{standin::kLayoutMsgNothing, standin::kLayoutMsgNothing}), Messages());
  EXPECT_EQ(stored, LayoutDigest("L-A01"));
}

// Two clicks on move in a row: the second finds the command waiting for the first's reply.
TEST_F(LayoutEditor, ADoubleClickOnMoveReachesTheServerOnce) {
  Drag(20, 16, 20, 18);
  Script({SetText(IDC_MOVE_DISTANCE, "1"), Click(IDC_DIRECTION_RIGHT), PressEnter()});
  size_t before = Requests();
  ClickEditorButton(IDC_MOVE_SEATS);
  EXPECT_TRUE(editor_->m_changePending);
  EXPECT_FALSE(editor_->GetDlgItem(IDC_MOVE_SEATS)->IsWindowEnabled());
  ClickEditorButton(IDC_MOVE_SEATS);
  editor_->MoveSelectedSeats();  // even called directly
  EXPECT_EQ(1u, dialogs_.size());
  ASSERT_TRUE(WaitForReload(before));
  EXPECT_EQ(before + 2, Requests());  // the move and the reload
  EXPECT_EQ("A01-20-18", SeatIdAt("L-A01", 20, 19));
  EXPECT_EQ("A01-20-16", SeatIdAt("L-A01", 20, 17));
}

}  // namespace
}  // namespace layouttest
