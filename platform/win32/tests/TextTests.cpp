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
  EXPECT_EQ(back.c_str(), text);
}

TEST(CodePages, RefusesShortBuffersAndMarksInvalidInput) {
  char16_t small[2];
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, "abc", 3, small, 2), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, "\xff", 1, small, 2), 0);
  EXPECT_EQ(winlayer::Utf8ToUtf16("\xff"), u"\uFFFD");
  EXPECT_EQ(winlayer::Utf16ToUtf8(std::u16string(u"\U0001F600")), "\xF0\x9F\x98\x80");
}
