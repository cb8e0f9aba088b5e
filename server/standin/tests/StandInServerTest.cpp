/*
 * Checks logins end to end: requests go over loopback HTTP to a server on a temporary copy of the
 * demo data, and the XML replies are searched as text. TypedBody and KeyBody build the two kinds
 * of login body, the fixture's Post sends one and turns the reply into UTF-8, and Cookie and
 * Result cut out the parts that tests compare. The server is not started in SetUp, so a test can
 * first change the data folder or run servers of its own. Further tests look into the database
 * file, contend for a port and run the server program as a child process.
 */
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "FormBody.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"

namespace {

// Percent-encodes the bytes that are not letters, digits or one of -_.~, two hex digits per byte:
// '&' is 0x26, so c >> 4 gives 2 and c & 15 gives 6, which makes "%26". A space becomes "%20", not
// "+". The loop variable is unsigned, because a negative char would index outside digits and is
// not a valid argument for isalnum.
std::string Encode(const std::string& value) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : value) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') out += static_cast<char>(c);
    else out += std::string("%") + digits[c >> 4] + digits[c & 15];
  }
  return out;
}

// The values are encoded but the constants are not, so a '&' or '=' inside a name or password
// cannot end its field.
std::string TypedBody(const std::string& user, const std::string& password) {
  return std::string(kUserField) + Encode(user) + kPasswordField + Encode(password) + kTypedBodySuffix + kMacField +
         "00-1A-2B-3C-4D-5E";
}

// Unlike in TypedBody, the MAC field comes before the password here, and a suffix of its own
// closes the body.
std::string KeyBody(const std::string& id, const std::string& code, const std::string& password) {
  return std::string(kKeyBodyPrefix) + Encode(id) + kKeyBodySeparator + Encode(code) + kMacField + kPasswordField +
         Encode(password) + kKeyBodySuffix;
}

class StandInFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/standin-XXXXXX";
    data_ = mkdtemp(pattern);
    std::ifstream demo(STANDIN_DEMO_DATA, std::ios::binary);
    // The output stream is a temporary that closes at the end of this statement, so the copy is
    // complete on disk before a test starts the server.
    std::ofstream(data_ + "/" + kDemoDataFileName, std::ios::binary) << demo.rdbuf();
  }
  void TearDown() override {
    // The server stops before its folder goes away. Stop also runs after tests that never started
    // server_ or whose Start failed, so it has to cope with that.
    server_.Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }
  // Port 0 lets the system choose a free port, which Port() then reports, so test runs do not
  // collide. The helper returns void because a failing ASSERT_TRUE returns without a value.
  void StartServer() { ASSERT_TRUE(server_.Start(data_, 0)) << server_.Error(); }
  // The reply's body as text: the server speaks its code page on the wire.
  httplib::Result Post(const std::string& body) {
    httplib::Client client("127.0.0.1", server_.Port());
    auto result = client.Post(kServerBasePath, body, "application/x-www-form-urlencoded");
    // Without a reply there is no body to decode; the empty result goes back as it is, for the
    // caller's ASSERT_TRUE to report.
    if (result) result->body = standin::DecodeText(result->body, server_.GetCodePage());
    return result;
  }
  // Gives the session value between "name=" and the first ';', or an empty string when the header
  // is absent or names another cookie. With no ';' the count stays huge after the subtraction, and
  // substr takes the rest of the header.
  static std::string Cookie(const httplib::Result& result) {
    std::string header = result->get_header_value("Set-Cookie");
    std::string lead = std::string(kSessionCookieName) + "=";
    if (header.compare(0, lead.size(), lead) != 0) return {};
    return header.substr(lead.size(), header.find(';') - lead.size());
  }
  static std::string Result(const std::string& xml) {
    size_t start = xml.find("<result>");
    size_t end = xml.find("</result>");
    if (start == std::string::npos || end == std::string::npos) return "<none>";
    return xml.substr(start + 8, end - start - 8);
  }
  std::string data_;
  standin::StandInServer server_;
};

}  // namespace

// The first value comes out whole only if the body is split at '&' and '=' before decoding; the
// other way round, "%26" would cut it after "a". A '%' without two hex digits behind it stays as
// it is.
TEST(FormBody, DecodesPiecesAndKeepsTheFirstCopyOfAKey) {
  auto form = standin::ParseForm("user=a%26b%3Dc+d&password=%E5%AF%86&user=evil&flag&=x");
  EXPECT_EQ(form["user"], "a&b=c d");
  EXPECT_EQ(form["password"], "密");
  EXPECT_EQ(form["flag"], "");
  EXPECT_EQ(standin::UrlDecode("100%"), "100%");
  EXPECT_EQ(standin::XmlEscape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&apos;");
}

TEST_F(StandInFixture, TypedLoginGivesCookieOperatorOfficeAndFunctions) {
  StartServer();
  auto result = Post(TypedBody("zhangmin", "zm-2024-demo"));
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  std::string cookie = Cookie(result);
  EXPECT_EQ(cookie.size(), 32u);
  EXPECT_EQ(Result(result->body), kStatusOk);
  EXPECT_NE(result->body.find("<operator name=\"张敏\" id=\"1001\" role=\"售票员\" dept=\"票务部\"/>"), std::string::npos);
  EXPECT_NE(result->body.find("<office name=\"东城售票点\" id=\"0101\""), std::string::npos);
  // The functions are compared by position in the reply: the entry with id 10, which has an empty
  // url, must come before 1003.
  size_t first = result->body.find("<func id=\"10\" name=\"售票管理\" url=\"\"/>");
  size_t last = result->body.find("<func id=\"1003\"");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(last, std::string::npos);
  EXPECT_LT(first, last);
  // This searches the whole body, so 2001 may not turn up anywhere in the reply, not merely as a
  // function id.
  EXPECT_EQ(result->body.find("2001"), std::string::npos);
  // The cookie is looked up in the server's own database; value_or turns an unknown session into
  // "", which then fails as a plain mismatch.
  EXPECT_EQ(server_.Database().SessionLogin(cookie).value_or(""), "zhangmin");
  // A second login is a second session.
  auto again = Post(TypedBody("zhangmin", "zm-2024-demo"));
  EXPECT_NE(Cookie(again), cookie);
}

// A refused login is still an HTTP reply; the reason is in its result element. An unknown name and
// a wrong password give the same code, so the reply does not tell them apart. For a key login the
// key is judged first: a wrong code gives kLoginBadKey even with a password that works for the
// right key, while the right key with a wrong password gives kLoginBadCredentials.
TEST_F(StandInFixture, FailedLoginsSayWhyAndSetNoCookie) {
  StartServer();
  struct Case {
    std::string body;
    std::string result;
  } cases[] = {
      {TypedBody("zhangmin", "wrong"), kLoginBadCredentials},
      {TypedBody("nobody", "zm-2024-demo"), kLoginBadCredentials},
      {TypedBody("' OR '1'='1", "' OR '1'='1"), kLoginBadCredentials},
      {TypedBody("", "zm-2024-demo"), kLoginNoUser},
      {TypedBody("zhangmin", ""), kLoginNoPassword},
      {TypedBody("wangqiang", "wq-2024-demo"), kLoginDisabled},
      {KeyBody("TKX-0002", "00000000", "lh-2024-demo"), kLoginBadKey},
      {KeyBody("TKX-0002", "7F3A9C21", "wrong"), kLoginBadCredentials},
      {KeyBody("", "", "lh-2024-demo"), kLoginBadKey},
      {"user=zhangmin&password=zm-2024-demo", kLoginBadMode},
  };
  for (const auto& c : cases) {
    auto result = Post(c.body);
    ASSERT_TRUE(result) << c.body;
    EXPECT_EQ(Result(result->body), c.result) << c.body;
    EXPECT_FALSE(result->has_header("Set-Cookie")) << c.body;
  }
}

// The body carries no login name, so the operator's name in the reply can come only from the key's
// id.
TEST_F(StandInFixture, KeyLoginFindsTheOperatorByKey) {
  StartServer();
  auto result = Post(KeyBody("TKX-0002", "7F3A9C21", "lh-2024-demo"));
  ASSERT_TRUE(result);
  EXPECT_EQ(Result(result->body), kStatusOk);
  EXPECT_NE(result->body.find("name=\"李华\""), std::string::npos);
  EXPECT_FALSE(Cookie(result).empty());
}

// The password holds characters with a meaning in form bodies and travels as "p%26w%3D1%20%2B%25".
// Decoding it twice would turn the '+' into a space and the login would fail.
TEST_F(StandInFixture, FormEncodedPasswordsWithSeparatorsLogIn) {
  StartServer();
  standin::Operator op;
  op.login = "a&b";
  op.name = "测试";
  op.officeId = "0101";
  ASSERT_TRUE(server_.Database().AddOperator(op, "p&w=1 +%", {}));
  auto result = Post(TypedBody("a&b", "p&w=1 +%"));
  EXPECT_EQ(Result(result->body), kStatusOk);
}

// Handlers work in UTF-8; on the wire the server speaks its code page both ways, and its replies
// start with that code page's 39-character declaration.
TEST_F(StandInFixture, SpeaksItsCodePageBothWays) {
  struct Case {
    standin::CodePage page;
    std::string encodedLogin;  // "测试" in the code page, form-encoded
    std::string prologue;
    std::string charset;
    std::string name;  // "测试" as the reply carries it
  } cases[] = {
      {standin::CodePage::kGbk, "%B2%E2%CA%D4", "<?xml version=\"1.0\" encoding=\"GB2312\"?>", "GBK", "\xB2\xE2\xCA\xD4"},
      {standin::CodePage::kUtf8, "%E6%B5%8B%E8%AF%95", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>", "UTF-8", "测试"},
  };
  for (const Case& c : cases) {
    // Each code page gets its own server, set up before Start, in an empty folder of its own. No
    // demo file is there, so the operator to log in with is added by hand.
    standin::StandInServer server;
    server.SetCodePage(c.page);
    std::string folder = data_ + "/" + standin::CharsetName(c.page);
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(server.Start(folder, 0)) << server.Error();
    standin::Operator op;
    op.login = "测试";
    op.name = "测试";
    op.officeId = "0101";
    ASSERT_TRUE(server.Database().AddOperator(op, "pw", {}));
    httplib::Client client("127.0.0.1", server.Port());
    // The body is joined by hand because encodedLogin is already form-encoded: TypedBody would
    // turn its "%B2" into "%25B2". The client is used directly too, since the fixture's Post would
    // decode the very bytes under test.
    auto result = client.Post(kServerBasePath, std::string(kUserField) + c.encodedLogin + kPasswordField + "pw" +
                                                   kTypedBodySuffix + kMacField + "00",
                              "application/x-www-form-urlencoded");
    ASSERT_TRUE(result);
    // Both declarations are 39 characters long: the space before "?>" in the UTF-8 one makes up
    // for its encoding name being one character shorter.
    EXPECT_EQ(result->body.substr(0, 39), c.prologue);
    EXPECT_EQ(result->get_header_value("Content-Type"), "text/xml; charset=" + c.charset);
    EXPECT_NE(result->body.find("<operator name=\"" + c.name + "\""), std::string::npos) << result->body;
    EXPECT_EQ(Result(result->body), kStatusOk);
  }
  // A character GBK does not hold goes out as a question mark.
  EXPECT_EQ(standin::EncodeText("张\U0001F600", standin::CodePage::kGbk), "\xD5\xC5?");
  // 0xFF cannot begin a GBK character, so it decodes to the replacement character while the valid
  // pair before it survives.
  EXPECT_EQ(standin::DecodeText("\xD5\xC5\xFF", standin::CodePage::kGbk), "张\uFFFD");
}

// Two operators share one password, so equal hashes would show that the salt plays no part. The
// rows are read through a second SQLite connection while the server is running.
TEST_F(StandInFixture, StoresOnlySaltedHashes) {
  StartServer();
  standin::Operator one, two;
  one.login = "one";
  two.login = "two";
  ASSERT_TRUE(server_.Database().AddOperator(one, "same secret", {}));
  ASSERT_TRUE(server_.Database().AddOperator(two, "same secret", {}));
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((data_ + "/" + kDatabaseFileName).c_str(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT salt, hash FROM operators WHERE login IN ('one', 'two')", -1, &stmt, nullptr);
  std::string salts[2], hashes[2];
  // The query sets no order, so either operator may land in slot 0; the comparisons below hold
  // both ways round.
  for (int i = 0; i < 2 && sqlite3_step(stmt) == SQLITE_ROW; ++i) {
    // Salt and hash are raw bytes that may include zeros, hence the explicit length instead of a C
    // string.
    salts[i].assign(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), sqlite3_column_bytes(stmt, 0));
    hashes[i].assign(static_cast<const char*>(sqlite3_column_blob(stmt, 1)), sqlite3_column_bytes(stmt, 1));
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_EQ(salts[0].size(), static_cast<size_t>(kSaltBytes));
  EXPECT_NE(salts[0], salts[1]);
  EXPECT_NE(hashes[0], hashes[1]);
  // Searching the raw file also covers tables and columns that the query above does not read.
  std::ifstream file(data_ + "/" + kDatabaseFileName, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(file)), {});
  EXPECT_EQ(bytes.find("same secret"), std::string::npos);
  EXPECT_EQ(bytes.find("zm-2024-demo"), std::string::npos);
}

// Opening the file for output replaces the copy made in SetUp. Its third line has no '=', and the
// error must give that line number, counted from 1.
TEST_F(StandInFixture, RejectsAMalformedDemoFile) {
  std::ofstream(data_ + "/" + kDemoDataFileName) << "[operator x]\npassword=1\nno equals sign\n";
  EXPECT_FALSE(server_.Start(data_, 0));
  EXPECT_NE(server_.Error().find(":3:"), std::string::npos);
}

// A port another server listens on is refused, not shared; once it is free again it is taken.
TEST_F(StandInFixture, APortThatIsTakenIsRefused) {
  StartServer();
  int port = server_.Port();
  std::string other = data_ + "/other";
  ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
  standin::StandInServer second;
  EXPECT_FALSE(second.Start(other, port));
  EXPECT_NE(second.Error().find(std::to_string(port)), std::string::npos) << second.Error();
  server_.Stop();
  standin::StandInServer third;
  // This is the folder on which the second server failed to start, so a refused start must leave
  // it usable.
  ASSERT_TRUE(third.Start(other, port)) << third.Error();
  EXPECT_TRUE(httplib::Client("127.0.0.1", port).Get(std::string(kServerBasePath) + "/nothing.do"));
}

// Runs the built program in a child process and learns the chosen port from the first line it
// prints, read through a pipe.
TEST_F(StandInFixture, TheProgramListensOnAFreePortAndStopsOnSigterm) {
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  pid_t child = fork();
  if (child == 0) {
    dup2(out[1], 1);
    close(out[0]);
    execl(STANDIN_PROGRAM, STANDIN_PROGRAM, "--port", "0", "--data", data_.c_str(), static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit ends the copy of the test process at once, without
    // running its exit handlers or flushing its buffers a second time.
    _exit(127);
  }
  // The parent gives up its copy of the write end. While it stayed open, a child that died
  // silently would leave fgets waiting forever instead of seeing the end of the pipe.
  close(out[1]);
  // Ended whatever an assertion below cuts short.
  struct Reaper {
    pid_t pid;
    bool done = false;
    ~Reaper() {
      // A failed fork leaves pid at -1, and kill(-1) would signal every process this user may
      // signal.
      if (done || pid <= 0) return;
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reaper{child};
  FILE* lines = fdopen(out[0], "r");
  char line[256] = {};
  // Blocks until the child prints its line, so no sleep or retry is needed before connecting.
  ASSERT_TRUE(std::fgets(line, sizeof(line), lines));
  std::string text = line;
  const std::string lead = "listening on http://127.0.0.1:";
  ASSERT_EQ(text.compare(0, lead.size(), lead), 0) << text;
  // atoi stops at the first character that is not a digit, so whatever follows the port in the
  // line does no harm.
  int port = std::atoi(text.c_str() + lead.size());
  EXPECT_NE(text.find(kServerBasePath), std::string::npos);
  httplib::Client client("127.0.0.1", port);
  auto result = client.Post(kServerBasePath, TypedBody("zhangmin", "zm-2024-demo"), "application/x-www-form-urlencoded");
  ASSERT_TRUE(result);
  EXPECT_EQ(Result(result->body), kStatusOk);
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  // The child has been waited for and its pid may be reused, so the reaper must not signal it any
  // more.
  reaper.done = true;
  std::fclose(lines);
  // A process ended by an unhandled SIGTERM does not count as exited; the program has to catch the
  // signal and return 0.
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}
