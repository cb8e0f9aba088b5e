// Profile (ini) files as real files: sections of key=value lines, names without regard to case.
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include <fcntl.h>
#include <strings.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"
#include "WinProfile.h"
#include "winlayer/SystemFolders.h"

namespace {

// Serialises the read-modify-write of one process; flock keeps other processes out.
std::mutex g_profileMutex;

// The casts matter because isspace is undefined for negative char values, such as bytes above 0x7F
// where char is signed. Text of blanks alone becomes empty.
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool SameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

// A bare name such as "win.ini" lives in the Windows folder; anything with a separator or a colon
// is mapped as a path.
std::string ProfilePath(LPCSTR fileName) {
  std::string name = fileName ? fileName : "";
  if (name.find_first_of("\\/") == std::string::npos && name.find(':') == std::string::npos) {
    return winlayer::WindowsFolder() + "/" + name;
  }
  return winlayer::MapPath(name);
}

// One line of the file, classified once.
struct Line {
  // The line as read, without its line end. JoinLines writes this field back, so comments, blank
  // lines and unparsed text survive a rewrite, while name and value serve lookups.
  std::string text;
  bool isSection = false;
  bool isKey = false;
  std::string name;   // section or key name, trimmed
  std::string value;  // key value, trimmed
};

// Comments, blank lines and lines without '=' keep both flags false. The first '=' divides, so "a
// = b=c" has the name "a" and the value "b=c".
Line Classify(const std::string& text) {
  Line line;
  line.text = text;
  std::string trimmed = Trim(text);
  if (trimmed.empty() || trimmed[0] == ';') return line;
  if (trimmed[0] == '[') {
    size_t close = trimmed.find(']');
    line.isSection = true;
    // For "[ab]" close is 3 and the length 2; without a closing bracket the rest of the line is
    // the name.
    line.name = Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return line;
  }
  size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return line;
  line.isKey = true;
  line.name = Trim(trimmed.substr(0, equals));
  line.value = Trim(trimmed.substr(equals + 1));
  return line;
}

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < content.size()) {
    size_t end = content.find('\n', pos);
    if (end == std::string::npos) end = content.size();
    std::string text = content.substr(pos, end - pos);
    // Carriage returns are removed here and JoinLines ends each line with CR LF, so a file with
    // bare LF ends is converted by its first write.
    if (!text.empty() && text.back() == '\r') text.pop_back();
    lines.push_back(Classify(text));
    // A newline at the very end of the content puts pos at its size, so no extra empty line is
    // added.
    pos = end + 1;
  }
  return lines;
}

std::string JoinLines(const std::vector<Line>& lines) {
  std::string content;
  for (const auto& line : lines) content += line.text + "\r\n";
  return content;
}

bool ReadAll(int fd, std::string& content) {
  content.clear();
  char buffer[8192];
  for (;;) {
    ssize_t n = read(fd, buffer, sizeof(buffer));
    if (n == 0) return true;
    if (n < 0) {
      // A read broken off by a signal is repeated; other errors return false with content perhaps
      // partly filled.
      if (errno == EINTR) continue;
      return false;
    }
    content.append(buffer, static_cast<size_t>(n));
  }
}

bool ReadProfile(const std::string& path, std::vector<Line>& lines) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The shared lock lets readers in together but waits for a writer in WriteLocked to finish, so a
  // truncated file is not seen. Closing the descriptor releases it.
  flock(fd, LOCK_SH);
  std::string content;
  bool ok = ReadAll(fd, content);
  close(fd);
  if (ok) lines = SplitLines(content);
  return ok;
}

// Range [begin, end) of the section's lines after its header; begin is npos when absent.
void FindSection(const std::vector<Line>& lines, const std::string& section, size_t& header, size_t& end) {
  // For the lines [A], x=1, [B] and section "a", header is 0 and end is 2. The first match wins,
  // so a later section of the same name is not looked at; with no match header stays npos and end
  // is the line count.
  header = std::string::npos;
  end = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!lines[i].isSection) continue;
    if (header != std::string::npos) {
      end = i;
      return;
    }
    if (SameName(lines[i].name, section)) header = i;
  }
}

size_t FindKey(const std::vector<Line>& lines, size_t header, size_t end, const std::string& key) {
  // The caller must have found the header: npos + 1 wraps to 0 and would search from the top of
  // the file. Of duplicate keys the first is returned.
  for (size_t i = header + 1; i < end; ++i) {
    if (lines[i].isKey && SameName(lines[i].name, key)) return i;
  }
  return std::string::npos;
}

std::string Unquote(const std::string& value) {
  // Only a matching pair is removed, and the length test keeps a lone quote character from
  // counting as both ends. Quotes let a value keep outer blanks, as Trim ran before.
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0]) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

// Copies NUL-separated names ending with a double NUL; a list that does not fit is cut and
// still double-NUL-terminated (size - 2 is returned then, as on the original platform).
DWORD CopyList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  if (size < 2) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  DWORD used = 0;
  // The names "ab" and "c" in a buffer of 10 are stored as ab, NUL, c, NUL and a final NUL; the
  // result is 5, which leaves out the final one.
  for (const auto& name : names) {
    for (char c : name) {
      // used grows by one at a time, so the cut happens exactly at size - 2 and the two NULs fill
      // the last two bytes.
      if (used + 2 >= size) {
        buffer[used] = '\0';
        buffer[used + 1] = '\0';
        return size - 2;
      }
      buffer[used++] = c;
    }
    if (used + 2 >= size) {
      buffer[used] = '\0';
      buffer[used + 1] = '\0';
      return size - 2;
    }
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  return used;
}

DWORD CopyText(const std::string& text, LPSTR buffer, DWORD size) {
  // Also keeps size - 1 from wrapping round below. "hello" in a buffer of 4 is stored as "hel" and
  // returns 3.
  if (size == 0) return 0;
  size_t n = text.size() < size - 1 ? text.size() : size - 1;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
  return static_cast<DWORD>(n);
}

// One change under one exclusive lock: a null key removes the whole section, a null value removes
// the key, otherwise the key is set. The file is created if missing, even when there is nothing to
// remove.
bool WriteLocked(const std::string& path, LPCSTR section, LPCSTR key, LPCSTR value) {
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  // Taken before the read and held until close, so no other process that uses the lock can change
  // the file between reading and rewriting.
  flock(fd, LOCK_EX);
  std::string content;
  if (!ReadAll(fd, content)) {
    close(fd);
    return false;
  }
  std::vector<Line> lines = SplitLines(content);
  size_t header;
  size_t end;
  FindSection(lines, section, header, end);
  if (!key) {
    // The range starts at the header and stops before the next one, so blank and comment lines of
    // the section go too.
    if (header != std::string::npos) lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
  } else if (header == std::string::npos) {
    if (value) {
      lines.push_back(Classify(std::string("[") + section + "]"));
      lines.push_back(Classify(std::string(key) + "=" + value));
    }
  } else {
    size_t at = FindKey(lines, header, end, key);
    if (at != std::string::npos && value) {
      lines[at] = Classify(lines[at].name + "=" + value);  // the key keeps the spelling it has
    } else if (at != std::string::npos) {
      lines.erase(lines.begin() + static_cast<long>(at));
    } else if (value) {
      // After the section's last non-blank line, so blank separators stay between sections.
      size_t insert = end;
      while (insert > header + 1 && Trim(lines[insert - 1].text).empty()) --insert;
      // With [A], x=1, a blank line and [B], insert moves from 3 back to 2, so the new key follows
      // x=1 and the blank line still precedes [B]. It never moves above the header.
      lines.insert(lines.begin() + static_cast<long>(insert), Classify(std::string(key) + "=" + value));
    }
  }
  std::string out = JoinLines(lines);
  // The file is rewritten in place, on the descriptor that carries the lock. Truncating first
  // keeps the tail of a longer old version from remaining.
  bool ok = lseek(fd, 0, SEEK_SET) == 0 && ftruncate(fd, 0) == 0;
  for (size_t done = 0; ok && done < out.size();) {
    ssize_t n = write(fd, out.data() + done, out.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) ok = false;
    else done += static_cast<size_t>(n);
  }
  // Closing drops the lock and may also report a delayed write error, which counts as a failure.
  if (close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

// A null section lists all section names, a null key lists the key names of the section, and
// otherwise one value is copied. A file that cannot be read acts like an empty one, so the default
// is used.
DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  std::lock_guard<std::mutex> lock(g_profileMutex);
  std::vector<Line> lines;
  bool read = fileName && ReadProfile(ProfilePath(fileName), lines);
  if (!section) {
    std::vector<std::string> names;
    for (const auto& line : lines) {
      if (line.isSection) names.push_back(line.name);
    }
    return CopyList(names, buffer, size);
  }
  size_t header = std::string::npos;
  size_t end = 0;
  if (read) FindSection(lines, section, header, end);
  if (!key) {
    std::vector<std::string> names;
    // Without the section the loop starts at end and adds nothing, which gives an empty list.
    for (size_t i = header == std::string::npos ? end : header + 1; i < end; ++i) {
      if (lines[i].isKey) names.push_back(lines[i].name);
    }
    return CopyList(names, buffer, size);
  }
  size_t at = header == std::string::npos ? std::string::npos : FindKey(lines, header, end, key);
  if (at != std::string::npos) return CopyText(Unquote(lines[at].value), buffer, size);
  std::string fallback = defaultValue ? defaultValue : "";
  while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
  return CopyText(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  // Passed as the default, so getting it back means the key is absent. A key that is present but
  // empty therefore yields 0, not defaultValue.
  char marker[] = "\x01";
  char text[256];
  GetPrivateProfileStringA(section, key, marker, text, sizeof(text), fileName);
  if (std::strcmp(text, marker) == 0) return static_cast<UINT>(defaultValue);
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = *p == '-';
  if (negative) ++p;
  // "0x1F" gives 31, "12abc" gives 12, "010" gives 10 since there is no octal form, and text that
  // starts with no digit gives 0.
  long value = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? std::strtol(p + 2, nullptr, 16)
                                                              : (std::isdigit(static_cast<unsigned char>(*p)) ? std::strtol(p, nullptr, 10) : 0);
  // A negative number wraps into the unsigned result: "-5" comes back as 4294967291, and a cast to
  // INT restores it.
  return static_cast<UINT>(negative ? -value : value);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Held over the whole read and rewrite. The mutex is not recursive, so nothing called from here
  // may go back through the public profile functions.
  std::lock_guard<std::mutex> lock(g_profileMutex);
  if (!WriteLocked(ProfilePath(fileName), section, key, value)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return TRUE;
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size) {
  // The name has no separator, so ProfilePath places it in the Windows folder; the other two
  // win.ini calls rely on the same rule.
  return GetPrivateProfileStringA(section, key, defaultValue, buffer, size, "win.ini");
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue) {
  return GetPrivateProfileIntA(section, key, defaultValue, "win.ini");
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value) {
  return WritePrivateProfileStringA(section, key, value, "win.ini");
}
