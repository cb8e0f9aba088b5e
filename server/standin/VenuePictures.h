// The venue pictures of the demo halls, drawn as PNG files: the stage, and each area where its
// item lies on the area picker (with its seats as dots), so that the items sit on what they name.
#pragma once

#include <string>

#include "DemoHalls.h"

namespace standin {

inline constexpr int kVenuePictureWidth = 800;
inline constexpr int kVenuePictureHeight = 600;

// The PNG file's bytes; empty when zlib fails.
std::string DrawVenuePicture(const DemoHall& hall);

}  // namespace standin
