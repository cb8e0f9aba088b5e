// The stand-in server's replies for the session picker, the area picker and the sale screen,
// read over HTTP on loopback by the client's own loaders: searches with bound criteria, the
// chained choice lists, areas over the venue picture, the pictures, seat maps with the states the
// database holds, and the delay a test can put on a path.
#include <httplib.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "FormEncode.h"
#include "ReferenceData.h"
#include "SaleData.h"
#include "SaleProtocol.h"
#include "SaleService.h"
#include "SeatMapReply.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "SharedRecords.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "VenueService.h"

namespace {

// Runs a server with one demo operator in a temporary folder and checks its replies through the
// client's loaders. Post sends a body under the cookie StartServer obtained and returns the reply
// as UTF-8 text; Keys, DayOf and the tests pass that text to the loaders or cut pieces out with
// Between. The sessions, shows and halls expected here come from the server, since the data file
// written by SetUp holds just an office, a function and an operator. StartServer can run again on
// the same folder after a Stop, replacing both server and cookie.
class SaleServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-sale-XXXXXX";
    data_ = mkdtemp(pattern);
    // The temporary stream closes at the end of its statement, so the data file is complete on
    // disk before StartServer runs. The operator's office=01 and functions=10 refer to the two
    // sections written before it.
    std::ofstream(data_ + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                     << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                     << "functions=10\n";
    StartServer();
  }
  void TearDown() override {
    server_->Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
  // Makes a new server object each time, so only the folder carries data from one start to the
  // next. The services are added before Start, and the login comes last because it needs the port.
  void StartServer() {
    server_ = std::make_unique<standin::StandInServer>();
    standin::AddVenueService(*server_);
    standin::AddSaleService(*server_);
    ASSERT_TRUE(server_->Start(data_, 0)) << server_->Error();
    httplib::Client client("127.0.0.1", server_->Port());
    auto login = client.Post(kServerBasePath, std::string(kUserField) + "demo" + kPasswordField + "demo-pass" +
                                                  kTypedBodySuffix + kMacField + "00-00-00-00-00-01",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    std::string header = login->get_header_value("Set-Cookie");
    // Only the part before the first semicolon is sent back in later requests; the attributes
    // after it are meant for the client.
    cookie_ = header.substr(0, header.find(';'));
    ASSERT_FALSE(cookie_.empty());
  }

  // Each request uses a new client, which remembers no cookies, so the login cookie is added by
  // hand. Passing false for withCookie asks as someone who is not logged in.
  httplib::Result PostRaw(const std::string& path, const std::string& body, bool withCookie = true) {
    httplib::Client client("127.0.0.1", server_->Port());
    httplib::Headers headers;
    if (withCookie) headers.emplace("Cookie", cookie_);
    return client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
  }
  // A failed connection gives a marker text rather than an empty one, so a check that expects an
  // empty reply can't pass just because the server is down.
  std::string Post(const std::string& path, const std::string& body, bool withCookie = true) {
    auto result = PostRaw(path, body, withCookie);
    // Read as the request engine hands replies to the windows: in UTF-8.
    return result ? ServerBytesToText(result->body, CurrentServerCodePage()) : std::string("<no reply>");
  }

  // Fields left empty set no limit, so Keys({}) searches all sessions. The test cases fill this by
  // position, so the order of the fields matters.
  struct Criteria {
    std::string from, to, level1, level2, level3, kind, keyword;
  };
  // A search body as the picker builds it, every value form-encoded.
  static std::string SearchBody(const Criteria& c, int page) {
    // The format takes the values in another order than Criteria declares them: level3, kind and
    // keyword come before level1 and level2. Since each value is encoded, a keyword such as
    // &kind=K1 stays one value and can't start a new field.
    std::vector<char> body(4096);
    std::snprintf(body.data(), body.size(), kPickSearchFormat, FormEncode(c.from).c_str(), FormEncode(c.to).c_str(),
                  FormEncode(c.level3).c_str(), FormEncode(c.kind).c_str(), FormEncode(c.keyword).c_str(),
                  FormEncode(c.level1).c_str(), FormEncode(c.level2).c_str(), page);
    return body.data();
  }
  // The first request's body with the remembered codes.
  static std::string InitBody(const std::string& level1, const std::string& level2) {
    // The first piece is a format for the two dates, both left empty here; the others are joined
    // around the codes. The codes go in unencoded, so callers should pass plain ones such as G2 or
    // S201.
    char dates[64];
    std::snprintf(dates, sizeof dates, kPickInitFormats[0], "", "");
    return dates + std::string(kPickInitFormats[1]) + level1 + kPickInitFormats[2] + level2 + kPickInitFormats[3] +
           kPickInitFormats[4] + kPickInitFormats[5];
  }
  // The list must load even when no session matches, so an empty result means a valid reply
  // without sessions and not an unreadable one. A caller that also needs the page and session
  // counts gets the whole catalog through out.
  std::vector<std::string> Keys(const Criteria& c, int page = 1, CSessionCatalog* out = nullptr) {
    CSessionCatalog catalog;
    EXPECT_TRUE(LoadSessionList(catalog, Post(kPickPathSale, SearchBody(c, page))));
    std::vector<std::string> keys;
    for (const CShowSession& s : catalog.sessions) keys.push_back(s.field[0]);
    if (out) *out = catalog;
    return keys;
  }
  // Returns the text between the first opening tag and the first closing tag found from there on.
  // The result is empty both when a tag is missing and when nothing stands between them.
  static std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    size_t a = text.find(open);
    size_t b = text.find(close, a == std::string::npos ? 0 : a);
    return a == std::string::npos || b == std::string::npos ? std::string() : text.substr(a + open.size(), b - a - open.size());
  }
  // A session's date as the database holds it.
  std::string DayOf(const std::string& key) {
    CSessionCatalog catalog;
    // The session's key serves as the keyword, since the search matches keys as well as names.
    // Tests read the date this way instead of writing one down.
    Keys({"", "", "", "", "", "", key}, 1, &catalog);
    return catalog.sessions.empty() ? std::string() : catalog.sessions.front().field[3];
  }

  std::string data_;
  std::string cookie_;
  std::unique_ptr<standin::StandInServer> server_;
};

TEST_F(SaleServiceTest, TheFirstReplyHoldsAPageAndEveryChoiceList) {
  std::string reply = Post(kPickInitPathSale, InitBody("", ""));
  CSessionCatalog catalog;
  LoadSessionCatalog(catalog, reply);
  // Twelve sessions at four to a page make the three pages checked below.
  ASSERT_EQ(4u, catalog.sessions.size());
  EXPECT_EQ("SES-1001", catalog.sessions.front().field[0]);
  EXPECT_EQ("天鹅湖", catalog.sessions.front().field[1]);
  EXPECT_EQ("大剧院", catalog.sessions.front().field[2]);
  EXPECT_EQ("3", catalog.sessions.front().field[9]);
  EXPECT_EQ("3", catalog.header1);   // pages
  EXPECT_EQ("12", catalog.header2);  // sessions
  EXPECT_EQ("G1", LookupCatalogTable0(catalog, "舞蹈"));
  EXPECT_EQ("K2", FindCodeByName(catalog.table1, "预售"));
  EXPECT_TRUE(catalog.table2.empty());
  PairList shows, halls;
  // One reply carries both lists, so each is cut out and given its tags back before its loader
  // reads it.
  ASSERT_TRUE(LoadCodeTable(shows, kLevel2ListOpen + Between(reply, kLevel2ListOpen, kLevel2ListClose) + kLevel2ListClose));
  ASSERT_TRUE(LoadCodeTableB(halls, kLevel3ListOpen + Between(reply, kLevel3ListOpen, kLevel3ListClose) + kLevel3ListClose));
  EXPECT_EQ(6u, shows.size());
  EXPECT_EQ(2u, halls.size());

  // Remembered choices narrow the lower lists of the first reply as they do the sessions.
  reply = Post(kPickInitPathAssign, InitBody("G2", "S201"));
  // Emptied first, so that the comparisons below see nothing left over from the first reply.
  shows.clear();
  halls.clear();
  LoadCodeTable(shows, kLevel2ListOpen + Between(reply, kLevel2ListOpen, kLevel2ListClose) + kLevel2ListClose);
  LoadCodeTableB(halls, kLevel3ListOpen + Between(reply, kLevel3ListOpen, kLevel3ListClose) + kLevel3ListClose);
  // Each remembered code narrows the list below it: genre G2 leaves the shows S201 and S202, and
  // show S201 leaves the single hall H02.
  EXPECT_EQ((PairList{{"S201", "雷雨"}, {"S202", "茶馆"}}), shows);
  EXPECT_EQ((PairList{{"H02", "小剧场"}}), halls);
}

TEST_F(SaleServiceTest, SearchesTakeEveryCriterionAsABoundValue) {
  std::string day1001 = DayOf("SES-1001");
  // An empty date would set no limit and spoil the one-day case below, so the test stops here if
  // the session wasn't found.
  ASSERT_EQ(10u, day1001.size());
  struct Case {
    const char* name;
    Criteria criteria;
    std::vector<std::string> keys;
  };
  // The one-day case gives the same date as start and end and still finds SES-1001, so both ends
  // are included. An unknown code finds nothing, while a start that is no date is ignored: the
  // keyword beside it still finds both of its sessions.
  const Case cases[] = {
      {"the show's name", {"", "", "", "", "", "", "天鹅湖"}, {"SES-1001", "SES-1003"}},
      {"a key in any case", {"", "", "", "", "", "", "ses-2001"}, {"SES-2001"}},
      {"one day", {day1001, day1001, "", "", "", "", ""}, {"SES-1001"}},
      {"genre and kind", {"", "", "G3", "", "", "K2", ""}, {"SES-3001", "SES-3002", "SES-3003", "SES-3004"}},
      {"show and hall", {"", "", "", "S301", "H01", "", ""}, {"SES-3001", "SES-3002"}},
      {"a hall name", {"", "", "", "", "", "", "小剧场"}, {"SES-2001", "SES-2002", "SES-2003", "SES-2004"}},
      // Text that means something to SQL or to a form body is searched for as it stands.
      {"a percent sign", {"", "", "", "", "", "", "%"}, {}},
      {"an underscore", {"", "", "", "", "", "", "_"}, {}},
      {"a quote", {"", "", "", "", "", "", "天鹅湖' OR '1'='1"}, {}},
      {"a key and value", {"", "", "", "", "", "", "&kind=K1"}, {}},
      {"an unknown code", {"", "", "G1' OR 1=1 --", "", "", "", ""}, {}},
      {"a date that is no date", {"'; DROP TABLE sale_sessions; --", "", "", "", "", "", "茶馆"}, {"SES-2002", "SES-2004"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.keys, Keys(c.criteria));
  }
  // Every session is still there.
  CSessionCatalog page;
  Keys({}, 1, &page);
  // This is the total of the whole search, not of the page, which holds four.
  EXPECT_EQ("12", page.header2);
}

TEST_F(SaleServiceTest, PagesRunFromOneToTheCount) {
  CSessionCatalog page;
  std::vector<std::string> seen;
  for (int p = 1; p <= 3; ++p) {
    std::vector<std::string> keys = Keys({}, p, &page);
    EXPECT_EQ(4u, keys.size());
    EXPECT_EQ("3", page.header1);
    seen.insert(seen.end(), keys.begin(), keys.end());
  }
  std::sort(seen.begin(), seen.end());
  // unique drops only neighbouring duplicates, hence the sort before it. Three pages of four give
  // 12 keys, and 12 left over means that no session showed up on two pages.
  EXPECT_EQ(12u, std::unique(seen.begin(), seen.end()) - seen.begin());
  // A page past the last one is a valid, empty list, unlike a page below the first.
  EXPECT_TRUE(Keys({}, 4).empty());
  EXPECT_EQ(Keys({}, 1), Keys({}, 0));    // a page below the first is the first
  EXPECT_EQ(Keys({}, 1), Keys({}, -7));
  // The sessions of a search come by date: every page's first is no earlier than the last page's.
  std::vector<std::string> days;
  // The dates of all three pages are strung together, so the check also covers the step from one
  // page to the next. Equal dates may stand side by side.
  for (int p = 1; p <= 3; ++p) {
    Keys({}, p, &page);
    for (const CShowSession& s : page.sessions) days.push_back(s.field[3]);
  }
  EXPECT_TRUE(std::is_sorted(days.begin(), days.end()));
}

TEST_F(SaleServiceTest, LevelListsFollowTheChoiceAbove) {
  PairList shows, halls;
  ASSERT_TRUE(LoadCodeTable(shows, Post(kPickLevel2PathSale, std::string(kLevelBodyKey) + "G1")));
  EXPECT_EQ((PairList{{"S101", "天鹅湖"}, {"S102", "胡桃夹子"}}), shows);
  ASSERT_TRUE(LoadCodeTableB(halls, Post(kPickLevel3PathAssign, std::string(kLevelBodyKey) + "S302")));
  EXPECT_EQ((PairList{{"H02", "小剧场"}}), halls);
  shows.clear();
  // The quote is encoded for the form and reaches the server as part of the code. No genre has
  // that code, so the list loads but holds no shows.
  ASSERT_TRUE(LoadCodeTable(shows, Post(kPickLevel2PathSale, std::string(kLevelBodyKey) + FormEncode("G1' --"))));
  EXPECT_TRUE(shows.empty());
  EXPECT_EQ("not logged in", Post(kPickLevel2PathSale, std::string(kLevelBodyKey) + "G1", false));
}

TEST_F(SaleServiceTest, AreaListsLayItemsOverTheHallsPicture) {
  std::string reply = Post(kAreaListPathSale, std::string(kKeySession) + "SES-1001");
  EXPECT_EQ("grand-theatre.png", Between(reply, kPictureNameOpen, kPictureNameClose));
  EXPECT_EQ("21", Between(reply, kSaleFlagsOpen, kSaleFlagsClose));
  std::string items = Between(reply, kMapDocOpen, kMapDocClose);
  size_t count = 0;
  // Searching on from at + 1 steps past the item just found; without it the loop would find the
  // same one forever.
  for (size_t at = items.find("<item "); at != std::string::npos; at = items.find("<item ", at + 1)) ++count;
  EXPECT_EQ(3u, count);
  EXPECT_NE(std::string::npos, items.find("key=\"A01\""));
  EXPECT_NE(std::string::npos, items.find("an=\"池座\""));
  EXPECT_NE(std::string::npos, items.find("rows=\"46\" cols=\"72\""));
  EXPECT_EQ("1", Between(Post(kAreaListPathMap, std::string(kKeySession) + "SES-3003"), kSaleFlagsOpen, kSaleFlagsClose));
  // An unknown session gets an empty body rather than a document without items.
  EXPECT_EQ("", Post(kAreaListPathSale, std::string(kKeySession) + "SES-9999"));

  // The picture comes to anyone, as a PNG; names with a folder part or unknown ones do not.
  auto picture = PostRaw(std::string(kPictureDownloadPath) + "grand-theatre.png", "", false);
  ASSERT_TRUE(picture);
  EXPECT_EQ(200, picture->status);
  // The first eight bytes are the PNG signature. A shorter body compares as different, so it fails
  // here as well.
  EXPECT_EQ(0, picture->body.compare(0, 8, "\x89PNG\r\n\x1a\n"));
  EXPECT_EQ("image/png", picture->get_header_value("Content-Type"));
  // The escapes stand for a slash, a backslash, a colon and two dots. All of these names must get
  // the same 404 as a picture that doesn't exist.
  for (const char* name : {"..%2Fquintara.db", "..%5Cquintara.db", "missing.png", "C%3Agrand-theatre.png", "%2E%2E"}) {
    SCOPED_TRACE(name);
    auto refused = PostRaw(std::string(kPictureDownloadPath) + name, "", false);
    ASSERT_TRUE(refused);
    EXPECT_EQ(404, refused->status);
  }
}

TEST_F(SaleServiceTest, TheSaleScreensRequestsAnswerFromTheSession) {
  // A session of one area names it from the session key alone, with the sale flags inside.
  CAreaInfo area;
  std::string info = Post(kAreaInfoPath, std::string(kKeySession) + "SES-2001");
  ASSERT_TRUE(ParseAreaInfo(area, info));
  EXPECT_EQ("B01", area.field[1]);
  EXPECT_EQ("散座", area.field[0]);
  EXPECT_EQ("21", Between(info, kSaleFlagsOpen, kSaleFlagsClose));
  EXPECT_EQ("", Post(kAreaInfoPath, std::string(kKeySession) + "SES-1001"));  // three areas: none chosen

  // The whole session's legend when no area is named: every category of the hall.
  CSeatMapReply legend;
  ASSERT_TRUE(legend.ParseLegend(Post(kLegendPath, std::string(kKeySession) + "SES-1001")));
  EXPECT_EQ(10u, legend.legendList.size());
  EXPECT_EQ(standin::kDemoAmountLimitB, legend.limitTextB);

  CSeatMapReply prices;
  ASSERT_TRUE(prices.ParseLegend2(Post(kPriceListPath, std::string(kKeySession) + "SES-1001" + kKeyArea + "A03")));
  // With an area named, the list holds that area's own 4 price categories, against 10 for the
  // whole session above.
  ASSERT_EQ(4u, prices.legendList.size());
  EXPECT_EQ("1280", prices.legendList.front().field[2]);

  // The seat map: its caption and the cell document with the session's own seat states.
  std::string map = Post(kSaleSeatMapPath, std::string(kKeySession) + "SES-1001" + kKeyArea + "A01");
  EXPECT_EQ("大剧院 池座", Between(map, kMapCaptionOpen, kMapCaptionClose));
  std::string document = Between(map, kMapDocOpen, kMapDocClose);
  size_t cells = 0, sold = 0;
  // Cells and sold marks are counted as text. The space before st keeps the search from matching
  // the end of a longer attribute name.
  for (size_t at = document.find("<cell "); at != std::string::npos; at = document.find("<cell ", at + 1)) ++cells;
  for (size_t at = document.find(" st=\"1\""); at != std::string::npos; at = document.find(" st=\"1\"", at + 1)) ++sold;
  EXPECT_EQ(3162u, cells);
  EXPECT_NE(std::string::npos, document.find(" tr=\"池座1排\" ts=\"1号\" tf=\"1F\""));
  standin::SaleData data(server_->Database());
  // The sold marks in the reply must equal the rows read straight from the database. The next
  // check rules out that both are merely zero, and the one after it that two sessions share one
  // set of seats.
  EXPECT_EQ(data.SoldSeats("SES-1001", "A01").size(), sold);
  EXPECT_GT(sold, 300u);
  EXPECT_NE(data.SoldSeats("SES-1001", "A01"), data.SoldSeats("SES-1002", "A01"));
  // The map shows what the database holds now.
  sqlite3_exec(server_->Database().Handle(), "DELETE FROM sale_seats WHERE session = 'SES-1001'", nullptr, nullptr, nullptr);
  // The rows were deleted through the server's own database handle, without a restart, so a map
  // kept from the earlier request would still show sold seats here.
  map = Post(kSaleSeatMapPath, std::string(kKeySession) + "SES-1001" + kKeyArea + "A01");
  EXPECT_EQ(std::string::npos, map.find(" st=\"1\""));
  // A quantity area has no cells; an unknown one nothing at all.
  map = Post(kSaleSeatMapPath, std::string(kKeySession) + "SES-1001" + kKeyArea + "A03");
  EXPECT_EQ(std::string::npos, map.find(kMapDocOpen));
  EXPECT_EQ("", Post(kSaleSeatMapPath, std::string(kKeySession) + "SES-1001" + kKeyArea + "ZZ"));
}

TEST_F(SaleServiceTest, TheDataOutlivesARestartAndADelayHoldsRepliesBack) {
  std::string day = DayOf("SES-3004");
  standin::SaleData data(server_->Database());
  // The number is taken while the first server still runs. After the restart a new SaleData is
  // made, because the database now belongs to another server object.
  size_t sold = data.SoldSeats("SES-3004", "B01").size();
  server_->Stop();
  StartServer();
  EXPECT_EQ(day, DayOf("SES-3004"));
  standin::SaleData again(server_->Database());
  EXPECT_EQ(sold, again.SoldSeats("SES-3004", "B01").size());

  // The delay is set for the path without the base path, in the form Post takes it. The time
  // measured covers the whole request, so 400 ms is a lower bound, and the four keys show that the
  // held reply still arrives complete.
  server_->DelayReplies(kPickPathSale, 400);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(4u, Keys({}).size());
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
  // Other paths are not held back.
  start = std::chrono::steady_clock::now();
  // The delay is still set on the search path at this point, so a quick answer here shows that it
  // applies by path and not to the whole server.
  Post(kPickLevel2PathSale, std::string(kLevelBodyKey) + "G1");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(400));
}

}  // namespace
