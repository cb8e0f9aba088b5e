// ReplaceFileA: a new file in an old one's place, keeping the old one's mode, owner and link.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"

namespace {

bool CopyInto(const std::string& from, const std::string& to, mode_t mode) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  int out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (out < 0) {
    close(in);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  bool ok = true;
  for (;;) {
    ssize_t n = read(in, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno != EINTR) ok = false;
      if (w > 0) done += w;
    }
    if (!ok) break;
  }
  ok = fsync(out) == 0 && ok;
  ok = close(out) == 0 && ok;
  close(in);
  if (!ok) unlink(to.c_str());
  return ok;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace

BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD, LPVOID, LPVOID) {
  if (!replaced || !replacement || backup) return Fail(ERROR_INVALID_PARAMETER);
  char resolved[PATH_MAX];
  // Through every link to the file itself: the links stay as they are.
  if (!realpath(winlayer::MapPath(replaced).c_str(), resolved)) return Fail(ERROR_FILE_NOT_FOUND);
  std::string target = resolved;
  std::string from = winlayer::MapPath(replacement);
  struct stat old;
  if (stat(target.c_str(), &old) != 0 || S_ISDIR(old.st_mode)) return Fail(ERROR_FILE_NOT_FOUND);
  struct stat fresh;
  if (stat(from.c_str(), &fresh) != 0) return Fail(ERROR_FILE_NOT_FOUND);
  // The owner can only be kept by a process allowed to give files away; the mode always is.
  if (fresh.st_uid != old.st_uid || fresh.st_gid != old.st_gid) (void)chown(from.c_str(), old.st_uid, old.st_gid);
  if (chmod(from.c_str(), old.st_mode & 07777) != 0) return Fail(ERROR_ACCESS_DENIED);
  if (rename(from.c_str(), target.c_str()) == 0) return TRUE;
  if (errno != EXDEV) return Fail(errno == EACCES || errno == EPERM ? ERROR_ACCESS_DENIED : ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  // The link leads to another file system: the content goes there first, then takes the name.
  std::string beside = target + ".replace-tmp" + std::to_string(getpid());
  if (!CopyInto(from, beside, old.st_mode & 07777)) return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  (void)chown(beside.c_str(), old.st_uid, old.st_gid);
  if (rename(beside.c_str(), target.c_str()) != 0) {
    unlink(beside.c_str());
    return Fail(ERROR_UNABLE_TO_MOVE_REPLACEMENT);
  }
  unlink(from.c_str());
  return TRUE;
}
