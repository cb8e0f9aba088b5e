/*
 * Checks the card scrambling from the bottom up: which texts count as card data, then digit
 * substitution and the check pair alone, then both finished tracks against fixed results.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "TrackScrambler.h"

namespace {

// The text with a leading minus is 18 characters long, so a length test alone would accept it.
TEST(CardData, IsAtLeastEighteenDigitsAndNothingElse) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {{"123456789012345678", true},   {"1234567890123456789012", true},
               {"12345678901234567", false},   {"", false},
               {nullptr, false},               {"12345678901234567X", false},
               {"123456789012345678 ", false}, {"-12345678901234567", false},
               {"１23456789012345678", false}};
  for (const auto& c : cases) EXPECT_EQ(IsCardData(c.text), c.valid) << (c.text ? c.text : "null");
}

TEST(SubstituteDigits, MapsEachDigitByItsValueKeyAndPosition) {
  EXPECT_EQ(SubstituteDigits("0123456789", 0), "7560875608");
  // Equal digits under one key still come out as 9, 8, 4, 0, because the position counts too.
  EXPECT_EQ(SubstituteDigits("0000", 3), "9840");
  EXPECT_EQ(SubstituteDigits("", 5), "");
}

TEST(CheckDigitPair, SumsAllDigitsThenWeighsEvenPositionsThreeTimes) {
  EXPECT_EQ(CheckDigitPair("123456789012345678"), "13");
  // Position 0 is even: the plain sum ends in 9, and 3 * 9 = 27 ends in 7.
  EXPECT_EQ(CheckDigitPair("9"), "97");
  EXPECT_EQ(CheckDigitPair(""), "00");
}

// Track A ends in the check pair of its first 18 digits: for all zeros these sum to 83 and weigh
// 177, hence 37.
TEST(Tracks, HaveTheirKnownValues) {
  const struct {
    const char* data;
    const char* trackA;
    const char* trackB;
  } cases[] = {
      {"123456789012345678", "44433399111224443346", "43912439124391243992314923149222"},
      {"000000000000000000", "79840163527984016337", "79840163527984016379840163527944"},
      {"999999999999999999", "63527984016352798493", "63527984016352798463527984016331"},
      // Only the first 18 digits count.
      {"620121198805170034999", "78758990642631545760", "70011042631792438909169374165640"},
      {"620121198805170034", "78758990642631545760", "70011042631792438909169374165640"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    EXPECT_EQ(ScrambleTrackA(c.data), c.trackA);
    EXPECT_EQ(ScrambleTrackB(c.data), c.trackB);
  }
}

TEST(Tracks, ChangeWithEveryDigitOfTheData) {
  const std::string data = "620121198805170034";
  for (size_t i = 0; i < data.size(); ++i) {
    std::string changed = data;
    // A 9 wraps to 0, since adding 1 would give a colon.
    changed[i] = changed[i] == '9' ? '0' : static_cast<char>(changed[i] + 1);
    EXPECT_TRUE(ScrambleTrackA(changed) != ScrambleTrackA(data) || ScrambleTrackB(changed) != ScrambleTrackB(data))
        << "digit " << i;
  }
}

}  // namespace
