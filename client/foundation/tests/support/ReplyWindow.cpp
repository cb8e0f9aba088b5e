/*
 * Collects finished requests on the test thread so that tests can count and inspect them. The
 * constructor stores the object in its window's user data; Proc reads it back for each
 * WM_REQUEST_DONE and takes over the task carried in wParam. Nothing arrives by itself: messages
 * reach Proc only while the thread pumps, which WaitForReplies and PumpFor do.
 */
#include "ReplyWindow.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "PathMap.h"
#include "winlayer/Hooks.h"

namespace {

const char kClassName[] = "EngineTestReplyWindow";
std::atomic<size_t> g_delivered{0};

}  // namespace

ReplyWindow::ReplyWindow() {
  // A window class name can be registered once per process, so the static initialiser runs this
  // for the first window only.
  static bool registered = [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = &ReplyWindow::Proc;
    windowClass.lpszClassName = kClassName;
    return RegisterClassA(&windowClass) != 0;
  }();
  (void)registered;
  m_hwnd = CreateWindowExA(0, kClassName, "replies", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  // Messages sent during creation come before this, find no object, and go to the default
  // procedure.
  SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

ReplyWindow::~ReplyWindow() { Destroy(); }

void ReplyWindow::Destroy() {
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
  m_hwnd = nullptr;
}

LRESULT CALLBACK ReplyWindow::Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<ReplyWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  if (message == WM_REQUEST_DONE && self) {
    ++g_delivered;
    // The window now owns the task and frees it with m_replies.
    self->m_replies.emplace_back(reinterpret_cast<CHttpTask*>(wParam));
    return 0;
  }
  return DefWindowProcA(hwnd, message, wParam, lParam);
}

bool ReplyWindow::WaitForReplies(size_t count, unsigned timeLimitMs) {
  return winlayer::PumpUntil([&] { return m_replies.size() >= count; }, timeLimitMs);
}

void ReplyWindow::PumpFor(unsigned ms) {
  // The condition never holds, so the pump runs for the full time.
  winlayer::PumpUntil([] { return false; }, ms);
}

size_t ReplyWindow::TotalDelivered() { return g_delivered.load(); }

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "engine-test-XXXXXX").string();
  char* made = mkdtemp(&pattern[0]);
  m_posix = made ? made : "";
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  if (!m_posix.empty()) std::filesystem::remove_all(m_posix, ignored);
}

std::string TempFolder::Windows() const { return winlayer::ToWindowsPath(m_posix); }

bool WaitUntilReplyQueued(HWND window, unsigned timeLimitMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
  MSG msg;
  while (std::chrono::steady_clock::now() < deadline) {
    // PM_NOREMOVE leaves the message queued, so the delivery count stays unchanged.
    if (PeekMessageA(&msg, window, WM_REQUEST_DONE, WM_REQUEST_DONE, PM_NOREMOVE)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

int ClosedLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port is still 0 here, which lets the system pick a free one; getsockname then tells which.
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}
