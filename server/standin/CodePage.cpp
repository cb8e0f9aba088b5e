/*
 * Translates text between UTF-8 and the wire's code page through iconv, while text for the UTF-8
 * page passes through unchanged. Decoding hands the whole string to Convert in one run. Encoding
 * goes character by character, because the length of each result decides whether GBK can hold it.
 * No state outlives a call: Convert opens and closes its own descriptor.
 */
#include "CodePage.h"

#include <errno.h>
#include <iconv.h>

#include <cctype>

#include "ServerProtocol.h"

namespace standin {
namespace {

bool SameWithoutCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i) {
    // The casts matter because toupper is undefined for a negative char, which bytes above 0x7F
    // can be.
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  }
  return i == a.size() && !b[i];
}

// Converts all of in; a sequence iconv refuses is replaced by fallback and skipped: one input
// byte when decoding, one UTF-8 character when encoding.
std::string Convert(const char* to, const char* from, const std::string& in, const std::string& fallback, bool encoding) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return in;
  std::string out;
  out.reserve(in.size() * 2);
  char buffer[4096];
  char* next = const_cast<char*>(in.data());
  size_t left = in.size();
  while (left > 0) {
    char* put = buffer;
    size_t room = sizeof(buffer);
    size_t result = iconv(cd, &next, &left, &put, &room);
    out.append(buffer, sizeof(buffer) - room);
    // E2BIG only means the buffer is full; its content is already appended, so the loop goes on
    // with an empty one.
    if (result != static_cast<size_t>(-1) || errno == E2BIG) continue;
    out += fallback;
    size_t skip = 1;
    if (encoding) {
      unsigned char lead = static_cast<unsigned char>(*next);
      skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      // A character cut off at the end of the input must not push left below zero.
      if (skip > left) skip = left;
    }
    next += skip;
    left -= skip;
    // Returns the descriptor to its initial state, so the failed sequence cannot affect what
    // follows.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  iconv_close(cd);
  return out;
}

// GBK is the one- and two-byte part of GB18030: a character GB18030 writes in four bytes is
// not GBK.
std::string EncodeGbk(const std::string& utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    if (i + length > utf8.size()) length = utf8.size() - i;
    if (length == 1) {
      // A byte of 0x80 or more with length 1 is a stray continuation byte or a cut-off character.
      out += lead < 0x80 ? static_cast<char>(lead) : '?';
    } else {
      std::string bytes = Convert("GB18030", "UTF-8", utf8.substr(i, length), "?", true);
      out += bytes.size() == 2 ? bytes : "?";
    }
    i += length;
  }
  return out;
}

}  // namespace

bool CodePageFromName(const std::string& name, CodePage* page) {
  if (SameWithoutCase(name, kCodePageNameGbk)) *page = CodePage::kGbk;
  else if (SameWithoutCase(name, kCodePageNameUtf8)) *page = CodePage::kUtf8;
  else return false;
  return true;
}

const char* CharsetName(CodePage page) { return page == CodePage::kGbk ? kCodePageNameGbk : kCodePageNameUtf8; }

std::string EncodeText(const std::string& utf8, CodePage page) {
  return page == CodePage::kGbk ? EncodeGbk(utf8) : utf8;
}

std::string DecodeText(const std::string& bytes, CodePage page) {
  return page == CodePage::kGbk ? Convert("UTF-8", "GB18030", bytes, "\xEF\xBF\xBD", false) : bytes;
}

}  // namespace standin
