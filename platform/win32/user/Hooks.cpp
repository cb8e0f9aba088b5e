// Modal loops, message boxes and the test pump.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "MessageQueue.h"
#include "WinBase.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Display.h"
#include "winlayer/Hooks.h"

namespace winlayer {
namespace {

// Guards both hooks below.
std::mutex g_hookMutex;
ModalHook& TheModalHook() {
  // Built on first use, so a hook can be set during static initialisation of another source file.
  static ModalHook hook;
  return hook;
}
MessageBoxHook& TheMessageBoxHook() {
  static MessageBoxHook hook;
  return hook;
}

// Handles one waiting message; false when there was none.
bool HandleOne(bool& quit, int& quitCode) {
  MSG msg;
  // Even when this finds nothing, PeekMessageA has run the messages that other threads sent.
  if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) return false;
  if (msg.message == WM_QUIT) {
    // WM_QUIT is off the queue now, so the caller must post it again if an outer loop is to see
    // it.
    quit = true;
    quitCode = static_cast<int>(msg.wParam);
    return true;
  }
  TranslateMessage(&msg);
  DispatchMessageA(&msg);
  return true;
}

}  // namespace

void SetModalHook(ModalHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  TheModalHook() = std::move(hook);
}

void CallModalHook(HWND modalWindow, ModalEvent event) {
  // The hook is copied under the lock and called without it, so it can set another hook or start a
  // nested modal loop without a deadlock.
  ModalHook hook;
  {
    std::lock_guard<std::mutex> lock(g_hookMutex);
    hook = TheModalHook();
  }
  if (hook) hook(modalWindow, event);
}

bool HasModalHook() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  return static_cast<bool>(TheModalHook());
}

namespace {
// Kept apart from the backend pointer: SetDisplayPresent(true) makes HasDisplay true while
// CurrentDisplay may still be null.
std::atomic<bool> g_displayPresent{false};
}
std::atomic<DisplayBackend*> g_display{nullptr};
bool HasDisplay() { return g_displayPresent.load(); }
void SetDisplayPresent(bool present) { g_displayPresent = present; }
void SetDisplayBackend(DisplayBackend* backend) {
  g_display = backend;
  g_displayPresent = backend != nullptr;
}
DisplayBackend* CurrentDisplay() { return g_display.load(); }

// Returns true once ended() holds and false when WM_QUIT cut the loop short.
bool RunModalLoop(HWND modalWindow, const std::function<bool()>& ended) {
  CallModalHook(modalWindow, ModalEvent::Started);
  bool quit = false;
  int quitCode = 0;
  while (!ended()) {
    if (HandleOne(quit, quitCode)) {
      if (quit) {
        // Passes the quit on, so that the enclosing loop ends as well.
        PostQuitMessage(quitCode);
        return false;
      }
      continue;
    }
    CallModalHook(modalWindow, ModalEvent::Idle);
    // The idle hook may have ended the loop or posted messages, so both are checked before the
    // thread goes to sleep.
    if (ended()) break;
    MSG probe;
    if (PeekMessageA(&probe, nullptr, 0, 0, PM_NOREMOVE)) continue;
    WaitMessage();
  }
  return true;
}

void JournalMessageBox(const MessageBoxCall& call) {
  const char* journal = std::getenv("WINLAYER_MESSAGE_LOG");
  if (!journal || !*journal) return;
  std::string line = call.caption + "\t" + call.text;
  // Keeps each call on one line: line breaks become spaces, and a tab parts caption from text.
  for (char& c : line) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  line += "\n";
  // One write of an appended line, so that the lines of several processes do not mix.
  int fd = open(journal, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

void TracePaint(const char* what, HWND window) {
  // The variable is read once per process; setting it after the first call has no effect here.
  static const char* trace = [] {
    const char* path = std::getenv("WINLAYER_PAINT_TRACE");
    return path && *path ? path : nullptr;
  }();
  if (!trace) return;
  std::string line = what;
  char name[64] = {};
  if (window && GetClassNameA(window, name, sizeof name)) line += std::string(" ") + name;
  line += "\n";
  int fd = open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  ssize_t written = write(fd, line.data(), line.size());
  (void)written;
  close(fd);
}

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  TheMessageBoxHook() = std::move(hook);
}

int DefaultMessageBoxAnswer(UINT type) {
  // The mask drops icon and default-button bits: MB_YESNO with MB_ICONQUESTION is 0x24, which
  // leaves 4, MB_YESNO.
  switch (type & MB_TYPEMASK) {
    case MB_ABORTRETRYIGNORE: return IDABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return IDYES;
    case MB_RETRYCANCEL: return IDRETRY;
    default: return IDOK;
  }
}

// The condition is tested before each message and once more at the deadline, so a limit of 0
// handles no message at all.
bool PumpUntil(const std::function<bool()>& condition, unsigned timeLimitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
  bool quit = false;
  int quitCode = 0;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return condition();
    if (HandleOne(quit, quitCode)) {
      if (quit) PostQuitMessage(quitCode);
      if (quit) return condition();
      continue;
    }
    // Nothing waiting: sleep briefly so that other threads' posts and real timers can arrive.
    auto queue = CurrentQueue();
    std::unique_lock<std::mutex> lock(queue->mutex);
    uint64_t seen = queue->wakeups;
    // A post that landed between HandleOne and the lock is already counted in seen and does not
    // end this wait; the 5 ms limit makes sure it is picked up soon.
    queue->wake.wait_for(lock, std::chrono::milliseconds(5), [&] { return queue->wakeups != seen; });
  }
}

// Messages posted by the handlers are handled too, so this returns when the queue is really empty
// or on WM_QUIT.
void PumpPending() {
  bool quit = false;
  int quitCode = 0;
  while (HandleOne(quit, quitCode)) {
    if (quit) {
      PostQuitMessage(quitCode);
      return;
    }
  }
}

}  // namespace winlayer

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  winlayer::MessageBoxHook hook;
  {
    std::lock_guard<std::mutex> lock(winlayer::g_hookMutex);
    hook = winlayer::TheMessageBoxHook();
  }
  winlayer::MessageBoxCall call{owner, text ? text : "", caption ? caption : "", type};
  // A hook answers alone, and nothing is journalled. Otherwise the call is logged, then shown if
  // this is the display's thread; any other thread gets the default answer at once.
  if (hook) return hook(call);
  winlayer::JournalMessageBox(call);
  winlayer::DisplayBackend* display = winlayer::CurrentDisplay();
  if (display && display->IsDisplayThread()) return winlayer::RunMessageBoxWindow(call);
  return winlayer::DefaultMessageBoxAnswer(type);
}

BOOL MessageBeep(UINT) { return TRUE; }
