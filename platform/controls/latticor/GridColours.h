// Colour names the control knows (method 57 and the colour values of documents and styles).
#pragma once

#include <string>

namespace latticor {

// A colour name (any letter case), "#rrggbb", or a decimal colour value to a GDI colour value;
// kNoColour (-1) for anything else.
long ColourFromText(const std::string& text);

}  // namespace latticor
