// The ticket print dialog as the sale screen runs it, against the stand-in server on loopback
// with a stored order of three tickets, the real grid control and the ticket printing controls:
// grid mode's pages (their texts through the grid's members 901 and 902) and device mode's PDF
// (read with pdftotext) hold every ticket's texts and code; the progress the sale screen shows;
// the print jobs the server keeps; and what ends a run as not printed: device failures, short
// lists, a missing control, no print mode, no reply, a refused order.
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "FoundationTexts.h"
#include "HttpTask.h"
#include "HttpTransport.h"
#include "PathMap.h"
#include "PrintProtocol.h"
#include "PrintTexts.h"
#include "QuintaraApp.h"
#include "SaleTestInstall.h"
#include "ScrollHostDlg.h"
#include "ServerProtocol.h"
#include "TicketPrintDlg.h"
#include "TicketSaleDlg.h"
#include "winlayer/Hooks.h"
#include "winlayer/Resources.h"

namespace {

namespace fs = std::filesystem;

constexpr int kParentTemplate = 9721;
// A bare popup without controls. The registration below runs when the program's statics are built,
// so that parent_.Create(kParentTemplate) finds the template by its number in SetUp.
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

// The keys StoreOrder writes with seq 1 to 3. The part before the dash is the order's id, so a
// change here must be made in StoreOrder and in the expected job rows too.
const char* const kTicketKeys[3] = {"D000007-1", "D000007-2", "D000007-3"};

// Runs a shell command and gives back its standard output. A command that cannot be started gives
// an empty text, and error output is not collected, so a missing tool shows up as a text that was
// not found.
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

// The sale screen, recording the progress it is told and what its bar and label then show.
class RecordingSaleDlg : public CTicketSaleDlg {
 public:
  // One progress message: phase and step are its two parameters. The other members are read from
  // the sale screen after it has handled the message, so they show the effect and not the state
  // before it.
  struct Seen {
    int phase, step, position;
    bool shown;
    std::string label;
  };
  std::vector<Seen> progress;
  // When false, the dialog's ready message is swallowed and the sale screen does not get to start
  // the request.
  bool answerReady = true;

 protected:
  // The base handler has to run first, since the bar and label are only worth reading once it has
  // updated them.
  LRESULT OnProgressSeen(WPARAM w, LPARAM l) {
    LRESULT r = OnPrintProgress(w, l);
    CString label;
    m_progressLabel.GetWindowText(label);
    progress.push_back({static_cast<int>(w), static_cast<int>(l), m_progress.GetPos(), m_progress.IsWindowVisible() != FALSE,
                        static_cast<LPCTSTR>(label)});
    return r;
  }
  LRESULT OnReadySeen(WPARAM w, LPARAM l) { return answerReady ? OnPrintReady(w, l) : 0; }
  DECLARE_MESSAGE_MAP()
};
// A derived class's message map is searched before its base's, so these entries take the two
// messages over. The handlers then call the base ones by hand, without which the sale screen would
// not react at all.
BEGIN_MESSAGE_MAP(RecordingSaleDlg, CTicketSaleDlg)
  ON_MESSAGE(WM_PRINT_PROGRESS, OnProgressSeen)
  ON_MESSAGE(WM_PRINT_READY, OnReadySeen)
END_MESSAGE_MAP()

// The print dialog, keeping what its grid printed before its window goes.
class CapturingPrintDlg : public CTicketPrintDlg {
 public:
  using CTicketPrintDlg::CTicketPrintDlg;
  std::vector<std::string> pages;

 protected:
  // OnReply does the printing, so the pages are read after it returns and while the grid's window
  // still exists. Once DoModal is over it is too late to ask the control. A run that printed
  // nothing through the grid has a count of 0 and adds no page.
  LRESULT OnReplyCaptured(WPARAM w, LPARAM l) {
    LRESULT r = OnReply(w, l);
    long count = GridCall(m_grid, 901);
    // The parameter list must describe exactly what follows it in InvokeHelper: one long, the
    // zero-based page index.
    static const BYTE kIndex[] = VTS_I4;
    for (long i = 0; i < count; ++i) {
      CString text;
      m_grid.InvokeHelper(902, DISPATCH_METHOD, VT_BSTR, &text, kIndex, i);
      pages.push_back(static_cast<LPCTSTR>(text));
    }
    return r;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CapturingPrintDlg, CTicketPrintDlg)
  ON_MESSAGE(WM_REQUEST_DONE, OnReplyCaptured)
END_MESSAGE_MAP()

class TicketPrintTest : public SaleTestInstall {
 protected:
  // This hides the base class's function of the same name, so the base setup is called by hand.
  // Registration is done once for the whole suite, and a test that undoes it has to put it back.
  static void SetUpTestSuite() {
    SaleTestInstall::SetUpTestSuite();
    for (const char* file : {CODEXEL_FILE, DEVICOR_FILE, TARGETOR_FILE}) ASSERT_EQ(S_OK, Export(file, "DllRegisterServer"));
  }
  // Calls an exported function without parameters, such as DllRegisterServer. An entry that is not
  // found gives E_FAIL, so the ASSERT at the call reports it.
  static HRESULT Export(const char* file, const char* name) {
    HMODULE library = LoadLibraryA(file);
    auto entry =
        reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, name)));
    return entry ? entry() : E_FAIL;
  }

  void SetUp() override {
    SaleTestInstall::SetUp();
    // The printer's output and the settings of both controls are directed into the test's own
    // folder. The dialog is only created later, in Print, so it meets these values. TearDown
    // removes them again.
    setenv("WINLAYER_PRINT_FOLDER", (root_ + "/printed").c_str(), 1);
    setenv("DEVICOR_SETTINGS", (root_ + "/devicor.ini").c_str(), 1);
    setenv("TARGETOR_SETTINGS", (root_ + "/targetor.ini").c_str(), 1);
    PrintMode("0");
    // Needs the server's database that the base SetUp has opened, and must come before any Print,
    // because the server looks the tickets up by key.
    StoreOrder();
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    sale_ = new RecordingSaleDlg;
    host_ = new CScrollHostDlg;
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, sale_, host_));
    host_->ShowWindow(SW_SHOW);
    // As many selected seats as the order has tickets. Their contents stay at the defaults.
    for (int i = 0; i < 3; ++i) sale_->m_selection.push_back(CSeatInfo());
  }
  // The host's window goes before its object is deleted, and the parent window last because it
  // contains the host.
  void TearDown() override {
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    for (const char* name : {"WINLAYER_PRINT_FOLDER", "DEVICOR_SETTINGS", "TARGETOR_SETTINGS"}) unsetenv(name);
    SaleTestInstall::TearDown();
  }

  // qnSetPrint.ini in the system folder; nullptr: no file.
  void PrintMode(const char* mode, const std::string& device = "") {
    std::string folder = WindowsFolder() + "/system32";
    fs::create_directories(folder);
    // Removing a file that is not there is no error, so this also works when no mode was written
    // before.
    if (!mode) {
      fs::remove(folder + "/" + kPrintSettingsFileName);
      return;
    }
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before a dialog can read it. It is rewritten whole, and nothing of an earlier mode remains.
    std::ofstream(folder + "/" + kPrintSettingsFileName)
        << "[" << kPrintSection << "]\r\n" << kPrintModeKey << "=" << mode << "\r\n" << kPrintDeviceKey << "=" << device << "\r\n";
  }
  // Replaces the whole file, so a setting such as FailTicket does not carry over into the next
  // case.
  void Device(const std::string& settings) { std::ofstream(root_ + "/devicor.ini") << settings; }

  // An order of three sold tickets of the stalls, as the checkout stores it.
  void StoreOrder() {
    // The tables may exist already, hence IF NOT EXISTS. The rows below use plain inserts into
    // primary keys, so StoreOrder can run only once on a database.
    Sql("CREATE TABLE IF NOT EXISTS checkout_orders(id TEXT PRIMARY KEY, operator TEXT, session TEXT, area TEXT,"
        " kind TEXT, type TEXT, percent TEXT, amount TEXT, option TEXT, expiry TEXT, buyer TEXT, buyers TEXT, made INTEGER)");
    Sql("CREATE TABLE IF NOT EXISTS checkout_tickets(key TEXT PRIMARY KEY, order_id TEXT, seq INTEGER, session TEXT,"
        " area TEXT, seat TEXT, price_area TEXT, row INTEGER, col INTEGER, type TEXT, price TEXT, bundle TEXT,"
        " hold TEXT, state TEXT, expires INTEGER)");
    // The amount is the three tickets together: 3 * 480 = 1440.00.
    Sql("INSERT INTO checkout_orders VALUES('D000007', 'demo', 'SES-1001', 'A01', 'print', 'T1', '100', '1440.00', '',"
        " '', '', '', 0)");
    // The numbers run in step: i = 1 gives D000007-2 with seq 2, seat A01-30-11, column 11 and
    // hold H2. Tickets() and ExpectedCode() count on the same columns and holds.
    for (int i = 0; i < 3; ++i)
      Sql("INSERT INTO checkout_tickets VALUES('" + std::string(kTicketKeys[i]) + "', 'D000007', " + std::to_string(i + 1) +
          ", 'SES-1001', 'A01', 'A01-30-" + std::to_string(10 + i) + "', 'P3', 30, " + std::to_string(10 + i) +
          ", 'T1', '480', '0', 'H" + std::to_string(i + 1) + "', 'sold', 0)");
  }
  // Joins the columns with "|" and ends each row with a newline, so a single count reads "2\n".
  // NULL becomes an empty text. A statement that cannot be prepared gives an empty result, and
  // finalizing its null handle does nothing.
  std::string Query(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(server_->Database().Handle(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
          const unsigned char* text = sqlite3_column_text(statement, c);
          out += (c ? "|" : "") + std::string(text ? reinterpret_cast<const char*>(text) : "");
        }
        out += "\n";
      }
    }
    sqlite3_finalize(statement);
    return out;
  }

  // What the sale screen would hand to the dialog for the stored order. Positions matter, not
  // names: for i = 0, field 5 is "10号", field 7 the bare "10", field 8 the price and field 14 the
  // hold "H1". Seat and hold must match the rows of StoreOrder.
  static CTicketPrintList Tickets() {
    CTicketPrintList tickets;
    for (int i = 0; i < 3; ++i) {
      CTicketPrintInfo t;
      const std::string seat = std::to_string(10 + i);
      const std::string fields[15] = {"天鹅湖", "大剧院", "SES-1001", "池座", "池座30排", seat + "号", "1F", seat, "480",
                                      "乙等说明", "乙等", "", "", "", "H" + std::to_string(i + 1)};
      for (int f = 0; f < 15; ++f) t.field[f] = fields[f];
      tickets.push_back(t);
    }
    return tickets;
  }

  // Copies of what a run left behind, since the dialog itself is gone when Print returns.
  struct Run {
    int result = 0;
    std::vector<bool> printed;
    std::vector<std::string> pages;
  };
  // Runs the dialog to its end once and collects the outcome. An empty key list stands for all
  // three keys, so a run without any key cannot be asked for this way. The handOver flag reaches
  // the dialog through the sale screen, and the progress is cleared so that it belongs to this run
  // alone.
  Run Print(BYTE handOver = 0, CTicketPrintList tickets = Tickets(), std::list<std::string> keys = {}) {
    if (keys.empty()) keys.assign(std::begin(kTicketKeys), std::end(kTicketKeys));
    sale_->progress.clear();
    sale_->m_extrasChecked = handOver;
    CapturingPrintDlg dialog(sale_);
    dialog.m_tickets = tickets;
    dialog.m_orderKeys = keys;
    dialog.m_areaKey = "A01";
    dialog.m_areaText = "东区 & <一层>";
    Run run;
    run.result = static_cast<int>(dialog.DoModal());
    winlayer::PumpPending();  // what the dialog posted last
    run.printed = dialog.Printed();
    run.pages = dialog.pages;
    return run;
  }
  // The codes the server's job values give (its key read back from its own table).
  std::string ExpectedCode(int ticket, const std::string& price) {
    std::string key = Query("SELECT key FROM print_code_keys WHERE session = 'SES-1001'");
    // Query ends the row with a newline, which must not become part of the HMAC key.
    key.pop_back();
    std::string day = Query("SELECT day FROM sale_sessions WHERE key = 'SES-1001'");
    std::string digits;
    // Keeping digits only drops the separators and Query's newline together: a day written
    // 2030-01-02 would become 20300102.
    for (char c : day)
      if (c >= '0' && c <= '9') digits += c;
    // For ticket 2 at price 480 this gives T00000702|SES-1001*<day>*01*A01*11|480. The last
    // starred part is the column: tickets count from 1 and columns start at 10, hence 9 + ticket.
    std::string base = "T0000070" + std::to_string(ticket) + "|SES-1001*" + digits + "*01*A01*" +
                       std::to_string(9 + ticket) + "|" + price;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(base.data()),
         base.size(), digest, &length);
    // Eight hex digits, from the first four of the digest's 32 bytes, and the closing null.
    char tail[9];
    std::snprintf(tail, sizeof tail, "%02X%02X%02X%02X", digest[0], digest[1], digest[2], digest[3]);
    return base + "|" + tail;
  }
  std::vector<fs::path> Pdfs() {
    std::vector<fs::path> found;
    // The folder may not exist before something has been printed, and directory_iterator would
    // throw on a missing one.
    if (fs::exists(root_ + "/printed"))
      for (const auto& e : fs::directory_iterator(root_ + "/printed"))
        if (e.path().extension() == ".pdf") found.push_back(e.path());
    return found;
  }
  std::vector<std::pair<int, int>> Progress() {
    std::vector<std::pair<int, int>> seen;
    for (const auto& p : sale_->progress) seen.push_back({p.phase, p.step});
    return seen;
  }
  using Steps = std::vector<std::pair<int, int>>;
  // The first number is the ticket being printed, the second the advance per ticket: 1000 / 3 =
  // 333, rounded down. Phase 4 is one past the last ticket, and (0, 0) ends the run. A run that is
  // broken off lacks that last pair.
  const Steps kFullRun = {{1, 0}, {1, 333}, {2, 333}, {3, 333}, {4, 333}, {0, 0}};

  CDialog parent_{kParentTemplate};
  RecordingSaleDlg* sale_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

// Two runs on one order: the first checks texts, codes, progress and the kept job in full, the
// second only what the hand-over flag changes.
TEST_F(TicketPrintTest, GridModePrintsEveryTicketWithItsOwnTextsAndCode) {
  Run run = Print();
  EXPECT_EQ(IDOK, run.result);
  EXPECT_EQ(std::vector<bool>(3, true), run.printed);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(kFullRun, Progress());
  // The sale screen's bar and label along the run: the ticket being printed, then all hidden.
  ASSERT_EQ(6u, sale_->progress.size());
  EXPECT_EQ(kPrintStartText, sale_->progress[0].label);
  EXPECT_TRUE(sale_->progress[0].shown);
  EXPECT_EQ("正在打印第 1 张，共 3 张", sale_->progress[1].label);
  EXPECT_EQ(333, sale_->progress[1].position);
  EXPECT_EQ("正在打印第 3 张，共 3 张", sale_->progress[3].label);
  // Phase 4 lies past the third ticket, so there is no ticket left to name.
  EXPECT_EQ("", sale_->progress[4].label);
  EXPECT_EQ(1000, sale_->progress[4].position);  // 333 four times: the bar keeps to its range
  EXPECT_FALSE(sale_->progress[5].shown);
  ASSERT_EQ(3u, run.pages.size());
  for (int i = 0; i < 3; ++i) {
    const std::string& page = run.pages[i];
    // Each text must be a line of its own: the newlines around it keep "1F" from matching inside a
    // longer line. The newline put before the page lets its first line match as well.
    for (const std::string& line : {std::string("天鹅湖"), std::string("池座"), std::string("池座30排"),
                                    std::to_string(10 + i) + "号", std::string("1F"),
                                    std::string("票价：480元"), std::string("乙等"), std::string("东区 & <一层>"),
                                    "No. T0000070" + std::to_string(i + 1), std::string(kTicketKeys[i]), std::string("票务中心")})
      EXPECT_TRUE(Has("\n" + page, "\n" + line + "\n")) << line << " on page " << i + 1 << ":\n" << page;
    // Its own code, once: nothing inserted for the ticket before is printed again.
    EXPECT_TRUE(Has(page, "\n" + ExpectedCode(i + 1, "480") + "\n")) << page;
    // A code holds four stars, between session, day, 01, area and column, and no other text on the
    // page has one. Four stars make 1, while a code left over from the ticket before would make
    // eight and so 2.
    EXPECT_EQ(1, std::count(page.begin(), page.end(), '*') / 4) << page;
  }
  // The server ends each key in the list with a comma, the last one too.
  EXPECT_EQ("D000007|grid|D000007-1,D000007-2,D000007-3,|demo\n",
            Query("SELECT order_id, mode, tickets, operator FROM print_jobs"));
  // The page as printed: the picture is drawn at its place.
  std::string pagePng = winlayer::DataFolder() + "/printers/default/page-0001.png";
  // Cuts a 48 by 48 square at 346, 44 out of the page and prints 1 if its darkest pixel is below
  // half brightness. An empty, white place would give 0.
  EXPECT_TRUE(Has(Output("convert '" + pagePng + "' -crop 48x48+346+44 +repage -format '%[fx:minima<0.5]' info:"), "1"));
  fs::create_directories(SALE_SCREENSHOT_DIR);
  // The copy may exist from an earlier run, and without the overwrite option copy_file would
  // throw.
  fs::copy_file(pagePng,
                std::string(SALE_SCREENSHOT_DIR) + "/ticket-grid-page.png", fs::copy_options::overwrite_existing);

  // With the hand-over flag the price is blank, and the code still carries it.
  run = Print(1);
  EXPECT_EQ(IDOK, run.result);
  ASSERT_EQ(3u, run.pages.size());
  EXPECT_FALSE(Has(run.pages[1], "票价")) << run.pages[1];
  EXPECT_TRUE(Has(run.pages[1], "\n" + ExpectedCode(2, "480") + "\n")) << run.pages[1];
  // Both runs used the same database, so the job of the first is counted too.
  EXPECT_EQ("2\n", Query("SELECT COUNT(*) FROM print_jobs WHERE mode = 'grid'"));
}

// Prints once upright with the hand-over flag and once turned without it, so that both page sizes
// and both price rules are seen in the PDF.
TEST_F(TicketPrintTest, DeviceModePrintsAPdfPageATicket) {
  PrintMode("10000");
  Run run = Print(1);
  EXPECT_EQ(IDOK, run.result);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(kFullRun, Progress());
  EXPECT_TRUE(run.pages.empty());  // nothing went through the grid
  std::vector<fs::path> pdfs = Pdfs();
  // One document for the whole order, not one per ticket. The three tickets are its pages.
  ASSERT_EQ(1u, pdfs.size());
  std::string info = Output("pdfinfo '" + pdfs[0].string() + "'");
  // The spaces are pdfinfo's own column layout and have to match exactly.
  EXPECT_TRUE(Has(info, "Pages:           3")) << info;
  // PDF sizes are in points, 72 to the inch: 90 / 25.4 * 72 = 255.118 and 50 / 25.4 * 72 =
  // 141.732.
  EXPECT_TRUE(Has(info, "255.118 x 141.732")) << info;  // 90 x 50 mm as set up, mode N
  for (int i = 0; i < 3; ++i) {
    // First and last page are the same, so a text found here is on this ticket's page and not on a
    // neighbour's.
    std::string page = Output("pdftotext -f " + std::to_string(i + 1) + " -l " + std::to_string(i + 1) + " '" +
                              pdfs[0].string() + "' -");
    for (const std::string& text : {std::string("天鹅湖"), std::string("池座"), std::to_string(10 + i) + "号",
                                    "No. T0000070" + std::to_string(i + 1), std::string(kTicketKeys[i]),
                                    std::string("东区 & <一层>")})
      EXPECT_TRUE(Has(page, text)) << text << " on page " << i + 1 << ":\n" << page;
    EXPECT_FALSE(Has(page, "票价")) << page;  // the hand-over flag leaves the price out
    EXPECT_TRUE(Has(page, ExpectedCode(i + 1, "480"))) << page;
  }
  fs::create_directories(SALE_SCREENSHOT_DIR);
  fs::copy_file(pdfs[0], std::string(SALE_SCREENSHOT_DIR) + "/ticket-device.pdf", fs::copy_options::overwrite_existing);
  // The text's length less its length without commas is the number of commas. With one after each
  // key that is the number of tickets, 3.
  EXPECT_EQ("D000007|device|3\n",
            Query("SELECT order_id, mode, length(tickets) - length(replace(tickets, ',', '')) FROM print_jobs"));

  // Above 10000 the device prints turned pages; the price is there without the flag.
  PrintMode("10001");
  // Takes away the first run's document, so that the single file found next is the turned one.
  fs::remove_all(root_ + "/printed");
  run = Print(0);
  EXPECT_EQ(IDOK, run.result);
  pdfs = Pdfs();
  ASSERT_EQ(1u, pdfs.size());
  // Width and height have changed places against the first run.
  EXPECT_TRUE(Has(Output("pdfinfo '" + pdfs[0].string() + "'"), "141.732 x 255.118"));
  EXPECT_TRUE(Has(Output("pdftotext -l 1 '" + pdfs[0].string() + "' -"), "票价：480元"));
}

// Shows where the modes divide: up to 9999 is grid, from 10000 device, and a negative, empty or
// absent value is no mode at all, which ends the dialog before it asks the server for anything.
TEST_F(TicketPrintTest, ThePrintModeDecidesWhatIsAskedFor) {
  struct Case {
    const char* mode;  // nullptr: no settings file
    int result;
    size_t grid, device;  // requests of each path
    const char* message;
  } cases[] = {
      {"abc", IDOK, 1, 0, nullptr},  // no digits: grid mode
      {"9999", IDOK, 1, 0, nullptr},
      {"10000", IDOK, 0, 1, nullptr},
      {"-1", IDCANCEL, 0, 0, kMsgNoPrintMode},
      {"", IDCANCEL, 0, 0, kMsgNoPrintMode},
      {nullptr, IDCANCEL, 0, 0, kMsgNoPrintMode},
  };
  // The server counts over the whole test, so the expected numbers are summed up too. After the
  // first three cases they stand at 2 and 1, and the last three must leave them there.
  size_t grid = 0, device = 0;
  for (const Case& c : cases) {
    PrintMode(c.mode);
    messages_.clear();
    Run run = Print();
    EXPECT_EQ(c.result, run.result) << (c.mode ? c.mode : "no file");
    grid += c.grid;
    device += c.device;
    EXPECT_EQ(grid, server_->RequestCount(kPrintPathGrid)) << (c.mode ? c.mode : "no file");
    EXPECT_EQ(device, server_->RequestCount(kPrintPathDevice)) << (c.mode ? c.mode : "no file");
    // Comparing the whole list also proves that a successful run showed no message.
    EXPECT_EQ(c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{}, messages_);
    if (c.result != IDOK) {
      EXPECT_TRUE(sale_->progress.empty());
    }
  }
}

// After a ticket fails, the answer decides: with Cancel ticket 3 is still printed, with OK the run
// stops there. A setup failure answered with Cancel prints all three. Where opening or the status
// query fails, nothing is printed.
TEST_F(TicketPrintTest, DeviceFailuresStopOrGoOnAsTheOperatorAnswers) {
  PrintMode("10000");
  struct Case {
    const char* settings;
    int answer;
    std::vector<bool> printed;
    bool finished;  // the last progress message (0, 0) came
    const char* message;
  } cases[] = {
      {"[Device]\nFailTicket=2\nMessage=卡纸\n", IDCANCEL, {true, false, true}, true, kMsgDevicePrintFailed},
      {"[Device]\nFailTicket=2\nMessage=卡纸\n", IDOK, {true, false, false}, false, kMsgDevicePrintFailed},
      {"[Device]\nFail=open\nMessage=没有连接\n", IDOK, {false, false, false}, false, kMsgDeviceOpenFailed},
      {"[Device]\nFail=query\n", IDOK, {false, false, false}, false, kMsgDeviceStatusFailed},
      {"[Device]\nFail=setup\n", IDCANCEL, {true, true, true}, true, kMsgDeviceSetupFailed},
      {"[Device]\nSilent=1\n", IDOK, {true, true, true}, true, nullptr},  // an empty status is success
  };
  for (const Case& c : cases) {
    Device(c.settings);
    messages_.clear();
    messageAnswer_ = c.answer;
    Run run = Print();
    EXPECT_EQ(c.printed, run.printed) << c.settings;
    bool all = c.printed == std::vector<bool>(3, true);
    // One unprinted ticket is enough for IDABORT, even when the run went on to its end as in the
    // first case.
    EXPECT_EQ(all ? IDOK : IDABORT, run.result) << c.settings;
    // A run that failed on opening has no progress at all. The emptiness test comes first because
    // back() must not be called on an empty vector.
    EXPECT_EQ(c.finished, !sale_->progress.empty() && sale_->progress.back().phase == 0) << c.settings;
    if (c.message) {
      ASSERT_EQ(1u, messages_.size()) << c.settings;
      // The fixed text has to stand at the very start. What the device reported may follow it.
      EXPECT_EQ(0u, messages_[0].find(c.message)) << messages_[0];
      EXPECT_FALSE(Has(messages_[0], "1")) << "the status's failure mark is not shown: " << messages_[0];
    } else {
      EXPECT_TRUE(messages_.empty()) << c.settings;
    }
  }
  // Nothing was printed where the device could not be opened: no progress at all.
  Device("[Device]\nFail=open\n");
  Print();
  EXPECT_TRUE(sale_->progress.empty());
}

// A list with fewer entries than tickets, whether the operator's keys or the server's numbers,
// must stop the run before its first page. A list that merely lacks its closing separator still
// counts three entries and prints.
TEST_F(TicketPrintTest, ListsShortOfATicketPrintNothingAndAMissingLastSeparatorLosesNoTicket) {
  struct Case {
    const char* mode;
    const char* setting;     // print_settings of the server
    size_t keys;             // order keys handed over
    bool printed;
  } cases[] = {
      {"0", "numbers_short", 3, false},
      {"10000", "numbers_short", 3, false},
      {"0", "", 2, false},
      {"10000", "", 2, false},
      {"0", "numbers_unterminated", 3, true},
      {"10000", "numbers_unterminated", 3, true},
  };
  for (const Case& c : cases) {
    PrintMode(c.mode);
    // Sets every switch back first, so that a case does not run with the one before it still on.
    // An empty setting name leaves them all off.
    Sql("UPDATE print_settings SET value = '0'");
    if (*c.setting) Sql(std::string("UPDATE print_settings SET value = '1' WHERE name = '") + c.setting + "'");
    messages_.clear();
    // The first c.keys of the three keys. The tickets stay at three, so 2 makes the key list one
    // short.
    std::list<std::string> keys(std::begin(kTicketKeys), std::begin(kTicketKeys) + c.keys);
    Run run = Print(0, Tickets(), keys);
    std::string what = std::string(c.mode) + " " + c.setting + " " + std::to_string(c.keys);
    EXPECT_EQ(c.printed ? IDOK : IDABORT, run.result) << what;
    EXPECT_EQ(std::vector<bool>(3, c.printed), run.printed) << what;
    if (c.printed) {
      EXPECT_TRUE(messages_.empty()) << what;
      continue;
    }
    // Told before the first ticket: no page, no progress.
    ASSERT_EQ(1u, messages_.size()) << what;
    // The message names the list that is short: two keys handed over point to the keys, and with
    // all three keys it is the server's numbers.
    EXPECT_TRUE(Has(messages_[0], c.keys < 3 ? "票号 只有 2 项，共 3 张票" : "票序号 只有 2 项，共 3 张票")) << messages_[0];
    EXPECT_TRUE(run.pages.empty()) << what;
    EXPECT_TRUE(sale_->progress.empty()) << what;
  }
}

// Four ways to get no page: a refusal by the server, a reply that comes too late, a request that
// is not started and an empty ticket list.
TEST_F(TicketPrintTest, WhatTheServerRefusesOrNeverAnswersPrintsNothing) {
  // Tickets the operator did not sell, or only reserved.
  Sql("UPDATE checkout_tickets SET state = 'reserved' WHERE key = 'D000007-3'");
  Run run = Print();
  EXPECT_EQ(IDABORT, run.result);
  EXPECT_TRUE(run.pages.empty());
  ASSERT_EQ(1u, messages_.size());
  EXPECT_TRUE(Has(messages_[0], kMsgPrintReplyUnusable) && Has(messages_[0], "不能打印")) << messages_[0];
  // A refused order must not leave a print job behind.
  EXPECT_EQ("0\n", Query("SELECT COUNT(*) FROM print_jobs"));

  // A server that does not answer within the exchange's limit: the engine gives up.
  HttpSettings saved = GetHttpSettings(), quick = saved;
  // Well below the 3000 ms the reply is held back, so the request is bound to run out of time.
  // These settings hold beyond this dialog and are put back further down.
  quick.requestTimeoutMs = 400;
  quick.connectTimeoutMs = 400;
  SetHttpSettings(quick);
  server_->DelayReplies(kPrintPathGrid, 3000);
  messages_.clear();
  run = Print();
  EXPECT_EQ(IDABORT, run.result);
  server_->DelayReplies(kPrintPathGrid, 0);

  // An owner that never has the request sent: the dialog gives up after the limit itself.
  sale_->answerReady = false;
  auto started = std::chrono::steady_clock::now();
  run = Print();
  EXPECT_EQ(IDABORT, run.result);
  // Three seconds of slack on top of the dialog's own limit, for opening and closing it on a slow
  // machine.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(CTicketPrintDlg::ReplyLimitMs() + 3000));
  // The list was last cleared before the delayed run, so this one entry has to account for both
  // runs.
  EXPECT_EQ(std::vector<std::string>{kMsgPrintNoReply}, messages_);
  SetHttpSettings(saved);
  sale_->answerReady = true;

  // An empty ticket list asks for nothing.
  size_t before = server_->RequestCount(kPrintPathGrid);
  messages_.clear();
  run = Print(0, CTicketPrintList());
  EXPECT_EQ(IDABORT, run.result);
  EXPECT_EQ(before, server_->RequestCount(kPrintPathGrid));
  EXPECT_TRUE(sale_->progress.empty());
}

TEST_F(TicketPrintTest, AControlThatIsNotRegisteredIsNamedAndNothingIsAskedFor) {
  ASSERT_EQ(S_OK, Export(DEVICOR_FILE, "DllUnregisterServer"));
  Run run = Print();
  // Registered again before anything is checked, because the other tests of the suite rely on it.
  // The mode is still grid from SetUp, so the device control is required even where it would not
  // print.
  ASSERT_EQ(S_OK, Export(DEVICOR_FILE, "DllRegisterServer"));
  EXPECT_EQ(IDABORT, run.result);
  EXPECT_EQ(std::vector<std::string>{std::string(kMsgControlMissing) + "票据打印机控件 Devicor"}, messages_);
  EXPECT_EQ(0u, server_->RequestCount(kPrintPathGrid));
  EXPECT_TRUE(sale_->progress.empty());
}

// What the dialog inserts into the template is escaped: a hostile template text stays a text.
TEST_F(TicketPrintTest, InsertedDocumentsCarryTheirTextsEscaped) {
  CTicketPrintDlg dialog(sale_);
  // Created modeless and not through DoModal, so that the insert methods can be called directly on
  // a live grid.
  ASSERT_TRUE(dialog.Create(kTicketPrintTemplate, sale_));
  // One item to begin with: what is inserted afterwards gets the indexes 1 and 2.
  ASSERT_TRUE(dialog.m_grid.LoadDocument("<gridoc><items><item x=\"1\" y=\"1\" value=\"a\"/></items></gridoc>"));
  // Put into the XML unescaped, this would close its attribute and element and add an item of its
  // own.
  dialog.m_codeText = "\"/><item value=\"injected\"/><item x=\"";
  ASSERT_TRUE(dialog.InsertCodeDocument("CODE&<1>\"", 5, 6, 4));
  dialog.m_imageText = "<票务中心>";
  ASSERT_TRUE(dialog.InsertImageDocument("skin\\login_logo.png", "7\"", "8", "D&1"));
  // A picture above the program folder is not inserted.
  EXPECT_TRUE(dialog.InsertImageDocument("..\\..\\etc\\passwd", "7", "8", "D1"));
  EXPECT_TRUE(dialog.InsertImageDocument("C:\\Windows\\x.png", "7", "8", "D1"));
  // Member 131 counts the items: the loaded one, the code and the first picture. The refused
  // pictures returned TRUE as well, so only this count shows that they were left out, and an
  // injected item would raise it too.
  ASSERT_EQ(3, GridCall(dialog.m_grid, 131));
  CGridItem code = dialog.m_grid.GetItem(1);
  // Reading the text back unchanged proves that it was escaped once and not twice.
  EXPECT_EQ(dialog.m_codeText, std::string(code.GetText()));
  EXPECT_EQ("CODE&<1>\"", std::string(code.GetAttribute("code")));
  CGridItem image = dialog.m_grid.GetItem(2);
  EXPECT_EQ("<票务中心>", std::string(image.GetText()));
  EXPECT_EQ("7\"", std::string(image.GetAttribute("x")));
  EXPECT_EQ("D&1", std::string(image.GetAttribute("key")));
  EXPECT_TRUE(Has(std::string(image.GetAttribute("src")), "skin\\login_logo.png"));
  dialog.DestroyWindow();
}

// A WM_QUIT met while pumping must reach the program's main loop. PumpMessages reports it with
// false and leaves one in the queue, with its exit code.
TEST_F(TicketPrintTest, PumpingMessagesKeepsTheQuitMessage) {
  CTicketPrintDlg dialog(sale_);
  ::PostMessageA(sale_->m_hWnd, WM_NULL, 0, 0);
  EXPECT_TRUE(dialog.PumpMessages());
  ::PostQuitMessage(3);
  EXPECT_FALSE(dialog.PumpMessages());
  MSG msg;
  // PM_REMOVE takes the quit message out again, or it would end the message loop of a later test.
  ASSERT_TRUE(::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(static_cast<UINT>(WM_QUIT), msg.message);
  EXPECT_EQ(3u, msg.wParam);
}

}  // namespace
