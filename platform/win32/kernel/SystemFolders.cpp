// The Windows folder, the system folder and the links to the layer's programs in it.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"
#include "WinProfile.h"
#include "winlayer/SystemFolders.h"

#ifndef WINLAYER_DEFAULT_PROGRAMS_DIR
#define WINLAYER_DEFAULT_PROGRAMS_DIR "/usr/local/libexec/winlayer"
#endif

namespace winlayer {
namespace {

// Held only while an override is copied or set or a key inserted. SystemFolder calls
// WindowsFolder, which takes this same non-recursive mutex, so calling it with the lock held would
// deadlock.
std::mutex g_foldersMutex;
std::string g_windowsOverride;
std::string g_systemOverride;
// Pairs of system folder and programs folder, joined by a newline, whose links have been set up in
// this process.
std::set<std::string> g_linkedFolders;

// An unset and an empty variable both give an empty string, which callers take as "use the next
// source". Trailing slashes go, so "/opt/win//" becomes "/opt/win", but "/" itself stays.
std::string FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value) return {};
  std::string folder = value;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

// Makes each level in turn: "/a/b" tries "/a", then "/a/b" once find returns npos. Searching from
// pos + 1 skips the leading slash. Results of mkdir are ignored, as levels that already exist fail
// with EEXIST.
void MakeFolders(const std::string& folder) {
  std::string partial;
  size_t pos = 0;
  while (pos != std::string::npos) {
    pos = folder.find('/', pos + 1);
    partial = folder.substr(0, pos);
    if (!partial.empty()) mkdir(partial.c_str(), 0777);
  }
}

bool IsProgram(const std::string& path) {
  // Folders usually carry the execute bit too, so access alone would let them through.
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Each program of the layer appears in the system folder as "<name>.exe", pointing at the
// installed file; a stale link is replaced, a file that is no link is left as it is.
void LinkPrograms(const std::string& systemFolder) {
  std::string programs = ProgramsFolder();
  DIR* dir = opendir(programs.c_str());
  if (!dir) return;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    std::string source = programs + "/" + name;
    if (name[0] == '.' || !IsProgram(source)) continue;
    std::string link = systemFolder + "/" + name + ".exe";
    char current[4096];
    // readlink adds no terminator, so the length builds the string. Any failure but ENOENT, such
    // as EINVAL for a regular file, leaves the entry alone.
    ssize_t n = readlink(link.c_str(), current, sizeof(current) - 1);
    if (n > 0 && std::string(current, static_cast<size_t>(n)) == source) continue;
    if (n < 0 && errno != ENOENT) continue;
    // symlink refuses a name that exists, so a stale link has to go first.
    unlink(link.c_str());
    if (symlink(source.c_str(), link.c_str()) != 0) continue;
  }
  closedir(dir);
}

UINT CopyFolderOut(const std::string& posixFolder, LPSTR buffer, UINT size) {
  std::string windows = ToWindowsPath(posixFolder);
  while (windows.size() > 3 && windows.back() == '\\') windows.pop_back();
  // Too little room returns the size needed with the terminator and writes nothing; success
  // returns the length without it. For a path of 10 characters, size 10 returns 11, while size 11
  // copies and returns 10.
  if (!buffer || size <= windows.size()) return static_cast<UINT>(windows.size() + 1);
  std::memcpy(buffer, windows.c_str(), windows.size() + 1);
  return static_cast<UINT>(windows.size());
}

}  // namespace

// The override wins over the environment, and that over the default on drive C. Setting an empty
// override therefore brings the environment back.
std::string WindowsFolder() {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    folder = g_windowsOverride;
  }
  if (folder.empty()) folder = FromEnvironment("WINLAYER_WINDOWS_DIR");
  if (folder.empty()) folder = DriveRoot('C') + "/windows";
  MakeFolders(folder);
  return folder;
}

std::string SystemFolder() {
  std::string folder;
  {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    folder = g_systemOverride;
  }
  if (folder.empty()) folder = FromEnvironment("WINLAYER_SYSTEM_DIR");
  if (folder.empty()) folder = WindowsFolder() + "/system32";
  MakeFolders(folder);
  bool link;
  {
    std::lock_guard<std::mutex> lock(g_foldersMutex);
    // The insert succeeds once per pair, so later calls skip the directory scan, while a change of
    // either folder links again.
    link = g_linkedFolders.insert(folder + "\n" + ProgramsFolder()).second;
  }
  if (link) LinkPrograms(folder);
  return folder;
}

void SetWindowsFolder(const std::string& posixFolder) {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  g_windowsOverride = posixFolder;
}

void SetSystemFolder(const std::string& posixFolder) {
  std::lock_guard<std::mutex> lock(g_foldersMutex);
  g_systemOverride = posixFolder;
}

std::string ProgramsFolder() {
  std::string folder = FromEnvironment("WINLAYER_PROGRAMS");
  return folder.empty() ? std::string(WINLAYER_DEFAULT_PROGRAMS_DIR) : folder;
}

}  // namespace winlayer

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return winlayer::CopyFolderOut(winlayer::WindowsFolder(), buffer, size); }

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) { return winlayer::CopyFolderOut(winlayer::SystemFolder(), buffer, size); }
