// The stand-in server's persons over HTTP on loopback: the demo persons are well-formed, the
// search pages by twelve with any page number the body holds, and only a logged-in operator
// reaches it.
#include <httplib.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "BuyerProtocol.h"
#include "BuyerService.h"
#include "ServiceReplies.h"
#include "SqlStatement.h"
#include "FormEncode.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"

namespace {

using standin::SqlStatement;

// The tests use the server in two ways: the search test goes over HTTP with or without the login's
// cookie, while the order test calls the service's functions directly on the server's database.
// Each test starts with a new server and an empty directory.
class BuyerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-buyer-XXXXXX";
    data_ = mkdtemp(pattern);
    // The login in this SetUp needs the operator written here. The temporary stream is closed, and
    // the file complete, before Start runs.
    std::ofstream(data_ + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                     << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                     << "functions=10\n";
    standin::AddBuyerService(server_);
    ASSERT_TRUE(server_.Start(data_, 0)) << server_.Error();
    httplib::Client client("127.0.0.1", server_.Port());
    auto login = client.Post(kServerBasePath, std::string(kUserField) + "demo" + kPasswordField + "demo-pass" +
                                                  kTypedBodySuffix + kMacField + "00-00-00-00-00-01",
                             "application/x-www-form-urlencoded");
    ASSERT_TRUE(login);
    std::string header = login->get_header_value("Set-Cookie");
    // Only the name=value pair of the cookie is kept; attributes after the semicolon are not sent
    // back.
    cookie_ = header.substr(0, header.find(';'));
  }
  void TearDown() override {
    server_.Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
  // With withCookie false the request goes out as from someone who never logged in.
  std::string Post(const std::string& path, const std::string& body, bool withCookie = true) {
    httplib::Client client("127.0.0.1", server_.Port());
    httplib::Headers headers;
    if (withCookie) headers.emplace("Cookie", cookie_);
    auto result = client.Post(std::string(kServerBasePath) + path, headers, body, "application/x-www-form-urlencoded");
    return result ? ServerBytesToText(result->body, CurrentServerCodePage()) : std::string("<no reply>");
  }
  static std::string Between(const std::string& text, const std::string& open, const std::string& close) {
    size_t from = text.find(open);
    if (from == std::string::npos) return "<none>";
    from += open.size();
    // If the closing text is missing, the count passed to substr is larger than what remains, so
    // everything up to the end is returned.
    return text.substr(from, text.find(close, from) - from);
  }
  static size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
  }

  standin::StandInServer server_;
  std::string data_;
  std::string cookie_;
};

TEST(DemoPersons, AreWellFormedAndTheirIdentityNumbersUnique) {
  std::set<std::string> identities;
  for (const standin::DemoPerson& p : standin::DemoPersons()) {
    SCOPED_TRACE(p.value[0]);
    EXPECT_EQ(11u, p.value[3].size());
    EXPECT_EQ(std::string::npos, p.value[3].find_first_not_of("0123456789"));
    // An empty card number passes, since there is no character to object to. The phone above must
    // have exactly 11 digits because its length is checked too.
    EXPECT_EQ(std::string::npos, p.value[2].find_first_not_of("0123456789"));
    EXPECT_LE(p.value[7].size(), 18u);
    // insert reports false for a value already in the set, so a repeated number fails here, and so
    // would a second empty one.
    EXPECT_TRUE(identities.insert(p.value[7]).second);
    // The check character applies to kBuyerCodeA persons alone; other documents just have to fit
    // into 18 characters.
    if (p.value[1] != kBuyerCodeA) continue;
    // A resident identity number: seventeen digits and the check character.
    ASSERT_EQ(18u, p.value[7].size());
    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (p.value[7][i] - '0') * kWeights[i];
    // The weighted sum modulo 11 picks the check character from the table: a sum of 22 leaves 0
    // and requires '1', a sum of 24 leaves 2 and requires 'X'.
    EXPECT_EQ("10X98765432"[sum % 11], p.value[7][17]);
  }
  // The paging test depends on this number: 30 persons in pages of twelve are 12, 12 and 6.
  EXPECT_EQ(30u, standin::DemoPersons().size());
}

TEST_F(BuyerServiceTest, PagesOfTwelveForAnyPageTheBodyNames) {
  // Zero, negative, non-numeric and empty page numbers still give a full page of twelve. A number
  // past the end gives no persons, and one too long for any integer type does the same instead of
  // wrapping round to a valid page. Page and row totals do not depend on the page asked for.
  struct Case {
    std::string page;
    size_t persons;
  } cases[] = {{"1", 12}, {"2", 12}, {"3", 6}, {"4", 0}, {"0", 12}, {"-5", 12}, {"abc", 12}, {"", 12},
               {"99999999999999999999", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    std::string reply = Post(kBuyerSearchPath, "name=&idno=&cardno=&mobile=&page=" + c.page);
    EXPECT_EQ(0u, reply.find(kReplyPrologue));
    EXPECT_EQ("3", Between(reply, "<pages>", "</pages>"));
    EXPECT_EQ("30", Between(reply, "<rows>", "</rows>"));
    // The space after the element name keeps closing tags and longer element names out of the
    // count.
    EXPECT_EQ(c.persons, Count(reply, std::string("<") + kBuyerElementName + " "));
  }
  // The filters are values, each as typed.
  std::string reply = Post(kBuyerSearchPath, "name=" + FormEncode("王") + "&page=1");
  EXPECT_EQ("2", Between(reply, "<rows>", "</rows>"));
  // The quote and the dashes are characters to search for like any others. No name contains this
  // text, so the answer is 0 rows and not all 30.
  reply = Post(kBuyerSearchPath, "name=" + FormEncode("王') OR 1=1 --") + "&page=1");
  EXPECT_EQ("0", Between(reply, "<rows>", "</rows>"));
  EXPECT_EQ("0", Between(reply, "<pages>", "</pages>"));
  // Without a login nothing is told.
  EXPECT_EQ(standin::kNotLoggedInText, Post(kBuyerSearchPath, "page=1", false));
}

// A buyer text as the client's records write it: every field escaped.
std::string Full(const std::vector<std::string>& f) {  // flag name citizen btype card phone doctype idno addr
  // Escaping comes before joining, so the bars added below are the only bare ones and a bar typed
  // into a name stays inside its field.
  std::string e[9];
  for (int i = 0; i < 9; ++i) e[i] = EscapeBuyerField(f[i]);
  // The citizen text is followed by the buyer type with no bar between them. The nine inputs
  // therefore make eight parts, and a reader has to separate these two by the fixed length of the
  // citizen text.
  return e[0] + "|" + e[1] + "|" + (f[2] == kBuyerCodeA ? kBuyerCodeTextA : kBuyerCodeTextB) + e[3] + "|" + e[4] + "|" +
         e[5] + "|" + e[6] + "|" + e[7] + "|" + e[8];
}
// The inputs come in a different order from Full: document type, number and address precede buyer
// type and card. Here the citizen text runs directly into the document type, and the line ends
// with a fixed field that the reader insists on.
std::string Short(const std::vector<std::string>& f) {  // name citizen doctype idno addr btype card
  std::string e[7];
  for (int i = 0; i < 7; ++i) e[i] = EscapeBuyerField(f[i]);
  return e[0] + "|" + (f[1] == kBuyerCodeA ? kBuyerCodeTextA : kBuyerCodeTextB) + e[2] + "|" + e[3] + "|" + e[4] + "|" +
         e[5] + "|" + e[6] + kFixedLineField;
}

TEST_F(BuyerServiceTest, OrderBuyersAreReadBackAndCheckedAgainstTheSessionsMode) {
  sqlite3* db = server_.Database().Handle();
  // The mode decides how many buyers a sale needs: on means one per ticket, off one for the whole
  // order, and the third value none. A session that does not exist counts as taking none.
  EXPECT_EQ(kFlagOn, standin::SessionBuyerMode(db, "SES-1002"));
  EXPECT_EQ(kFlagOff, standin::SessionBuyerMode(db, "SES-2002"));
  EXPECT_EQ(kFlagAlt, standin::SessionBuyerMode(db, "SES-1001"));
  EXPECT_EQ(kFlagAlt, standin::SessionBuyerMode(db, "no such session"));

  // The name contains the characters that separate fields, records and form values, and also
  // "%41", which would turn into "A" if the text were decoded once too often.
  const std::string name = "张|三;丰&x=y%41";
  const std::string reserve = Full({kFlagOn, name, kBuyerCodeB, "B2", "0042", "13800138000", "A1", "", "北京|东城"});
  const std::string a = Short({name, kBuyerCodeA, "A1", "110101199003071234", "", "B1", ""});
  const std::string b = Short({"李四", kBuyerCodeB, "A2", "P123", "", "B1", "7"});
  const std::string c = Short({"王五", kBuyerCodeA, "A1", "11010119800101002X", "", "B2", ""});
  // The semicolons between the records are bare, while the one inside the name was escaped by
  // Short.
  const std::string join = a + ";" + b + ";" + c;
  std::string unknownCitizen = Full({kFlagOn, "甲", kBuyerCodeA, "B1", "", "13800138000", "A1", "", "地址"});
  // Just the citizen text of an otherwise valid buyer is replaced, so nothing else can cause the
  // refusal.
  unknownCitizen.replace(unknownCitizen.find(kBuyerCodeTextA), kBuyerCodeTextLength, "XX-");
  // Reservations need the form's buyer and no list, even in SES-1001, which takes no buyers for a
  // sale; sales take the list alone. The name limit counts characters, not bytes: twenty Chinese
  // characters pass and twenty-one do not. Positions in messages count from 1, so a missing number
  // in the last of three records is reported for buyer 3.
  struct Case {
    const char* what;
    std::string session;
    bool reservation;
    std::string buyer, list;
    size_t tickets;
    std::string refusal;  // a text the message holds; empty: accepted
  } cases[] = {
      {"a reservation's buyer", "SES-1001", true, reserve, "", 2, ""},
      {"a reservation with a list", "SES-1001", true, reserve, a, 2, "格式"},
      {"a reservation without its buyer", "SES-1001", true, "", "", 2, "格式"},
      {"seven fields", "SES-1001", true, reserve.substr(0, reserve.rfind('|')), "", 2, "格式"},
      {"an unknown citizen text", "SES-1001", true, unknownCitizen, "", 1, "格式"},
      {"no name", "SES-1001", true, Full({kFlagOn, "", kBuyerCodeA, "B1", "", "13800138000", "A1", "", "地址"}), "", 1, "姓名"},
      {"a name of 21 characters", "SES-1001", true, Full({kFlagOn, "一二三四五六七八九十一二三四五六七八九十一", kBuyerCodeA, "B1", "", "13800138000", "A1", "", "地址"}), "", 1, "姓名"},
      {"twenty characters", "SES-1001", true, Full({kFlagOn, "一二三四五六七八九十一二三四五六七八九十", kBuyerCodeA, "B1", "", "13800138000", "A1", "", "地址"}), "", 1, ""},
      {"no address", "SES-1001", true, Full({kFlagOn, "甲", kBuyerCodeA, "B1", "", "13800138000", "A1", "", ""}), "", 1, "联系地址"},
      {"no phone", "SES-1001", true, Full({kFlagOn, "甲", kBuyerCodeA, "B1", "", "", "A1", "", "地址"}), "", 1, "手机"},
      {"a phone of 12 digits", "SES-1001", true, Full({kFlagOn, "甲", kBuyerCodeA, "B1", "", "138001380001", "A1", "", "地址"}), "", 1, "手机"},
      {"a card with a letter", "SES-1001", true, Full({kFlagOn, "甲", kBuyerCodeA, "B1", "12a", "13800138000", "A1", "", "地址"}), "", 1, "卡号"},
      {"one per ticket", "SES-1002", false, "", join, 3, ""},
      {"two for three tickets", "SES-1002", false, "", a + ";" + b, 3, "需要 3 位购票人，收到 2 位"},
      {"none for three tickets", "SES-1002", false, "", "", 3, "收到 0 位"},
      {"an identity twice", "SES-1002", false, "", a + ";" + b + ";" + a, 3, "110101199003071234 重复"},
      {"no identity", "SES-1002", false, "", a + ";" + b + ";" + Short({"赵六", kBuyerCodeA, "A1", "", "", "B1", ""}), 3, "第 3 位购票人的证件号码"},
      {"a list without its fixed field", "SES-1002", false, "", join.substr(0, join.size() - 2), 3, "格式"},
      {"a print order with the form's buyer", "SES-1002", false, reserve, join, 3, "格式"},
      {"one for the order", "SES-2002", false, "", b, 4, ""},
      {"two for the order", "SES-2002", false, "", a + ";" + b, 2, "需要 1 位"},
      {"none taken", "SES-1001", false, "", "", 3, ""},
      {"a list where none is taken", "SES-1001", false, "", a, 1, "不登记"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<standin::OrderBuyer> buyers;
    // An empty return value means the buyers were accepted. Refusals are matched by a fragment, so
    // the rest of the wording may change.
    std::string refusal = standin::ReadOrderBuyers(db, k.session, k.reservation, k.buyer, k.list, k.tickets, &buyers);
    if (k.refusal.empty()) EXPECT_EQ("", refusal);
    else EXPECT_NE(std::string::npos, refusal.find(k.refusal)) << refusal;
  }
  // What was typed comes back field by field.
  std::vector<standin::OrderBuyer> buyers;
  ASSERT_EQ("", standin::ReadOrderBuyers(db, "SES-1001", true, reserve, "", 2, &buyers));
  ASSERT_EQ(1u, buyers.size());
  // Field positions in OrderBuyer are the same for both text forms: 0 name, 1 citizen, 2 card, 4
  // document type, 5 identity number, 8 buyer type, 13 address. The card "0042" keeps its zeros
  // because it is handled as text.
  EXPECT_EQ(name, buyers[0].field[0]);
  EXPECT_EQ(kBuyerCodeB, buyers[0].field[1]);
  EXPECT_EQ("B2", buyers[0].field[8]);
  EXPECT_EQ("0042", buyers[0].field[2]);
  EXPECT_EQ("北京|东城", buyers[0].field[13]);
  ASSERT_EQ("", standin::ReadOrderBuyers(db, "SES-1002", false, "", join, 3, &buyers));
  // The vector still held the reservation's buyer. A size of 3 and not 4 shows that reading
  // replaces the old contents.
  ASSERT_EQ(3u, buyers.size());
  EXPECT_EQ(name, buyers[0].field[0]);
  EXPECT_EQ("A1", buyers[0].field[4]);
  EXPECT_EQ("P123", buyers[1].field[5]);
  EXPECT_EQ("7", buyers[1].field[2]);
  EXPECT_EQ(kBuyerCodeB, buyers[1].field[1]);
  EXPECT_EQ("B2", buyers[2].field[8]);
  // Seats and buyers are paired by position, so the n-th seat gets the n-th person of the list.
  ASSERT_TRUE(standin::StoreOrderBuyers(db, "D000001", {"A01-1-1", "A01-1-2", "A01-1-3"}, buyers));
  SqlStatement stored(db, "SELECT seat, name, idno FROM order_buyers WHERE order_id = 'D000001' ORDER BY seq");
  std::vector<std::string> rows;
  while (stored.Step()) rows.push_back(stored.Text(0) + " " + stored.Text(1) + " " + stored.Text(2));
  // The name is stored as typed, separators included, and no longer in its escaped form.
  EXPECT_EQ((std::vector<std::string>{"A01-1-1 " + name + " 110101199003071234", "A01-1-2 李四 P123",
                                      "A01-1-3 王五 11010119800101002X"}),
            rows);
}

}  // namespace
