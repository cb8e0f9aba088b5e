// Shared state of the GDI module: the object and device-context tables and the drawing scope.
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../include/WinGdi.h"
#include "../include/WinUser.h"

namespace winlayer::gdi {

// An owned cairo region with value semantics; null means "no restriction".
class Region {
 public:
  Region() = default;
  explicit Region(cairo_region_t* owned) : region_(owned) {}
  explicit Region(const RECT& rect);
  Region(const Region& other) : region_(other.region_ ? cairo_region_copy(other.region_) : nullptr) {}
  Region& operator=(const Region& other);
  Region(Region&& other) noexcept : region_(other.region_) { other.region_ = nullptr; }
  Region& operator=(Region&& other) noexcept;
  ~Region() { Reset(); }
  void Reset();
  cairo_region_t* get() const { return region_; }
  explicit operator bool() const { return region_ != nullptr; }

 private:
  cairo_region_t* region_ = nullptr;
};

enum class Kind { Pen, Brush, Font, Bitmap, Region, Palette };

struct GdiObject {
  explicit GdiObject(Kind k) : kind(k) {}
  virtual ~GdiObject() = default;
  Kind kind;
  bool stock = false;
};

struct PenObject : GdiObject {
  PenObject() : GdiObject(Kind::Pen) {}
  int style = PS_SOLID;
  int width = 1;
  COLORREF color = 0;
  bool dcPen = false;  // DC_PEN: takes the DC's pen colour
};

struct BitmapObject;

struct BrushObject : GdiObject {
  BrushObject() : GdiObject(Kind::Brush) {}
  int style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  std::shared_ptr<BitmapObject> pattern;
  bool dcBrush = false;  // DC_BRUSH: takes the DC's brush colour
};

struct FontObject : GdiObject {
  FontObject() : GdiObject(Kind::Font) {}
  ~FontObject() override;
  LOGFONTA log{};
  PangoFontDescription* description = nullptr;
  // What tells this font's layouts apart from others' (description, quality, underline,
  // strike-out), made with the font: DrawText's layout cache keys on it.
  std::string layoutKey;
};

struct BitmapObject : GdiObject {
  BitmapObject() : GdiObject(Kind::Bitmap) {}
  ~BitmapObject() override;
  cairo_surface_t* surface = nullptr;  // RGB24, or ARGB32 for 32-bit DIB sections
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
  HDC selectedInto = nullptr;
  // DIB section: the caller's view of the pixels, kept in step with the surface around each use.
  void* dibBits = nullptr;
  int dibStride = 0;
  bool dibTopDown = false;
  std::vector<RGBQUAD> dibPalette;
  void PullFromDib();
  void PushToDib();
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(Kind::Region) {}
  Region region;  // never null
};

// Attributes that SaveDC keeps.
struct DcState {
  std::shared_ptr<PenObject> pen;
  std::shared_ptr<BrushObject> brush;
  std::shared_ptr<FontObject> font;
  std::shared_ptr<BitmapObject> bitmap;  // memory DCs
  HGDIOBJ penHandle = nullptr;
  HGDIOBJ brushHandle = nullptr;
  HGDIOBJ fontHandle = nullptr;
  HGDIOBJ bitmapHandle = nullptr;
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  UINT textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFillMode = ALTERNATE;
  int mapMode = MM_TEXT;
  COLORREF dcBrushColor = RGB(255, 255, 255);
  COLORREF dcPenColor = RGB(0, 0, 0);
  POINT viewportOrg{};
  POINT windowOrg{};
  POINT position{};
  POINT brushOrg{};
  Region clip;  // device units relative to the DC origin; null: none
};

struct WindowSurfaceState;

struct DeviceContext {
  enum class Type { Memory, Window, Info };
  Type type = Type::Memory;
  HDC handle = nullptr;
  HWND window = nullptr;
  bool paintDc = false;  // from BeginPaint
  std::shared_ptr<WindowSurfaceState> windowSurface;
  cairo_surface_t* scratch = nullptr;  // Info DCs draw here and the result is dropped
  POINT origin{};   // the DC's device origin in its surface
  Region visible;   // surface coordinates; null: the whole surface
  DcState state;
  std::vector<DcState> saved;
  ~DeviceContext();
};

struct WindowSurfaceState {
  ~WindowSurfaceState();
  std::mutex lock;
  cairo_surface_t* surface = nullptr;
  int width = 0;
  int height = 0;
};

// Object table.
HGDIOBJ RegisterObject(std::shared_ptr<GdiObject> object);
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> FindObjectAs(HGDIOBJ handle, Kind kind) {
  auto object = FindObject(handle);
  return object && object->kind == kind ? std::static_pointer_cast<T>(object) : nullptr;
}
std::shared_ptr<BrushObject> FindBrush(HBRUSH brush);  // also (HBRUSH)(COLOR_x + 1)
std::shared_ptr<FontObject> StockFont(int index);
HBITMAP DefaultBitmapHandle();
// A colour bitmap (an RGB24 surface, initially black); null for a bad size.
std::shared_ptr<BitmapObject> NewBitmap(int width, int height, int bitsPerPixel);

// DC table.
HDC RegisterDc(std::shared_ptr<DeviceContext> dc);
std::shared_ptr<DeviceContext> FindDc(HDC hdc);
void UnregisterDc(HDC hdc);
void InitDefaultObjects(DcState& state);

// One drawing operation on a DC: the target surface, its clip and the logical-to-surface offset.
// The cairo context is translated into logical coordinates and clipped; antialiasing is off.
class Canvas {
 public:
  // What the canvas is for: drawing through cairo, or only reading and writing pixels (no cairo
  // context is made: cr() is null).
  enum class Use { Draw, Pixels };
  explicit Canvas(HDC hdc, Use use = Use::Draw);
  explicit Canvas(const std::shared_ptr<DeviceContext>& dc);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  bool ok() const { return opened_; }
  cairo_t* cr() const { return cr_; }
  DeviceContext& dc() const { return *dc_; }
  const DcState& state() const { return dc_->state; }
  cairo_surface_t* surface() const { return surface_; }
  int offsetX() const { return offsetX_; }  // logical x + offsetX = surface x
  int offsetY() const { return offsetY_; }
  const Region& clip() const { return clip_; }  // surface coordinates, never null when ok
  // Pixel access for raster operations (flushes the surface; MarkDirty after writing).
  unsigned char* Data();
  int Stride() const;
  void MarkDirty();

 private:
  void Open(Use use);
  std::shared_ptr<DeviceContext> dc_;
  bool opened_ = false;
  cairo_surface_t* surface_ = nullptr;
  std::shared_ptr<BitmapObject> bitmap_;
  cairo_t* cr_ = nullptr;
  int offsetX_ = 0;
  int offsetY_ = 0;
  Region clip_;
};

// Surface-coordinate clip of a DC, and the offset from its logical to surface coordinates.
Region EffectiveClip(const DeviceContext& dc, cairo_surface_t* surface);
cairo_surface_t* TargetSurface(const DeviceContext& dc);

void SetSourceColor(cairo_t* cr, COLORREF color);
// Sets the brush as the source; false for a null brush.
bool SetSourceBrush(cairo_t* cr, const DcState& state, const BrushObject& brush);

// Text layout with a font, in the classic options (grey antialiasing, no hinting of metrics).
PangoLayout* CreateLayout(cairo_t* cr, const FontObject* font);
cairo_t* MeasureContext();  // per-thread
const FontObject& CurrentFont(const DcState& state);

// One pixel of a DIB row (1, 4, 8, 24 or 32 bits; 16 as 5-5-5) as an opaque xRGB value.
inline uint32_t ReadDibPixel(const unsigned char* row, int x, int bitsPerPixel, const RGBQUAD* palette,
                             int paletteSize) {
  switch (bitsPerPixel) {
    case 32: return row[x * 4] | (row[x * 4 + 1] << 8) | (row[x * 4 + 2] << 16) | 0xFF000000u;
    case 24: return row[x * 3] | (row[x * 3 + 1] << 8) | (row[x * 3 + 2] << 16) | 0xFF000000u;
    case 16: {
      unsigned value = row[x * 2] | (row[x * 2 + 1] << 8);
      unsigned r = (value >> 10) & 31, g = (value >> 5) & 31, b = value & 31;
      return ((r * 255 / 31) << 16) | ((g * 255 / 31) << 8) | (b * 255 / 31) | 0xFF000000u;
    }
    default: break;
  }
  int index = bitsPerPixel == 8   ? row[x]
              : bitsPerPixel == 4 ? (row[x / 2] >> ((1 - x % 2) * 4)) & 15
                                  : (row[x / 8] >> (7 - x % 8)) & 1;
  if (!palette || index >= paletteSize) return 0xFF000000u;
  const RGBQUAD& q = palette[index];
  return q.rgbBlue | (q.rgbGreen << 8) | (q.rgbRed << 16) | 0xFF000000u;
}

inline uint32_t ToPixel(COLORREF color) {
  return 0xFF000000u | (uint32_t(GetRValue(color)) << 16) | (uint32_t(GetGValue(color)) << 8) | GetBValue(color);
}
inline COLORREF FromPixel(uint32_t pixel) {
  return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

}  // namespace winlayer::gdi
