// The server's code page at the two places bytes cross: replies the request engine hands to a
// window, and values joined into a request body.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include "DebugLog.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "LoopbackServer.h"
#include "PathMap.h"
#include "RequestClient.h"
#include "ServerCodePage.h"
#include "support/ReplyWindow.h"
#include "winlayer/Hooks.h"

using loopback::CannedReply;

namespace {

// "<r>张敏</r>" in GBK, with one byte that is not GBK at all.
const std::string kGbkReply = "<r>\xD5\xC5\xC3\xF4\xFF</r>";

class CodePageEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    CannedReply gbk;
    gbk.body = kGbkReply;
    m_server.SetReply("/gbk", gbk);
    CannedReply slow;
    slow.body = "<slow/>";
    slow.delayMs = 300;
    m_server.SetReply("/slow", slow);
    winlayer::SetMessageBoxHook([this](const winlayer::MessageBoxCall& call) {
      std::lock_guard<std::mutex> lock(m_lock);
      m_boxes.push_back(call);
      return IDOK;
    });
    winlayer::SetDriveRoot('C', m_folder.Posix());
    LogInit(0);
    LogReopen(false);
    LogSetFileName("C:\\debug.log");
    LogSetLevel(7);
  }
  void TearDown() override {
    winlayer::SetMessageBoxHook(nullptr);
    SetServerCodePage(ServerCodePage::kGbk);
    LogReopen(false);
    m_server.Stop();
  }
  std::vector<winlayer::MessageBoxCall> Boxes() {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_boxes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(m_folder.Posix() + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempFolder m_folder;
  loopback::LoopbackServer m_server;
  ReplyWindow m_window;
  std::mutex m_lock;
  std::vector<winlayer::MessageBoxCall> m_boxes;
};

TEST_F(CodePageEngine, RepliesReachTheWindowAsUtf8AndDownloadsStayAsServed) {
  CRequestClient client;
  client.Start();
  client.Request(m_server.Url("/gbk"), "", "", m_window.Handle(), "text");
  ASSERT_TRUE(m_window.WaitForReplies(1));
  const CHttpRequest& text = m_window.Reply(0).m_request;
  // The byte that does not convert is U+FFFD, not a cut, and the log says so.
  EXPECT_EQ(text.m_response, "<r>张敏\uFFFD</r>");
  EXPECT_EQ(text.ServedResponse(), kGbkReply);
  LogReopen(false);
  std::string log = Read("debug.log");
  EXPECT_NE(log.find(m_server.Url("/gbk") + ": 1 byte sequences are not GBK"), std::string::npos) << log;

  client.Request(m_server.Url("/gbk"), "", "", m_window.Handle(), "file", m_folder.Windows() + "\\reply.bin");
  ASSERT_TRUE(m_window.WaitForReplies(2));
  EXPECT_EQ(Read("reply.bin"), kGbkReply);
  EXPECT_TRUE(m_window.Reply(1).m_request.m_response.empty());

  // A UTF-8 server's replies are taken as they come.
  SetServerCodePage(ServerCodePage::kUtf8);
  CannedReply utf8;
  utf8.body = "<r>张敏</r>";
  m_server.SetReply("/utf8", utf8);
  client.Request(m_server.Url("/utf8"), "", "", m_window.Handle(), "utf8");
  ASSERT_TRUE(m_window.WaitForReplies(3));
  EXPECT_EQ(m_window.Reply(2).m_request.m_response, "<r>张敏</r>");
  client.Stop();
}

TEST_F(CodePageEngine, AValueTheServerCannotCarryIsNeverSentAndIsNamed) {
  CRequestClient client;
  client.Start();
  // A request in flight is replaced by the refused one: neither is sent after it, and only the
  // refusal is answered.
  client.Request(m_server.Url("/slow"), "", "n=1", m_window.Handle(), "first");
  ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
  std::string body = "user=" + FormEncode("张\U0001F600") + "&mode=typed";
  EXPECT_TRUE(FindRefusedValue(body));
  client.Request(m_server.Url("/gbk"), "c=1", body, m_window.Handle(), "login");
  ASSERT_TRUE(m_window.WaitForReplies(1));
  m_window.PumpFor(500);
  ASSERT_EQ(m_window.Count(), 1u);
  const CHttpTask& reply = m_window.Reply(0);
  EXPECT_EQ(reply.m_status, kStatusOk);
  EXPECT_EQ(reply.m_tag, "login");
  EXPECT_TRUE(client.IsLatest(&reply));
  EXPECT_TRUE(reply.m_request.m_response.empty());
  EXPECT_EQ(reply.m_request.m_refusedCharacter, "\U0001F600");
  EXPECT_EQ(m_server.RequestCount(), 1u);
  std::vector<winlayer::MessageBoxCall> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, kMessageCaption);
  EXPECT_NE(boxes[0].text.find("“\U0001F600”（U+1F600）"), std::string::npos) << boxes[0].text;

  // GBK carries Chinese, and a UTF-8 server carries the emoji too.
  EXPECT_FALSE(FindRefusedValue(FormEncode("张敏")));
  SetServerCodePage(ServerCodePage::kUtf8);
  client.Request(m_server.Url("/gbk"), "", "user=" + FormEncode("张\U0001F600"), m_window.Handle(), "utf8");
  ASSERT_TRUE(m_window.WaitForReplies(2));
  ASSERT_EQ(m_server.RequestCount(), 2u);
  EXPECT_EQ(m_server.Requests()[1].body, "user=%E5%BC%A0%F0%9F%98%80");
  client.Stop();
}

}  // namespace
