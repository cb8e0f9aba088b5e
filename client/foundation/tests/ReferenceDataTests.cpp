/*
 * Feeds small hand-written XML replies to the reference data parsers and loaders and checks the
 * fields, lists and pair tables they fill. Many tests reuse one model for several replies, because
 * what an earlier reply leaves behind is as much a part of the contract as what the new one
 * brings. Some calls empty the model on failure, others leave it untouched, and some loaders
 * append to a list that already has entries. The XML parsers depend on COM, which a global test
 * environment initialises before the first test.
 */
#include <gtest/gtest.h>

#include "ReferenceData.h"
#include "objbase.h"
#include "SeatMapReply.h"

namespace {

// The program initialises COM at start-up; the parsers create their documents through it.
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { CoInitialize(nullptr); }
};
// Registration has to happen before RUN_ALL_TESTS, which the initialiser of a namespace-scope
// constant ensures. gtest takes ownership of the environment and deletes it.
const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);

const std::string kPrologue = kReplyPrologue;

// Two entries of tA share one name under the ids 01 and 02, so a lookup by name has a duplicate to
// resolve. tC is present but empty, and there is no element for a fourth table or a second header.
std::string CatalogReply() {
  return kPrologue +
         "<head><title>标题</title></head>"
         "<ses><s sesKey=\"S1\" showName=\"天鹅湖\" areas=\"1\"/><s sesKey=\"S2\" showName=\"胡桃夹子\" areas=\"3\"/></ses>"
         "<tA><t id=\"01\" name=\"剧院\"/><t id=\"02\" name=\"剧院\"/></tA>"
         "<tabB><t id=\"b\" name=\"B\"/></tabB><tC/>";
}

}  // namespace

TEST(SharedRecords, SeatsSortByRowThenColumnAndCopyWhole) {
  std::list<CSeatInfo> seats;
  for (auto [row, column] : {std::pair{3, 2}, {1, 5}, {1, 2}}) {
    CSeatInfo seat;
    seat.row = row;
    seat.column = column;
    // Encodes the position in a field the sort does not order by: row 3, column 2 gives 302. The
    // keys then show that the rest of the record moved together with its row and column.
    seat.field0 = std::to_string(row * 100 + column);
    seats.push_back(seat);
  }
  SortSeatsByPosition(seats);
  std::vector<std::string> keys;
  for (const auto& seat : seats) keys.push_back(seat.field0);
  EXPECT_EQ(keys, (std::vector<std::string>{"102", "105", "302"}));
  CSeatInfo copy = seats.back();
  EXPECT_EQ(copy.row, 3);
  EXPECT_EQ(copy.column, 2);

  CShowSession session;
  // An area count that was never filled in reads as 1, the same as an explicit "1".
  EXPECT_EQ(AreaCountOf(session), 1);
  session.field[9] = "1";
  EXPECT_EQ(AreaCountOf(session), 1);
  session.field[9] = "4";
  EXPECT_EQ(AreaCountOf(session), 4);
}

TEST(SharedRecords, AreaParserKeepsNothingOfAnEarlierArea) {
  CAreaInfo area;
  ASSERT_TRUE(ParseAreaInfo(area, "<area><name>A区</name><key>K1</key><kind>1</kind><rows>30</rows>"
                                  "<cols>40</cols><extra>x</extra></area>"));
  EXPECT_EQ(area.field[0], "A区");
  EXPECT_EQ(area.field[4], "40");
  // Parses into the same object as before. This area has no kind, rows, cols or extra, so anything
  // found in those fields could only come from the first area.
  ASSERT_TRUE(ParseAreaInfo(area, "<area><name>B区</name><key>K2</key></area>"));
  EXPECT_EQ(area.field[1], "K2");
  EXPECT_EQ(area.field[2], "");  // not the previous area's kind
  EXPECT_FALSE(ParseAreaInfo(area, "not xml"));
  // A failed parse also clears the record, so a caller that ignores the result does not see area B
  // again.
  EXPECT_EQ(area.field[0], "");
}

TEST(SeatMapReplyModel, LegendFromAFragmentOrAWholeReply) {
  const std::string fragment =
      "<tiers><t code=\"A\" key=\"P1\" price=\"180\" name=\"甲等\" color=\"#FF0000\"/><t code=\"B\" key=\"P2\" "
      "price=\"80\" name=\"乙等\"/></tiers>";
  CSeatMapReply reply;
  ASSERT_TRUE(reply.ParseLegend(fragment));
  ASSERT_EQ(reply.legendList.size(), 2u);
  EXPECT_EQ(reply.legendList.front().field[4], "#FF0000");
  EXPECT_EQ(reply.legendList.back().field[4], "");  // no colour attribute

  const std::string whole = kPrologue + "<msg>ok</msg>" + fragment +
                            "<codes><c id=\"1\" name=\"一\"/></codes><limitA>500</limitA><limitB>300</limitB>";
  // The model still holds two entries from the fragment. A count of 2 rather than 4 afterwards
  // shows that parsing replaces the legend and does not append to it.
  ASSERT_TRUE(reply.ParseLegend(whole));
  EXPECT_EQ(reply.legendList.size(), 2u);
  ASSERT_EQ(reply.codePairs.size(), 1u);
  EXPECT_EQ(reply.limitTextA, "500");
  EXPECT_EQ(reply.limitTextB, "300");

  // A failed reply leaves an emptied model, never the previous legend.
  EXPECT_FALSE(reply.ParseLegend(kPrologue + "<broken"));
  EXPECT_TRUE(reply.legendList.empty());
  EXPECT_TRUE(reply.limitTextA.empty());
  EXPECT_FALSE(reply.ParseLegend(""));
}

TEST(SeatMapReplyModel, QuantityLegendSameFromReplyAndFragment) {
  const std::string fragment = "<qty><q pa=\"P1\" price=\"50\" name=\"站票\" avail=\"120\" extra=\"e\"/></qty>";
  CSeatMapReply fromFragment, fromReply;
  ASSERT_TRUE(fromFragment.ParseLegend2(fragment));
  ASSERT_TRUE(fromReply.ParseLegend2("<reply><msg>ok</msg>" + fragment + "</reply>"));
  ASSERT_EQ(fromFragment.legendList.size(), 1u);
  ASSERT_EQ(fromReply.legendList.size(), 1u);
  // The position of the legend inside a reply must not change what is read, so the fields at
  // indexes 0 to 6 are compared one by one.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(fromFragment.legendList.front().field[i], fromReply.legendList.front().field[i]);
  EXPECT_EQ(fromReply.legendList.front().field[6], "120");
  // No attribute of this element feeds index 0, and it stays empty instead of shifting the others
  // down.
  EXPECT_EQ(fromReply.legendList.front().field[0], "");
}

TEST(SeatMapReplyModel, SummaryAndExportListsNeverKeepAFailedReplysPredecessor) {
  CSeatMapReply reply;
  ASSERT_TRUE(reply.ParseTableC("<summary><s id=\"1\" name=\"售出\" count=\"20\" color=\"#00FF00\"/></summary>"));
  EXPECT_EQ(reply.summaryList.size(), 1u);
  // The list holds one entry at this point, so an empty list afterwards proves that the failing
  // call cleared it.
  EXPECT_FALSE(reply.ParseTableC("garbage"));
  EXPECT_TRUE(reply.summaryList.empty());
  ASSERT_TRUE(reply.ParseTableD("<export><e area=\"A\" row=\"1\" col=\"2\" seat=\"1排2号\" cat=\"甲\" state=\"0\"/></export>"));
  EXPECT_EQ(reply.exportList.front().field[3], "1排2号");
}

TEST(ReferenceLoaders, SessionCatalogReadsHeadersSessionsAndThreeTables) {
  CSessionCatalog catalog;
  // Seeded by hand because the reply brings nothing for this table. It must survive the load with
  // its single pair, whereas the tables that the reply does carry are filled from it.
  catalog.table3.emplace_back("keep", "me");
  EXPECT_FALSE(LoadSessionCatalog(catalog, CatalogReply()));  // always false; callers ignore it
  EXPECT_EQ(catalog.header1, "标题");
  // A header missing from a reply that loads is set to kFlagOff, not to an empty string.
  EXPECT_EQ(catalog.header2, kFlagOff);
  ASSERT_EQ(catalog.sessions.size(), 2u);
  EXPECT_EQ(catalog.sessions.back().field[1], "胡桃夹子");
  EXPECT_EQ(catalog.table0.size(), 2u);
  EXPECT_EQ(catalog.table1.size(), 1u);
  EXPECT_TRUE(catalog.table2.empty());
  EXPECT_EQ(catalog.table3.size(), 1u);
  // Repeated names: the first pair wins; a prefix matches nothing.
  EXPECT_EQ(LookupCatalogTable0(catalog, "剧院"), "01");
  EXPECT_EQ(LookupCatalogTable0(catalog, "剧"), "");
  // Lookups go from the second member of a pair to the first, so the name "me" yields the code
  // "keep".
  EXPECT_EQ(LookupCatalogTable3(catalog, "me"), "keep");
}

// The same bare prologue is a success for LoadSessionList and a failure for LoadQueryRecords.
// Callers can't treat the two results alike.
TEST(ReferenceLoaders, PrologueOnlyRepliesAndRepliesThatDoNotParse) {
  CSessionCatalog page;
  EXPECT_TRUE(LoadSessionList(page, kPrologue));  // loads as an empty wrapped element
  EXPECT_TRUE(page.sessions.empty());
  EXPECT_EQ(page.header1, kFlagOff);
  EXPECT_EQ(page.header2, kFlagOff);

  CCodeLists lists;
  EXPECT_FALSE(LoadQueryRecords(lists, kPrologue));  // nothing left to parse
  EXPECT_FALSE(LoadQueryRecords(lists, kPrologue + "<msg><recs>"));
  EXPECT_TRUE(lists.result.records.empty());
  // Unlike the session list above, a failed query load does not put kFlagOff into the header.
  EXPECT_TRUE(lists.result.header1.empty());

  // A reply without the declaration is parsed as it stands, not cut.
  ASSERT_TRUE(LoadQueryRecords(lists, "<msg><recs><r recId=\"R1\" sesKey=\"S1\" chck=\"1\"/></recs>"
                                      "<la><x aCode=\"a\" aName=\"甲\"/></la></msg>"));
  ASSERT_EQ(lists.result.records.size(), 1u);
  EXPECT_EQ(lists.result.records.front().field[8], "1");
  EXPECT_EQ(lists.list0.size(), 1u);
}

// The loaders that cut a prologue fail on a text shorter than one (the server's plain "not
// logged in" answer) and change nothing; a leading XML declaration of any length is dropped.
TEST(ReferenceLoaders, ShortRepliesFailAndAnyLeadingDeclarationIsDropped) {
  const std::string notLoggedIn = "not logged in";
  CSessionCatalog page;
  page.header1 = "kept";
  EXPECT_FALSE(LoadSessionList(page, notLoggedIn));
  EXPECT_FALSE(LoadSessionCatalog(page, notLoggedIn));
  EXPECT_EQ(page.header1, "kept");
  // An empty header2 shows that the loader gave up before it touched the model, since a load that
  // goes through would have set kFlagOff here.
  EXPECT_TRUE(page.header2.empty());
  CCodeLists lists;
  // Well-formed XML, yet still refused: the length is what decides, not the content.
  EXPECT_FALSE(LoadQueryRecords(lists, "<msg/>"));
  EXPECT_FALSE(LoadQueryRecordList(lists.result, "<msg/>"));
  EXPECT_TRUE(lists.result.header1.empty());
  PairList pairs;
  EXPECT_FALSE(LoadPairTableB(pairs, notLoggedIn));
  CCascadeLists cascade;
  EXPECT_FALSE(LoadPairTables(cascade, "<msg><capt>x</capt></msg>"));
  EXPECT_TRUE(cascade.caption.empty());

  const std::string pairReply = "<pair><y pairKey=\"k\" pairTitle=\"标\"/></pair>";
  const std::string declarations[] = {
      kReplyPrologue,                                        // the server's own, GBK
      kReplyPrologueUtf8,                                    // a UTF-8 server's
      "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n",      // with a line end after it
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",            // 38 characters
      "<?xml version=\"1.0\" encoding=\"GB2312\" ?>",          // 40 characters
      "<?xml version='1.0'?>",
  };
  for (const std::string& declaration : declarations) {
    // A fresh list for each declaration, so that a pair left by the previous round can't satisfy
    // the lookup.
    PairList list;
    EXPECT_TRUE(LoadPairTableB(list, declaration + pairReply)) << declaration;
    EXPECT_EQ(FindCodeByName(list, "标"), "k") << declaration;
  }
  // A processing instruction is not a declaration: it stays, and inside the wrapping element it
  // is harmless.
  PairList styled;
  EXPECT_TRUE(LoadPairTableB(styled, "<?xml-stylesheet href=\"a.xsl\"?>" + pairReply));
  EXPECT_EQ(styled.size(), 1u);
}

TEST(ReferenceLoaders, PairTablesAndCascades) {
  PairList pairs;
  ASSERT_TRUE(LoadPairTable(pairs, "<p><x pCode=\"1\" pName=\"一\"/><x pCode=\"2\"/></p>"));
  ASSERT_EQ(pairs.size(), 2u);
  // An entry without a name is kept with an empty one. Dropping it would shift the positions that
  // GetCodeAt counts.
  EXPECT_EQ(pairs.back().second, "");
  PairList more;
  ASSERT_TRUE(LoadPairTableB(more, kPrologue + "<pair><y pairKey=\"k\" pairTitle=\"标\"/></pair>"));
  EXPECT_EQ(FindCodeByName(more, "标"), "k");
  PairList codes;
  ASSERT_TRUE(LoadCodeTable(codes, "<c><x id=\"1\" name=\"a\"/></c>"));
  // Loads into the list that already holds one code. The size of 2 shows that the second table is
  // appended.
  ASSERT_TRUE(LoadCodeTableB(codes, "<d><x id=\"2\" name=\"b\"/></d>"));
  EXPECT_EQ(codes.size(), 2u);

  CCascadeLists cascade;
  ASSERT_TRUE(LoadPairTables(cascade, kPrologue + "<msg><capt>省市</capt><list><o oneCode=\"11\" oneNam=\"北京\"/>"
                                                  "</list><lst><t twCd=\"1101\" twNm=\"东城\"/></lst></msg>"));
  EXPECT_EQ(cascade.caption, "省市");
  EXPECT_EQ(GetCodeAt(cascade.list1, 1), "11");
  EXPECT_EQ(GetCodeAt(cascade.list2, 1), "1101");

  struct Case {
    int n;
    std::string code;
  } cases[] = {{0, ""}, {1, "1"}, {2, "2"}, {3, ""}, {-1, ""}};
  // Positions count from 1: with two pairs loaded, 1 and 2 give their codes, while 0, 3 and -1
  // fall outside and give an empty string.
  for (const auto& c : cases) EXPECT_EQ(GetCodeAt(pairs, c.n), c.code) << c.n;
}
