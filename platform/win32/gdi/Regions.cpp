// Regions and clipping. Regions are unions of rectangles (cairo regions); round shapes are built
// row by row, as the original platform's regions are.
#include <cmath>

#include "GdiInternal.h"

using namespace winlayer::gdi;

namespace {

// The returned shared_ptr keeps the region object alive for the whole call. Callers must test it
// for null before use.
std::shared_ptr<RegionObject> FindRegion(HRGN region) {
  return FindObjectAs<RegionObject>(region, Kind::Region);
}

// Turns the number of rectangles into the result code the region calls return. An L shape needs
// two rectangles and so counts as COMPLEXREGION.
int Complexity(cairo_region_t* region) {
  if (!region) return ERROR;
  int count = cairo_region_num_rectangles(region);
  return count == 0 ? NULLREGION : count == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HRGN RegisterRegion(Region region) {
  auto object = std::make_shared<RegionObject>();
  object->region = std::move(region);
  return static_cast<HRGN>(RegisterObject(object));
}

// Callers may give edges in either order: (50, 0, 10, 20) becomes (10, 0, 50, 20). Widths and
// heights taken from the result are therefore not negative, as cairo's rectangles need.
RECT Normalized(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return {left, top, right, bottom};
}

// Rows of an ellipse-cornered rectangle; width/height of the corner ellipse.
Region RoundedRegion(RECT box, int width, int height) {
  Region region(cairo_region_create());
  int w = box.right - box.left;
  int h = box.bottom - box.top;
  if (w <= 0 || h <= 0) return region;
  // The corner ellipse may not exceed the box, otherwise opposite corners would overlap. At
  // exactly the box's size the four corners meet and form a full ellipse.
  if (width > w) width = w;
  if (height > h) height = h;
  double rx = width / 2.0;
  double ry = height / 2.0;
  for (int y = 0; y < h; ++y) {
    int inset = 0;
    // Each row is measured at its middle. For a 10 by 10 ellipse, row 0 has dy = 5 - 0.5 = 4.5 and
    // t = 1 - 20.25 / 25 = 0.19, so the inset is 5 - 5 * 0.436 = 2.82, rounded to 3, and the row
    // is 4 pixels wide.
    double cy = y + 0.5;
    // Rows between the upper and lower corners get 0 and keep the full width; so does every row
    // when the corner height is 0.
    double dy = cy < ry ? ry - cy : cy > h - ry ? cy - (h - ry) : 0;
    if (dy > 0 && ry > 0) {
      double t = 1.0 - (dy * dy) / (ry * ry);
      inset = int(std::lround(rx - rx * std::sqrt(t < 0 ? 0 : t)));
    }
    cairo_rectangle_int_t row{box.left + inset, box.top + y, w - 2 * inset, 1};
    if (row.width > 0) cairo_region_union_rectangle(region.get(), &row);
  }
  return region;
}

}  // namespace

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
  return RegisterRegion(Region(Normalized(left, top, right, bottom)));
}

HRGN CreateRectRgnIndirect(const RECT* rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

HRGN CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
  return RegisterRegion(RoundedRegion(Normalized(left, top, right, bottom), width, height));
}

// An ellipse is a rounded rectangle whose corner ellipse fills the whole box.
HRGN CreateEllipticRgn(int left, int top, int right, int bottom) {
  RECT box = Normalized(left, top, right, bottom);
  return RegisterRegion(RoundedRegion(box, box.right - box.left, box.bottom - box.top));
}

// Replaces the contents behind an existing handle, which is how ScrollWindowEx fills in its
// caller's update region.
BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom) {
  auto object = FindRegion(region);
  if (!object) return FALSE;
  object->region = Region(Normalized(left, top, right, bottom));
  return TRUE;
}

// The result is built in a Region of its own and moved into the target only once cairo reports
// success, so a failed combination does not replace what the target holds. The target may also be
// one of the sources.
int CombineRgn(HRGN target, HRGN a, HRGN b, int mode) {
  auto out = FindRegion(target);
  auto first = FindRegion(a);
  if (!out || !first) return ERROR;
  Region result(first->region);
  if (mode == RGN_COPY) {
    out->region = std::move(result);
    return Complexity(out->region.get());
  }
  // Looked up only after RGN_COPY has returned, so that mode works with a null second region.
  auto second = FindRegion(b);
  if (!second) return ERROR;
  cairo_status_t status = CAIRO_STATUS_SUCCESS;
  // With a = (0,0)-(10,10) and b = (5,0)-(15,10), AND gives (5,0)-(10,10) and DIFF gives
  // (0,0)-(5,10), while XOR leaves two separate pieces and reports COMPLEXREGION.
  switch (mode) {
    case RGN_AND: status = cairo_region_intersect(result.get(), second->region.get()); break;
    case RGN_OR: status = cairo_region_union(result.get(), second->region.get()); break;
    case RGN_XOR: status = cairo_region_xor(result.get(), second->region.get()); break;
    case RGN_DIFF: status = cairo_region_subtract(result.get(), second->region.get()); break;
    default: return ERROR;
  }
  if (status != CAIRO_STATUS_SUCCESS) return ERROR;
  out->region = std::move(result);
  return Complexity(out->region.get());
}

int OffsetRgn(HRGN region, int dx, int dy) {
  auto object = FindRegion(region);
  if (!object) return ERROR;
  cairo_region_translate(object->region.get(), dx, dy);
  return Complexity(object->region.get());
}

BOOL PtInRegion(HRGN region, int x, int y) {
  auto object = FindRegion(region);
  return object && cairo_region_contains_point(object->region.get(), x, y);
}

BOOL RectInRegion(HRGN region, const RECT* rect) {
  auto object = FindRegion(region);
  if (!object || !rect) return FALSE;
  RECT r = Normalized(rect->left, rect->top, rect->right, rect->bottom);
  cairo_rectangle_int_t box{r.left, r.top, r.right - r.left, r.bottom - r.top};
  // Partial overlap is enough. Right and bottom edges are exclusive, so a rectangle starting at x
  // = 10 does not touch a region that ends at 10.
  return cairo_region_contains_rectangle(object->region.get(), &box) != CAIRO_REGION_OVERLAP_OUT;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto first = FindRegion(a);
  auto second = FindRegion(b);
  // An invalid handle equals nothing, not even itself.
  return first && second && cairo_region_equal(first->region.get(), second->region.get());
}

int GetRgnBox(HRGN region, LPRECT rect) {
  auto object = FindRegion(region);
  if (!object || !rect) return ERROR;
  cairo_rectangle_int_t box;
  cairo_region_get_extents(object->region.get(), &box);
  *rect = {box.x, box.y, box.x + box.width, box.y + box.height};
  return Complexity(object->region.get());
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
  auto object = FindRegion(region);
  auto fill = FindBrush(brush);
  Canvas canvas(hdc);
  if (!object || !fill || !canvas.ok()) return FALSE;
  cairo_t* cr = canvas.cr();
  // Region coordinates are logical here, as for the other filling calls.
  int count = cairo_region_num_rectangles(object->region.get());
  // All rectangles go into one path and are filled together. They never overlap within a cairo
  // region, so the fill rule makes no difference.
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(object->region.get(), i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  if (SetSourceBrush(cr, canvas.state(), *fill)) cairo_fill(cr);
  return TRUE;
}

BOOL FrameRgn(HDC hdc, HRGN region, HBRUSH brush, int width, int height) {
  auto object = FindRegion(region);
  auto fill = FindBrush(brush);
  Canvas canvas(hdc);
  if (!object || !fill || !canvas.ok()) return FALSE;
  // The frame is the region minus the region shrunk by width and height from every side.
  Region inner(object->region);
  // Intersecting the copies shifted by -width, 0 and +width (and likewise by height) shrinks the
  // shape: a 10 by 10 square with a frame of 2 keeps 2 to 8 on both axes, leaving a ring 2 pixels
  // thick. A width of 0 needs the step of 1, or the loop would never end.
  for (int dx = -width; dx <= width; dx += width ? width : 1) {
    for (int dy = -height; dy <= height; dy += height ? height : 1) {
      Region moved(object->region);
      cairo_region_translate(moved.get(), dx, dy);
      cairo_region_intersect(inner.get(), moved.get());
    }
  }
  Region frame(object->region);
  cairo_region_subtract(frame.get(), inner.get());
  cairo_t* cr = canvas.cr();
  int count = cairo_region_num_rectangles(frame.get());
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(frame.get(), i, &r);
    cairo_rectangle(cr, r.x, r.y, r.width, r.height);
  }
  if (SetSourceBrush(cr, canvas.state(), *fill)) cairo_fill(cr);
  return TRUE;
}

namespace {

int ResultComplexity(const std::shared_ptr<DeviceContext>& dc) {
  cairo_surface_t* surface = TargetSurface(*dc);
  // Without a surface there are no bounds to apply, so the clip region alone decides, and having
  // no clip counts as one rectangle.
  if (!surface) return dc->state.clip ? Complexity(dc->state.clip.get()) : SIMPLEREGION;
  return Complexity(EffectiveClip(*dc, surface).get());
}

// Device rectangle of a logical one.
RECT ToDevice(const DcState& state, int left, int top, int right, int bottom) {
  // Device position is logical position minus window origin plus viewport origin: 20 with a window
  // origin of 4 and a viewport origin of 10 becomes 26.
  int dx = state.viewportOrg.x - state.windowOrg.x;
  int dy = state.viewportOrg.y - state.windowOrg.y;
  RECT r = Normalized(left, top, right, bottom);
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Stands for "no clip region" when one must be combined: far larger than any surface.
const RECT kEverything{-0x100000, -0x100000, 0x100000, 0x100000};

}  // namespace

// The region is taken in device coordinates and gets no conversion, unlike the rectangles of
// IntersectClipRect. A null region is valid only with RGN_COPY, where it removes the clip.
int ExtSelectClipRgn(HDC hdc, HRGN region, int mode) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  DcState& state = dc->state;
  if (!region) {
    if (mode != RGN_COPY) return ERROR;
    state.clip.Reset();
    return ResultComplexity(dc);
  }
  auto object = FindRegion(region);
  if (!object) return ERROR;
  if (mode == RGN_COPY) {
    state.clip = object->region;
    return ResultComplexity(dc);
  }
  // Having no clip means everything is visible, so there must be a real region for DIFF or XOR to
  // work on. The DC's clip is assigned only after the mode has proved valid.
  Region current = state.clip ? state.clip : Region(kEverything);
  switch (mode) {
    case RGN_AND: cairo_region_intersect(current.get(), object->region.get()); break;
    case RGN_OR: cairo_region_union(current.get(), object->region.get()); break;
    case RGN_XOR: cairo_region_xor(current.get(), object->region.get()); break;
    case RGN_DIFF: cairo_region_subtract(current.get(), object->region.get()); break;
    default: return ERROR;
  }
  state.clip = std::move(current);
  return ResultComplexity(dc);
}

int SelectClipRgn(HDC hdc, HRGN region) { return ExtSelectClipRgn(hdc, region, RGN_COPY); }

// Each call narrows the clip further, and none can widen it again; ScrollWindowEx relies on this
// to apply two rectangles in turn. The first call on an unclipped DC makes the rectangle itself
// the clip.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  Region rect(ToDevice(dc->state, left, top, right, bottom));
  if (dc->state.clip) {
    cairo_region_intersect(dc->state.clip.get(), rect.get());
  } else {
    dc->state.clip = std::move(rect);
  }
  return ResultComplexity(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  // Subtracting needs something to subtract from, so a missing clip is made explicit first.
  if (!dc->state.clip) dc->state.clip = Region(kEverything);
  Region rect(ToDevice(dc->state, left, top, right, bottom));
  cairo_region_subtract(dc->state.clip.get(), rect.get());
  return ResultComplexity(dc);
}

int OffsetClipRgn(HDC hdc, int dx, int dy) {
  auto dc = FindDc(hdc);
  if (!dc) return ERROR;
  if (dc->state.clip) cairo_region_translate(dc->state.clip.get(), dx, dy);
  return ResultComplexity(dc);
}

int GetClipBox(HDC hdc, LPRECT rect) {
  auto dc = FindDc(hdc);
  if (!dc || !rect) return ERROR;
  cairo_surface_t* surface = TargetSurface(*dc);
  if (!surface) {
    *rect = {0, 0, 1, 1};
    return SIMPLEREGION;
  }
  Region clip = EffectiveClip(*dc, surface);
  cairo_rectangle_int_t box;
  cairo_region_get_extents(clip.get(), &box);
  const DcState& state = dc->state;
  // Takes surface coordinates back to logical ones, so the DC's own origin is removed as well.
  // With an origin of 100 and a viewport origin of 10, surface column 130 is reported as 20.
  int dx = dc->origin.x + state.viewportOrg.x - state.windowOrg.x;
  int dy = dc->origin.y + state.viewportOrg.y - state.windowOrg.y;
  // Without this case an empty clip would be reported as an empty box displaced by the offsets.
  if (cairo_region_is_empty(clip.get())) {
    *rect = {0, 0, 0, 0};
    return NULLREGION;
  }
  *rect = {box.x - dx, box.y - dy, box.x + box.width - dx, box.y + box.height - dy};
  return Complexity(clip.get());
}

// Returns -1 for a bad handle, 0 when no clip is set, leaving the region untouched, and 1 when the
// region has received the clip, which is in device coordinates.
int GetClipRgn(HDC hdc, HRGN region) {
  auto dc = FindDc(hdc);
  auto object = FindRegion(region);
  if (!dc || !object) return -1;
  if (!dc->state.clip) return 0;
  object->region = dc->state.clip;
  return 1;
}

BOOL PtVisible(HDC hdc, int x, int y) {
  Canvas canvas(hdc);
  if (!canvas.ok()) return FALSE;
  // The offsets turn the logical point into surface coordinates, in which the canvas keeps its
  // clip.
  return cairo_region_contains_point(canvas.clip().get(), x + canvas.offsetX(), y + canvas.offsetY());
}

BOOL RectVisible(HDC hdc, const RECT* rect) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !rect) return FALSE;
  RECT r = Normalized(rect->left, rect->top, rect->right, rect->bottom);
  cairo_rectangle_int_t box{r.left + canvas.offsetX(), r.top + canvas.offsetY(), r.right - r.left, r.bottom - r.top};
  return cairo_region_contains_rectangle(canvas.clip().get(), &box) != CAIRO_REGION_OVERLAP_OUT;
}
