/*
 * Converts GUIDs to and from their braced text form and builds the COM string functions on that
 * one formatter and one strict parser. The wide-character functions go through UTF-8 text in both
 * directions.
 */
#include <cstdio>
#include <cstring>

#include "WinNls.h"
#include "objbase.h"
#include "winlayer/ClassRegistry.h"

namespace winlayer {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text[pos].
bool ReadHex(const std::string& text, size_t pos, int digits, uint32_t* value) {
  // The caller guarantees that pos + digits lies inside text. "1A2B" accumulates as 0x1, 0x1A,
  // 0x1A2, 0x1A2B.
  uint32_t v = 0;
  for (int i = 0; i < digits; ++i) {
    int h = HexValue(text[pos + i]);
    if (h < 0) return false;
    v = (v << 4) | static_cast<uint32_t>(h);
  }
  *value = v;
  return true;
}

}  // namespace

std::string GuidToString(REFGUID guid) {
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

bool GuidFromString(const std::string& text, GUID* guid) {
  // {8-4-4-4-12}
  if (!guid || text.size() != 38 || text[0] != '{' || text[37] != '}') return false;
  if (text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-') return false;
  // Filled locally, so the caller's GUID stays unchanged when a later group is malformed.
  GUID g{};
  uint32_t v = 0;
  if (!ReadHex(text, 1, 8, &v)) return false;
  g.Data1 = v;
  if (!ReadHex(text, 10, 4, &v)) return false;
  g.Data2 = static_cast<WORD>(v);
  if (!ReadHex(text, 15, 4, &v)) return false;
  g.Data3 = static_cast<WORD>(v);
  // Offsets of the last eight bytes; the step from 22 to 25 skips the dash at 24.
  static const size_t kBytePositions[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!ReadHex(text, kBytePositions[i], 2, &v)) return false;
    g.Data4[i] = static_cast<BYTE>(v);
  }
  *guid = g;
  return true;
}

}  // namespace winlayer

// Returns the characters written including the terminator, 39 for a GUID, or 0 if the buffer is
// null or too short.
int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int bufferLength) {
  std::u16string text = winlayer::Utf8ToUtf16(winlayer::GuidToString(guid));
  int needed = static_cast<int>(text.size()) + 1;
  if (!buffer || bufferLength < needed) return 0;
  std::memcpy(buffer, text.c_str(), needed * sizeof(OLECHAR));
  return needed;
}

// 39 is 38 characters plus the terminator. The caller frees the text with CoTaskMemFree.
HRESULT StringFromCLSID(REFCLSID clsid, LPOLESTR* text) {
  if (!text) return E_INVALIDARG;
  *text = static_cast<LPOLESTR>(CoTaskMemAlloc(39 * sizeof(OLECHAR)));
  if (!*text) return E_OUTOFMEMORY;
  StringFromGUID2(clsid, *text, 39);
  return S_OK;
}

HRESULT StringFromIID(REFIID iid, LPOLESTR* text) { return StringFromCLSID(iid, text); }

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid) {
  if (!clsid) return E_INVALIDARG;
  if (!text) {
    *clsid = GUID_NULL;
    return S_OK;
  }
  // Stopping at 64 bounds the scan and still rejects overlong text, since only 38 characters
  // parse.
  size_t length = 0;
  while (text[length] && length < 64) ++length;
  GUID guid;
  if (!winlayer::GuidFromString(winlayer::Utf16ToUtf8(text, length), &guid)) return CO_E_CLASSSTRING;
  *clsid = guid;
  return S_OK;
}

// Differs from CLSIDFromString only in reporting malformed text as E_INVALIDARG.
HRESULT IIDFromString(LPCOLESTR text, LPIID iid) {
  HRESULT hr = CLSIDFromString(text, iid);
  return hr == CO_E_CLASSSTRING ? E_INVALIDARG : hr;
}
