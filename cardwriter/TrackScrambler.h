// The card data: two digit blocks derived from the caller's digit text.
//
// Only the first 18 digits d0..d17 of the text are used.
//   SubstituteDigits(s, key): the digit v at position i becomes kDigitMap[(v + key + 3 * i) % 10],
//     kDigitMap = 7 3 0 9 5 1 8 2 6 4.
//   CheckDigitPair(s): (sum of all digits) % 10, then
//     (3 * sum of the digits at even positions + sum of those at odd positions) % 10.
//   Track A (20): r = d0 d7 d14 d3 d10 d17 d6 d13 d2 d9 d16 d5 d12 d1 d8 d15 d4 d11 (position
//     7 * i mod 18), s = SubstituteDigits(r, d17), then s + CheckDigitPair(s).
//   Track B (32): s = SubstituteDigits(d17 d16 .. d0, d0) + SubstituteDigits(d6 d7 .. d17, d5),
//     then s + CheckDigitPair(s).
// Both are fixed functions of the text: writing and the read-back comparison use the same blocks.
#pragma once

#include <string>

constexpr size_t kCardDataDigits = 18;

// At least 18 characters, all of them decimal digits.
bool IsCardData(const char* text);

std::string SubstituteDigits(const std::string& digits, int key);
std::string CheckDigitPair(const std::string& digits);
std::string ScrambleTrackA(const std::string& data);
std::string ScrambleTrackB(const std::string& data);
