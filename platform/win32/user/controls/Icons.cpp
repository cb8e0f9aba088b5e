// Icons and cursors: a table of pictures behind HICON / HCURSOR, the registered bitmap and icon
// resources of the program, and the current cursor.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>

#include "WinCursors.h"
#include "WinGdi.h"
#include "winlayer/Painting.h"

#include <cairo.h>

namespace winlayer {
namespace {

// Keeps pictures for icons and cursors in one mutex-guarded table and draws them with cairo. Art
// registered as character rows or drawn here as a system picture becomes premultiplied pixels;
// AddIcon stores these under a new number, and that number is the handle callers get. Later calls
// look the handle up again, and drawing works on a copy of the pixels taken under the lock. The
// mutex is not recursive, so loaders release it before they call AddIcon or each other. Stock
// pictures are made on first request, cached and shared, while pictures loaded from registered
// resources get a fresh handle per load.
struct IconEntry {
  IconPixels pixels;
  bool stock = false;
};

// One lock guards all the fields. Handles come from a counter that only goes up, so the number of
// a destroyed icon is not given out again and a stale handle fails its lookup.
struct ResourceTables {
  std::mutex lock;
  std::unordered_map<uintptr_t, IconEntry> icons;
  uintptr_t nextIcon = 0x70000;
  std::map<std::string, PixelArt> bitmaps;
  std::map<std::string, std::pair<PixelArt, POINT>> iconResources;
  std::map<std::string, HICON> stock;
  std::map<std::string, bool> missingStock;
  HCURSOR current = nullptr;
};

// Allocated once and never deleted, so destructors that run at program exit can still use the
// table.
ResourceTables& Tables() {
  static auto* tables = new ResourceTables;
  return *tables;
}

// Resources are keyed by "#<number>" or by their upper-cased name.
std::string ResourceKey(LPCSTR name) {
  // A number and its "#" spelling give the same key: resource 101 and the string "#101" both
  // become "#101", while "app" becomes "APP". Registration and loading both go through here, which
  // makes name lookups ignore case.
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(static_cast<unsigned>(reinterpret_cast<uintptr_t>(name)));
  std::string key = name ? name : "";
  if (!key.empty() && key[0] == '#') return key;
  std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return key;
}

// Cairo's ARGB32 format wants colour channels already multiplied by alpha. Adding 127 before the
// division rounds to nearest: 0x80FF0000 has a = 128, red becomes (255 * 128 + 127) / 255 = 128,
// and the result is 0x80800000. No channel can end up above alpha.
uint32_t Premultiply(uint32_t argb) {
  uint32_t a = argb >> 24;
  if (a == 255) return argb;
  auto channel = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (channel((argb >> 16) & 0xFF) << 16) | (channel((argb >> 8) & 0xFF) << 8) | channel(argb & 0xFF);
}

// Turns character rows into pixels. The longest row sets the width; shorter rows, and characters
// without a palette entry, keep the 0 they were filled with and so stay transparent.
IconPixels PixelsOf(const PixelArt& art) {
  IconPixels pixels;
  pixels.height = static_cast<int>(art.rows.size());
  for (const auto& row : art.rows) pixels.width = std::max(pixels.width, static_cast<int>(row.size()));
  pixels.argb.assign(static_cast<size_t>(pixels.width) * pixels.height, 0);
  for (int y = 0; y < pixels.height; ++y) {
    const std::string& row = art.rows[y];
    for (int x = 0; x < static_cast<int>(row.size()); ++x) {
      for (const auto& [c, argb] : art.palette) {
        if (c == row[x]) {
          pixels.argb[static_cast<size_t>(y) * pixels.width + x] = Premultiply(argb);
          // The first palette entry for a character wins, so a later duplicate has no effect.
          break;
        }
      }
    }
  }
  return pixels;
}

// Takes the table lock itself, so a caller must not hold it. The stock flag decides whether
// DestroyIcon may remove the entry and whether LiveIconCount counts it.
HICON AddIcon(IconPixels pixels, bool stock) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  uintptr_t key = t.nextIcon++;
  t.icons[key] = IconEntry{std::move(pixels), stock};
  return reinterpret_cast<HICON>(key);
}

// The system's cursors: small arrow, I-beam and hand shapes.
PixelArt StockCursorArt(const std::string& key) {
  // The art uses '#' for black and '.' for white; the space is not in the palette and therefore
  // comes out transparent. Of the seven keys LoadCursorA lets through, five have no shape of their
  // own and get the arrow from the last branch.
  PixelArt art;
  art.palette = {{'#', 0xFF000000u}, {'.', 0xFFFFFFFFu}};
  if (key == "#32649") {
    art.rows = {"     ##         ", "    #..#        ", "    #..#        ", "    #..#        ",
                "    #..###      ", "    #..#..##    ", "    #..#..#.##  ", " ## #..#..#.#.# ",
                "#..##........# ", "#...#........# ", " #...........# ", "  #..........# ",
                "  #.........#  ", "   #........#  ", "    #......#   ", "    ########   "};
  } else if (key == "#32513") {
    art.rows = {"###.###", "...#...", "...#...", "...#...", "...#...", "...#...", "...#...", "...#...",
                "...#...", "...#...", "...#...", "...#...", "###.###"};
  } else {
    art.rows = {"#          ", "##         ", "#.#        ", "#..#       ", "#...#      ", "#....#     ",
                "#.....#    ", "#......#   ", "#.......#  ", "#........# ", "#.....#####", "#..#..#    ",
                "#.# #..#   ", "##  #..#   ", "#    #..#  ", "     #..#  ", "      ##   "};
  }
  return art;
}

// The system's icons of message boxes, 32 x 32: drawn once with cairo (antialiased, like the
// original platform's), held as premultiplied ARGB as every icon is.
IconPixels StockIconPixels(const std::string& key) {
  const int size = 32;
  // A new cairo image surface starts fully transparent, so whatever the shapes below leave
  // uncovered stays see-through.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(surface);
  // Paints a filled circle of radius 14.5 in a colour darkened to 60 percent, then one of radius
  // 13.5 in the full colour, which leaves a darker rim one pixel wide.
  auto disc = [&](double r, double g, double b) {
    cairo_arc(cr, 16, 16, 14.5, 0, 2 * 3.14159265358979);
    cairo_set_source_rgb(cr, r * 0.6, g * 0.6, b * 0.6);
    cairo_fill_preserve(cr);
    // Drops the first circle, which cairo_fill_preserve kept; otherwise the next arc would be
    // joined to it.
    cairo_new_path(cr);
    cairo_arc(cr, 16, 16, 13.5, 0, 2 * 3.14159265358979);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_fill(cr);
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  if (key == "#32514") {  // question: a white question mark on blue
    disc(0.20, 0.45, 0.85);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3.6);
    // The hook runs from the left over the top to the lower right, about 228 degrees since y
    // points down. The line then continues from the end of the arc to form the stem.
    cairo_arc(cr, 16, 12, 5, 3.5, 6.28 + 1.2);
    cairo_line_to(cr, 16, 18.5);
    cairo_stroke(cr);
    // An end angle of 6.3 is just over a full turn, so the dot closes.
    cairo_arc(cr, 16, 23.5, 2.2, 0, 6.3);
    cairo_fill(cr);
  } else if (key == "#32516") {  // information: a white "i" on blue
    disc(0.20, 0.45, 0.85);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_arc(cr, 16, 9, 2.4, 0, 6.3);
    cairo_fill(cr);
    cairo_rectangle(cr, 14, 13, 4, 12);
    cairo_fill(cr);
  } else if (key == "#32515") {  // warning: a black "!" on a yellow triangle
    // Two nested triangles: the dark outer one shows only as a border around the yellow inner one.
    cairo_move_to(cr, 16, 2);
    cairo_line_to(cr, 31, 29);
    cairo_line_to(cr, 1, 29);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 0.55, 0.45, 0.0);
    cairo_fill(cr);
    cairo_move_to(cr, 16, 4.5);
    cairo_line_to(cr, 29.3, 28);
    cairo_line_to(cr, 2.7, 28);
    cairo_close_path(cr);
    cairo_set_source_rgb(cr, 1.0, 0.85, 0.1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_set_line_width(cr, 3.4);
    cairo_move_to(cr, 16, 11);
    cairo_line_to(cr, 16, 19.5);
    cairo_stroke(cr);
    cairo_arc(cr, 16, 24, 2, 0, 6.3);
    cairo_fill(cr);
  } else if (key == "#32513") {  // error: a white cross on red
    disc(0.85, 0.12, 0.10);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 3.6);
    cairo_move_to(cr, 10.5, 10.5);
    cairo_line_to(cr, 21.5, 21.5);
    cairo_move_to(cr, 21.5, 10.5);
    cairo_line_to(cr, 10.5, 21.5);
    cairo_stroke(cr);
  } else {  // application: a window with a blue title bar
    // The half-pixel offsets centre the one-pixel outline on whole pixels, so it stays sharp
    // instead of smearing over two. The title bar then starts at 4, 6, just inside that outline.
    cairo_rectangle(cr, 3.5, 5.5, 25, 21);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, 4, 6, 24, 5);
    cairo_set_source_rgb(cr, 0.10, 0.30, 0.70);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  // Cairo may hold back drawing, so the surface must be flushed before its memory is read.
  cairo_surface_flush(surface);
  IconPixels pixels;
  pixels.width = pixels.height = size;
  pixels.argb.resize(static_cast<size_t>(size) * size);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  // Copies row by row because the source advances by cairo's stride, while the target rows are
  // packed at 32 * 4 = 128 bytes.
  for (int y = 0; y < size; ++y) std::memcpy(&pixels.argb[static_cast<size_t>(y) * size], data + y * stride, size * 4);
  cairo_surface_destroy(surface);
  return pixels;
}

bool IsStockIconKey(const std::string& key) {
  return key == "#32512" || key == "#32513" || key == "#32514" || key == "#32515" || key == "#32516";
}

}  // namespace

// Registering the same key again replaces the earlier picture. Bitmaps and icons live in separate
// maps, so one name can serve both.
void RegisterBitmapResource(LPCSTR name, const PixelArt& art) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.bitmaps[ResourceKey(name)] = art;
}

// The hot spot is stored beside the art and reaches the pixels in LoadIconA. Handles loaded
// earlier keep the picture they were made from.
void RegisterIconResource(LPCSTR name, const PixelArt& art, int hotX, int hotY) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.iconResources[ResourceKey(name)] = {art, POINT{hotX, hotY}};
}

// Makes LoadCursorA return null for a system cursor, even one that is already cached, until the
// flag is set back to false. Registered resources loaded with an instance are not affected.
void SetStockCursorMissing(LPCSTR name, bool missing) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  t.missingStock[ResourceKey(name)] = missing;
}

// Copies the pixels out under the lock, so the caller may draw or change them without holding it.
// With a null pixels pointer it only tells whether the handle exists.
bool GetIconPixels(HICON icon, IconPixels* pixels) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == t.icons.end()) return false;
  if (pixels) *pixels = it->second.pixels;
  return true;
}

// Counts handles made by LoadIconA from resources and by CopyIcon that have not been destroyed
// yet.
size_t LiveIconCount() {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  return static_cast<size_t>(std::count_if(t.icons.begin(), t.icons.end(), [](const auto& e) { return !e.second.stock; }));
}

}  // namespace winlayer

using winlayer::Tables;

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  std::string key = winlayer::ResourceKey(name);
  // With an instance, a registered resource is tried first and the system cursors are the
  // fallback. This must happen before the lock is taken, because LoadIconA takes it too.
  if (instance) {
    HICON icon = LoadIconA(instance, name);
    if (icon) return icon;
  }
  auto& t = Tables();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    // A key that was never flagged gets a default false entry here and counts as available. The
    // test comes before the cache lookup so that a cached cursor can be hidden as well.
    if (t.missingStock[key]) return nullptr;
    auto it = t.stock.find(key);
    if (it != t.stock.end()) return it->second;
  }
  if (key != "#32512" && key != "#32513" && key != "#32514" && key != "#32515" && key != "#32646" && key != "#32648" &&
      key != "#32649")
    return nullptr;
  winlayer::IconPixels pixels = winlayer::PixelsOf(winlayer::StockCursorArt(key));
  // Puts the hot spot on the fingertip: the top row of the hand has its first black pixel in
  // column 5.
  if (key == "#32649") pixels.hotSpot = {5, 0};
  HICON cursor = winlayer::AddIcon(std::move(pixels), true);
  std::lock_guard<std::mutex> guard(t.lock);
  // The lock was free while the picture was made, so another thread may have stored the same
  // cursor meanwhile. emplace keeps the first one, and both callers return that handle.
  auto [it, added] = t.stock.emplace(key, cursor);
  return it->second;
}

// Registered art wins over a system icon with the same key. Each load of registered art creates a
// new handle, which the caller releases with DestroyIcon.
HICON LoadIconA(HINSTANCE instance, LPCSTR name) {
  std::string key = winlayer::ResourceKey(name);
  winlayer::PixelArt art;
  POINT hot{0, 0};
  auto& t = Tables();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.iconResources.find(key);
    if (it == t.iconResources.end()) {
      // The system's own icons (IDI_...), shared and never destroyed.
      if (instance || !winlayer::IsStockIconKey(key)) return nullptr;
      // Cursors and icons share this cache, and their numbers overlap: "#32513" is the I-beam as a
      // cursor but the error cross as an icon. The "icon" prefix keeps the two apart.
      auto stock = t.stock.find("icon" + key);
      if (stock != t.stock.end()) return stock->second;
    } else {
      art = it->second.first;
      hot = it->second.second;
    }
  }
  // Empty rows mean that no registered art was copied above, so the system picture has to be drawn
  // now.
  if (!instance && winlayer::IsStockIconKey(key) && art.rows.empty()) {
    HICON icon = winlayer::AddIcon(winlayer::StockIconPixels(key), true);
    std::lock_guard<std::mutex> guard(t.lock);
    auto [it, added] = t.stock.emplace("icon" + key, icon);
    return it->second;
  }
  winlayer::IconPixels pixels = winlayer::PixelsOf(art);
  pixels.hotSpot = hot;
  return winlayer::AddIcon(std::move(pixels), false);
}

// Copies the art out first, so the conversion and the bitmap creation run without the lock. An
// unknown name or art without pixels gives null.
HBITMAP LoadBitmapA(HINSTANCE, LPCSTR name) {
  winlayer::PixelArt art;
  {
    auto& t = Tables();
    std::lock_guard<std::mutex> guard(t.lock);
    auto it = t.bitmaps.find(winlayer::ResourceKey(name));
    if (it == t.bitmaps.end()) return nullptr;
    art = it->second;
  }
  winlayer::IconPixels pixels = winlayer::PixelsOf(art);
  if (pixels.width == 0 || pixels.height == 0) return nullptr;
  // The surface uses the memory of pixels directly, so pixels must stay alive and keep its size
  // until the surface is destroyed.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.argb.data()),
                                                                 CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                                 pixels.width * 4);
  HBITMAP bitmap = winlayer::CreateBitmapFromSurface(surface);
  cairo_surface_destroy(surface);
  return bitmap;
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  // Only bitmaps can come from a file, and the name must then be a real string, not a resource
  // number. The requested width and height are ignored on both paths.
  if (flags & LR_LOADFROMFILE) {
    if (type != IMAGE_BITMAP || !name || IS_INTRESOURCE(name)) return nullptr;
    return winlayer::LoadBitmapFile(name);
  }
  switch (type) {
    case IMAGE_BITMAP: return LoadBitmapA(instance, name);
    case IMAGE_ICON: return LoadIconA(instance, name);
    case IMAGE_CURSOR: return LoadCursorA(instance, name);
    default: return nullptr;
  }
}

// The copy is never stock, so even a copied system icon can be destroyed by its owner.
HICON CopyIcon(HICON icon) {
  winlayer::IconPixels pixels;
  if (!winlayer::GetIconPixels(icon, &pixels)) return nullptr;
  return winlayer::AddIcon(std::move(pixels), false);
}

// For a stock handle this reports success but keeps the picture in the table.
BOOL DestroyIcon(HICON icon) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  auto it = t.icons.find(reinterpret_cast<uintptr_t>(icon));
  if (it == t.icons.end()) return FALSE;
  // Stock pictures are shared by everyone who loaded them.
  if (!it->second.stock) t.icons.erase(it);
  // GetCursor would otherwise go on returning a handle that is gone.
  if (t.current == icon) t.current = nullptr;
  return TRUE;
}

BOOL DestroyCursor(HCURSOR cursor) { return DestroyIcon(cursor); }

// Stores the handle without looking it up; null is accepted and means no cursor. The return value
// lets a caller restore the previous one.
HCURSOR SetCursor(HCURSOR cursor) {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  HCURSOR previous = t.current;
  t.current = cursor;
  return previous;
}

HCURSOR GetCursor() {
  auto& t = Tables();
  std::lock_guard<std::mutex> guard(t.lock);
  return t.current;
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH, UINT) {
  winlayer::IconPixels pixels;
  if (!winlayer::GetIconPixels(icon, &pixels) || pixels.width == 0) return FALSE;
  cairo_t* cr = winlayer::BeginDcCairo(hdc);
  if (!cr) return FALSE;
  cairo_surface_t* surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.argb.data()),
                                                                 CAIRO_FORMAT_ARGB32, pixels.width, pixels.height,
                                                                 pixels.width * 4);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  // Zero or negative sizes mean natural size. A 32 x 32 icon with cx = cy = 16 is scaled by 0.5;
  // since the translation came first, x and y are not scaled.
  if (cx > 0 && cy > 0 && (cx != pixels.width || cy != pixels.height))
    cairo_scale(cr, static_cast<double>(cx) / pixels.width, static_cast<double>(cy) / pixels.height);
  cairo_set_source_surface(cr, surface, 0, 0);
  // Nearest-pixel sampling keeps the edges of small pixel art hard when it is enlarged.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  // Also puts back the earlier source, so the context lets go of the surface before pixels, whose
  // memory it uses, goes out of scope.
  cairo_restore(cr);
  cairo_surface_destroy(surface);
  winlayer::EndDcCairo(hdc, cr);
  return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon) { return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL); }
