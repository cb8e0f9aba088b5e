// A serial port behind a HANDLE: a termios device in raw mode, exclusively held, with a
// background engine that runs the overlapped reads, writes and event waits.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "WinComm.h"
#include "winlayer/KernelObjects.h"

namespace winlayer {

class CommPort : public KernelObject {
 public:
  // Opens the device; on failure returns null and sets *error to a Win32 error code.
  static std::shared_ptr<CommPort> Open(const std::string& devicePath, bool overlapped, DWORD* error);
  ~CommPort() override;
  CommPort(const CommPort&) = delete;
  CommPort& operator=(const CommPort&) = delete;

  // Each returns the Win32 result and leaves the error code in *error (0 when none).
  BOOL Read(void* buffer, DWORD length, DWORD* done, OVERLAPPED* overlapped, DWORD* error);
  BOOL Write(const void* buffer, DWORD length, DWORD* done, OVERLAPPED* overlapped, DWORD* error);
  BOOL WaitEvent(DWORD* eventMask, OVERLAPPED* overlapped, DWORD* error);
  BOOL GetResult(HANDLE self, OVERLAPPED* overlapped, DWORD* done, bool wait, DWORD* error);
  void CancelAll();

  void Setup(DWORD inQueue, DWORD outQueue);
  BOOL GetState(DCB* dcb, DWORD* error);
  BOOL SetState(const DCB& dcb, DWORD* error);
  void GetTimeouts(COMMTIMEOUTS* timeouts);
  void SetTimeouts(const COMMTIMEOUTS& timeouts);
  void SetMask(DWORD eventMask);
  DWORD GetMask();
  void GetStatus(COMSTAT* status);
  void Purge(DWORD flags);

 private:
  using Clock = std::chrono::steady_clock;
  enum class Kind { Read, Write, Wait };
  struct Operation {
    Kind kind = Kind::Read;
    OVERLAPPED* overlapped = nullptr;
    BYTE* input = nullptr;
    const BYTE* output = nullptr;
    DWORD length = 0;
    DWORD done = 0;
    DWORD* eventMask = nullptr;
    DWORD reported = 0;    // events a finished wait reports
    bool immediate = false;  // a read that returns at once with what is queued
    bool anyByte = false;    // a read that returns as soon as a byte is there
    bool hasTotalDeadline = false;
    Clock::time_point totalDeadline{};
    DWORD interval = 0;  // ms allowed between two bytes of a read, 0 for no limit
    Clock::time_point lastByte{};
  };

  CommPort(int fd, bool overlapped);
  BOOL Submit(Operation operation, DWORD* done, DWORD* error);
  BOOL WaitSynchronous(OVERLAPPED* overlapped, DWORD* done, DWORD* error);
  void RunEngine();
  // The steps below run with mutex_ held.
  void Progress(std::unique_lock<std::mutex>& lock);
  bool ProgressRead(Operation& operation, Clock::time_point now, bool* failed);
  bool ProgressWrite(Operation& operation, Clock::time_point now, bool* failed);
  bool ProgressWait(Operation& operation, bool* failed);
  void Complete(Operation& operation, DWORD error, std::deque<HANDLE>* toSignal);
  void AbortKind(Kind kind, DWORD error, std::deque<HANDLE>* toSignal);
  void FailAll(DWORD error, std::deque<HANDLE>* toSignal);
  DWORD QueuedInput() const;
  bool HangUp() const;
  void Wake();
  static void SignalAll(std::deque<HANDLE>& events);

  const int fd_;
  const bool overlapped_;
  int wakeFd_ = -1;
  std::mutex mutex_;
  std::condition_variable completed_;
  std::deque<Operation> operations_;
  COMMTIMEOUTS timeouts_{};
  DCB dcb_{};
  DWORD eventMask_ = 0;
  DWORD inQueue_ = 4096;
  DWORD outQueue_ = 4096;
  bool stopping_ = false;
  std::thread engine_;
};

}  // namespace winlayer
