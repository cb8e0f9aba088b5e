// Fixed texts of the class library: the prompts of a failed data exchange.
#pragma once

namespace afxtexts {

constexpr const char* kParseIntPrompt = "请输入一个整数。";
constexpr const char* kParseUIntPrompt = "请输入一个正整数。";
constexpr const char* kParseBytePrompt = "请输入一个 0 到 255 之间的整数。";
constexpr const char* kParseRealPrompt = "请输入一个数字。";
// printf formats: the limit(s) of the value.
constexpr const char* kRangeIntFormat = "请输入一个介于 %ld 与 %ld 之间的整数。";
constexpr const char* kRangeUIntFormat = "请输入一个介于 %lu 与 %lu 之间的整数。";
constexpr const char* kRangeRealFormat = "请输入一个介于 %g 与 %g 之间的数字。";
constexpr const char* kMaxCharsFormat = "请输入不超过 %d 个字符。";

}  // namespace afxtexts
