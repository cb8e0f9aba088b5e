// The session seat map and the price-level map against the stand-in server, hosted as the main
// view hosts them and fed as web commands 5 and 6 feed them: a drag marks seats, a category is
// given and cleared on the server (the cells and the server's summary follow), the seat list is
// exported to SeatList.xlsx (read back with openpyxl), a price level is kept across a reload, and
// the boxes open the server's page. Bad input gets a message and loses nothing.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "AreaPickerDlg.h"
#include "FoundationTexts.h"
#include "LoopbackServer.h"
#include "MapProtocol.h"
#include "MapService.h"
#include "PriceLevelMapDlg.h"
#include "QuintaraApp.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "ReadOnlyFolder.h"
#include "SaleTestInstall.h"
#include "ScrollHostDlg.h"
#include "SessionSeatMapDlg.h"
#include "VenueTexts.h"
#include "WebPageDlg.h"
#include "winlayer/Browser.h"
#include "winlayer/Hooks.h"
#include "winlayer/OdbcDrivers.h"
#include "winlayer/Resources.h"
#include "wininet.h"

namespace {

constexpr int kParentTemplate = 9730;
// Template and registration are namespace-scope objects of one file, so they are initialised in
// the order they are written, before main. The template has to stay above g_parent, and
// parent_.Create in the fixture finds it by number.
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

const BYTE kOneLong[] = VTS_I4;
const BYTE kOneText[] = VTS_BSTR;

// Runs a command through the shell and returns its standard output, read in 4096-byte pieces until
// the pipe ends. The exit status is dropped and a failed popen gives an empty string, so callers
// must judge by the text alone.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The rows of the workbook's one sheet as openpyxl reads them: "[sheet]", then one line per row
// with its cells split by 0x1F.
std::vector<std::string> WorkbookRows(const std::string& path) {
  // The program is passed in double quotes and the path in single quotes, so a path with ';' or
  // '}' arrives whole, but one with a single quote would not. Error output is joined to the text,
  // so a Python failure shows up in the first rows instead of vanishing. A second sheet would add
  // one more bracketed record at the front and shift the rows by one.
  std::string text = Shell("/usr/bin/python3 -c \"import openpyxl,sys\n"
                           "wb = openpyxl.load_workbook(sys.argv[1])\n"
                           "print('\\x1e'.join('[' + ws.title + ']' for ws in wb.worksheets), end='\\x1e')\n"
                           "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
                           "  print('\\x1f'.join('' if v is None else str(v) for v in row), end='\\x1e')\n"
                           "\" '" + path + "' 2>&1");
  std::vector<std::string> rows;
  std::stringstream in(text);
  // Splitting at 0x1E instead of at line ends keeps a cell with a line break in one row. The
  // separator after the last record yields no extra empty row: two records, each ended by 0x1E,
  // give two rows.
  for (std::string row; std::getline(in, row, '\x1e');) rows.push_back(row);
  return rows;
}

// Reads the file's bytes unchanged. A missing file gives an empty string, so a comparison with an
// expected text fails for a deleted file as well as for a changed one.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One fixture for both maps. Map is used by member names only, so a class put here must offer what
// the helpers touch, such as m_grid, m_choice, m_marked, SetKeys and RequestOut. The server, the
// login and the recorded message boxes come from the base class.
template <class Map>
class MapFixture : public SaleTestInstall {
 protected:
  void SetUp() override {
    // The base goes first: the windows made below need the registered grid control, and the tests
    // need the server and the login.
    SaleTestInstall::SetUp();
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    map_ = new Map;
    host_ = new CScrollHostDlg;
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, map_, host_));
    host_->MoveWindow(0, 0, 1400, 860);
    host_->ShowWindow(SW_SHOW);
    map_->FitToParent();
  }
  void TearDown() override {
    // A test that stops early may leave a made-up driver list behind, so the list is reset here
    // too. The host window goes before its parent, because destroying a parent window destroys its
    // children with it, and the base is torn down once the windows are gone.
    winlayer::ResetInstalledOdbcDrivers();
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    SaleTestInstall::TearDown();
  }
  // Waits until no request is out and the window takes input again.
  bool Idle(unsigned limitMs = 15000) {
    // Replies are taken in while messages are pumped, so a test has to wait here before it looks
    // at cells or messages. Both conditions must hold: no request on its way and the window
    // enabled again. With nothing sent, it is met at once.
    return winlayer::PumpUntil([&] { return !map_->RequestOut() && map_->IsWindowEnabled(); }, limitMs);
  }
  bool Open(const std::string& area) {
    // The on flag with an area goes straight to that area's map. With both left empty the area
    // picker would open first, a modal dialog that needs a ModalScript to drive it.
    map_->SetKeys(kFlagOn, area, "SES-1001", "");
    return Idle() && GridCall(map_->m_grid, 51) > 1;
  }
  // Gives the client point at the middle of a cell, counting rows and columns from 1. The width of
  // column 1 stands for the width and height of all cells, and the grid must be showing from its
  // first row and column. With a size of 17, cell (10, 20) gives x = 19 * 17 + 8 = 331 and y = 9 *
  // 17 + 8 = 161.
  POINT CellCentre(int row, int column) {
    long size = 0;
    map_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    return POINT{static_cast<LONG>((column - 1) * size + size / 2), static_cast<LONG>((row - 1) * size + size / 2)};
  }
  // A drag over the rectangle of cells, as the operator makes it.
  void Drag(int row1, int column1, int row2, int column2) {
    POINT from = CellCentre(row1, column1), to = CellCentre(row2, column2);
    // The points belong to the grid control's own window, not to the window of m_grid that hosts
    // it.
    ClickAt(GridWindowOf(map_->m_grid), from.x, from.y, to.x, to.y);
  }
  void Choose(const std::string& item) {
    // The search covers the whole list and wants the item's full text, so part of a name finds
    // nothing and gives -1. The failed assertion then leaves only this helper; the test itself
    // runs on. SetCurSel sends no selection notice to the dialog.
    int index = map_->m_choice.FindStringExact(-1, item.c_str());
    ASSERT_GE(index, 0) << item;
    map_->m_choice.SetCurSel(index);
  }
  // The message is sent, not posted, so the command handler has finished by the time this returns,
  // including any message box it showed. The server's reply comes later; call Idle for that.
  void Click(int id) { ::SendMessageA(map_->GetDlgItem(id)->m_hWnd, BM_CLICK, 0, 0); }
  std::string Attribute(int row, int column, const char* name) {
    return static_cast<LPCTSTR>(map_->m_grid.GetCell(row, column).GetAttribute(name));
  }
  std::string Style(int row, int column) {
    // Cell property 10 is written only; the document's style of a cell is read back through the
    // control's own text of it.
    CString text;
    map_->m_grid.GetCell(row, column).InvokeHelper(10, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
    return static_cast<LPCTSTR>(text);
  }
  // Counts marks by what the grid shows, independently of m_marked, so that tests can compare the
  // two. The control turns the colour's name into a number, which is held against the colour of
  // each cell.
  long MarkedCells() {
    long mark = 0;
    map_->m_grid.InvokeHelper(57, DISPATCH_METHOD, VT_I4, &mark, kOneText, kMarkColourName);
    long count = 0, rows = GridCall(map_->m_grid, 51), columns = GridCall(map_->m_grid, 52);
    for (long r = 1; r <= rows; ++r)
      for (long c = 1; c <= columns; ++c) {
        // Starts at a value that is no colour, so a cell whose read leaves it untouched is not
        // counted as marked.
        long colour = -1;
        map_->m_grid.GetCell(r, c).InvokeHelper(8, DISPATCH_PROPERTYGET, VT_I4, &colour, nullptr);
        count += colour == mark;
      }
    return count;
  }
  // Built from the test's own root folder and not from the process's current one, so it names the
  // same file after a test has changed folder.
  std::string Workbook() const { return CurrentFolder() + "/SeatList.xlsx"; }

  CDialog parent_{kParentTemplate};
  Map* map_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

using SessionSeatMapTest = MapFixture<CSessionSeatMapDlg>;
using PriceLevelMapTest = MapFixture<CPriceLevelMapDlg>;

// Takes the first record with that name and returns its seat count as text. A name missing from
// the summary counts as "0", the same as a category without seats.
std::string SummaryOf(const CSeatMapReply& reply, const std::string& name) {
  for (const SummaryRecord& r : reply.summaryList)
    if (r.field[1] == name) return r.field[2];
  return "0";
}

TEST_F(SessionSeatMapTest, TwentyDraggedSeatsGetACategoryAndLoseItAfterTheQuestion) {
  ASSERT_TRUE(Open("A01"));
  EXPECT_EQ(47, GridCall(map_->m_grid, 51));
  EXPECT_EQ("池座", map_->m_area.field[0]);
  EXPECT_EQ("天鹅湖", map_->m_session.field[1]);
  EXPECT_EQ(7, map_->m_choice.GetCount());  // the empty item and the hall's six categories
  EXPECT_EQ(1u, server_->RequestCount(kSummaryPath));
  // The stalls already have seats in this category, so its count is remembered and the later check
  // asks for exactly 20 more.
  const std::string before = SummaryOf(map_->m_reply, "乙等");
  EXPECT_NE("0", before);

  Drag(10, 20, 11, 29);  // rows 10 and 11 (甲等), ten seats each
  ASSERT_EQ(20u, map_->m_marked.size());
  EXPECT_EQ(20, MarkedCells());
  EXPECT_EQ("甲等", map_->m_marked.front().field9);
  Choose("乙等");
  Click(IDC_MAP_ASSIGN);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ("设置成功，共 20 个座位", messages_[0]);
  EXPECT_EQ(0, MarkedCells());
  EXPECT_TRUE(map_->m_marked.empty());
  // The opposite corners of the drag are checked, one by code and one by name and style, so a
  // change that reached only part of the block would show.
  EXPECT_EQ("C480", Attribute(10, 20, kCategoryAttr));
  EXPECT_EQ("乙等", Attribute(11, 29, kSeatAttrPriceArea));
  EXPECT_EQ(std::string(kCategoryStyleHead) + "#3080E0" + kCategoryStyleTail, Style(11, 29));
  EXPECT_EQ("C680", Attribute(11, 30, kCategoryAttr));  // beyond the drag
  // The summary came again from the server.
  EXPECT_EQ(2u, server_->RequestCount(kSummaryPath));
  EXPECT_EQ(std::to_string(std::stoi(before) + 20), SummaryOf(map_->m_reply, "乙等"));
  // Marked again, they count under their new category at once.
  Drag(10, 20, 11, 29);
  EXPECT_EQ("乙等", map_->m_marked.back().field9);
  Snapshot(map_->m_hWnd, "session-seat-map.png");

  // Cleared after the question; a cancelled question sends nothing.
  messages_.clear();
  // Set before the click, because the question is asked and answered inside Click. The request
  // count then still stands at the 1 left by the assignment.
  messageAnswer_ = IDCANCEL;
  Click(IDC_MAP_RESET);
  EXPECT_EQ((std::vector<std::string>{kMsgConfirmClearCategory}), messages_);
  EXPECT_EQ(1u, server_->RequestCount(kCategoryAssignPath));
  messageAnswer_ = IDOK;
  messages_.clear();
  Click(IDC_MAP_RESET);
  ASSERT_TRUE(Idle());
  // The question comes first and the server's answer second, so the result text is at index 1.
  ASSERT_EQ(2u, messages_.size());
  EXPECT_EQ("清除成功，共 20 个座位", messages_[1]);
  EXPECT_EQ("", Attribute(10, 25, kCategoryAttr));
  EXPECT_EQ(std::string(kCategoryStyleHead) + kCategoryStyleTail, Style(10, 25));
  // The full total is 20 and not 20 more than before, so the stalls must start with no
  // uncategorised seat.
  EXPECT_EQ("20", SummaryOf(map_->m_reply, standin::kUncategorisedName));
}

TEST_F(SessionSeatMapTest, ARepliedCategoryIsTheOneSentNotWhatTheBoxShowsByThen) {
  ASSERT_TRUE(Open("A01"));
  Drag(5, 20, 5, 24);
  Choose("丙等");
  // Holds the reply back while the steps below run. Setting the delay to 0 afterwards must come
  // before Idle, which gives up after 15 seconds.
  server_->DelayReplies(kCategoryAssignPath, 60000);
  Click(IDC_MAP_ASSIGN);
  // While the request is out the window and its commands wait: a second click sends nothing.
  EXPECT_FALSE(map_->IsWindowEnabled());
  EXPECT_FALSE(map_->GetDlgItem(IDC_MAP_EXPORT)->IsWindowEnabled());
  Click(IDC_MAP_ASSIGN);
  // Called directly, the two commands get past the disabled buttons, so this checks that the
  // methods themselves hold back while a request is out.
  map_->AssignCategory();
  map_->RequestExportList();
  // Changes the box between request and reply. The cells must still take the code and colour of
  // 丙等, which was sent, and not those of VIP.
  Choose("VIP");
  server_->DelayReplies(kCategoryAssignPath, 0);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1u, server_->RequestCount(kCategoryAssignPath));
  EXPECT_EQ(0u, server_->RequestCount(kExportListPath));
  EXPECT_EQ("C280", Attribute(5, 22, kCategoryAttr));
  EXPECT_EQ(std::string(kCategoryStyleHead) + "#40B060" + kCategoryStyleTail, Style(5, 22));
}

TEST_F(SessionSeatMapTest, TheExportWritesTheSeatListAndASecondOneReplacesItWhole) {
  // A category name with both quotes travels unchanged into its cells.
  Sql("UPDATE map_categories SET name = 'O''Neil \"VIP\"' WHERE code = 'C880'");
  ASSERT_TRUE(Open("A01"));
  Click(IDC_MAP_EXPORT);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, messages_.size());
  EXPECT_NE(std::string::npos, messages_[0].find("SeatList.xlsx")) << messages_[0];
  std::vector<std::string> rows = WorkbookRows(Workbook());
  // One record for the sheet name, one for the heading row and one for each of the 3162 seats of
  // the stalls.
  ASSERT_EQ(2u + 3162u, rows.size()) << (rows.empty() ? "" : rows[0]);
  EXPECT_EQ(std::string("[") + ExportSheet + "]", rows[0]);
  EXPECT_EQ("区域\x1f排号\x1f列号\x1f座位号\x1f票价类别\x1f状态", rows[1]);
  // The literal is cut after some separators because a hex escape takes in all hex digits that
  // follow: "\x1f1" would be read as one larger number. The last cell is copied from the row
  // itself, so the seat's state is not checked here.
  EXPECT_EQ("池座\x1f" "1排\x1f" "4\x1f" "1号\x1fO'Neil \"VIP\"\x1f" + std::string(rows[2].substr(rows[2].rfind('\x1f') + 1)),
            rows[2]);

  // The balcony's list over the stalls': none of the stalls' rows stay.
  map_->SetKeys(kFlagOn, "A02", "SES-1001", "");
  ASSERT_TRUE(Idle());
  messages_.clear();
  Click(IDC_MAP_EXPORT);
  ASSERT_TRUE(Idle());
  rows = WorkbookRows(Workbook());
  ASSERT_EQ(2u + map_->m_reply.exportList.size(), rows.size());
  // Makes sure the second list is much shorter than the first, so rows left over from the stalls
  // could not go unnoticed.
  EXPECT_LT(rows.size(), 1000u);
  for (size_t i = 2; i < rows.size(); ++i) ASSERT_EQ(0u, rows[i].find("楼座")) << rows[i];

  // A current folder whose name holds ';' and '}' gets its own workbook, and only that one.
  std::string folder = CurrentFolder() + "/a;DBQ=x}b";
  std::filesystem::create_directories(folder);
  // The export writes to the process's current folder, so the test moves there for this one export
  // and back again before reading the result.
  ASSERT_EQ(0, chdir(folder.c_str()));
  messages_.clear();
  Click(IDC_MAP_EXPORT);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(0, chdir(CurrentFolder().c_str()));
  EXPECT_EQ(rows, WorkbookRows(folder + "/SeatList.xlsx"));
  // This is the name that would be left if the path were cut at its semicolon.
  EXPECT_FALSE(std::filesystem::exists(CurrentFolder() + "/a"));
}

TEST_F(SessionSeatMapTest, BadInputGetsAMessageAndLosesNothing) {
  ASSERT_TRUE(Open("A01"));
  std::string cookie = theApp.m_profile.m_sessionCookie;
  // arrange sets up the trouble, act gives the command and says is a part of the one message
  // expected. The functions capture the locals above by reference and run later in the loop, so
  // those locals must be declared before the table. Undoing each arrangement is the loop's job.
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::function<void()> act;
    std::string says;
  };
  std::unique_ptr<ReadOnlyFolder> readOnly;
  std::string longFolder;
  std::vector<Case> cases = {
      {"no marked seat", [] {}, [&] { Click(IDC_MAP_ASSIGN); }, kMsgNoMarkedSeat},
      {"no marked seat to clear", [] {}, [&] { Click(IDC_MAP_RESET); }, kMsgNoMarkedSeat},
      {"driver hidden", [] { winlayer::SetInstalledOdbcDrivers({{"Text Driver", false}}); },
       [&] { Click(IDC_MAP_EXPORT); }, kMsgNoExcelDriver},
      {"driver list overfilled",
       [] {
         // The spreadsheet driver is present this time, but behind 40 names of 60 characters, 2400
         // characters before any separators. The expected message is the same as with no such
         // driver at all.
         std::vector<winlayer::OdbcDriverEntry> drivers(40, {std::string(60, 'x'), false});
         drivers.push_back({winlayer::kSpreadsheetOdbcDriver, true});
         winlayer::SetInstalledOdbcDrivers(drivers);
       },
       [&] { Click(IDC_MAP_EXPORT); }, kMsgNoExcelDriver},
      {"read-only folder", [&] { readOnly = std::make_unique<ReadOnlyFolder>(CurrentFolder()); },
       [&] { Click(IDC_MAP_EXPORT); }, "无法创建工作簿"},
      {"an error page", [&] { theApp.m_profile.m_sessionCookie = "expired"; }, [&] { Click(IDC_MAP_EXPORT); },
       kMsgExportNotAList},
      {"a folder too long",
       [&] {
         longFolder = CurrentFolder();
         // Six levels of a slash and 50 letters add 306 characters, which alone is more than the
         // 260 of MAX_PATH.
         for (int i = 0; i < 6; ++i) longFolder += "/" + std::string(50, 'd');
         std::filesystem::create_directories(longFolder);
         ASSERT_EQ(0, chdir(longFolder.c_str()));
       },
       [&] { Click(IDC_MAP_EXPORT); }, kMsgFolderTooLong},
  };
  // Plain text, not a real workbook, so any write to the file shows in the comparison below. The
  // temporary stream closes at the end of this statement, so the text is on disk before the first
  // case.
  std::ofstream(Workbook()) << "an older workbook";
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages_.clear();
    c.arrange();
    c.act();
    ASSERT_TRUE(Idle());
    // Must be asked before the reset, which gives up the object that is asked. An account such as
    // root ignores the folder's permissions, and then the export rightly succeeds.
    bool readOnlyIgnored = readOnly && readOnly->StillWritable();
    readOnly.reset();
    winlayer::ResetInstalledOdbcDrivers();
    theApp.m_profile.m_sessionCookie = cookie;
    if (!longFolder.empty()) {
      ASSERT_EQ(0, chdir(CurrentFolder().c_str()));
      EXPECT_FALSE(std::filesystem::exists(longFolder + "/SeatList.xlsx"));
      longFolder.clear();
    }
    // Skips only the checks. The drivers, the cookie and the current folder are already restored
    // above, so the next case starts from the normal state.
    if (readOnlyIgnored) continue;  // this process writes into read-only folders
    ASSERT_EQ(1u, messages_.size());
    EXPECT_NE(std::string::npos, messages_[0].find(c.says)) << messages_[0];
    EXPECT_EQ("an older workbook", FileText(Workbook()));
    EXPECT_TRUE(map_->IsWindowEnabled());
  }
  EXPECT_EQ(0u, server_->RequestCount(kCategoryAssignPath));
}

// What a hostile or broken server may send once the map is shown: each reply changes no more than
// it says and leaves the window usable.
TEST_F(SessionSeatMapTest, HostileRepliesChangeNoMoreThanTheySay) {
  ASSERT_TRUE(Open("A01"));
  loopback::LoopbackServer hostile;
  ASSERT_TRUE(hostile.Start());
  const std::string standIn = theApp.m_serverAddress.m_url;
  theApp.m_serverAddress.m_url = hostile.BaseUrl();
  SetServerCodePage(ServerCodePage::kUtf8);  // the canned replies are UTF-8
  std::ofstream(Workbook()) << "an older workbook";
  // The order of the rows matters: they share one map, and the first two expect seat 10:20 still
  // at C680, which the third changes to C480. The marks and the category are compared only for the
  // assign cases.
  struct Case {
    const char* what;
    const char* path;
    std::string reply;
    std::vector<std::string> says;  // the message boxes (their start)
    long marksAfter;                // marked cells afterwards (20 were marked)
    std::string categoryAfter;      // of seat 10:20
  } cases[] = {
      {"success marker first", kCategoryAssignPath, "<msg>成功了吗</msg><value>#FF0000</value>", {"成功了吗"}, 20, "C680"},
      {"no message tags", kCategoryAssignPath, "<html><body>Internal error</body></html>", {}, 20, "C680"},
      {"a null after the first character", kCategoryAssignPath, "<msg>设置成功</msg><value>#FFnull</value>",
       {"设置成功"}, 0, "C480"},
      {"a map too large", kSeatMapLoadPath, "<rows>100000</rows><cols>100000</cols><gridoc><cells/></gridoc>",
       {kMsgGridTooLarge}, 0, "C480"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hostile.SetReply(c.path, loopback::CannedReply{200, c.reply});
    messages_.clear();
    if (std::string(c.path) == kSeatMapLoadPath) {
      map_->Reload();
    } else {
      Drag(10, 20, 11, 29);
      ASSERT_EQ(20, MarkedCells());
      Choose("乙等");
      Click(IDC_MAP_ASSIGN);
    }
    ASSERT_TRUE(Idle());
    ASSERT_EQ(c.says.size(), messages_.size());
    for (size_t i = 0; i < c.says.size(); ++i) EXPECT_EQ(0u, messages_[i].find(c.says[i])) << messages_[i];
    if (std::string(c.path) != kSeatMapLoadPath) {
      EXPECT_EQ(c.marksAfter, MarkedCells());
      EXPECT_EQ(c.categoryAfter, Attribute(10, 20, kCategoryAttr));
      // The next case drags over the same block and expects exactly 20 marks, so it has to begin
      // with none.
      map_->ClearMarks();
    }
    EXPECT_TRUE(map_->GetDlgItem(IDC_MAP_RELOAD)->IsWindowEnabled());
  }
  // A seat list with a value too long for a cell: the driver refuses it, the old workbook stays.
  hostile.SetReply(kExportListPath,
                   loopback::CannedReply{200, "<export><e area=\"" + std::string(40000, 'x') + "\" row=\"1\"/></export>"});
  messages_.clear();
  Click(IDC_MAP_EXPORT);
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, messages_.size());
  // A worksheet cell holds at most 32767 characters, so the 40000 sent here cannot be stored. The
  // message must name the length as the reason.
  EXPECT_NE(std::string::npos, messages_[0].find("长度")) << messages_[0];
  EXPECT_EQ("an older workbook", FileText(Workbook()));
  // Both settings belong to the whole process and would otherwise carry over into the tests that
  // follow.
  SetServerCodePage(ServerCodePage::kGbk);
  theApp.m_serverAddress.m_url = standIn;
}

TEST_F(PriceLevelMapTest, TenSeatsGetALevelThatTheServerKeepsAcrossAReload) {
  ASSERT_TRUE(Open("A01"));
  EXPECT_EQ(7, map_->m_choice.GetCount());
  EXPECT_EQ(6u, map_->m_reply.codePairs.size());
  // No level chosen, no seat marked: messages, nothing sent.
  Click(IDC_MAP_ASSIGN);
  Drag(12, 20, 12, 29);
  ASSERT_EQ(10u, map_->m_marked.size());
  Click(IDC_MAP_ASSIGN);
  // With neither a seat marked nor a level chosen, the message is about the seats, so the marks
  // are checked before the level. The second click has ten marks and gets as far as the missing
  // level.
  EXPECT_EQ((std::vector<std::string>{kMsgNoMarkedSeat, kMsgNoPriceLevel}), messages_);
  EXPECT_EQ(0u, server_->RequestCount(kPriceLevelAssignPath));

  // The box lists name and price in one text, and Choose needs all of it. The same text also ends
  // up in the data of each cell that is given the level.
  const std::string item = std::string("一等") + kLevelItemSep1 + "880" + kLevelItemSep2;
  Choose(item);
  messages_.clear();
  Click(IDC_MAP_ASSIGN);
  ASSERT_TRUE(Idle());
  EXPECT_EQ((std::vector<std::string>{"设置成功，共 10 个座位"}), messages_);
  EXPECT_EQ(0, MarkedCells());
  EXPECT_EQ("L2", Attribute(12, 25, kSeatAttrNames[9]));
  // Column and seat number differ: the cell in column 25 is seat 24.
  EXPECT_EQ("12排24号" + std::string(kLevelDataSep) + item, std::string(map_->m_grid.GetCell(12, 25).GetData()));
  EXPECT_EQ(std::string(kLevelStyleHead) + "#E04040" + kLevelStyleTail, Style(12, 25));
  Snapshot(map_->m_hWnd, "price-level-map.png");

  // After the reload the cells are filled from the server's reply, so L2 here proves it was
  // stored. Column 30 lies just past the drag and must still have L3.
  map_->Reload();
  ASSERT_TRUE(Idle());
  EXPECT_EQ("L2", Attribute(12, 25, kSeatAttrNames[9]));
  EXPECT_EQ("L3", Attribute(12, 30, kSeatAttrNames[9]));
  EXPECT_EQ("12排24号" + std::string(kLevelDataSep) + item, std::string(map_->m_grid.GetCell(12, 25).GetData()));
}

TEST_F(PriceLevelMapTest, TheBoxesOpenTheServersPageOnEveryReload) {
  // The page is loaded by the browser control and not by the client's request engine, so the
  // session cookie in theApp's profile is not enough and is put into the WinINet store as well.
  InternetSetCookieA(server_->BaseUrl().c_str(), kSessionCookieName, theApp.m_profile.m_sessionCookie.c_str());
  std::vector<std::string> pages;
  auto readPage = [&](HWND modal) {
    auto* page = ModalScript::As<CWebPopupDlg>(modal);
    winlayer::browser::PageState state;
    // Answering false makes the script call this step again on a later idle pass, so nothing is
    // recorded until the page has loaded. The checks below therefore run once for each page.
    if (!page || !winlayer::browser::GetPageState(modal, &state) || state.loading || state.html.empty()) return false;
    pages.push_back(state.html);
    EXPECT_EQ(kPriceLevelPageTitle, std::string(page->m_title));
    EXPECT_EQ(map_->PriceLevelPageUrl(), std::string(page->m_url));
    ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
    // The cancel is posted and not sent, so the dialog closes from its own loop after this step
    // has returned.
    return true;
  };
  auto pickBoxes = [](HWND modal) {
    auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
    if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
    for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
      // Items are numbered from 0, unlike the grid's rows and columns. The click lands 20 pixels
      // in from the item's own x and y.
      CGridItem item = picker->m_grid.GetItem(i);
      if (std::string(item.GetAttribute(kItemAttrAreaKey)) != "A03") continue;
      ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + 20, std::atoi(item.GetAttribute("y")) + 20);
    }
    return true;
  };
  {
    // The script must exist before SetKeys, which shows the picker and then the page as modal
    // dialogs and returns only when both are closed. That is why Finished can be checked straight
    // away.
    ModalScript script({pickBoxes, readPage});
    map_->SetKeys("", "", "SES-1001", "L-0&1 x");  // neither flag: the picker first
    EXPECT_TRUE(script.Finished());
  }
  {
    ModalScript script({readPage});
    // The area chosen earlier is kept, so this script has no picker step and waits for the page
    // alone.
    map_->Reload();
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_EQ(2u, pages.size());
  EXPECT_NE(std::string::npos, pages[0].find("包厢站席"));
  EXPECT_NE(std::string::npos, pages[0].find("<td>24</td>"));
  EXPECT_EQ(0u, server_->RequestCount(kPriceMapLoadPath));
  EXPECT_TRUE(map_->IsWindowEnabled());
  CRect grid;
  map_->m_grid.GetWindowRect(&grid);
  EXPECT_EQ(0, grid.Width());  // no map: the grid stays collapsed
  // Every value of the address is form-encoded.
  EXPECT_NE(std::string::npos, map_->PriceLevelPageUrl().find(std::string(kKeyLayout) + "L-0%261%20x"));
}

TEST_F(SessionSeatMapTest, TheAreaPickerComesFirstAndAQuantityAreaSaysSo) {
  // Builds a script step for one area; a null key cancels the picker instead. The step keeps only
  // the pointer, so the key must outlive the script, as a string literal does.
  auto pick = [](const char* key) {
    return [key](HWND modal) {
      auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
      if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
      if (!key) {
        ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
        return true;
      }
      for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
        CGridItem item = picker->m_grid.GetItem(i);
        if (std::string(item.GetAttribute(kItemAttrAreaKey)) != key) continue;
        ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + 20, std::atoi(item.GetAttribute("y")) + 20);
      }
      return true;
    };
  };
  {
    ModalScript script({pick(nullptr)});
    map_->SetKeys("", "", "SES-1001", "");
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(0u, server_->RequestCount(kSeatMapLoadPath));
  EXPECT_EQ(2, GridCall(map_->m_grid, 51));  // still the empty one-cell grid
  {
    ModalScript script({pick("A03")});
    map_->SetKeys("", "", "SES-1001", "");
  }
  // The messages were not cleared after the cancelled picker, so this exact list also shows that
  // cancelling brought up no message.
  EXPECT_EQ((std::vector<std::string>{kMsgAreaWithoutSeats}), messages_);
  EXPECT_EQ(0u, server_->RequestCount(kSeatMapLoadPath));
  // The off flag loads the area's (empty) map as given.
  messages_.clear();
  map_->SetKeys(kFlagOff, "A03", "SES-1001", "");
  // This load does send a request, so the message comes only with the reply. The message for the
  // missing session key is there as soon as SetKeys returns.
  ASSERT_TRUE(Idle());
  EXPECT_EQ((std::vector<std::string>{kMsgEmptyGrid}), messages_);
  // Without a session key: the message, no request.
  messages_.clear();
  map_->SetKeys(kFlagOn, "A01", "", "");
  EXPECT_EQ((std::vector<std::string>{kMsgNoSession}), messages_);
}

}  // namespace
