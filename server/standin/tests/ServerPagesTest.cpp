// The shell's pages of the stand-in server: each needs the session a login handed out, and the
// keep-alive address records who reached it.
#include <unistd.h>

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ServerPages.h"
#include "ServerProtocol.h"
#include "ShellProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"

namespace {

class ServerPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-pages-XXXXXX";
    root_ = mkdtemp(pattern);
    std::filesystem::copy_file(STANDIN_DEMO_DATA, root_ + "/" + kDemoDataFileName);
    log_ = standin::AddServerPages(server_);
    server_.SetRequestLog([this](const std::string& line) {
      std::lock_guard<std::mutex> guard(linesLock_);
      lines_.push_back(line);
    });
    ASSERT_TRUE(server_.Start(root_, 0)) << server_.Error();
  }
  void TearDown() override {
    server_.Stop();
    std::filesystem::remove_all(root_);
  }
  std::string Login(const std::string& user, const std::string& password) {
    httplib::Client client("127.0.0.1", server_.Port());
    std::string body = std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix + kMacField + "00";
    auto reply = client.Post(kServerBasePath, body, "application/x-www-form-urlencoded");
    if (!reply) return {};
    std::string cookie = reply->get_header_value("Set-Cookie");
    std::string lead = std::string(kSessionCookieName) + "=";
    if (cookie.compare(0, lead.size(), lead) != 0) return {};
    return cookie.substr(lead.size(), cookie.find(';') - lead.size());
  }
  httplib::Result Get(const std::string& subPath, const std::string& session) {
    httplib::Client client("127.0.0.1", server_.Port());
    httplib::Headers headers;
    if (!session.empty()) headers.emplace("Cookie", std::string(kSessionCookiePrefix) + session);
    return client.Get(std::string(kServerBasePath) + subPath, headers);
  }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(linesLock_);
    return lines_;
  }
  std::string root_;
  std::mutex linesLock_;
  std::vector<std::string> lines_;
  standin::StandInServer server_;
  std::shared_ptr<standin::KeepAliveLog> log_;
};

TEST_F(ServerPagesTest, PagesNeedAValidSession) {
  std::string session = Login("lihua", "lh-2024-demo");
  ASSERT_FALSE(session.empty());
  const std::string pages[] = {kHomePagePath, std::string("/") + kOrderQueryPage, std::string("/") + kVenueLayoutsPage,
                               std::string("/") + kPriceLevelsPage};
  for (const std::string& page : pages) {
    auto good = Get(page, session);
    ASSERT_TRUE(good) << page;
    EXPECT_EQ(200, good->status) << page;
    auto none = Get(page, "");
    ASSERT_TRUE(none);
    EXPECT_EQ(403, none->status) << page;
    auto forged = Get(page, "00112233445566778899aabbccddeeff");
    ASSERT_TRUE(forged);
    EXPECT_EQ(403, forged->status) << page;
  }
  auto home = Get(kHomePagePath, session);
  // Pages speak the server's code page and say so in the header and in the page.
  EXPECT_EQ("text/html; charset=GBK", home->get_header_value("Content-Type"));
  EXPECT_NE(std::string::npos, home->body.find("<meta charset=\"GBK\">"));
  EXPECT_NE(std::string::npos, standin::DecodeText(home->body, server_.GetCodePage()).find("李华"));
  EXPECT_NE(std::string::npos, home->body.find(std::string("href=\"") + kOrderQueryPage + "\""));
}

// Each operator is offered and served only the pages of their own functions; the home page lists
// them in the order of their function list.
TEST_F(ServerPagesTest, OperatorsAreOfferedAndServedOnlyTheirOwnFunctions) {
  struct Case {
    const char* login;
    const char* password;
    std::vector<std::string> offered;  // links of the home page, in order
  } cases[] = {
      {"zhangmin", "zm-2024-demo", {kOrderQueryPage}},
      {"lihua", "lh-2024-demo", {kOrderQueryPage, kVenueLayoutsPage, kPriceLevelsPage}},
  };
  const std::string all[] = {kOrderQueryPage, kVenueLayoutsPage, kPriceLevelsPage};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.login);
    std::string session = Login(c.login, c.password);
    ASSERT_FALSE(session.empty());
    auto home = Get(kHomePagePath, session);
    ASSERT_TRUE(home);
    std::string page = standin::DecodeText(home->body, server_.GetCodePage());
    // The function list; the sessions and the test page follow it.
    size_t list = page.find("<ul id=\"functions\">");
    ASSERT_NE(std::string::npos, list);
    std::string html = page.substr(list, page.find("</ul>", list) - list);
    std::vector<std::string> offered;
    for (size_t at = html.find("href=\""); at != std::string::npos; at = html.find("href=\"", at + 1)) {
      size_t start = at + 6;
      offered.push_back(html.substr(start, html.find('"', start) - start));
    }
    EXPECT_EQ(offered, c.offered);
    for (const std::string& page : all) {
      bool theirs = std::find(c.offered.begin(), c.offered.end(), page) != c.offered.end();
      auto reply = Get("/" + page, session);
      ASSERT_TRUE(reply);
      EXPECT_EQ(theirs ? 200 : 403, reply->status) << page;
    }
  }
  // The layouts page links the price levels only for an operator who has them.
  std::string lihua = Login("lihua", "lh-2024-demo");
  EXPECT_NE(std::string::npos, Get(std::string("/") + kVenueLayoutsPage, lihua)->body.find("pricelevels.do"));
}

// The order search posts its form (in the server's code page) to the page itself, which says
// what was searched for, escaped; the request log has one line per request, in UTF-8, with the
// login's password masked.
TEST_F(ServerPagesTest, TheOrderSearchPostsToItsPageAndTheLogSaysWhatCame) {
  std::string session = Login("zhangmin", "zm-2024-demo");
  ASSERT_FALSE(session.empty());
  httplib::Client client("127.0.0.1", server_.Port());
  httplib::Headers headers{{"Cookie", std::string(kSessionCookiePrefix) + session}};
  // buyer = "张<b>" and phone = "1 2" in GBK.
  auto reply = client.Post(std::string(kServerBasePath) + "/" + kOrderQueryPage, headers,
                           "buyer=%D5%C5%3Cb%3E&phone=1+2", "application/x-www-form-urlencoded");
  ASSERT_TRUE(reply);
  EXPECT_EQ(200, reply->status);
  std::string html = standin::DecodeText(reply->body, server_.GetCodePage());
  EXPECT_NE(std::string::npos, html.find("购票人「张&lt;b&gt;」 手机号「1 2」")) << html;
  auto plain = Get(std::string("/") + kOrderQueryPage, session);
  EXPECT_EQ(std::string::npos, standin::DecodeText(plain->body, server_.GetCodePage()).find("查询条件"));
  EXPECT_NE(std::string::npos, plain->body.find("id=\"orderSearch\" method=\"post\""));
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(3u, lines.size());
  EXPECT_EQ(0u, lines[0].find(std::string("POST ") + kServerBasePath + " 200 "));
  EXPECT_NE(std::string::npos, lines[0].find(" password=*** "));
  EXPECT_EQ(std::string::npos, lines[0].find("zm-2024-demo"));
  EXPECT_EQ(std::string("POST ") + kServerBasePath + "/" + kOrderQueryPage + " 200 buyer=张<b> phone=1 2", lines[1]);
  EXPECT_EQ(std::string("GET ") + kServerBasePath + "/" + kOrderQueryPage + " 200", lines[2]);
  // A value cannot start a line of its own.
  client.Post(std::string(kServerBasePath) + "/" + kOrderQueryPage, headers, "buyer=a%0Aforged", "application/x-www-form-urlencoded");
  EXPECT_NE(std::string::npos, Lines().back().find("buyer=a\\x0Aforged"));
}

TEST_F(ServerPagesTest, KeepAliveRecordsTheSessionsOperator) {
  std::string first = Login("zhangmin", "zm-2024-demo");
  ASSERT_FALSE(first.empty());
  for (int i = 0; i < 2; ++i) ASSERT_EQ(200, Get(kKeepAlivePath, first)->status);
  EXPECT_EQ(403, Get(kKeepAlivePath, "stale")->status);
  EXPECT_EQ(2, log_->CountFor("zhangmin"));
  EXPECT_EQ(0, log_->CountFor("lihua"));
  EXPECT_EQ(1, log_->Refused());
}

}  // namespace
