/*
 * Turns the first 18 digits of the card data into two blocks, each ending in check digits computed
 * over the already substituted body. IsCardData must have accepted the text first, because the
 * later steps check neither length nor characters.
 */
#include "TrackScrambler.h"

namespace {

constexpr char kDigitMap[] = "7309518264";

int DigitAt(const std::string& text, size_t index) { return text[index] - '0'; }

}  // namespace

bool IsCardData(const char* text) {
  if (!text) return false;
  size_t length = 0;
  for (; text[length]; ++length) {
    if (text[length] < '0' || text[length] > '9') return false;
  }
  return length >= kCardDataDigits;
}

std::string SubstituteDigits(const std::string& digits, int key) {
  std::string result;
  result.reserve(digits.size());
  for (size_t i = 0; i < digits.size(); ++i) {
    // With key 4, "69" gives (6 + 4 + 0) % 10 = 0 and (9 + 4 + 3) % 10 = 6, hence "78".
    result += kDigitMap[(DigitAt(digits, i) + key + 3 * static_cast<int>(i)) % 10];
  }
  return result;
}

std::string CheckDigitPair(const std::string& digits) {
  int sum = 0, even = 0, odd = 0;
  for (size_t i = 0; i < digits.size(); ++i) {
    const int digit = DigitAt(digits, i);
    sum += digit;
    (i % 2 == 0 ? even : odd) += digit;
  }
  return {static_cast<char>('0' + sum % 10), static_cast<char>('0' + (3 * even + odd) % 10)};
}

std::string ScrambleTrackA(const std::string& data) {
  std::string shuffled;
  // 7 and 18 share no factor, so each digit is taken exactly once.
  for (size_t i = 0; i < kCardDataDigits; ++i) shuffled += data[(7 * i) % kCardDataDigits];
  const std::string body = SubstituteDigits(shuffled, DigitAt(data, 17));
  return body + CheckDigitPair(body);
}

std::string ScrambleTrackB(const std::string& data) {
  const std::string digits = data.substr(0, kCardDataDigits);
  const std::string reversed(digits.rbegin(), digits.rend());
  // 18 + 12 digits and the check pair make 32; positions restart at 0 in the second part.
  const std::string body =
      SubstituteDigits(reversed, DigitAt(data, 0)) + SubstituteDigits(digits.substr(6), DigitAt(data, 5));
  return body + CheckDigitPair(body);
}
