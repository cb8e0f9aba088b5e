// A pseudo-terminal for serial tests: the code under test opens the slave side as its port
// device, the test talks on the master side.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

class PtyPair {
 public:
  PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char name[128];
    if (ptsname_r(master_, name, sizeof(name)) != 0) return;
    slavePath_ = name;
    // Holding the slave open keeps the master readable between two openers of the port, and
    // lets the test see how much the port has not read yet.
    keeper_ = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    termios settings{};
    if (keeper_ >= 0 && tcgetattr(keeper_, &settings) == 0) {
      cfmakeraw(&settings);
      tcsetattr(keeper_, TCSANOW, &settings);
    }
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyPair() {
    if (keeper_ >= 0) close(keeper_);
    CloseMaster();
  }
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool ok() const { return master_ >= 0 && keeper_ >= 0; }
  const std::string& slavePath() const { return slavePath_; }
  int master() const { return master_; }
  int keeper() const { return keeper_; }

  bool Send(const std::vector<uint8_t>& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t count = write(master_, bytes.data() + sent, bytes.size() - sent);
      if (count > 0) {
        sent += static_cast<size_t>(count);
        continue;
      }
      pollfd fd{master_, POLLOUT, 0};
      if (poll(&fd, 1, 1000) <= 0) return false;
    }
    return true;
  }

  // Reads until `count` bytes came or `timeoutMs` passed; returns what came.
  std::vector<uint8_t> Receive(size_t count, int timeoutMs) {
    std::vector<uint8_t> bytes;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (bytes.size() < count) {
      uint8_t buffer[256];
      ssize_t got = read(master_, buffer, std::min(sizeof(buffer), count - bytes.size()));
      if (got > 0) {
        bytes.insert(bytes.end(), buffer, buffer + got);
        continue;
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{master_, POLLIN, 0};
      poll(&fd, 1, static_cast<int>(left.count()));
    }
    return bytes;
  }

  // Bytes sent from the master that the port has not read yet.
  int PendingForSlave() const {
    int queued = 0;
    return ioctl(keeper_, FIONREAD, &queued) == 0 ? queued : -1;
  }

  bool WaitUntilSlaveRead(int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (PendingForSlave() != 0) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      usleep(1000);
    }
    return true;
  }

  // Pulls the plug: the slave side sees a hang-up.
  void CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }

 private:
  int master_ = -1;
  int keeper_ = -1;
  std::string slavePath_;
};

}  // namespace testsupport
