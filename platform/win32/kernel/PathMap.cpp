/*
 * Translates paths between the Windows form with drive letters and the POSIX form. MapPath swaps
 * the separators, replaces a drive letter by its root folder and then matches the result to the
 * names on disk without regard to case. ToWindowsPath goes the other way and picks the drive whose
 * root covers most of the path, with Z: standing for the whole file system. Both take the roots
 * from DriveRoot, which consults the table filled by SetDriveRoot, then the environment, then a
 * default under the data folder. The table is shared between threads under one lock.
 */
#include "PathMap.h"

#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

namespace winlayer {
namespace {

std::mutex g_rootsMutex;
// Keys are upper-case letters and values have no trailing slash, except for "/" itself. Use it
// only with g_rootsMutex held.
std::map<char, std::string>& Roots() {
  static std::map<char, std::string> roots;
  return roots;
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling link counts as existing and keeps its spelling.
  return lstat(path.c_str(), &info) == 0;
}

// Finds an entry of folder whose name equals name without regard to case.
bool FindCaseInsensitive(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return false;
  bool ok = false;
  while (dirent* entry = readdir(dir)) {
    // If several names differ only in case, the first one readdir returns wins.
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      ok = true;
      break;
    }
  }
  closedir(dir);
  return ok;
}

// Resolves each missing component of a POSIX path case-insensitively; components that do not
// exist in any case are kept as given (the path may name a file about to be created).
std::string ResolveCase(const std::string& path) {
  // An exact match wins and avoids reading any folder.
  if (path.empty() || Exists(path)) return path;
  std::string result;
  size_t pos = 0;
  if (path[0] == '/') {
    result = "/";
    pos = 1;
  }
  // Turns false at the first component found in no case, since nothing below it can exist. With
  // only "docs" on disk, "/data/Docs/new/x.txt" becomes "/data/docs/new/x.txt".
  bool resolving = true;
  while (pos <= path.size()) {
    size_t slash = path.find('/', pos);
    if (slash == std::string::npos) slash = path.size();
    std::string part = path.substr(pos, slash - pos);
    // For the last part slash equals the path's size, so pos moves past the end and the loop
    // stops.
    pos = slash + 1;
    if (part.empty()) continue;
    std::string candidate = result.empty() || result.back() == '/' ? result + part : result + "/" + part;
    if (resolving && !Exists(candidate)) {
      std::string folder = result.empty() ? "." : result;
      std::string found;
      if (part != "." && part != ".." && FindCaseInsensitive(folder, part, found)) {
        candidate = result.empty() || result.back() == '/' ? result + found : result + "/" + found;
      } else {
        resolving = false;
      }
    }
    result = candidate;
  }
  return result;
}

std::string DefaultDataFolder() {
  // A variable that is set but empty counts as unset, here and in the fallbacks below.
  if (const char* home = std::getenv("WINLAYER_HOME"); home && *home) return home;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/winlayer";
  const char* home = std::getenv("HOME");
  return std::string(home && *home ? home : "/tmp") + "/.local/share/winlayer";
}

std::string TrimSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace

std::string DataFolder() { return DefaultDataFolder(); }

void SetDriveRoot(char letter, const std::string& posixFolder) {
  std::lock_guard<std::mutex> lock(g_rootsMutex);
  Roots()[static_cast<char>(std::toupper(static_cast<unsigned char>(letter)))] = TrimSlash(posixFolder);
}

std::string DriveRoot(char letter) {
  letter = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  // Z is settled before the table and the environment are consulted, so it stays the root of the
  // file system.
  if (letter == 'Z') return "/";
  {
    std::lock_guard<std::mutex> lock(g_rootsMutex);
    auto it = Roots().find(letter);
    if (it != Roots().end()) return it->second;
  }
  std::string variable = std::string("WINLAYER_DRIVE_") + letter;
  if (const char* value = std::getenv(variable.c_str()); value && *value) return TrimSlash(value);
  return DataFolder() + "/drive_" + static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
}

std::string MapPath(const std::string& windowsPath) {
  std::string path = windowsPath;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  // "C:\Temp\a.txt" with root "/srv/c" becomes "/srv/c/Temp/a.txt". "C:Temp\a.txt" gives the same,
  // because leading separators are dropped and no current folder is kept per drive.
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':') {
    std::string root = DriveRoot(path[0]);
    std::string rest = path.substr(2);
    while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    if (root == "/") path = "/" + rest;
    else path = rest.empty() ? root : root + "/" + rest;
  }
  // Collapse doubled separators; the system's code often joins a folder with a trailing one.
  std::string collapsed;
  for (char c : path) {
    if (c == '/' && !collapsed.empty() && collapsed.back() == '/') continue;
    collapsed.push_back(c);
  }
  return ResolveCase(collapsed);
}

std::string ToWindowsPath(const std::string& posixPath) {
  // A relative path has no drive to find, so only its separators change.
  if (posixPath.empty() || posixPath[0] != '/') {
    std::string relative = posixPath;
    for (char& c : relative) {
      if (c == '/') c = '\\';
    }
    return relative;
  }
  std::string best;
  char bestLetter = 'Z';
  for (char letter = 'A'; letter < 'Z'; ++letter) {
    bool configured;
    {
      // Released before DriveRoot is called below, which takes the same non-recursive lock.
      std::lock_guard<std::mutex> lock(g_rootsMutex);
      configured = Roots().count(letter) != 0;
    }
    std::string variable = std::string("WINLAYER_DRIVE_") + letter;
    // DriveRoot has a default for every letter, so letters that nobody configured are skipped; C
    // is considered even without a setting.
    if (!configured && !std::getenv(variable.c_str()) && letter != 'C') continue;
    std::string root = DriveRoot(letter);
    // The longest root wins: with C at "/srv/c" and D at "/srv/c/data", "/srv/c/data/x" becomes
    // "D:\x". The root must also end at a separator, so "/srv/cd" does not count as lying on C.
    if (root.size() > best.size() && posixPath.compare(0, root.size(), root) == 0 &&
        (posixPath.size() == root.size() || posixPath[root.size()] == '/')) {
      best = root;
      bestLetter = letter;
    }
  }
  std::string rest = bestLetter == 'Z' ? posixPath : posixPath.substr(best.size());
  std::string out(1, bestLetter);
  out += ":";
  for (char c : rest) out.push_back(c == '/' ? '\\' : c);
  // A path equal to a drive's root leaves only "D:", which needs the backslash to name the root
  // folder.
  if (out.size() == 2) out += "\\";
  return out;
}

}  // namespace winlayer
