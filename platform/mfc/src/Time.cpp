/*
 * Turns times held as seconds since 1970 into calendar fields and text, and builds them from
 * calendar fields, SYSTEMTIME or FILETIME. Calendar reads go through ToTm, which rejects the value
 * -1, so getters answer 0, formatting gives an empty string and the tm and SYSTEMTIME conversions
 * return false. Getters and GetAsSystemTime use local time; only the Gmt variants use UTC.
 */
#include "atltime.h"

#include <cstdio>

namespace {

constexpr __time64_t kInvalid = -1;
// FILETIME counts 100-nanosecond steps from 1601-01-01 UTC.
constexpr __time64_t kFileTimeEpochSeconds = 11644473600LL;

// out is written only on success, so a caller's structure keeps its contents when the value is
// rejected.
bool ToTm(__time64_t value, bool local, struct tm* out) {
  if (value == kInvalid) return false;
  time_t t = static_cast<time_t>(value);
  // Catches values that do not survive the cast where time_t is narrower than 64 bits.
  if (static_cast<__time64_t>(t) != value) return false;
  struct tm fields {};
  if (!(local ? localtime_r(&t, &fields) : gmtime_r(&t, &fields))) return false;
  *out = fields;
  return true;
}

CString FormatTm(__time64_t value, bool local, LPCTSTR format) {
  struct tm fields {};
  if (!format || !ToTm(value, local, &fields)) return CString();
  // Room for 1024 characters and the terminator; a longer result comes back as an empty string.
  char text[1025];
  // strftime gives 0 both for a result that does not fit and for an empty one.
  size_t n = std::strftime(text, sizeof text, format, &fields);
  return CString(text, static_cast<int>(n));
}

}  // namespace

// Replaces %D, %H, %M and %S; hours, minutes and seconds are padded to two digits, days are not.
// For any other letter the percent sign is dropped and the letter kept, so "%%" gives "%" and "%x"
// gives "x". A lone percent sign at the end is copied as it is.
CString CTimeSpan::Format(LPCTSTR format) const {
  CString out;
  if (!format) return out;
  char number[32];
  for (const char* p = format; *p; ++p) {
    if (*p != '%' || !p[1]) {
      out += *p;
      continue;
    }
    ++p;
    switch (*p) {
      case 'D': std::snprintf(number, sizeof number, "%lld", static_cast<long long>(GetDays())); out += number; break;
      case 'H': std::snprintf(number, sizeof number, "%02ld", static_cast<long>(GetHours())); out += number; break;
      case 'M': std::snprintf(number, sizeof number, "%02ld", static_cast<long>(GetMinutes())); out += number; break;
      case 'S': std::snprintf(number, sizeof number, "%02ld", static_cast<long>(GetSeconds())); out += number; break;
      default: out += *p; break;
    }
  }
  return out;
}

CTime CTime::GetCurrentTime() { return CTime(static_cast<__time64_t>(::time(nullptr))); }

// True from 1970-01-01 UTC onwards, where the conversion to seconds since 1970 does not go
// negative.
bool CTime::IsValidFILETIME(const FILETIME& fileTime) {
  unsigned long long ticks = (static_cast<unsigned long long>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
  return ticks / 10000000ULL >= static_cast<unsigned long long>(kFileTimeEpochSeconds);
}

// The arguments are local time, and mktime normalises fields out of range: month 13 of 2023
// becomes January 2024. A negative dst lets mktime work out whether daylight saving applies.
CTime::CTime(int year, int month, int day, int hour, int minute, int second, int dst) {
  struct tm fields {};
  fields.tm_year = year - 1900;
  fields.tm_mon = month - 1;
  fields.tm_mday = day;
  fields.tm_hour = hour;
  fields.tm_min = minute;
  fields.tm_sec = second;
  fields.tm_isdst = dst;
  time_t t = std::mktime(&fields);
  // mktime answers -1 both for a failure and for the second before 1970: the fields tell which.
  bool failed = t == static_cast<time_t>(-1) &&
                !(fields.tm_year == 69 && fields.tm_mon == 11 && fields.tm_mday == 31 && fields.tm_hour == 23 &&
                  fields.tm_min == 59 && fields.tm_sec == 59);
  m_time = failed ? kInvalid : static_cast<__time64_t>(t);
}

CTime::CTime(const SYSTEMTIME& time, int dst)
    : CTime(time.wYear, time.wMonth, time.wDay, time.wHour, time.wMinute, time.wSecond, dst) {}

CTime::CTime(const FILETIME& time, int) {
  unsigned long long ticks = (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  // Division drops the part below a second before the epoch is shifted: 116444736000000000 ticks
  // are 11644473600 seconds, which gives 0, the start of 1970.
  m_time = static_cast<__time64_t>(ticks / 10000000ULL) - kFileTimeEpochSeconds;
}

bool CTime::GetLocalTm(struct tm* out) const { return out && ToTm(m_time, true, out); }
bool CTime::GetGmtTm(struct tm* out) const { return out && ToTm(m_time, false, out); }

bool CTime::GetAsSystemTime(SYSTEMTIME& time) const {
  struct tm fields {};
  // SYSTEMTIME covers the years 1601 to 30827; outside them time is left untouched.
  if (!ToTm(m_time, true, &fields) || fields.tm_year + 1900 < 1601 || fields.tm_year + 1900 > 30827) return false;
  time.wYear = static_cast<WORD>(fields.tm_year + 1900);
  time.wMonth = static_cast<WORD>(fields.tm_mon + 1);
  time.wDayOfWeek = static_cast<WORD>(fields.tm_wday);
  time.wDay = static_cast<WORD>(fields.tm_mday);
  time.wHour = static_cast<WORD>(fields.tm_hour);
  time.wMinute = static_cast<WORD>(fields.tm_min);
  time.wSecond = static_cast<WORD>(fields.tm_sec);
  time.wMilliseconds = 0;
  return true;
}

namespace {
// Reads one tm member in local time and shifts it to the public numbering: years from 1900, months
// from 1, and weekdays with Sunday as 1. For hour, minute and second, the failure value 0 is also
// a valid reading.
int Field(__time64_t value, int tm::*field, int offset) {
  struct tm fields {};
  return ToTm(value, true, &fields) ? fields.*field + offset : 0;
}
}  // namespace

int CTime::GetYear() const { return Field(m_time, &tm::tm_year, 1900); }
int CTime::GetMonth() const { return Field(m_time, &tm::tm_mon, 1); }
int CTime::GetDay() const { return Field(m_time, &tm::tm_mday, 0); }
int CTime::GetHour() const { return Field(m_time, &tm::tm_hour, 0); }
int CTime::GetMinute() const { return Field(m_time, &tm::tm_min, 0); }
int CTime::GetSecond() const { return Field(m_time, &tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return Field(m_time, &tm::tm_wday, 1); }

CString CTime::Format(LPCTSTR format) const { return FormatTm(m_time, true, format); }
CString CTime::FormatGmt(LPCTSTR format) const { return FormatTm(m_time, false, format); }
