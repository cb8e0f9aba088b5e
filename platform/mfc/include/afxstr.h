// CString: the class library's narrow string. Text is UTF-8 (the ANSI code page); lengths and
// indexes count bytes, as they count chars on the original platform. Out-of-range arguments are
// clamped instead of asserting, so no call reads or writes outside the string.
#pragma once

#include <cstdarg>
#include <string>

#include "WinTypes.h"

#if defined(__GNUC__)
#define AFX_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define AFX_PRINTF_FORMAT(fmt, args)
#endif

class CString {
 public:
  CString() = default;
  CString(const CString& other) = default;
  CString(CString&& other) noexcept = default;
  CString(const char* text);
  CString(const char* text, int length);
  CString(const std::string& text) : m_text(text) {}
  CString(char ch, int repeat = 1);
  ~CString() = default;

  CString& operator=(const CString& other) = default;
  CString& operator=(CString&& other) noexcept = default;
  CString& operator=(const char* text);
  CString& operator=(const std::string& text);
  CString& operator=(char ch);

  int GetLength() const { return static_cast<int>(m_text.size()); }
  BOOL IsEmpty() const { return m_text.empty() ? TRUE : FALSE; }
  void Empty() { m_text.clear(); }
  // Out of range gives '\0'.
  char GetAt(int index) const;
  char operator[](int index) const { return GetAt(index); }
  void SetAt(int index, char ch);

  operator LPCTSTR() const { return m_text.c_str(); }
  LPCTSTR GetString() const { return m_text.c_str(); }

  CString& operator+=(const CString& text);
  CString& operator+=(const char* text);
  CString& operator+=(const std::string& text);
  CString& operator+=(char ch);
  void Append(const char* text);
  void Append(const char* text, int length);
  void AppendChar(char ch);

  // <0, 0 or >0 as strcmp; CompareNoCase folds ASCII letters only.
  int Compare(const char* text) const;
  int CompareNoCase(const char* text) const;

  // -1 when not found; start is clamped at 0.
  int Find(char ch, int start = 0) const;
  int Find(const char* text, int start = 0) const;
  int FindOneOf(const char* chars) const;
  int ReverseFind(char ch) const;

  CString Left(int count) const;
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const char* chars) const;
  CString SpanExcluding(const char* chars) const;
  // Skips leading token characters from start, returns the next token and moves start past its
  // delimiter; at the end returns an empty string and sets start to -1.
  CString Tokenize(const char* tokens, int& start) const;

  // Return the number of replacements or removals.
  int Replace(char oldChar, char newChar);
  int Replace(const char* oldText, const char* newText);
  int Remove(char ch);
  // Return the new length.
  int Insert(int index, char ch);
  int Insert(int index, const char* text);
  int Delete(int index, int count = 1);

  // ASCII letters only: bytes of multi-byte UTF-8 sequences are left alone.
  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // Without arguments: ASCII white space.
  CString& Trim();
  CString& Trim(char target);
  CString& Trim(const char* targets);
  CString& TrimLeft();
  CString& TrimLeft(char target);
  CString& TrimLeft(const char* targets);
  CString& TrimRight();
  CString& TrimRight(char target);
  CString& TrimRight(const char* targets);

  // printf formatting; a CString argument must be passed as (LPCTSTR).
  void Format(const char* format, ...) AFX_PRINTF_FORMAT(2, 3);
  void AppendFormat(const char* format, ...) AFX_PRINTF_FORMAT(2, 3);
  void FormatV(const char* format, va_list args);
  void AppendFormatV(const char* format, va_list args);

  // A writable buffer of at least minLength chars (plus the terminator). ReleaseBuffer ends the
  // direct writing: -1 takes the length up to the first NUL within the buffer.
  LPTSTR GetBuffer();
  LPTSTR GetBuffer(int minLength);
  LPTSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);
  void ReleaseBufferSetLength(int newLength) { ReleaseBuffer(newLength); }

  // The text of a string resource (winlayer/Resources.h); FALSE and unchanged when there is none.
  // Named as the Win32 macro renames it, so callers that include windows.h before or after
  // this header find it.
  BOOL LoadStringA(UINT nID);
#ifndef LoadString
  BOOL LoadString(UINT nID) { return LoadStringA(nID); }
#endif

 private:
  std::string m_text;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const char* a, const CString& b);
CString operator+(const CString& a, char b);
CString operator+(char a, const CString& b);
CString operator+(const CString& a, const std::string& b);
CString operator+(const std::string& a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator==(const CString& a, const std::string& b);
bool operator==(const std::string& a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator!=(const CString& a, const char* b);
bool operator!=(const char* a, const CString& b);
bool operator!=(const CString& a, const std::string& b);
bool operator!=(const std::string& a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator<(const CString& a, const char* b);
bool operator<(const char* a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);
