// UTF-8 texts of the control to and from BSTR.
#pragma once

#include <string>

#include "WinNls.h"
#include "oleauto.h"

inline std::string Narrow(BSTR text) { return text ? winlayer::Utf16ToUtf8(text, SysStringLen(text)) : ""; }

inline BSTR Wide(const std::string& text) {
  std::u16string wide = winlayer::Utf8ToUtf16(text);
  return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}
