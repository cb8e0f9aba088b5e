/*
 * Converts between the server's code page and the program's UTF-8, with UTF-16 as the step in
 * between. Reading is lenient: sequences that do not convert are replaced and can be counted.
 * Writing to GBK is strict: one character the page cannot hold fails the whole text and can be
 * reported. The current page is a process-wide value, but the converters take the page as a
 * parameter and do not consult it, so a caller has to fetch it and pass it in.
 */
#include "ServerCodePage.h"

#include <atomic>
#include <cctype>
#include <cstdio>

#include "ServerProtocol.h"
#include "windows.h"

namespace {

constexpr UINT kGbkCodePage = 936;

// Atomic, so one thread may set the page while others read it without a data race.
std::atomic<ServerCodePage> g_codePage{ServerCodePage::kGbk};

// Both names must end together: "GB" against "GBK" stops at index 2 with 'K' left over and does
// not match. The casts are needed because toupper is undefined for negative char values.
bool SameNameWithoutCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && !b[i];
}

std::u16string Wide(UINT codePage, const std::string& bytes) {
  if (bytes.empty()) return {};
  // The first call has no buffer and only returns the length needed; the second one fills the
  // string.
  int n = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string wide(static_cast<size_t>(n > 0 ? n : 0), u'\0');
  if (n > 0) MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
  return wide;
}

// The narrow form; false when a character had to be replaced by the default character.
bool Narrow(UINT codePage, const std::u16string& wide, std::string* out) {
  out->clear();
  if (wide.empty()) return true;
  BOOL usedDefault = FALSE;
  // The measuring call already reports whether the default character was used, so the second call
  // does not ask again.
  int n = WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, &usedDefault);
  out->assign(static_cast<size_t>(n > 0 ? n : 0), '\0');
  if (n > 0) WideCharToMultiByte(codePage, 0, wide.data(), static_cast<int>(wide.size()), out->data(), n, nullptr, nullptr);
  return !usedDefault;
}

// The first character of wide that the code page cannot hold, as UTF-8.
std::string FirstRefused(UINT codePage, const std::u16string& wide) {
  std::string ignored;
  for (size_t i = 0; i < wide.size(); ++i) {
    // A lead surrogate is tested together with the unit after it, since half a pair is not a
    // character; i then skips the second unit.
    size_t length = wide[i] >= 0xD800 && wide[i] <= 0xDBFF && i + 1 < wide.size() ? 2 : 1;
    std::u16string one = wide.substr(i, length);
    if (!Narrow(codePage, one, &ignored)) return winlayer::Utf16ToUtf8(one);
    i += length - 1;
  }
  return {};
}

}  // namespace

void SetServerCodePage(ServerCodePage page) { g_codePage = page; }

ServerCodePage CurrentServerCodePage() { return g_codePage; }

bool ServerCodePageFromName(const std::string& name, ServerCodePage* page) {
  if (SameNameWithoutCase(name, kCodePageNameGbk)) {
    *page = ServerCodePage::kGbk;
    return true;
  }
  if (SameNameWithoutCase(name, kCodePageNameUtf8)) {
    *page = ServerCodePage::kUtf8;
    return true;
  }
  return false;
}

const char* ServerCodePageName(ServerCodePage page) {
  return page == ServerCodePage::kGbk ? kCodePageNameGbk : kCodePageNameUtf8;
}

std::string ServerBytesToText(const std::string& bytes, ServerCodePage page, size_t* replaced) {
  UINT codePage = page == ServerCodePage::kGbk ? kGbkCodePage : CP_UTF8;
  if (replaced) *replaced = 0;
  if (bytes.empty()) return bytes;
  // With this flag the call returns 0 on an invalid sequence, so a positive length means that all
  // the bytes convert.
  bool valid =
      MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0) > 0;
  if (valid && codePage == CP_UTF8) return bytes;
  std::u16string wide = Wide(codePage, bytes);
  if (!valid && replaced) {
    // U+FFFD is a character of both code pages too: only those that were not in the bytes count.
    const std::string own = codePage == CP_UTF8 ? "\xEF\xBF\xBD" : "\x84\x31\xA4\x37";
    // If the decoded text holds three U+FFFD and the bytes already contained one, *replaced
    // becomes 2.
    size_t present = 0;
    for (size_t at = bytes.find(own); at != std::string::npos; at = bytes.find(own, at + own.size())) ++present;
    size_t all = 0;
    for (char16_t c : wide) all += c == u'\uFFFD';
    *replaced = all > present ? all - present : 0;
  }
  return winlayer::Utf16ToUtf8(wide);
}

bool TextToServerBytes(const std::string& text, ServerCodePage page, std::string* bytes, std::string* refused) {
  if (page == ServerCodePage::kUtf8) {
    *bytes = text;
    return true;
  }
  std::u16string wide = winlayer::Utf8ToUtf16(text);
  // Narrow clears its output before converting, so it works on a local string and *bytes changes
  // only on success.
  std::string out;
  if (!Narrow(kGbkCodePage, wide, &out)) {
    if (refused) *refused = FirstRefused(kGbkCodePage, wide);
    return false;
  }
  *bytes = std::move(out);
  return true;
}

std::string CodePointName(const std::string& character) {
  std::u16string wide = winlayer::Utf8ToUtf16(character);
  if (wide.empty()) return {};
  char32_t cp = wide[0];
  // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Only the
  // first character of the text is named.
  if (cp >= 0xD800 && cp <= 0xDBFF && wide.size() > 1) cp = 0x10000 + ((cp - 0xD800) << 10) + (wide[1] - 0xDC00);
  char name[16];
  std::snprintf(name, sizeof(name), "U+%04X", static_cast<unsigned>(cp));
  return name;
}
