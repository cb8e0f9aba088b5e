/*
 * Cuts form bodies into decoded fields and escapes text for XML. ParseForm splits at the
 * separators first and then has UrlDecode turn each key and value into bytes.
 */
#include "FormBody.h"

namespace standin {

namespace {
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string UrlDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out += ' ';
    } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
      out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
      i += 2;
    } else {
      // A percent sign without two hex digits after it stays as it is: "5%" decodes to itself.
      out += c;
    }
  }
  return out;
}

std::map<std::string, std::string> ParseForm(const std::string& body) {
  std::map<std::string, std::string> fields;
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string::npos) end = body.size();
    std::string piece = body.substr(start, end - start);
    if (!piece.empty()) {
      size_t eq = piece.find('=');
      // Decoding comes after the cut, so an escaped separator is data: "a=1%262" gives a the value
      // "1&2". Without "=" the whole piece is the key and the value is empty.
      std::string key = UrlDecode(piece.substr(0, eq));
      std::string value = eq == std::string::npos ? std::string() : UrlDecode(piece.substr(eq + 1));
      fields.emplace(key, value);
    }
    start = end + 1;
  }
  return fields;
}

std::string XmlEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace standin
