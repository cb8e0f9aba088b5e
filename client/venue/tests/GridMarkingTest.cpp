// The grid routines as the map windows run them: the grid control Latticor hosted in a dialog
// through the wrapper, set up, filled with a cell document, marked by a simulated mouse
// selection, cleared and zoomed, with the legend painted beside it; and a picture of a demo
// hall with marked seats.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "DemoHalls.h"
#include "FoundationTexts.h"
#include "LatticorIds.h"
#include "MapTestWindow.h"
#include "SeatLayoutDlg.h"
#include "VenueTexts.h"
#include "objbase.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace {

// Runs the grid routines on a hosted control and reads most results back from the control by
// dispatch id, so the checks rest on what the grid holds. The control is registered once for the
// suite; each fixture test then gets a new window, with message boxes caught in messages_. Tests
// that need seats call LoadHall and then Drag, which turns cell numbers into mouse messages, and
// the seats marked by that show up in the window's m_marked. LoadHall has to come first, because
// it sizes the cells Drag aims at.
const BYTE kNone[] = VTS_NONE;
const BYTE kOneLong[] = VTS_I4;
const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
const BYTE kOneText[] = VTS_BSTR;

// A negative arg means a call without arguments, so a negative value cannot be passed on. The
// start value of -99 shows up in a failed check when the call left the result untouched.
long GridLong(CGridControl& grid, DISPID id, long arg = -1) {
  long value = -99;
  if (arg < 0) grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kNone);
  else grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kOneLong, arg);
  return value;
}

// Same start value as GridLong, but a property read, which needs no parameter list.
long GridProperty(CGridControl& grid, DISPID id) {
  long value = -99;
  grid.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
  return value;
}

long CellProperty(CGridCell cell, DISPID id) {
  long value = -99;
  cell.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
  return value;
}

// Asks the control to turn a colour name into its number, so the tests compare with the control's
// own value instead of repeating it.
long Colour(CGridControl& grid, const char* name) {
  long value = 0;
  grid.InvokeHelper(57, DISPATCH_METHOD, VT_I4, &value, kOneText, name);
  return value;
}

// A 30 x 40 hall: seats everywhere but column 20 (an aisle); rows 1-10 category A, the rest B.
std::string HallDocument() {
  // Gives 30 rows of 39 seats, 1,170 in all. The id is row * 100 + column, so (9, 18) is S918, and
  // ids stay unique because columns end at 40. Column 5 is the one written with state 1, which the
  // marking test relies on.
  std::string doc = std::string(kMapDocOpen) + "<cells>";
  for (int r = 1; r <= 30; ++r) {
    for (int c = 1; c <= 40; ++c) {
      // The aisle gets no cell element at all, so it keeps whatever the grid set-up gave it.
      if (c == 20) continue;
      const char* key = r <= 10 ? "PA" : "PB";
      doc += "<cell row='" + std::to_string(r) + "' col='" + std::to_string(c) + "' colour='" +
             (r <= 10 ? "#E04040" : "#3080E0") + "' k='1' sid='S" + std::to_string(r * 100 + c) + "' an='池座' rn='" +
             std::to_string(r) + "排' sn='" + std::to_string(c) + "号' fl='1F' sc='" + std::to_string(c) +
             "' cn='?' lp='?' st='" + (c == 5 ? "1" : "0") + "' pa='" + key + "'/>";
    }
  }
  return doc + "</cells>" + kMapDocClose;
}

// The keys PA and PB are the ones the cells carry in pa; a marked seat finds its category name and
// price through them. One price has a fraction so that both forms of amount occur.
std::string HallLegend() {
  return std::string(kLegendBlockStart) + "<t code='CA' key='PA' price='680' name='甲等' color='#E04040'/>" +
         "<t code='CB' key='PB' price='280.5' name='乙等' color='#3080E0'/>" + kLegendBlockEnd;
}

class GridMarkingTest : public ::testing::Test {
 protected:
  // Registration has to succeed before a test creates its window, since the grid in it is made
  // from the registered class.
  static void SetUpTestSuite() {
    home_ = new std::filesystem::path(std::filesystem::temp_directory_path() /
                                      ("venue-grid-" + std::to_string(getpid())));
    std::filesystem::create_directories(*home_);
    setenv("WINLAYER_HOME", home_->c_str(), 1);
    CoInitialize(nullptr);
    AfxEnableControlContainer();
    HMODULE library = LoadLibraryA(LATTICOR_DLL);
    ASSERT_NE(nullptr, library);
    auto registerServer =
        reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_EQ(S_OK, registerServer());
  }
  static void TearDownTestSuite() {
    CoUninitialize();
    std::filesystem::remove_all(*home_);
    delete home_;
  }

  // The hook answers at once, so a message box cannot hold up the run, and its text is kept for
  // the test to check. The window size matters too: the expected cell size of 19 is worked out
  // from 1000 by 700.
  void SetUp() override {
    messages_.clear();
    winlayer::SetMessageBoxHook([this](const winlayer::MessageBoxCall& call) {
      messages_.push_back(call.text);
      return IDOK;
    });
    ASSERT_TRUE(window_.Create(kMapTestTemplate));
    window_.MoveWindow(0, 0, 1000, 700);
    window_.m_grid.MoveWindow(185, 60, 1000 - 185, 700 - 60);
    window_.m_session.field[1] = "天鹅湖";
    window_.m_session.field[2] = "大剧院";
    window_.m_session.field[4] = "周四 & 周五";
    window_.m_area.field[0] = "池座";
  }
  // The window goes while the hook is still set, so a message box raised during its destruction is
  // caught. Pumping then handles what is left in the queue, and DeleteTempMap drops the temporary
  // CWnd objects that MFC would otherwise free when idle.
  void TearDown() override {
    window_.DestroyWindow();
    winlayer::SetMessageBoxHook(nullptr);
    winlayer::PumpPending();
    CWnd::DeleteTempMap();
  }

  // The control's own window inside the host; mouse messages sent to the host would not reach the
  // grid.
  HWND GridWindow() { return winlayer::HostedControlWindow(window_.m_grid.GetSafeHwnd()); }

  // A drag over the grid from one cell to another, as the operator makes it.
  void Drag(int row1, int column1, int row2, int column2, int size) {
    HWND grid = GridWindow();
    // Aims at the middle of a cell counted from 1: with size 19, (9, 18) is x = 17 * 19 + 9 = 332
    // and y = 8 * 19 + 9 = 161. One size serves both directions, so this holds just while rows and
    // columns are equally large.
    auto at = [size](int row, int column) { return MAKELPARAM((column - 1) * size + size / 2, (row - 1) * size + size / 2); };
    // The messages are sent, not posted, so the grid has handled the button release when Drag
    // returns and the test can look at the marks straight away.
    SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at(row1, column1));
    SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, at(row2, column2));
    SendMessageA(grid, WM_LBUTTONUP, 0, at(row2, column2));
  }

  // The grid is sized before the document fills it, and the legend is parsed before any drag,
  // since marking looks up names and prices there. A failed ASSERT leaves this helper but not the
  // calling test.
  void LoadHall() {
    ASSERT_TRUE(SetupMapGrid(window_.m_grid, 30, 40));
    ASSERT_TRUE(window_.m_reply.ParseLegend(HallLegend()));
    ASSERT_TRUE(window_.m_grid.LoadDocument(HallDocument().c_str()));
  }

  static std::filesystem::path* home_;
  CMapTestWindow window_;
  std::vector<std::string> messages_;
};

std::filesystem::path* GridMarkingTest::home_ = nullptr;

// A COLORREF holds red in its lowest byte, so #FF0000 becomes 0x0000FF. Digits after the sixth are
// ignored, a text without the # or with fewer digits gives 0, and in #G00000 the bad digit counts
// as 15, giving 15 * 16 = 240.
TEST(HtmlColorToRgb, ReadsSixDigitsAndGivesBlackForShortTexts) {
  struct Case {
    const char* text;
    COLORREF value;
  } cases[] = {{"#FF0000", 0x0000FF}, {"#00ff80", 0x80FF00}, {"#00FF80", 0x80FF00}, {"#G00000", 240},
               {"#ffffff", 0xFFFFFF}, {"#E04040ff", 0x4040E0}, {"", 0},          {"#", 0},
               {"#12345", 0},         {"FF00001", 0},         {"red", 0}};
  for (const Case& c : cases) EXPECT_EQ(c.value, HtmlColorToRgb(c.text)) << c.text;
}

TEST_F(GridMarkingTest, SetUpOfA30By40GridSizesLinesAndKinds) {
  ASSERT_TRUE(SetupMapGrid(window_.m_grid, 30, 40));
  CGridControl& grid = window_.m_grid;
  // The grid holds one row and one column more than the map, so 30 by 40 reads back as 31 and 41.
  EXPECT_EQ(31, GridLong(grid, 51));
  EXPECT_EQ(41, GridLong(grid, 52));
  // min((1000 - 235) / 40, (700 - 110) / 30) = min(19, 19)
  EXPECT_EQ(19, GridLong(grid, 84, 30));
  EXPECT_EQ(19, GridLong(grid, 85, 40));
  long guide = Colour(grid, kGuideColourName);
  long line = Colour(grid, kLineColourName);
  // Columns 6 and 11 and row 16 come right after a multiple of five and have the guide colour;
  // their neighbours, column 7 and row 17, have the plain line colour.
  EXPECT_EQ(guide, CellProperty(grid.GetCell(1, 6), 38));
  EXPECT_EQ(guide, CellProperty(grid.GetCell(2, 11), 38));
  EXPECT_EQ(line, CellProperty(grid.GetCell(2, 7), 38));
  EXPECT_EQ(guide, CellProperty(grid.GetCell(16, 3), 37));
  EXPECT_EQ(line, CellProperty(grid.GetCell(17, 3), 37));
  // The last map cell and the extra corner cell both start with the kind switched off; a cell
  // document is what turns cells into seats.
  EXPECT_EQ(kFlagOff, std::string(grid.GetCell(30, 40).GetAttribute(kCellAttrKind)));
  EXPECT_EQ(kFlagOff, std::string(grid.GetCell(31, 41).GetAttribute(kCellAttrKind)));
  EXPECT_EQ(0, CellProperty(grid.GetCell(3, 3), 40));
  EXPECT_EQ(0, GridProperty(grid, 7));
  EXPECT_EQ(1, GridProperty(grid, 8));
  EXPECT_EQ(Colour(grid, kGridBackColourName), GridProperty(grid, 2));
  EXPECT_TRUE(messages_.empty());
}

TEST_F(GridMarkingTest, SizesAreClampedAndEmptyOrAbsurdMapsLeaveTheGridAlone) {
  struct Case {
    int width, height, rows, columns, size;
  } cases[] = {{2000, 2000, 10, 10, 50}, {300, 200, 10, 10, 10}, {1000, 700, 20, 40, 19}};
  // The free space gives min(1765 / 10, 1890 / 10) = 176, cut to 50, then min(65 / 10, 90 / 10) =
  // 6, raised to 10, and last min(765 / 40, 590 / 20) = 19, which is within the limits.
  for (const Case& c : cases) {
    window_.MoveWindow(0, 0, c.width, c.height);
    ASSERT_TRUE(SetupMapGrid(window_.m_grid, c.rows, c.columns));
    EXPECT_EQ(c.size, GridLong(window_.m_grid, 84, 1)) << c.width << "x" << c.height;
  }
  // The last accepted map was 20 by 40; the refused ones below must leave its 21 rows and 41
  // columns in place.
  EXPECT_EQ(21, GridLong(window_.m_grid, 51));
  struct Refused {
    int rows, columns;
    const char* message;
  } refused[] = {{0, 5, kMsgEmptyGrid}, {5, 0, kMsgEmptyGrid}, {100000, 100000, kMsgGridTooLarge},
                 {-3, 4, kMsgGridTooLarge}, {400, 400, kMsgGridTooLarge}};
  // 100000 * 100000 does not fit in 32 bits, and -3 by 4 has a negative product; both must end in
  // the same message as the merely large 400 by 400.
  for (const Refused& r : refused) {
    messages_.clear();
    EXPECT_FALSE(SetupMapGrid(window_.m_grid, r.rows, r.columns));
    ASSERT_EQ(1u, messages_.size()) << r.rows << "x" << r.columns;
    EXPECT_EQ(r.message, messages_[0]);
    EXPECT_EQ(21, GridLong(window_.m_grid, 51));
    EXPECT_EQ(41, GridLong(window_.m_grid, 52));
  }
}

TEST_F(GridMarkingTest, AMouseSelectionMarksSeatsAndRebuildsTheListInOrder) {
  LoadHall();
  CGridControl& grid = window_.m_grid;
  long mark = Colour(grid, kMarkColourName);
  // Rows 9 to 11, columns 18 to 21: twelve cells, three of them in the aisle.
  Drag(11, 21, 9, 18, 19);
  // The whole drag counts as one selection event, not one for each cell.
  EXPECT_EQ(1, window_.m_selectionEvents);
  ASSERT_EQ(9u, window_.m_marked.size());
  std::vector<std::pair<int, int>> order;
  for (const CSeatInfo& seat : window_.m_marked) order.emplace_back(seat.row, seat.column);
  // Row by row and by column within a row, although the drag ran from the bottom right corner to
  // the top left.
  std::vector<std::pair<int, int>> expected = {{9, 18}, {9, 19}, {9, 21}, {10, 18}, {10, 19},
                                               {10, 21}, {11, 18}, {11, 19}, {11, 21}};
  EXPECT_EQ(expected, order);
  const CSeatInfo& first = window_.m_marked.front();
  EXPECT_EQ("S918", first.field0);
  EXPECT_EQ("池座", first.field1);
  EXPECT_EQ("甲等", first.field6);  // from the legend, by the price-area key
  EXPECT_EQ("680", first.field7);
  EXPECT_EQ(kSeatStateFree, first.field8);
  EXPECT_EQ("PA", first.field9);
  EXPECT_EQ("乙等", window_.m_marked.back().field6);
  EXPECT_EQ(mark, CellProperty(grid.GetCell(10, 19), 8));
  EXPECT_EQ(2, CellProperty(grid.GetCell(10, 19), 32));
  EXPECT_EQ(0xFFFFFF, CellProperty(grid.GetCell(10, 20), 8));  // the aisle never changes
  EXPECT_EQ(nullptr, grid.GetFirstSelectedCell().m_lpDispatch);  // the selection was cleared

  // Selecting marked seats again unmarks them and gives back their own colour.
  Drag(10, 18, 11, 19, 19);
  // The drag covers four marked seats, so 9 - 4 = 5 remain.
  EXPECT_EQ(5u, window_.m_marked.size());
  // Row 11 lies below the border at row 10, so the colour that comes back is that of the second
  // category.
  EXPECT_EQ(static_cast<long>(HtmlColorToRgb("#3080E0")), CellProperty(grid.GetCell(11, 18), 8));
  EXPECT_EQ(1, CellProperty(grid.GetCell(11, 18), 36));
  // A seat marked by a control click joins in its place in the order.
  SendMessageA(GridWindow(), WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(4 * 19 + 5, 9 * 19 + 5));  // (10, 5)
  SendMessageA(GridWindow(), WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(4 * 19 + 5, 9 * 19 + 5));
  ASSERT_EQ(6u, window_.m_marked.size());
  auto it = window_.m_marked.begin();
  // The five seats left are (9, 18), (9, 19), (9, 21), (10, 21) and (11, 21), so (10, 5) belongs
  // at index 3, before (10, 21).
  std::advance(it, 3);
  EXPECT_EQ(10, it->row);
  EXPECT_EQ(5, it->column);
  EXPECT_EQ(kSeatStateTaken, it->field8);
}

TEST_F(GridMarkingTest, ClearingGivesEverySeatItsColourBack) {
  LoadHall();
  CGridControl& grid = window_.m_grid;
  Drag(1, 1, 3, 3, 19);
  ASSERT_EQ(9u, window_.m_marked.size());
  // The routine must both empty the list and repaint the cells; the checks below look at each of
  // these.
  ClearMapMarks(grid, window_.m_marked, &window_);
  EXPECT_TRUE(window_.m_marked.empty());
  EXPECT_EQ(static_cast<long>(HtmlColorToRgb("#E04040")), CellProperty(grid.GetCell(2, 2), 8));
  EXPECT_EQ(1, CellProperty(grid.GetCell(2, 2), 34));
}

TEST_F(GridMarkingTest, ZoomStopsAtItsLimits) {
  LoadHall();
  CGridControl& grid = window_.m_grid;
  const BYTE params[] = VTS_I4 VTS_I4;
  BOOL done = FALSE;
  // Sets row 1 alone to 99 while the columns stay at 19, which brings the rows just under the
  // upper limit.
  grid.InvokeHelper(64, DISPATCH_METHOD, VT_BOOL, &done, params, 1, 99);
  EXPECT_TRUE(ZoomMapGrid(grid, 3, &window_));  // 99 is still below 100
  // Row 31 was 19 and is now 102, so the new height comes from row 1 and goes to the other rows as
  // well. The limit is tested before the step, which is why 99 may pass 100 once and 102 is then
  // refused.
  EXPECT_EQ(102, GridLong(grid, 84, 31));
  EXPECT_EQ(22, GridLong(grid, 85, 41));
  EXPECT_FALSE(ZoomMapGrid(grid, 3, &window_));
  EXPECT_EQ(102, GridLong(grid, 84, 1));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(ZoomMapGrid(grid, -3, &window_));  // columns 22 -> 10
  EXPECT_TRUE(ZoomMapGrid(grid, -3, &window_));                              // 10 -> 7
  EXPECT_EQ(7, GridLong(grid, 85, 1));
  // The lower limit works the same way: 10 may still shrink to 7, and 7 is refused and left as it
  // is.
  EXPECT_FALSE(ZoomMapGrid(grid, -3, &window_));
  EXPECT_EQ(7, GridLong(grid, 85, 12));
}

TEST_F(GridMarkingTest, TheLegendCountsAndAmountsFollowTheMarkedSeats) {
  // A whole amount is written without decimals, 3 * 680 = 2040, and a broken one with two, 3 *
  // 280.5 = 841.50.
  EXPECT_EQ("2040", LegendAmountText("680", 3));
  EXPECT_EQ("841.50", LegendAmountText("280.5", 3));
  EXPECT_EQ("2881", LegendTotalText(2881.0));
  EXPECT_EQ("2881.50", LegendTotalText(2881.5));
  LoadHall();
  // Rows 10 and 11 lie on either side of the category border, so columns 1 and 2 give two seats to
  // each category.
  Drag(10, 1, 11, 2, 19);  // two seats of each category
  ASSERT_EQ(4u, window_.m_marked.size());
  std::string png = (*home_ / "legend.png").string();
  ASSERT_TRUE(winlayer::WindowToPng(window_.GetSafeHwnd(), png));
  HBITMAP bitmap = winlayer::LoadBitmapFile(png);
  ASSERT_NE(nullptr, bitmap);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // The header band of the table and a glyph in the first category's colour are painted.
  RECT caption = {};
  // The table is painted below this control, so the pixels to look at are counted from its bottom
  // edge. GetWindowRect answers in screen coordinates, hence the conversion.
  window_.GetDlgItem(1012)->GetWindowRect(&caption);
  window_.ScreenToClient(&caption);
  EXPECT_EQ(RGB(0xDF, 0xEE, 0xF5), GetPixel(dc, 172, caption.bottom + 35));
  bool glyphSeen = false;
  // The exact place of a glyph is not fixed, so a 20 by 20 area is searched and one pixel of the
  // category's exact colour is enough.
  for (int y = caption.bottom + 45; y < caption.bottom + 65 && !glyphSeen; ++y)
    for (int x = 15; x < 35 && !glyphSeen; ++x) glyphSeen = GetPixel(dc, x, y) == HtmlColorToRgb("#E04040");
  EXPECT_TRUE(glyphSeen);
  // The bitmap has to leave the device context before it is deleted, as GDI does not delete a
  // selected one properly.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

TEST_F(GridMarkingTest, CallsOnAMissingOrGoneControlGiveEmptyResults) {
  CGridControl missing;
  EXPECT_FALSE(missing.LoadDocument("<gridoc/>"));
  EXPECT_EQ(nullptr, missing.GetCell(1, 1).m_lpDispatch);
  EXPECT_EQ(nullptr, missing.GetItem(0).m_lpDispatch);
  EXPECT_EQ(0, GridLong(missing, 51));  // an empty result, not the caller's old value
  CString text = "before";
  missing.InvokeHelper(900, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
  EXPECT_TRUE(text.IsEmpty());

  ASSERT_TRUE(SetupMapGrid(window_.m_grid, 2, 2));
  // This wrapper is kept past the end of the control on purpose, to show that later calls on it
  // give empty results.
  CGridCell cell = window_.m_grid.GetCell(1, 1);
  ASSERT_NE(nullptr, cell.m_lpDispatch);
  window_.m_grid.DestroyWindow();
  EXPECT_EQ(0, GridLong(window_.m_grid, 51));
  EXPECT_TRUE(cell.GetAttribute(kCellAttrKind).IsEmpty());  // the control went with its host
  EXPECT_EQ(0, CellProperty(cell, 8));

  // A class nobody registered creates no control and leaves no host window behind.
  CGridControl unknown;
  const CLSID nobody = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
  RECT place = {0, 0, 10, 10};
  // The host window is made along with the control, so a failed creation has to take it away
  // again; the two checks below look at the wrapper and at the parent.
  EXPECT_FALSE(unknown.CreateControl(nobody, "", WS_VISIBLE, place, &window_, 1001));
  EXPECT_EQ(nullptr, unknown.GetSafeHwnd());
  EXPECT_EQ(nullptr, ::GetDlgItem(window_.GetSafeHwnd(), 1001));
}

TEST_F(GridMarkingTest, CreatedByTheWrapperItBehavesAsFromTheTemplate) {
  CGridControl grid;
  RECT place = {200, 100, 500, 400};
  ASSERT_TRUE(grid.Create(nullptr, "", WS_VISIBLE, place, &window_, 1002));
  EXPECT_TRUE(IsChild(window_.GetSafeHwnd(), winlayer::HostedControlWindow(grid.GetSafeHwnd())));
  grid.MoveWindow(0, 0, 320, 240);
  RECT inner = {};
  ::GetClientRect(winlayer::HostedControlWindow(grid.GetSafeHwnd()), &inner);
  // The test moves the host, and the control inside must follow to the same width.
  EXPECT_EQ(320, inner.right);
  EXPECT_TRUE(SetupMapGrid(grid, 3, 4));
  EXPECT_EQ(4, GridLong(grid, 51));
}

TEST_F(GridMarkingTest, TheFramePlacesTheGridAndHoldsOneWhiteBrush) {
  window_.MoveWindow(0, 0, 900, 600);
  RECT place = {};
  // The test moves the outer window alone; the grid's new place is the work of the window's own
  // sizing.
  window_.m_grid.GetWindowRect(&place);
  window_.ScreenToClient(&place);
  EXPECT_EQ(185, place.left);
  EXPECT_EQ(60, place.top);
  RECT client = {};
  window_.GetClientRect(&client);
  EXPECT_EQ(client.right, place.right);
  EXPECT_EQ(client.bottom, place.bottom);

  CWhiteControlBrush brush;
  HDC dc = CreateCompatibleDC(nullptr);
  HBRUSH first = brush.Answer(dc);
  HBRUSH second = brush.Answer(dc);
  EXPECT_NE(nullptr, second);
  // Windows may hand out the same handle value again, in which case the old handle is valid once
  // more. The check that the first brush is gone makes sense just when the two differ.
  if (first != second) EXPECT_EQ(0u, GetObjectType(first));  // the earlier brush is gone
  EXPECT_EQ(static_cast<DWORD>(OBJ_BRUSH), GetObjectType(second));
  EXPECT_EQ(TRANSPARENT, GetBkMode(dc));
  DeleteDC(dc);
}

// The banner is a document of its own: whatever the title holds, it loads, keeps the title as
// the operator should read it and leaves the cells alone.
TEST_F(GridMarkingTest, TheBannerCarriesAnyTitleCentredByTheColumnCount) {
  LoadHall();
  CGridControl& grid = window_.m_grid;
  // The centre is ten units for each column, halved: 72 columns give 360, 10 give 50 and 1 gives
  // 5. The control characters in the bell title are dropped, as shown holds the text without them.
  struct Case {
    int columns;
    std::string title;
    std::string shown;
    long centre;
  } cases[] = {{72, "大剧院 池座", "大剧院 池座", 360},
               {10, "A & B <hall> \"1\" 'x'", "A & B <hall> \"1\" 'x'", 50},
               {1, "</banner><cells><cell row='1' col='1' sid='X'/></cells>", "</banner><cells><cell row='1' col='1' sid='X'/></cells>", 5},
               {40, std::string("bell\x07" "and\x01" "nul"), "bellandnul", 200},
               {40, "", "", 200}};
  for (const Case& c : cases) {
    CSeatLayoutDlg::LoadGridBanner(grid, c.columns, c.title);
    // Starts as a text that is not empty, so an empty result proves that the control answered.
    CString error = "unset", text;
    long centre = -1;
    grid.InvokeHelper(kLatticorLastDocumentError, DISPATCH_PROPERTYGET, VT_BSTR, &error, nullptr);
    grid.InvokeHelper(kLatticorBannerText, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
    grid.InvokeHelper(kLatticorBannerX, DISPATCH_PROPERTYGET, VT_I4, &centre, nullptr);
    EXPECT_TRUE(error.IsEmpty()) << c.title << ": " << static_cast<LPCTSTR>(error);
    EXPECT_EQ(c.shown, std::string(text)) << c.title;
    EXPECT_EQ(c.centre, centre) << c.title;
  }
  // Still the hall's own id, 1 * 100 + 1, so the cell element written inside one of the titles was
  // read as text and did not replace the seat.
  EXPECT_EQ("S101", std::string(grid.GetCell(1, 1).GetAttribute(kSeatAttrNames[0])));
  EXPECT_EQ(31, GridLong(grid, 51));
}

// The picture of a demo hall: the stand-in's 3,000-seat stalls, a block of seats marked.
TEST_F(GridMarkingTest, ADemoHallWithMarkedSeatsIsPainted) {
  const standin::DemoArea* stalls = standin::FindDemoArea(standin::DemoHalls()[0], "A01");
  ASSERT_NE(nullptr, stalls);
  window_.MoveWindow(0, 0, 1400, 900);
  window_.m_grid.MoveWindow(185, 60, 1400 - 185, 900 - 60);
  ASSERT_TRUE(SetupMapGrid(window_.m_grid, stalls->rows, stalls->columns));
  ASSERT_TRUE(window_.m_reply.ParseLegend(standin::LegendReply(*stalls)));
  ASSERT_TRUE(window_.m_grid.LoadDocument(standin::CellDocument(*stalls).c_str()));
  long size = GridLong(window_.m_grid, 84, 1);  // min((1400-235)/72, (900-110)/46) = 16
  EXPECT_EQ(16, size);
  // Rows 10 to 13 by columns 24 to 31 are 4 * 8 = 32 cells, and the count below expects a seat in
  // all of them.
  Drag(10, 24, 13, 31, size);
  EXPECT_EQ(32u, window_.m_marked.size());
  ASSERT_TRUE(winlayer::WindowToPng(window_.GetSafeHwnd(), SEATMAP_PNG));
  // A rough check that something was painted, not a comparison with a stored picture.
  EXPECT_GT(std::filesystem::file_size(SEATMAP_PNG), 10000u);
}

}  // namespace
