// The stand-in server's seat-map and reference-data replies, read by the client's own loaders
// and lookups as the windows will: a logged-in operator asks over HTTP on loopback.
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DemoHalls.h"
#include "ReferenceData.h"
#include "SeatMapReply.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "SharedRecords.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "VenueProtocol.h"
#include "VenueService.h"
#include "MapProtocol.h"
#include "MapService.h"

namespace {

// Starts a server with the venue and map services and logs one operator in, so that tests can post
// with the session in cookie_. Both services are added before Start. The tests then hand the
// replies to the client's loaders, which checks the server's format and the client's parsing
// against each other.
class VenueServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-venue-XXXXXX";
    data_ = mkdtemp(pattern);
    // The file supplies just enough for a login: one office, one function and one operator who
    // refers to both. The halls and sessions that the tests expect are not in it.
    std::ofstream(data_ + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                     << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                     << "functions=10\n";
    standin::AddVenueService(server_);
    // The summary and export lists come from the seat-map service.
    standin::AddMapService(server_);
    ASSERT_TRUE(server_.Start(data_, 0)) << server_.Error();
    httplib::Client client("127.0.0.1", server_.Port());
    auto login = client.Post(kServerBasePath, std::string(kUserField) + "demo" + kPasswordField + "demo-pass" +
                                                  kTypedBodySuffix + kMacField + "00-00-00-00-00-01",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    std::string header = login->get_header_value("Set-Cookie");
    // Keeps "name=value" and drops the attributes after the ';', which is the form the Cookie
    // request header takes.
    cookie_ = header.substr(0, header.find(';'));
    ASSERT_FALSE(cookie_.empty());
  }

  void TearDown() override {
    server_.Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }

  // Returns "<no reply>" when the request itself fails, so that it cannot pass for an empty body,
  // which is a valid answer to an unknown area. Passing withCookie as false asks as someone who
  // has not logged in.
  std::string Post(const char* path, const std::string& body, bool withCookie = true) {
    httplib::Client client("127.0.0.1", server_.Port());
    httplib::Headers headers;
    if (withCookie) headers.emplace("Cookie", cookie_);
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    // Read as the request engine hands replies to the windows: in UTF-8.
    return result ? ServerBytesToText(result->body, CurrentServerCodePage()) : std::string("<no reply>");
  }

  std::string data_;
  std::string cookie_;
  standin::StandInServer server_;
};

// The key constants bring their own separators, so further fields are simply appended:
// Session("SES-1001") + kKeyArea + "A01".
std::string Session(const char* key) { return std::string(kKeySession) + key; }

TEST_F(VenueServiceTest, CatalogAndPagesLoadWithDefaultsAndRepeatedNames) {
  CSessionCatalog catalog;
  // A marker entry: it must still be there after the load, which fills the other parts of the
  // catalog.
  catalog.table3 = {{"keep", "me"}};
  LoadSessionCatalog(catalog, Post(kSessionCatalogPath, ""));
  ASSERT_EQ(4u, catalog.sessions.size());
  EXPECT_EQ("SES-1001", catalog.sessions.front().field[0]);
  EXPECT_EQ("天鹅湖", catalog.sessions.front().field[1]);
  EXPECT_EQ(3, AreaCountOf(catalog.sessions.front()));
  EXPECT_EQ(1, AreaCountOf(catalog.sessions.back()));
  EXPECT_EQ("1", catalog.header1);
  // Two show types are both called 芭蕾: the name finds the first one's code.
  EXPECT_EQ("T1", LookupCatalogTable0(catalog, "芭蕾"));
  // A name has to match as a whole; the first character of 芭蕾 alone finds nothing.
  EXPECT_EQ("", LookupCatalogTable0(catalog, "芭"));
  EXPECT_EQ(kFlagOff, LookupCatalogTable2(catalog, "在售"));
  EXPECT_EQ("keep", LookupCatalogTable3(catalog, "me"));  // table 3 is never touched

  CSessionCatalog page;
  // Asking for page 1 gives header1 "2" and begins at SES-2001 instead of the catalog's first
  // session, so the number sent is one lower than the number that comes back.
  ASSERT_TRUE(LoadSessionList(page, Post(kSessionPagePath, std::string(kKeySession) + kKeyPage + "1")));
  ASSERT_EQ(2u, page.sessions.size());
  EXPECT_EQ("SES-2001", page.sessions.front().field[0]);
  EXPECT_EQ("2", page.header1);
  EXPECT_EQ("4", page.header2);
}

TEST_F(VenueServiceTest, ChoiceListsStartWithAnEmptyEntryAndGiveCodesByPosition) {
  PairList codes;
  ASSERT_TRUE(LoadCodeTable(codes, Post(kCodeTablePath, "")));
  ASSERT_EQ(4u, codes.size());
  // A box shows an empty entry first: selection 0 is that entry and gives no code.
  EXPECT_EQ("", GetCodeAt(codes, 0));
  EXPECT_EQ("K1", GetCodeAt(codes, 1));
  // Selection n stands for entry n - 1 because of the empty first line: with four codes, 1 to 4
  // give K1 to K4, and 5 is past the end and gives an empty code instead of failing.
  EXPECT_EQ("K4", GetCodeAt(codes, 4));
  EXPECT_EQ("", GetCodeAt(codes, 5));
  EXPECT_EQ("K1", FindCodeByName(codes, "全价票"));  // the repeated name finds the first

  CCodeLists lists;
  ASSERT_TRUE(LoadQueryRecords(lists, Post(kQueryRecordsPath, Session("SES-1001"))));
  ASSERT_EQ(3u, lists.result.records.size());
  EXPECT_EQ("SES-1001", lists.result.records.front().field[1]);
  EXPECT_EQ("1", lists.result.records.back().field[8]);
  ASSERT_EQ(3u, lists.list0.size());
  ASSERT_EQ(3u, lists.list1.size());
  EXPECT_EQ("A02", GetCodeAt(lists.list1, 2));

  PairList second;
  ASSERT_TRUE(LoadPairTable(second, Post(kSecondChoicesPath, std::string(kKeyFirstChoice) + "W")));
  ASSERT_EQ(2u, second.size());
  EXPECT_EQ("0102", FindCodeByName(second, "西城售票点"));
  // Emptied so that the entries of the first reply cannot be mistaken for those of the next.
  second.clear();
  // An unknown first choice is a well-formed reply without entries: the loader succeeds, unlike
  // with a refused request.
  ASSERT_TRUE(LoadPairTable(second, Post(kSecondChoicesPath, std::string(kKeyFirstChoice) + "nothing")));
  EXPECT_TRUE(second.empty());
}

// A code from one level is the key for the next: area A01 offers section A01-S2, whose row
// A01-S2-R10 offers seats. The seat code A01-10-20 holds area, row and column but no longer the
// section.
TEST_F(VenueServiceTest, CascadeLevelsNarrowFromAreaToSectionToRow) {
  CCascadeLists level1;
  ASSERT_TRUE(LoadPairTables(level1, Post(kLevel1Path, Session("SES-1001") + kKeyArea + "A01")));
  EXPECT_EQ("区段", level1.caption);
  ASSERT_EQ(4u, level1.list1.size());
  EXPECT_EQ("A01-S2", GetCodeAt(level1.list1, 2));
  EXPECT_EQ(4u, level1.list2.size());

  CCascadeLists level2;
  ASSERT_TRUE(LoadPairTables(level2, Post(kLevel2Path, Session("SES-1001") + kKeySeatCode1 + "A01-S2")));
  EXPECT_EQ("", level2.caption);  // the client shows its own default caption
  EXPECT_EQ(46u, level2.list1.size());

  CCascadeLists level3;
  ASSERT_TRUE(LoadPairTables(level3, Post(kLevel3Path, Session("SES-1001") + kKeySeatCode2 + "A01-S2-R10")));
  EXPECT_TRUE(level3.list1.empty());
  // Both ends count: 37 - 20 + 1 = 18 seats. Selection 1 is the first of them, column 20.
  EXPECT_EQ(18u, level3.list2.size());  // columns 20 to 37 of row 10
  EXPECT_EQ("A01-10-20", GetCodeAt(level3.list2, 1));

  // An area sold by quantity has no further levels, and an empty area code gives nothing.
  CCascadeLists boxes;
  ASSERT_TRUE(LoadPairTables(boxes, Post(kLevel1Path, Session("SES-1001") + kKeyArea + "A03")));
  EXPECT_TRUE(boxes.list1.empty());
  EXPECT_EQ(4u, boxes.list2.size());
  CCascadeLists none;
  // The area key is sent with nothing after it. The reply still parses, so the loader returns true
  // and leaves the lists and the caption empty.
  ASSERT_TRUE(LoadPairTables(none, Post(kLevel1Path, Session("SES-1001") + kKeyArea)));
  EXPECT_TRUE(none.list1.empty() && none.list2.empty() && none.caption.empty());
}

// One seat-map reply holds several parts in a row, and the test cuts out the legend, the map
// document and the area element for separate checks. The seat counts are compared with the demo
// hall's own definition rather than with a fixed number.
TEST_F(VenueServiceTest, TheLargeHallsSeatMapParsesWithItsLegend) {
  const standin::DemoArea* stalls = standin::FindDemoArea(standin::DemoHalls()[0], "A01");
  ASSERT_NE(nullptr, stalls);
  EXPECT_GE(standin::SeatCount(*stalls), 3000);

  std::string reply = Post(kSeatMapPath, Session("SES-1001") + kKeyArea + "A01");
  CSeatMapReply model;
  // The legend is what comes before "<area>"; ParseLegend gets that part alone.
  ASSERT_TRUE(model.ParseLegend(reply.substr(0, reply.find("<area>"))));
  ASSERT_EQ(4u, model.legendList.size());
  EXPECT_EQ("P1", model.legendList.front().field[1]);
  EXPECT_EQ("#E04040", model.legendList.front().field[4]);
  EXPECT_EQ(standin::kDemoAmountLimitA, model.limitTextA);
  EXPECT_EQ(2u, model.codePairs.size());

  size_t open = reply.find(kMapDocOpen);
  size_t close = reply.find(kMapDocClose);
  ASSERT_NE(std::string::npos, open);
  ASSERT_NE(std::string::npos, close);
  // sizeof counts the terminating zero of the array, hence the - 1. The end is close plus the
  // closing text's length, and taking open away leaves the length of the document with both its
  // marks.
  std::string document = reply.substr(open, close + sizeof(kMapDocClose) - 1 - open);
  EXPECT_NE(std::string::npos, document.find(std::string(kSeatAttrPriceArea) + "=\"P4\""));

  CAreaInfo area;
  size_t areaStart = reply.find("<area>");
  // The 7 is the length of "</area>", so the closing tag is part of the piece and the parser gets
  // a complete element.
  ASSERT_TRUE(ParseAreaInfo(area, reply.substr(areaStart, reply.find("</area>") + 7 - areaStart)));
  EXPECT_EQ("池座", area.field[0]);
  EXPECT_EQ(kFlagOn, area.field[2]);
  EXPECT_EQ("46", area.field[3]);
  EXPECT_EQ("72", area.field[4]);

  CSeatMapReply tables;
  // The summary and export requests name the session with kKeySessionRef, not with the kKeySession
  // that Session() puts in front.
  ASSERT_TRUE(tables.ParseTableC(Post(kSummaryPath, std::string(kKeySessionRef) + "SES-1001" + kKeyArea + "A01")));
  EXPECT_EQ(4u, tables.summaryList.size());
  ASSERT_TRUE(tables.ParseTableD(Post(kExportListPath, std::string(kKeySessionRef) + "SES-1001" + kKeyArea + "A01")));
  // The export list has one entry per seat, so its size must equal the count worked out from the
  // demo area.
  EXPECT_EQ(static_cast<size_t>(standin::SeatCount(*stalls)), tables.exportList.size());
}

// A03 is sold by quantity, and its legend is read with ParseLegend2 instead of the ParseLegend
// used for seated areas.
TEST_F(VenueServiceTest, AQuantityAreaAnswersWithTheQuantityLegend) {
  std::string reply = Post(kSeatMapPath, Session("SES-1001") + kKeyArea + "A03");
  CSeatMapReply model;
  ASSERT_TRUE(model.ParseLegend2(reply.substr(0, reply.find("<area>"))));
  ASSERT_EQ(4u, model.legendList.size());
  EXPECT_EQ("P7", model.legendList.front().field[1]);
  EXPECT_EQ("24", model.legendList.front().field[6]);
}

TEST_F(VenueServiceTest, RepliesThatDoNotParseLeaveTheListsAlone) {
  // Without a session the server answers a plain text, which no loader takes.
  std::string refused = Post(kCodeTablePath, "", false);
  EXPECT_EQ(standin::kNotLoggedInText, refused);
  // Lists and captions are filled before the failing loads, since an empty list could not show
  // whether the loader had left it alone.
  PairList codes = {{"old", "entry"}};
  EXPECT_FALSE(LoadCodeTable(codes, refused));
  EXPECT_EQ(1u, codes.size());
  CCascadeLists level;
  level.caption = "before";
  EXPECT_FALSE(LoadPairTables(level, Post(kLevel1Path, Session("SES-1001") + kKeyArea + "A01", false)));
  EXPECT_EQ("before", level.caption);
  // Nor a wrapping loader: the text is shorter than a prologue, so nothing changes.
  CSessionCatalog page;
  page.header1 = "before";
  EXPECT_FALSE(LoadSessionList(page, refused));
  EXPECT_TRUE(page.sessions.empty());
  EXPECT_EQ("before", page.header1);
  EXPECT_TRUE(page.header2.empty());
  // A failed seat-map reply leaves an empty legend, never the previous one.
  CSeatMapReply model;
  // A good legend is loaded first so that the failing parse has four entries and a limit text to
  // clear. This is the opposite of the loaders above, which keep what they had.
  std::string good = Post(kLegendPath, Session("SES-1001") + kKeyArea + "A01");
  ASSERT_TRUE(model.ParseLegend(good));
  ASSERT_EQ(4u, model.legendList.size());
  model.ParseLegend(Post(kLegendPath, Session("SES-1001") + kKeyArea + "A01", false));
  EXPECT_TRUE(model.legendList.empty());
  EXPECT_TRUE(model.limitTextA.empty());
  EXPECT_FALSE(model.ParseLegend("<tiers><t key='P1'>"));  // cut off: does not parse, and keeps nothing
  EXPECT_TRUE(model.legendList.empty());
  // An unknown area gives an empty body.
  EXPECT_EQ("", Post(kSeatMapPath, Session("SES-1001") + kKeyArea + "ZZ"));
}

}  // namespace
