/*
 * Implements CString as a layer over one std::string, m_text, adding int lengths, tolerance of
 * null pointers and edits that can be chained. File-local views let the comparison, span and trim
 * code treat a CString and a C string alike, with null read as empty. Cuts, insertions and
 * deletions clamp their positions to the text, while searches answer -1 for no match. C strings
 * that may point into m_text are copied before an edit, and formatted output is built aside before
 * it is stored. GetBuffer and ReleaseBuffer bracket direct writes into m_text.
 */
#include "afxstr.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

const char kWhiteSpace[] = " \t\r\n\v\f";

// Uses the stored length, so NUL characters inside a CString take part in comparisons and spans.
// The view borrows m_text's memory and must not be used after that string changes.
std::string_view View(const CString& text) {
  return std::string_view(text.GetString(), static_cast<size_t>(text.GetLength()));
}

std::string_view View(const char* text) { return text ? std::string_view(text) : std::string_view(); }

// The locale plays no part, and bytes outside the ASCII letters pass through unchanged.
char ToUpperAscii(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }
char ToLowerAscii(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

int Sign(int value) { return (value > 0) - (value < 0); }

// The first differing byte decides; when one text is a prefix of the other, the shorter sorts
// first, so "ab" against "abc" gives -1.
int CompareViews(std::string_view a, std::string_view b, bool foldCase) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    // Unsigned bytes make values from 0x80 up sort after ASCII even where char is signed. Folding
    // to lower case also affects characters between the two alphabets: '_' (0x5F) sorts after 'A'
    // (0x41), but before it once 'A' is folded to 'a' (0x61).
    unsigned char x = static_cast<unsigned char>(foldCase ? ToLowerAscii(a[i]) : a[i]);
    unsigned char y = static_cast<unsigned char>(foldCase ? ToLowerAscii(b[i]) : b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return Sign(static_cast<int>(a.size() > b.size()) - static_cast<int>(a.size() < b.size()));
}

// Length of the leading run of text whose characters are (or are not) in set.
size_t SpanLength(std::string_view text, std::string_view set, bool including) {
  // An empty set matches nothing: the run is 0 long when including is true and covers the whole
  // text when it is false.
  size_t i = 0;
  while (i < text.size() && (set.find(text[i]) != std::string_view::npos) == including) ++i;
  return i;
}

// length itself is a legal result, because it is the insertion point at the end and the start of
// an empty tail.
int ClampIndex(int index, int length) { return std::max(0, std::min(index, length)); }

}  // namespace

CString::CString(const char* text) : m_text(text ? text : "") {}

// Copies exactly length characters, embedded NULs included, so text must have that many to read.
CString::CString(const char* text, int length) {
  if (text && length > 0) m_text.assign(text, static_cast<size_t>(length));
}

CString::CString(char ch, int repeat) {
  if (repeat > 0) m_text.assign(static_cast<size_t>(repeat), ch);
}

CString& CString::operator=(const char* text) {
  // The source may point into this string.
  std::string copy(text ? text : "");
  m_text.swap(copy);
  return *this;
}

CString& CString::operator=(const std::string& text) {
  m_text = text;
  return *this;
}

CString& CString::operator=(char ch) {
  m_text.assign(1, ch);
  return *this;
}

char CString::GetAt(int index) const {
  if (index < 0 || index >= GetLength()) return '\0';
  return m_text[static_cast<size_t>(index)];
}

// A position outside the text is ignored, so this cannot lengthen the string. Writing NUL stores a
// character and does not shorten it.
void CString::SetAt(int index, char ch) {
  if (index < 0 || index >= GetLength()) return;
  m_text[static_cast<size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text) {
  m_text.append(text.m_text);
  return *this;
}

CString& CString::operator+=(const char* text) {
  Append(text);
  return *this;
}

CString& CString::operator+=(const std::string& text) {
  m_text.append(text);
  return *this;
}

CString& CString::operator+=(char ch) {
  m_text.push_back(ch);
  return *this;
}

void CString::Append(const char* text) {
  if (!text) return;
  // text may point into m_text, whose memory can move as it grows, so the source is copied out
  // first.
  std::string copy(text);
  m_text.append(copy);
}

void CString::Append(const char* text, int length) {
  if (!text || length <= 0) return;
  std::string copy(text, static_cast<size_t>(length));
  m_text.append(copy);
}

void CString::AppendChar(char ch) { m_text.push_back(ch); }

int CString::Compare(const char* text) const { return CompareViews(View(*this), View(text), false); }

int CString::CompareNoCase(const char* text) const { return CompareViews(View(*this), View(text), true); }

int CString::Find(char ch, int start) const {
  start = std::max(start, 0);
  if (start >= GetLength()) return -1;
  size_t at = m_text.find(ch, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

// Unlike the search for a character, start may equal the length: an empty text is found there, so
// Find("", 3) on "abc" gives 3.
int CString::Find(const char* text, int start) const {
  start = std::max(start, 0);
  if (!text || start > GetLength()) return -1;
  size_t at = m_text.find(text, static_cast<size_t>(start));
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const char* chars) const {
  if (!chars || !*chars) return -1;
  size_t at = m_text.find_first_of(chars);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(char ch) const {
  size_t at = m_text.rfind(ch);
  return at == std::string::npos ? -1 : static_cast<int>(at);
}

CString CString::Left(int count) const {
  count = ClampIndex(count, GetLength());
  return CString(m_text.substr(0, static_cast<size_t>(count)));
}

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

// first is clamped before count, since the room left depends on it. On "hello", Mid(3, 10) becomes
// 3 and 2 and gives "lo"; Mid(9, 2) becomes 5 and 0 and gives an empty string.
CString CString::Mid(int first, int count) const {
  first = ClampIndex(first, GetLength());
  count = ClampIndex(count, GetLength() - first);
  return CString(m_text.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Right(int count) const {
  count = ClampIndex(count, GetLength());
  return CString(m_text.substr(static_cast<size_t>(GetLength() - count)));
}

CString CString::SpanIncluding(const char* chars) const {
  return Left(static_cast<int>(SpanLength(View(*this), View(chars), true)));
}

CString CString::SpanExcluding(const char* chars) const {
  return Left(static_cast<int>(SpanLength(View(*this), View(chars), false)));
}

// Called in a loop with start at 0 the first time; start turns to -1 when no token is left, and
// that, not an empty result, is the end signal. On "a,,b" with ",", the first call gives "a" and
// start 2, the second skips the comma at 2 and gives "b" and start 5, and the third sets -1. Runs
// of separators give no empty tokens.
CString CString::Tokenize(const char* tokens, int& start) const {
  if (start < 0 || start >= GetLength()) {
    start = -1;
    return CString();
  }
  std::string_view rest = View(*this).substr(static_cast<size_t>(start));
  std::string_view set = View(tokens);
  // With no separators the rest is one token, and start at the length makes the next call finish.
  if (set.empty()) {
    start = GetLength();
    return CString(std::string(rest));
  }
  size_t skipped = SpanLength(rest, set, true);
  if (skipped == rest.size()) {
    start = -1;
    return CString();
  }
  size_t tokenLength = SpanLength(rest.substr(skipped), set, false);
  int from = start + static_cast<int>(skipped);
  // The extra 1 steps over the separator that ended the token. If the token ran to the end, start
  // becomes length + 1, which the range test of the next call treats as finished.
  start = from + static_cast<int>(tokenLength) + 1;
  return Mid(from, static_cast<int>(tokenLength));
}

int CString::Replace(char oldChar, char newChar) {
  int count = 0;
  for (char& ch : m_text) {
    if (ch != oldChar) continue;
    ch = newChar;
    ++count;
  }
  return count;
}

// Scans the old text only, so inserted text is not searched again and matches do not overlap:
// replacing "aa" with "b" in "aaa" gives "ba" and returns 1. A null newText deletes the matches.
int CString::Replace(const char* oldText, const char* newText) {
  std::string_view from = View(oldText);
  // An empty pattern would match without moving pos, and the loop would not end.
  if (from.empty()) return 0;
  std::string to(View(newText));
  std::string result;
  int count = 0;
  size_t pos = 0;
  for (;;) {
    size_t at = m_text.find(from.data(), pos, from.size());
    if (at == std::string::npos) break;
    result.append(m_text, pos, at - pos);
    result.append(to);
    pos = at + from.size();
    ++count;
  }
  if (count == 0) return 0;
  result.append(m_text, pos, std::string::npos);
  m_text.swap(result);
  return count;
}

int CString::Remove(char ch) {
  size_t before = m_text.size();
  // std::remove packs the kept characters to the front and erase cuts off the leftover tail.
  m_text.erase(std::remove(m_text.begin(), m_text.end(), ch), m_text.end());
  return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, char ch) {
  index = ClampIndex(index, GetLength());
  m_text.insert(static_cast<size_t>(index), 1, ch);
  return GetLength();
}

int CString::Insert(int index, const char* text) {
  index = ClampIndex(index, GetLength());
  std::string copy(View(text));
  m_text.insert(static_cast<size_t>(index), copy);
  return GetLength();
}

// A range that passes the end is shortened: Delete(3, 10) on "hello" removes "lo" and returns 3.
int CString::Delete(int index, int count) {
  index = ClampIndex(index, GetLength());
  count = ClampIndex(count, GetLength() - index);
  m_text.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  return GetLength();
}

CString& CString::MakeUpper() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), ToUpperAscii);
  return *this;
}

CString& CString::MakeLower() {
  std::transform(m_text.begin(), m_text.end(), m_text.begin(), ToLowerAscii);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(m_text.begin(), m_text.end());
  return *this;
}

// Trimming the right end first leaves fewer characters to move when the left end is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(char target) { return TrimRight(target).TrimLeft(target); }
CString& CString::Trim(const char* targets) { return TrimRight(targets).TrimLeft(targets); }
CString& CString::TrimLeft() { return TrimLeft(kWhiteSpace); }
CString& CString::TrimRight() { return TrimRight(kWhiteSpace); }

CString& CString::TrimLeft(char target) {
  // NUL cannot be a member of a NUL-terminated set, so that target trims nothing.
  const char targets[2] = {target, '\0'};
  return target ? TrimLeft(targets) : *this;
}

CString& CString::TrimRight(char target) {
  const char targets[2] = {target, '\0'};
  return target ? TrimRight(targets) : *this;
}

CString& CString::TrimLeft(const char* targets) {
  std::string_view set = View(targets);
  m_text.erase(0, SpanLength(m_text, set, true));
  return *this;
}

CString& CString::TrimRight(const char* targets) {
  std::string_view set = View(targets);
  size_t end = m_text.size();
  while (end > 0 && set.find(m_text[end - 1]) != std::string_view::npos) --end;
  m_text.erase(end);
  return *this;
}

void CString::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::AppendFormat(const char* format, ...) {
  va_list args;
  va_start(args, format);
  AppendFormatV(format, args);
  va_end(args);
}

void CString::FormatV(const char* format, va_list args) {
  // Arguments may point into this string, so format aside first.
  CString result;
  // A null format or a formatting error leaves result empty, so this string becomes empty too,
  // whereas AppendFormatV called directly would keep the text.
  result.AppendFormatV(format, args);
  m_text.swap(result.m_text);
}

void CString::AppendFormatV(const char* format, va_list args) {
  if (!format) return;
  char small[256];
  va_list copy;
  // vsnprintf uses up the list it is given, so each pass gets its own copy and args stays good for
  // the second.
  va_copy(copy, args);
  int needed = vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (needed < 0) return;
  // needed leaves out the terminator: 255 characters fit in small, 256 take the second pass.
  if (static_cast<size_t>(needed) < sizeof small) {
    m_text.append(small, static_cast<size_t>(needed));
    return;
  }
  std::string large(static_cast<size_t>(needed) + 1, '\0');
  va_copy(copy, args);
  int written = vsnprintf(&large[0], large.size(), format, copy);
  va_end(copy);
  if (written < 0) return;
  large.resize(std::min(static_cast<size_t>(written), large.size() - 1));
  m_text.append(large);
}

LPTSTR CString::GetBuffer() { return &m_text[0]; }

// Added characters are NULs and count in GetLength() until ReleaseBuffer cuts them off. The
// pointer holds only until the string next changes size, and writes must stay within the current
// length.
LPTSTR CString::GetBuffer(int minLength) {
  if (minLength > GetLength()) m_text.resize(static_cast<size_t>(minLength), '\0');
  return &m_text[0];
}

LPTSTR CString::GetBufferSetLength(int length) {
  m_text.resize(static_cast<size_t>(std::max(length, 0)), '\0');
  return &m_text[0];
}

// A negative newLength means up to the first NUL: after GetBuffer(10) on a short string and
// writing "abc" with its terminator, the length goes from 10 to 3.
void CString::ReleaseBuffer(int newLength) {
  // std::string keeps a terminator after size(), so strnlen never reads past the buffer.
  if (newLength < 0) newLength = static_cast<int>(strnlen(m_text.c_str(), m_text.size()));
  // The cap means this call can shorten the text but not extend it.
  m_text.resize(static_cast<size_t>(std::min(newLength, GetLength())));
}

// The operators copy the left side and append the right, so both operands stay unchanged and a
// null C string adds nothing.
CString operator+(const CString& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, const char* b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const char* a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, char b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(char a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const CString& a, const std::string& b) {
  CString result(a);
  result += b;
  return result;
}

CString operator+(const std::string& a, const CString& b) {
  CString result(a);
  result += b;
  return result;
}

// The whole stored length counts, so a CString with an embedded NUL differs from a C string that
// stops there.
bool operator==(const CString& a, const CString& b) { return View(a) == View(b); }
bool operator==(const CString& a, const char* b) { return View(a) == View(b); }
bool operator==(const char* a, const CString& b) { return View(a) == View(b); }
bool operator==(const CString& a, const std::string& b) { return View(a) == std::string_view(b); }
bool operator==(const std::string& a, const CString& b) { return std::string_view(a) == View(b); }
bool operator!=(const CString& a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const char* b) { return !(a == b); }
bool operator!=(const char* a, const CString& b) { return !(a == b); }
bool operator!=(const CString& a, const std::string& b) { return !(a == b); }
bool operator!=(const std::string& a, const CString& b) { return !(a == b); }
bool operator<(const CString& a, const CString& b) { return CompareViews(View(a), View(b), false) < 0; }
bool operator<(const CString& a, const char* b) { return CompareViews(View(a), View(b), false) < 0; }
bool operator<(const char* a, const CString& b) { return CompareViews(View(a), View(b), false) < 0; }
// Derived from operator<, so the orderings cannot disagree with one another.
bool operator>(const CString& a, const CString& b) { return b < a; }
bool operator<=(const CString& a, const CString& b) { return !(b < a); }
bool operator>=(const CString& a, const CString& b) { return !(a < b); }
