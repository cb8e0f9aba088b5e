// A page's bytes in the charset it declares, turned into the layer's UTF-8.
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

std::string PageTextAsUtf8(const std::string& bytes, const std::string& contentType) {
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return bytes.substr(3);
  std::string charset = Lower(CharsetParameter(contentType));
  if (charset.empty()) charset = Lower(MetaCharset(bytes));
  if (charset.empty() || charset == "utf-8" || charset == "utf8") return bytes;
  // The Chinese charsets are all read as their superset, as browsers do.
  if (charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "x-gbk" || charset == "cp936") {
    charset = "GB18030";
  }
  return Convert(bytes, charset);
}

}  // namespace browser
}  // namespace winlayer
