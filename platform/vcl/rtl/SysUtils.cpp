/*
 * Small string helpers, a test for regular files, and UTF-8/UTF-16 conversions that pass straight
 * through to winlayer.
 */
#include "SysUtils.hpp"

#include <sys/stat.h>

#include "PathMap.h"

namespace vcl {

// Cuts control characters as well as spaces from both ends. The unsigned cast keeps UTF-8 bytes of
// 0x80 and up from comparing as negative and being cut.
std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ') --end;
  return text.substr(begin, end - begin);
}

std::string IntToStr(long long value) { return std::to_string(value); }

// Changes ASCII a to z and leaves other bytes alone, so SameText treats accented letters of
// different case as different.
std::string UpperCase(const std::string& text) {
  std::string result = text;
  for (char& c : result) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return result;
}

bool SameText(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

bool FileExists(const std::string& path) {
  if (path.empty()) return false;
  struct stat info {};
  // A folder passes stat but fails S_ISREG, so it gives false.
  return stat(winlayer::MapPath(path).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace vcl

#include "WinNls.h"

namespace vcl {
std::u16string Utf8ToUtf16(const std::string& text) { return winlayer::Utf8ToUtf16(text); }
std::string Utf16ToUtf8(const char16_t* text, size_t length) { return winlayer::Utf16ToUtf8(text, length); }
}  // namespace vcl
