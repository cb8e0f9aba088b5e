// GDI objects: the handle table, stock objects, pens, brushes, bitmaps, selection and deletion.
#include <cstring>
#include <unordered_map>

#include "GdiInternal.h"

namespace winlayer::gdi {
namespace {

// Stock objects and system colour brushes have fixed handles outside the counter's range, and
// (HBRUSH)(COLOR_x + 1) stays free for class backgrounds.
constexpr uintptr_t kStockBase = 0x7000;
// Stock handles run from 0x7000 to 0x7013, system brushes from 0x7100 to 0x711E. GetStockObject,
// GetSysColor and GetSysColorBrush below repeat these bases and counts as literals, so change both
// places together.
constexpr uintptr_t kSysBrushBase = 0x7100;
constexpr uintptr_t kDefaultBitmapHandle = 0x7200;
constexpr int kStockCount = 20;
constexpr int kSysColorCount = 31;

// Indexed by system colour number, so the order is fixed: entry 5, COLOR_WINDOW, is white and
// entry 8, COLOR_WINDOWTEXT, is black.
const COLORREF kSysColors[kSysColorCount] = {
    RGB(212, 208, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(212, 208, 200), RGB(128, 128, 128), RGB(10, 36, 106),   RGB(255, 255, 255),
    RGB(212, 208, 200), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(212, 208, 200),
    RGB(255, 255, 255), RGB(64, 64, 64),    RGB(212, 208, 200), RGB(0, 0, 0),       RGB(255, 255, 225),
    RGB(181, 181, 181), RGB(0, 0, 128),     RGB(166, 202, 240), RGB(192, 192, 192), RGB(10, 36, 106),
    RGB(212, 208, 200)};

// Maps handle values to objects. The table holds one shared reference per handle and device
// contexts hold their own, so removing an entry need not destroy the object. Both objects and next
// are touched only with the lock held.
struct ObjectTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<GdiObject>> objects;
  // Starts far above the fixed handles and only moves up, so the handle of a deleted object is not
  // soon given to a new one.
  uintptr_t next = 0x100000;
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable;  // lives to the end: stock objects are used at exit
  return *table;
}

// The mask keeps only the line style and drops cap, join and type bits. Widths below 1 become 1,
// so a pen of width 0 draws as one pixel wide would.
std::shared_ptr<PenObject> MakePen(int style, int width, COLORREF color) {
  auto pen = std::make_shared<PenObject>();
  pen->style = style & PS_STYLE_MASK;
  pen->width = width < 1 ? 1 : width;
  pen->color = color;
  return pen;
}

// Sets only style and colour; callers add the hatch, the pattern or the flags before registering
// the brush.
std::shared_ptr<BrushObject> MakeBrush(int style, COLORREF color) {
  auto brush = std::make_shared<BrushObject>();
  brush->style = style;
  brush->color = color;
  return brush;
}

// Builds one stock object, not yet in the table. Indexes that are no brush, pen or palette go to
// StockFont, and a null from there leaves the index without an entry.
std::shared_ptr<GdiObject> MakeStock(int index) {
  std::shared_ptr<GdiObject> object;
  switch (index) {
    case WHITE_BRUSH: object = MakeBrush(BS_SOLID, RGB(255, 255, 255)); break;
    case LTGRAY_BRUSH: object = MakeBrush(BS_SOLID, RGB(192, 192, 192)); break;
    case GRAY_BRUSH: object = MakeBrush(BS_SOLID, RGB(128, 128, 128)); break;
    case DKGRAY_BRUSH: object = MakeBrush(BS_SOLID, RGB(64, 64, 64)); break;
    case BLACK_BRUSH: object = MakeBrush(BS_SOLID, RGB(0, 0, 0)); break;
    case NULL_BRUSH: object = MakeBrush(BS_NULL, 0); break;
    case WHITE_PEN: object = MakePen(PS_SOLID, 1, RGB(255, 255, 255)); break;
    case BLACK_PEN: object = MakePen(PS_SOLID, 1, RGB(0, 0, 0)); break;
    case NULL_PEN: object = MakePen(PS_NULL, 1, 0); break;
    case DC_BRUSH: {
      auto brush = MakeBrush(BS_SOLID, RGB(255, 255, 255));
      // Sets this brush apart from WHITE_BRUSH, which has the same style and colour.
      brush->dcBrush = true;
      object = brush;
      break;
    }
    case DC_PEN: {
      auto pen = MakePen(PS_SOLID, 1, 0);
      pen->dcPen = true;
      object = pen;
      break;
    }
    case DEFAULT_PALETTE: object = std::make_shared<GdiObject>(Kind::Palette); break;
    default: object = StockFont(index); break;
  }
  // The flag makes DeleteObject leave the object in place.
  if (object) object->stock = true;
  return object;
}

// Runs with the table lock held, so it writes to the map directly; calling RegisterObject or
// FindObject from here would deadlock.
void InitStock(ObjectTable& table) {
  for (int i = 0; i < kStockCount; ++i) {
    if (auto object = MakeStock(i)) table.objects[kStockBase + i] = object;
  }
  for (int i = 0; i < kSysColorCount; ++i) {
    auto brush = MakeBrush(BS_SOLID, kSysColors[i]);
    brush->stock = true;
    table.objects[kSysBrushBase + i] = brush;
  }
  // The 1 x 1 monochrome bitmap behind DefaultBitmapHandle. Being stock, it is exempt from the
  // one-DC rule in SelectObject, so several memory DCs can hold it at once.
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->stock = true;
  bitmap->width = bitmap->height = 1;
  bitmap->bitsPerPixel = 1;
  bitmap->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  table.objects[kDefaultBitmapHandle] = bitmap;
}

// The way to the table for the functions below: the first call fills in the stock objects, and
// other threads wait until that is done. The lock is free again on return, so callers take it
// themselves.
ObjectTable& ReadyTable() {
  static std::once_flag once;
  ObjectTable& table = Table();
  std::call_once(once, [&] {
    std::lock_guard<std::mutex> guard(table.lock);
    InitStock(table);
  });
  return table;
}

}  // namespace

// Gives the object its handle and the table a reference to it. Handles go up in steps of 4:
// 0x100000, 0x100004 and so on. The object should be complete by now, since other threads can find
// it once the lock is released.
HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object) {
  ObjectTable& table = ReadyTable();
  std::lock_guard<std::mutex> guard(table.lock);
  uintptr_t key = table.next;
  table.next += 4;
  table.objects[key] = std::move(object);
  return reinterpret_cast<HGDIOBJ>(key);
}

// Returns a shared reference taken under the lock, so the object stays alive for the caller even
// if another thread deletes the handle right afterwards. An unknown handle gives null.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle) {
  ObjectTable& table = ReadyTable();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == table.objects.end() ? nullptr : it->second;
}

std::shared_ptr<BrushObject> FindBrush(HBRUSH brush) {
  auto value = reinterpret_cast<uintptr_t>(brush);
  // Class backgrounds pass a colour number plus one in place of a handle: COLOR_WINDOW + 1 is 6,
  // which maps to 0x7105. Zero is left out and falls through to the normal lookup.
  if (value >= 1 && value <= kSysColorCount) {
    return FindObjectAs<BrushObject>(reinterpret_cast<HGDIOBJ>(kSysBrushBase + value - 1), Kind::Brush);
  }
  return FindObjectAs<BrushObject>(brush, Kind::Brush);
}

// Each handle is stored with the object it names, and SelectObject keeps the pairs in step. The
// handle is what callers get back; the pointer keeps the object alive. The bitmap is not set here.
void InitDefaultObjects(DcState& state) {
  state.penHandle = GetStockObject(BLACK_PEN);
  state.pen = FindObjectAs<PenObject>(state.penHandle, Kind::Pen);
  state.brushHandle = GetStockObject(WHITE_BRUSH);
  state.brush = FindObjectAs<BrushObject>(state.brushHandle, Kind::Brush);
  state.fontHandle = GetStockObject(SYSTEM_FONT);
  state.font = FindObjectAs<FontObject>(state.fontHandle, Kind::Font);
}

HBITMAP DefaultBitmapHandle() { return reinterpret_cast<HBITMAP>(kDefaultBitmapHandle); }

// Runs when the last reference goes, whether that was the table's or a DC's. The pointer that
// CreateDIBSection gave out dies here too. The bits come from calloc, hence free.
BitmapObject::~BitmapObject() {
  if (surface) cairo_surface_destroy(surface);
  free(dibBits);
}

// DIB sections keep their pixels in the caller's layout; the surface is brought in step before
// each use and the caller's bits after it.
void BitmapObject::PullFromDib() {
  // Ordinary bitmaps have no dibBits, so callers may call this on any bitmap.
  if (!dibBits || !surface) return;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    // Surface rows run top-down. For a bottom-up section of 3 rows, y = 0 reads row 2 of the
    // caller's bits.
    const unsigned char* src = static_cast<unsigned char*>(dibBits) + size_t(dibTopDown ? y : height - 1 - y) * dibStride;
    uint32_t* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      dst[x] = ReadDibPixel(src, x, bitsPerPixel, dibPalette.data(), int(dibPalette.size()));
    }
  }
  // The pixels were changed behind cairo's back, so it must be told before it uses the surface
  // again.
  cairo_surface_mark_dirty(surface);
}

void BitmapObject::PushToDib() {
  // Sections of 1, 4 or 8 bits are not written back, as a surface pixel is a colour and not a
  // palette index. Their bits stay as the caller left them.
  if (!dibBits || !surface || bitsPerPixel < 24) return;
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < height; ++y) {
    unsigned char* dst = static_cast<unsigned char*>(dibBits) + size_t(dibTopDown ? y : height - 1 - y) * dibStride;
    const uint32_t* src = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
    for (int x = 0; x < width; ++x) {
      uint32_t pixel = src[x];
      // 3 or 4 bytes per pixel: at 24 bits, pixel 5 starts at byte 15. Bytes are stored blue,
      // green, red.
      unsigned char* out = dst + x * (bitsPerPixel / 8);
      out[0] = pixel & 0xFF;
      out[1] = (pixel >> 8) & 0xFF;
      out[2] = (pixel >> 16) & 0xFF;
      // The surface has no alpha to give, so a value the caller kept in this byte is lost after a
      // push.
      if (bitsPerPixel == 32) out[3] = 0;
    }
  }
}

// The surface is RGB24 at each depth; bitsPerPixel is only recorded, for GetObjectA and the DIB
// conversions. Sides must be 1 to 32767. The result has no handle until RegisterObject is called.
std::shared_ptr<BitmapObject> NewBitmap(int width, int height, int bitsPerPixel) {
  if (width <= 0 || height <= 0 || width > 32767 || height > 32767) return nullptr;
  auto bitmap = std::make_shared<BitmapObject>();
  bitmap->surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  // Dropping the bitmap runs its destructor, which destroys the failed surface.
  if (cairo_surface_status(bitmap->surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  bitmap->width = width;
  bitmap->height = height;
  bitmap->bitsPerPixel = bitsPerPixel;
  return bitmap;
}

}  // namespace winlayer::gdi

using namespace winlayer::gdi;

// Returns the fixed handle and creates nothing, so repeated calls give the same value. An index
// with no object in the table gives null.
HGDIOBJ GetStockObject(int index) {
  if (index < 0 || index >= 20) return nullptr;
  auto handle = reinterpret_cast<HGDIOBJ>(0x7000 + uintptr_t(index));
  return FindObject(handle) ? handle : nullptr;
}

// Out-of-range indexes give 0, which is also black, so the result alone does not show an error.
DWORD GetSysColor(int index) {
  if (index < 0 || index >= 31) return 0;
  return kSysColors[index];
}

// Looks the brush up by the colour-plus-one form but returns the real handle: index 5 is checked
// as 6 and returned as 0x7105. The brush is stock, so deleting it has no effect.
HBRUSH GetSysColorBrush(int index) {
  if (index < 0 || index >= 31) return nullptr;
  return FindBrush(reinterpret_cast<HBRUSH>(uintptr_t(index) + 1)) ? reinterpret_cast<HBRUSH>(0x7100 + uintptr_t(index))
                                                                    : nullptr;
}

HPEN CreatePen(int style, int width, COLORREF color) {
  return static_cast<HPEN>(RegisterObject(MakePen(style, width, color)));
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  // The width is a point, of which only x is used.
  return CreatePen(int(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

HBRUSH CreateSolidBrush(COLORREF color) { return static_cast<HBRUSH>(RegisterObject(MakeBrush(BS_SOLID, color))); }

HBRUSH CreateHatchBrush(int hatch, COLORREF color) {
  // The hatch styles are consecutive numbers, so a range test covers them.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  auto brush = MakeBrush(BS_HATCHED, color);
  brush->hatch = hatch;
  return static_cast<HBRUSH>(RegisterObject(brush));
}

// Copies the bitmap into a new 32-bit one that the brush holds by shared reference. That copy has
// no handle of its own and goes away with the brush.
HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  auto source = FindObjectAs<BitmapObject>(bitmap, Kind::Bitmap);
  if (!source) return nullptr;
  // The brush keeps its own copy, so the bitmap may be deleted afterwards.
  auto copy = NewBitmap(source->width, source->height, 32);
  if (!copy) return nullptr;
  // The caller may have written to a DIB section's bits since the last drawing, so the surface is
  // refreshed before it is copied.
  source->PullFromDib();
  cairo_t* cr = cairo_create(copy->surface);
  cairo_set_source_surface(cr, source->surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  auto brush = MakeBrush(BS_PATTERN, 0);
  brush->pattern = copy;
  return static_cast<HBRUSH>(RegisterObject(brush));
}

// The style decides how lbHatch is read: a hatch number for BS_HATCHED, a bitmap handle for
// BS_PATTERN. Other styles than the four here give null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return nullptr;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: return static_cast<HBRUSH>(RegisterObject(MakeBrush(BS_NULL, 0)));
    case BS_HATCHED: return CreateHatchBrush(int(brush->lbHatch), brush->lbColor);
    case BS_PATTERN: return CreatePatternBrush(reinterpret_cast<HBITMAP>(brush->lbHatch));
    default: return nullptr;
  }
}

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
  // The DC only has to exist; the bitmap is 32-bit whatever the DC holds.
  if (!FindDc(hdc)) return nullptr;
  // A window with an empty client area still double-buffers: it gets a 1 x 1 bitmap.
  if ((width == 0 && height >= 0) || (height == 0 && width >= 0)) width = height = 1;
  auto bitmap = NewBitmap(width, height, 32);
  // Negative sizes reach NewBitmap unchanged and are refused there: 0 x 50 becomes 1 x 1, but 0 x
  // -5 gives null.
  return bitmap ? static_cast<HBITMAP>(RegisterObject(bitmap)) : nullptr;
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  // Depths of 24 and up are recorded as 32, while the rows in bits are still read at the depth the
  // caller passed.
  auto bitmap = NewBitmap(width, height, bitsPerPixel >= 24 ? 32 : int(bitsPerPixel));
  if (!bitmap) return nullptr;
  if (bits) {
    // Device-dependent rows are top-down and WORD-aligned; monochrome 1 is white.
    unsigned char* data = cairo_image_surface_get_data(bitmap->surface);
    int stride = cairo_image_surface_get_stride(bitmap->surface);
    // Rounded up to 2 bytes: 10 monochrome pixels take 2 bytes, 17 take 4, and 3 pixels at 24 bits
    // take 10.
    int rowBytes = ((width * int(bitsPerPixel) + 15) / 16) * 2;
    const unsigned char* src = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < height; ++y) {
      uint32_t* dst = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
      const unsigned char* row = src + size_t(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 1) {
          // The leftmost pixel is the highest bit: x = 9 is bit 6 of the second byte.
          dst[x] = (row[x / 8] >> (7 - x % 8)) & 1 ? 0xFFFFFFFFu : 0xFF000000u;
        } else if (bitsPerPixel == 32) {
          dst[x] = row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) | 0xFF000000u;
        } else if (bitsPerPixel == 24) {
          dst[x] = row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16) | 0xFF000000u;
        }
      }
    }
    cairo_surface_mark_dirty(bitmap->surface);
  }
  return static_cast<HBITMAP>(RegisterObject(bitmap));
}

// Creates a bitmap whose pixels the caller can also reach through a plain pointer. The caller's
// layout lives in dibBits and the drawing copy in the surface; PullFromDib and PushToDib carry
// changes between them.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD offset) {
  // Cleared first, so the caller sees null on each of the failures below.
  if (bits) *bits = nullptr;
  if (!info || section) return nullptr;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  int bpp = header.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return nullptr;
  if (header.biCompression != BI_RGB && !(header.biCompression == BI_BITFIELDS && bpp == 32)) return nullptr;
  int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  // This also refuses a zero or negative width and sides over 32767, which keeps the stride
  // computed below within an int.
  auto bitmap = NewBitmap(header.biWidth, height, bpp);
  if (!bitmap) return nullptr;
  bitmap->dibTopDown = header.biHeight < 0;
  // DIB rows are padded to 4 bytes: 10 pixels at 1 bit take 4 bytes, not the 2 of a
  // device-dependent row.
  bitmap->dibStride = ((header.biWidth * bpp + 31) / 32) * 4;
  bitmap->dibBits = calloc(size_t(bitmap->dibStride) * height, 1);
  if (!bitmap->dibBits) return nullptr;
  // The colours are copied, since info belongs to the caller. With another usage the table does
  // not hold RGB colours, and the palette stays empty.
  if (bpp <= 8 && usage == DIB_RGB_COLORS) {
    int colors = header.biClrUsed ? int(header.biClrUsed) : 1 << bpp;
    if (colors > 1 << bpp) colors = 1 << bpp;
    bitmap->dibPalette.assign(info->bmiColors, info->bmiColors + colors);
  }
  // Brings the surface in line with the zeroed bits, which in a paletted section stand for entry 0
  // and not necessarily for black.
  bitmap->PullFromDib();
  // The bitmap keeps ownership of this memory; the caller must not free it.
  if (bits) *bits = bitmap->dibBits;
  return static_cast<HBITMAP>(RegisterObject(bitmap));
}

BOOL DeleteObject(HGDIOBJ object) {
  ObjectTable& table = ReadyTable();
  std::shared_ptr<GdiObject> doomed;  // released outside the lock
  // Declared after doomed and so destroyed before it: the lock is released first, and only then
  // can the object's destructor run.
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.objects.find(reinterpret_cast<uintptr_t>(object));
  if (it == table.objects.end()) return FALSE;
  // Deleting a stock object reports success but leaves it in the table, so its handle stays valid.
  if (it->second->stock) return TRUE;
  // A DC that still has the object selected keeps it alive until it lets go.
  doomed = std::move(it->second);
  table.objects.erase(it);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  // Device contexts are not in the object table, so they are looked up separately.
  if (auto dc = FindDc(static_cast<HDC>(object))) {
    return dc->type == DeviceContext::Type::Memory ? OBJ_MEMDC : OBJ_DC;
  }
  auto found = FindObject(object);
  if (!found) return 0;
  switch (found->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Region: return OBJ_REGION;
    case Kind::Palette: return OBJ_PAL;
  }
  return 0;
}

// Copies the object's description into the buffer and returns the number of bytes copied, or 0 for
// an unknown handle. Regions and palettes also give 0.
int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  auto found = FindObject(object);
  if (!found) return 0;
  auto give = [&](const void* data, int needed) {
    // Without a buffer the caller learns the size needed. With one, the copy is cut to size: 8
    // gives the first 8 bytes and returns 8, and zero or less returns 0.
    if (!buffer) return needed;
    int n = size < needed ? size : needed;
    if (n <= 0) return 0;
    memcpy(buffer, data, size_t(n));
    return n;
  };
  switch (found->kind) {
    case Kind::Pen: {
      auto& pen = static_cast<PenObject&>(*found);
      LOGPEN log{UINT(pen.style), {pen.width, 0}, pen.color};
      return give(&log, sizeof log);
    }
    case Kind::Brush: {
      auto& brush = static_cast<BrushObject&>(*found);
      LOGBRUSH log{UINT(brush.style), brush.color, ULONG_PTR(brush.hatch)};
      return give(&log, sizeof log);
    }
    case Kind::Font: return give(&static_cast<FontObject&>(*found).log, sizeof(LOGFONTA));
    case Kind::Bitmap: {
      auto& bitmap = static_cast<BitmapObject&>(*found);
      BITMAP log{};
      log.bmWidth = bitmap.width;
      log.bmHeight = bitmap.height;
      log.bmPlanes = 1;
      log.bmBitsPixel = WORD(bitmap.bitsPerPixel);
      // A DIB section reports its 4-byte aligned stride, other bitmaps the 2-byte aligned row: at
      // 1 bit and width 10 that is 4 against 2.
      log.bmWidthBytes = bitmap.dibBits ? bitmap.dibStride : ((bitmap.width * bitmap.bitsPerPixel + 15) / 16) * 2;
      // Null for bitmaps that are not DIB sections, which lets callers tell the two apart.
      log.bmBits = bitmap.dibBits;
      return give(&log, sizeof log);
    }
    default: return 0;
  }
}

// Returns the handles as SelectObject stored them. Such a handle may already be deleted, since the
// DC keeps the object itself alive by its pointer.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  switch (type) {
    case OBJ_PEN: return dc->state.penHandle;
    case OBJ_BRUSH: return dc->state.brushHandle;
    case OBJ_FONT: return dc->state.fontHandle;
    case OBJ_BITMAP: return dc->state.bitmapHandle;
    // SelectObject does not store a palette, so the answer is the stock one.
    case OBJ_PAL: return GetStockObject(DEFAULT_PALETTE);
    default: return nullptr;
  }
}

// Puts the object into the DC and returns the handle it replaces, which callers keep to restore
// later. The DC takes a shared reference, so the object outlives a DeleteObject on its handle. An
// unknown DC or object changes nothing and gives null.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
  auto dc = FindDc(hdc);
  auto found = FindObject(object);
  if (!dc || !found) return nullptr;
  DcState& state = dc->state;
  HGDIOBJ previous = nullptr;
  switch (found->kind) {
    case Kind::Pen:
      previous = state.penHandle;
      state.pen = std::static_pointer_cast<PenObject>(found);
      state.penHandle = object;
      return previous;
    case Kind::Brush:
      previous = state.brushHandle;
      state.brush = std::static_pointer_cast<BrushObject>(found);
      state.brushHandle = object;
      return previous;
    case Kind::Font:
      previous = state.fontHandle;
      state.font = std::static_pointer_cast<FontObject>(found);
      state.fontHandle = object;
      return previous;
    case Kind::Bitmap: {
      // Bitmaps go only into memory DCs; other kinds of DC keep what they have.
      if (dc->type != DeviceContext::Type::Memory) return nullptr;
      auto bitmap = std::static_pointer_cast<BitmapObject>(found);
      // A bitmap can be selected into one memory DC at a time.
      if (!bitmap->stock && bitmap->selectedInto && bitmap->selectedInto != hdc) return nullptr;
      previous = state.bitmapHandle;
      // The old bitmap is released before the new one is marked. When the same bitmap is selected
      // again, the reverse order would leave it marked as free while the DC still holds it.
      if (state.bitmap && !state.bitmap->stock) state.bitmap->selectedInto = nullptr;
      state.bitmap = bitmap;
      state.bitmapHandle = object;
      if (!bitmap->stock) bitmap->selectedInto = hdc;
      return previous;
    }
    case Kind::Region:
      // For a region the result is the code from SelectClipRgn and not a previous handle, so it
      // must not be selected back.
      return reinterpret_cast<HGDIOBJ>(intptr_t(SelectClipRgn(hdc, static_cast<HRGN>(object))));
    // Accepted without effect on the DC; the palette's own handle comes back as a non-null result.
    case Kind::Palette: return object;
  }
  return nullptr;
}
