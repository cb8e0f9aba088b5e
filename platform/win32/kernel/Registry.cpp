// The layer's registry: one text file in regedit's export form, read afresh for every call and
// rewritten whole (temporary file, then rename) under an exclusive lock for every change, so that
// regsvr32 in one process and a lookup in another always see a complete file.
#include "WinReg.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include "PathMap.h"

namespace {

// Written as the first line by Serialize. Parse skips it wherever it stands and does not demand
// it.
const char kHeader[] = "Windows Registry Editor Version 5.00";

// Data is kept as raw bytes whatever the type; a REG_DWORD holds its four bytes in the machine's
// own order.
struct RegValue {
  std::string name;  // as first written; empty for the default value
  DWORD type = REG_NONE;
  std::string data;  // REG_SZ and REG_EXPAND_SZ without their NUL
};

struct RegKey {
  std::string path;  // "HKEY_CLASSES_ROOT\CLSID\{...}" as first written
  // The default value has the empty name, which sorts first, so its "@=" line leads the key's
  // values in the file.
  std::map<std::string, RegValue> values;  // by upper-case name
};

// Changes ASCII letters only and keeps the length, which Hive::Children needs when it cuts a
// stored path at the length of an upper-case prefix.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Keys by upper-case full path; the order of the map is also the order of the file.
struct Hive {
  // Create adds the parents of a key and EraseTree removes its descendants, so a key in the map
  // has all its parents there too.
  std::map<std::string, RegKey> keys;

  RegKey* Find(const std::string& path) {
    auto found = keys.find(Upper(path));
    return found == keys.end() ? nullptr : &found->second;
  }
  // Creates the key and its missing parents; returns whether it was new.
  bool Create(const std::string& path) {
    bool created = false;
    size_t at = 0;
    while (true) {
      size_t slash = path.find('\\', at);
      std::string prefix = path.substr(0, slash);
      // emplace leaves an existing entry alone, so its values and first spelling stay. For
      // "HKEY_USERS\A\B" the prefixes are "HKEY_USERS", "HKEY_USERS\A" and the full path; the last
      // pass decides the result.
      auto [it, inserted] = keys.emplace(Upper(prefix), RegKey{prefix, {}});
      created = inserted;
      if (slash == std::string::npos) break;
      at = slash + 1;
    }
    return created;
  }
  bool HasChildren(const std::string& path) const {
    // The trailing backslash keeps a sibling such as "AB" from counting as a child of "A". In the
    // sorted map the first key not below the prefix is a descendant if there is one at all.
    std::string prefix = Upper(path) + "\\";
    auto next = keys.lower_bound(prefix);
    return next != keys.end() && next->first.compare(0, prefix.size(), prefix) == 0;
  }
  std::vector<std::string> Children(const std::string& path) const {
    std::string prefix = Upper(path) + "\\";
    std::vector<std::string> names;
    for (auto it = keys.lower_bound(prefix); it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0;
         ++it) {
      // Cut from the path as first written, so callers get the original spelling. A rest that
      // still holds a backslash is a deeper descendant and is left out.
      std::string rest = it->second.path.substr(prefix.size());
      if (rest.find('\\') == std::string::npos) names.push_back(rest);
    }
    return names;
  }
  void EraseTree(const std::string& path) {
    std::string upper = Upper(path);
    // Erased on its own because the key need not be next to its descendants: "A B" sorts between
    // "A" and "A\X", as a blank comes before the backslash.
    keys.erase(upper);
    std::string prefix = upper + "\\";
    auto it = keys.lower_bound(prefix);
    while (it != keys.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = keys.erase(it);
  }
};

std::string Escape(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '"') out += '\\';
    // The file is read line by line, so a raw newline would split the value. ReadQuoted turns the
    // two characters back into one newline, while a real backslash before an n is doubled and
    // stays distinct.
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out;
}

std::string HexBytes(const std::string& data) {
  std::string out;
  char piece[4];
  for (size_t i = 0; i < data.size(); ++i) {
    // The cast stops bytes from 0x80 up from being sign-extended, which would print more than two
    // digits. The longest piece, ",ff" with its NUL, just fills the buffer.
    std::snprintf(piece, sizeof piece, i ? ",%02x" : "%02x", static_cast<unsigned char>(data[i]));
    out += piece;
  }
  return out;
}

std::string FormatValue(const RegValue& value) {
  std::string line = value.name.empty() ? "@=" : "\"" + Escape(value.name) + "\"=";
  if (value.type == REG_SZ) return line + "\"" + Escape(value.data) + "\"";
  // The number 16 is written as dword:00000010. A REG_DWORD of another length falls through to the
  // generic hex form, so its bytes are not lost.
  if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number;
    std::memcpy(&number, value.data.data(), 4);
    char text[16];
    std::snprintf(text, sizeof text, "dword:%08x", number);
    return line + text;
  }
  if (value.type == REG_BINARY) return line + "hex:" + HexBytes(value.data);
  // Other types carry their number in the prefix, REG_EXPAND_SZ as hex(2):. The longest,
  // "hex(ffffffff):", takes 15 bytes with its NUL.
  char prefix[16];
  std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<unsigned>(value.type));
  return line + prefix + HexBytes(value.data);
}

std::string Serialize(const Hive& hive) {
  std::string text = std::string(kHeader) + "\n";
  for (const auto& [upper, key] : hive.keys) {
    // A root without values needs no line, since Exists accepts roots anyway and Create restores
    // the root when a key below it is read. Other empty keys are written, as their line is all
    // that shows they exist.
    if (key.path.find('\\') == std::string::npos && key.values.empty()) continue;  // a bare root
    text += "\n[" + key.path + "]\n";
    for (const auto& [name, value] : key.values) text += FormatValue(value) + "\n";
  }
  return text;
}

// Reads a quoted text at line[i] (on the opening quote); i ends after the closing quote.
bool ReadQuoted(const std::string& line, size_t& i, std::string* out) {
  if (i >= line.size() || line[i] != '"') return false;
  ++i;
  out->clear();
  while (i < line.size() && line[i] != '"') {
    if (line[i] == '\\' && i + 1 < line.size()) {
      ++i;
      *out += line[i] == 'n' ? '\n' : line[i];
    } else {
      *out += line[i];
    }
    ++i;
  }
  // The line ended before the closing quote; the value is rejected rather than taken in part.
  if (i >= line.size()) return false;
  ++i;
  return true;
}

bool ReadHex(const std::string& text, std::string* out) {
  out->clear();
  std::string digits;
  for (char c : text) {
    // Separators are dropped before pairing, so "0a,ff" becomes "0aff" and two bytes. An odd
    // number of digits makes the value invalid.
    if (c == ',' || c == ' ' || c == '\\') continue;
    digits += c;
  }
  if (digits.size() % 2) return false;
  for (size_t i = 0; i < digits.size(); i += 2) {
    char* end = nullptr;
    std::string pair = digits.substr(i, 2);
    long byte = std::strtol(pair.c_str(), &end, 16);
    if (*end) return false;
    *out += static_cast<char>(byte);
  }
  return true;
}

// The line must not be empty, as its first character is read at once; Parse skips empty lines
// before calling.
bool ParseValueLine(const std::string& line, RegValue* value) {
  size_t i = 0;
  if (line[0] == '@') {
    value->name.clear();
    i = 1;
  } else if (!ReadQuoted(line, i, &value->name)) {
    return false;
  }
  if (i >= line.size() || line[i] != '=') return false;
  std::string rest = line.substr(i + 1);
  if (!rest.empty() && rest[0] == '"') {
    size_t j = 0;
    value->type = REG_SZ;
    return ReadQuoted(rest, j, &value->data);
  }
  if (rest.rfind("dword:", 0) == 0) {
    // The number goes through a DWORD so that data gets the same in-memory bytes that FormatValue
    // copies back out.
    DWORD number = static_cast<DWORD>(std::strtoul(rest.c_str() + 6, nullptr, 16));
    value->type = REG_DWORD;
    value->data.assign(reinterpret_cast<const char*>(&number), 4);
    return true;
  }
  if (rest.rfind("hex:", 0) == 0) {
    value->type = REG_BINARY;
    return ReadHex(rest.substr(4), &value->data);
  }
  if (rest.rfind("hex(", 0) == 0) {
    size_t close = rest.find("):");
    if (close == std::string::npos) return false;
    value->type = static_cast<DWORD>(std::strtoul(rest.c_str() + 4, nullptr, 16));
    return ReadHex(rest.substr(close + 2), &value->data);
  }
  return false;
}

// As on the original platform: a key's name is at most 255 characters and the tree at most 512
// levels deep. A key line past either is not a key (every parent of a key is a key too, so a
// deeper one would cost the reader the square of its length).
constexpr size_t kMaxKeyNameLength = 255;
constexpr size_t kMaxKeyDepth = 512;

bool IsKeyPathWithinLimits(const std::string& path) {
  // The root counts as level one, so a path may hold up to 511 backslashes. A piece of exactly 255
  // characters passes, and the count restarts after each backslash.
  size_t depth = 1, piece = 0;
  for (char c : path) {
    if (c == '\\') {
      if (++depth > kMaxKeyDepth) return false;
      piece = 0;
    } else if (++piece > kMaxKeyNameLength) {
      return false;
    }
  }
  return true;
}

Hive Parse(const std::string& text) {
  Hive hive;
  std::istringstream in(text);
  std::string line;
  RegKey* current = nullptr;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line == kHeader || line[0] == ';') continue;
    if (line.front() == '[' && line.back() == ']') {
      std::string path = line.substr(1, line.size() - 2);
      // Cleared before the limit check so that the values under a rejected key are dropped and not
      // added to the key before it.
      current = nullptr;
      if (!IsKeyPathWithinLimits(path)) continue;
      hive.Create(path);
      // The pointer stays valid while more keys are added, since std::map does not move its
      // elements.
      current = hive.Find(path);
      continue;
    }
    RegValue value;
    // When a name comes twice under one key, the later line wins. Lines that do not parse are left
    // out of the hive, so the next Save drops them from the file.
    if (current && ParseValueLine(line, &value)) current->values[Upper(value.name)] = value;
  }
  return hive;
}

// The lock file beside the registry serialises processes; the mutex serialises this process's
// threads, which flock alone would not do for one shared descriptor.
class FileLock {
 public:
  // The mutex is taken first, as a member initialiser, and released after the destructor body, so
  // threads of this process queue there before touching the lock file. The folder is made first
  // because the lock file may be the first thing stored in it.
  FileLock(bool exclusive) : guard_(Mutex()) {
    std::string folder = winlayer::DataFolder();
    MakeFolders(folder);
    fd_ = open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      // Repeats the wait when a signal interrupts it.
      while (flock(fd_, exclusive ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) {
      flock(fd_, LOCK_UN);
      close(fd_);
    }
  }

 private:
  static std::mutex& Mutex() {
    // Never deleted, so registry calls made while static objects are being destroyed still find a
    // live mutex. Keys() does the same for the handle table.
    static std::mutex* mutex = new std::mutex;
    return *mutex;
  }
  static void MakeFolders(const std::string& folder) {
    // Goes through each slash, so parents are made first; the whole path follows after the loop.
    // Errors for existing folders are ignored.
    for (size_t at = 1; at != std::string::npos; at = folder.find('/', at + 1)) {
      mkdir(folder.substr(0, at).c_str(), 0700);
    }
    mkdir(folder.c_str(), 0700);
  }
  std::lock_guard<std::mutex> guard_;
  int fd_ = -1;
};

// Call with a FileLock held. A file that does not exist yet gives an empty hive, so a new registry
// needs no setup step.
Hive Load() {
  std::ifstream in(winlayer::RegistryFile(), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

// Call with the exclusive lock held and with a hive loaded under that same lock; otherwise changes
// made by others in between are overwritten.
bool Save(const Hive& hive) {
  std::string file = winlayer::RegistryFile();
  // In the same folder as the target, so that rename replaces the file in one step; the process id
  // keeps two processes from sharing a temporary file.
  std::string temporary = file + ".tmp." + std::to_string(getpid());
  std::string text = Serialize(hive);
  int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // A short write counts as a failure. fsync comes before the rename so that the new name does not
  // point at data that has not reached the disk.
  bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
  close(fd);
  if (!ok || rename(temporary.c_str(), file.c_str()) != 0) {
    unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Open keys: a handle names a key path; the key itself lives in the file.
struct OpenKeys {
  std::mutex lock;
  std::map<ULONG_PTR, std::string> paths;
  // Only counts up, so a closed handle's number is not given out again and a stale handle fails
  // the lookup.
  ULONG_PTR next = 0x1000;
};

OpenKeys& Keys() {
  static OpenKeys* keys = new OpenKeys;
  return *keys;
}

const struct {
  HKEY key;
  const char* name;
} kRoots[] = {{HKEY_CLASSES_ROOT, "HKEY_CLASSES_ROOT"},
              {HKEY_CURRENT_USER, "HKEY_CURRENT_USER"},
              {HKEY_LOCAL_MACHINE, "HKEY_LOCAL_MACHINE"},
              {HKEY_USERS, "HKEY_USERS"},
              {HKEY_CURRENT_CONFIG, "HKEY_CURRENT_CONFIG"}};

bool PathOf(HKEY key, std::string* path) {
  // Predefined roots are matched first; they are never in the handle table and need no opening or
  // closing.
  for (const auto& root : kRoots) {
    if (root.key == key) {
      *path = root.name;
      return true;
    }
  }
  OpenKeys& keys = Keys();
  std::lock_guard<std::mutex> hold(keys.lock);
  auto found = keys.paths.find(reinterpret_cast<ULONG_PTR>(key));
  if (found == keys.paths.end()) return false;
  *path = found->second;
  return true;
}

// Relies on paths built by Join, which adds a backslash only in front of a non-empty piece.
bool IsRoot(const std::string& path) { return path.find('\\') == std::string::npos; }

// The full path of key\subKey with empty pieces and surrounding backslashes dropped.
bool Join(HKEY key, LPCSTR subKey, std::string* path) {
  if (!PathOf(key, path)) return false;
  // A null subKey means the key itself; an empty one ends the same way, as it adds no piece.
  if (!subKey) return true;
  std::string piece;
  for (const char* c = subKey;; ++c) {
    if (*c == '\\' || *c == '\0') {
      // From HKEY_CLASSES_ROOT and "\CLSID\\{1}\" this builds "HKEY_CLASSES_ROOT\CLSID\{1}".
      if (!piece.empty()) *path += "\\" + piece;
      piece.clear();
      if (!*c) break;
    } else {
      piece += *c;
    }
  }
  return true;
}

HKEY NewHandle(const std::string& path) {
  OpenKeys& keys = Keys();
  std::lock_guard<std::mutex> hold(keys.lock);
  // Opening the same path twice gives two handles, each to be closed on its own.
  ULONG_PTR handle = keys.next++;
  keys.paths[handle] = path;
  return reinterpret_cast<HKEY>(handle);
}

// Roots count as present even when the file has no entry for them.
bool Exists(Hive& hive, const std::string& path) { return IsRoot(path) || hive.Find(path) != nullptr; }

}  // namespace

namespace winlayer {
std::string RegistryFile() { return DataFolder() + "/registry.reg"; }
}  // namespace winlayer

// Checks that the key exists and hands out a handle that stores just its path. The options and the
// access mask are ignored, and another process may delete the key while the handle is open.
LSTATUS RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!Join(key, subKey, &path)) return ERROR_INVALID_HANDLE;
  FileLock lock(false);
  Hive hive = Load();
  if (!Exists(hive, path)) return ERROR_FILE_NOT_FOUND;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegOpenKeyA(HKEY key, LPCSTR subKey, PHKEY result) { return RegOpenKeyExA(key, subKey, 0, KEY_ALL_ACCESS, result); }

LSTATUS RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY result,
                        LPDWORD disposition) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (!Join(key, subKey, &path)) return ERROR_INVALID_HANDLE;
  FileLock lock(true);
  Hive hive = Load();
  std::string base;
  PathOf(key, &base);
  // Without this check Create would bring back a deleted parent, because it adds every missing
  // level of the path.
  if (!Exists(hive, base)) return ERROR_KEY_DELETED;
  // Roots are never created and count as opened. The file is rewritten only when the key is new.
  bool created = !IsRoot(path) && hive.Create(path);
  if (created && !Save(hive)) return ERROR_ACCESS_DENIED;
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = NewHandle(path);
  return ERROR_SUCCESS;
}

LSTATUS RegCreateKeyA(HKEY key, LPCSTR subKey, PHKEY result) {
  return RegCreateKeyExA(key, subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, result, nullptr);
}

LSTATUS RegCloseKey(HKEY key) {
  for (const auto& root : kRoots) {
    if (root.key == key) return ERROR_SUCCESS;
  }
  OpenKeys& keys = Keys();
  std::lock_guard<std::mutex> hold(keys.lock);
  return keys.paths.erase(reinterpret_cast<ULONG_PTR>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  if (IsRoot(path)) return ERROR_ACCESS_DENIED;
  if (!data && size) return ERROR_INVALID_PARAMETER;
  RegValue value;
  value.name = valueName ? valueName : "";
  value.type = type;
  value.data.assign(reinterpret_cast<const char*>(data), data ? size : 0);
  // One closing NUL is removed here and RegQueryValueExA adds one back, so "ab" stored with size 3
  // or with size 2 reads back as 3 bytes.
  if ((type == REG_SZ || type == REG_EXPAND_SZ) && !value.data.empty() && value.data.back() == '\0')
    value.data.pop_back();
  if (type == REG_DWORD && value.data.size() != 4) return ERROR_INVALID_PARAMETER;
  FileLock lock(true);
  Hive hive = Load();
  RegKey* target = hive.Find(path);
  if (!target) return ERROR_KEY_DELETED;
  // Replaces the whole entry, so type, data and the spelling of the name are those of the latest
  // call.
  target->values[Upper(value.name)] = value;
  return Save(hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD size) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  if (data && !size) return ERROR_INVALID_PARAMETER;
  FileLock lock(false);
  Hive hive = Load();
  RegKey* target = hive.Find(path);
  // A root without an entry simply has no values; for other paths a missing key means it was
  // deleted after the handle was opened.
  if (!target) return IsRoot(path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
  auto found = target->values.find(Upper(valueName ? valueName : ""));
  if (found == target->values.end()) return ERROR_FILE_NOT_FOUND;
  const RegValue& value = found->second;
  std::string bytes = value.data;
  if (value.type == REG_SZ || value.type == REG_EXPAND_SZ) bytes += '\0';
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  DWORD room = *size;
  *size = static_cast<DWORD>(bytes.size());
  if (!data) return ERROR_SUCCESS;
  if (room < bytes.size()) return ERROR_MORE_DATA;
  std::memcpy(data, bytes.data(), bytes.size());
  return ERROR_SUCCESS;
}

LSTATUS RegSetValueA(HKEY key, LPCSTR subKey, DWORD type, LPCSTR data, DWORD) {
  if (type != REG_SZ || !data) return ERROR_INVALID_PARAMETER;
  HKEY target = nullptr;
  LSTATUS status = RegCreateKeyA(key, subKey, &target);
  if (status != ERROR_SUCCESS) return status;
  status = RegSetValueExA(target, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                          static_cast<DWORD>(std::strlen(data) + 1));
  RegCloseKey(target);
  return status;
}

LSTATUS RegQueryValueA(HKEY key, LPCSTR subKey, LPSTR data, PLONG size) {
  HKEY target = nullptr;
  LSTATUS status = RegOpenKeyA(key, subKey, &target);
  if (status != ERROR_SUCCESS) return status;
  DWORD type = 0;
  DWORD bytes = size ? static_cast<DWORD>(*size) : 0;
  status = RegQueryValueExA(target, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(data), size ? &bytes : nullptr);
  RegCloseKey(target);
  if (status == ERROR_FILE_NOT_FOUND) {
    // A key without a default value reads as an empty text.
    if (size && data && *size >= 1) data[0] = '\0';
    if (size) *size = 1;
    return ERROR_SUCCESS;
  }
  if (size) *size = static_cast<LONG>(bytes);
  return status;
}

LSTATUS RegDeleteValueA(HKEY key, LPCSTR valueName) {
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  FileLock lock(true);
  Hive hive = Load();
  RegKey* target = hive.Find(path);
  if (!target) return ERROR_KEY_DELETED;
  if (!target->values.erase(Upper(valueName ? valueName : ""))) return ERROR_FILE_NOT_FOUND;
  return Save(hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  if (!subKey || !*subKey) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!Join(key, subKey, &path)) return ERROR_INVALID_HANDLE;
  if (IsRoot(path)) return ERROR_ACCESS_DENIED;
  FileLock lock(true);
  Hive hive = Load();
  if (!hive.Find(path)) return ERROR_FILE_NOT_FOUND;
  if (hive.HasChildren(path)) return ERROR_ACCESS_DENIED;
  hive.EraseTree(path);
  return Save(hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegDeleteTreeA(HKEY key, LPCSTR subKey) {
  std::string path;
  if (!Join(key, subKey, &path)) return ERROR_INVALID_HANDLE;
  FileLock lock(true);
  Hive hive = Load();
  if (!Exists(hive, path)) return ERROR_FILE_NOT_FOUND;
  if (!subKey || !*subKey || IsRoot(path)) {
    for (const auto& child : hive.Children(path)) hive.EraseTree(path + "\\" + child);
    if (RegKey* self = hive.Find(path)) self->values.clear();
  } else {
    hive.EraseTree(path);
  }
  return Save(hive) ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

LSTATUS RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameLength, LPDWORD, LPSTR, LPDWORD, FILETIME*) {
  if (!name || !nameLength) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!PathOf(key, &path)) return ERROR_INVALID_HANDLE;
  FileLock lock(false);
  Hive hive = Load();
  if (!Exists(hive, path)) return ERROR_KEY_DELETED;
  auto children = hive.Children(path);
  if (index >= children.size()) return ERROR_NO_MORE_ITEMS;
  const std::string& child = children[index];
  if (*nameLength <= child.size()) return ERROR_MORE_DATA;
  std::memcpy(name, child.c_str(), child.size() + 1);
  *nameLength = static_cast<DWORD>(child.size());
  return ERROR_SUCCESS;
}

LSTATUS RegEnumKeyA(HKEY key, DWORD index, LPSTR name, DWORD nameLength) {
  DWORD length = nameLength;
  return RegEnumKeyExA(key, index, name, &length, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegFlushKey(HKEY key) {
  std::string path;
  return PathOf(key, &path) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}
