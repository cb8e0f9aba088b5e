// Test fixtures of the request engine: a window of the test thread that keeps every
// WM_REQUEST_DONE copy it receives, and a temporary folder.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "RequestClient.h"
#include "windows.h"

class ReplyWindow {
 public:
  ReplyWindow();
  ~ReplyWindow();
  ReplyWindow(const ReplyWindow&) = delete;
  ReplyWindow& operator=(const ReplyWindow&) = delete;

  HWND Handle() const { return m_hwnd; }
  void Destroy();
  // Pumps the test thread's queue until count replies have arrived or timeLimitMs has passed.
  bool WaitForReplies(size_t count, unsigned timeLimitMs = 5000);
  // Pumps for the whole time, for checks that nothing more arrives.
  void PumpFor(unsigned ms);
  size_t Count() const { return m_replies.size(); }
  const CHttpTask& Reply(size_t index) const { return *m_replies.at(index); }

  // WM_REQUEST_DONE messages dispatched to any ReplyWindow since the program started.
  static size_t TotalDelivered();

 private:
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

  HWND m_hwnd = nullptr;
  std::vector<std::unique_ptr<CHttpTask>> m_replies;
};

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Posix() const { return m_posix; }
  // The folder as the system's code names it ("Z:\tmp\...").
  std::string Windows() const;

 private:
  std::string m_posix;
};

// Waits, pumping, until a WM_REQUEST_DONE has been posted to window, without dispatching it.
bool WaitUntilReplyQueued(HWND window, unsigned timeLimitMs = 5000);

// A port of 127.0.0.1 on which nothing listens.
int ClosedLoopbackPort();
