/*
 * Converts between narrow strings and BSTRs, and runs DOM getters whose result is converted the
 * same way. Each direction calls the Windows conversion twice, once to measure and once to fill a
 * buffer of that size.
 */
#include "XmlStrings.h"

#include "WinNls.h"

BSTR AnsiToBstr(const char* text) {
  if (!text) return nullptr;
  // The -1 makes the count include the NUL: "abc" gives 4, a BSTR of 3 characters is allocated,
  // and the NUL lands in its terminator.
  int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
  if (length <= 0) return nullptr;
  // length counts the NUL, which the BSTR keeps beyond its own length.
  BSTR bstr = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
  if (!bstr) return nullptr;
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, bstr, length) != length) {
    SysFreeString(bstr);
    return nullptr;
  }
  return bstr;
}

std::string BstrToAnsi(BSTR text) {
  int wideLength = static_cast<int>(SysStringLen(text));
  if (wideLength == 0) return std::string();
  int length = WideCharToMultiByte(CP_ACP, 0, text, wideLength, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return std::string();
  std::string out(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, wideLength, &out[0], length, nullptr, nullptr);
  return out;
}

bool ReadDomText(IXMLDOMNode* node, DomTextGetter getter, std::string* out) {
  BSTR text = nullptr;
  HRESULT hr = (node->*getter)(&text);
  if (hr != S_OK || !text) {
    // SysFreeString accepts null, so both failures share this path.
    SysFreeString(text);
    return false;
  }
  *out = BstrToAnsi(text);
  SysFreeString(text);
  return true;
}
