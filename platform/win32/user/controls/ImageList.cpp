// Image lists: equally sized pictures kept as premultiplied ARGB pixels, added from bitmaps
// (with a mask bitmap or a mask colour) or icons, and drawn with their transparency.
#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "../../gdi/GdiInternal.h"
#include "WinCursors.h"
#include "commctrl.h"
#include "winlayer/Painting.h"

namespace winlayer {
namespace {

// Stores image lists in a locked table and hands out their numbers as handles. Bitmaps and icons
// are cut or cropped to the list's fixed cell size when added, so each stored image has the same
// length and drawing needs no scaling. Functions first turn the handle into a shared pointer with
// Find, then take the table lock again to reach the images. A strip bitmap holding the images side
// by side is built when image information is asked for, and is dropped when images are added,
// replaced or removed.
struct ImageListObject {
  int cx = 16;
  int cy = 16;
  UINT flags = 0;
  std::vector<std::vector<uint32_t>> images;  // cx * cy premultiplied ARGB each
  HBITMAP strip = nullptr;                     // pixels of all images side by side, for IMAGEINFO
  COLORREF background = CLR_NONE;
};

// The one lock covers the map as well as the images and strip of the lists in it. Shared pointers
// let a call that already found its list finish even if another thread destroys the handle.
struct ImageListTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<ImageListObject>> lists;
  uintptr_t next = 0x60000;
};

ImageListTable& Table() {
  static auto* table = new ImageListTable;
  return *table;
}

// The lock is released on return, so callers must take it again before they touch images or strip.
// An unknown handle gives null.
std::shared_ptr<ImageListObject> Find(HIMAGELIST list) {
  auto& t = Table();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.lists.find(reinterpret_cast<uintptr_t>(list));
  return it == t.lists.end() ? nullptr : it->second;
}

// Deletes the bitmap that ImageList_GetImageInfo handed out, so an hbmImage from an earlier call
// is invalid afterwards.
void DropStrip(ImageListObject& list) {
  if (list.strip) DeleteObject(list.strip);
  list.strip = nullptr;
}

// The bitmap's pixels as 0xAARRGGBB (opaque for colour bitmaps); false for an unknown bitmap.
bool ReadBitmap(HBITMAP bitmap, int* width, int* height, std::vector<uint32_t>* pixels) {
  auto object = gdi::FindObjectAs<gdi::BitmapObject>(bitmap, gdi::Kind::Bitmap);
  if (!object || !object->surface) return false;
  object->PullFromDib();
  cairo_surface_flush(object->surface);
  int w = cairo_image_surface_get_width(object->surface);
  int h = cairo_image_surface_get_height(object->surface);
  int stride = cairo_image_surface_get_stride(object->surface);
  // Without an alpha format the top byte carries no meaning, so it is forced to 0xFF below:
  // 0x00336699 is read as 0xFF336699.
  bool alpha = cairo_image_surface_get_format(object->surface) == CAIRO_FORMAT_ARGB32;
  const unsigned char* data = cairo_image_surface_get_data(object->surface);
  pixels->assign(static_cast<size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < w; ++x) (*pixels)[static_cast<size_t>(y) * w + x] = alpha ? row[x] : (row[x] | 0xFF000000u);
  }
  *width = w;
  *height = h;
  return true;
}

// Cuts a bitmap into images of the list's width; transparent(x, y) says which pixels vanish.
template <class Transparent>
int AddPieces(HIMAGELIST handle, HBITMAP image, Transparent transparent) {
  auto list = Find(handle);
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  // A bitmap narrower than one cell is refused, since it would not yield a single image.
  if (!list || !ReadBitmap(image, &w, &h, &pixels) || w < list->cx) return -1;
  std::lock_guard<std::mutex> guard(Table().lock);
  int first = static_cast<int>(list->images.size());
  // Only whole cells count: with cx = 16 a bitmap 50 wide gives pieces at 0, 16 and 32, and the
  // last two columns are ignored.
  for (int left = 0; left + list->cx <= w; left += list->cx) {
    std::vector<uint32_t> piece(static_cast<size_t>(list->cx) * list->cy, 0);
    // Rows beyond the cell height are cut off; if the bitmap is shorter, the remaining rows stay
    // transparent.
    for (int y = 0; y < std::min(h, list->cy); ++y) {
      for (int x = 0; x < list->cx; ++x) {
        uint32_t p = pixels[static_cast<size_t>(y) * w + left + x];
        // The test gets coordinates in the whole bitmap, not in the piece, so a mask laid out like
        // the bitmap lines up with it.
        if (!transparent(left + x, y, p)) piece[static_cast<size_t>(y) * list->cx + x] = p;
      }
    }
    list->images.push_back(std::move(piece));
  }
  DropStrip(*list);
  // The index of the first new image; the others follow it directly.
  return first;
}

cairo_surface_t* SurfaceOver(std::vector<uint32_t>& pixels, int cx, int cy) {
  return cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, cx, cy,
                                             cx * 4);
}

}  // namespace
}  // namespace winlayer

using winlayer::Find;

// The cell size is fixed from here on, which is why other functions read cx and cy without the
// lock.
HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int, int) {
  if (cx <= 0 || cy <= 0) return nullptr;
  auto list = std::make_shared<winlayer::ImageListObject>();
  list->cx = cx;
  list->cy = cy;
  list->flags = flags;
  auto& t = winlayer::Table();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t key = t.next++;
  t.lists[key] = list;
  return reinterpret_cast<HIMAGELIST>(key);
}

BOOL ImageList_Destroy(HIMAGELIST handle) {
  std::shared_ptr<winlayer::ImageListObject> list;
  {
    auto& t = winlayer::Table();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.lists.find(reinterpret_cast<uintptr_t>(handle));
    if (it == t.lists.end()) return FALSE;
    list = it->second;
    // Once erased, the handle can no longer be found, while the local pointer keeps the list alive
    // until its strip is deleted.
    t.lists.erase(it);
  }
  winlayer::DropStrip(*list);
  return TRUE;
}

int ImageList_GetImageCount(HIMAGELIST handle) {
  auto list = Find(handle);
  if (!list) return 0;
  std::lock_guard<std::mutex> guard(winlayer::Table().lock);
  return static_cast<int>(list->images.size());
}

BOOL ImageList_GetIconSize(HIMAGELIST handle, int* cx, int* cy) {
  auto list = Find(handle);
  if (!list) return FALSE;
  if (cx) *cx = list->cx;
  if (cy) *cy = list->cy;
  return TRUE;
}

int ImageList_Add(HIMAGELIST handle, HBITMAP image, HBITMAP mask) {
  int mw = 0, mh = 0;
  std::vector<uint32_t> maskPixels;
  bool masked = mask && winlayer::ReadBitmap(mask, &mw, &mh, &maskPixels);
  return winlayer::AddPieces(handle, image, [&](int x, int y, uint32_t) {
    // Without a readable mask, or outside its area, pixels are kept. Inside it, any colour other
    // than black makes the pixel transparent.
    if (!masked || x >= mw || y >= mh) return false;
    return (maskPixels[static_cast<size_t>(y) * mw + x] & 0x00FFFFFFu) != 0;
  });
}

int ImageList_AddMasked(HIMAGELIST handle, HBITMAP image, COLORREF maskColor) {
  uint32_t key = winlayer::gdi::ToPixel(maskColor) & 0x00FFFFFFu;
  // Compares colour without alpha and then requires full opacity, so a translucent pixel that
  // happens to hold the same colour value is kept.
  return winlayer::AddPieces(handle, image, [key](int, int, uint32_t p) { return (p & 0x00FFFFFFu) == key && (p >> 24) == 0xFF; });
}

// A negative index appends and any other replaces. The icon is placed at the top left without
// scaling: a 16 x 16 icon in a 32 x 32 list fills one quarter and the rest stays transparent.
int ImageList_ReplaceIcon(HIMAGELIST handle, int index, HICON icon) {
  auto list = Find(handle);
  winlayer::IconPixels pixels;
  if (!list || !winlayer::GetIconPixels(icon, &pixels)) return -1;
  std::vector<uint32_t> piece(static_cast<size_t>(list->cx) * list->cy, 0);
  for (int y = 0; y < std::min(pixels.height, list->cy); ++y)
    for (int x = 0; x < std::min(pixels.width, list->cx); ++x)
      piece[static_cast<size_t>(y) * list->cx + x] = pixels.argb[static_cast<size_t>(y) * pixels.width + x];
  std::lock_guard<std::mutex> guard(winlayer::Table().lock);
  winlayer::DropStrip(*list);
  if (index < 0) {
    list->images.push_back(std::move(piece));
    return static_cast<int>(list->images.size()) - 1;
  }
  if (index >= static_cast<int>(list->images.size())) return -1;
  list->images[index] = std::move(piece);
  return index;
}

// A negative index removes all images. Removing a single one moves those after it down by one, so
// indexes a caller has kept must be adjusted.
BOOL ImageList_Remove(HIMAGELIST handle, int index) {
  auto list = Find(handle);
  if (!list) return FALSE;
  std::lock_guard<std::mutex> guard(winlayer::Table().lock);
  winlayer::DropStrip(*list);
  if (index < 0) {
    list->images.clear();
    return TRUE;
  }
  if (index >= static_cast<int>(list->images.size())) return FALSE;
  list->images.erase(list->images.begin() + index);
  return TRUE;
}

// CLR_NONE means no background fill. It is also the answer for an unknown handle.
COLORREF ImageList_SetBkColor(HIMAGELIST handle, COLORREF color) {
  auto list = Find(handle);
  if (!list) return CLR_NONE;
  COLORREF previous = list->background;
  list->background = color;
  return previous;
}

BOOL ImageList_Draw(HIMAGELIST handle, int index, HDC hdc, int x, int y, UINT style) {
  auto list = Find(handle);
  if (!list) return FALSE;
  std::vector<uint32_t> pixels;
  {
    std::lock_guard<std::mutex> guard(winlayer::Table().lock);
    if (index < 0 || index >= static_cast<int>(list->images.size())) return FALSE;
    // A private copy lets the drawing run without the lock while other threads change the list.
    pixels = list->images[index];
  }
  cairo_t* cr = winlayer::BeginDcCairo(hdc);
  if (!cr) return FALSE;
  cairo_save(cr);
  // The background is filled first, so it shows through the transparent pixels. ILD_BLEND50 below
  // halves only the image, not this fill.
  if (!(style & ILD_TRANSPARENT) && list->background != CLR_NONE) {
    winlayer::gdi::SetSourceColor(cr, list->background);
    cairo_rectangle(cr, x, y, list->cx, list->cy);
    cairo_fill(cr);
  }
  cairo_surface_t* surface = winlayer::SurfaceOver(pixels, list->cx, list->cy);
  cairo_set_source_surface(cr, surface, x, y);
  if (style & ILD_BLEND50) cairo_paint_with_alpha(cr, 0.5);
  else cairo_paint(cr);
  // Restoring drops the context's hold on the surface, which uses the memory of the local pixels.
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  winlayer::EndDcCairo(hdc, cr);
  return TRUE;
}

BOOL ImageList_GetImageInfo(HIMAGELIST handle, int index, IMAGEINFO* info) {
  auto list = Find(handle);
  if (!list || !info) return FALSE;
  std::lock_guard<std::mutex> guard(winlayer::Table().lock);
  int count = static_cast<int>(list->images.size());
  if (index < 0 || index >= count) return FALSE;
  // Built once for all images and reused by later calls until the list changes.
  if (!list->strip) {
    // Transparent pixels show as black in the strip, as a masked list's image bitmap does.
    std::vector<uint32_t> strip(static_cast<size_t>(list->cx) * count * list->cy, 0xFF000000u);
    // With cx = 16 and three images, pixel (2, 1) of image 1 lands at 1 * 48 + 16 + 2 = 66.
    // Because colours are premultiplied, forcing alpha to 0xFF equals blending over black:
    // 0x80800000 becomes 0xFF800000.
    for (int i = 0; i < count; ++i)
      for (int y = 0; y < list->cy; ++y)
        for (int x = 0; x < list->cx; ++x)
          strip[static_cast<size_t>(y) * list->cx * count + i * list->cx + x] =
              list->images[i][static_cast<size_t>(y) * list->cx + x] | 0xFF000000u;
    cairo_surface_t* surface = winlayer::SurfaceOver(strip, list->cx * count, list->cy);
    list->strip = winlayer::CreateBitmapFromSurface(surface);
    cairo_surface_destroy(surface);
  }
  // The list still owns this bitmap, so the caller must not delete it.
  info->hbmImage = list->strip;
  info->hbmMask = nullptr;
  info->Unused1 = info->Unused2 = 0;
  // Marks the image's cell in the strip: index 1 with cx = 16 covers x from 16 up to, but not
  // including, 32.
  info->rcImage = RECT{index * list->cx, 0, (index + 1) * list->cx, list->cy};
  return TRUE;
}
