// The cookie store shared by WinINet's calls and the browser stand-in: name=value pairs per host.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <mutex>

#include "BrowserInternal.h"
#include "wininet.h"
#include "winlayer/Browser.h"

namespace winlayer {
namespace browser {
namespace {

// Allocated once and never destroyed, like the store below, so cookie calls made during static
// destruction still find both.
std::mutex& CookieMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// host -> (name -> value), names in the order they were first set.
std::map<std::string, std::vector<std::pair<std::string, std::string>>>& Store() {
  static auto* store = new std::map<std::string, std::vector<std::pair<std::string, std::string>>>;
  return *store;
}

// Line breaks are cut only at the end, where a raw header line carries them: " a=1\r\n" gives
// "a=1".
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Cookie names and values must not break the header they travel in.
bool IsSafe(const std::string& text) {
  // The unsigned parameter matters: as negative chars, UTF-8 bytes from 0x80 up would count as
  // below 0x20 and be refused.
  return std::none_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == ';' || c == 0x7F; });
}

}  // namespace

std::string HostOf(const std::string& url) {
  size_t start = url.find("://");
  if (start == std::string::npos) return {};
  start += 3;
  size_t end = url.find_first_of("/?#", start);
  std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
  size_t at = authority.rfind('@');
  if (at != std::string::npos) authority = authority.substr(at + 1);
  size_t colon = authority.rfind(':');
  // A bracketed IPv6 address has colons of its own, so it is not cut.
  if (colon != std::string::npos && authority.find(']') == std::string::npos) authority = authority.substr(0, colon);
  std::transform(authority.begin(), authority.end(), authority.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return authority;
}

bool StoreCookie(const std::string& url, const std::string& name, const std::string& value) {
  std::string host = HostOf(url);
  // An '=' in the name would move the split when the pair is read back; in the value it is
  // harmless. Checking before Store()[host] also keeps refused cookies from creating a host entry.
  if (host.empty() || name.empty() || !IsSafe(name) || !IsSafe(value) || name.find('=') != std::string::npos) return false;
  std::lock_guard<std::mutex> guard(CookieMutex());
  auto& cookies = Store()[host];
  auto it = std::find_if(cookies.begin(), cookies.end(), [&](const auto& c) { return c.first == name; });
  if (it != cookies.end()) it->second = value;
  else cookies.emplace_back(name, value);
  return true;
}

void StoreSetCookieHeader(const std::string& url, const std::string& header) {
  std::string pair = header.substr(0, header.find(';'));
  // Splits at the first '=', so "sid=a=b; Path=/" stores sid with the value "a=b".
  size_t eq = pair.find('=');
  if (eq == std::string::npos) return;
  StoreCookie(url, Trim(pair.substr(0, eq)), Trim(pair.substr(eq + 1)));
}

std::string CookieHeaderFor(const std::string& url) {
  std::string host = HostOf(url);
  std::lock_guard<std::mutex> guard(CookieMutex());
  // Uses find, not [], so asking about an unknown host adds nothing to the store.
  auto it = Store().find(host);
  if (it == Store().end()) return {};
  std::string header;
  for (const auto& [name, value] : it->second) {
    if (!header.empty()) header += "; ";
    header += name + "=" + value;
  }
  return header;
}

void ClearCookies() {
  std::lock_guard<std::mutex> guard(CookieMutex());
  Store().clear();
}

}  // namespace browser
}  // namespace winlayer

BOOL InternetSetCookieA(LPCSTR url, LPCSTR name, LPCSTR data) {
  if (!url || !data) return FALSE;
  std::string text = data;
  std::string value = winlayer::browser::Trim(text.substr(0, text.find(';')));
  std::string cookieName = name ? name : "";
  // An empty name counts as null. With a name given, data is not split: name "a" and data "b=c"
  // store a with the value "b=c".
  if (cookieName.empty()) {
    size_t eq = value.find('=');
    if (eq == std::string::npos) return FALSE;
    cookieName = winlayer::browser::Trim(value.substr(0, eq));
    value = winlayer::browser::Trim(value.substr(eq + 1));
  }
  return winlayer::browser::StoreCookie(url, cookieName, value) ? TRUE : FALSE;
}

BOOL InternetGetCookieA(LPCSTR url, LPCSTR name, LPSTR data, LPDWORD size) {
  if (!url || !size) return FALSE;
  std::string header = winlayer::browser::CookieHeaderFor(url);
  if (name && *name) {
    // The '=' keeps a request for "id" from matching "idx=1".
    std::string wanted = std::string(name) + "=";
    std::string found;
    size_t pos = 0;
    while (pos < header.size()) {
      // Splitting on the joiner is exact, because StoreCookie lets no ';' into a name or value.
      size_t end = header.find("; ", pos);
      std::string piece = header.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
      if (piece.compare(0, wanted.size(), wanted) == 0) found = piece;
      if (end == std::string::npos) break;
      pos = end + 2;
    }
    header = found;
  }
  if (header.empty()) return FALSE;
  DWORD needed = static_cast<DWORD>(header.size() + 1);
  // A null buffer asks for the length and succeeds: "a=1" reports 4. A buffer that is too small
  // gets the same number but FALSE, and nothing is copied.
  if (!data || *size < needed) {
    *size = needed;
    return data ? FALSE : TRUE;
  }
  std::memcpy(data, header.c_str(), needed);
  *size = needed;
  return TRUE;
}
