#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "windows.h"
#include "winlayer/Hooks.h"

namespace {

constexpr UINT kHeapMessage = WM_USER + 501;
constexpr UINT kPlainMessage = WM_USER + 502;

struct Recorder {
  std::vector<UINT> messages;
  std::vector<WPARAM> params;
};
Recorder* g_recorder = nullptr;
std::atomic<int> g_dropped{0};

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_recorder && message != WM_NCCREATE && message != WM_GETTEXT && message != WM_SETTEXT &&
      message != WM_GETTEXTLENGTH) {
    g_recorder->messages.push_back(message);
    g_recorder->params.push_back(wParam);
  }
  if (message == kHeapMessage) {
    delete reinterpret_cast<int*>(wParam);
    return 0;
  }
  if (message == kPlainMessage) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcA(window, message, wParam, lParam);
}

void DropHeapInt(UINT, WPARAM wParam, LPARAM) {
  delete reinterpret_cast<int*>(wParam);
  ++g_dropped;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = "RecordingWindow";
      ASSERT_NE(RegisterClassA(&wc), 0);
      winlayer::RegisterPostedObjectDropper(kHeapMessage, DropHeapInt);
      registered = true;
    }
    g_recorder = &recorder_;
    g_dropped = 0;
    window_ = CreateWindowExA(0, "RecordingWindow", "title", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window_));
  }
  void TearDown() override {
    winlayer::SetClock(nullptr);  // the tests' clocks are gone by now
    if (IsWindow(window_)) DestroyWindow(window_);
    winlayer::PumpPending();
    g_recorder = nullptr;
  }
  Recorder recorder_;
  HWND window_ = nullptr;
};

}  // namespace

TEST_F(Windows, CreationAndDestructionSendTheUsualSequence) {
  HWND child = CreateWindowExA(0, "RecordingWindow", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 20, window_,
                               reinterpret_cast<HMENU>(1001), nullptr, nullptr);
  ASSERT_TRUE(IsWindow(child));
  EXPECT_EQ(GetDlgItem(window_, 1001), child);
  EXPECT_EQ(GetParent(child), window_);
  recorder_ = Recorder{};
  DestroyWindow(window_);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(IsWindow(child));
  std::vector<UINT> expected = {WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY};
  EXPECT_EQ(recorder_.messages, expected);
  EXPECT_FALSE(PostMessageA(window_, kPlainMessage, 0, 0));
  EXPECT_EQ(SendMessageA(window_, kPlainMessage, 1, 0), 0);
}

TEST_F(Windows, TextAndGeometry) {
  char text[16];
  EXPECT_EQ(GetWindowTextA(window_, text, sizeof(text)), 5);
  EXPECT_STREQ(text, "title");
  SetWindowTextA(window_, "新标题");
  EXPECT_EQ(GetWindowTextLengthA(window_), 9);
  EXPECT_EQ(GetWindowTextA(window_, text, 4), 3);  // cut to the buffer, NUL kept

  HWND child = CreateWindowExA(0, "RecordingWindow", "", WS_CHILD, 5, 6, 50, 20, window_, nullptr, nullptr, nullptr);
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 15);
  EXPECT_EQ(r.top, 26);
  recorder_ = Recorder{};
  MoveWindow(child, 0, 0, 80, 30, TRUE);
  GetClientRect(child, &r);
  EXPECT_EQ(r.right, 80);
  EXPECT_EQ(r.bottom, 30);
  EXPECT_EQ(recorder_.messages.front(), static_cast<UINT>(WM_SIZE));

  ShowWindow(window_, SW_SHOWMAXIMIZED);
  EXPECT_TRUE(IsZoomed(window_));
  EXPECT_TRUE(IsWindowVisible(window_));
  GetWindowRect(window_, &r);
  EXPECT_EQ(r.right - r.left, GetSystemMetrics(SM_CXSCREEN));
}

TEST_F(Windows, PostedFromAnotherThreadArriveInOrder) {
  std::thread worker([&] {
    for (WPARAM i = 1; i <= 3; ++i) PostMessageA(window_, kPlainMessage, i, 0);
  });
  worker.join();
  recorder_ = Recorder{};
  recorder_.params.clear();
  EXPECT_TRUE(winlayer::PumpUntil([&] { return recorder_.params.size() == 3; }, 2000));
  EXPECT_EQ(recorder_.params, (std::vector<WPARAM>{1, 2, 3}));
}

TEST_F(Windows, HeapObjectsPostedToVanishedWindowsAreHandedBack) {
  // Queued, then the window goes: DestroyWindow hands the objects back.
  PostMessageA(window_, kHeapMessage, reinterpret_cast<WPARAM>(new int(1)), 0);
  PostMessageA(window_, kHeapMessage, reinterpret_cast<WPARAM>(new int(2)), 0);
  DestroyWindow(window_);
  EXPECT_EQ(g_dropped.load(), 2);
  // Posted to a dead window: the post fails and the poster still owns the object.
  int* object = new int(3);
  EXPECT_FALSE(PostMessageA(window_, kHeapMessage, reinterpret_cast<WPARAM>(object), 0));
  delete object;
}

TEST_F(Windows, SendFromAnotherThreadBlocksUntilTheOwnerHandlesIt) {
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] { result = SendMessageA(window_, kPlainMessage, 21, 0); });
  EXPECT_TRUE(winlayer::PumpUntil([&] { return result.load() != -1; }, 2000));
  worker.join();
  EXPECT_EQ(result.load(), 42);
}

TEST_F(Windows, SendToAWindowDestroyedWhileWaitingReturnsZero) {
  std::atomic<bool> done{false};
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] {
    result = SendMessageA(window_, kPlainMessage, 21, 0);
    done = true;
  });
  // Wait until the send has arrived, without handling it, then destroy the window.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE);
  recorder_ = Recorder{};
  DestroyWindow(window_);
  worker.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(result.load(), 0);
}

TEST_F(Windows, SendMessageTimeoutGivesUp) {
  std::atomic<LRESULT> ok{-1};
  std::thread worker([&] {
    DWORD_PTR value = 0;
    ok = SendMessageTimeoutA(window_, kPlainMessage, 1, 0, SMTO_NORMAL, 50, &value);
  });
  worker.join();  // nobody pumps the owner's queue
  EXPECT_EQ(ok.load(), 0);
  winlayer::PumpPending();
  EXPECT_TRUE(recorder_.params.empty() || recorder_.messages.back() != kPlainMessage);
}

TEST_F(Windows, TimersFireOnTheTestClock) {
  winlayer::TestClock clock;
  winlayer::SetClock(&clock);
  SetTimer(window_, 7, 1000, nullptr);
  recorder_ = Recorder{};
  winlayer::PumpPending();
  EXPECT_TRUE(recorder_.messages.empty());
  clock.Advance(999);
  winlayer::PumpPending();
  EXPECT_TRUE(recorder_.messages.empty());
  clock.Advance(1);
  winlayer::PumpPending();
  ASSERT_EQ(recorder_.messages, std::vector<UINT>{WM_TIMER});
  EXPECT_EQ(recorder_.params[0], 7u);
  // Overdue timers do not pile up: one WM_TIMER per pass.
  clock.Advance(5000);
  winlayer::PumpPending();
  EXPECT_EQ(recorder_.messages.size(), 2u);
  EXPECT_TRUE(KillTimer(window_, 7));
  clock.Advance(5000);
  winlayer::PumpPending();
  EXPECT_EQ(recorder_.messages.size(), 2u);
  EXPECT_FALSE(KillTimer(window_, 7));
}

TEST_F(Windows, ModalLoopRunsPostedMessagesAndTimersUntilEnded) {
  winlayer::TestClock clock;
  winlayer::SetClock(&clock);
  bool ended = false;
  int idlePasses = 0;
  SetTimer(window_, 1, 100, nullptr);
  PostMessageA(window_, kPlainMessage, 5, 0);
  winlayer::SetModalHook([&](HWND, winlayer::ModalEvent event) {
    if (event != winlayer::ModalEvent::Idle) return;
    if (++idlePasses == 1) {
      clock.Advance(100);
    } else {
      ended = true;
    }
  });
  recorder_ = Recorder{};
  EXPECT_TRUE(winlayer::RunModalLoop(window_, [&] { return ended; }));
  winlayer::SetModalHook(nullptr);
  EXPECT_EQ(recorder_.messages, (std::vector<UINT>{kPlainMessage, WM_TIMER}));
}

TEST_F(Windows, QuitEndsTheLoopAndIsPostedAgain) {
  PostQuitMessage(3);
  EXPECT_FALSE(winlayer::RunModalLoop(window_, [] { return false; }));
  MSG msg;
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Windows, MessageBoxesAreAnsweredByTheHook) {
  std::vector<winlayer::MessageBoxCall> calls;
  winlayer::SetMessageBoxHook([&](const winlayer::MessageBoxCall& call) {
    calls.push_back(call);
    return IDCANCEL;
  });
  EXPECT_EQ(MessageBoxA(window_, "确定退出吗?", "提示", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  winlayer::SetMessageBoxHook(nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, "提示");
  EXPECT_EQ(MessageBoxA(window_, "x", "y", MB_YESNO), IDYES);
}

TEST_F(Windows, InvalidatedWindowsGetOnePaint) {
  winlayer::PumpPending();
  recorder_ = Recorder{};
  InvalidateRect(window_, nullptr, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
  winlayer::PumpPending();
  // The default WM_PAINT handling erases through BeginPaint, as on the original platform.
  EXPECT_EQ(recorder_.messages, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}
