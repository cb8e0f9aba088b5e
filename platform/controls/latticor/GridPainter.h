// Painting of the grid through the GDI layer: header bands, cells with their fills, lines and
// captions, then the banner, the picture and the items of the loaded documents.
#pragma once

#include <map>
#include <string>

#include "GridModel.h"
#include "windows.h"
#include "WinGdi.h"

namespace latticor {

// Where the cells start in the window, for painting and for mouse hits alike.
struct GridLayout {
  long originX = 0;  // window x of the left edge of column 1
  long originY = 0;  // window y of the top edge of row 1
  long headerWidth = 0;
  long headerHeight = 0;
  long bannerHeight = 0;
};

GridLayout LayoutOf(const GridModel& model, long scrollX, long scrollY);

// Images of pictures and image items, loaded once per file.
class ImageCache {
 public:
  ImageCache() = default;
  ImageCache(const ImageCache&) = delete;
  ImageCache& operator=(const ImageCache&) = delete;
  ~ImageCache();
  // The bitmap of a file given by its Windows path, or null when it does not load.
  HBITMAP Get(const std::string& windowsPath);

 private:
  std::map<std::string, HBITMAP> bitmaps_;
};

void PaintGrid(HDC dc, const GridModel& model, const RECT& client, const GridLayout& layout, ImageCache& images);

// The printed text of an item: its value attribute when it has one, else its text.
std::string PrintedText(const Item& item);

}  // namespace latticor
