// A page's bytes in the charset it declares, turned into the layer's UTF-8; a form's fields
// encoded in the page's charset.
#include <errno.h>
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <regex>

#include "BrowserInternal.h"

namespace winlayer {
namespace browser {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The charset parameter of a Content-Type value, or of the content of a meta element.
std::string CharsetParameter(const std::string& value) {
  static const std::regex pattern("charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9_:.\\-]+)", std::regex::icase);
  std::smatch match;
  return std::regex_search(value, match, pattern) ? match[1].str() : std::string();
}

// As browsers do, a charset in a meta element counts only within the first 1024 bytes.
std::string MetaCharset(const std::string& html) {
  std::string head = html.substr(0, 1024);
  static const std::regex meta("<meta\\b[^>]*>", std::regex::icase);
  for (auto it = std::sregex_iterator(head.begin(), head.end(), meta); it != std::sregex_iterator(); ++it) {
    std::string charset = CharsetParameter(it->str());
    if (!charset.empty()) return charset;
  }
  return {};
}

std::string Convert(const std::string& bytes, const std::string& from) {
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  char buffer[4096];
  char* next = const_cast<char*>(bytes.data());
  size_t left = bytes.size();
  while (left > 0) {
    char* put = buffer;
    size_t room = sizeof(buffer);
    size_t result = iconv(cd, &next, &left, &put, &room);
    out.append(buffer, sizeof(buffer) - room);
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    out += "\xEF\xBF\xBD";  // what does not convert shows as U+FFFD
    ++next;
    --left;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

}  // namespace

std::string PageTextAsUtf8(const std::string& bytes, const std::string& contentType, std::string* read) {
  if (read) *read = "UTF-8";
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  std::string charset = Lower(CharsetParameter(contentType));
  if (charset.empty()) charset = Lower(MetaCharset(bytes));
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return bytes;
  // The Chinese charsets are all read as their superset, as browsers do; forms of a GBK page
  // are still sent in GBK.
  if (charset == "gbk" || charset == "gb2312" || charset == "x-gbk" || charset == "cp936") {
    if (read) *read = "GBK";
    return Convert(bytes, "GB18030");
  }
  if (charset == "gb18030") charset = "GB18030";
  iconv_t probe = iconv_open("UTF-8", charset.c_str());
  if (probe == reinterpret_cast<iconv_t>(-1)) return bytes;
  iconv_close(probe);
  if (read) *read = charset;
  return Convert(bytes, charset);
}

std::string EncodeFormFields(const FormFields& fields, const std::string& charset) {
  bool utf8 = charset.empty() || Lower(charset) == "utf-8";
  iconv_t cd = utf8 ? reinterpret_cast<iconv_t>(-1) : iconv_open(charset.c_str(), "UTF-8");
  // A character the charset lacks goes as a numeric character reference, as browsers send it.
  auto inCharset = [&](const std::string& text) {
    if (cd == reinterpret_cast<iconv_t>(-1)) return text;
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
      unsigned char lead = static_cast<unsigned char>(text[i]);
      size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      length = std::min(length, text.size() - i);
      char buffer[16];
      char* in = const_cast<char*>(text.data() + i);
      size_t inLeft = length;
      char* put = buffer;
      size_t room = sizeof(buffer);
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
      if (iconv(cd, &in, &inLeft, &put, &room) != static_cast<size_t>(-1) && inLeft == 0) {
        out.append(buffer, sizeof(buffer) - room);
      } else {
        unsigned code = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += "&#" + std::to_string(code) + ";";
      }
      i += length;
    }
    return out;
  };
  auto encode = [&](const std::string& text) {
    // Line breaks go as CR LF; then every byte but the unreserved ones is escaped, spaces as '+'.
    std::string lines;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' || text[i] == '\n') {
        lines += "\r\n";
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        lines += text[i];
      }
    }
    std::string bytes = inCharset(lines), out;
    static const char kHex[] = "0123456789ABCDEF";
    for (unsigned char c : bytes) {
      if (std::isalnum(c) || c == '*' || c == '-' || c == '.' || c == '_') out += static_cast<char>(c);
      else if (c == ' ') out += '+';
      else {
        out += '%';
        out += kHex[c >> 4];
        out += kHex[c & 15];
      }
    }
    return out;
  };
  std::string body;
  for (const auto& [name, value] : fields) {
    if (!body.empty()) body += '&';
    body += encode(name) + "=" + encode(value);
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  return body;
}

}  // namespace browser
}  // namespace winlayer
