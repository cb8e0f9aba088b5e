// The stand-in server's print-data requests over HTTP on loopback, with the demo operators and
// an order stored as the checkout stores it: only the tickets of one sold order of the operator,
// in the session and area asked for, each once, are answered (and kept as a print job); the
// list of order keys is cut before its items are decoded, so no key can add another.
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "CodePage.h"
#include "PrintProtocol.h"
#include "PrintService.h"
#include "SaleService.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "ServiceReplies.h"
#include "StandInTexts.h"

namespace {

// Starts a server on a temporary folder, logs two operators in and writes orders and tickets
// straight into the checkout tables, so no sale has to be played through first. Body builds a
// request, Post sends it under one operator's login cookie, and the reply text is checked for a
// print document or a message. Count then reads print_jobs through the server's own database
// handle. The server has to be running before the logins and the SQL, which need its port and its
// database.
class PrintServiceTest : public ::testing::Test {
 protected:
  // mkdtemp writes the folder's name over the six X's, so the pattern must be a writable array.
  // Port 0 leaves the choice of a free port to the system, which is why the clients ask Port() for
  // it.
  void SetUp() override {
    char pattern[] = "/tmp/standin-print-XXXXXX";
    data_ = mkdtemp(pattern);
    std::filesystem::copy_file(STANDIN_DEMO_DATA, data_ + "/" + kDemoDataFileName);
    standin::AddSaleService(server_);
    standin::AddPrintService(server_);
    ASSERT_TRUE(server_.Start(data_, 0)) << server_.Error();
    zhang_ = Login("zhangmin", "zm-2024-demo");
    li_ = Login("lihua", "lh-2024-demo");
    ASSERT_FALSE(zhang_.empty() || li_.empty());
    // The inserts below name no columns, so their values must follow this column order: 13 for an
    // order, 15 for a ticket.
    Sql("CREATE TABLE IF NOT EXISTS checkout_orders(id TEXT PRIMARY KEY, operator TEXT, session TEXT, area TEXT,"
        " kind TEXT, type TEXT, percent TEXT, amount TEXT, option TEXT, expiry TEXT, buyer TEXT, buyers TEXT, made INTEGER)");
    Sql("CREATE TABLE IF NOT EXISTS checkout_tickets(key TEXT PRIMARY KEY, order_id TEXT, seq INTEGER, session TEXT,"
        " area TEXT, seat TEXT, price_area TEXT, row INTEGER, col INTEGER, type TEXT, price TEXT, bundle TEXT,"
        " hold TEXT, state TEXT, expires INTEGER)");
    // Two orders of zhangmin (one only reserved) and one of lihua.
    Order("D000001", "zhangmin", "sold", 2);
    // The state goes into the ticket rows alone; checkout_orders has no column for it.
    Order("D000002", "zhangmin", "reserved", 1);
    Order("D000003", "lihua", "sold", 1);
    // A ticket whose own key holds a comma. It belongs to D000001, so zhangmin may print it and
    // lihua may not.
    Sql("INSERT INTO checkout_tickets VALUES('D,1', 'D000001', 9, 'SES-1001', 'A01', 'x', 'P3', 1, 1, 'T1', '1', '0',"
        " 'H', 'sold', 0)");
  }
  void TearDown() override {
    server_.Stop();
    std::filesystem::remove_all(data_);
  }
  void Sql(const std::string& statement) {
    char* error = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(server_.Database().Handle(), statement.c_str(), nullptr, nullptr, &error))
        << (error ? error : "") << statement;
    // SQLite allocates the message, so sqlite3_free must release it; after a success it is null,
    // which that call accepts.
    sqlite3_free(error);
  }
  // Ticket keys are the order's id, a dash and a number: two tickets for D000001 become D000001-1
  // and D000001-2, with seq and col 1 and 2.
  void Order(const std::string& id, const std::string& op, const std::string& state, int tickets) {
    Sql("INSERT INTO checkout_orders VALUES('" + id + "', '" + op + "', 'SES-1001', 'A01', 'print', 'T1', '100', '1',"
        " '', '', '', '', 0)");
    for (int i = 1; i <= tickets; ++i)
      Sql("INSERT INTO checkout_tickets VALUES('" + id + "-" + std::to_string(i) + "', '" + id + "', " + std::to_string(i) +
          ", 'SES-1001', 'A01', 'A01-1-" + std::to_string(i) + "', 'P3', 1, " + std::to_string(i) + ", 'T1', '480', '0',"
          " 'H', '" + state + "', 0)");
  }
  // Stays at -1 when the query can't be prepared or gives no row, so a broken query can't pass for
  // a count of 0.
  long long Count(const std::string& sql) {
    sqlite3_stmt* statement = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(server_.Database().Handle(), sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
      n = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return n;
  }
  // Keeps the part of Set-Cookie before the first semicolon, so "a=5; Path=/" gives "a=5". Without
  // a reply or that header the result is empty, which SetUp takes as a failed login.
  std::string Login(const std::string& user, const std::string& password) {
    httplib::Client client("127.0.0.1", server_.Port());
    auto reply = client.Post(kServerBasePath, std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix +
                                                  kMacField + "00",
                             "application/x-www-form-urlencoded");
    if (!reply) return {};
    std::string header = reply->get_header_value("Set-Cookie");
    return header.substr(0, header.find(';'));
  }
  // An empty cookie sends no Cookie header at all, which is how a test asks without a login.
  std::string Post(const char* path, const std::string& body, const std::string& cookie) {
    httplib::Client client("127.0.0.1", server_.Port());
    httplib::Headers headers;
    if (!cookie.empty()) headers.emplace("Cookie", cookie);
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    return result ? standin::DecodeText(result->body, standin::CodePage::kGbk) : std::string("<no reply>");
  }
  // The keys go in unencoded, so the test itself decides what is escaped: "D%2C1," is sent exactly
  // like that.
  static std::string Body(const std::string& area, const std::string& session, const std::string& keys) {
    return kKeyVenue + area + kKeySessionRef + session + kKeyOrderKeys + keys;
  }

  std::string data_;
  standin::StandInServer server_;
  std::string zhang_, li_;
};

TEST_F(PrintServiceTest, OnlyTheOperatorsSoldTicketsOfOneOrderArePrinted) {
  std::string grid = Post(kPrintPathGrid, Body("A01", "SES-1001", "D000001-1,D000001-2,"), zhang_);
  EXPECT_NE(std::string::npos, grid.find(kMapDocOpen)) << grid;
  EXPECT_NE(std::string::npos, grid.find("<numbers v=\"T00000101;;T00000102;;\"/>")) << grid;
  std::string device = Post(kPrintPathDevice, Body("A01", "SES-1001", "D000001-2,"), zhang_);
  EXPECT_NE(std::string::npos, device.find("<numbers t=\"T00000102;;\"/>")) << device;
  // A job is one row per request, not per ticket: two tickets for the grid and one for the device
  // make 2 rows.
  EXPECT_EQ(2, Count("SELECT COUNT(*) FROM print_jobs WHERE order_id = 'D000001' AND operator = 'zhangmin'"));
  EXPECT_EQ(1, Count("SELECT COUNT(*) FROM print_jobs WHERE mode = 'device' AND tickets = 'D000001-2,'"));

  struct Case {
    const char* what;
    std::string body;
    std::string cookie;
  } cases[] = {
      {"another operator's order", Body("A01", "SES-1001", "D000003-1,"), zhang_},
      {"a reserved order", Body("A01", "SES-1001", "D000002-1,"), zhang_},
      {"two orders at once", Body("A01", "SES-1001", "D000001-1,D000002-1,"), zhang_},
      {"a ticket twice", Body("A01", "SES-1001", "D000001-1,D000001-1,"), zhang_},
      {"another area", Body("A02", "SES-1001", "D000001-1,"), zhang_},
      {"another session", Body("A01", "SES-1002", "D000001-1,"), zhang_},
      {"an unknown ticket", Body("A01", "SES-1001", "D000009-1,"), zhang_},
      {"no tickets", Body("A01", "SES-1001", ""), zhang_},
      // An encoded separator stays inside its key: "D,1" is one key, the first order's.
      {"one key holding a comma, for someone else", Body("A01", "SES-1001", "D%2C1,"), li_},
  };
  for (const Case& c : cases) {
    std::string reply = Post(kPrintPathGrid, c.body, c.cookie);
    EXPECT_EQ(std::string::npos, reply.find(kMapDocOpen)) << c.what;
    EXPECT_EQ(0u, reply.find(kMessageOpenTag)) << c.what << ": " << reply;
  }
  // Still the two jobs from above, so no refused request left a row. The count must come before
  // the next request, which is answered with a document.
  EXPECT_EQ(2, Count("SELECT COUNT(*) FROM print_jobs"));
  // The body lihua was refused with works for the owner, so that refusal was about the operator
  // and not the key. Cut at its commas the list gives D%2C1, which decodes to D,1.
  EXPECT_NE(std::string::npos, Post(kPrintPathGrid, Body("A01", "SES-1001", "D%2C1,"), zhang_).find(kMapDocOpen));
  EXPECT_EQ(standin::kNotLoggedInText, Post(kPrintPathDevice, Body("A01", "SES-1001", "D000001-1,"), ""));
}

}  // namespace
