/*
 * Checks the text conversion layer in both directions: UTF-8 through the ANSI code page, then
 * GB18030 and GBK through their numbered pages. The conversions mostly run in two calls, first
 * with no buffer to learn the length, then with a buffer of that size. Failure shows as a length
 * of 0, while input that cannot be mapped becomes a replacement mark unless strict flags are
 * given.
 */
#include <gtest/gtest.h>

#include "windows.h"

TEST(CodePages, RoundTripsChineseAndCountsUnits) {
  const std::string text = "程序更新失败,请关闭";
  int wideLength = MultiByteToWideChar(CP_THREAD_ACP, 0, text.c_str(), -1, nullptr, 0);
  ASSERT_EQ(wideLength, 11);  // ten characters and the NUL
  std::u16string wide(static_cast<size_t>(wideLength), u'\0');
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), wideLength), wideLength);
  EXPECT_EQ(wide.substr(0, 2), u"程序");
  int narrowLength = WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string back(static_cast<size_t>(narrowLength), '\0');
  WideCharToMultiByte(CP_ACP, 0, wide.c_str(), -1, back.data(), narrowLength, nullptr, nullptr);
  // The -1 length made both results include the terminating NUL, so back is one byte longer than
  // text; c_str() compares only up to that NUL.
  EXPECT_EQ(back.c_str(), text);
}

TEST(CodePages, RefusesShortBuffersAndMarksInvalidInput) {
  char16_t small[2];
  // Three characters do not fit two units: the call returns 0, not a shortened count.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xff", 1, small, 2), 0);
  EXPECT_EQ(winlayer::Utf8ToUtf16("\xff"), u"\uFFFD");
  EXPECT_EQ(winlayer::Utf16ToUtf8(std::u16string(u"\U0001F600")), "\xF0\x9F\x98\x80");
}

// Code page 936 reads GB18030 (GBK's superset) and writes only what GBK holds.
TEST(CodePages, ConvertsGbkAndMarksWhatItCannotHold) {
  auto toWide = [](UINT page, const std::string& bytes, DWORD flags = 0) {
    // The explicit size leaves the NUL uncounted. A refused conversion gives n = 0 and so an empty
    // string, which the strict check below relies on.
    int n = MultiByteToWideChar(page, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    std::u16string wide(static_cast<size_t>(n), u'\0');
    if (n > 0) MultiByteToWideChar(page, flags, bytes.data(), static_cast<int>(bytes.size()), wide.data(), n);
    return wide;
  };
  struct Case {
    std::string bytes;
    std::u16string text;
  } reads[] = {
      {"a\xD5\xC5\xC3\xF4", u"a张敏"},
      {"\xA2\xE3", u"€"},
      {"\x94\x39\xFC\x36", u"\U0001F600"},  // a four-byte GB18030 sequence is read too
      {"\xD5", u"\uFFFD"},                  // cut off at the end
      {"x\xFFy", u"x\uFFFDy"},              // not GB18030 at all
  };
  for (const Case& c : reads) {
    EXPECT_EQ(toWide(936, c.bytes), c.text) << c.bytes;
    EXPECT_EQ(toWide(54936, c.bytes), c.text) << c.bytes;
  }
  EXPECT_TRUE(toWide(936, "\xD5", MB_ERR_INVALID_CHARS).empty());

  auto toBytes = [](UINT page, const std::u16string& wide, BOOL* usedDefault) {
    int n = WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, usedDefault);
    std::string bytes(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(page, 0, wide.data(), static_cast<int>(wide.size()), bytes.data(), n, nullptr, usedDefault);
    return bytes;
  };
  // Starts as TRUE so that the check for FALSE proves the call wrote it.
  BOOL usedDefault = TRUE;
  EXPECT_EQ(toBytes(936, u"a张敏€", &usedDefault), "a\xD5\xC5\xC3\xF4\xA2\xE3");
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(toBytes(936, u"张\U0001F600", &usedDefault), "\xD5\xC5?");
  EXPECT_TRUE(usedDefault);
  usedDefault = FALSE;
  EXPECT_EQ(toBytes(54936, u"张\U0001F600", &usedDefault), "\xD5\xC5\x94\x39\xFC\x36");
  EXPECT_FALSE(usedDefault);
  EXPECT_EQ(toBytes(936, std::u16string(1, u'\xD800'), &usedDefault), "?");  // a lone surrogate
  EXPECT_TRUE(usedDefault);
}
