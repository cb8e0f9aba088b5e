// Files, folders, file searches and the program's own path, all over Windows paths.
#include <cerrno>
#include <cstring>
#include <fnmatch.h>
#include <strings.h>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"
#include "winlayer/KernelObjects.h"

namespace {

// Has to run straight after the failing call, because a later C library call may overwrite errno.
// Values outside the list, such as EISDIR or ENOTEMPTY, come out as ERROR_INVALID_PARAMETER.
void SetErrorFromErrno() {
  switch (errno) {
    case ENOENT: SetLastError(ERROR_FILE_NOT_FOUND); break;
    case ENOTDIR: SetLastError(ERROR_PATH_NOT_FOUND); break;
    case EEXIST: SetLastError(ERROR_ALREADY_EXISTS); break;
    case EACCES:
    case EPERM: SetLastError(ERROR_ACCESS_DENIED); break;
    default: SetLastError(ERROR_INVALID_PARAMETER); break;
  }
}

// A folder reports the directory bit alone, whatever its mode. For other files read-only is judged
// by the owner's write bit, not by whether this process may write.
DWORD AttributesOf(const struct stat& info) {
  if (S_ISDIR(info.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= FILE_ATTRIBUTE_READONLY;
  return attributes;
}

// Windows starts a file named "<name>.exe" whose content is a program; here such a file needs
// its execute bit, so a program image placed under that name by a copy or a move gets one
// (wherever reading is allowed). Other files keep the mode they have.
void KeepProgramRunnable(const std::string& path, int fd) {
  size_t length = path.size();
  if (length < 4 || strcasecmp(path.c_str() + length - 4, ".exe") != 0) return;
  unsigned char head[4] = {};
  // pread leaves the descriptor's offset alone but needs it open for reading. A file shorter than
  // four bytes fails the length test and keeps its mode.
  if (pread(fd, head, sizeof(head), 0) != static_cast<ssize_t>(sizeof(head)) || std::memcmp(head, "\x7f" "ELF", 4) != 0) {
    return;
  }
  struct stat info;
  if (fstat(fd, &info) != 0) return;
  mode_t mode = info.st_mode & 07777;
  // Each read bit is shifted down two places onto its execute bit: 0644 gives 0111 and so 0755,
  // while 0640 gives 0110 and so 0750.
  fchmod(fd, mode | ((mode & 0444) >> 2));
}

// Returns false with errno set for SetErrorFromErrno. The data goes to a temporary file in the
// target's folder, so the final rename stays within one file system.
bool CopyContents(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat info;
  if (fstat(in, &info) != 0 || S_ISDIR(info.st_mode)) {
    close(in);
    // Set after close, which could change errno itself. A folder as the source therefore ends as
    // ERROR_INVALID_PARAMETER in CopyFileA.
    errno = EISDIR;
    return false;
  }
  // A file copied over an existing one keeps that file's mode (a program stays runnable); a new
  // file takes the source's.
  struct stat existing;
  bool replaces = stat(to.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
  // Write beside the target and rename, so a failed copy never leaves a truncated target.
  std::string temp = to + ".copy-tmp";
  // Opened for reading as well as writing, since KeepProgramRunnable reads the first bytes back
  // through this descriptor. O_TRUNC clears a temporary file left by an earlier run.
  int out = open(temp.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, info.st_mode & 0777);
  if (out < 0) {
    close(in);
    return false;
  }
  // The mode given to open is narrowed by the umask; fchmod is not, so the replaced file's mode
  // carries over exactly.
  if (replaces) fchmod(out, existing.st_mode & 07777);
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
    // write may take fewer bytes than asked. With n = 65536 and a first write of 40000, the next
    // pass writes 25536 bytes from offset 40000.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = write(out, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0) {
        if (errno == EINTR) continue;
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  close(in);
  // Judged by the final name, because the temporary one ends in ".copy-tmp" and would not match
  // ".exe". It must come before close, as it works on the open descriptor.
  if (ok) KeepProgramRunnable(to, out);
  // close can report a delayed write error, so its result is checked before the rename puts the
  // copy in place.
  if (close(out) != 0) ok = false;
  if (ok && rename(temp.c_str(), to.c_str()) != 0) ok = false;
  if (!ok) {
    // unlink may change errno, and the caller reports the error that made the copy fail.
    int saved = errno;
    unlink(temp.c_str());
    errno = saved;
  }
  return ok;
}

// A search is a snapshot: FindFirstFileA stores all the matches with their stat data, in the order
// readdir gave them, and FindNextFileA walks them by index. Files created or deleted afterwards do
// not change the results.
class FindObject : public winlayer::KernelObject {
 public:
  std::vector<std::pair<std::string, struct stat>> entries;
  size_t next = 0;
};

void FillFindData(const std::string& name, const struct stat& info, LPWIN32_FIND_DATAA data) {
  // Clearing the structure also supplies the terminating zero for cFileName, since strncpy adds
  // none when a name fills the MAX_PATH - 1 characters it may write.
  std::memset(data, 0, sizeof(*data));
  data->dwFileAttributes = AttributesOf(info);
  uint64_t size = static_cast<uint64_t>(info.st_size);
  // A file of 5 GiB (0x140000000 bytes) gives a high half of 1 and a low half of 0x40000000.
  data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  // FILETIME counts 100 ns steps since 1601.
  uint64_t stamp = (static_cast<uint64_t>(info.st_mtime) + 11644473600ull) * 10000000ull;
  // The stamp is in whole seconds scaled up: an st_mtime of 0 gives 116444736000000000, split into
  // low and high halves. The creation and access times repeat this value.
  data->ftLastWriteTime = {static_cast<DWORD>(stamp & 0xFFFFFFFFu), static_cast<DWORD>(stamp >> 32)};
  data->ftCreationTime = data->ftLastWriteTime;
  data->ftLastAccessTime = data->ftLastWriteTime;
  std::strncpy(data->cFileName, name.c_str(), MAX_PATH - 1);
}

// Returns the length without the terminator on success, but the size needed with it when the
// buffer is null or too short, and then writes nothing. For a text of 6 characters, size 6 returns
// 7 and size 7 returns 6.
DWORD CopyOut(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetFileAttributesA(LPCSTR path) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_FILE_ATTRIBUTES;
  }
  struct stat info;
  // stat follows symbolic links, so a link reports its target's attributes and a dangling link
  // counts as not found.
  if (stat(winlayer::MapPath(path).c_str(), &info) != 0) {
    SetErrorFromErrno();
    return INVALID_FILE_ATTRIBUTES;
  }
  return AttributesOf(info);
}

BOOL SetFileAttributesA(LPCSTR path, DWORD attributes) {
  // A null path becomes an empty one, for which stat fails with ENOENT, so the caller gets
  // ERROR_FILE_NOT_FOUND.
  std::string mapped = winlayer::MapPath(path ? path : "");
  struct stat info;
  if (stat(mapped.c_str(), &info) != 0) {
    SetErrorFromErrno();
    return FALSE;
  }
  mode_t mode = info.st_mode & 07777;
  // Only the read-only attribute has an effect. Setting it removes write permission for everyone,
  // clearing it returns the owner's alone: 0664 becomes 0444 and then 0644.
  mode = (attributes & FILE_ATTRIBUTE_READONLY) ? (mode & ~0222) : (mode | S_IWUSR);
  return chmod(mapped.c_str(), mode) == 0 ? TRUE : FALSE;
}

BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES) {
  if (!path || !*path) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (mkdir(winlayer::MapPath(path).c_str(), 0777) != 0) {
    SetErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL RemoveDirectoryA(LPCSTR path) {
  if (!path || rmdir(winlayer::MapPath(path).c_str()) != 0) {
    SetErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists) {
  if (!existing || !target) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string from = winlayer::MapPath(existing);
  std::string to = winlayer::MapPath(target);
  struct stat info;
  // MapPath has already resolved letter case, so a target that differs from an existing file only
  // in case is found here too.
  if (failIfExists && stat(to.c_str(), &info) == 0) {
    SetLastError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  if (!CopyContents(from, to)) {
    SetErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL DeleteFileA(LPCSTR path) {
  if (!path) return FALSE;
  std::string mapped = winlayer::MapPath(path);
  struct stat info;
  // Folders are refused before unlink so that the caller sees ERROR_ACCESS_DENIED; the EISDIR that
  // Linux gives would turn into ERROR_INVALID_PARAMETER. A symbolic link to a folder is refused as
  // well, because stat follows it.
  if (stat(mapped.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (unlink(mapped.c_str()) != 0) {
    SetErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags) {
  if (!existing || !target) return FALSE;
  std::string from = winlayer::MapPath(existing);
  std::string to = winlayer::MapPath(target);
  struct stat info;
  // rename replaces an existing file without asking, so a move without MOVEFILE_REPLACE_EXISTING
  // has to look first.
  if (!(flags & MOVEFILE_REPLACE_EXISTING) && stat(to.c_str(), &info) == 0) {
    SetLastError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (rename(from.c_str(), to.c_str()) == 0) {
    // A renamed file keeps its mode, so an image moved from "setup.tmp" to "setup.exe" gets its
    // execute bits here. The move has already succeeded, so a failed open does not change the
    // result.
    int fd = open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      KeepProgramRunnable(to, fd);
      close(fd);
    }
    return TRUE;
  }
  // errno is still the one from rename. Between file systems the move becomes a copy followed by
  // deleting the source, which is removed only after the copy is complete. CopyContents refuses
  // folders, so they do not move this way, and its errno is what gets reported.
  if (errno == EXDEV && (flags & MOVEFILE_COPY_ALLOWED) && CopyContents(from, to)) {
    unlink(from.c_str());
    return TRUE;
  }
  SetErrorFromErrno();
  return FALSE;
}

BOOL MoveFileA(LPCSTR existing, LPCSTR target) { return MoveFileExA(existing, target, MOVEFILE_COPY_ALLOWED); }

DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) {
  char cwd[4096];
  if (!getcwd(cwd, sizeof(cwd))) return 0;
  return CopyOut(winlayer::ToWindowsPath(cwd), buffer, bufferLength);
}

BOOL SetCurrentDirectoryA(LPCSTR path) {
  if (!path || chdir(winlayer::MapPath(path).c_str()) != 0) {
    SetErrorFromErrno();
    return FALSE;
  }
  return TRUE;
}

DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer) {
  const char* temp = std::getenv("TMPDIR");
  std::string path = winlayer::ToWindowsPath(temp && *temp ? temp : "/tmp");
  // The result ends in a backslash so that callers can append a file name; a drive root such as
  // "Z:\" already has one.
  if (path.back() != '\\') path += '\\';
  return CopyOut(path, buffer, bufferLength);
}

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  std::string windows = pattern;
  size_t cut = windows.find_last_of("\\/");
  // The separator stays with the folder, so "C:\*.txt" searches the drive's root. "C:\data\*.txt"
  // splits into "C:\data\" and "*.txt", and a pattern without a folder searches the current
  // directory.
  std::string folder = cut == std::string::npos ? "." : winlayer::MapPath(windows.substr(0, cut + 1));
  std::string mask = cut == std::string::npos ? windows : windows.substr(cut + 1);
  if (folder.empty()) folder = "/";
  DIR* dir = opendir(folder.c_str());
  if (!dir) {
    SetErrorFromErrno();
    return INVALID_HANDLE_VALUE;
  }
  auto find = std::make_shared<FindObject>();
  // "*.*" matches names without a point too, as on the original platform.
  bool any = mask == "*" || mask == "*.*";
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (!any && fnmatch(mask.c_str(), name.c_str(), FNM_CASEFOLD) != 0) continue;
    struct stat info;
    // An entry whose stat fails, such as a dangling link or a file deleted meanwhile, is left out
    // of the results.
    if (stat((folder + "/" + name).c_str(), &info) != 0) continue;
    find->entries.emplace_back(name, info);
  }
  closedir(dir);
  // A search without matches fails here, so a FindObject behind a handle has at least one entry.
  if (find->entries.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  FillFindData(find->entries[0].first, find->entries[0].second, data);
  find->next = 1;
  return winlayer::RegisterHandle(find);
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  auto find = winlayer::LookupHandleAs<FindObject>(handle);
  if (!find || !data) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // This error is how a search normally ends; data is left as it was.
  if (find->next >= find->entries.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  FillFindData(find->entries[find->next].first, find->entries[find->next].second, data);
  ++find->next;
  return TRUE;
}

// A search handle sits in the common handle table, so closing it drops the table's hold on the
// snapshot.
BOOL FindClose(HANDLE handle) { return CloseHandle(handle); }

namespace winlayer {
// The caller owns the returned stream and closes it with fclose. On failure the result is null,
// and the thread's last error is not set here.
FILE* OpenFile(const std::string& windowsPath, const char* mode) {
  if (windowsPath.empty() || !mode) return nullptr;
  return std::fopen(MapPath(windowsPath).c_str(), mode);
}
}  // namespace winlayer
