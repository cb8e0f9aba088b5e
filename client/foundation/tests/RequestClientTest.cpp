// The request engine end to end: a client, its worker thread, the loopback server and a window
// of the test thread that receives WM_REQUEST_DONE.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "FoundationTexts.h"
#include "LoopbackServer.h"
#include "RequestClient.h"
#include "support/ReplyWindow.h"
#include "winlayer/Hooks.h"

using loopback::CannedReply;
using loopback::ReplyMode;

namespace {

// Gives each test its own server with three paths: /echo returns the path and body it received,
// /slow answers after 300 ms and /silent does not answer until it is released. Clients are locals
// of the tests, so they are gone before the server and the window.
class RequestEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_server.Start());
    m_server.SetHandler("/echo", [](const loopback::RecordedRequest& request) {
      CannedReply reply;
      reply.body = "<echo>" + request.path + "|" + request.body + "</echo>";
      return reply;
    });
    CannedReply slow;
    slow.body = "<slow/>";
    slow.delayMs = 300;
    m_server.SetReply("/slow", slow);
    CannedReply silent;
    silent.mode = ReplyMode::Stall;
    m_server.SetReply("/silent", silent);
  }
  void TearDown() override {
    // Stalled handlers are let go first, so that none is still held when the server stops.
    m_server.ReleaseStalled();
    m_server.Stop();
  }

  std::string Url(const std::string& path) { return m_server.Url(path); }

  loopback::LoopbackServer m_server;
  ReplyWindow m_window;
};

TEST_F(RequestEngine, RequestIsAnsweredWithACopyOfTheFinishedTask) {
  CRequestClient client;
  client.Start();
  client.Request(Url("/echo"), "", "a=1", m_window.Handle(), "tagA");
  ASSERT_TRUE(m_window.WaitForReplies(1));
  const CHttpTask& reply = m_window.Reply(0);
  EXPECT_EQ(reply.m_status, kStatusOk);
  EXPECT_EQ(reply.m_request.m_response, "<echo>/echo|a=1</echo>");
  EXPECT_EQ(reply.m_request.m_url, Url("/echo"));
  EXPECT_EQ(reply.m_tag, "tagA");
  // The window receives a copy, so IsLatest has to recognise the request by something the copy
  // carries and not by the address of the client's own task.
  EXPECT_TRUE(client.IsLatest(&reply));
  client.Stop();
}

TEST_F(RequestEngine, TwoRequestsBeforeThePickUpGiveOneReplyForTheSecond) {
  CRequestClient client;
  client.Request(Url("/echo"), "", "n=1", m_window.Handle(), "first");
  client.Request(Url("/echo"), "", "n=2", m_window.Handle(), "second");
  // Started only after both requests are in place. With a running worker the first could already
  // have been picked up, and the outcome would depend on timing.
  client.Start();
  ASSERT_TRUE(m_window.WaitForReplies(1));
  // Keeps pumping after the first reply, so that an unwanted second one would have time to arrive
  // and be counted.
  m_window.PumpFor(200);
  ASSERT_EQ(m_window.Count(), 1u);
  EXPECT_EQ(m_window.Reply(0).m_request.m_response, "<echo>/echo|n=2</echo>");
  EXPECT_EQ(m_window.Reply(0).m_tag, "second");
  EXPECT_EQ(client.m_tag, "second");
  EXPECT_EQ(m_server.RequestCount(), 1u);
  client.Stop();
}

TEST_F(RequestEngine, RequestDuringAnExchangeRunsAfterItWithoutTouchingIt) {
  CRequestClient client;
  client.Start();
  client.Request(Url("/slow"), "c=1", "body=first", m_window.Handle(), "first");
  // Once the server has recorded the request, its 300 ms delay keeps the exchange open while the
  // second request is made.
  ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
  client.Request(Url("/echo"), "c=2", "body=second", m_window.Handle(), "second");
  ASSERT_TRUE(m_window.WaitForReplies(1));
  m_window.PumpFor(200);

  // The replaced exchange is not answered; the latest one is, with its own strings.
  ASSERT_EQ(m_window.Count(), 1u);
  EXPECT_EQ(m_window.Reply(0).m_tag, "second");
  EXPECT_EQ(m_window.Reply(0).m_request.m_response, "<echo>/echo|body=second</echo>");
  auto requests = m_server.Requests();
  // Both exchanges reached the server, in order. The first still shows its own path, body and
  // cookie, so the second request did not overwrite strings that the worker was using.
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/slow");
  EXPECT_EQ(requests[0].body, "body=first");
  EXPECT_EQ(requests[0].cookie, "c=1");
  EXPECT_EQ(requests[1].body, "body=second");
  client.Stop();
}

TEST_F(RequestEngine, ReplyPostedBeforeANewerRequestTellsItselfApart) {
  CRequestClient client;
  client.Start();
  client.Request(Url("/echo"), "", "n=old", m_window.Handle(), "old");
  // Waits until the reply is queued but does not dispatch it. The newer request is therefore made
  // while the old reply is still on its way, and both get delivered.
  ASSERT_TRUE(WaitUntilReplyQueued(m_window.Handle()));
  client.Request(Url("/echo"), "", "n=new", m_window.Handle(), "new");
  ASSERT_TRUE(m_window.WaitForReplies(2));
  EXPECT_EQ(client.m_tag, "new");
  EXPECT_EQ(m_window.Reply(0).m_tag, "old");
  // A reply that is already posted can't be taken back, so a receiver must ask IsLatest before it
  // uses one.
  EXPECT_FALSE(client.IsLatest(&m_window.Reply(0)));
  EXPECT_EQ(m_window.Reply(1).m_tag, "new");
  EXPECT_TRUE(client.IsLatest(&m_window.Reply(1)));
  client.Stop();
}

// Destroys the window at three moments: while the exchange runs, after its reply was posted but
// not yet dispatched, and immediately before Stop. In each case no reply may be delivered, neither
// to this window nor to a later one.
TEST_F(RequestEngine, WindowGoneBeforeItsReplyGetsNothing) {
  enum class When { DuringTheExchange, AfterThePost, BeforeStop };
  for (When when : {When::DuringTheExchange, When::AfterThePost, When::BeforeStop}) {
    size_t deliveredBefore = ReplyWindow::TotalDelivered();
    // The server lives through all three rounds, so its count is taken anew and the wait is for
    // one request more.
    size_t requestsBefore = m_server.RequestCount();
    auto window = std::make_unique<ReplyWindow>();
    {
      CRequestClient client;
      client.Start();
      client.Request(Url(when == When::AfterThePost ? "/echo" : "/slow"), "", "x=1", window->Handle(), "t");
      ASSERT_TRUE(m_server.WaitForRequests(requestsBefore + 1, 5000));
      if (when == When::AfterThePost) {
        ASSERT_TRUE(WaitUntilReplyQueued(window->Handle()));
      }
      window->Destroy();
      // 600 ms outlasts the 300 ms delay of /slow, so the worker finishes its exchange with the
      // window already gone. The BeforeStop round skips this and stops the client straight away.
      if (when == When::DuringTheExchange) window->PumpFor(600);
      client.Stop();
    }
    window->PumpFor(50);
    EXPECT_EQ(window->Count(), 0u);
    EXPECT_EQ(ReplyWindow::TotalDelivered(), deliveredBefore);
  }
}

TEST_F(RequestEngine, CancelledExchangeEndsCancelled) {
  CRequestClient client;
  client.Start();
  client.Request(Url("/silent"), "", "", m_window.Handle(), "t");
  ASSERT_TRUE(m_server.WaitForRequests(1, 5000));
  auto start = std::chrono::steady_clock::now();
  client.Cancel();
  // The server will not answer, so a Cancel that waited for the exchange would overrun this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  ASSERT_TRUE(m_window.WaitForReplies(1));
  // A request cancelled in mid-exchange is still answered, with the cancelled status. One
  // cancelled before the worker takes it up gets no reply at all, as the next test shows.
  EXPECT_EQ(m_window.Reply(0).m_status, kStatusCancelled);
  client.Stop();
}

TEST_F(RequestEngine, CancelledWaitingRequestIsNeverSent) {
  CRequestClient client;
  client.Request(Url("/echo"), "", "", m_window.Handle(), "t");
  client.Cancel();
  client.Start();
  m_window.PumpFor(200);
  EXPECT_EQ(m_window.Count(), 0u);
  EXPECT_EQ(m_server.RequestCount(), 0u);
  // The client still serves the next request.
  client.Request(Url("/echo"), "", "again", m_window.Handle(), "t2");
  ASSERT_TRUE(m_window.WaitForReplies(1));
  EXPECT_EQ(m_window.Reply(0).m_status, kStatusOk);
  client.Stop();
}

// A cancel raced against the worker taking the task up must never be lost: either the request
// is never sent, or its exchange ends cancelled. Cancel never waits for the silent server, and
// afterwards the client is idle, so the next request is answered. A lost cancel keeps the worker
// on the silent server for the whole 60 s request time-out, so the wait for the next reply is
// generous for a busy machine and still far below that. Each round's stalled handler is let go
// once the round is checked: left stalled they fill the loopback server's thread pool and the
// next request would queue behind them.
TEST_F(RequestEngine, CancelRacingThePickUpIsNeverLost) {
  CRequestClient client;
  client.Start();
  for (int round = 0; round < 20; ++round) {
    size_t before = m_window.Count();
    client.Request(Url("/silent"), "", "", m_window.Handle(), "silent");
    // Moves the cancel across the moment of the pick-up: from no delay in round 0 to 19 * 550 =
    // 10450 microseconds in the last round.
    std::this_thread::sleep_for(std::chrono::microseconds(round * 550));
    auto start = std::chrono::steady_clock::now();
    client.Cancel();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << round;
    client.Request(Url("/echo"), "", "", m_window.Handle(), "after");
    ASSERT_TRUE(winlayer::PumpUntil(
        [&] { return m_window.Count() > before && m_window.Reply(m_window.Count() - 1).m_tag == "after"; }, 20000))
        << round;
    for (size_t i = before; i < m_window.Count(); ++i) {
      const CHttpTask& reply = m_window.Reply(i);
      // The silent request may or may not have left a reply, depending on which side of the
      // pick-up the cancel fell. If it did, the reply must be a cancelled one.
      EXPECT_EQ(reply.m_status, reply.m_tag == "after" ? kStatusOk : kStatusCancelled) << round;
    }
    m_server.ReleaseStalled();
  }
  client.Stop();
}

TEST_F(RequestEngine, UnreachableServerEndsOkWithAnEmptyBody) {
  CRequestClient client;
  client.Start();
  client.Request("http://127.0.0.1:" + std::to_string(ClosedLoopbackPort()) + "/x", "", "", m_window.Handle(), "t");
  ASSERT_TRUE(m_window.WaitForReplies(1));
  // The status does not report a failed connection, so a caller can only tell it from an answer by
  // the empty body.
  EXPECT_EQ(m_window.Reply(0).m_status, kStatusOk);
  EXPECT_TRUE(m_window.Reply(0).m_request.m_response.empty());
  client.Stop();
}

TEST_F(RequestEngine, StopWithoutStartDoesNothing) {
  CRequestClient client;
  client.Stop();
  // Without a worker the request is merely stored, and the second Stop must return although
  // nothing will ever take it up.
  client.Request(Url("/echo"), "", "", m_window.Handle(), "t");
  client.Stop();
  m_window.PumpFor(50);
  EXPECT_EQ(m_server.RequestCount(), 0u);
}

// Two clients have two workers, yet their exchanges must take turns. The handler counts how many
// calls are inside it at once and keeps the highest number seen.
TEST_F(RequestEngine, ExchangesOfTwoClientsNeverOverlap) {
  std::atomic<int> inFlight{0};
  std::atomic<int> most{0};
  m_server.SetHandler("/count", [&](const loopback::RecordedRequest&) {
    int now = ++inFlight;
    int seen = most.load();
    // Raises the maximum without a lock. When another thread changed it first, the failed exchange
    // reloads seen and the loop tests again, so a higher value is not overwritten by a lower one.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {
    }
    // Holds the handler open long enough for an overlapping exchange to enter and push the maximum
    // to 2.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    --inFlight;
    return CannedReply();
  });
  CRequestClient first;
  CRequestClient second;
  first.Start();
  second.Start();
  first.Request(Url("/count"), "", "", m_window.Handle(), "1");
  second.Request(Url("/count"), "", "", m_window.Handle(), "2");
  ASSERT_TRUE(m_window.WaitForReplies(2));
  EXPECT_EQ(most.load(), 1);
  first.Stop();
  second.Stop();
}

TEST(HttpTaskCopy, OwnsNothingOfTheOriginal) {
  CHttpTask original;
  original.m_status = kStatusOk;
  original.m_request.m_response = "body";
  original.m_request.m_chunks.push_back(HttpChunk{new char[4]{'a', 'b', 'c', '\0'}, 3});
  original.m_request.m_file = tmpfile();
  {
    // Lives in an inner scope so that its destructor runs before the original is examined. Had the
    // copy taken over the event, chunks or file, destroying it would have released them.
    CHttpTask copy(original);
    EXPECT_EQ(copy.m_status, kStatusOk);
    EXPECT_EQ(copy.m_request.m_response, "body");
    EXPECT_TRUE(copy.m_request.m_chunks.empty());
    EXPECT_EQ(copy.m_request.m_file, nullptr);
    // The handle value is copied along, but the copy must not close it.
    EXPECT_EQ(copy.m_doneEvent, original.m_doneEvent);
  }
  // The original's event, chunks and file are still its own.
  EXPECT_EQ(WaitForSingleObject(original.m_doneEvent, 0), WAIT_OBJECT_0);
  EXPECT_EQ(original.m_request.m_chunks.size(), 1u);
  EXPECT_EQ(fputc('x', original.m_request.m_file), 'x');
}

}  // namespace
