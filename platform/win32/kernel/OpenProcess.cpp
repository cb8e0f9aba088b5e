// Handles to processes this program did not start: a watcher notices when the process is gone.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include <signal.h>

#include "WinBase.h"
#include "winlayer/KernelObjects.h"

namespace {

bool ProcessIsGone(pid_t pid) {
  if (kill(pid, 0) != 0) return errno == ESRCH;
  // A zombie has ended too; only its parent can still collect it.
  char path[64];
  std::snprintf(path, sizeof(path), "/proc/%d/stat", static_cast<int>(pid));
  FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char state = 0;
  int matched = std::fscanf(file, "%*d %*s %c", &state);
  std::fclose(file);
  return matched == 1 && state == 'Z';
}

class ForeignProcess : public winlayer::KernelObject {
 public:
  explicit ForeignProcess(pid_t pid) : pid_(pid) {}
  ~ForeignProcess() override {
    stop_ = true;
    if (watcher_.joinable()) watcher_.join();
  }
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return gone_; }

  void Watch() {
    watcher_ = std::thread([this] {
      while (!stop_) {
        if (ProcessIsGone(pid_)) {
          winlayer::UpdateSignalState([&] { gone_ = true; });
          return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }

 private:
  pid_t pid_;
  bool gone_ = false;  // changed under the handle table's lock
  std::atomic<bool> stop_{false};
  std::thread watcher_;
};

}  // namespace

HANDLE OpenProcess(DWORD, BOOL, DWORD processId) {
  pid_t pid = static_cast<pid_t>(processId);
  if (pid <= 0 || ProcessIsGone(pid)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto process = std::make_shared<ForeignProcess>(pid);
  process->Watch();
  return winlayer::RegisterHandle(process);
}
