#include "WinNls.h"

#include <cstring>

namespace winlayer {
namespace {

// Decodes one UTF-8 sequence at text[i] and advances i; malformed input yields U+FFFD and consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i, bool& valid) {
  unsigned char c = text[i];
  int extra = 0;
  char32_t cp = 0;
  if (c < 0x80) {
    ++i;
    return c;
  }
  if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    valid = false;
    return 0xFFFD;
  }
  for (int k = 1; k <= extra; ++k) {
    if (i + k >= length || (text[i + k] & 0xC0) != 0x80) {
      ++i;
      valid = false;
      return 0xFFFD;
    }
    cp = (cp << 6) | (text[i + k] & 0x3F);
  }
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    valid = false;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

std::u16string DecodeToUtf16(const char* text, size_t length, bool& valid) {
  std::u16string out;
  out.reserve(length);
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    char32_t cp = DecodeUtf8(bytes, length, i, valid);
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

bool IsSupportedCodePage(UINT codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  bool valid = true;
  return DecodeToUtf16(text.data(), text.size(), valid);
}

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  std::string out;
  out.reserve(length * 3);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }

}  // namespace winlayer

UINT GetACP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar) {
  if (!multiByte || !winlayer::IsSupportedCodePage(codePage) || cchWideChar < 0) return 0;
  size_t length = cbMultiByte < 0 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
  bool valid = true;
  std::u16string wide = winlayer::DecodeToUtf16(multiByte, length, valid);
  if (!valid && (flags & MB_ERR_INVALID_CHARS)) return 0;
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  if (!wideChar || wide.size() > static_cast<size_t>(cchWideChar)) return 0;
  std::memcpy(wideChar, wide.data(), wide.size() * sizeof(char16_t));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (!wideChar || !winlayer::IsSupportedCodePage(codePage) || cbMultiByte < 0) return 0;
  size_t length = 0;
  if (cchWideChar < 0) {
    while (wideChar[length]) ++length;
    ++length;
  } else {
    length = static_cast<size_t>(cchWideChar);
  }
  std::string narrow = winlayer::Utf16ToUtf8(wideChar, length);
  if (cbMultiByte == 0) return static_cast<int>(narrow.size());
  if (!multiByte || narrow.size() > static_cast<size_t>(cbMultiByte)) return 0;
  std::memcpy(multiByte, narrow.data(), narrow.size());
  return static_cast<int>(narrow.size());
}
