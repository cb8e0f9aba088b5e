/*
 * Drives the window layer through its public calls and compares what reaches a recording window
 * procedure with expected message sequences. The fixture creates one top-level window per test and
 * points a global at its recorder, because the procedure is a free function. Messages queued by
 * posting, timers or pointer input arrive only when the test's own thread pumps, so tests clear
 * the recorder, act, pump and then compare. Time-dependent tests install their own clock, and the
 * fixture removes it before destroying the window.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "windows.h"
#include "winlayer/Hooks.h"
#include "winlayer/Input.h"

namespace {

// The wParam of kHeapMessage is a heap int whose ownership travels with the message; that of
// kPlainMessage is just a number, which the procedure answers doubled.
constexpr UINT kHeapMessage = WM_USER + 501;
constexpr UINT kPlainMessage = WM_USER + 502;

// Both vectors grow together, so params[i] belongs to messages[i].
struct Recorder {
  std::vector<UINT> messages;
  std::vector<WPARAM> params;
};
// Points at the running test's recorder_ and is null between tests, when the procedure records
// nothing.
Recorder* g_recorder = nullptr;
std::atomic<int> g_dropped{0};

// Records first and handles afterwards, so a message shows up in the recorder even when its
// handling ends here. The window handle is not stored, so messages to a parent and its child look
// alike.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Creation and text messages are left out, so reading or setting a title does not disturb an
  // expected sequence.
  if (g_recorder && message != WM_NCCREATE && message != WM_GETTEXT && message != WM_SETTEXT &&
      message != WM_GETTEXTLENGTH) {
    g_recorder->messages.push_back(message);
    g_recorder->params.push_back(wParam);
  }
  if (message == kHeapMessage) {
    // A delivered heap message frees its object here; an undelivered one is freed by DropHeapInt.
    // Exactly one of the two may run for each object.
    delete reinterpret_cast<int*>(wParam);
    return 0;
  }
  if (message == kPlainMessage) return static_cast<LRESULT>(wParam * 2);
  return DefWindowProcA(window, message, wParam, lParam);
}

// Called by the layer for queued kHeapMessage posts whose window has gone. It frees the object as
// the procedure would have done and counts it, so a test can tell the two ways apart.
void DropHeapInt(UINT, WPARAM wParam, LPARAM) {
  delete reinterpret_cast<int*>(wParam);
  ++g_dropped;
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    // The window class outlives a single test and a name can be registered only once, so later
    // tests skip this block instead of failing on the assertion.
    static bool registered = false;
    if (!registered) {
      WNDCLASSA wc{};
      wc.lpfnWndProc = RecordingProc;
      wc.lpszClassName = "RecordingWindow";
      ASSERT_NE(RegisterClassA(&wc), 0);
      winlayer::RegisterPostedObjectDropper(kHeapMessage, DropHeapInt);
      registered = true;
    }
    // Must precede the window's creation, so creation messages are recorded too. Tests that
    // compare sequences therefore clear recorder_ first.
    g_recorder = &recorder_;
    g_dropped = 0;
    window_ = CreateWindowExA(0, "RecordingWindow", "title", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_TRUE(IsWindow(window_));
  }
  void TearDown() override {
    winlayer::SetClock(nullptr);  // the tests' clocks are gone by now
    if (IsWindow(window_)) DestroyWindow(window_);
    // Pumps while the recorder is still attached, since leftover messages may reach the procedure.
    // The pointer is cleared afterwards because recorder_ dies with the fixture.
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
  // Assigning empties both vectors in place; the address in g_recorder stays valid.
  recorder_ = Recorder{};
  DestroyWindow(window_);
  EXPECT_FALSE(IsWindow(window_));
  EXPECT_FALSE(IsWindow(child));
  // One pair per window: both get WM_DESTROY before either gets WM_NCDESTROY. Which window came
  // first within a pair is not checked, as the recorder does not tell them apart.
  std::vector<UINT> expected = {WM_DESTROY, WM_DESTROY, WM_NCDESTROY, WM_NCDESTROY};
  EXPECT_EQ(recorder_.messages, expected);
  EXPECT_FALSE(PostMessageA(window_, kPlainMessage, 0, 0));
  // A live window would answer 2 here, so 0 shows that the procedure was not reached.
  EXPECT_EQ(SendMessageA(window_, kPlainMessage, 1, 0), 0);
}

TEST_F(Windows, TextAndGeometry) {
  char text[16];
  EXPECT_EQ(GetWindowTextA(window_, text, sizeof(text)), 5);
  EXPECT_STREQ(text, "title");
  SetWindowTextA(window_, "新标题");
  // Lengths are in bytes: three characters of three UTF-8 bytes each. The four-byte buffer below
  // holds the first character and the NUL.
  EXPECT_EQ(GetWindowTextLengthA(window_), 9);
  EXPECT_EQ(GetWindowTextA(window_, text, 4), 3);  // cut to the buffer, NUL kept

  HWND child = CreateWindowExA(0, "RecordingWindow", "", WS_CHILD, 5, 6, 50, 20, window_, nullptr, nullptr, nullptr);
  RECT r;
  GetWindowRect(child, &r);
  // The parent stands at (10, 20) and the child at (5, 6) in its client area, giving (15, 26) on
  // the screen. The parent's frame adds no offset.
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
  // Joining before the pump means the three posts are already queued, so the test checks their
  // order and not the timing of the threads.
  worker.join();
  recorder_ = Recorder{};
  recorder_.params.clear();
  // The condition counts every recorded message, not just the posted ones, so a stray message
  // would end the wait early and fail the comparison.
  EXPECT_TRUE(winlayer::PumpUntil([&] { return recorder_.params.size() == 3; }, 2000));
  EXPECT_EQ(recorder_.params, (std::vector<WPARAM>{1, 2, 3}));
}

TEST_F(Windows, HeapObjectsPostedToVanishedWindowsAreHandedBack) {
  // Queued, then the window goes: DestroyWindow hands the objects back.
  PostMessageA(window_, kHeapMessage, reinterpret_cast<WPARAM>(new int(1)), 0);
  PostMessageA(window_, kHeapMessage, reinterpret_cast<WPARAM>(new int(2)), 0);
  DestroyWindow(window_);
  // Read without pumping: the objects are handed back inside DestroyWindow itself.
  EXPECT_EQ(g_dropped.load(), 2);
  // Posted to a dead window: the post fails and the poster still owns the object.
  int* object = new int(3);
  EXPECT_FALSE(PostMessageA(window_, kHeapMessage, reinterpret_cast<WPARAM>(object), 0));
  delete object;
}

TEST_F(Windows, SendFromAnotherThreadBlocksUntilTheOwnerHandlesIt) {
  // -1 marks that no answer has come yet; the expected answer is 42, so the two cannot be
  // confused.
  std::atomic<LRESULT> result{-1};
  std::thread worker([&] { result = SendMessageA(window_, kPlainMessage, 21, 0); });
  // The pump has to come before the join. The worker sits in SendMessageA until this thread
  // handles the message, so joining first would leave both threads waiting.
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
  // GetQueueStatus looks at the queue without dispatching. A pump here would answer the send with
  // 42 and there would be nothing left to abandon. The deadline keeps a lost send from hanging the
  // test.
  while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  EXPECT_TRUE(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE);
  recorder_ = Recorder{};
  DestroyWindow(window_);
  // The worker can finish only because destroying the window releases its blocked send; it gets 0
  // instead of the doubled value.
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
  // The send that timed out must not be delivered late by this pump. The recorder was not cleared,
  // so creation messages may still be in it and only the last entry is examined.
  EXPECT_TRUE(recorder_.params.empty() || recorder_.messages.back() != kPlainMessage);
}

TEST_F(Windows, TimersFireOnTheTestClock) {
  winlayer::TestClock clock;
  // Installed before SetTimer, so the timer's period is measured on this clock and moves only
  // through Advance.
  winlayer::SetClock(&clock);
  SetTimer(window_, 7, 1000, nullptr);
  recorder_ = Recorder{};
  winlayer::PumpPending();
  EXPECT_TRUE(recorder_.messages.empty());
  clock.Advance(999);
  winlayer::PumpPending();
  EXPECT_TRUE(recorder_.messages.empty());
  // 999 + 1 reaches the period of 1000 exactly: the timer is due at its period, not after it.
  clock.Advance(1);
  winlayer::PumpPending();
  ASSERT_EQ(recorder_.messages, std::vector<UINT>{WM_TIMER});
  EXPECT_EQ(recorder_.params[0], 7u);
  // Overdue timers do not pile up: one WM_TIMER per pass.
  clock.Advance(5000);
  // 5000 covers five periods, yet the total rises only from 1 to 2.
  winlayer::PumpPending();
  EXPECT_EQ(recorder_.messages.size(), 2u);
  EXPECT_TRUE(KillTimer(window_, 7));
  clock.Advance(5000);
  winlayer::PumpPending();
  EXPECT_EQ(recorder_.messages.size(), 2u);
  // The first KillTimer removed the timer, so the second finds none and reports failure.
  EXPECT_FALSE(KillTimer(window_, 7));
}

TEST_F(Windows, ModalLoopRunsPostedMessagesAndTimersUntilEnded) {
  winlayer::TestClock clock;
  winlayer::SetClock(&clock);
  bool ended = false;
  int idlePasses = 0;
  SetTimer(window_, 1, 100, nullptr);
  PostMessageA(window_, kPlainMessage, 5, 0);
  // The hook drives the test from inside the loop. The first idle pass moves the clock by the
  // timer's 100, making WM_TIMER due; the second sets ended, which the loop's condition reads.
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
  // The hook refers to local variables by reference, so it must be removed before they go out of
  // scope.
  winlayer::SetModalHook(nullptr);
  // The posted message comes first because the timer is not due until the first idle pass has
  // moved the clock.
  EXPECT_EQ(recorder_.messages, (std::vector<UINT>{kPlainMessage, WM_TIMER}));
}

TEST_F(Windows, QuitEndsTheLoopAndIsPostedAgain) {
  PostQuitMessage(3);
  // The condition is never true, so only the quit can end the loop, and false tells the caller so.
  EXPECT_FALSE(winlayer::RunModalLoop(window_, [] { return false; }));
  MSG msg;
  // GetMessageA returns 0 for WM_QUIT. Finding it here, with exit code 3, shows that an outer
  // message loop would also learn of the quit. Reading it also removes it from the queue.
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST_F(Windows, MessageBoxesAreAnsweredByTheHook) {
  std::vector<winlayer::MessageBoxCall> calls;
  // The hook stands in for the user: it keeps a copy of the call and its return value becomes the
  // answer of MessageBoxA.
  winlayer::SetMessageBoxHook([&](const winlayer::MessageBoxCall& call) {
    calls.push_back(call);
    return IDCANCEL;
  });
  EXPECT_EQ(MessageBoxA(window_, "确定退出吗?", "提示", MB_OKCANCEL | MB_ICONQUESTION), IDCANCEL);
  winlayer::SetMessageBoxHook(nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].caption, "提示");
  // Without a hook the box does not wait, and a yes/no question is answered with yes.
  EXPECT_EQ(MessageBoxA(window_, "x", "y", MB_YESNO), IDYES);
}

TEST_F(Windows, InvalidatedWindowsGetOnePaint) {
  // Delivers what creating the window left pending, so the recorder sees only the effect of the
  // two invalidations.
  winlayer::PumpPending();
  recorder_ = Recorder{};
  InvalidateRect(window_, nullptr, TRUE);
  InvalidateRect(window_, nullptr, TRUE);
  // Both invalidations cover the whole window and merge into one pending paint.
  winlayer::PumpPending();
  // The default WM_PAINT handling erases through BeginPaint, as on the original platform.
  EXPECT_EQ(recorder_.messages, (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

// What the display reports of the pointer becomes the original platform's messages: every button
// with its down, up and double-click message and MK_ state, double clicks by the platform's rule.
TEST_F(Windows, PointerButtonsBecomeTheirMessagesWithDoubleClicksByTheRule) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = RecordingProc;
    // This style is what lets a window receive double-click messages; the fixture's own class
    // lacks it, which the last rows of the table use.
    wc.style = CS_DBLCLKS;
    wc.lpszClassName = "RecordingDoubleClicks";
    ASSERT_NE(RegisterClassA(&wc), 0);
    registered = true;
  }
  HWND twice = CreateWindowExA(0, "RecordingDoubleClicks", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, window_, nullptr,
                               nullptr, nullptr);
  HWND other = CreateWindowExA(0, "RecordingDoubleClicks", "", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, window_,
                               nullptr, nullptr, nullptr);
  using winlayer::MouseButton;
  // One pointer event and what must come of it. The point is in the target's client area, and
  // wParam holds the buttons down after the event, plus the button's own number for the extra
  // buttons.
  struct Press {
    HWND target;
    MouseButton button;
    bool down;
    POINT point;
    unsigned long time;
    UINT message;
    WPARAM wParam;
  };
  unsigned long t = 100000;
  // The rows depend on each other, because held buttons and the last press carry over. The second
  // left press comes 300 after the first and one pixel off, so it is a double click. The right
  // presses fail the rule once by time, 600 apart, and once by distance, 100 apart but three
  // pixels off.
  const Press presses[] = {
      {twice, MouseButton::Left, true, {10, 10}, t, WM_LBUTTONDOWN, MK_LBUTTON},
      {twice, MouseButton::Left, false, {10, 10}, t + 50, WM_LBUTTONUP, 0},
      {twice, MouseButton::Left, true, {11, 9}, t + 300, WM_LBUTTONDBLCLK, MK_LBUTTON},
      {twice, MouseButton::Left, false, {11, 9}, t + 350, WM_LBUTTONUP, 0},
      // A third press is a press again.
      {twice, MouseButton::Left, true, {11, 9}, t + 400, WM_LBUTTONDOWN, MK_LBUTTON},
      {twice, MouseButton::Left, false, {11, 9}, t + 420, WM_LBUTTONUP, 0},
      {twice, MouseButton::Middle, true, {20, 20}, t + 1000, WM_MBUTTONDOWN, MK_MBUTTON},
      {twice, MouseButton::Middle, false, {20, 20}, t + 1050, WM_MBUTTONUP, 0},
      {twice, MouseButton::Middle, true, {20, 20}, t + 1200, WM_MBUTTONDBLCLK, MK_MBUTTON},
      {twice, MouseButton::Middle, false, {20, 20}, t + 1250, WM_MBUTTONUP, 0},
      // Too late, too far, another button, another window: presses.
      {twice, MouseButton::Right, true, {20, 20}, t + 2000, WM_RBUTTONDOWN, MK_RBUTTON},
      {twice, MouseButton::Right, false, {20, 20}, t + 2050, WM_RBUTTONUP, 0},
      {twice, MouseButton::Right, true, {20, 20}, t + 2600, WM_RBUTTONDOWN, MK_RBUTTON},
      {twice, MouseButton::Right, false, {20, 20}, t + 2650, WM_RBUTTONUP, 0},
      {twice, MouseButton::Right, true, {23, 20}, t + 2700, WM_RBUTTONDOWN, MK_RBUTTON},
      {twice, MouseButton::Right, false, {23, 20}, t + 2710, WM_RBUTTONUP, 0},
      {twice, MouseButton::Left, true, {23, 20}, t + 2750, WM_LBUTTONDOWN, MK_LBUTTON},
      {twice, MouseButton::Left, false, {23, 20}, t + 2760, WM_LBUTTONUP, 0},
      {other, MouseButton::Left, true, {0, 20}, t + 2800, WM_LBUTTONDOWN, MK_LBUTTON},
      // Held together: the state carries both; the extra buttons say which in the high word.
      {other, MouseButton::X1, true, {0, 20}, t + 2850, WM_XBUTTONDOWN, MAKEWPARAM(MK_LBUTTON | MK_XBUTTON1, XBUTTON1)},
      {other, MouseButton::X1, false, {0, 20}, t + 2860, WM_XBUTTONUP, MAKEWPARAM(MK_LBUTTON, XBUTTON1)},
      {other, MouseButton::Left, false, {0, 20}, t + 2870, WM_LBUTTONUP, 0},
      {other, MouseButton::X2, true, {0, 20}, t + 2900, WM_XBUTTONDOWN, MAKEWPARAM(MK_XBUTTON2, XBUTTON2)},
      {other, MouseButton::X2, false, {0, 20}, t + 2910, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2)},
      {other, MouseButton::X2, true, {0, 20}, t + 3000, WM_XBUTTONDBLCLK, MAKEWPARAM(MK_XBUTTON2, XBUTTON2)},
      {other, MouseButton::X2, false, {0, 20}, t + 3010, WM_XBUTTONUP, MAKEWPARAM(0, XBUTTON2)},
      // A class without CS_DBLCLKS gets two presses.
      {window_, MouseButton::Left, true, {150, 150}, t + 4000, WM_LBUTTONDOWN, MK_LBUTTON},
      {window_, MouseButton::Left, false, {150, 150}, t + 4010, WM_LBUTTONUP, 0},
      {window_, MouseButton::Left, true, {150, 150}, t + 4100, WM_LBUTTONDOWN, MK_LBUTTON},
      {window_, MouseButton::Left, false, {150, 150}, t + 4110, WM_LBUTTONUP, 0},
  };
  winlayer::PumpPending();
  for (const Press& p : presses) {
    // Names the failing row by its time offset from t.
    SCOPED_TRACE(p.time - t);
    recorder_ = Recorder{};
    // The chosen message is checked twice: as the return value, and below as what the procedure
    // received.
    EXPECT_EQ(winlayer::PostMouseButton(p.target, p.button, p.down, p.point, p.time), p.message);
    winlayer::PumpPending();
    // An assertion, since the next two lines index the vectors.
    ASSERT_EQ(recorder_.messages.size(), 1u);
    EXPECT_EQ(recorder_.messages[0], p.message);
    EXPECT_EQ(recorder_.params[0], p.wParam);
  }
}

// A window that asked with TrackMouseEvent hears once that the pointer left it: for another
// window, for a native view or another screen window, or at once when it is not under the pointer.
TEST_F(Windows, TrackedWindowsHearOnceThatThePointerLeftThem) {
  // The fixture's window starts hidden, and a child does not count as visible while its parent is
  // hidden.
  ShowWindow(window_, SW_SHOW);
  HWND tracked = CreateWindowExA(0, "RecordingWindow", "", WS_CHILD | WS_VISIBLE, 0, 0, 100, 100, window_, nullptr,
                                 nullptr, nullptr);
  HWND beside = CreateWindowExA(0, "RecordingWindow", "", WS_CHILD | WS_VISIBLE, 100, 0, 100, 100, window_, nullptr,
                                nullptr, nullptr);
  // Delivers pending messages, counts the leave messages among those recorded and clears the
  // recorder, so each count covers only what happened since the last clearing.
  auto leaves = [&] {
    winlayer::PumpPending();
    int n = 0;
    for (UINT m : recorder_.messages) n += m == WM_MOUSELEAVE;
    recorder_ = Recorder{};
    return n;
  };
  TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, tracked, HOVER_DEFAULT};
  // Each step starts with the pointer and the tracking request as the previous step left them, so
  // the order matters. The leave in "onto the window beside" uses up the request, so the next step
  // expects 0; that step ends over the window beside, so asking again then reports a leave at
  // once.
  struct Step {
    const char* what;
    std::function<void()> act;
    int leaves;
  } steps[] = {
      {"asked while over it", [&] { winlayer::PostMouseMove(tracked, {5, 5}); leaves(); TrackMouseEvent(&track); }, 0},
      {"moves inside", [&] { winlayer::PostMouseMove(tracked, {50, 50}); }, 0},
      {"onto the window beside", [&] { winlayer::PostMouseMove(beside, {5, 5}); }, 1},
      {"not asked again", [&] { winlayer::PostMouseMove(tracked, {5, 5}); winlayer::PostMouseMove(beside, {5, 5}); }, 0},
      {"asked while elsewhere", [&] { TrackMouseEvent(&track); }, 1},
      {"off the layer's picture", [&] { winlayer::PostMouseMove(tracked, {5, 5}); TrackMouseEvent(&track);
                                        POINT far{2000, 2000}; winlayer::PointerLeft(far); }, 1},
      {"cancelled", [&] { winlayer::PostMouseMove(tracked, {5, 5}); TrackMouseEvent(&track);
                          TRACKMOUSEEVENT cancel{sizeof cancel, TME_LEAVE | TME_CANCEL, tracked, 0};
                          TrackMouseEvent(&cancel); winlayer::PostMouseMove(beside, {5, 5}); }, 0},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    recorder_ = Recorder{};
    step.act();
    EXPECT_EQ(leaves(), step.leaves);
  }
  // A query reports the current request instead of making one. No window is returned, since the
  // last step cancelled its request.
  TRACKMOUSEEVENT query{sizeof query, TME_QUERY, nullptr, 0};
  ASSERT_TRUE(TrackMouseEvent(&query));
  EXPECT_EQ(query.hwndTrack, nullptr);
}
