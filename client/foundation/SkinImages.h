// GDI+ start-up and skin pictures loaded from files.
#pragma once

#include <string>

namespace Gdiplus {
class Image;
}

void GdiplusInit();
// A new image (the caller deletes it); a file that does not load gives an image of size 0 x 0.
Gdiplus::Image* LoadGdiplusImage(std::string path);
