/*
 * Writes per-user registry entries that assign a server's host to a browser security zone. The
 * host is cut out of the URL and sorted into one of two forms: a numeric address goes under the
 * range key, a name under a domain key with an optional subkey. After that the settings of the
 * zone itself are written. An empty host ends the work before the registry is touched.
 */
#include "TrustedZone.h"

#include <cstdio>
#include <cstring>

#include "StartupTexts.h"
#include "WinReg.h"
#include "windows.h"

namespace {

HKEY OpenOrCreate(const std::string& path) {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, path.c_str(), &key) == ERROR_SUCCESS) return key;
  key = nullptr;
  RegCreateKeyA(HKEY_CURRENT_USER, path.c_str(), &key);
  return key;
}

void SetDword(HKEY key, const char* name, DWORD value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

void SetString(HKEY key, const char* name, const std::string& value) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
}

void Close(HKEY key) {
  if (key) RegCloseKey(key);
}

}  // namespace

std::string HostOfUrl(const std::string& url) {
  std::string copy = url.substr(0, 260);
  size_t start = 0;
  size_t i = 0;
  while (i < copy.size()) {
    char c = copy[i];
    if (c == '/' && i + 1 < copy.size() && copy[i + 1] == '/') {
      // The pair as a whole: its second slash must not end the host before it starts.
      start = i + 2;
      i += 2;
      continue;
    }
    // Jumps over a bracketed IPv6 literal, whose colons would otherwise be taken for the start of
    // a port.
    if (c == '[' && i == start) {
      size_t close = copy.find(']', i);
      if (close == std::string::npos) return copy.substr(start);
      i = close + 1;
      continue;
    }
    bool nextIsSlash = i + 1 < copy.size() && copy[i + 1] == '/';
    if ((c == ':' && !nextIsSlash) || (c == '/' && !nextIsSlash) || c == '?' || c == '#') break;
    ++i;
  }
  return copy.substr(start, i - start);
}

int IsDecimalNumber(const char* text) {
  if (!text || !*text) return 0;
  if (*text == '-') ++text;
  char matched[260] = {};
  if (std::sscanf(text, kNumberScanSet, matched) != 1) return 0;
  // The scan stops at the first character outside its set, so "12a" matches just "12" and is
  // refused here.
  if (std::strcmp(matched, text) != 0) return 0;
  if (std::strcmp(text, kDecimalPoint) == 0) return 0;
  const char* point = std::strstr(text, kDecimalPoint);
  if (point && std::strstr(point + 1, kDecimalPoint)) return 0;
  return 1;
}

int AddServerToTrustedZone(const char* url) {
  std::string host = HostOfUrl(url ? url : "");
  if (host.empty()) return 0;
  bool ipv6 = host.front() == '[';
  if (ipv6) host = host.substr(1, host.size() - (host.back() == ']' ? 2 : 1));

  // first part: the host before its second-to-last point; domain: the rest after it. A host of
  // fewer than two points is a domain of its own.
  std::string first, domain = host;
  size_t last = host.rfind('.');
  size_t second = last == std::string::npos || last == 0 ? std::string::npos : host.rfind('.', last - 1);
  if (!ipv6 && second != std::string::npos) {
    first = host.substr(0, second);
    domain = host.substr(second + 1);
  }
  bool numeric = ipv6 || (IsDecimalNumber(first.c_str()) && IsDecimalNumber(domain.c_str()));
  if (numeric) {
    HKEY key = OpenOrCreate(kTrustedRangeKey);
    // The value is the zone's number, the same 2 that ends kTrustedZoneSettingsKey.
    SetDword(key, kZoneSchemeValue, 2);
    SetString(key, kZoneRangeValue, host);
    Close(key);
  } else {
    std::string path = std::string(kTrustedDomainsKey) + domain;
    if (!first.empty()) path += "\\" + first;
    HKEY key = OpenOrCreate(path + "\\");
    SetDword(key, kZoneSchemeValue, 2);
    Close(key);
  }
  HKEY zone = OpenOrCreate(kTrustedZoneSettingsKey);
  for (const char* action : kTrustedZoneActions) SetDword(zone, action, 0);
  Close(zone);
  HKEY extra = OpenOrCreate(kZoneExtraKey);
  SetDword(extra, kZoneExtraValue, 3);
  Close(extra);
  return 0;
}
