// The stand-in server's checkout over HTTP on loopback, with what a well-behaved client never
// sends: list items that try to carry a separator, another operator's or an expired hold, an
// amount or a price of the client's own, a quantity release without its number signs, bodies
// larger than the HTTP library takes by itself.
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "CheckoutProtocol.h"
#include "CheckoutService.h"
#include "FormEncode.h"
#include "SaleService.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"

namespace {

// Two operators are logged in so that holds can conflict. The server's clock is frozen and the
// sold seats are cleared, so whether a seat can be held depends on what the test itself did and
// not on demo data or elapsed time.
class CheckoutServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-checkout-XXXXXX";
    data_ = mkdtemp(pattern);
    std::ofstream(data_ + "/" + kDemoDataFileName)
        << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
        << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\nfunctions=10\n"
        << "[operator other]\npassword=other-pass\nname=O\nid=2\noffice=01\nfunctions=10\n";
    server_ = std::make_unique<standin::StandInServer>();
    standin::AddSaleService(*server_);
    standin::AddCheckoutService(*server_);
    ASSERT_TRUE(server_->Start(data_, 0)) << server_->Error();
    // With the clock frozen a hold expires when a test advances it, however slowly the test runs.
    server_->Clock().Freeze(std::time(nullptr));
    mine_ = Login("demo", "demo-pass");
    other_ = Login("other", "other-pass");
    // Login returns an empty cookie when no reply came. Stopping here keeps that from showing up
    // later as a puzzling refusal.
    ASSERT_FALSE(mine_.empty());
    ASSERT_FALSE(other_.empty());
    // No seat of the stalls sold: every seat below can be held.
    Sql("DELETE FROM sale_seats");
  }
  void TearDown() override {
    server_->Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
  std::string Login(const std::string& user, const std::string& password) {
    httplib::Client client("127.0.0.1", server_->Port());
    auto login = client.Post(kServerBasePath, std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix +
                                                  kMacField + "00",
                             "application/x-www-form-urlencoded");
    if (!login) return {};
    std::string header = login->get_header_value("Set-Cookie");
    return header.substr(0, header.find(';'));
  }
  // The cookie is a parameter because it decides which operator acts. Each call creates its own
  // client, so the racing threads below share no connection.
  std::string Post(const std::string& cookie, const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", server_->Port());
    httplib::Headers headers{{"Cookie", cookie}};
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    return result ? ServerBytesToText(result->body, CurrentServerCodePage()) : std::string("<no reply>");
  }
  // A failing ASSERT leaves this helper and not the test that called it, so the test carries on
  // with the failure recorded.
  void Sql(const std::string& statement) {
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(server_->Database().Handle(), statement.c_str(), nullptr, nullptr, nullptr)) << statement;
  }
  // Returns the first column of the first row as text. No row, a NULL and a statement that does
  // not prepare all give "", which differs from the "0" of a COUNT, so a mistyped query cannot
  // pass for an empty table.
  std::string One(const std::string& statement) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(server_->Database().Handle(), statement.c_str(), -1, &stmt, nullptr);
    std::string value;
    if (stmt && sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0))
      value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    // The value was copied into a std::string before this, because finalizing the statement
    // releases the column's text.
    sqlite3_finalize(stmt);
    return value;
  }
  // A seat-map checkout of the stalls' row 25 (乙等, P3) of SES-1001 in mode 1.
  std::string Checkout(const std::string& cookie, const std::vector<std::string>& seats, const std::string& mode = kFlagOn) {
    // Each seat is encoded on its own, so only the separators added here are bare. Count and total
    // both come from the size of the list and agree with it.
    std::string names;
    for (const std::string& seat : seats) names += (names.empty() ? "" : kListSep) + FormEncode(seat);
    return Post(cookie, kCheckoutSeatPath,
                std::string(kKeySession) + "SES-1001" + kKeyMode + mode + kKeyPriceKeys + "P3" + kKeyCounts +
                    std::to_string(seats.size()) + kKeySeatNames + names + kKeyTotal + std::to_string(seats.size()));
  }
  // Keys are returned in the order of the reply. A refused checkout yields an empty list, which is
  // why callers check the size before using the keys.
  static std::vector<std::string> HoldKeys(const std::string& reply) {
    std::vector<std::string> keys;
    std::regex key(std::string(kHoldKeyAttr) + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(reply.begin(), reply.end(), key); it != std::sregex_iterator(); ++it)
      keys.push_back((*it)[1]);
    return keys;
  }
  static std::string Join(const std::vector<std::string>& items, const char* separator) {
    std::string text;
    for (const std::string& item : items) text += (text.empty() ? "" : separator) + FormEncode(item);
    return text;
  }
  // An order of full-price (T1) tickets of row 25 as the checkout builds it, in mode 1.
  struct Order {
    std::vector<std::vector<std::string>> lines;
    std::string amount;
    std::string kind = kOrderKindPrint;
    std::string type = "T1";
    std::vector<std::string> holds;
    // Fields are joined within a line and the lines with another separator. The ticket count in
    // the summary is taken from lines, so a test that changes the lines keeps the count in step,
    // whereas amount has to be set by hand. The buyer fields stay empty.
    std::string Body() const {
      std::string items;
      for (const auto& line : lines) items += (items.empty() ? "" : kRecordSep) + Join(line, kFieldSep);
      const std::vector<std::string> summary = {type, "", "", std::to_string(lines.size()), amount, kFlagOff, "O1",
                                                "", "", "", kFlagOff, "", kFlagOn};
      return std::string(kKeySession) + "SES-1001" + kKeyOrderItems + items + kKeyOrderSummary + Join(summary, kFieldSep) +
             "&" + kFormOrderKind + "=" + kind + kKeyBuyer + kKeyBuyerList + kKeyHoldKeys + Join(holds, kRecordSep);
    }
  };

  std::string data_;
  std::string mine_, other_;
  std::unique_ptr<standin::StandInServer> server_;
};

TEST_F(CheckoutServiceTest, ListItemsAreSplitBeforeTheyAreDecodedSoNoTextAddsAnItemOrAField) {
  // Two seats inside one encoded item are one seat key that does not exist.
  std::string reply = Checkout(mine_, {"A01-25-10,A01-25-11"});
  // The comma inside the item is encoded, so splitting first leaves one key,
  // "A01-25-10,A01-25-11", and no such seat exists. Decoding first would have made two valid seats
  // of it.
  EXPECT_NE(std::string::npos, reply.find("不存在")) << reply;
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_holds"));
  // A line field that carries the separators is one field: the line is short and refused.
  std::vector<std::string> keys = HoldKeys(Checkout(mine_, {"A01-25-10"}));
  ASSERT_EQ(1u, keys.size());
  Order order;
  // After encoding, the bars belong to the first field, so the line has two fields where four are
  // required.
  order.lines = {{"A01-25-10|P3|480.00", kFlagOff}};
  order.amount = "480.00";
  order.holds = keys;
  EXPECT_NE(std::string::npos, Post(mine_, kOrderPathSeats, order.Body()).find(kOrderErrorOpen));
  // The same hold now serves a properly split line, which shows that the refused order did not use
  // it up.
  order.lines = {{"A01-25-10", "P3", "480.00", kFlagOff}};
  reply = Post(mine_, kOrderPathSeats, order.Body());
  EXPECT_EQ(std::string::npos, reply.find(kOrderErrorOpen)) << reply;
  EXPECT_EQ("1", One("SELECT COUNT(*) FROM checkout_tickets"));
}

TEST_F(CheckoutServiceTest, AnotherOperatorsHoldRefusesTheSeatUntilTheServersClockIsPastIt) {
  ASSERT_EQ(1u, HoldKeys(Checkout(other_, {"A01-25-12"})).size());
  // One of the two seats is free. The refusal covers both, so the demo operator must end up
  // without a hold on 25-13 as well.
  std::string refused = Checkout(mine_, {"A01-25-12", "A01-25-13"});
  EXPECT_NE(std::string::npos, refused.find("已被其他售票员锁定")) << refused;
  EXPECT_NE(std::string::npos, refused.find(kReloadMarker));
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_holds WHERE operator = 'demo'"));
  // The operator's own hold gives way to his next checkout of the seat.
  ASSERT_EQ(1u, HoldKeys(Checkout(other_, {"A01-25-12"})).size());
  // The second checkout replaced the operator's earlier hold and did not add another.
  EXPECT_EQ("1", One("SELECT COUNT(*) FROM checkout_holds"));
  // Held for 300 seconds of the server's clock.
  server_->Clock().Advance(299);
  EXPECT_NE(std::string::npos, Checkout(mine_, {"A01-25-12"}).find("已被其他售票员锁定"));
  // At 299 seconds the seat was still refused. This second makes it exactly 300, and at that
  // moment the hold no longer counts.
  server_->Clock().Advance(1);
  EXPECT_EQ(1u, HoldKeys(Checkout(mine_, {"A01-25-12"})).size());
}

TEST_F(CheckoutServiceTest, AnOrderIsTakenOnlyForTheOperatorsUnexpiredHoldsAtTheServersOwnPrices) {
  std::vector<std::string> keys = HoldKeys(Checkout(mine_, {"A01-25-20", "A01-25-21"}));
  ASSERT_EQ(2u, keys.size());
  // The order all cases start from: two seats at 480.00 make 960.00, with one hold key for each
  // seat.
  Order good;
  good.lines = {{"A01-25-20", "P3", "480.00", kFlagOff}, {"A01-25-21", "P3", "480.00", kFlagOff}};
  good.amount = "960.00";
  good.holds = keys;
  struct Case {
    const char* what;
    Order order;
    std::string cookie;
  };
  std::vector<Case> cases;
  // Copies the good order and changes one thing, so a refusal can be traced to that change.
  // Without a cookie argument the case is sent by the operator who owns the holds.
  auto with = [&](const char* what, auto change, const std::string& cookie = std::string()) {
    Order o = good;
    change(o);
    cases.push_back({what, o, cookie.empty() ? mine_ : cookie});
  };
  with("an amount of the client's own", [](Order& o) { o.amount = "961.00"; });
  // The line price drops to 479.00 while the amount stays at the correct 960.00, so checking the
  // amount alone would not notice it.
  with("a price of the client's own", [](Order& o) { o.lines[1][2] = "479.00"; });
  with("a bundle flag of the client's own", [](Order& o) { o.lines[0][3] = kFlagOn; });
  with("a seat without its hold", [](Order& o) { o.holds.pop_back(); });
  // Both hold keys are still sent, but the two lines name the same seat.
  with("a seat ordered twice", [](Order& o) { o.lines[1] = o.lines[0]; });
  with("the wrong price-area key", [](Order& o) { o.lines[0][1] = "P2"; });
  with("a reservation of seats held for a sale", [](Order& o) { o.kind = kOrderKindReserve; });
  with("a type without a price for the seats", [](Order& o) { o.type = "T9"; });
  // The order itself is unchanged; only the sender differs.
  with("another operator's holds", [](Order&) {}, other_);
  for (const Case& c : cases) {
    std::string reply = Post(c.cookie, kOrderPathSeats, c.order.Body());
    EXPECT_NE(std::string::npos, reply.find(kOrderErrorOpen)) << c.what << ": " << reply;
  }
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_orders"));
  // Refused orders leave the holds in place, so the operator could correct the order and send it
  // again.
  EXPECT_EQ("2", One("SELECT COUNT(*) FROM checkout_holds"));
  // Past the hold the order comes too late.
  server_->Clock().Advance(301);
  EXPECT_NE(std::string::npos, Post(mine_, kOrderPathSeats, good.Body()).find(kOrderErrorOpen));
  // In time it is stored with its tickets, the seats sold, and answered with its keys.
  good.holds = HoldKeys(Checkout(mine_, {"A01-25-20", "A01-25-21"}));
  // The holds were taken again just before, since the old ones had expired. The order is the good
  // one with these new keys.
  std::string reply = Post(mine_, kOrderPathSeats, good.Body());
  ASSERT_EQ(std::string::npos, reply.find(kOrderErrorOpen)) << reply;
  // The number is the first of its series, so the refused orders before it did not use any up.
  EXPECT_NE(std::string::npos, reply.find(kOrderItemOpen + std::string("D000001-1") + kOrderItemClose));
  EXPECT_NE(std::string::npos, reply.find(kMapDocOpen));
  EXPECT_EQ("2", One("SELECT COUNT(*) FROM checkout_tickets WHERE order_id = 'D000001' AND state = 'sold'"));
  // Taking the order moves the seats from held to sold: two tickets, two rows in sale_seats and no
  // holds left.
  EXPECT_EQ("2", One("SELECT COUNT(*) FROM sale_seats WHERE session = 'SES-1001' AND row = 25 AND col IN (20, 21)"));
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_holds"));
  // Sold seats are refused to the next checkout.
  EXPECT_NE(std::string::npos, Checkout(other_, {"A01-25-20"}).find("已售出"));
}

TEST_F(CheckoutServiceTest, AQuantityReleaseReadsItsHoldKeysWithNumberSigns) {
  // The item count is the sum of the quantities, 2 of P7 and 1 of P8. The server names each ticket
  // by area, category and running number, such as A03-P8-1, and gives each its own hold.
  std::string reply = Post(mine_, kCheckoutQuantityPath,
                           std::string(kKeySession) + "SES-1001" + kKeyMode + kFlagOn + kKeyArea + "A03" + kKeyItemCount + "3" +
                               kKeyQuantities + "P7" + kQuantityJoin + "2" + kPieceSep + "P8" + kQuantityJoin + "1");
  std::vector<std::string> keys = HoldKeys(reply);
  ASSERT_EQ(3u, keys.size()) << reply;
  EXPECT_NE(std::string::npos, reply.find("A03-P8-1"));
  EXPECT_NE(std::string::npos, keys[0].find(kQuantityKeyMark));
  // Sends the release with the mark inside each key replaced by the given character. It works on a
  // copy, so the second call starts from the keys as the server issued them.
  auto release = [&](char mark) {
    std::vector<std::string> sent = keys;
    for (std::string& key : sent) std::replace(key.begin(), key.end(), kQuantityKeyMark, mark);
    Post(mine_, kReleasePathQuantity,
         std::string(kKeySession) + "SES-1001" + kKeySeatNames + Join({"A03-P7-1", "A03-P7-2", "A03-P8-1"}, kListSep) +
             kKeyHoldKeys + Join(sent, kListSep));
  };
  // Keys sent back exactly as received match nothing and all three holds stay. The next release
  // replaces the mark with kQuantityKeyMarkSent, and then they are removed.
  release(kQuantityKeyMark);
  EXPECT_EQ("3", One("SELECT COUNT(*) FROM checkout_holds"));
  release(kQuantityKeyMarkSent);
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_holds"));
  // More than is left is refused.
  reply = Post(mine_, kCheckoutQuantityPath,
               std::string(kKeySession) + "SES-1001" + kKeyMode + kFlagOn + kKeyArea + "A03" + kKeyItemCount + "17" +
                   kKeyQuantities + "P8" + kQuantityJoin + "17");
  // The hold on P8 was released above, so all 16 are available again and 17 is one too many.
  EXPECT_NE(std::string::npos, reply.find("只剩 16 张")) << reply;
}

TEST_F(CheckoutServiceTest, AThousandSeatCheckoutIsReadWholeAndTheSeatDetailListsItsHold) {
  std::vector<std::string> seats;
  for (int r = 1; r <= 46 && seats.size() < 1000; ++r)
    for (int c = 1; c <= 72 && seats.size() < 1000; ++c) {
      // Columns 19, 38 and 55 have no seats, and the corners of the first three rows are cut: row
      // 1 lacks three columns on each side, row 2 two and row 3 one. The first seat is therefore
      // A01-1-4, the one whose details are read below. Rows 1 to 14 give 954 seats, and row 15
      // supplies the last 46.
      if (c == 19 || c == 38 || c == 55 || (r <= 3 && (c <= 4 - r || c > 72 - (4 - r)))) continue;
      seats.push_back("A01-" + std::to_string(r) + "-" + std::to_string(c));
    }
  std::map<std::string, int> counts;
  std::string names;
  for (const std::string& seat : seats) {
    // Skips the four characters "A01-"; atoi then stops at the next hyphen, so "A01-15-7" gives
    // 15.
    int row = std::atoi(seat.c_str() + 4);
    // The price area follows from the row. Rows 1 to 8 give 540 seats in P1 and rows 9 to 15 the
    // other 460 in P2.
    ++counts[row < 9 ? "P1" : row < 21 ? "P2" : row < 35 ? "P3" : "P4"];
    names += (names.empty() ? "" : kListSep) + seat;
  }
  std::string keys, numbers;
  // The map is sorted by key and both lists are built in one pass, so each count stands at the
  // position of its price key.
  for (const auto& [key, n] : counts) {
    keys += (keys.empty() ? "" : kListSep) + key;
    numbers += (numbers.empty() ? "" : kListSep) + std::to_string(n);
  }
  std::string body = std::string(kKeySession) + "SES-1001" + kKeyMode + kFlagOn + kKeyPriceKeys + keys + kKeyCounts + numbers +
                     kKeySeatNames + names + kKeyTotal + "1000";
  // The body has to exceed the HTTP library's own limit for form bodies, or the test would not
  // show that large ones are read whole.
  ASSERT_GT(body.size(), 8192u);
  std::string reply = Post(mine_, kCheckoutSeatPath, body);
  EXPECT_EQ(1000u, HoldKeys(reply).size()) << reply.substr(0, 300);
  std::string detail = Post(mine_, kSeatDetailPath, std::string(kKeySession) + "SES-1001" + kKeySeat + "A01-1-4");
  EXPECT_EQ(0u, detail.find(kReplyPrologue));
  EXPECT_NE(std::string::npos, detail.find("<d what=\"锁定\"")) << detail;
  // One more than a thousand is refused.
  body = std::string(kKeySession) + "SES-1001" + kKeyMode + kFlagOn + kKeyPriceKeys + keys + kKeyCounts + numbers +
         kKeySeatNames + names + kListSep + "A01-46-70" + kKeyTotal + "1001";
  // The counts still add up to 1000 and the first thousand seats are held by the other operator,
  // yet the message is the one about the maximum. The size limit is therefore what gets reported.
  EXPECT_NE(std::string::npos, Post(other_, kCheckoutSeatPath, body).find("一次最多"));
}

// Requests that meet at the server at once: each is one transaction, so what the database ends
// with is what some one order of them gives.
TEST_F(CheckoutServiceTest, CheckoutsOrdersAndReleasesRacingEachOtherLeaveOneConsistentOutcome) {
  auto together = [](std::vector<std::function<void()>> jobs) {
    // Each thread counts itself in and spins until all have arrived, so the jobs start as close
    // together as possible. The threads refer to the jobs by reference, which holds because they
    // are all joined before the list goes away.
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (auto& job : jobs)
      threads.emplace_back([&ready, &job, n = static_cast<int>(jobs.size())] {
        ++ready;
        while (ready < n) std::this_thread::yield();
        job();
      });
    for (std::thread& thread : threads) thread.join();
  };
  // Two operators, four checkouts each, of rows of seats that overlap in two seats.
  std::vector<std::function<void()>> checkouts;
  for (int i = 0; i < 4; ++i) {
    checkouts.push_back([&] { Checkout(mine_, {"A01-25-30", "A01-25-31", "A01-25-32", "A01-25-33"}); });
    checkouts.push_back([&] { Checkout(other_, {"A01-25-32", "A01-25-33", "A01-25-34", "A01-25-35"}); });
  }
  together(checkouts);
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM (SELECT seat FROM checkout_holds GROUP BY seat HAVING COUNT(*) > 1)"));
  // The two sets share seats 32 and 33, so whoever commits first shuts the other out completely.
  // Repeated checkouts by the winner renew his own holds, which is why four remain and not
  // sixteen.
  EXPECT_EQ("1", One("SELECT COUNT(DISTINCT operator) FROM checkout_holds"));
  EXPECT_EQ("4", One("SELECT COUNT(*) FROM checkout_holds"));
  Sql("DELETE FROM checkout_holds");

  // The same order sent twice at once is taken once.
  Order order;
  order.lines = {{"A01-25-40", "P3", "480.00", kFlagOff}, {"A01-25-41", "P3", "480.00", kFlagOff}};
  order.amount = "960.00";
  order.holds = HoldKeys(Checkout(mine_, {"A01-25-40", "A01-25-41"}));
  ASSERT_EQ(2u, order.holds.size());
  std::string replies[2];
  together({[&] { replies[0] = Post(mine_, kOrderPathSeats, order.Body()); },
            [&] { replies[1] = Post(mine_, kOrderPathSeats, order.Body()); }});
  int taken = 0;
  // Each reply without an error marker adds 1. The order taken first uses up the holds, so its
  // twin finds none and must be refused.
  for (const std::string& reply : replies) taken += reply.find(kOrderErrorOpen) == std::string::npos;
  EXPECT_EQ(1, taken) << replies[0] << "\n" << replies[1];
  EXPECT_EQ("1", One("SELECT COUNT(*) FROM checkout_orders"));
  EXPECT_EQ("2", One("SELECT COUNT(*) FROM checkout_tickets"));

  // An order and the release of its seats at once: either the seats are sold and the release
  // finds nothing, or they are free and no order is stored; never an order for free seats.
  order.lines = {{"A01-25-44", "P3", "480.00", kFlagOff}};
  order.amount = "480.00";
  order.holds = HoldKeys(Checkout(mine_, {"A01-25-44"}));
  ASSERT_EQ(1u, order.holds.size());
  std::string orderReply;
  together({[&] { orderReply = Post(mine_, kOrderPathSeats, order.Body()); },
            [&] {
              Post(mine_, kReleasePathSeats,
                   std::string(kKeySession) + "SES-1001" + kKeySeatNames + "A01-25-44" + kKeyHoldKeys + Join(order.holds, kListSep));
            }});
  bool ordered = orderReply.find(kOrderErrorOpen) == std::string::npos;
  // One order is already stored from the step before, so the total is 2 if this one was taken and
  // 1 if the release came first.
  EXPECT_EQ(ordered ? "2" : "1", One("SELECT COUNT(*) FROM checkout_orders")) << orderReply;
  EXPECT_EQ(ordered ? "1" : "0", One("SELECT COUNT(*) FROM sale_seats WHERE session = 'SES-1001' AND row = 25 AND col = 44"));
  // No hold remains in either outcome: the order uses it up or the release removes it.
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_holds"));
}

}  // namespace
