// CTime and CTimeSpan: a local time as 64-bit seconds since 1970 (UTC) and a span of seconds.
// A CTime made from fields that the C library's mktime cannot represent holds -1 (there are no
// exceptions); GetLocalTm and the getters then answer 0, Format an empty text.
#pragma once

#include <cstdint>
#include <ctime>

#include "WinBase.h"
#include "afxstr.h"

typedef int64_t __time64_t;

class CTimeSpan {
 public:
  CTimeSpan() = default;
  CTimeSpan(__time64_t seconds) : m_timeSpan(seconds) {}
  CTimeSpan(LONG days, int hours, int minutes, int seconds)
      : m_timeSpan(((static_cast<__time64_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds) {}

  __time64_t GetTimeSpan() const { return m_timeSpan; }
  __time64_t GetDays() const { return m_timeSpan / 86400; }
  __time64_t GetTotalHours() const { return m_timeSpan / 3600; }
  LONG GetHours() const { return static_cast<LONG>(GetTotalHours() - GetDays() * 24); }
  __time64_t GetTotalMinutes() const { return m_timeSpan / 60; }
  LONG GetMinutes() const { return static_cast<LONG>(GetTotalMinutes() - GetTotalHours() * 60); }
  __time64_t GetTotalSeconds() const { return m_timeSpan; }
  LONG GetSeconds() const { return static_cast<LONG>(m_timeSpan - GetTotalMinutes() * 60); }
  // %D days, %H hours, %M minutes, %S seconds, %% a percent sign.
  CString Format(LPCTSTR format) const;

  CTimeSpan operator+(CTimeSpan other) const { return CTimeSpan(m_timeSpan + other.m_timeSpan); }
  CTimeSpan operator-(CTimeSpan other) const { return CTimeSpan(m_timeSpan - other.m_timeSpan); }
  CTimeSpan& operator+=(CTimeSpan other) {
    m_timeSpan += other.m_timeSpan;
    return *this;
  }
  CTimeSpan& operator-=(CTimeSpan other) {
    m_timeSpan -= other.m_timeSpan;
    return *this;
  }
  bool operator==(CTimeSpan other) const { return m_timeSpan == other.m_timeSpan; }
  bool operator!=(CTimeSpan other) const { return m_timeSpan != other.m_timeSpan; }
  bool operator<(CTimeSpan other) const { return m_timeSpan < other.m_timeSpan; }
  bool operator>(CTimeSpan other) const { return m_timeSpan > other.m_timeSpan; }
  bool operator<=(CTimeSpan other) const { return m_timeSpan <= other.m_timeSpan; }
  bool operator>=(CTimeSpan other) const { return m_timeSpan >= other.m_timeSpan; }

 private:
  __time64_t m_timeSpan = 0;
};

class CTime {
 public:
  static CTime GetCurrentTime();
  static bool IsValidFILETIME(const FILETIME& fileTime);

  CTime() = default;
  CTime(__time64_t time) : m_time(time) {}
  // Local time; dst -1 lets the C library decide whether summer time applies. Fields out of
  // their ranges are normalised by mktime (day 32 is the first of the next month).
  CTime(int year, int month, int day, int hour, int minute, int second, int dst = -1);
  CTime(const SYSTEMTIME& time, int dst = -1);
  CTime(const FILETIME& time, int dst = -1);

  CTime& operator=(__time64_t time) {
    m_time = time;
    return *this;
  }

  __time64_t GetTime() const { return m_time; }
  // The local calendar fields; false (and *out untouched) for a time that has none.
  bool GetLocalTm(struct tm* out) const;
  bool GetGmtTm(struct tm* out) const;
  bool GetAsSystemTime(SYSTEMTIME& time) const;

  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  // strftime's codes in the local time (FormatGmt: in UTC); an empty text when the time has no
  // calendar fields or the result would be longer than 1024 bytes.
  CString Format(LPCTSTR format) const;
  CString FormatGmt(LPCTSTR format) const;

  CTimeSpan operator-(CTime other) const { return CTimeSpan(m_time - other.m_time); }
  CTime operator-(CTimeSpan span) const { return CTime(m_time - span.GetTimeSpan()); }
  CTime operator+(CTimeSpan span) const { return CTime(m_time + span.GetTimeSpan()); }
  CTime& operator+=(CTimeSpan span) {
    m_time += span.GetTimeSpan();
    return *this;
  }
  CTime& operator-=(CTimeSpan span) {
    m_time -= span.GetTimeSpan();
    return *this;
  }
  bool operator==(CTime other) const { return m_time == other.m_time; }
  bool operator!=(CTime other) const { return m_time != other.m_time; }
  bool operator<(CTime other) const { return m_time < other.m_time; }
  bool operator>(CTime other) const { return m_time > other.m_time; }
  bool operator<=(CTime other) const { return m_time <= other.m_time; }
  bool operator>=(CTime other) const { return m_time >= other.m_time; }

 private:
  __time64_t m_time = 0;
};
