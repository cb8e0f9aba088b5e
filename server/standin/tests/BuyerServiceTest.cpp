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
#include "FormEncode.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"

namespace {

class BuyerServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-buyer-XXXXXX";
    data_ = mkdtemp(pattern);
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
    cookie_ = header.substr(0, header.find(';'));
  }
  void TearDown() override {
    server_.Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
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
    EXPECT_EQ(std::string::npos, p.value[2].find_first_not_of("0123456789"));
    EXPECT_LE(p.value[7].size(), 18u);
    EXPECT_TRUE(identities.insert(p.value[7]).second);
    if (p.value[1] != kBuyerCodeA) continue;
    // A resident identity number: seventeen digits and the check character.
    ASSERT_EQ(18u, p.value[7].size());
    static const int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 17; ++i) sum += (p.value[7][i] - '0') * kWeights[i];
    EXPECT_EQ("10X98765432"[sum % 11], p.value[7][17]);
  }
  EXPECT_EQ(30u, standin::DemoPersons().size());
}

TEST_F(BuyerServiceTest, PagesOfTwelveForAnyPageTheBodyNames) {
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
    EXPECT_EQ(c.persons, Count(reply, std::string("<") + kBuyerElementName + " "));
  }
  // The filters are values, each as typed.
  std::string reply = Post(kBuyerSearchPath, "name=" + FormEncode("王") + "&page=1");
  EXPECT_EQ("2", Between(reply, "<rows>", "</rows>"));
  reply = Post(kBuyerSearchPath, "name=" + FormEncode("王') OR 1=1 --") + "&page=1");
  EXPECT_EQ("0", Between(reply, "<rows>", "</rows>"));
  EXPECT_EQ("0", Between(reply, "<pages>", "</pages>"));
  // Without a login nothing is told.
  EXPECT_EQ(standin::kNotLoggedInText, Post(kBuyerSearchPath, "page=1", false));
}

}  // namespace
