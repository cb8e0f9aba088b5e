// The stand-in server's seat-map service over HTTP on loopback, read with the client's own
// reply model: both map loads of the stalls, categories and levels kept per session in the
// database (the sale screen's map follows them), summary and export lists from the stored
// states, unknown seats and codes refused without a change, the quantities left of the boxes,
// and the price-level page of an area sold by quantity.
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "DemoHalls.h"
#include "FormEncode.h"
#include "MapData.h"
#include "MapProtocol.h"
#include "MapService.h"
#include "SaleService.h"
#include "SeatMapReply.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"

namespace {

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  size_t from = text.find(open);
  if (from == std::string::npos) return "<none>";
  from += open.size();
  size_t to = text.find(close, from);
  return to == std::string::npos ? "<none>" : text.substr(from, to - from);
}

// The search goes on one character after each hit, so overlapping hits count too; for "<cell "
// this makes no difference.
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The attribute of the cell at (row, column) in a cell document; "<none>" when absent.
std::string CellAttribute(const std::string& document, int row, int column, const std::string& name) {
  // The closing quote after the column belongs to the search text; without it, column 2 would also
  // match column 20.
  std::string head = "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(column) + "\"";
  size_t at = document.find(head);
  if (at == std::string::npos) return "<none>";
  // Cut at the end of this cell, so that an attribute it lacks is not picked up from the next one.
  // The space before the name below keeps a name from matching the tail of a longer one.
  std::string cell = document.substr(at, document.find("/>", at) - at);
  return Between(cell, " " + name + "=\"", "\"");
}

// Fixture with a temporary data directory and a server that can be stopped and started again on
// the same data. Replies are read with the client's reply model where it has a parser for them, so
// the tests check that both sides agree on the format.
class MapServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-map-XXXXXX";
    data_ = mkdtemp(pattern);
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // file is complete when StartServer runs. It holds one office, one function and one operator,
    // no halls.
    std::ofstream(data_ + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                     << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                     << "functions=10\n";
    StartServer();
  }
  void TearDown() override {
    // Stop first, then delete, so that the server does not lose its files while it runs.
    server_->Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
  // Called by SetUp and once more by the restart test. It returns nothing because ASSERT macros
  // need a void function; when one fails, only this helper is left, not the test that called it.
  void StartServer() {
    // The new object is built before the old one is destroyed, so a caller that restarts has to
    // stop the running server first.
    server_ = std::make_unique<standin::StandInServer>();
    standin::AddSaleService(*server_);
    standin::AddMapService(*server_);
    ASSERT_TRUE(server_->Start(data_, 0)) << server_->Error();
    httplib::Client client("127.0.0.1", server_->Port());
    auto login = client.Post(kServerBasePath, std::string(kUserField) + "demo" + kPasswordField + "demo-pass" +
                                                  kTypedBodySuffix + kMacField + "00-00-00-00-00-01",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    std::string header = login->get_header_value("Set-Cookie");
    // Each start logs in anew and replaces the cookie, so requests after a restart do not depend
    // on the old session. Only the part before the first ';' is sent back.
    cookie_ = header.substr(0, header.find(';'));
  }
  std::string Post(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", server_->Port());
    httplib::Headers headers = {{"Cookie", cookie_}};
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    return result ? ServerBytesToText(result->body, CurrentServerCodePage()) : std::string("<no reply>");
  }
  // Hands back the raw result, since its callers need the HTTP status. Path and query are joined
  // without a separator, so the query has to begin with the bare session value.
  httplib::Result Page(const std::string& query, bool withCookie = true) {
    httplib::Client client("127.0.0.1", server_->Port());
    httplib::Headers headers;
    if (withCookie) headers.emplace("Cookie", cookie_);
    return client.Get(std::string(kServerBasePath) + kPriceLevelPagePath + query, headers);
  }
  // Used for both the category map and the price-level map, which take the same fields. The layout
  // key comes last with an empty value.
  std::string MapBody(const std::string& session, const std::string& area) {
    return kKeySession + FormEncode(session) + kKeyArea + FormEncode(area) + kKeyAreaKind + kFlagOn + kKeyLayout;
  }
  // The separator stands before each key, not between keys, and is not encoded, while the keys
  // are. No keys give the bare field name, which one of the refused cases sends.
  std::string Seats(const std::vector<std::string>& keys) {
    std::string list = kKeySeatList;
    for (const std::string& key : keys) list += kPieceSep + FormEncode(key);
    return list;
  }
  // The piece comes first and says what to do: either the category key with a code, or the clear
  // piece, which stands alone.
  std::string Assign(const std::string& piece, const std::string& session, const std::vector<std::string>& keys) {
    return Post(kCategoryAssignPath, piece + kKeySessionRef + FormEncode(session) + Seats(keys));
  }
  static bool Succeeded(const std::string& reply) {
    std::string message = Between(reply, kMessageOpenTag, kMessageCloseTag);
    size_t at = message.find(kSuccessMarker);
    return at != std::string::npos && at > 0;
  }
  CSeatMapReply Summary(const std::string& session, const std::string& area) {
    CSeatMapReply model;
    EXPECT_TRUE(model.ParseTableC(Post(kSummaryPath, kKeySessionRef + FormEncode(session) + kKeyArea + FormEncode(area))));
    return model;
  }
  // Joins two fields of the record with that name, in the form "120/15"; the tests use only the
  // number before the slash.
  static std::string SummaryOf(const CSeatMapReply& model, const std::string& name) {
    for (const SummaryRecord& r : model.summaryList)
      if (r.field[1] == name) return r.field[2] + "/" + r.field[3];
    return "<none>";
  }

  std::string data_;
  std::string cookie_;
  std::unique_ptr<standin::StandInServer> server_;
};

TEST_F(MapServiceTest, TheStallsSessionMapComesWithTitlesCellsAndTheHallsCategories) {
  std::string reply = Post(kSeatMapLoadPath, MapBody("SES-1001", "A01"));
  EXPECT_TRUE(Succeeded(reply));
  EXPECT_EQ("天鹅湖", Between(reply, kMapTitle1Open, kMapTitle1Close));
  EXPECT_EQ("大剧院", Between(reply, kMapTitle2Open, kMapTitle2Close));
  EXPECT_EQ("46", Between(reply, kMapRowsOpen, kMapRowsClose));
  EXPECT_EQ("72", Between(reply, kMapColsOpen, kMapColsClose));
  EXPECT_EQ("池座", Between(reply, kMapAreaOpen, kMapAreaClose));
  EXPECT_EQ("大剧院 池座", Between(reply, kMapCaptionOpen, kMapCaptionClose));
  std::string document = Between(reply, kMapDocOpen, kMapDocClose);
  // One cell per seat: the 46 by 72 grid has 3312 places, so 150 gaps are left out of the document
  // instead of being sent as empty cells.
  EXPECT_EQ(3162u, Count(document, "<cell "));
  // Row 10 is in the second band: 甲等, its colour on the caption.
  EXPECT_EQ("C680", CellAttribute(document, 10, 20, kCategoryAttr));
  EXPECT_EQ("甲等", CellAttribute(document, 10, 20, kSeatAttrPriceArea));
  EXPECT_EQ(std::string(kCategoryStyleHead) + "#F0A030" + kCategoryStyleTail, CellAttribute(document, 10, 20, "style"));
  CSeatMapReply legend;
  // The parser wants the text after the start marker. sizeof counts the closing zero byte of the
  // array, hence the - 1. If the marker were missing, substr would throw and the test would fail
  // there.
  ASSERT_TRUE(legend.ParseLegend(reply.substr(reply.find(kMapLegendStart) + sizeof(kMapLegendStart) - 1)));
  // Fatal, because front() on an empty list below would be undefined.
  ASSERT_EQ(6u, legend.legendList.size());  // the stalls' four and the balcony's two
  EXPECT_EQ("C880", legend.legendList.front().field[0]);
  EXPECT_EQ("VIP", legend.legendList.front().field[1]);
  EXPECT_EQ("880", legend.legendList.front().field[2]);

  // The boxes have no cells; an unknown area or session gets a message only.
  EXPECT_EQ(0u, Count(Post(kSeatMapLoadPath, MapBody("SES-1001", "A03")), "<cell "));
  // One pair has a good session with a bad area, the other a bad session with a good area; both
  // get the same message and no cell document.
  for (auto [session, area] : {std::pair{"SES-1001", "ZZ"}, std::pair{"SES-9999", "A01"}}) {
    std::string refused = Post(kSeatMapLoadPath, MapBody(session, area));
    EXPECT_EQ(standin::kMapMsgNoArea, Between(refused, kMessageOpenTag, kMessageCloseTag));
    EXPECT_EQ(std::string::npos, refused.find(kMapDocOpen));
  }
}

TEST_F(MapServiceTest, ACategoryIsKeptPerSessionAndTheSummaryExportAndSaleMapFollowIt) {
  // Baseline counts; the test checks differences, so it does not depend on how many seats each
  // category has at the start.
  CSeatMapReply before = Summary("SES-1001", "A01");
  std::string done = Assign(kKeyCategory + std::string("C480"), "SES-1001", {"A01-10-20", "A01-10-21", "A01-10-22"});
  EXPECT_TRUE(Succeeded(done)) << done;
  // On success the value is the new category's colour.
  EXPECT_EQ("#3080E0", Between(done, kValueOpenTag, kValueCloseTag));
  std::string document = Between(Post(kSeatMapLoadPath, MapBody("SES-1001", "A01")), kMapDocOpen, kMapDocClose);
  EXPECT_EQ("C480", CellAttribute(document, 10, 21, kCategoryAttr));
  EXPECT_EQ("乙等", CellAttribute(document, 10, 21, kSeatAttrPriceArea));
  // The seat next to the three changed ones keeps its category.
  EXPECT_EQ("C680", CellAttribute(document, 10, 23, kCategoryAttr));
  // Another session keeps its own.
  std::string other = Between(Post(kSeatMapLoadPath, MapBody("SES-1002", "A01")), kMapDocOpen, kMapDocClose);
  EXPECT_EQ("C680", CellAttribute(other, 10, 21, kCategoryAttr));
  // The sale screen sells those seats at the new category's price.
  std::string sale = Post(kSaleSeatMapPath, kKeySession + std::string("SES-1001") + kKeyArea + "A01");
  // The same attribute holds a different thing in each map: the category's name in the map above,
  // a price-area code in the sale map.
  EXPECT_EQ("P3", CellAttribute(sale, 10, 21, kSeatAttrPriceArea));
  EXPECT_EQ("480", CellAttribute(sale, 10, 21, kSeatAttrNames[7]));

  CSeatMapReply after = Summary("SES-1001", "A01");
  auto seats = [](const std::string& countAndSold) { return std::atoi(countAndSold.c_str()); };
  // The three seats move from one category to the other, so one count falls by exactly what the
  // other gains.
  EXPECT_EQ(seats(SummaryOf(before, "甲等")) - 3, seats(SummaryOf(after, "甲等")));
  EXPECT_EQ(seats(SummaryOf(before, "乙等")) + 3, seats(SummaryOf(after, "乙等")));

  // Cleared: the value says null, the seats count as without a category, and sell at no price.
  std::string cleared = Assign(kCategoryClearPiece, "SES-1001", {"A01-10-20", "A01-10-21"});
  EXPECT_TRUE(Succeeded(cleared));
  EXPECT_EQ(kNullText, Between(cleared, kValueOpenTag, kValueCloseTag));
  // Exactly 2 also shows that no other seat of the stalls was without a category.
  EXPECT_EQ(2, seats(SummaryOf(Summary("SES-1001", "A01"), standin::kUncategorisedName)));
  sale = Post(kSaleSeatMapPath, kKeySession + std::string("SES-1001") + kKeyArea + "A01");
  EXPECT_EQ("", CellAttribute(sale, 10, 20, kSeatAttrPriceArea));

  CSeatMapReply list;
  ASSERT_TRUE(list.ParseTableD(Post(kExportListPath, kKeySessionRef + std::string("SES-1001") + kKeyArea + "A01")));
  // The cleared seats are exported too, so the number is still that of all seats.
  ASSERT_EQ(3162u, list.exportList.size());
  const ExportRecord& first = list.exportList.front();
  EXPECT_EQ("池座", first.field[0]);
  EXPECT_EQ("1排", first.field[1]);
  EXPECT_EQ("VIP", first.field[4]);
}

// Nearly every seat list here starts with the valid A01-10-20. A service that applied seats one by
// one would change it before meeting the bad entry, and the map comparison at the end would show
// that. The codes sent, C480 and L1, differ from the seat's own C680 and L3, so such a change
// could not go unnoticed.
TEST_F(MapServiceTest, UnknownSeatsAndCodesGetAMessageAndChangeNothing) {
  struct Case {
    std::string path, piece, session;
    std::vector<std::string> seats;
  } cases[] = {
      {kCategoryAssignPath, kKeyCategory + std::string("C480"), "SES-1001", {"A01-10-20", "A01-99-99"}},
      {kCategoryAssignPath, kKeyCategory + std::string("C480"), "SES-1001", {"A01-10-20", "B01-1-1"}},  // another hall
      {kCategoryAssignPath, kKeyCategory + std::string("C480"), "SES-1001", {"A01-10-20", "A01-1-19"}},  // an aisle
      {kCategoryAssignPath, kKeyCategory + std::string("C480"), "SES-1001", {"A01-10-20", "x"}},
      {kCategoryAssignPath, kKeyCategory + std::string("C999"), "SES-1001", {"A01-10-20"}},
      {kCategoryAssignPath, kKeyCategory + std::string("C200"), "SES-1001", {"A01-10-20"}},  // the studio's
      {kCategoryAssignPath, kKeyCategory, "SES-1001", {"A01-10-20"}},
      {kCategoryAssignPath, kKeyCategory + std::string("C480"), "SES-1001", {}},
      {kCategoryAssignPath, kKeyCategory + std::string("C480"), "SES-9999", {"A01-10-20"}},
      {kPriceLevelAssignPath, kKeyPriceLevel + std::string("L9"), "SES-1001", {"A01-10-20"}},
      {kPriceLevelAssignPath, kKeyPriceLevel + std::string("L1"), "SES-1001", {"A01-10-20", "A01-0-1"}},
  };
  std::string before = Post(kSeatMapLoadPath, MapBody("SES-1001", "A01"));
  // Categories and levels are stored apart, so both maps are kept for comparison.
  std::string levelsBefore = Post(kPriceMapLoadPath, MapBody("SES-1001", "A01"));
  for (const Case& c : cases) {
    // back() on an empty vector is undefined, and one case has no seats, hence the check.
    SCOPED_TRACE(c.path + " " + c.piece + " " + (c.seats.empty() ? "" : c.seats.back()));
    std::string reply = Post(c.path, c.piece + kKeySessionRef + FormEncode(c.session) + Seats(c.seats));
    EXPECT_FALSE(Succeeded(reply)) << reply;
    // Needed next to the check above: a lost connection is no success either, but it has no
    // message, so it fails here.
    EXPECT_NE("<none>", Between(reply, kMessageOpenTag, kMessageCloseTag));
  }
  // Whole replies are compared once after all cases, so a difference here does not say which case
  // caused it.
  EXPECT_EQ(before, Post(kSeatMapLoadPath, MapBody("SES-1001", "A01")));
  EXPECT_EQ(levelsBefore, Post(kPriceMapLoadPath, MapBody("SES-1001", "A01")));
}

TEST_F(MapServiceTest, ALevelIsKeptAndItsItemEndsTheCellsData) {
  std::string reply = Post(kPriceMapLoadPath, MapBody("SES-1001", "A01"));
  CSeatMapReply legend;
  ASSERT_TRUE(legend.ParseLegend(reply.substr(reply.find(kMapLegendStart) + sizeof(kMapLegendStart) - 1)));
  ASSERT_EQ(6u, legend.legendList.size());
  EXPECT_EQ(6u, legend.codePairs.size());
  EXPECT_EQ("L1", legend.legendList.front().field[1]);
  std::string document = Between(reply, kMapDocOpen, kMapDocClose);
  EXPECT_EQ("L3", CellAttribute(document, 10, 20, kSeatAttrPriceArea));  // 甲等 680 starts at 二等 680
  // The label says seat 19 although the cell is in column 20, because column 19 is a gap in this
  // row. After the label come the separator, the level's name and its price.
  EXPECT_EQ(std::string("10排19号") + kLevelDataSep + "二等" + kLevelItemSep1 + "680" + kLevelItemSep2,
            CellAttribute(document, 10, 20, "data"));

  EXPECT_TRUE(Succeeded(Post(kPriceLevelAssignPath,
                             kKeyPriceLevel + std::string("L1") + kKeySessionRef + "SES-1001" + Seats({"A01-10-20"}))));
  // Only the data directory survives this: the new server object has to read the level back from
  // the database.
  server_->Stop();
  StartServer();  // kept across a restart
  document = Between(Post(kPriceMapLoadPath, MapBody("SES-1001", "A01")), kMapDocOpen, kMapDocClose);
  // The cell held L3 before the change, so L1 can only come from the stored assignment.
  EXPECT_EQ("L1", CellAttribute(document, 10, 20, kSeatAttrPriceArea));
  EXPECT_EQ(std::string(kLevelStyleHead) + "#B02020" + kLevelStyleTail, CellAttribute(document, 10, 20, "style"));
}

TEST_F(MapServiceTest, TheBoxesSellFourCategoriesByQuantityOneSoldOut) {
  CSeatMapReply prices;
  ASSERT_TRUE(prices.ParseLegend2(Post(kPriceListPath, kKeySession + std::string("SES-1001") + kKeyArea + "A03")));
  // Fatal, so that the comparison of the quantities starts from a complete list.
  ASSERT_EQ(4u, prices.legendList.size());
  std::vector<std::string> available;
  for (const LegendRecord& r : prices.legendList) available.push_back(r.field[6]);
  EXPECT_EQ((std::vector<std::string>{"24", "16", "8", "0"}), available);

  // An order takes tickets: never more than are left, never from the other session.
  standin::MapData map(server_->Database());
  const standin::DemoArea* boxes = standin::FindDemoArea(standin::DemoHalls()[0], "A03");
  // P7 falls from 24 to 22. P9 is taken down to exactly 0, which is allowed, so one more is
  // refused. P8 has 16, so 17 is refused whole rather than filled in part, and a quantity of 0 is
  // refused as well.
  EXPECT_TRUE(map.TakeQuantity("SES-1001", *boxes, "P7", 2));
  EXPECT_TRUE(map.TakeQuantity("SES-1001", *boxes, "P9", 8));
  EXPECT_FALSE(map.TakeQuantity("SES-1001", *boxes, "P9", 1));
  EXPECT_FALSE(map.TakeQuantity("SES-1001", *boxes, "P8", 17));
  EXPECT_FALSE(map.TakeQuantity("SES-1001", *boxes, "P8", 0));
  // Parsing into the same model replaces the earlier list; otherwise eight quantities would come
  // out below instead of four.
  ASSERT_TRUE(prices.ParseLegend2(Post(kPriceListPath, kKeySession + std::string("SES-1001") + kKeyArea + "A03")));
  available.clear();
  for (const LegendRecord& r : prices.legendList) available.push_back(r.field[6]);
  EXPECT_EQ((std::vector<std::string>{"22", "16", "0", "0"}), available);
  // The same category in another session still has its full 24.
  EXPECT_EQ(24, map.Available("SES-1002", *boxes, "P7"));
}

TEST_F(MapServiceTest, ThePriceLevelPageOfTheBoxesNeedsTheSession) {
  // Starts with the bare session value, as Page needs it. The area kind is off here, where the map
  // requests send it on.
  std::string query = "SES-1001" + std::string(kKeyArea) + "A03" + kKeyAreaKind + kFlagOff + kKeyLayout;
  auto page = Page(query);
  // Tells only that a reply arrived; the status is checked separately, since a refusal is a reply
  // as well.
  ASSERT_TRUE(page);
  EXPECT_EQ(200, page->status);
  std::string html = ServerBytesToText(page->body, CurrentServerCodePage());
  EXPECT_NE(std::string::npos, html.find("包厢站席"));
  // The page shows the untouched quantity of 24, as each test starts from new data.
  EXPECT_NE(std::string::npos, html.find("<td>24</td>"));
  auto refused = Page(query, false);
  ASSERT_TRUE(refused);
  // The same query without the cookie is refused, so the difference from the first request is the
  // login alone.
  EXPECT_EQ(403, refused->status);
  // Sent with the cookie, so it gets past the login check and fails on the area, with 404 instead
  // of 403.
  auto unknown = Page("SES-1001" + std::string(kKeyArea) + "ZZ");
  ASSERT_TRUE(unknown);
  EXPECT_EQ(404, unknown->status);
}

}  // namespace
