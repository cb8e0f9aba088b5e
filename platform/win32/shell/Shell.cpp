// The shell's execute call, its delete operation, and the path and access helpers.
#include <cerrno>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"
#include "WinProcess.h"
#include "io.h"
#include "shellapi.h"
#include "shlwapi.h"

namespace {

// Removes a file, a link or a whole folder without following links.
bool RemoveTree(const std::string& path) {
  // lstat looks at the link itself, so a link to a folder is unlinked and its target keeps its
  // content. A path already gone counts as removed.
  struct stat info;
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISDIR(info.st_mode)) return unlink(path.c_str()) == 0;
  DIR* dir = opendir(path.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // A failed entry is remembered but does not stop the loop, so as much as possible is removed.
    if (!RemoveTree(path + "/" + entry->d_name)) ok = false;
  }
  closedir(dir);
  return rmdir(path.c_str()) == 0 && ok;
}

// Looks from the last separator on: "C:\x\*.txt" is a pattern, "C:\x*\b.txt" is not.
bool HasWildcard(const std::string& path) {
  size_t cut = path.find_last_of("\\/");
  return path.find_first_of("*?", cut == std::string::npos ? 0 : cut) != std::string::npos;
}

// One entry of the list: a path, or a pattern whose last component holds wildcards.
int DeleteOne(const std::string& windowsPath) {
  if (!HasWildcard(windowsPath)) {
    std::string path = winlayer::MapPath(windowsPath);
    struct stat info;
    // RemoveTree reports a missing path as success, so a plain name is checked here first. A
    // pattern that matches nothing gives 0 instead.
    if (lstat(path.c_str(), &info) != 0) return ERROR_FILE_NOT_FOUND;
    return RemoveTree(path) ? 0 : ERROR_ACCESS_DENIED;
  }
  size_t cut = windowsPath.find_last_of("\\/");
  // The find data holds bare names, so the folder is kept with its separator: "C:\tmp\*.log"
  // leaves "C:\tmp\".
  std::string folder = cut == std::string::npos ? std::string() : windowsPath.substr(0, cut + 1);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(windowsPath.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return 0;
  int result = 0;
  do {
    // Without this skip, a pattern matching ".." would delete the parent folder.
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
    if (!RemoveTree(winlayer::MapPath(folder + data.cFileName))) result = ERROR_ACCESS_DENIED;
  } while (FindNextFileA(find, &data));
  FindClose(find);
  return result;
}

std::string Quote(const std::string& file) { return "\"" + file + "\""; }

}  // namespace

int SHFileOperationA(LPSHFILEOPSTRUCTA operation) {
  if (!operation || !operation->pFrom) return ERROR_INVALID_PARAMETER;
  operation->fAnyOperationsAborted = FALSE;
  if (operation->wFunc != FO_DELETE) return ERROR_INVALID_PARAMETER;
  int result = 0;
  // The list is a run of terminated strings closed by an empty one, as in "a\0b\0\0", so a caller
  // must supply that second terminator. Later entries are still deleted after a failure, and the
  // first error is the one returned.
  for (const char* p = operation->pFrom; *p; p += std::strlen(p) + 1) {
    int one = DeleteOne(p);
    if (one != 0 && result == 0) result = one;
  }
  return result;
}

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, INT showCommand) {
  // The return value is a number in the form of a handle: above 32 means success, and the SE_ERR
  // codes lie below that.
  auto code = [](intptr_t value) { return reinterpret_cast<HINSTANCE>(value); };
  if (!file || !*file) return code(SE_ERR_FNF);
  if (verb && *verb && std::strcmp(verb, "open") != 0) return code(SE_ERR_NOASSOC);
  std::string program = winlayer::FindProgram(file);
  if (program.empty()) return code(SE_ERR_FNF);
  // The quotes keep a name with spaces as one argument. The parameters go in as given, since they
  // may hold several arguments.
  std::string line = Quote(file);
  if (parameters && *parameters) line += std::string(" ") + parameters;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand);
  PROCESS_INFORMATION info{};
  // CreateProcessA takes a writable command line, hence line.data(). The resolved program is what
  // runs, while the line keeps the name the caller gave.
  if (!CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      directory && *directory ? directory : nullptr, &startup, &info)) {
    DWORD error = GetLastError();
    // A file that is no program has no association here.
    if (error == ERROR_BAD_EXE_FORMAT) return code(SE_ERR_NOASSOC);
    return code(error == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF);
  }
  // Closing the handles leaves the new process running; the caller gets no handle to wait on.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return code(42);
}

BOOL PathFileExistsA(LPCSTR path) { return path && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? TRUE : FALSE; }

int _access(const char* path, int mode) {
  if (!path) {
    errno = EINVAL;
    return -1;
  }
  int flags = F_OK;
  // The bits are tested apart, so 6 asks for both reading and writing, and 0 asks only whether the
  // path exists. Other bits are ignored.
  if (mode & 2) flags |= W_OK;
  if (mode & 4) flags |= R_OK;
  return access(winlayer::MapPath(path).c_str(), flags) == 0 ? 0 : -1;
}
