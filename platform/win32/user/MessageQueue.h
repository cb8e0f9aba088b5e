// Per-thread message queues, shared by the user core's files.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "WinUser.h"

namespace winlayer {

struct ThreadQueue;

struct SentMessage {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  LRESULT result = 0;
  bool done = false;
  std::shared_ptr<ThreadQueue> sender;
};

struct TimerEntry {
  HWND hwnd;
  UINT_PTR id;
  UINT interval;
  uint64_t due;
  TIMERPROC proc;
};

struct ThreadQueue {
  DWORD threadId = 0;
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<std::shared_ptr<SentMessage>> sent;
  std::vector<TimerEntry> timers;
  std::vector<HWND> paint;  // windows with a pending WM_PAINT, in invalidation order
  bool quit = false;
  int quitCode = 0;
  uint64_t wakeups = 0;  // bumped on every change, so a waiter can tell it missed nothing
  HWND focus = nullptr;
  HWND active = nullptr;
  HWND capture = nullptr;
  DWORD lastMessageTime = 0;
  int sendDepth = 0;  // >0 while a message sent from another thread is being handled
  std::atomic_bool onDisplay{false};  // the display's thread: it waits in the display's loop
  ~ThreadQueue();
};

// The calling thread's queue, created on first use.
std::shared_ptr<ThreadQueue> CurrentQueue();
std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId);
void WakeQueue(ThreadQueue& queue);
// Tells the queue's waiting thread that something changed (after wakeups was bumped).
void NotifyQueue(ThreadQueue& queue);
void WakeAllQueues();

// Drops a posted message that can no longer be delivered, handing its heap object back.
void DropPostedMessage(const MSG& msg);
// Removes everything the queue holds for a window that is being destroyed.
void PurgeWindowFromQueue(ThreadQueue& queue, HWND window);

// The calling thread handles the messages sent to it from other threads.
void HandleIncomingSentMessages();

// Calls the window procedure of a live window; 0 for a window that is gone.
LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace winlayer
