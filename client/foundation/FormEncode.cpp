/*
 * Percent-encodes form values in the server's code page and decodes them back. When the conversion
 * fails, FormEncode returns the refused text between two marks; FindRefusedValue finds it again in
 * a joined body, and FormDecode gives an empty string for it.
 */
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
      // The high half comes first: byte 0x2F gives digits[2] and digits[15], so %2F.
      out += digits[c >> 4];
      out += digits[c & 15];
    }
  }
  return out;
}

std::string FormDecode(const std::string& encoded) {
  if (encoded.find(kRefusedMark) != std::string::npos) return {};
  auto hex = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  bytes.reserve(encoded.size());
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != '%') {
      bytes += encoded[i];
      continue;
    }
    // Both digits must lie inside the string. A trailing %4 gives -1, and decoding stops with the
    // bytes read so far.
    int high = i + 2 < encoded.size() ? hex(encoded[i + 1]) : -1;
    int low = high >= 0 ? hex(encoded[i + 2]) : -1;
    if (low < 0) break;
    bytes += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return ServerBytesToText(bytes, CurrentServerCodePage());
}

bool FindRefusedValue(const std::string& body, std::string* character) {
  size_t start = body.find(kRefusedMark);
  if (start == std::string::npos) return false;
  if (character) {
    // If the closing mark is absent, the rest of the body is taken.
    size_t end = body.find(kRefusedMark, start + 1);
    *character = body.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1);
  }
  return true;
}
