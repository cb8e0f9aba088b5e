#include "FormEncode.h"

#include "ServerCodePage.h"

namespace {

// 0xFF never occurs in UTF-8 nor in a percent-encoded value.
constexpr char kRefusedMark = '\xFF';

}  // namespace

std::string FormEncode(const std::string& value) {
  std::string bytes;
  std::string refused;
  if (!TextToServerBytes(value, CurrentServerCodePage(), &bytes, &refused)) {
    return std::string(1, kRefusedMark) + refused + kRefusedMark;
  }
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 3);
  for (unsigned char c : bytes) {
    bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                      c == '_' || c == '.' || c == '~';
    if (unreserved) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

bool FindRefusedValue(const std::string& body, std::string* character) {
  size_t start = body.find(kRefusedMark);
  if (start == std::string::npos) return false;
  if (character) {
    size_t end = body.find(kRefusedMark, start + 1);
    *character = body.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
  }
  return true;
}
