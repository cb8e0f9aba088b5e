// Message queues: posted and sent messages, the message loop, timers and the layer's clock.
#include "MessageQueue.h"

#include <algorithm>
#include <chrono>
#include <map>

#include "WinBase.h"
#include "WinScrollBars.h"
#include "winlayer/Display.h"
#include "winlayer/Hooks.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

class RealClock : public Clock {
 public:
  uint64_t NowMs() override {
    // The steady clock does not jump when the system time is changed, so timers keep their
    // distance.
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
  }
};

RealClock g_realClock;
// Never null: SetClock puts the real clock back when it is given null.
std::atomic<Clock*> g_clock{&g_realClock};

std::mutex& QueuesMutex() {
  // Never freed, like the tables below, so threads that still run at process exit can use it.
  static auto* mutex = new std::mutex;
  return *mutex;
}
// Weak references: the table does not keep a queue alive after its thread and its windows have let
// go of it.
std::map<DWORD, std::weak_ptr<ThreadQueue>>& Queues() {
  static auto* queues = new std::map<DWORD, std::weak_ptr<ThreadQueue>>;
  return *queues;
}

std::mutex& DroppersMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<UINT, PostedObjectDropper>& Droppers() {
  static auto* droppers = new std::map<UINT, PostedObjectDropper>;
  return *droppers;
}

// The thread's own reference to its queue; window objects hold further ones.
thread_local std::shared_ptr<ThreadQueue> t_queue;

bool InFilter(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
  // A window filter also lets messages for its children through, but no thread messages, whose
  // window is null.
  if (window && msg.hwnd != window && !IsChild(window, msg.hwnd)) return false;
  // Both limits 0 means no filter.
  if (filterMin == 0 && filterMax == 0) return true;
  return msg.message >= filterMin && msg.message <= filterMax;
}

// Hands the result to the waiting sender. Result and done change under the sender's mutex, which
// the sender holds while it tests them, so the wake-up cannot be missed. The caller must not hold
// that mutex, as it is not recursive.
void CompleteSent(const std::shared_ptr<SentMessage>& sent, LRESULT result) {
  auto sender = sent->sender;
  if (!sender) {
    sent->result = result;
    sent->done = true;
    return;
  }
  {
    std::lock_guard<std::mutex> lock(sender->mutex);
    sent->result = result;
    sent->done = true;
    ++sender->wakeups;
  }
  NotifyQueue(*sender);
}

// Takes the next message in the order of the original platform: sent messages are handled at
// once; then posted messages, WM_QUIT, WM_PAINT and finally WM_TIMER.
bool TakeMessage(ThreadQueue& queue, LPMSG msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
  // Starts over whenever the lock was given up or a sent message came in, because the queue may
  // have changed meanwhile.
  for (;;) {
    HandleIncomingSentMessages();
    std::unique_lock<std::mutex> lock(queue.mutex);
    // A message sent between the call above and the lock still goes before posted ones.
    if (!queue.sent.empty()) continue;
    auto posted = std::find_if(queue.posted.begin(), queue.posted.end(),
                               [&](const MSG& m) { return InFilter(m, window, filterMin, filterMax); });
    if (posted != queue.posted.end()) {
      MSG found = *posted;
      if (found.hwnd && !IsWindow(found.hwnd)) {
        queue.posted.erase(posted);
        // The dropper runs without the queue's mutex, so it can post or use the queue itself.
        lock.unlock();
        DropPostedMessage(found);
        continue;
      }
      if (remove) queue.posted.erase(posted);
      *msg = found;
      // Feeds GetMessageTime, and is set by a peek that leaves the message in place as well.
      queue.lastMessageTime = found.time;
      return true;
    }
    // Reached when no posted message matches, so quit comes after these. A call limited to one
    // window does not see it, and the message range is not applied.
    if (queue.quit && !window) {
      if (remove) queue.quit = false;
      *msg = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0, GetTickCount(), {0, 0}};
      return true;
    }
    for (auto it = queue.paint.begin(); it != queue.paint.end();) {
      HWND target = *it;
      if (!IsWindow(target)) {
        it = queue.paint.erase(it);
        continue;
      }
      MSG paint{target, WM_PAINT, 0, 0, GetTickCount(), {0, 0}};
      if (!InFilter(paint, window, filterMin, filterMax)) {
        ++it;
        continue;
      }
      // Taken off here: a window is painted once per invalidation even if it never validates.
      if (remove) queue.paint.erase(it);
      *msg = paint;
      return true;
    }
    uint64_t now = CurrentClock().NowMs();
    TimerEntry* due = nullptr;
    for (auto& timer : queue.timers) {
      if (timer.due > now) continue;
      MSG probe{timer.hwnd, WM_TIMER, timer.id, 0, 0, {0, 0}};
      if (!InFilter(probe, window, filterMin, filterMax)) continue;
      // The timer that is longest overdue goes first; on a tie, the one that stands earlier in the
      // list.
      if (!due || timer.due < due->due) due = &timer;
    }
    if (!due) return false;
    *msg = MSG{due->hwnd, WM_TIMER, due->id, reinterpret_cast<LPARAM>(due->proc), static_cast<DWORD>(now), {0, 0}};
    // Counted from now, not from the old due time, so missed ticks are skipped: a 10 ms timer due
    // at 100 and taken at 135 is next due at 145. The minimum of 1 keeps a zero interval from
    // being due again at once.
    if (remove) due->due = now + std::max<UINT>(due->interval, 1);
    return true;
  }
}

// Sleeps until something arrives for the queue or the next timer is due on a real clock. The
// display's thread sleeps in the display's own wait, which posts and timers end as well.
void WaitForWork(ThreadQueue& queue) {
  // Must be called with the queue's mutex held. Timers are left out, as they are covered by the
  // timeout.
  auto hasWork = [&] { return !queue.posted.empty() || !queue.sent.empty() || !queue.paint.empty() || queue.quit; };
  Clock& clock = CurrentClock();
  auto untilNextTimer = [&]() -> int64_t {  // -1: none that a wait can reach
    uint64_t next = UINT64_MAX;
    for (auto& timer : queue.timers) next = std::min(next, timer.due);
    // Sleeping does not move a manual clock, so the wait has no time limit; TestClock::Advance
    // wakes the queues instead.
    if (next == UINT64_MAX || clock.IsManual()) return -1;
    uint64_t now = clock.NowMs();
    return next <= now ? 0 : static_cast<int64_t>(next - now);
  };
  DisplayBackend* display = CurrentDisplay();
  if (display && display->IsDisplayThread()) {
    // Set before the queue is checked, so that a post arriving after the check also wakes the
    // display through NotifyQueue.
    queue.onDisplay = true;
    {
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (hasWork()) return;
    }
    // Runs without the mutex, because event handling may post to this same queue.
    display->PumpEvents();
    int64_t timeout;
    {
      // Looked at again after the events ran: a post from now on wakes the display's wait.
      std::lock_guard<std::mutex> lock(queue.mutex);
      if (hasWork()) return;
      timeout = untilNextTimer();
    }
    if (timeout == 0) return;
    // Long waits are cut to 1000 seconds, which fits an int; -1 passes through unchanged.
    display->WaitForEvents(static_cast<int>(std::min<int64_t>(timeout, 1000000)));
    return;
  }
  std::unique_lock<std::mutex> lock(queue.mutex);
  // Read under the lock together with hasWork: any later post raises the counter and ends the
  // wait, while a spurious wake-up leaves it equal and the thread sleeps on.
  uint64_t seen = queue.wakeups;
  if (hasWork()) return;
  int64_t timeout = untilNextTimer();
  if (timeout == 0) return;
  auto woken = [&] { return queue.wakeups != seen; };
  if (timeout < 0) {
    queue.wake.wait(lock, woken);
  } else {
    queue.wake.wait_for(lock, std::chrono::milliseconds(timeout), woken);
  }
}

}  // namespace

TestClock::TestClock(uint64_t startMs) : now_(startMs) {}
uint64_t TestClock::NowMs() { return now_.load(); }
void TestClock::Advance(uint64_t ms) {
  now_ += ms;
  // Sleeping threads have to compare their timers with the new time.
  WakeAllQueues();
}

void SetClock(Clock* clock) {
  // The pointer is not owned: the clock must live until another one is set and no thread still
  // uses it.
  g_clock = clock ? clock : &g_realClock;
  WakeAllQueues();
}
Clock& CurrentClock() { return *g_clock.load(); }

ThreadQueue::~ThreadQueue() {
  // Senders still waiting get 0 instead of hanging, and objects carried by posted messages go to
  // their droppers.
  for (auto& sent : this->sent) CompleteSent(sent, 0);
  for (auto& msg : posted) DropPostedMessage(msg);
}

std::shared_ptr<ThreadQueue> CurrentQueue() {
  // The queue comes into being on first use, so PostThreadMessageA fails for a thread that has not
  // yet called anything that needs one.
  if (!t_queue) {
    t_queue = std::make_shared<ThreadQueue>();
    t_queue->threadId = GetCurrentThreadId();
    std::lock_guard<std::mutex> lock(QueuesMutex());
    Queues()[t_queue->threadId] = t_queue;
  }
  return t_queue;
}

std::shared_ptr<ThreadQueue> QueueOfThread(DWORD threadId) {
  std::lock_guard<std::mutex> lock(QueuesMutex());
  auto it = Queues().find(threadId);
  // A queue that has been destroyed gives null, just like a thread that never had one.
  return it == Queues().end() ? nullptr : it->second.lock();
}

void WakeQueue(ThreadQueue& queue) {
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Sleepers test this counter, so a notification without raising it would be ignored.
    ++queue.wakeups;
  }
  NotifyQueue(queue);
}

void NotifyQueue(ThreadQueue& queue) {
  queue.wake.notify_all();
  // A thread asleep in the display's wait does not hear the condition variable and needs its own
  // wake-up.
  if (queue.onDisplay) {
    if (DisplayBackend* display = CurrentDisplay()) display->Wake();
  }
}

void WakeAllQueues() {
  // Strong references are collected first and woken after the table's lock is released, so no
  // queue's mutex is taken inside it and no queue vanishes midway.
  std::vector<std::shared_ptr<ThreadQueue>> queues;
  {
    std::lock_guard<std::mutex> lock(QueuesMutex());
    for (auto& entry : Queues()) {
      if (auto queue = entry.second.lock()) queues.push_back(queue);
    }
  }
  for (auto& queue : queues) WakeQueue(*queue);
}

void RegisterPostedObjectDropper(UINT message, PostedObjectDropper dropper) {
  std::lock_guard<std::mutex> lock(DroppersMutex());
  // One dropper per message number; a later registration replaces the earlier one.
  Droppers()[message] = dropper;
}

void DropPostedMessage(const MSG& msg) {
  // The function is looked up under the lock but called outside it, so a dropper may register or
  // drop messages itself.
  PostedObjectDropper dropper = nullptr;
  {
    std::lock_guard<std::mutex> lock(DroppersMutex());
    auto it = Droppers().find(msg.message);
    if (it != Droppers().end()) dropper = it->second;
  }
  if (dropper) dropper(msg.message, msg.wParam, msg.lParam);
}

void PurgeWindowFromQueue(ThreadQueue& queue, HWND window) {
  // Entries are moved out under the lock and finished after it. CompleteSent locks the sender's
  // queue, which may be this very one, and droppers may want the queue too.
  std::vector<MSG> dropped;
  std::vector<std::shared_ptr<SentMessage>> aborted;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    for (auto it = queue.posted.begin(); it != queue.posted.end();) {
      if (it->hwnd == window) {
        dropped.push_back(*it);
        it = queue.posted.erase(it);
      } else {
        ++it;
      }
    }
    for (auto it = queue.sent.begin(); it != queue.sent.end();) {
      if ((*it)->hwnd == window) {
        aborted.push_back(*it);
        it = queue.sent.erase(it);
      } else {
        ++it;
      }
    }
    queue.timers.erase(std::remove_if(queue.timers.begin(), queue.timers.end(),
                                      [&](const TimerEntry& t) { return t.hwnd == window; }),
                       queue.timers.end());
    queue.paint.erase(std::remove(queue.paint.begin(), queue.paint.end(), window), queue.paint.end());
  }
  for (auto& msg : dropped) DropPostedMessage(msg);
  // The window procedure never ran for these, so their senders get 0.
  for (auto& sent : aborted) CompleteSent(sent, 0);
}

void HandleIncomingSentMessages() {
  auto queue = CurrentQueue();
  for (;;) {
    std::shared_ptr<SentMessage> sent;
    {
      std::lock_guard<std::mutex> lock(queue->mutex);
      if (queue->sent.empty()) return;
      // Taken one at a time and run without the lock, since the window procedure may send, post or
      // come back into this function.
      sent = queue->sent.front();
      queue->sent.pop_front();
    }
    // A depth rather than a flag, because a procedure can handle another sent message before it
    // returns.
    ++queue->sendDepth;
    LRESULT result = CallWindowProcedure(sent->hwnd, sent->message, sent->wParam, sent->lParam);
    --queue->sendDepth;
    CompleteSent(sent, result);
  }
}

}  // namespace winlayer

using winlayer::ThreadQueue;

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<ThreadQueue> queue;
  // Without a window the message goes to the calling thread's own queue.
  if (!window) {
    queue = winlayer::CurrentQueue();
  } else {
    auto object = winlayer::FindWindowObject(window);
    // A window that is being destroyed takes no more posts, so nothing is queued behind its purge.
    if (!object || object->destroying) {
      SetLastError(1400);  // invalid window handle
      return FALSE;
    }
    queue = object->queue;
  }
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->posted.push_back(MSG{window, message, wParam, lParam, GetTickCount(), {0, 0}});
    ++queue->wakeups;
  }
  winlayer::NotifyQueue(*queue);
  return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam) {
  auto queue = winlayer::QueueOfThread(threadId);
  // The thread has ended or has not used its queue yet.
  if (!queue) return FALSE;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->posted.push_back(MSG{nullptr, message, wParam, lParam, GetTickCount(), {0, 0}});
    ++queue->wakeups;
  }
  winlayer::NotifyQueue(*queue);
  return TRUE;
}

static LRESULT SendAcrossThreads(const std::shared_ptr<winlayer::WindowObject>& object, UINT message, WPARAM wParam,
                                 LPARAM lParam, UINT timeoutMs, bool& timedOut) {
  auto target = object->queue;
  auto self = winlayer::CurrentQueue();
  // Shared by both threads: if the sender gives up while the owner is handling the message, the
  // owner can still complete it.
  auto sent = std::make_shared<winlayer::SentMessage>();
  *sent = winlayer::SentMessage{object->handle, message, wParam, lParam, 0, false, self};
  {
    std::lock_guard<std::mutex> lock(target->mutex);
    target->sent.push_back(sent);
    ++target->wakeups;
  }
  winlayer::NotifyQueue(*target);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // While waiting, this thread still answers what other threads send to it.
    winlayer::HandleIncomingSentMessages();
    std::unique_lock<std::mutex> lock(self->mutex);
    // The sender's own mutex guards done and result, matching CompleteSent.
    if (sent->done) return sent->result;
    // Something was sent here just before the lock. It has to be answered first, or two threads
    // sending to each other would both wait.
    if (!self->sent.empty()) continue;
    uint64_t seen = self->wakeups;
    auto woken = [&] { return sent->done || self->wakeups != seen; };
    if (timeoutMs == INFINITE) {
      // Sleeps in slices of 100 ms, because a destroyed window or ended thread need not wake this
      // queue; the checks below then notice it.
      self->wake.wait_for(lock, std::chrono::milliseconds(100), woken);
    } else if (!self->wake.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() +
                                                                    std::chrono::milliseconds(100)),
                                      woken) &&
               std::chrono::steady_clock::now() >= deadline) {
      lock.unlock();
      // Withdraw the message if the owner has not taken it yet.
      std::lock_guard<std::mutex> targetLock(target->mutex);
      // If the owner has already taken the message it is not found here, and its procedure runs on
      // with nobody reading the result.
      auto it = std::find(target->sent.begin(), target->sent.end(), sent);
      if (it != target->sent.end()) target->sent.erase(it);
      timedOut = true;
      return 0;
    }
    // A window destroyed meanwhile, or an owner thread gone, ends the wait.
    if (!sent->done && (!IsWindow(object->handle) || !winlayer::QueueOfThread(target->threadId))) {
      lock.unlock();
      std::lock_guard<std::mutex> targetLock(target->mutex);
      auto it = std::find(target->sent.begin(), target->sent.end(), sent);
      if (it != target->sent.end()) target->sent.erase(it);
      if (!sent->done) return 0;
    }
  }
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto object = winlayer::FindWindowObject(window);
  if (!object) return 0;
  // On the window's own thread the procedure is called directly, ahead of anything queued.
  if (object->threadId == GetCurrentThreadId()) return winlayer::CallWindowProcedure(window, message, wParam, lParam);
  bool timedOut = false;
  return SendAcrossThreads(object, message, wParam, lParam, INFINITE, timedOut);
}

LRESULT SendMessageTimeoutA(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT, UINT timeout,
                            PDWORD_PTR result) {
  auto object = winlayer::FindWindowObject(window);
  if (!object) return 0;
  LRESULT value;
  if (object->threadId == GetCurrentThreadId()) {
    // The time limit plays no part on the same thread, where the call simply runs to its end.
    value = winlayer::CallWindowProcedure(window, message, wParam, lParam);
  } else {
    bool timedOut = false;
    value = SendAcrossThreads(object, message, wParam, lParam, timeout, timedOut);
    if (timedOut) {
      SetLastError(ERROR_TIMEOUT);
      return 0;
    }
  }
  if (result) *result = static_cast<DWORD_PTR>(value);
  return 1;
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  return SendMessageA(GetDlgItem(dialog, id), message, wParam, lParam);
}

BOOL GetMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax) {
  if (!msg) return -1;
  // WaitForWork may return with nothing to take, for instance after a bare wake-up, so the loop
  // lets TakeMessage decide each time.
  auto queue = winlayer::CurrentQueue();
  while (!winlayer::TakeMessage(*queue, msg, window, filterMin, filterMax, true)) winlayer::WaitForWork(*queue);
  return msg->message == WM_QUIT ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG msg, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags) {
  if (!msg) return FALSE;
  auto queue = winlayer::CurrentQueue();
  // Without PM_REMOVE a message stays queued, but messages sent by other threads are handled all
  // the same.
  return winlayer::TakeMessage(*queue, msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE
                                                                                                          : FALSE;
}

BOOL WaitMessage() {
  winlayer::WaitForWork(*winlayer::CurrentQueue());
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* msg) {
  if (!msg) return 0;
  // TakeMessage puts the timer's callback into lParam. It is called instead of the window
  // procedure, so it works for timers without a window too.
  if (msg->message == WM_TIMER && msg->lParam) {
    reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
    return 0;
  }
  if (!msg->hwnd) return 0;
  if (!IsWindow(msg->hwnd)) {
    // The window went away after the message was taken, so objects it carries are released here.
    winlayer::DropPostedMessage(*msg);
    return 0;
  }
  if (msg->message == WM_PAINT) {
    LRESULT result = winlayer::CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
    // The window's own scroll bars lie beside its client area, where no child draws.
    winlayer::PaintScrollBars(msg->hwnd);
    return result;
  }
  return winlayer::CallWindowProcedure(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

void PostQuitMessage(int exitCode) {
  auto queue = winlayer::CurrentQueue();
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    // Quit is a flag, not a queued message: it waits behind posted ones, and a second call before
    // it is taken just replaces the exit code.
    queue->quit = true;
    queue->quitCode = exitCode;
    ++queue->wakeups;
  }
  winlayer::NotifyQueue(*queue);
}

DWORD GetMessageTime() {
  auto queue = winlayer::CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  return queue->lastMessageTime;
}

DWORD GetQueueStatus(UINT flags) {
  auto queue = winlayer::CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  DWORD kinds = 0;
  if (!queue->posted.empty()) kinds |= QS_POSTMESSAGE;
  if (!queue->sent.empty()) kinds |= QS_SENDMESSAGE;
  if (!queue->paint.empty()) kinds |= QS_PAINT;
  if (!queue->timers.empty()) kinds |= QS_TIMER;
  kinds &= flags;
  // What is waiting now is reported in both halves: a lone posted message, 0x0008, gives
  // 0x00080008. A timer counts as soon as it is set, due or not.
  return (kinds << 16) | kinds;
}

BOOL InSendMessage() { return winlayer::CurrentQueue()->sendDepth > 0 ? TRUE : FALSE; }
BOOL ReplyMessage(LRESULT) { return FALSE; }

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    auto object = winlayer::FindWindowObject(window);
    if (!object) return 0;
    // The timer belongs to the thread that owns the window, even when another thread sets it.
    queue = object->queue;
  } else {
    queue = winlayer::CurrentQueue();
  }
  uint64_t due = winlayer::CurrentClock().NowMs() + std::max<UINT>(elapse, 1);
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                           [&](const winlayer::TimerEntry& t) { return t.hwnd == window && t.id == id; });
    // Without a window the caller's id is used just to replace a timer that exists; otherwise a
    // new id is given out, the first being 0x7F01.
    if (!window && (id == 0 || it == queue->timers.end())) {
      static UINT_PTR nextId = 0x7F00;
      id = ++nextId;
      it = queue->timers.end();
    }
    // Setting the same window and id again restarts that timer with the new interval and callback.
    if (it != queue->timers.end()) {
      it->interval = elapse;
      it->due = due;
      it->proc = proc;
    } else {
      queue->timers.push_back(winlayer::TimerEntry{window, id, elapse, due, proc});
    }
    // Makes a sleeping owner work out its timeout again, as the new timer may be due sooner.
    ++queue->wakeups;
  }
  winlayer::NotifyQueue(*queue);
  // Id 0 is allowed for a window, but returning 0 would mean failure, so 1 is reported. The timer
  // is still stored, and killed, under 0.
  return window && id == 0 ? 1 : id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  std::shared_ptr<ThreadQueue> queue;
  if (window) {
    auto object = winlayer::FindWindowObject(window);
    if (!object) return FALSE;
    queue = object->queue;
  } else {
    queue = winlayer::CurrentQueue();
  }
  std::lock_guard<std::mutex> lock(queue->mutex);
  auto it = std::find_if(queue->timers.begin(), queue->timers.end(),
                         [&](const winlayer::TimerEntry& t) { return t.hwnd == window && t.id == id; });
  if (it == queue->timers.end()) return FALSE;
  // Timer messages are made up at the moment they are taken, so no WM_TIMER is left in the queue
  // to remove.
  queue->timers.erase(it);
  return TRUE;
}
