// CTime and CTimeSpan: local times made from fields as mktime normalises them, formatted with
// strftime's codes, moved by spans, and times without calendar fields.
#include <gtest/gtest.h>

#include <cstdlib>

#include "afx.h"

namespace {

class TimeTest : public ::testing::Test {
 protected:
  // A fixed zone without summer time, so that the cases hold on every machine.
  void SetUp() override {
    const char* zone = std::getenv("TZ");
    saved_ = zone ? zone : "";
    hadZone_ = zone != nullptr;
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
  }
  void TearDown() override {
    if (hadZone_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved_;
  bool hadZone_ = false;
};

TEST_F(TimeTest, FieldsAreNormalisedAndFormatted) {
  struct Case {
    int year, month, day, hour, minute, second;
    const char* shown;  // %Y-%m-%d %H:%M:%S
  };
  const Case cases[] = {
      {2026, 12, 24, 1, 1, 1, "2026-12-24 01:01:01"},
      {2026, 2, 30, 1, 1, 1, "2026-03-02 01:01:01"},   // the day after the month's end
      {2026, 13, 1, 0, 0, 0, "2027-01-01 00:00:00"},   // month 13
      {2024, 2, 29, 23, 59, 60, "2024-03-01 00:00:00"},  // leap day, a second too many
      {1900, 1, 1, 1, 1, 1, "1900-01-01 01:01:01"},    // before 1970 is a time too
      {1969, 12, 31, 23, 59, 59, "1969-12-31 23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    CTime t(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(c.shown, std::string(t.Format("%Y-%m-%d %H:%M:%S")));
  }
  CTime christmas(2026, 12, 24, 19, 30, 0);
  EXPECT_EQ(2026, christmas.GetYear());
  EXPECT_EQ(12, christmas.GetMonth());
  EXPECT_EQ(24, christmas.GetDay());
  EXPECT_EQ(19, christmas.GetHour());
  EXPECT_EQ(30, christmas.GetMinute());
  EXPECT_EQ(5, christmas.GetDayOfWeek());  // a Thursday; 1 is Sunday
  EXPECT_EQ("2026-12-24 11:30", std::string(christmas.FormatGmt("%Y-%m-%d %H:%M")));
  SYSTEMTIME st{};
  ASSERT_TRUE(christmas.GetAsSystemTime(st));
  EXPECT_EQ(4, st.wDayOfWeek);
  EXPECT_EQ(christmas, CTime(st));
  EXPECT_EQ("", std::string(christmas.Format("")));
}

TEST_F(TimeTest, SpansMoveTimesAndCountTheirParts) {
  CTime start(2026, 12, 24, 1, 1, 1);
  CTime later = start + CTimeSpan(31536000);
  EXPECT_EQ("2027-12-24", std::string(later.Format("%Y-%m-%d")));
  CTimeSpan gap = later - start;
  EXPECT_EQ(365, gap.GetDays());
  CTimeSpan span(1, 2, 3, 4);
  EXPECT_EQ(93784, span.GetTotalSeconds());
  EXPECT_EQ(2, span.GetHours());
  EXPECT_EQ(3, span.GetMinutes());
  EXPECT_EQ(4, span.GetSeconds());
  EXPECT_EQ("1 days 02:03:04 100%", std::string(span.Format("%D days %H:%M:%S 100%%")));
  EXPECT_TRUE(start < later);
  start += CTimeSpan(0, 0, 0, 59);
  EXPECT_EQ("01:02:00", std::string(start.Format("%H:%M:%S")));
  CTime now = CTime::GetCurrentTime();
  EXPECT_GE(now.GetYear(), 2024);
}

TEST_F(TimeTest, TimesWithoutCalendarFieldsAnswerNothing) {
  // Fields whose year mktime cannot represent leave the time empty instead of throwing.
  CTime far(2147483647, 2147483647, 1, 0, 0, 0);
  EXPECT_EQ(-1, far.GetTime());
  EXPECT_EQ("", std::string(far.Format("%Y")));
  EXPECT_EQ(0, far.GetYear());
  SYSTEMTIME st{};
  EXPECT_FALSE(far.GetAsSystemTime(st));
  CTime huge(static_cast<__time64_t>(1) << 62);
  EXPECT_EQ("", std::string(huge.Format("%Y")));
  FILETIME ft{};
  ft.dwHighDateTime = 0x01DCF000;  // some day in 2026
  EXPECT_TRUE(CTime::IsValidFILETIME(ft));
  EXPECT_EQ(2026, CTime(ft).GetYear());
}

}  // namespace
