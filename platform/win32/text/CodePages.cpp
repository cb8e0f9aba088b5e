/*
 * Converts text between UTF-16 and either UTF-8 or two Chinese code pages, and offers this through
 * the Win32 calls MultiByteToWideChar and WideCharToMultiByte. Both calls convert the whole input
 * into a temporary string first, then report its size or copy it out, so a size query and the real
 * conversion follow the same path. UTF-8 is decoded and encoded by hand, while the Chinese pages
 * go through iconv descriptors that are kept per thread and reset before each use. Malformed input
 * does not stop a decoder: it puts in U+FFFD and clears a flag, which MultiByteToWideChar checks
 * when the caller asks for strict input.
 */
#include "WinNls.h"

#include <errno.h>
#include <iconv.h>

#include <cstring>

namespace winlayer {
namespace {

constexpr UINT kGbk = 936;
constexpr UINT kGb18030 = 54936;

// Decodes one UTF-8 sequence at text[i] and advances i; malformed input yields U+FFFD and consumes one byte.
char32_t DecodeUtf8(const unsigned char* text, size_t length, size_t& i, bool& valid) {
  // The caller must make sure that i < length; the bytes after this one are checked below.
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
    // A missing or wrong continuation byte consumes just the lead byte, so the next byte is
    // decoded afresh: E4 41 gives U+FFFD and then "A".
    if (i + k >= length || (text[i + k] & 0xC0) != 0x80) {
      ++i;
      valid = false;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: E4 B8 AD goes 0x4, 0x138, 0x4E2D.
    cp = (cp << 6) | (text[i + k] & 0x3F);
  }
  // Smallest code point allowed for each count of extra bytes. It rejects overlong forms such as
  // C0 80, which decodes to 0 although two bytes must give at least 0x80. Encoded surrogates are
  // refused too, as they would become stray UTF-16 units.
  static const char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
  if (cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    valid = false;
    return 0xFFFD;
  }
  i += extra + 1;
  return cp;
}

// The flag is cleared on bad input but not set on good input, so the caller has to start it as
// true.
std::u16string DecodeToUtf16(const char* text, size_t length, bool& valid) {
  // No byte gives more than one unit (four bytes give two): the result fits the length.
  std::u16string out(length, u'\0');
  char16_t* put = out.data();
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    if (bytes[i] < 0x80) {
      *put++ = bytes[i++];
      continue;
    }
    char32_t cp = DecodeUtf8(bytes, length, i, valid);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D and lower bits
      // 0x200 give D83D DE00.
      cp -= 0x10000;
      *put++ = static_cast<char16_t>(0xD800 + (cp >> 10));
      *put++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      *put++ = static_cast<char16_t>(cp);
    }
  }
  out.resize(static_cast<size_t>(put - out.data()));
  return out;
}

bool IsUtf8CodePage(UINT codePage) {
  // The "default" code pages count as UTF-8, in step with what GetACP reports.
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP || codePage == CP_UTF8;
}

bool IsChineseCodePage(UINT codePage) { return codePage == kGbk || codePage == kGb18030; }

bool IsSupportedCodePage(UINT codePage) { return IsUtf8CodePage(codePage) || IsChineseCodePage(codePage); }

// One converter per thread and direction: iconv_t keeps state and is not shared.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    // iconv_open reports failure as -1, not null, and such a value must not be closed.
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  // A copy would close the same descriptor twice.
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// GB18030 holds GBK as its one- and two-byte part, so GBK text is read as GB18030. Byte
// sequences that are not GB18030 become U+FFFD, one byte at a time.
std::u16string DecodeGb18030(const char* text, size_t length, bool& valid) {
  // Opened on a thread's first call and closed when the thread ends. Naming the byte order keeps
  // iconv from writing a byte order mark.
  thread_local Converter decoder("UTF-16LE", "GB18030");
  std::u16string out;
  if (!decoder.ok()) {
    valid = false;
    return out;
  }
  out.reserve(length);
  // Clears any shift state that an earlier call left behind.
  iconv(decoder.get(), nullptr, nullptr, nullptr, nullptr);
  char16_t buffer[4096];
  char* in = const_cast<char*>(text);
  size_t left = length;
  while (left > 0) {
    char* put = reinterpret_cast<char*>(buffer);
    size_t room = sizeof(buffer);
    size_t result = iconv(decoder.get(), &in, &left, &put, &room);
    // Text converted before an error is already in the buffer, so it is appended before the result
    // is looked at.
    out.append(buffer, (sizeof(buffer) - room) / sizeof(char16_t));
    // E2BIG means that the buffer is full; iconv has moved in and left forward, so the next round
    // goes on from there.
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    // EILSEQ or EINVAL (a sequence cut off at the end).
    valid = false;
    out.push_back(u'\uFFFD');
    ++in;
    --left;
    iconv(decoder.get(), nullptr, nullptr, nullptr, nullptr);
  }
  return out;
}

// The GB18030 bytes of one code point; empty when it has none.
std::string EncodeGb18030(char32_t cp) {
  thread_local Converter encoder("GB18030", "UTF-32LE");
  if (!encoder.ok()) return {};
  // The bytes are laid out by shifting, so they are little-endian on every host, as the converter
  // expects.
  unsigned char unit[4] = {static_cast<unsigned char>(cp), static_cast<unsigned char>(cp >> 8),
                           static_cast<unsigned char>(cp >> 16), static_cast<unsigned char>(cp >> 24)};
  char bytes[8];
  char* in = reinterpret_cast<char*>(unit);
  size_t left = sizeof(unit);
  char* put = bytes;
  size_t room = sizeof(bytes);
  iconv(encoder.get(), nullptr, nullptr, nullptr, nullptr);
  if (iconv(encoder.get(), &in, &left, &put, &room) == static_cast<size_t>(-1)) return {};
  return std::string(bytes, sizeof(bytes) - room);
}

// GBK (code page 936) carries what GB18030 writes in one or two bytes; GB18030 carries every
// code point. Anything else becomes the default character.
std::string EncodeChinese(UINT codePage, const char16_t* text, size_t length, const char* defaultChar,
                          bool& usedDefault) {
  // A null or empty default character falls back to "?".
  std::string fallback = defaultChar && *defaultChar ? defaultChar : "?";
  std::string out;
  out.reserve(length * 2);
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      continue;
    }
    // A lone surrogate is no character, so it skips the converter and takes the fallback.
    std::string bytes = c >= 0xD800 && c <= 0xDFFF ? std::string() : EncodeGb18030(c);
    // ASCII was handled above, so a GBK character must have exactly two bytes here. U+1F600 needs
    // four in GB18030: page 54936 writes them, page 936 writes the fallback.
    if (bytes.empty() || (codePage == kGbk && bytes.size() != 2)) {
      usedDefault = true;
      out += fallback;
    } else {
      out += bytes;
    }
  }
  return out;
}

}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
  bool valid = true;
  return DecodeToUtf16(text.data(), text.size(), valid);
}

std::string Utf16ToUtf8(const char16_t* text, size_t length) {
  // A unit gives at most three bytes (a pair of them four).
  std::string out(length * 3, '\0');
  char* put = out.data();
  for (size_t i = 0; i < length; ++i) {
    char32_t c = text[i];
    if (c < 0x80) {
      *put++ = static_cast<char>(c);
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      // A surrogate without its partner is written as U+FFFD, so the output stays valid UTF-8.
      c = 0xFFFD;
    }
    if (c < 0x800) {
      *put++ = static_cast<char>(0xC0 | (c >> 6));
      *put++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      *put++ = static_cast<char>(0xE0 | (c >> 12));
      *put++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *put++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      *put++ = static_cast<char>(0xF0 | (c >> 18));
      *put++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *put++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *put++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<size_t>(put - out.data()));
  return out;
}

std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.data(), text.size()); }

}  // namespace winlayer

UINT GetACP() { return CP_UTF8; }

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR multiByte, int cbMultiByte, LPWSTR wideChar,
                        int cchWideChar) {
  if (!multiByte || !winlayer::IsSupportedCodePage(codePage) || cchWideChar < 0) return 0;
  // A negative length means null-terminated text, and the terminator is converted and counted too:
  // "ab" gives 3.
  size_t length = cbMultiByte < 0 ? std::strlen(multiByte) + 1 : static_cast<size_t>(cbMultiByte);
  bool valid = true;
  std::u16string wide = winlayer::IsChineseCodePage(codePage) ? winlayer::DecodeGb18030(multiByte, length, valid)
                                                              : winlayer::DecodeToUtf16(multiByte, length, valid);
  if (!valid && (flags & MB_ERR_INVALID_CHARS)) return 0;
  // No room given means that the caller asks for the size needed.
  if (cchWideChar == 0) return static_cast<int>(wide.size());
  // A buffer that is too small gets nothing written, not even a part.
  if (!wideChar || wide.size() > static_cast<size_t>(cchWideChar)) return 0;
  std::memcpy(wideChar, wide.data(), wide.size() * sizeof(char16_t));
  return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wideChar, int cchWideChar, LPSTR multiByte,
                        int cbMultiByte, LPCSTR defaultChar, LPBOOL usedDefaultChar) {
  // Set before the checks, so the caller's variable is defined on the failing paths as well.
  if (usedDefaultChar) *usedDefaultChar = FALSE;
  if (!wideChar || !winlayer::IsSupportedCodePage(codePage) || cbMultiByte < 0) return 0;
  size_t length = 0;
  if (cchWideChar < 0) {
    while (wideChar[length]) ++length;
    // Counts the terminator, as in the other direction.
    ++length;
  } else {
    length = static_cast<size_t>(cchWideChar);
  }
  std::string narrow;
  if (winlayer::IsChineseCodePage(codePage)) {
    bool usedDefault = false;
    narrow = winlayer::EncodeChinese(codePage, wideChar, length, defaultChar, usedDefault);
    if (usedDefault && usedDefaultChar) *usedDefaultChar = TRUE;
  } else {
    narrow = winlayer::Utf16ToUtf8(wideChar, length);
  }
  if (cbMultiByte == 0) return static_cast<int>(narrow.size());
  if (!multiByte || narrow.size() > static_cast<size_t>(cbMultiByte)) return 0;
  std::memcpy(multiByte, narrow.data(), narrow.size());
  return static_cast<int>(narrow.size());
}
