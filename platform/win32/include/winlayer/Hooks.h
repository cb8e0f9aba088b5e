// What the layer offers beyond the Win32 names: the clock, the test hooks for modal windows and
// message boxes, a pump for tests, and the hand-back of heap objects posted to vanished windows.
#pragma once

#include <cstdint>
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "../WinTypes.h"

namespace winlayer {

// Time source of timers and GetTickCount.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual uint64_t NowMs() = 0;
  // A clock that only moves when told to never lets a queue sleep towards a timer.
  virtual bool IsManual() const { return false; }
};

// A clock that a test steps: timers fire as WM_TIMER once Advance has passed their due time.
class TestClock : public Clock {
 public:
  explicit TestClock(uint64_t startMs = 1000000);
  uint64_t NowMs() override;
  bool IsManual() const override { return true; }
  void Advance(uint64_t ms);

 private:
  std::atomic_uint64_t now_;
};

// Installs a clock for the whole process (nullptr restores the real one). Not owned.
void SetClock(Clock* clock);
Clock& CurrentClock();

// A message posted with a heap object in wParam/lParam that can no longer be delivered (its
// window was destroyed, or the queue went away) is handed to the dropper registered for its
// message number, which frees it.
using PostedObjectDropper = void (*)(UINT message, WPARAM wParam, LPARAM lParam);
void RegisterPostedObjectDropper(UINT message, PostedObjectDropper dropper);

// Modal windows (dialogs run with DoModal, message boxes as windows) call the modal hook once when
// they start and then on every idle pass of their loop, until they end.
enum class ModalEvent { Started, Idle };
using ModalHook = std::function<void(HWND modalWindow, ModalEvent event)>;
void SetModalHook(ModalHook hook);
void CallModalHook(HWND modalWindow, ModalEvent event);
bool HasModalHook();

// True once a display backend shows the windows on a screen. Headless, a modal window that
// nobody can answer (no hook, no display) may take its default answer at once.
bool HasDisplay();
void SetDisplayPresent(bool present);

// Runs a nested message loop on the calling thread until ended() is true. WM_QUIT ends it too
// and is posted again for the outer loop. Returns false when the loop ended on WM_QUIT.
bool RunModalLoop(HWND modalWindow, const std::function<bool()>& ended);

// Message boxes: the hook answers with the button id. Without a hook, a headless box answers
// with its default button (the first one).
struct MessageBoxCall {
  HWND owner;
  std::string text;
  std::string caption;
  UINT type;
};
using MessageBoxHook = std::function<int(const MessageBoxCall& call)>;
void SetMessageBoxHook(MessageBoxHook hook);
int DefaultMessageBoxAnswer(UINT type);
// A box not answered by a hook (shown, or answered by default) appends "caption<TAB>text" as one line to the file named by
// $WINLAYER_MESSAGE_LOG, so that tests can see what a program of their own showed.
void JournalMessageBox(const MessageBoxCall& call);

// Test pump: runs the calling thread's queue until condition() holds or the real-time limit
// passes. Returns condition()'s last value.
bool PumpUntil(const std::function<bool()>& condition, unsigned timeLimitMs = 5000);
// Handles every message that is already waiting (and timers that are due), then returns.
void PumpPending();

// With $WINLAYER_PAINT_TRACE naming a file, every WM_PAINT a queue hands out ("paint <class>")
// and every picture a display shows ("show") appends a line to it: how a test sees what an idle
// program paints.
void TracePaint(const char* what, HWND window);

// Screen size reported for maximised windows and GetSystemMetrics.
void SetScreenSize(int width, int height);

}  // namespace winlayer
