// A folder that cannot be written into, for tests, also when they run as root: the folder loses
// its write permission, and the calling thread its power to override file permissions
// (CAP_DAC_OVERRIDE, dropped from its effective set only) while the object lives.
#pragma once

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>

class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string folder) : folder_(std::move(folder)) {
    chmod(folder_.c_str(), 0555);
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    header_.pid = 0;
    if (syscall(SYS_capget, &header_, saved_) != 0) return;
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[CAP_DAC_OVERRIDE / 32].effective &= ~(1u << (CAP_DAC_OVERRIDE % 32));
    lowered_ = syscall(SYS_capset, &header_, lowered) == 0;
  }
  ~ReadOnlyFolder() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
    chmod(folder_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  // Whether a file can still be made there (then the test has nothing to show).
  bool StillWritable() const {
    std::string probe = folder_ + "/.probe";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
  }

 private:
  std::string folder_;
  __user_cap_header_struct header_ {};
  __user_cap_data_struct saved_[2] {};
  bool lowered_ = false;
};
