// A sale and print end to end: seats clicked on the sale screen's map, the checkout confirmed in
// its print mode, the order stored by the stand-in server on loopback, and its tickets printed by
// the print dialog through the grid template or the ticket device, with the real grid control
// and the ticket printing controls; the sale screen's progress and what it tells the operator.
// Failed orders (a server gone, a refusal, a reply without its items or its map) print nothing,
// let the seats go and leave the map as it was.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>

#include "AreaPickerDlg.h"
#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "DebugLog.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "PrintProtocol.h"
#include "PrintTestSetup.h"
#include "PrintTexts.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "ScrollHostDlg.h"
#include "TicketPrintDlg.h"
#include "TicketSaleDlg.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/Resources.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParentTemplate = 9725;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

using Rows = std::vector<std::vector<std::string>>;
using Steps = std::vector<std::pair<int, int>>;

std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The grid pages of the print dialog that runs now, read when it has handled its reply (it has
// printed then and not yet gone): the dialog's window procedure is wrapped for that.
CTicketPrintDlg* g_printDialog = nullptr;
WNDPROC g_printProc = nullptr;
std::vector<std::string>* g_pages = nullptr;

LRESULT CALLBACK AfterPrintReply(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = CallWindowProcA(g_printProc, window, message, wParam, lParam);
  if (message == WM_REQUEST_DONE && g_printDialog && g_pages) {
    long count = GridCall(g_printDialog->m_grid, 901);
    static const BYTE kIndex[] = VTS_I4;
    for (long i = 0; i < count; ++i) {
      CString text;
      g_printDialog->m_grid.InvokeHelper(902, DISPATCH_METHOD, VT_BSTR, &text, kIndex, i);
      g_pages->push_back(static_cast<LPCTSTR>(text));
    }
  }
  return result;
}

// The sale screen, recording the progress it is told, what its bar and label then show, and the
// pages its print dialog printed; while the second ticket prints it can take its own picture.
class OrderSaleDlg : public CTicketSaleDlg {
 public:
  struct Seen {
    int phase, step, position;
    bool shown;
    std::string label;
  };
  std::vector<Seen> progress;
  std::vector<std::string> pages;
  std::string picture;  // where the picture goes; empty: none

 protected:
  LRESULT OnReadySeen(WPARAM w, LPARAM l) {
    auto* dialog = reinterpret_cast<CTicketPrintDlg*>(w);
    g_printDialog = dialog;
    g_pages = &pages;
    g_printProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(dialog->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfterPrintReply)));
    return OnPrintReady(w, l);
  }
  LRESULT OnProgressSeen(WPARAM w, LPARAM l) {
    LRESULT r = OnPrintProgress(w, l);
    CString label;
    m_progressLabel.GetWindowText(label);
    progress.push_back({static_cast<int>(w), static_cast<int>(l), m_progress.GetPos(), m_progress.IsWindowVisible() != FALSE,
                        static_cast<LPCTSTR>(label)});
    if (w == 2 && !picture.empty()) {
      RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
      EXPECT_TRUE(winlayer::WindowToPng(m_hWnd, picture));
      picture.clear();
    }
    return r;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(OrderSaleDlg, CTicketSaleDlg)
  ON_MESSAGE(WM_PRINT_PROGRESS, OnProgressSeen)
  ON_MESSAGE(WM_PRINT_READY, OnReadySeen)
END_MESSAGE_MAP()

class OrderPrintTest : public SaleTestInstall {
 protected:
  static void SetUpTestSuite() {
    SaleTestInstall::SetUpTestSuite();
    ASSERT_TRUE(RegisterPrintControls());
  }

  void SetUp() override {
    SaleTestInstall::SetUp();
    // The program folder holds the skin: the checkout's panels and the ticket's picture.
    fs::create_directories(root_ + "/program/skin");
    for (const char* picture : {"panel_header.png", "panel_collapsed.png", "panel_expanded.png", "login_logo.png"})
      fs::copy_file(std::string(QUINTARA_SKIN_DIR) + "/" + picture, root_ + "/program/skin/" + picture);
    winlayer::SetProgramFileOverride(root_ + "/program/Quintara.exe");
    setenv("WINLAYER_PRINT_FOLDER", (root_ + "/printed").c_str(), 1);
    setenv("DEVICOR_SETTINGS", (root_ + "/devicor.ini").c_str(), 1);
    setenv("TARGETOR_SETTINGS", (root_ + "/targetor.ini").c_str(), 1);
    PrintMode("0");
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    sale_ = new OrderSaleDlg;
    host_ = new CScrollHostDlg;
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, sale_, host_));
    host_->MoveWindow(0, 0, 1400, 860);
    host_->ShowWindow(SW_SHOW);
    sale_->FitToParent();
  }
  void TearDown() override {
    g_printDialog = nullptr;
    g_pages = nullptr;
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    winlayer::SetProgramFileOverride("");
    for (const char* name : {"WINLAYER_PRINT_FOLDER", "DEVICOR_SETTINGS", "TARGETOR_SETTINGS"}) unsetenv(name);
    SaleTestInstall::TearDown();
  }

  void PrintMode(const char* mode) { WritePrintMode(WindowsFolder(), mode); }
  void Device(const std::string& settings) { std::ofstream(root_ + "/devicor.ini") << settings; }

  // The stalls of SES-1001 on the screen, every seat free.
  void OpenStalls() {
    Sql("DELETE FROM sale_seats WHERE session = 'SES-1001'");
    ModalScript script({[](HWND modal) {
      auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
      if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
      for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
        CGridItem item = picker->m_grid.GetItem(i);
        if (std::string(item.GetAttribute(kItemAttrAreaKey)) != "A01") continue;
        ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + 20, std::atoi(item.GetAttribute("y")) + 20);
      }
      return true;
    }});
    CShowSession session;
    session.field[0] = "SES-1001";
    session.field[1] = "天鹅湖";
    session.field[2] = "大剧院";
    session.field[9] = "3";
    sale_->SetSession(session);
    ASSERT_TRUE(script.Finished());
    ASSERT_TRUE(winlayer::PumpUntil(
        [&] { return !sale_->m_mapLoading && sale_->IsWindowEnabled() && GridCall(sale_->m_grid, 51) == 47; }, 15000));
  }
  std::string Cell(int row, int column, const char* attribute) {
    return static_cast<LPCTSTR>(sale_->m_grid.GetCell(row, column).GetAttribute(attribute));
  }
  // Clicks the first three free seats of a row; their columns.
  std::vector<int> PickThree(int row) {
    long size = 0;
    static const BYTE kOneLong[] = VTS_I4;
    sale_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    std::string head = kBannerHead;
    long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
    std::vector<int> columns;
    for (int c = 1; c <= 72 && columns.size() < 3; ++c) {
      if (Cell(row, c, kCellAttrKind) != kFlagOn || Cell(row, c, kSeatAttrState) != kFlagOff) continue;
      ClickAt(GridWindowOf(sale_->m_grid), static_cast<int>((c - 1) * size + size / 2),
              static_cast<int>(top + (row - 1) * size + size / 2));
      columns.push_back(c);
    }
    EXPECT_EQ(3u, sale_->m_selection.size());
    return columns;
  }
  // Sell and print: the checkout confirmed (its hand-over box ticked when asked), then whatever
  // runs before the confirm; true once the order's reply has brought the screen back.
  bool SellAndPrint(bool handOver = false, std::function<void()> beforeConfirm = nullptr) {
    ModalScript script({[&](HWND modal) {
      auto* checkout = ModalScript::As<CCheckoutDlg>(modal);
      if (!checkout || !checkout->IsLoaded()) return false;
      if (handOver) checkout->m_optionsPanel.GetDlgItem(1081)->SendMessage(BM_CLICK);
      if (beforeConfirm) beforeConfirm();
      checkout->m_confirm.SendMessage(BM_CLICK);
      return true;
    }});
    sale_->progress.clear();
    sale_->pages.clear();
    sale_->GetDlgItem(1013)->SendMessage(BM_CLICK);
    // Disabled from the confirm until the order's reply; then what the print dialog posted last.
    bool answered = script.Finished() && winlayer::PumpUntil([&] { return sale_->IsWindowEnabled() != FALSE; }, 15000);
    winlayer::PumpPending();
    return answered;
  }

  Rows Query(const std::string& statement) {
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(server_->Database().Handle(), statement.c_str(), -1, &stmt, nullptr)) << statement;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  std::string One(const std::string& statement) {
    Rows rows = Query(statement);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  }
  std::vector<fs::path> Pdfs() {
    std::vector<fs::path> found;
    if (fs::exists(root_ + "/printed"))
      for (const auto& e : fs::directory_iterator(root_ + "/printed"))
        if (e.path().extension() == ".pdf") found.push_back(e.path());
    return found;
  }
  Steps Progress() {
    Steps seen;
    for (const auto& p : sale_->progress) seen.push_back({p.phase, p.step});
    return seen;
  }
  const Steps kFullRun = {{1, 0}, {1, 333}, {2, 333}, {3, 333}, {4, 333}, {0, 0}};

  CDialog parent_{kParentTemplate};
  OrderSaleDlg* sale_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

TEST_F(OrderPrintTest, ThreeTicketsSoldArePrintedThroughTheGridAndThroughTheDevice) {
  // Everything the run logs goes to a file of the test's own.
  const std::string trace = root_ + "/trace.log";
  LogSetFileName(trace.c_str());
  LogSetLevel(0);
  OpenStalls();
  std::vector<int> columns = PickThree(30);
  fs::create_directories(SALE_SCREENSHOT_DIR);
  sale_->picture = std::string(SALE_SCREENSHOT_DIR) + "/sale-printing-progress.png";
  ASSERT_TRUE(SellAndPrint());
  EXPECT_EQ(std::vector<std::string>{kMsgPrintDone}, messages_);
  Rows order = Query("SELECT id, kind FROM checkout_orders");
  ASSERT_EQ(1u, order.size());
  const std::string id = order[0][0];
  EXPECT_EQ("print", order[0][1]);
  EXPECT_EQ((std::list<std::string>{id + "-1", id + "-2", id + "-3"}), sale_->m_orderKeys);
  EXPECT_EQ((Rows{{id, "grid", id + "-1," + id + "-2," + id + "-3,", "demo"}}),
            Query("SELECT order_id, mode, tickets, operator FROM print_jobs"));
  // The progress the sale screen showed: the ticket being printed, then everything hidden.
  EXPECT_EQ(kFullRun, Progress());
  ASSERT_EQ(6u, sale_->progress.size());
  EXPECT_TRUE(sale_->progress[0].shown);
  EXPECT_EQ(kPrintStartText, sale_->progress[0].label);
  EXPECT_EQ("正在打印第 2 张，共 3 张", sale_->progress[2].label);
  EXPECT_EQ(666, sale_->progress[2].position);
  EXPECT_EQ("", sale_->progress[4].label);
  EXPECT_EQ(1000, sale_->progress[4].position);
  EXPECT_FALSE(sale_->progress[5].shown);
  EXPECT_TRUE(fs::exists(std::string(SALE_SCREENSHOT_DIR) + "/sale-printing-progress.png"));
  // Every ticket's page: its session, seat, price, category and its own code, once.
  ASSERT_EQ(3u, sale_->pages.size());
  std::string digits;
  for (char c : id)
    if (c >= '0' && c <= '9') digits += c;
  for (int i = 0; i < 3; ++i) {
    const std::string& page = sale_->pages[i];
    std::string number = "T" + digits + "0" + std::to_string(i + 1);
    for (const std::string& line : {std::string("天鹅湖"), "No. " + number, id + "-" + std::to_string(i + 1),
                                    std::string("票价：480元"), std::string("全价")})
      EXPECT_TRUE(Has("\n" + page, "\n" + line + "\n")) << line << " on page " << i + 1 << ":\n" << page;
    EXPECT_TRUE(Has(page, "\n" + number + "|SES-1001*")) << page;
    EXPECT_TRUE(Has(page, "*01*A01*")) << page;
    EXPECT_EQ(1, std::count(page.begin(), page.end(), '*') / 4) << page;
  }
  // Sold, printed, and the seats shown as sold on the map the order brought; nothing selected.
  EXPECT_TRUE(sale_->m_selection.empty());
  for (int c : columns) EXPECT_NE(kFlagOff, Cell(30, c, kSeatAttrState)) << c;
  EXPECT_TRUE(sale_->m_grid.IsWindowVisible());

  // The device: a PDF page a ticket; with the hand-over box ticked the price is blank and the
  // code still carries it.
  PrintMode("10000");
  messages_.clear();
  PickThree(31);
  ASSERT_TRUE(SellAndPrint(true));
  EXPECT_EQ(std::vector<std::string>{kMsgPrintDone}, messages_);
  EXPECT_EQ(kFullRun, Progress());
  EXPECT_TRUE(sale_->pages.empty());
  std::string second = One("SELECT id FROM checkout_orders WHERE id <> '" + id + "'");
  EXPECT_EQ("device", One("SELECT mode FROM print_jobs WHERE order_id = '" + second + "'"));
  std::vector<fs::path> pdfs = Pdfs();
  ASSERT_EQ(1u, pdfs.size());
  EXPECT_TRUE(Has(Output("pdfinfo '" + pdfs[0].string() + "'"), "Pages:           3"));
  for (int i = 0; i < 3; ++i) {
    std::string page = Output("pdftotext -f " + std::to_string(i + 1) + " -l " + std::to_string(i + 1) + " '" +
                              pdfs[0].string() + "' -");
    for (const std::string& text : {std::string("天鹅湖"), second + "-" + std::to_string(i + 1), std::string("|SES-1001*"),
                                    std::string("|480|")})
      EXPECT_TRUE(Has(page, text)) << text << " on page " << i + 1 << ":\n" << page;
    EXPECT_FALSE(Has(page, "票价")) << page;
  }
  // The log tells how the printing went, never a ticket's code or text.
  LogSetFileName("");
  std::ifstream in(trace);
  std::string logged((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(logged, "print data")) << logged;
  for (const char* secret : {"|SES-1001*", "票价", "天鹅湖", "No. T"}) EXPECT_FALSE(Has(logged, secret)) << secret;
}

TEST_F(OrderPrintTest, WhatIsNotPrintedIsNamedOnTheSaleScreenAndTheSelectionKept) {
  OpenStalls();
  PrintMode("10000");
  struct Case {
    const char* settings;
    int answer;
    size_t messages;  // the device's messages, before the sale screen's own
    std::vector<int> notPrinted;
  } cases[] = {
      {"[Device]\nFailTicket=2\n", IDCANCEL, 1, {2}},        // Cancel goes on with ticket 3
      {"[Device]\nFailTicket=2\n", IDOK, 1, {2, 3}},         // OK stops there
      {"[Device]\nFail=open\n", IDOK, 1, {1, 2, 3}},         // nothing printed
  };
  int row = 20;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.settings);
    Device(c.settings);
    fs::remove_all(root_ + "/printed");
    messages_.clear();
    messageAnswer_ = c.answer;
    PickThree(row++);
    ASSERT_TRUE(SellAndPrint());
    ASSERT_EQ(c.messages + 1, messages_.size()) << c.settings;
    const std::string& told = messages_.back();
    EXPECT_EQ(0u, told.find(kMsgPrintNotDone)) << told;
    std::string id = One("SELECT MAX(id) FROM checkout_orders");
    for (int t = 1; t <= 3; ++t) {
      bool named = std::find(c.notPrinted.begin(), c.notPrinted.end(), t) != c.notPrinted.end();
      EXPECT_EQ(named, Has(told, id + "-" + std::to_string(t))) << t << " in " << told;
    }
    // Sold all the same: the map the order brought shows the seats taken.
    EXPECT_TRUE(sale_->m_selection.empty()) << c.settings;
    std::vector<fs::path> pdfs = Pdfs();
    size_t pages = 3 - c.notPrinted.size();
    if (pages == 0) {
      EXPECT_TRUE(pdfs.empty()) << c.settings;
      EXPECT_TRUE(sale_->progress.empty()) << c.settings;
    } else {
      ASSERT_EQ(1u, pdfs.size()) << c.settings;
      EXPECT_TRUE(Has(Output("pdfinfo '" + pdfs[0].string() + "'"), "Pages:           " + std::to_string(pages)));
    }
  }

  // No print settings: the operator is told, nothing is asked for.
  PrintMode(nullptr);
  messageAnswer_ = IDOK;
  messages_.clear();
  size_t asked = server_->RequestCount(kPrintPathGrid) + server_->RequestCount(kPrintPathDevice);
  PickThree(row);
  ASSERT_TRUE(SellAndPrint());
  ASSERT_EQ(2u, messages_.size());
  EXPECT_EQ(kMsgNoPrintMode, messages_[0]);
  EXPECT_EQ(0u, messages_[1].find(kMsgPrintNotDone)) << messages_[1];
  EXPECT_EQ(asked, server_->RequestCount(kPrintPathGrid) + server_->RequestCount(kPrintPathDevice));
  EXPECT_EQ("4", One("SELECT COUNT(*) FROM checkout_orders"));
}

TEST_F(OrderPrintTest, AServerGoneDuringTheOrderLeavesTheMapAsItWas) {
  OpenStalls();
  std::vector<int> columns = PickThree(30);
  CString map = sale_->m_mapDocument;
  ASSERT_TRUE(SellAndPrint(false, [&] { StopServer(); }));
  EXPECT_EQ(std::vector<std::string>{kMsgOrderFailed}, messages_);
  EXPECT_EQ(map, sale_->m_mapDocument);
  EXPECT_EQ(47, GridCall(sale_->m_grid, 51));
  EXPECT_EQ(3u, sale_->m_selection.size());
  for (int c : columns) EXPECT_EQ(kFlagOff, Cell(30, c, kSeatAttrState)) << c;
  RECT grid;
  sale_->m_grid.GetWindowRect(&grid);
  EXPECT_GT(grid.right - grid.left, 100);
  EXPECT_TRUE(sale_->progress.empty());
}

// A reply that is no order: nothing printed, the seats let go by their keys, the map kept.
TEST_F(OrderPrintTest, ARefusedOrIncompleteOrderReplyReleasesTheSeatsAndPrintsNothing) {
  std::mutex lock;
  std::string reply;
  std::vector<std::string> released;
  serverSetup_ = [&](standin::StandInServer& server) {
    server.Handle(kOrderPathSeats, [&](const standin::Request&) {
      std::lock_guard<std::mutex> hold(lock);
      standin::Reply r;
      r.body = reply;
      return r;
    });
    server.Handle(kReleasePathSeats, [&](const standin::Request& request) {
      std::lock_guard<std::mutex> hold(lock);
      released.push_back(request.body);
      return standin::Reply();
    });
  };
  auto releases = [&] {
    std::lock_guard<std::mutex> hold(lock);
    return released;
  };
  StopServer();
  StartServer();
  OpenStalls();
  const std::string map = static_cast<LPCTSTR>(sale_->m_mapDocument);
  const std::string items = std::string(kOrderItemOpen) + "D9-1" + kOrderItemClose + kOrderItemOpen + "D9-2" +
                            kOrderItemClose + kOrderItemOpen + "D9-3" + kOrderItemClose;
  struct Case {
    std::string body;
    std::string message;
  } cases[] = {
      {std::string(kOrderErrorOpen) + "座位已被别人买走" + kOrderErrorClose + items + map, "座位已被别人买走"},
      {"<msg>保存成功</msg>" + map, kMsgOrderFailed},  // no order items
      {"<msg>保存成功</msg>" + items, kMsgOrderFailed},  // no map
      {"", kMsgOrderFailed},
  };
  int row = 10;
  for (const Case& c : cases) {
    {
      std::lock_guard<std::mutex> hold(lock);
      reply = c.body;
      released.clear();
    }
    messages_.clear();
    std::vector<int> columns = PickThree(row);
    ASSERT_TRUE(SellAndPrint());
    EXPECT_EQ(std::vector<std::string>{c.message}, messages_);
    ASSERT_TRUE(winlayer::PumpUntil([&] { return !releases().empty(); }, 5000));
    // The seats by their keys, without hold keys.
    std::string body = releases()[0], seats;
    for (int column : columns) seats += (seats.empty() ? "" : ",") + ("A01-" + std::to_string(row) + "-" + std::to_string(column));
    EXPECT_TRUE(Has(body, "seats=" + seats)) << body;
    EXPECT_FALSE(Has(body, "holds=")) << body;
    EXPECT_EQ(map, static_cast<LPCTSTR>(sale_->m_mapDocument));
    EXPECT_EQ(3u, sale_->m_selection.size());
    EXPECT_TRUE(sale_->progress.empty());
    EXPECT_TRUE(sale_->m_orderKeys.empty());
    sale_->ClearSelection();
    ++row;
  }
  EXPECT_EQ(0u, server_->RequestCount(kPrintPathGrid));
}

}  // namespace
