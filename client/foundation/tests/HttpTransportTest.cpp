// The HTTP exchange against the loopback server, performed on the test thread.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "FoundationTexts.h"
#include "HttpTransport.h"
#include "LoopbackServer.h"
#include "support/ReplyWindow.h"

using loopback::CannedReply;
using loopback::ReplyMode;

namespace {

// Gives each test its own loopback server. The HTTP settings are shared by the process, and some
// tests shorten the time limits or switch tracing on, so they are put back afterwards.
class HttpExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    // Saved before the server starts, because TearDown runs even when the assertion below fails
    // and writes m_saved back.
    m_saved = GetHttpSettings();
    ASSERT_TRUE(m_server.Start());
  }
  void TearDown() override {
    m_server.Stop();
    SetHttpSettings(m_saved);
  }

  // One exchange through a fresh transport, as a task performs it.
  void Perform(CHttpRequest& request, const std::atomic<unsigned char>* cancel = nullptr) {
    // Stands in when the caller passes no flag; it stays zero, so such an exchange is never
    // cancelled.
    std::atomic<unsigned char> notCancelled{0};
    CHttpTransport transport;
    transport.Perform(&request, cancel ? cancel : &notCancelled);
  }

  // Hands back the request after the exchange, so a test reads the response and the cookie from
  // the object that carried the input.
  CHttpRequest Post(const std::string& path, const std::string& cookie = "", const std::string& body = "k=v") {
    CHttpRequest request;
    request.m_url = m_server.Url(path);
    request.m_cookie = cookie;
    request.m_body = body;
    Perform(request);
    return request;
  }

  // The steady clock keeps the measured time free of changes to the system time.
  static long ElapsedMs(std::chrono::steady_clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count());
  }

  loopback::LoopbackServer m_server;
  HttpSettings m_saved;
};

// The message is four Chinese characters of three UTF-8 bytes each, so the comparisons also cover
// bytes above 0x7F.
const std::string kXmlReply = "<reply><message>\xe6\x93\x8d\xe4\xbd\x9c\xe6\x88\x90\xe5\x8a\x9f</message></reply>";

// Reads in binary so that downloads compare byte for byte; a file that cannot be opened gives an
// empty string.
std::string ReadFile(const std::string& posixPath) {
  std::ifstream in(posixPath, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool IsFolder(const std::string& posixPath) {
  struct stat info;
  return stat(posixPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Neither the case of the header name, nor the case of its value, nor blanks before the value may
// decide whether a body is inflated.
TEST_F(HttpExchange, CompressedRepliesAreInflatedWhateverTheHeaderCase) {
  struct {
    const char* header;
    const char* value;
  } cases[] = {
      {"Content-Encoding", "gzip"},
      {"content-encoding", "gzip"},  // as HTTP/2 sends it
      {"CONTENT-ENCODING", "   gzip"},
      {"Content-Encoding", "GZIP"},
  };
  for (const auto& c : cases) {
    CannedReply reply;
    reply.body = kXmlReply;
    reply.gzip = true;
    reply.encodingHeader = c.header;
    reply.encodingValue = c.value;
    m_server.SetReply("/gz", reply);
    CHttpRequest request = Post("/gz");
    EXPECT_EQ(request.m_response, kXmlReply) << c.header << ": " << c.value;
    // The collected pieces must not stay on the request once the inflated text is in m_response.
    EXPECT_TRUE(request.m_chunks.empty());
  }
  ASSERT_FALSE(m_server.Requests().empty());
  EXPECT_EQ(m_server.Requests().back().Header("accept-encoding"), kAcceptEncodings);
}

// The NUL case passes its length of 5, because a plain literal would already end after "ab" and
// there would be nothing to cut. The case with a longer header name guards against matching by
// substring.
TEST_F(HttpExchange, UncompressedRepliesAreText) {
  struct {
    const char* name;
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string expected;
  } cases[] = {
      {"no encoding", kXmlReply, {}, kXmlReply},
      {"another encoding", "plain text", {{"Content-Encoding", "identity"}}, "plain text"},
      {"header name only contains it", "plain", {{"X-Original-Content-Encoding", "gzip"}}, "plain"},
      {"a NUL cuts the rest of its piece", std::string("ab\0cd", 5), {}, "ab"},
  };
  for (const auto& c : cases) {
    CannedReply reply;
    reply.body = c.body;
    reply.headers = c.headers;
    m_server.SetReply("/text", reply);
    EXPECT_EQ(Post("/text").m_response, c.expected) << c.name;
  }
}

TEST_F(HttpExchange, EncodingOfOneReplyDoesNotCarryOverToTheNext) {
  CannedReply compressed;
  compressed.body = kXmlReply;
  compressed.gzip = true;
  m_server.SetReply("/gz", compressed);
  CannedReply plain;
  plain.body = "<plain/>";
  m_server.SetReply("/plain", plain);

  CHttpRequest request;
  request.m_url = m_server.Url("/gz");
  Perform(request);
  ASSERT_EQ(request.m_response, kXmlReply);
  // The same request object goes out again, still carrying what the first reply set. A leftover
  // gzip mark would have the plain body treated as compressed.
  request.m_url = m_server.Url("/plain");
  Perform(request);
  EXPECT_EQ(request.m_response, "<plain/>");
  EXPECT_TRUE(request.m_contentEncoding.empty());
}

TEST_F(HttpExchange, InflatedBodyIsCutAtTheLimit) {
  std::string big;
  // The text passes the limit by at least 600000 bytes, so the cut falls inside the data and not
  // at its end.
  big.reserve(kMaxInflatedBody + 600000);
  while (big.size() < kMaxInflatedBody + 600000) big += "<seat row=\"12\" col=\"7\"/>";
  CannedReply reply;
  reply.body = big;
  reply.gzip = true;
  m_server.SetReply("/big", reply);
  CHttpRequest request = Post("/big");
  ASSERT_EQ(request.m_response.size(), kMaxInflatedBody);
  // Comparing inside EXPECT_TRUE keeps the huge strings out of a failure message.
  EXPECT_TRUE(request.m_response == big.substr(0, kMaxInflatedBody));
}

// A captured cookie replaces m_cookie by its bare value, "A1B2", whereas an uncaptured reply
// leaves the sent text as it was, name included. Names that merely begin or end with the session
// name do not count, nor does a value equal to it.
TEST_F(HttpExchange, OnlyTheSessionCookieIsCaptured) {
  const std::string session = kSessionCookieName;
  struct {
    const char* name;
    std::string sent;
    std::vector<std::pair<std::string, std::string>> set;
    std::string expected;
  } cases[] = {
      {"captured beside an unrelated cookie", "", {{"theme", "dark"}, {session, "A1B2"}}, "A1B2"},
      {"replaces the sent one", session + "=old", {{session, "new"}}, "new"},
      {"names that only contain it", session + "=old", {{"X" + session, "bad"}, {session + "X", "bad"}}, session + "=old"},
      {"value that names it", "keep", {{"theme", session}}, "keep"},
      {"no cookie at all", "keep", {}, "keep"},
  };
  for (const auto& c : cases) {
    CannedReply reply;
    reply.body = "<ok/>";
    for (const auto& cookie : c.set) reply.WithCookie(cookie.first, cookie.second);
    m_server.SetReply("/login", reply);
    EXPECT_EQ(Post("/login", c.sent).m_cookie, c.expected) << c.name;
  }
}

TEST_F(HttpExchange, CookieHeaderIsSentOnlyWhenThereIsOne) {
  CannedReply reply;
  reply.WithSessionCookie("S1");
  m_server.SetReply("/c", reply);

  CHttpRequest none = Post("/c", "");
  CHttpRequest some = Post("/c", std::string(kSessionCookieName) + "=S0");
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  // An empty m_cookie must leave the header out altogether, not send it empty.
  EXPECT_FALSE(requests[0].hasCookie);
  EXPECT_EQ(none.m_cookie, "S1");  // the cookie engine runs without a cookie sent
  EXPECT_TRUE(requests[1].hasCookie);
  EXPECT_EQ(requests[1].cookie, std::string(kSessionCookieName) + "=S0");
  EXPECT_EQ(some.m_cookie, "S1");
}

// An empty body must still go out as a POST with a length of 0. The escapes travel untouched: the
// server receives a%26b, and only its form parsing turns that into a&b.
TEST_F(HttpExchange, EveryRequestIsAPostWithItsBodyAsItStands) {
  m_server.SetReply("/p", CannedReply());
  Post("/p", "", "");
  Post("/p", "", "user=%E7%8E%8B&pwd=a%26b");
  auto requests = m_server.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].body, "");
  EXPECT_EQ(requests[0].Header("content-length"), "0");
  EXPECT_EQ(requests[1].method, "POST");
  EXPECT_EQ(requests[1].body, "user=%E7%8E%8B&pwd=a%26b");
  EXPECT_EQ(requests[1].form.find("pwd")->second, "a&b");
  EXPECT_EQ(requests[1].Header("content-type"), "application/x-www-form-urlencoded");
}

TEST_F(HttpExchange, DownloadLandsUnchangedInItsFileWithMissingFoldersCreated) {
  TempFolder temp;
  std::string payload;
  // Since 7 is odd, the products run through all 256 byte values, so NUL and line ends are part of
  // the payload.
  for (int i = 0; i < 200000; ++i) payload += static_cast<char>(i * 7);
  CannedReply reply;
  reply.body = payload;
  reply.gzip = true;  // a download is stored as it comes, compressed or not
  reply.contentType = "application/octet-stream";
  m_server.SetReply("/file", reply);

  CHttpRequest request;
  request.m_url = m_server.Url("/file");
  // Mixes both separators, and none of the three folders exists yet.
  request.m_downloadPath = temp.Windows() + "\\temp\\images/seat\\map.bin";
  Perform(request);

  EXPECT_TRUE(IsFolder(temp.Posix() + "/temp/images/seat"));
  // The file must equal the compressed form, which shows that a download is not inflated on the
  // way.
  EXPECT_TRUE(ReadFile(temp.Posix() + "/temp/images/seat/map.bin") == loopback::GzipCompress(payload));
  EXPECT_TRUE(request.m_response.empty());
  // The handle must be gone from the request once the exchange is over.
  EXPECT_EQ(request.m_file, nullptr);
  ASSERT_EQ(m_server.RequestCount(), 1u);
  // No encoding is offered for a download, unlike for a reply kept in memory.
  EXPECT_EQ(m_server.Requests()[0].Header("accept-encoding"), "");
}

TEST_F(HttpExchange, DownloadThatCannotBeOpenedDropsTheBody) {
  TempFolder temp;
  // A regular file where a folder is needed makes the download path impossible to create.
  std::ofstream(temp.Posix() + "/blocker") << "a file where a folder should be";
  CannedReply reply;
  reply.body = "payload";
  m_server.SetReply("/file", reply);

  CHttpRequest request;
  request.m_url = m_server.Url("/file");
  request.m_downloadPath = temp.Windows() + "\\blocker\\sub\\file.bin";
  Perform(request);
  // The body must not end up in memory instead of the file, although the request itself did reach
  // the server.
  EXPECT_TRUE(request.m_response.empty());
  EXPECT_EQ(m_server.RequestCount(), 1u);
  EXPECT_FALSE(IsFolder(temp.Posix() + "/blocker/sub"));
}

TEST_F(HttpExchange, SilentServerIsGivenUpWithinTheTimeLimit) {
  struct {
    const char* name;
    bool download;
  } cases[] = {{"reply in memory", false}, {"download", true}};
  TempFolder temp;
  HttpSettings settings = GetHttpSettings();
  // The in-memory case can end by its 500 ms limit. A download may take 60 s in total, so only the
  // 1000 ms stall limit can end it within the 3500 ms allowed below.
  settings.requestTimeoutMs = 500;
  settings.downloadTimeoutMs = 60000;
  settings.stallTimeoutMs = 1000;
  SetHttpSettings(settings);
  CannedReply reply;
  reply.mode = ReplyMode::Stall;
  m_server.SetReply("/silent", reply);
  for (const auto& c : cases) {
    CHttpRequest request;
    request.m_url = m_server.Url("/silent");
    if (c.download) request.m_downloadPath = temp.Windows() + "\\silent.bin";
    auto start = std::chrono::steady_clock::now();
    Perform(request);
    EXPECT_LT(ElapsedMs(start), 3500) << c.name;
    EXPECT_TRUE(request.m_response.empty()) << c.name;
  }
  m_server.ReleaseStalled();
}

TEST_F(HttpExchange, UnreachableServerGivesAnEmptyResponse) {
  CHttpRequest request;
  request.m_url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x";
  request.m_cookie = "keep";
  Perform(request);
  EXPECT_TRUE(request.m_response.empty());
  // Without a reply there is nothing to capture, so the caller keeps its session.
  EXPECT_EQ(request.m_cookie, "keep");
}

TEST_F(HttpExchange, DroppedConnectionKeepsWhatArrived) {
  CannedReply reply;
  reply.body = "<partial>reply</partial>";
  reply.mode = ReplyMode::Close;
  // Nine bytes are exactly "<partial>", so the expected text is what came before the connection
  // closed.
  reply.closeAfterBytes = 9;
  m_server.SetReply("/drop", reply);
  EXPECT_EQ(Post("/drop").m_response, "<partial>");
}

TEST_F(HttpExchange, CancelEndsAStalledExchangeAtAQuietPass) {
  CannedReply reply;
  reply.mode = ReplyMode::Stall;
  m_server.SetReply("/silent", reply);
  std::atomic<unsigned char> cancel{0};
  // Waits until the server has the request, so the flag is raised during an exchange under way and
  // not before it starts.
  std::thread canceller([&] {
    m_server.WaitForRequests(1, 5000);
    cancel = 1;
  });
  CHttpRequest request;
  request.m_url = m_server.Url("/silent");
  auto start = std::chrono::steady_clock::now();
  Perform(request, &cancel);
  // The thread uses the flag and the server by reference, so it has to finish before the test
  // leaves this scope.
  canceller.join();
  EXPECT_LT(ElapsedMs(start), 2000);
  EXPECT_TRUE(request.m_response.empty());
  m_server.ReleaseStalled();
}

TEST_F(HttpExchange, TraceLeavesCookiesAndBodiesOut) {
  HttpSettings settings = GetHttpSettings();
  settings.verbose = true;
  SetHttpSettings(settings);
  CannedReply reply;
  reply.body = "reply-secret-4";
  reply.WithSessionCookie("cookie-secret-3");
  m_server.SetReply("/login", reply);

  ::testing::internal::CaptureStderr();
  // The four marked texts cover both directions: the cookie and body sent, and the cookie and body
  // received.
  CHttpRequest request = Post("/login", std::string(kSessionCookieName) + "=cookie-secret-1", "pwd=body-secret-2");
  std::string trace = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(request.m_cookie, "cookie-secret-3");
  // Without this check an empty trace would pass the searches below.
  EXPECT_NE(trace.find("POST /login"), std::string::npos) << trace;
  for (const char* secret : {"cookie-secret-1", "body-secret-2", "cookie-secret-3", "reply-secret-4"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << secret << " in\n" << trace;
  }
}

}  // namespace

// What a caller learns of how a download ended: the final status code, and whether every byte
// arrived and reached the file.
TEST_F(HttpExchange, DownloadTellsItsStatusAndWhetherItCameWhole) {
  TempFolder temp;
  std::ofstream(temp.Posix() + "/blocker") << "a file where a folder should be";
  // The fields code and complete are the expected outcome; status and mode tell the server how to
  // answer.
  struct Case {
    const char* name;
    int status;
    ReplyMode mode;
    const char* folder;  // below the temporary folder
    long code;
    bool complete;
  } cases[] = {
      {"whole", 200, ReplyMode::Normal, "ok", 200, true},
      {"an error page", 404, ReplyMode::Normal, "ok", 404, true},
      {"cut off", 200, ReplyMode::Close, "ok", 200, false},
      {"a file that cannot be made", 200, ReplyMode::Normal, "blocker\\sub", 200, false},
  };
  // Status and completeness are separate answers. A 404 page that arrives whole is complete, while
  // a 200 reply closed after 100 of its 5000 bytes is not, and neither is one whose file could not
  // be made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CannedReply reply;
    reply.status = c.status;
    reply.body = std::string(5000, 'p');
    reply.contentType = "image/png";
    reply.mode = c.mode;
    // Set for each case, yet it takes effect only in Close mode: the Normal cases expect all 5000
    // bytes.
    reply.closeAfterBytes = 100;
    m_server.SetReply("/picture", reply);
    CHttpRequest request;
    request.m_url = m_server.Url("/picture");
    request.m_downloadPath = temp.Windows() + "\\" + c.folder + "\\picture.png";
    Perform(request);
    EXPECT_EQ(c.code, request.m_responseCode);
    EXPECT_EQ(c.complete, request.m_transferComplete);
  }
  CHttpRequest nowhere;
  nowhere.m_url = "http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x";
  Perform(nowhere);
  // No connection means no status line, so the code stays 0 and cannot be mistaken for an HTTP
  // status.
  EXPECT_EQ(0, nowhere.m_responseCode);
  EXPECT_FALSE(nowhere.m_transferComplete);
}
