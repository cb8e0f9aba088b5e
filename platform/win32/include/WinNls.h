// Code pages: the layer's ANSI code page is UTF-8, wide strings are UTF-16. Code page 936 (GBK)
// and 54936 (GB18030) convert through iconv: both read GB18030, the superset; 936 writes only
// what GBK holds and marks anything else with the default character.
#pragma once

#include <string>
#include "WinTypes.h"

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x1
#define MB_ERR_INVALID_CHARS 0x8

// cchMultiByte/cchWideChar of -1 means NUL-terminated (the count then includes the NUL).
// A zero output size asks for the size needed. Returns 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar);
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar);
UINT GetACP();

namespace winlayer {
// Invalid sequences become U+FFFD, never a failure.
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
std::string Utf16ToUtf8(const char16_t* text, size_t length);
}  // namespace winlayer
