/*
 * Turns colour text into a GDI colour value, which keeps red in the low byte. Spaces are dropped
 * and letters lowered first; then the first character decides whether the text is read as
 * hexadecimal, as a decimal number or as a name from the table. Hexadecimal and table colours have
 * red in the high byte and are swapped on the way out, while a decimal number is taken as a
 * finished GDI value.
 */
#include "GridColours.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "GridModel.h"

namespace latticor {
namespace {

// Names must be lower case without spaces, because they are compared with text already folded that
// way.
struct NamedColour {
  const char* name;
  long rgb;  // written as 0xRRGGBB, turned into a GDI value on lookup
};

// The usual web colour names, enough for seat maps, legends and print templates.
const NamedColour kColours[] = {
    {"black", 0x000000},     {"white", 0xFFFFFF},       {"red", 0xFF0000},        {"green", 0x008000},
    {"blue", 0x0000FF},      {"yellow", 0xFFFF00},      {"cyan", 0x00FFFF},       {"aqua", 0x00FFFF},
    {"magenta", 0xFF00FF},   {"fuchsia", 0xFF00FF},     {"silver", 0xC0C0C0},     {"gray", 0x808080},
    {"grey", 0x808080},      {"lightgray", 0xD3D3D3},   {"lightgrey", 0xD3D3D3},  {"darkgray", 0xA9A9A9},
    {"darkgrey", 0xA9A9A9},  {"dimgray", 0x696969},     {"gainsboro", 0xDCDCDC},  {"whitesmoke", 0xF5F5F5},
    {"maroon", 0x800000},    {"olive", 0x808000},       {"lime", 0x00FF00},       {"teal", 0x008080},
    {"navy", 0x000080},      {"purple", 0x800080},      {"orange", 0xFFA500},     {"gold", 0xFFD700},
    {"pink", 0xFFC0CB},      {"brown", 0xA52A2A},       {"beige", 0xF5F5DC},      {"ivory", 0xFFFFF0},
    {"lavender", 0xE6E6FA},  {"skyblue", 0x87CEEB},     {"steelblue", 0x4682B4},  {"royalblue", 0x4169E1},
    {"dodgerblue", 0x1E90FF}, {"lightblue", 0xADD8E6},  {"darkblue", 0x00008B},   {"darkred", 0x8B0000},
    {"darkgreen", 0x006400}, {"lightgreen", 0x90EE90},  {"limegreen", 0x32CD32},  {"seagreen", 0x2E8B57},
    {"tomato", 0xFF6347},    {"coral", 0xFF7F50},       {"salmon", 0xFA8072},     {"crimson", 0xDC143C},
    {"orchid", 0xDA70D6},    {"violet", 0xEE82EE},      {"khaki", 0xF0E68C},      {"tan", 0xD2B48C},
    {"wheat", 0xF5DEB3},     {"linen", 0xFAF0E6},       {"honeydew", 0xF0FFF0},   {"azure", 0xF0FFFF},
    {"aliceblue", 0xF0F8FF}, {"mintcream", 0xF5FFFA},   {"snow", 0xFFFAFA},       {"seashell", 0xFFF5EE},
    {"chocolate", 0xD2691E}, {"sienna", 0xA0522D},      {"peru", 0xCD853F},       {"indigo", 0x4B0082},
};

// Swaps red and blue and leaves green in place: orange, 0xFFA500, becomes 0x00A5FF.
long FromRgb(long rgb) { return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Exactly '#' and six digits are accepted, so the short form "#fff" gives kNoColour.
long FromHash(const std::string& text) {
  if (text.size() != 7) return kNoColour;
  long rgb = 0;
  for (size_t i = 1; i < 7; ++i) {
    int v = HexValue(text[i]);
    if (v < 0) return kNoColour;
    rgb = rgb * 16 + v;
  }
  return FromRgb(rgb);
}

long FromDecimal(const std::string& text) {
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // Refuses trailing characters, as in "12px", and values above 24 bits. A number too long for
  // strtoll comes back as its largest value and fails the same range check. "255" passes and means
  // pure red.
  if (end == text.c_str() || *end != '\0' || value < 0 || value > 0xFFFFFF) return kNoColour;
  return static_cast<long>(value);
}

}  // namespace

long ColourFromText(const std::string& raw) {
  std::string text;
  for (char c : raw) {
    // Spaces go wherever they stand, so "Light Blue" finds lightblue. The unsigned cast matters
    // because these functions are undefined for negative char values.
    if (!std::isspace(static_cast<unsigned char>(c))) text += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (text.empty()) return kNoColour;
  if (text[0] == '#') return FromHash(text);
  // A sign is not a digit, so "-1" goes on to the table and ends as kNoColour.
  if (std::isdigit(static_cast<unsigned char>(text[0]))) return FromDecimal(text);
  for (const NamedColour& colour : kColours) {
    if (text == colour.name) return FromRgb(colour.rgb);
  }
  return kNoColour;
}

}  // namespace latticor
