// The print replies as the print dialog reads them: the job reply's template cut between its
// markers (only a closing marker after the opening one counts), its thirteen values and two
// lists, the device reply's thirty values, and how list texts are cut; the order reply's values
// and the ticket list the sale screen builds from a sold selection.
#include <gtest/gtest.h>

#include "CheckoutProtocol.h"
#include "PrintProtocol.h"
#include "PrintReplies.h"
#include "PrintTexts.h"
#include "WinProfile.h"
#include "ReplyTexts.h"
#include "TicketPrintDlg.h"
#include "TicketPrintList.h"
#include "VenueProtocol.h"

namespace {

std::string JobValues(const std::string& numbers, const std::string& codes) {
  std::string xml = "<job>";
  for (int k = 0; k < 13; ++k) {
    std::string path = kPrintReplyPaths[k];
    std::string value = k == 10 ? numbers : k == 12 ? codes : "v" + std::to_string(k);
    xml += "<" + path.substr(path.rfind('/') + 1) + " " + kPrintValueAttr + "=\"" + value + "\"/>";
  }
  return xml + "</job>";
}

TEST(PrintReplies, TheJobReplyKeepsItsTemplateValuesAndLists) {
  const std::string tpl = "<gridoc><items><item value=\"池座\"/></items></gridoc>";
  CPrintJobReply reply;
  ASSERT_TRUE(reply.Parse(std::string(kReplyPrologue) + tpl + JobValues("T1;;T2;;T3;;", "C1;;C2;;")));
  EXPECT_EQ(tpl, reply.templateDocument);
  EXPECT_EQ("v4", reply.field[4]);
  EXPECT_EQ("v11", reply.field[11]);
  EXPECT_EQ((std::list<std::string>{"T1", "T2", "T3"}), reply.list1);
  EXPECT_EQ((std::list<std::string>{"C1", "C2"}), reply.list2);

  struct Case {
    std::string body;
    bool parsed;
    bool templateKept;
  } cases[] = {
      {JobValues("", ""), false, false},                                       // no template
      {"</gridoc>" + JobValues("", "") + "<gridoc>", false, false},            // closing marker first
      {"</gridoc><gridoc><items/>" + JobValues("", ""), false, false},         // no closing marker after it
      {tpl + "<job><order v=\"x\"", false, true},                              // values that do not load
      {tpl + "<job/>", true, true},                                             // values missing: empty
  };
  for (const Case& c : cases) {
    CPrintJobReply r;
    EXPECT_EQ(c.parsed, r.Parse(c.body)) << c.body;
    EXPECT_EQ(c.templateKept, !r.templateDocument.empty()) << c.body;
    EXPECT_EQ("", r.field[4]);
    EXPECT_TRUE(r.list1.empty());
  }
}

TEST(PrintReplies, ListTextsAreCutAtTheirSeparatorKeepingWhatFollowsTheLast) {
  struct Case {
    const char* text;
    std::list<std::string> entries;
  } cases[] = {
      {"A;;B;;C;;", {"A", "B", "C"}},
      {"A;;B;;C", {"A", "B", "C"}},  // the server left the last separator out
      {"A", {"A"}},
      {"", {}},
      {";;;;", {"", ""}},
      {"A;B;;", {"A;B"}},
  };
  for (const Case& c : cases) {
    std::list<std::string> list = {"kept"};
    SplitPrintList(c.text, &list);
    list.pop_front();
    EXPECT_EQ(c.entries, list) << c.text;
  }
}

TEST(PrintReplies, TheDeviceReplyReadsItsThirtyFieldsByTheirPaths) {
  std::string xml = std::string(kReplyPrologue) + "<job><show t=\"S\"/><codekey t=\"K\"/><numbers t=\"T1;;T2;;\"/>"
                    "<f><area t=\"{T 1 1 3}[V]\"/><code t=\"{C 1 9 5}[V]\"/></f><dev><setup t=\"font=Sans\\ntitle=x\"/>"
                    "<width t=\"90\"/></dev></job>";
  CDevicePrintReply reply;
  ASSERT_TRUE(reply.Parse(xml));
  EXPECT_EQ("S", reply.field[0]);
  EXPECT_EQ("K", reply.field[4]);
  EXPECT_EQ("{T 1 1 3}[V]", reply.field[5]);
  EXPECT_EQ("font=Sans\\ntitle=x", reply.field[18]);
  EXPECT_EQ("90", reply.field[19]);
  EXPECT_EQ("{C 1 9 5}[V]", reply.field[28]);
  EXPECT_EQ("", reply.field[23]);
  EXPECT_EQ((std::list<std::string>{"T1", "T2"}), reply.list);
  CDevicePrintReply broken;
  EXPECT_FALSE(broken.Parse("设备数据 <not xml"));
  for (const std::string& field : broken.field) EXPECT_EQ("", field);
}

TEST(PrintReplies, ReplaceAllDoesNotRescanWhatItPutIn) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    const char* result;
  } cases[] = {
      {"[V] und [V]", "[V]", "x", "x und x"},
      {"aaa", "a", "aa", "aaaaaa"},
      {"票\\s价", "\\s", " ", "票 价"},
      {"none", "", "x", "none"},
      {"", "a", "b", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, CTicketPrintDlg::ReplaceAll(c.text, c.from, c.to)) << c.text;
}

TEST(PrintReplies, TheProgressStepIsAThousandthAWholeTicketAtLeastOne) {
  struct Case {
    size_t tickets;
    long step;
  } cases[] = {{1, 1000}, {3, 333}, {1000, 1}, {2000, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.step, CTicketPrintDlg::ProgressStep(c.tickets)) << c.tickets;
}

}  // namespace

namespace {

// The installed settings file names the keys the print dialog reads, and prints in grid mode.
TEST(PrintReplies, TheInstalledPrintSettingsChooseGridMode) {
  char mode[64] = {}, device[64] = "unset";
  GetPrivateProfileStringA(kPrintSection, kPrintModeKey, "", mode, sizeof mode, QNSETPRINT_FILE);
  GetPrivateProfileStringA(kPrintSection, kPrintDeviceKey, "unset", device, sizeof device, QNSETPRINT_FILE);
  EXPECT_STREQ("0", mode);
  EXPECT_STREQ("", device);
}

}  // namespace

// The order reply's values: each closing tag counts only after its opening tag.
TEST(OrderReply, ValuesAreCutBetweenTheirOwnTagsAndItemsKeepTheirOrder) {
  const std::string map = std::string(kMapDocOpen) + "<cells/>" + kMapDocClose;
  CTagReply reply;
  ASSERT_TRUE(reply.Parse(std::string("</oerr></olima></okey><msg>订单 D000001 保存成功</msg>") + kOrderItemOpen + "D-1" +
                          kOrderItemClose + kOrderItemOpen + "D-1" + kOrderItemClose + kOrderItemOpen + "D-3" +
                          kOrderLimitAOpen + "5000" + kOrderLimitAClose + kOrderLimitBOpen + "8000" + kOrderLimitBClose + map));
  EXPECT_EQ("", reply.field0);
  EXPECT_EQ(map, reply.field1);
  EXPECT_EQ("5000", reply.field2);
  EXPECT_EQ("8000", reply.field3);
  // Two repeated items are two keys; an opening item tag without a closing one adds nothing.
  EXPECT_EQ((std::list<std::string>{"D-1", "D-1"}), reply.items);

  ASSERT_TRUE(reply.Parse(std::string(kOrderErrorClose) + "x" + kOrderErrorOpen + "座位已被占用" + kOrderErrorClose));
  EXPECT_EQ("座位已被占用", reply.field0);
  EXPECT_TRUE(reply.items.empty() && reply.field1.empty() && reply.field2.empty());
}

CSeatInfo Seat(const std::string& key, const std::string& priceArea, const std::string& listPrice,
               const std::string& paid, const std::string& bundle = kFlagOff) {
  CSeatInfo s;
  s.field0 = key;
  s.field1 = "池座";
  s.field2 = "30排";
  s.field3 = key + "号";
  s.field4 = "1F";
  s.field5 = key == "S3" ? "" : key;
  s.field7 = listPrice;
  s.field9 = priceArea;
  s.field10 = bundle;
  s.field11 = paid;
  return s;
}

CPriceCategoryReply Categories(const std::string& printCode) {
  CPriceCategoryReply reply;
  for (const char* key : {"P1", "P3"}) {
    CPriceCategory c;
    c.field[0] = "T1";
    c.field[3] = key;
    c.field[8] = std::string("类") + key;
    c.field[9] = std::string("说明") + key;
    c.field[10] = printCode;
    reply.categoriesByType["T1"] = c;
    reply.categoriesByTypeAndKey[{"T1", key}] = c;
  }
  return reply;
}

CBuyerList Buyers(int n) {
  CBuyerList list;
  for (int i = 1; i <= n; ++i) {
    CBuyerInfo b;
    b.field[0] = "购票人" + std::to_string(i);
    b.field[5] = "ID" + std::to_string(i);
    b.field[11] = "身份证";
    list.buyers.push_back(b);
  }
  return list;
}

std::vector<std::string> Column(const CTicketPrintList& tickets, int field) {
  std::vector<std::string> values;
  for (const CTicketPrintInfo& t : tickets) values.push_back(t.field[field]);
  return values;
}

TEST(TicketPrintList, EveryTicketTakesItsSeatCategoryPriceBuyerAndHoldKey) {
  CShowSession session;
  session.field[0] = "SES-1001";
  session.field[1] = "天鹅湖";
  session.field[2] = "大剧院";
  CPriceCategory chosen = Categories(kFlagOn).Lookup("T1", "P1");
  // The second seat's price area has no category of the chosen type: it must not spoil the third.
  std::list<CSeatInfo> seats = {Seat("S1", "P1", "680.00", "544.00"), Seat("S2", "P9", "480.00", "384.50"),
                                Seat("S3", "P3", "480.00", "0.00", kFlagOn)};
  CPriceCategoryReply reply = Categories(kFlagOn);
  reply.holdKeys = {{"H1", ""}, {"H2", ""}};
  CTicketPrintList tickets;
  BuildTicketPrintList(&tickets, seats, false, false, session, Buyers(3), chosen, reply);
  ASSERT_EQ(3u, tickets.size());
  EXPECT_EQ((std::vector<std::string>{"天鹅湖", "天鹅湖", "天鹅湖"}), Column(tickets, 0));
  EXPECT_EQ((std::vector<std::string>{"SES-1001", "SES-1001", "SES-1001"}), Column(tickets, 2));
  EXPECT_EQ((std::vector<std::string>{"S1号", "S2号", "S3号"}), Column(tickets, 5));
  EXPECT_EQ((std::vector<std::string>{"S1", "S2", kTicketFieldDefault}), Column(tickets, 7));
  EXPECT_EQ((std::vector<std::string>{"类P1", "", "类P3"}), Column(tickets, 10));
  EXPECT_EQ((std::vector<std::string>{"说明P1", "", "说明P3"}), Column(tickets, 9));
  // The checkout price (the category says so); an unknown category prints the list price; the
  // free share prints 0. Two zero decimals are cut, others kept.
  EXPECT_EQ((std::vector<std::string>{"544", "480", kFlagOff}), Column(tickets, 8));
  EXPECT_EQ((std::vector<std::string>{"购票人1", "购票人2", "购票人3"}), Column(tickets, 11));
  EXPECT_EQ((std::vector<std::string>{"身份证", "身份证", "身份证"}), Column(tickets, 12));
  EXPECT_EQ((std::vector<std::string>{"ID1", "ID2", "ID3"}), Column(tickets, 13));
  // Two hold keys for three tickets: the third ticket has none of its own and gets none.
  EXPECT_EQ((std::vector<std::string>{"H1", "H2", ""}), Column(tickets, 14));

  struct Case {
    const char* printCode;
    bool optionA, optionB;
    std::vector<std::string> prices;
  } cases[] = {
      {kFlagOff, false, false, {"", "480", kFlagOff}},  // the category prints no price
      {kFlagAlt, false, false, {"680", "480", kFlagOff}},  // the list price
      {kFlagOff, true, false, {"544", "384.50", kFlagOff}},
      {kFlagOn, true, true, {"680", "480", kFlagOff}},  // both options: the list price
  };
  for (const Case& c : cases) {
    tickets.clear();
    BuildTicketPrintList(&tickets, seats, c.optionA, c.optionB, session, Buyers(2), chosen, Categories(c.printCode));
    EXPECT_EQ(c.prices, Column(tickets, 8)) << c.printCode << c.optionA << c.optionB;
    // Not one buyer a seat: the first buyer on every ticket.
    EXPECT_EQ((std::vector<std::string>{"购票人1", "购票人1", "购票人1"}), Column(tickets, 11));
    EXPECT_EQ((std::vector<std::string>{"", "", ""}), Column(tickets, 14));
  }

  // Hold keys that name their seats go to those seats' tickets, whatever their order.
  reply.holdKeys = {{"Q3", "S3"}, {"Q1", "S1"}};
  tickets.clear();
  BuildTicketPrintList(&tickets, seats, false, false, session, CBuyerList(), chosen, reply);
  EXPECT_EQ((std::vector<std::string>{"Q1", "", "Q3"}), Column(tickets, 14));
  EXPECT_EQ((std::vector<std::string>{"", "", ""}), Column(tickets, 11));

  // No seats: no tickets.
  tickets.clear();
  BuildTicketPrintList(&tickets, {}, false, false, session, Buyers(1), chosen, reply);
  EXPECT_TRUE(tickets.empty());
}
