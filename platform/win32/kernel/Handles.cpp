// Kernel handle table, waits, events, critical sections, threads and time.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <unordered_map>

#include <unistd.h>

#include "WinBase.h"
#include "winlayer/Hooks.h"
#include "winlayer/KernelObjects.h"

namespace winlayer {
namespace {

// One mutex guards both the handle map and the signal state of the objects defined here, and one
// condition variable serves every wait. A waiter can therefore test several objects at one moment.
struct HandleTable {
  std::mutex mutex;
  std::condition_variable signalled;
  std::unordered_map<uintptr_t, std::shared_ptr<KernelObject>> objects;
  uintptr_t next = 0x1000;
};

HandleTable& Table() {
  static HandleTable* table = new HandleTable;  // outlives every static destructor that closes handles
  return *table;
}

thread_local DWORD t_lastError = 0;

// The flags are plain bools because they are touched under the table's lock: waits test them while
// holding it, and Set is called through UpdateSignalState.
class EventObject : public KernelObject {
 public:
  EventObject(bool manual, bool initial) : manual_(manual), signalled_(initial) {}
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return signalled_; }
  // An auto-reset event is used up by the wait it satisfies. This happens while the waiter still
  // holds the lock, so one SetEvent releases at most one waiter.
  void OnWaitSatisfied() override {
    if (!manual_) signalled_ = false;
  }
  void Set(bool on) { signalled_ = on; }

 private:
  bool manual_;
  bool signalled_;
};

// Shared by the running thread and its handle. The thread, ResumeThread and GetExitCodeThread use
// the changing fields under the table's lock; finished is set once and stays set, so the thread's
// handle stays signalled.
class ThreadObject : public KernelObject {
 public:
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return finished; }
  bool finished = false;
  bool suspended = false;
  DWORD exitCode = STILL_ACTIVE;
  DWORD threadId = 0;
};

std::atomic<DWORD> g_nextThreadId{100};
// Zero means that the thread has no id yet. Threads from _beginthreadex get theirs before their
// code runs, others at their first GetCurrentThreadId call.
thread_local DWORD t_threadId = 0;

// For wait-all the first unsignalled object settles it as false; for wait-any the first signalled
// one gives the index. With states off, on, on, wait-any returns true with which = 1 and wait-all
// returns false.
bool AllSignalled(const std::vector<std::shared_ptr<KernelObject>>& objects, bool waitAll, size_t& which) {
  for (size_t i = 0; i < objects.size(); ++i) {
    if (objects[i]->IsSignaled()) {
      if (!waitAll) {
        which = i;
        return true;
      }
    } else if (waitAll) {
      return false;
    }
  }
  which = 0;
  // Reaching the end means all were signalled for wait-all, but none were for wait-any.
  return waitAll;
}

}  // namespace

// The table shares ownership of the object until CloseHandle. Values run 0x1000, 0x1004, 0x1008
// and are not reused after closing, so a stale handle does not reach a newer object.
HANDLE RegisterHandle(std::shared_ptr<KernelObject> object) {
  auto& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  uintptr_t value = table.next;
  table.next += 4;
  table.objects[value] = std::move(object);
  return reinterpret_cast<HANDLE>(value);
}

// The returned pointer keeps the object alive even if another thread closes the handle meanwhile.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle) {
  auto& table = Table();
  std::lock_guard<std::mutex> lock(table.mutex);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

// The change runs under the lock, so a waiter cannot miss it between testing the state and going
// to sleep. The callback must not register, look up or close handles, because that would lock the
// same non-recursive mutex again.
void UpdateSignalState(const std::function<void()>& change) {
  auto& table = Table();
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    change();
  }
  // Waiters on different objects share this condition variable, so all are woken and each tests
  // its own objects.
  table.signalled.notify_all();
}

}  // namespace winlayer

using winlayer::KernelObject;

DWORD GetLastError() { return winlayer::t_lastError; }
void SetLastError(DWORD error) { winlayer::t_lastError = error; }

BOOL CloseHandle(HANDLE handle) {
  auto& table = winlayer::Table();
  std::shared_ptr<KernelObject> object;  // destroyed outside the lock: its destructor may close things
  {
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
    if (it == table.objects.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    object = std::move(it->second);
    table.objects.erase(it);
  }
  return TRUE;
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto& table = winlayer::Table();
  std::unique_lock<std::mutex> lock(table.mutex);
  // Holding the objects here keeps them alive during the wait, even if their handles are closed by
  // another thread.
  std::vector<std::shared_ptr<KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto it = table.objects.find(reinterpret_cast<uintptr_t>(handles[i]));
    if (it == table.objects.end() || !it->second->IsWaitable()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return WAIT_FAILED;
    }
    objects.push_back(it->second);
  }
  size_t which = 0;
  auto ready = [&] { return winlayer::AllSignalled(objects, waitAll != FALSE, which); };
  // INFINITE is a marker, not a duration, so it takes the wait without a time limit. A timeout of
  // 0 tests the state and returns at once.
  if (milliseconds == INFINITE) {
    table.signalled.wait(lock, ready);
  } else if (!table.signalled.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
    return WAIT_TIMEOUT;
  }
  if (waitAll) {
    // The objects are used up only once all are signalled together, so a wait-all that times out
    // consumes no auto-reset event.
    for (auto& object : objects) object->OnWaitSatisfied();
    return WAIT_OBJECT_0;
  }
  objects[which]->OnWaitSatisfied();
  // With several objects signalled the lowest index wins and only that object is used up. If the
  // third handle is the first one signalled, the result is WAIT_OBJECT_0 + 2.
  return WAIT_OBJECT_0 + static_cast<DWORD>(which);
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return WaitForMultipleObjects(1, &handle, TRUE, milliseconds);
}

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR) {
  return winlayer::RegisterHandle(std::make_shared<winlayer::EventObject>(manualReset != FALSE, initialState != FALSE));
}

// A handle to another kind of object, such as a thread, fails the typed lookup and is reported as
// invalid.
static BOOL SetEventState(HANDLE event, bool on) {
  auto object = winlayer::LookupHandleAs<winlayer::EventObject>(event);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  winlayer::UpdateSignalState([&] { object->Set(on); });
  return TRUE;
}

BOOL SetEvent(HANDLE event) { return SetEventState(event, true); }
BOOL ResetEvent(HANDLE event) { return SetEventState(event, false); }

// The mutex is recursive because a thread may enter a section it already holds, leaving it once
// per entry. The section owns it from here until DeleteCriticalSection, and entering needs this
// call first.
void InitializeCriticalSection(LPCRITICAL_SECTION section) { section->impl = new std::recursive_mutex; }
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD) {
  InitializeCriticalSection(section);
  return TRUE;
}
void EnterCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->lock(); }
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section) {
  return static_cast<std::recursive_mutex*>(section->impl)->try_lock() ? TRUE : FALSE;
}
void LeaveCriticalSection(LPCRITICAL_SECTION section) { static_cast<std::recursive_mutex*>(section->impl)->unlock(); }
// No thread may hold the section at this point. Afterwards it must be initialised again before it
// can be entered.
void DeleteCriticalSection(LPCRITICAL_SECTION section) {
  delete static_cast<std::recursive_mutex*>(section->impl);
  section->impl = nullptr;
}

DWORD GetCurrentThreadId() {
  if (winlayer::t_threadId == 0) winlayer::t_threadId = winlayer::g_nextThreadId++;
  return winlayer::t_threadId;
}
DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }
HANDLE GetCurrentProcess() { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(-1)); }

// The handle is registered before the thread starts, and waits go through the table instead of a
// join, which is why the thread can be detached. The security and stack size arguments are not
// used.
uintptr_t _beginthreadex(void*, unsigned, _beginthreadex_proc_type start, void* argument, unsigned initFlag,
                         unsigned* threadId) {
  if (!start) return 0;
  auto object = std::make_shared<winlayer::ThreadObject>();
  object->threadId = winlayer::g_nextThreadId++;
  object->suspended = (initFlag & CREATE_SUSPENDED) != 0;
  HANDLE handle = winlayer::RegisterHandle(object);
  if (threadId) *threadId = object->threadId;
  try {
    // The captured pointer keeps the ThreadObject alive, so closing the handle early neither stops
    // the thread nor invalidates its state.
    std::thread([object, start, argument] {
      winlayer::t_threadId = object->threadId;
      {
        auto& table = winlayer::Table();
        std::unique_lock<std::mutex> lock(table.mutex);
        // A thread created suspended parks here until ResumeThread clears the flag; any other
        // passes straight through.
        table.signalled.wait(lock, [&] { return !object->suspended; });
      }
      // Runs without the table's lock, since the thread's own code needs that lock for its handles
      // and waits.
      unsigned code = start(argument);
      winlayer::UpdateSignalState([&] {
        // Changed together under the lock, so whoever sees the thread as finished also reads its
        // final exit code.
        object->exitCode = code;
        object->finished = true;
      });
    }).detach();
  } catch (...) {
    // std::thread throws when the system cannot start a thread; the handle that was already
    // registered is taken back.
    CloseHandle(handle);
    return 0;
  }
  return reinterpret_cast<uintptr_t>(handle);
}

DWORD ResumeThread(HANDLE thread) {
  auto object = winlayer::LookupHandleAs<winlayer::ThreadObject>(thread);
  if (!object) return static_cast<DWORD>(-1);
  DWORD previous = 0;
  winlayer::UpdateSignalState([&] {
    // Suspension is a flag, not a count, so the result is 1 for a parked thread and 0 for a
    // running one. One call is enough to start it.
    previous = object->suspended ? 1 : 0;
    object->suspended = false;
  });
  return previous;
}

BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode) {
  auto object = winlayer::LookupHandleAs<winlayer::ThreadObject>(thread);
  if (!object || !exitCode) return FALSE;
  // The exit code is STILL_ACTIVE until the thread has finished.
  std::lock_guard<std::mutex> lock(winlayer::Table().mutex);
  *exitCode = object->exitCode;
  return TRUE;
}

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

// The cast keeps the low 32 bits, so the count wraps to 0 after 2^32 ms, about 49.7 days.
DWORD GetTickCount() { return static_cast<DWORD>(winlayer::CurrentClock().NowMs()); }

static void FillSystemTime(LPSYSTEMTIME time, bool local) {
  auto now = std::chrono::system_clock::now();
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm parts{};
  if (local) localtime_r(&seconds, &parts);
  else gmtime_r(&seconds, &parts);
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1. Its weekdays
  // start with Sunday as 0, as SYSTEMTIME's do.
  time->wYear = static_cast<WORD>(parts.tm_year + 1900);
  time->wMonth = static_cast<WORD>(parts.tm_mon + 1);
  time->wDayOfWeek = static_cast<WORD>(parts.tm_wday);
  time->wDay = static_cast<WORD>(parts.tm_mday);
  time->wHour = static_cast<WORD>(parts.tm_hour);
  time->wMinute = static_cast<WORD>(parts.tm_min);
  time->wSecond = static_cast<WORD>(parts.tm_sec);
  time->wMilliseconds = static_cast<WORD>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
}

void GetLocalTime(LPSYSTEMTIME time) { FillSystemTime(time, true); }
void GetSystemTime(LPSYSTEMTIME time) { FillSystemTime(time, false); }
