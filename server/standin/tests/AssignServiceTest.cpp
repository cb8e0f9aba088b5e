// The stand-in server's seat assignment over HTTP on loopback, read with the client's own
// loaders: records searched by both pages' fields a page at a time, the first reply that
// restores a stored query's lists and levels, the assignment map and seat status of a record's
// area, the pre-check, and assignments stored whole or not at all (seats then taken on the sale
// screen's and the session seat map's maps too, quantities taken from what is left).
#include <httplib.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "AssignProtocol.h"
#include "AssignService.h"
#include "FormEncode.h"
#include "MapService.h"
#include "ReferenceData.h"
#include "SaleService.h"
#include "SeatMapReply.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "VenueService.h"

namespace {

std::string Between(const std::string& text, const std::string& open, const std::string& close) {
  size_t from = text.find(open);
  if (from == std::string::npos) return "<none>";
  from += open.size();
  size_t to = text.find(close, from);
  return to == std::string::npos ? "<none>" : text.substr(from, to - from);
}

// The lookup relies on row and col being the first two attributes, in that order. The closing
// quote after the column belongs to the search text: without it, column 2 would also match a cell
// in column 20.
std::string CellAttribute(const std::string& document, int row, int column, const std::string& name) {
  std::string head = "<cell row=\"" + std::to_string(row) + "\" col=\"" + std::to_string(column) + "\"";
  size_t at = document.find(head);
  if (at == std::string::npos) return "<none>";
  std::string cell = document.substr(at, document.find("/>", at) - at);
  // The leading space makes the name match from its start, so a longer attribute name that merely
  // ends in the same letters is not taken for it.
  return Between(cell, " " + name + "=\"", "\"");
}

// The arguments must stay in the order the client's format expects: session, keyword, from, to,
// channel, office, page. Each text is form-encoded, so a keyword such as "a&b=c&page=9" remains
// one value and cannot change the page. The encoded temporaries live until snprintf returns, which
// keeps their c_str pointers valid.
std::string KeywordQuery(const std::string& session, const std::string& keyword, const std::string& from,
                         const std::string& to, const std::string& channel, const std::string& office, int page) {
  char body[2048];
  std::snprintf(body, sizeof body, kKeywordQueryFormat, FormEncode(session).c_str(), FormEncode(keyword).c_str(),
                FormEncode(from).c_str(), FormEncode(to).c_str(), FormEncode(channel).c_str(), FormEncode(office).c_str(),
                page);
  return body;
}

// The location narrows step by step through area, section and row, followed by item, buyer and
// phone. An empty argument leaves that field open: with no area at all, the buyer and phone still
// find nine records.
std::string CascadeQuery(const std::string& session, const std::string& area, const std::string& section,
                         const std::string& row, const std::string& item, const std::string& buyer,
                         const std::string& phone, int page) {
  char body[2048];
  std::snprintf(body, sizeof body, kCascadeQueryFormat, FormEncode(session).c_str(), FormEncode(area).c_str(),
                FormEncode(section).c_str(), FormEncode(row).c_str(), FormEncode(item).c_str(), FormEncode(buyer).c_str(),
                FormEncode(phone).c_str(), page);
  return body;
}

// Now moved by seconds, as local time in a format.
std::string LocalTime(long seconds, const char* format) {
  // Negative seconds go back in time, so -5 * 86400 is five days ago. Literal characters in the
  // format pass through strftime unchanged, which is how "%Y-%m-%d 00:00:00" yields the start of
  // that day.
  time_t at = std::time(nullptr) + seconds;
  struct tm fields {};
  localtime_r(&at, &fields);
  char text[64];
  std::strftime(text, sizeof text, format, &fields);
  return text;
}

// Each test has a server and data directory of its own, so a seat or quantity assigned in one test
// does not shift the counts another expects. SetUp logs in once, and Post sends that session's
// cookie with every request. The helpers below read replies with the client's parsers or cut them
// by marker.
class AssignServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/standin-assign-XXXXXX";
    data_ = mkdtemp(pattern);
    // The temporary stream closes at the end of this statement, so the office, function and
    // operator used by the login are complete on disk before Start is called.
    std::ofstream(data_ + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                     << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                     << "functions=10\n";
    server_ = std::make_unique<standin::StandInServer>();
    // Assignment alone would not do: the tests also read the price list, the sale screen's map and
    // the session seat map to see what an assignment changed.
    standin::AddVenueService(*server_);
    standin::AddSaleService(*server_);
    standin::AddMapService(*server_);
    standin::AddAssignService(*server_);
    // The port asked for is 0, and clients take the real one from Port(). If this fails, gtest
    // skips the test body but still runs TearDown.
    ASSERT_TRUE(server_->Start(data_, 0)) << server_->Error();
    httplib::Client client("127.0.0.1", server_->Port());
    auto login = client.Post(kServerBasePath, std::string(kUserField) + "demo" + kPasswordField + "demo-pass" +
                                                  kTypedBodySuffix + kMacField + "00-00-00-00-00-01",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    std::string header = login->get_header_value("Set-Cookie");
    // A Set-Cookie header may carry attributes after the first semicolon. Only the name=value pair
    // before it is sent back; without a semicolon find gives npos and the whole header is kept.
    cookie_ = header.substr(0, header.find(';'));
  }
  void TearDown() override {
    // The server stops before its data directory is deleted, so the directory exists as long as
    // the server runs.
    server_->Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
  // The body must already be form-encoded. The reply is converted from the server's code page,
  // which lets the tests compare it with the Chinese literals here. A failed request yields "<no
  // reply>", so it cannot be mistaken for an empty body.
  std::string Post(const std::string& path, const std::string& body) {
    httplib::Client client("127.0.0.1", server_->Port());
    httplib::Headers headers = {{"Cookie", cookie_}};
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    return result ? ServerBytesToText(result->body, CurrentServerCodePage()) : std::string("<no reply>");
  }
  CCodeLists::Result Search(const char* path, const std::string& body) {
    CCodeLists::Result result;
    // EXPECT is used because gtest's ASSERT macros need a function returning void. After a failed
    // load the test goes on with whatever the result holds.
    EXPECT_TRUE(LoadQueryRecordList(result, Post(path, body))) << body;
    return result;
  }
  std::string Message(const std::string& reply) { return Between(reply, kMessageOpenTag, kMessageCloseTag); }
  // Keys are encoded one by one and then joined, so the separators stay bare while a separator
  // inside a key would not.
  std::string SeatList(const std::vector<std::string>& keys) {
    std::string list;
    for (const std::string& key : keys) list += (list.empty() ? "" : kPieceSep) + FormEncode(key);
    return kKeySeatList + list;
  }
  std::string Record(const std::string& key) { return kKeyAssignRecord + FormEncode(key); }
  // Reads area A03 through the client's legend parser: field 1 is the category key and field 6 the
  // quantity left. A category that is not listed gives -1, which keeps it apart from one that is
  // sold out at 0.
  int Available(const std::string& session, const std::string& key) {
    CSeatMapReply model;
    model.ParseLegend2(Post(kPriceListPath, kKeySession + FormEncode(session) + kKeyArea + "A03"));
    for (const LegendRecord& r : model.legendList)
      if (r.field[1] == key) return std::atoi(r.field[6].c_str());
    return -1;
  }
  // The map is requested anew on each call, so calls before and after an assignment show the
  // stored state at those two moments.
  std::string SaleCell(const std::string& session, int row, int column, const char* attribute) {
    std::string reply = Post(kSaleSeatMapPath, kKeySession + FormEncode(session) + kKeyArea + "A01");
    return CellAttribute(reply, row, column, attribute);
  }

  std::string data_;
  std::string cookie_;
  std::unique_ptr<standin::StandInServer> server_;
};

TEST_F(AssignServiceTest, RecordsAreFoundByEitherPagesFieldsAPageAtATime) {
  // The last 30 days up to now hold every record of the session.
  std::string from = LocalTime(-30 * 86400, "%Y-%m-%d %H:%M:%S");
  std::string to = LocalTime(0, "%Y-%m-%d %H:%M:%S");
  // From the start of the day five days ago: the records of the last five days.
  std::string fiveDaysAgo = LocalTime(-5 * 86400, "%Y-%m-%d 00:00:00");
  // onPage counts the records of the requested page, while pages and total describe the whole
  // result. Pages hold six records: 18 records make 3 pages and the third is full, whereas 9
  // records make 2 pages and the second holds 3. An empty result has 0 pages, not 1.
  struct Case {
    const char* path;
    std::string body;
    size_t onPage;
    const char* pages;
    const char* total;
  } cases[] = {
      {kKeywordSearchPath, KeywordQuery("SES-1001", "", from, to, "", "", 1), 6, "3", "18"},
      {kKeywordSearchPath, KeywordQuery("SES-1001", "", from, to, "", "", 3), 6, "3", "18"},
      {kKeywordSearchPath, KeywordQuery("SES-1001", "旅行社", from, to, "", "", 2), 3, "2", "9"},
      {kKeywordSearchPath, KeywordQuery("SES-1001", "", from, to, "W", "0101", 1), 5, "1", "5"},
      {kKeywordSearchPath, KeywordQuery("SES-1001", "", fiveDaysAgo, to, "", "", 1), 5, "1", "5"},
      // A time that is no time does not narrow the search.
      {kKeywordSearchPath, KeywordQuery("SES-1001", "", "yesterday", "", "", "", 1), 6, "3", "18"},
      {kKeywordSearchPath, KeywordQuery("SES-1001", "a&b=c&page=9", from, to, "", "", 1), 0, "0", "0"},
      {kKeywordSearchPath, KeywordQuery("SES-2001", "R2001-0", from, to, "", "", 1), 6, "2", "9"},
      {kCascadeSearchPath, CascadeQuery("SES-1001", "A03", "", "", "", "", "", 1), 4, "1", "4"},
      {kCascadeSearchPath, CascadeQuery("SES-1001", "A01", "A01-S2", "", "P2", "", "", 1), 2, "1", "2"},
      {kCascadeSearchPath, CascadeQuery("SES-1001", "", "", "", "", "旅行社", "13800130", 1), 6, "2", "9"},
      {kCascadeSearchPath, CascadeQuery("SES-1001", "A01", "", "A01-S1-R5", "", "", "", 1), 1, "1", "1"},
  };
  for (const Case& c : cases) {
    CCodeLists::Result result = Search(c.path, c.body);
    EXPECT_EQ(c.onPage, result.records.size()) << c.body;
    EXPECT_EQ(c.pages, result.header1) << c.body;
    EXPECT_EQ(c.total, result.header2) << c.body;
  }
  CCodeLists::Result second = Search(kKeywordSearchPath, KeywordQuery("SES-1001", "旅行社", from, to, "", "", 2));
  // This must be an ASSERT, because back() on an empty vector is undefined.
  ASSERT_EQ(3u, second.records.size());
  const CQueryRecord& last = second.records.back();
  EXPECT_EQ("R1001-18", last.field[0]);
  EXPECT_EQ("SES-1001", last.field[1]);
  EXPECT_EQ("春天旅行社", last.field[2]);
  // Without assigned seats the text gives the area and the number of tickets. The assignment test
  // further down finds the row and seat number in the reply instead.
  EXPECT_EQ("池座 6张", last.field[6]);
  EXPECT_EQ("待分配", last.field[7]);
  EXPECT_EQ(kRecordCheckOn, last.field[8]);
}

TEST_F(AssignServiceTest, TheFirstReplyCarriesTheListsAndTheLevelsOfAStoredQuery) {
  std::string keyword = Post(kQueryFirstLoadKeywordPath, KeywordQuery("SES-1001", "", "", "", "N", "", 1));
  CCodeLists lists;
  ASSERT_TRUE(LoadQueryRecords(lists, keyword));
  EXPECT_EQ(6u, lists.result.records.size());
  EXPECT_EQ("1", lists.result.header1);  // the channel's six records
  EXPECT_EQ(3u, lists.list0.size());
  EXPECT_EQ(3u, lists.list1.size());
  // The offices of the channel, as the keyword page's second box takes them.
  PairList offices;
  size_t open = keyword.find(kFirstKeywordListOpen);
  size_t close = keyword.find(kFirstKeywordListClose, open);
  // One check covers both markers: if the opening one is missing, open is npos, and a search
  // starting at npos finds nothing either.
  ASSERT_NE(std::string::npos, close);
  ASSERT_TRUE(LoadPairTable(offices, keyword.substr(open, close + 4 - open)));
  // The comparison covers the order of the offices as well. The extra parentheses are needed
  // because the preprocessor would split the macro's arguments at the commas inside the braces.
  EXPECT_EQ((PairList{{"WEB", "官网"}, {"APP", "手机客户端"}}), offices);

  std::string cascade = Post(kQueryFirstLoadCascadePath, CascadeQuery("SES-1001", "A01", "A01-S2", "A01-S2-R10", "", "", "", 1));
  ASSERT_TRUE(LoadQueryRecords(lists, cascade));
  // The blocks below are cut from the middle of the reply, so its prologue is put in front of each
  // one before the loader reads it as a reply of its own.
  std::string prologue = cascade.substr(0, kReplyPrologueLength);
  std::string items = Between(cascade, kFirstItemsBlockOpen, kFirstItemsBlockClose);
  // The items must start right at their marker, since the block is appended directly behind each
  // level's table.
  ASSERT_EQ(0u, items.find(kFirstItemsOpen));
  CCascadeLists level2, level3, leaf;
  // Each load joins one level's table with the same items: the level ends up in list1 and the
  // items in list2. The leaf has no table of its own, so the message tag takes that place.
  ASSERT_TRUE(LoadPairTables(level2, prologue + Between(cascade, kFirstLevel1Open, kFirstLevel1Close) + items));
  ASSERT_TRUE(LoadPairTables(level3, prologue + Between(cascade, kFirstLevel2Open, kFirstLevel2Close) + items));
  ASSERT_TRUE(LoadPairTables(leaf, prologue + kMessageOpenTag + items));
  EXPECT_EQ("区段", level2.caption);
  EXPECT_EQ("排号", level3.caption);
  EXPECT_EQ("座位", leaf.caption);
  EXPECT_EQ(4u, level2.list1.size());  // the stalls' sections
  EXPECT_EQ(46u, level3.list1.size());  // the section's rows
  // The list starts at row 1, so the entry nine steps after the first is row 10, the one the query
  // has stored.
  EXPECT_EQ("A01-S2-R10", std::next(level3.list1.begin(), 9)->first);
  ASSERT_FALSE(leaf.list2.empty());  // the row's seats of that section
  EXPECT_EQ("A01-10-20", leaf.list2.front().first);
  // The items are the same whichever level they were loaded with.
  EXPECT_EQ(leaf.list2, level2.list2);
}

TEST_F(AssignServiceTest, TheMapAndStatusOfARecordsArea) {
  // The std::string around the session makes this a string concatenation; two plain character
  // pointers could not be added.
  std::string seats = Post(kAssignMapPath, kKeySession + std::string("SES-1001") + kKeyRecord + "R1001-18");
  CAreaInfo area;
  // Between strips the markers, so they are put back around the block for the parser.
  ASSERT_TRUE(ParseAreaInfo(area, kAreaInfoOpen + Between(seats, kAreaInfoOpen, kAreaInfoClose) + kAreaInfoClose));
  EXPECT_EQ("A01", area.field[1]);
  // The flag tells whether the area has a seat map. It is on for the stalls and off for the boxes
  // below, whose reply has quantities and no map document.
  EXPECT_EQ(kFlagOn, area.field[2]);
  EXPECT_EQ("大剧院 池座 春天旅行社", Between(seats, kMapCaptionOpen, kMapCaptionClose));
  std::string document = Between(seats, kMapDocOpen, kMapDocClose);
  EXPECT_EQ("池座10排", CellAttribute(document, 10, 20, kSaleSeatAttrNames[0]));
  EXPECT_EQ("A01-10-20", CellAttribute(document, 10, 20, kSeatAttrNames[0]));
  // A record of another session is not this session's.
  EXPECT_EQ("记录不存在", Message(Post(kAssignMapPath, kKeySession + std::string("SES-1002") + kKeyRecord + "R1001-18")));

  std::string boxes = Post(kAssignMapPath, kKeySession + std::string("SES-1001") + kKeyRecord + "R1001-03");
  CSeatMapReply quantities;
  ASSERT_TRUE(quantities.ParseLegend2(boxes));
  ASSERT_EQ(4u, quantities.legendList.size());
  // This is the same 24 that Available reports for P7 before anything is assigned.
  EXPECT_EQ("24", quantities.legendList.front().field[6]);
  ASSERT_TRUE(ParseAreaInfo(area, kAreaInfoOpen + Between(boxes, kAreaInfoOpen, kAreaInfoClose) + kAreaInfoClose));
  EXPECT_EQ(kFlagOff, area.field[2]);
  EXPECT_EQ("<none>", Between(boxes, kMapDocOpen, kMapDocClose));

  // The request names a session and no record, so the legend covers all ten categories and not
  // just the four of one area. The same reply holds the assignment values V1 to V4 that the
  // storing requests choose from.
  std::string status = Post(kSeatStatusPath, kKeySession + std::string("SES-1001"));
  CSeatMapReply legend;
  ASSERT_TRUE(legend.ParseLegend(status));
  EXPECT_EQ(10u, legend.legendList.size());  // the whole hall's categories
  PairList values;
  ASSERT_TRUE(LoadPairTableB(values, status));
  EXPECT_EQ((PairList{{"V1", "团体票"}, {"V2", "赠票"}, {"V3", "工作票"}, {"V4", "预留票"}}), values);
}

TEST_F(AssignServiceTest, SeatsAreCheckedAndAssignedWholeOrNotAtAll) {
  // Seat 10-20 is free, 10-21 too; one of row 1 is sold in this session's pattern.
  ASSERT_EQ(kFlagOff, SaleCell("SES-1001", 10, 20, kSeatAttrNames[8]));
  ASSERT_EQ(kFlagOff, SaleCell("SES-1001", 10, 21, kSeatAttrNames[8]));
  // This prefix serves the pre-check and the assignment alike; the assignment adds only the value.
  // The pre-check stores nothing, as the same seats can still be assigned afterwards.
  std::string free = Record("R1001-18") + SeatList({"A01-10-20", "A01-10-21"});
  EXPECT_EQ(kCheckAnswerAsk, Message(Post(kAssignCheckSeatsPath, free)));
  // Each body breaks one rule: value missing, value unknown, seat of another area, seat named
  // twice, no seat, area without a map, record unknown. Where a single seat is the cause, the
  // message ends with its key.
  struct Refusal {
    std::string body;
    const char* message;
  } refused[] = {
      {free + kKeyAssignValue, "请选择分配类型"},
      {free + kKeyAssignValue + "V9", "请选择分配类型"},
      {Record("R1001-18") + SeatList({"A01-10-20", "A02-1-1"}) + kKeyAssignValue + "V1", "座位不属于该记录的区域：A02-1-1"},
      {Record("R1001-18") + SeatList({"A01-10-20", "A01-10-20"}) + kKeyAssignValue + "V1", "座位重复：A01-10-20"},
      {Record("R1001-18") + kKeySeatList + kKeyAssignValue + "V1", "没有选择座位"},
      {Record("R1001-03") + SeatList({"A01-10-20"}) + kKeyAssignValue + "V1", "该记录的区域没有座位图"},
      {Record("R0000-01") + SeatList({"A01-10-20"}) + kKeyAssignValue + "V1", "记录不存在"},
  };
  for (const Refusal& r : refused) EXPECT_EQ(r.message, Message(Post(kAssignSeatsPath, r.body))) << r.body;
  // Several refused lists named the free seat 10-20 ahead of the bad one. It must still be free,
  // so the good part of a list is not stored either.
  EXPECT_EQ(kFlagOff, SaleCell("SES-1001", 10, 20, kSeatAttrNames[8]));

  std::string reply = Post(kAssignSeatsPath, free + kKeyAssignValue + "V1");
  EXPECT_EQ("分配成功，共 2 个座位", Message(reply));
  // Taken on the sale screen's map and on the session seat map of that session, not of another.
  EXPECT_EQ(kFlagOn, SaleCell("SES-1001", 10, 20, kSeatAttrNames[8]));
  EXPECT_EQ(kFlagOff, SaleCell("SES-1002", 10, 20, kSeatAttrNames[8]));
  std::string sessionMap = Post(kSeatMapLoadPath, kKeySession + std::string("SES-1001") + kKeyArea + "A01" + kKeyAreaKind +
                                                      kFlagOn + kKeyLayout);
  // The session seat map is asked for a colour here, where the sale map is asked for a flag; both
  // must change with the same assignment.
  EXPECT_EQ("#B0B0B0", CellAttribute(sessionMap, 10, 21, "colour"));
  // Now the check refuses, and an assignment holding one taken seat stores nothing of it.
  EXPECT_EQ(kCheckAnswerRefused, Message(Post(kAssignCheckSeatsPath, free)));
  // The free seat 10-22 comes first and the taken 10-21 second, so storing seats one at a time
  // without undoing them would leave 10-22 taken. The record differs from the first one, which
  // shows that seats are guarded across records.
  EXPECT_EQ("座位已被占用：A01-10-21",
            Message(Post(kAssignSeatsPath, Record("R1001-01") + SeatList({"A01-10-22", "A01-10-21"}) + kKeyAssignValue + "V2")));
  EXPECT_EQ(kFlagOff, SaleCell("SES-1001", 10, 22, kSeatAttrNames[8]));

  std::string found = Post(kKeywordSearchPath, KeywordQuery("SES-1001", "春天", "", "", "", "", 1));
  // The text names the first seat and the count. A key carries the map column and the text the
  // seat number, and these differ: column 20 of row 10 is seat number 19.
  EXPECT_NE(std::string::npos, found.find("池座 10排19号 等2座"));
  EXPECT_NE(std::string::npos, found.find("已分配"));
}

TEST_F(AssignServiceTest, QuantitiesAreCheckedByCategoryAndTakenFromWhatIsLeft) {
  std::string record = Record("R1001-03");
  ASSERT_EQ(24, Available("SES-1001", "P7"));
  // The two lists run in parallel, the n-th quantity belonging to the n-th category: "P7,P9" with
  // "3,8" asks for 3 of P7 and 8 of P9. P1 is refused because it is not among this area's four
  // categories, and "%2B1" because it decodes to "+1", a quantity with a sign.
  struct Case {
    std::string pieces;
    const char* answer;
  } checks[] = {
      {kKeyCategoryList + std::string("P7") + kKeyQuantityList + "3", kCheckAnswerAsk},
      {kKeyCategoryList + std::string("P7,P9") + kKeyQuantityList + "3,8", kCheckAnswerAsk},
      {kKeyCategoryList + std::string("P9") + kKeyQuantityList + "9", kCheckAnswerRefused},   // 8 left
      {kKeyCategoryList + std::string("P10") + kKeyQuantityList + "1", kCheckAnswerRefused},  // sold out
      // Without the categories a lone quantity names nothing.
      {kKeyQuantityList + std::string("2"), kCheckAnswerRefused},
      {kKeyCategoryList + std::string("P1") + kKeyQuantityList + "2", kCheckAnswerRefused},
      {kKeyCategoryList + std::string("P7") + kKeyQuantityList + "%2B1", kCheckAnswerRefused},
  };
  for (const Case& c : checks) EXPECT_EQ(c.answer, Message(Post(kAssignCheckQuantitiesPath, record + c.pieces))) << c.pieces;

  std::string all = kKeyCategoryList + std::string("P7,P8,P9,P10");
  // P7 could give its 3, but P9 is asked for 9 and has 8 left. The whole request is refused with
  // that category's name, and P7 keeps its 24.
  EXPECT_EQ("余票不足：包厢后座",
            Message(Post(kAssignQuantitiesPath, record + all + kKeyQuantityList + "3,0,9,0" + kKeyAssignValue + "V1")));
  EXPECT_EQ("没有填写数量",
            Message(Post(kAssignQuantitiesPath, record + all + kKeyQuantityList + "0,0,0,0" + kKeyAssignValue + "V1")));
  EXPECT_EQ(24, Available("SES-1001", "P7"));
  // A quantity of 0 means the category is not wanted, so sold-out P10 does not block the request.
  // The 3 tickets come off P7, 24 - 3 = 21, while P8 stays at 16 and the other session keeps its
  // own 24.
  EXPECT_EQ("分配成功，共 3 张票",
            Message(Post(kAssignQuantitiesPath, record + all + kKeyQuantityList + "3,0,0,0" + kKeyAssignValue + "V2")));
  EXPECT_EQ(21, Available("SES-1001", "P7"));
  EXPECT_EQ(16, Available("SES-1001", "P8"));
  EXPECT_EQ(24, Available("SES-1002", "P7"));
}

}  // namespace
