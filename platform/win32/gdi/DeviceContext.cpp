// Device contexts: the DC table, memory DCs, attributes, coordinates, SaveDC/RestoreDC and the
// drawing scope that maps a DC onto its cairo surface.
#include <unordered_map>
#include <utility>

#include "GdiInternal.h"

namespace winlayer::gdi {
namespace {

// Maps HDC handles to shared DeviceContext objects and gives drawing code access to the surface
// behind them. FindDc returns a shared pointer that keeps the DC alive during a call; the table
// lock covers the lookup, not the DC's own state. Canvas, or the BeginDcCairo and EndDcCairo pair,
// picks the surface with TargetSurface, limits it with EffectiveClip and shifts logical
// coordinates by the origins. On memory DCs, PullFromDib comes before drawing and PushToDib after
// it. The attribute functions read or swap fields of the current DcState, which SaveDC and
// RestoreDC stack.
struct DcTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<DeviceContext>> dcs;
  uintptr_t next = 0x200000;
};

// The table is allocated once and not freed, so it stays usable while static objects are being
// destroyed at exit.
DcTable& Dcs() {
  static DcTable* table = new DcTable;
  return *table;
}

}  // namespace

Region::Region(const RECT& rect) {
  cairo_rectangle_int_t r{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  if (r.width < 0) r.width = 0;
  if (r.height < 0) r.height = 0;
  region_ = cairo_region_create_rectangle(&r);
}

Region& Region::operator=(const Region& other) {
  // Reset destroys the region held here, so without this test a self-assignment would copy from a
  // destroyed region.
  if (this != &other) {
    Reset();
    region_ = other.region_ ? cairo_region_copy(other.region_) : nullptr;
  }
  return *this;
}

Region& Region::operator=(Region&& other) noexcept {
  if (this != &other) {
    Reset();
    region_ = other.region_;
    other.region_ = nullptr;
  }
  return *this;
}

void Region::Reset() {
  if (region_) cairo_region_destroy(region_);
  region_ = nullptr;
}

DeviceContext::~DeviceContext() {
  if (scratch) cairo_surface_destroy(scratch);
}

WindowSurfaceState::~WindowSurfaceState() {
  if (surface) cairo_surface_destroy(surface);
}

// Handles are table keys, not pointers. The counter moves on by 4 and does not go back when a DC
// is removed, so a stale handle does not find a newer DC.
HDC RegisterDc(std::shared_ptr<DeviceContext> dc) {
  DcTable& table = Dcs();
  std::lock_guard<std::mutex> guard(table.lock);
  uintptr_t key = table.next;
  table.next += 4;
  dc->handle = reinterpret_cast<HDC>(key);
  table.dcs[key] = std::move(dc);
  return reinterpret_cast<HDC>(key);
}

std::shared_ptr<DeviceContext> FindDc(HDC hdc) {
  DcTable& table = Dcs();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.dcs.find(reinterpret_cast<uintptr_t>(hdc));
  return it == table.dcs.end() ? nullptr : it->second;
}

static void ReleaseSelections(DeviceContext& dc) {
  auto release = [&](DcState& state) {
    // The bitmap may be marked for another DC by now, so the mark is cleared just when it names
    // this one.
    if (state.bitmap && state.bitmap->selectedInto == dc.handle) state.bitmap->selectedInto = nullptr;
  };
  release(dc.state);
  for (auto& state : dc.saved) release(state);
}

void UnregisterDc(HDC hdc) {
  std::shared_ptr<DeviceContext> doomed;
  {
    DcTable& table = Dcs();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.dcs.find(reinterpret_cast<uintptr_t>(hdc));
    if (it == table.dcs.end()) return;
    // Taking the pointer out lets the selections be released, and the DC possibly destroyed, after
    // the lock is dropped. Other holders of the shared pointer keep the object alive longer.
    doomed = std::move(it->second);
    table.dcs.erase(it);
  }
  ReleaseSelections(*doomed);
}

cairo_surface_t* TargetSurface(const DeviceContext& dc) {
  switch (dc.type) {
    case DeviceContext::Type::Memory:
      // With no bitmap or a stock one there is no target, so Canvas::Open returns early and
      // BeginDcCairo gives null.
      return dc.state.bitmap && !dc.state.bitmap->stock ? dc.state.bitmap->surface : nullptr;
    case DeviceContext::Type::Window: return dc.windowSurface ? dc.windowSurface->surface : nullptr;
    case DeviceContext::Type::Info: return dc.scratch;
  }
  return nullptr;
}

// The result is in surface coordinates and lies within the surface, which code that writes pixels
// directly relies on. The visible region is used as it stands, while state.clip is relative to the
// DC origin: with origin.x 20, a clip from 5 to 15 becomes 25 to 35. The viewport and window
// origins do not move it.
Region EffectiveClip(const DeviceContext& dc, cairo_surface_t* surface) {
  RECT bounds{0, 0, cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface)};
  Region clip(bounds);
  if (dc.visible) cairo_region_intersect(clip.get(), dc.visible.get());
  if (dc.state.clip) {
    Region own(dc.state.clip);
    cairo_region_translate(own.get(), dc.origin.x, dc.origin.y);
    cairo_region_intersect(clip.get(), own.get());
  }
  return clip;
}

Canvas::Canvas(HDC hdc, Use use) : dc_(FindDc(hdc)) { Open(use); }
Canvas::Canvas(const std::shared_ptr<DeviceContext>& dc) : dc_(dc) { Open(Use::Draw); }

void Canvas::Open(Use use) {
  if (!dc_) return;
  surface_ = TargetSurface(*dc_);
  if (!surface_) return;
  // This extra reference keeps the surface valid until the destructor, even if another bitmap is
  // selected into the DC meanwhile.
  cairo_surface_reference(surface_);
  if (dc_->type == DeviceContext::Type::Memory) {
    bitmap_ = dc_->state.bitmap;
    bitmap_->PullFromDib();
  }
  clip_ = EffectiveClip(*dc_, surface_);
  const DcState& state = dc_->state;
  offsetX_ = dc_->origin.x + state.viewportOrg.x - state.windowOrg.x;
  offsetY_ = dc_->origin.y + state.viewportOrg.y - state.windowOrg.y;
  opened_ = true;
  if (use == Use::Pixels) return;
  cr_ = cairo_create(surface_);
  int count = cairo_region_num_rectangles(clip_.get());
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip_.get(), i, &r);
    cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
  }
  // The rectangles are in surface coordinates, so the clip must be set before the translation. If
  // there are none, the path is empty and clipping to it blocks all drawing.
  cairo_clip(cr_);
  cairo_translate(cr_, offsetX_, offsetY_);
  cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
}

Canvas::~Canvas() {
  // The order matters: the context goes first, the flush completes pending drawing, PushToDib then
  // works on finished pixels, and the surface reference is dropped last.
  if (cr_) cairo_destroy(cr_);
  if (surface_) {
    cairo_surface_flush(surface_);
    if (bitmap_) bitmap_->PushToDib();
    cairo_surface_destroy(surface_);
  }
}

// The flush makes cairo finish pending drawing before the memory is touched directly. After
// writing, call MarkDirty so that cairo does not rely on outdated cached contents.
unsigned char* Canvas::Data() {
  cairo_surface_flush(surface_);
  return cairo_image_surface_get_data(surface_);
}

int Canvas::Stride() const { return cairo_image_surface_get_stride(surface_); }

void Canvas::MarkDirty() { cairo_surface_mark_dirty(surface_); }

void SetSourceColor(cairo_t* cr, COLORREF color) {
  cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// Draws one 8 by 8 tile that forms continuous lines when repeated. Gaps take the back colour if
// opaque, otherwise 0, which is fully transparent in ARGB32. The caller owns the returned surface.
static cairo_surface_t* HatchSurface(int hatch, COLORREF color, COLORREF back, bool opaque) {
  cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_surface_flush(tile);
  unsigned char* data = cairo_image_surface_get_data(tile);
  int stride = cairo_image_surface_get_stride(tile);
  for (int y = 0; y < 8; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < 8; ++x) {
      bool on = false;
      switch (hatch) {
        case HS_HORIZONTAL: on = y == 7; break;
        case HS_VERTICAL: on = x == 7; break;
        case HS_FDIAGONAL: on = x == y; break;
        case HS_BDIAGONAL: on = x == 7 - y; break;
        case HS_CROSS: on = x == 7 || y == 7; break;
        case HS_DIAGCROSS: on = x == y || x == 7 - y; break;
      }
      row[x] = on ? ToPixel(color) : opaque ? ToPixel(back) : 0;
    }
  }
  cairo_surface_mark_dirty(tile);
  return tile;
}

bool SetSourceBrush(cairo_t* cr, const DcState& state, const BrushObject& brush) {
  switch (brush.style) {
    case BS_SOLID:
      SetSourceColor(cr, brush.dcBrush ? state.dcBrushColor : brush.color);
      return true;
    case BS_HATCHED:
    case BS_PATTERN: {
      // Both branches give a reference owned here: the hatch tile is new, and the brush's surface
      // gets an extra one, so the destroy below balances either.
      cairo_surface_t* tile = brush.style == BS_HATCHED
                                  ? HatchSurface(brush.hatch, brush.color, state.bkColor, state.bkMode == OPAQUE)
                                  : cairo_surface_reference(brush.pattern->surface);
      cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
      // Brush origins are in device units: undo the logical translation.
      cairo_matrix_t matrix;
      cairo_get_matrix(cr, &matrix);
      cairo_matrix_t shift;
      // A pattern matrix maps user space to pattern space. With x0 10 and brushOrg.x 3, logical 5
      // becomes 12, which is device 15 minus 3, and falls on column 4 of an 8-wide tile. The
      // tiling thus stays put when the logical origin moves.
      cairo_matrix_init_translate(&shift, matrix.x0 - state.brushOrg.x, matrix.y0 - state.brushOrg.y);
      cairo_pattern_set_matrix(pattern, &shift);
      cairo_set_source(cr, pattern);
      cairo_pattern_destroy(pattern);
      cairo_surface_destroy(tile);
      return true;
    }
    default: return false;
  }
}

}  // namespace winlayer::gdi

using namespace winlayer::gdi;

HDC CreateCompatibleDC(HDC hdc) {
  if (hdc && !FindDc(hdc)) return nullptr;
  auto dc = std::make_shared<DeviceContext>();
  dc->type = DeviceContext::Type::Memory;
  InitDefaultObjects(dc->state);
  dc->state.bitmapHandle = DefaultBitmapHandle();
  dc->state.bitmap = FindObjectAs<BitmapObject>(dc->state.bitmapHandle, Kind::Bitmap);
  return RegisterDc(dc);
}

BOOL DeleteDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  UnregisterDc(hdc);
  return TRUE;
}

BOOL GdiFlush() { return TRUE; }

int SaveDC(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  return int(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int savedDC) {
  auto dc = FindDc(hdc);
  if (!dc) return FALSE;
  int depth = int(dc->saved.size());
  // Positive values are the 1-based levels SaveDC returned; negative ones count back from the
  // newest. With depth 3, -1 gives 3 and -3 gives 1. Zero is refused below, before anything
  // changes.
  int level = savedDC < 0 ? depth + 1 + savedDC : savedDC;
  if (level < 1 || level > depth) return FALSE;
  // The copy must be made before the resize destroys the entry. The restored level goes too, so
  // restoring level 1 of 3 empties the stack.
  DcState restored = dc->saved[size_t(level - 1)];
  dc->saved.resize(size_t(level - 1));
  if (dc->state.bitmap != restored.bitmap) {
    if (dc->state.bitmap && dc->state.bitmap->selectedInto == hdc) dc->state.bitmap->selectedInto = nullptr;
    if (restored.bitmap && !restored.bitmap->stock) restored.bitmap->selectedInto = hdc;
  }
  dc->state = std::move(restored);
  return TRUE;
}

// Opens a function body: an unknown handle returns value, otherwise dc and state are declared. dc
// holds the shared pointer, so the state reference stays valid until the function ends.
#define DC_OR(value)          \
  auto dc = FindDc(hdc);      \
  if (!dc) return value;      \
  DcState& state = dc->state;

COLORREF SetTextColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID)
  return std::exchange(state.textColor, color);
}
COLORREF GetTextColor(HDC hdc) {
  DC_OR(CLR_INVALID)
  return state.textColor;
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID)
  return std::exchange(state.bkColor, color);
}
COLORREF GetBkColor(HDC hdc) {
  DC_OR(CLR_INVALID)
  return state.bkColor;
}
int SetBkMode(HDC hdc, int mode) {
  DC_OR(0)
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(state.bkMode, mode);
}
int GetBkMode(HDC hdc) {
  DC_OR(0)
  return state.bkMode;
}
UINT SetTextAlign(HDC hdc, UINT align) {
  DC_OR(GDI_ERROR)
  return std::exchange(state.textAlign, align);
}
UINT GetTextAlign(HDC hdc) {
  DC_OR(GDI_ERROR)
  return state.textAlign;
}
int SetROP2(HDC hdc, int mode) {
  DC_OR(0)
  return std::exchange(state.rop2, mode);
}
int GetROP2(HDC hdc) {
  DC_OR(0)
  return state.rop2;
}
int SetStretchBltMode(HDC hdc, int mode) {
  DC_OR(0)
  return std::exchange(state.stretchMode, mode);
}
int GetStretchBltMode(HDC hdc) {
  DC_OR(0)
  return state.stretchMode;
}
int SetPolyFillMode(HDC hdc, int mode) {
  DC_OR(0)
  return std::exchange(state.polyFillMode, mode);
}
int GetPolyFillMode(HDC hdc) {
  DC_OR(0)
  return state.polyFillMode;
}
int SetMapMode(HDC hdc, int mode) {
  DC_OR(0)
  // Only the pixel mapping exists; other modes are refused.
  if (mode != MM_TEXT) return 0;
  return std::exchange(state.mapMode, mode);
}
int GetMapMode(HDC hdc) {
  DC_OR(0)
  return state.mapMode;
}
COLORREF SetDCBrushColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID)
  return std::exchange(state.dcBrushColor, color);
}
COLORREF SetDCPenColor(HDC hdc, COLORREF color) {
  DC_OR(CLR_INVALID)
  return std::exchange(state.dcPenColor, color);
}

// x and y arrive by value, so the Offset functions can compute them from the very point being
// replaced. previous may be null and is filled before the overwrite.
static BOOL SetPoint(POINT& target, int x, int y, LPPOINT previous) {
  if (previous) *previous = target;
  target = {x, y};
  return TRUE;
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  DC_OR(FALSE)
  return SetPoint(state.brushOrg, x, y, previous);
}
BOOL SetViewportOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  DC_OR(FALSE)
  return SetPoint(state.viewportOrg, x, y, previous);
}
BOOL GetViewportOrgEx(HDC hdc, LPPOINT origin) {
  DC_OR(FALSE)
  if (origin) *origin = state.viewportOrg;
  return TRUE;
}
BOOL OffsetViewportOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
  DC_OR(FALSE)
  return SetPoint(state.viewportOrg, state.viewportOrg.x + dx, state.viewportOrg.y + dy, previous);
}
BOOL SetWindowOrgEx(HDC hdc, int x, int y, LPPOINT previous) {
  DC_OR(FALSE)
  return SetPoint(state.windowOrg, x, y, previous);
}
BOOL GetWindowOrgEx(HDC hdc, LPPOINT origin) {
  DC_OR(FALSE)
  if (origin) *origin = state.windowOrg;
  return TRUE;
}
BOOL OffsetWindowOrgEx(HDC hdc, int dx, int dy, LPPOINT previous) {
  DC_OR(FALSE)
  return SetPoint(state.windowOrg, state.windowOrg.x + dx, state.windowOrg.y + dy, previous);
}
// Leaves out dc->origin, which Canvas adds for surface positions. With viewportOrg.x 10 and
// windowOrg.x 4, logical 5 becomes 11, and DPtoLP turns it back into 5. A null array changes
// nothing and still returns TRUE.
BOOL LPtoDP(HDC hdc, LPPOINT points, int count) {
  DC_OR(FALSE)
  for (int i = 0; points && i < count; ++i) {
    points[i].x += state.viewportOrg.x - state.windowOrg.x;
    points[i].y += state.viewportOrg.y - state.windowOrg.y;
  }
  return TRUE;
}
BOOL DPtoLP(HDC hdc, LPPOINT points, int count) {
  DC_OR(FALSE)
  for (int i = 0; points && i < count; ++i) {
    points[i].x -= state.viewportOrg.x - state.windowOrg.x;
    points[i].y -= state.viewportOrg.y - state.windowOrg.y;
  }
  return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
  DC_OR(FALSE)
  return SetPoint(state.position, x, y, previous);
}
BOOL GetCurrentPositionEx(HDC hdc, LPPOINT position) {
  DC_OR(FALSE)
  if (position) *position = state.position;
  return TRUE;
}

namespace winlayer {

// Sets up the same clip and translation as Canvas::Open for callers that need a bare cairo_t, but
// leaves cairo's antialiasing at its default. A non-null result must go to EndDcCairo, which
// destroys it.
cairo_t* BeginDcCairo(HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  cairo_surface_t* surface = TargetSurface(*dc);
  if (!surface) return nullptr;
  if (dc->type == DeviceContext::Type::Memory) dc->state.bitmap->PullFromDib();
  Region clip = EffectiveClip(*dc, surface);
  cairo_t* cr = cairo_create(surface);
  int count = cairo_region_num_rectangles(clip.get());
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(clip.get(), i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  cairo_clip(cr);
  const DcState& state = dc->state;
  cairo_translate(cr, dc->origin.x + state.viewportOrg.x - state.windowOrg.x,
                  dc->origin.y + state.viewportOrg.y - state.windowOrg.y);
  return cr;
}

void EndDcCairo(HDC hdc, cairo_t* cr) {
  if (!cr) return;
  cairo_surface_t* surface = cairo_get_target(cr);
  cairo_surface_flush(surface);
  cairo_destroy(cr);
  auto dc = FindDc(hdc);
  // The DC may have been deleted or given another bitmap since BeginDcCairo, so the push requires
  // that the selected bitmap still has the surface that was drawn on.
  if (dc && dc->type == DeviceContext::Type::Memory && dc->state.bitmap && dc->state.bitmap->surface == surface) {
    dc->state.bitmap->PushToDib();
  }
}

}  // namespace winlayer
