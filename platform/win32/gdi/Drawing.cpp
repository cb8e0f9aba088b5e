// Lines, shapes and rectangle fills. Geometry is not antialiased and follows the classic pixel
// rules: a line leaves out its last point, Rectangle(l, t, r, b) covers l..r-1 and t..b-1.
#include <algorithm>
#include <cmath>

#include "GdiInternal.h"

using namespace winlayer::gdi;

namespace {

// Draws lines, outlined shapes, rectangle fills, bevels and control faces on a device context,
// through cairo or straight into its pixels. Drawing goes through a Canvas opened on the HDC, and
// a canvas that is not ok ends the call. The pen and brush helpers load the DC state into the
// cairo context and return whether there is anything to draw, so their result decides if the fill
// or stroke runs. Path helpers leave colour and filling to their caller. The direct pixel writers
// test the clip before they write and mark the surface dirty afterwards.
RECT Normalized(int left, int top, int right, int bottom) {
  if (right < left) std::swap(left, right);
  if (bottom < top) std::swap(top, bottom);
  return {left, top, right, bottom};
}

// Applies the DC's drawing mode to the source set afterwards; false when nothing is drawn.
bool ApplyRop2(cairo_t* cr, int rop2, COLORREF& color) {
  switch (rop2) {
    case R2_NOP: return false;
    case R2_BLACK: color = RGB(0, 0, 0); break;
    case R2_WHITE: color = RGB(255, 255, 255); break;
    // Difference with white gives 255 minus the old channel value, which is an inversion: 40
    // becomes 215. The pen's own colour plays no part.
    case R2_NOT:
      color = RGB(255, 255, 255);
      cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
      break;
    case R2_XORPEN:
    case R2_NOTXORPEN: cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE); break;
    // Modes not listed here leave colour and operator alone, so they draw like a plain copy of the
    // pen.
    default: break;
  }
  return true;
}

// Sets the pen as the source and line style; false for a null pen.
bool UsePen(cairo_t* cr, const DcState& state) {
  const PenObject& pen = *state.pen;
  if (pen.style == PS_NULL) return false;
  COLORREF color = pen.dcPen ? state.dcPenColor : pen.color;
  // Has to come before SetSourceColor, because R2_BLACK, R2_WHITE and R2_NOT replace the pen's
  // colour.
  if (!ApplyRop2(cr, state.rop2, color)) return false;
  SetSourceColor(cr, color);
  cairo_set_line_width(cr, pen.width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  static const double kDash[] = {18, 6};
  static const double kDot[] = {3, 3};
  static const double kDashDot[] = {9, 6, 3, 6};
  static const double kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  // Only pens of width 1 get a dash pattern; wider ones are drawn solid whatever their style.
  // SolidPen repeats this rule and has to change together with it.
  if (pen.width == 1) {
    switch (pen.style) {
      case PS_DASH: cairo_set_dash(cr, kDash, 2, 0); break;
      case PS_DOT: cairo_set_dash(cr, kDot, 2, 0); break;
      case PS_DASHDOT: cairo_set_dash(cr, kDashDot, 4, 0); break;
      case PS_DASHDOTDOT: cairo_set_dash(cr, kDashDotDot, 6, 0); break;
      default: break;
    }
  }
  return true;
}

// False when the DC has no brush or holds the null brush; the path is then left as it was, and the
// caller must not fill it.
bool UseBrush(cairo_t* cr, const DcState& state) {
  if (!state.brush) return false;
  return SetSourceBrush(cr, state, *state.brush);
}

// True for a pen drawn without gaps, which lets Segment replace a stroke by a filled rectangle. A
// null pen of width 2 would pass too, so callers ask UsePen first.
bool SolidPen(const DcState& state) {
  return state.pen->style == PS_SOLID || state.pen->style == PS_INSIDEFRAME || state.pen->width > 1;
}

// One pen segment from a to b without the point b.
void Segment(cairo_t* cr, const DcState& state, POINT a, POINT b) {
  int w = state.pen->width;
  // Horizontal and vertical solid lines become filled rectangles on whole pixels, so their
  // coverage does not depend on how cairo rounds a stroke. Dashed pens take the stroke below even
  // when straight.
  if (SolidPen(state) && (a.x == b.x || a.y == b.y)) {
    if (a.x == b.x && a.y == b.y) return;
    // The row or column of the end points is the middle of an odd width; an even width has its
    // extra pixel below or to the right. Width 3 at y = 5 covers rows 4..6, width 2 covers rows 5
    // and 6.
    int half = (w - 1) / 2;
    if (a.y == b.y) {
      // The start is covered and the end left out in both directions. From x = 2 to 6 this gives 2
      // and 6, pixels 2..5; from 6 to 2 it gives 3 and 7, pixels 3..6.
      int x0 = b.x > a.x ? a.x : b.x + 1;
      int x1 = b.x > a.x ? b.x : a.x + 1;
      cairo_rectangle(cr, x0, a.y - half, x1 - x0, w);
    } else {
      int y0 = b.y > a.y ? a.y : b.y + 1;
      int y1 = b.y > a.y ? b.y : a.y + 1;
      cairo_rectangle(cr, a.x - half, y0, w, y1 - y0);
    }
    cairo_fill(cr);
    return;
  }
  double dx = b.x - a.x;
  double dy = b.y - a.y;
  double length = std::sqrt(dx * dx + dy * dy);
  // Stop half a pixel short so that the end point itself stays untouched.
  double shorten = length > 0 ? 0.5 / length : 0;
  // Half a pixel is added because cairo's whole coordinates lie on pixel edges and the pen should
  // run through pixel centres. The zero-length test above matters for dashed pens, which do not
  // return early when both points are equal.
  cairo_move_to(cr, a.x + 0.5, a.y + 0.5);
  cairo_line_to(cr, a.x + 0.5 + dx * (1 - shorten), a.y + 0.5 + dy * (1 - shorten));
  cairo_stroke(cr);
}

// Adds a quarter arc by scaling a unit circle. The path survives cairo_restore while the scaling
// does not, so a later stroke keeps an even pen width. Both radii must be above zero, otherwise
// the matrix cannot be inverted.
void EllipticCorner(cairo_t* cr, double cx, double cy, double rx, double ry, double from, double to) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_arc(cr, 0, 0, 1, from, to);
  cairo_restore(cr);
}

// Replaces the current path with a closed rounded rectangle. The radii are cut to half the sides;
// when both reach that limit the straight parts vanish and the path is an ellipse.
void RoundedPath(cairo_t* cr, double x0, double y0, double x1, double y1, double rx, double ry) {
  rx = std::min(rx, (x1 - x0) / 2);
  ry = std::min(ry, (y1 - y0) / 2);
  cairo_new_path(cr);
  // A zero or negative radius means square corners. Shape relies on this: for Rectangle it passes
  // 0 minus the pen width.
  if (rx <= 0 || ry <= 0) {
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    return;
  }
  const double kPi = 3.14159265358979323846;
  // Angles grow clockwise on screen because y points down, so -kPi / 2 is the top. cairo_arc joins
  // the current point to the start of each arc, which draws the straight sides between the
  // corners.
  EllipticCorner(cr, x1 - rx, y0 + ry, rx, ry, -kPi / 2, 0);
  EllipticCorner(cr, x1 - rx, y1 - ry, rx, ry, 0, kPi / 2);
  EllipticCorner(cr, x0 + rx, y1 - ry, rx, ry, kPi / 2, kPi);
  EllipticCorner(cr, x0 + rx, y0 + ry, rx, ry, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}

// Rectangle, RoundRect and Ellipse: the brush fills the shape, then the pen outlines it inside
// the bounding box. Without a pen the filled shape is one pixel smaller to the right and bottom.
BOOL Shape(HDC hdc, int left, int top, int right, int bottom, double cornerWidth, double cornerHeight) {
  Canvas canvas(hdc);
  if (!canvas.ok()) return FALSE;
  cairo_t* cr = canvas.cr();
  const DcState& state = canvas.state();
  RECT box = Normalized(left, top, right, bottom);
  // R2_NOP counts as having no pen, so the shape is still filled, at the smaller size.
  bool hasPen = state.pen->style != PS_NULL && state.rop2 != R2_NOP;
  if (!hasPen) {
    RoundedPath(cr, box.left, box.top, box.right - 1, box.bottom - 1, cornerWidth / 2, cornerHeight / 2);
    if (UseBrush(cr, state)) cairo_fill(cr);
    return TRUE;
  }
  double w = state.pen->width;
  // A wide pen is centred on the edge pixels and reaches outside the box, except with
  // PS_INSIDEFRAME. With left = 10 and width 5 the box grows to 8 and the path runs at 10.5, so
  // the pen covers 8..12. With PS_INSIDEFRAME the path runs at 12.5 and the pen covers 10..14.
  if (state.pen->style != PS_INSIDEFRAME && w > 1) {
    int grow = int(w - 1) / 2;
    box = {box.left - grow, box.top - grow, box.right + grow, box.bottom + grow};
  }
  double half = w / 2;
  RoundedPath(cr, box.left + half, box.top + half, box.right - half, box.bottom - half, (cornerWidth - w) / 2,
              (cornerHeight - w) / 2);
  // The path is kept because the pen strokes the same one.
  if (UseBrush(cr, state)) cairo_fill_preserve(cr);
  if (box.right - box.left <= 2 * w || box.bottom - box.top <= 2 * w) {
    // Too small for an outline with an inside: the pen covers it all.
    cairo_new_path(cr);
    RoundedPath(cr, box.left, box.top, box.right, box.bottom, cornerWidth / 2, cornerHeight / 2);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (UsePen(cr, state)) cairo_fill(cr);
    return TRUE;
  }
  // Back to the normal operator before UsePen, which sets an operator only for the inverting modes
  // and otherwise uses the one it finds.
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  if (UsePen(cr, state)) cairo_stroke(cr);
  cairo_new_path(cr);
  return TRUE;
}

// Only adds the box to the current path, so several boxes can share one cairo_fill. Empty or
// reversed boxes are dropped here, since cairo_rectangle would accept negative sizes.
void FillBox(cairo_t* cr, int left, int top, int right, int bottom) {
  if (right > left && bottom > top) cairo_rectangle(cr, left, top, right - left, bottom - top);
}

COLORREF Sys(int index) { return GetSysColor(index); }

// One edge line of DrawEdge: top and left take the first colour, bottom and right the second.
void EdgeRing(cairo_t* cr, RECT& r, UINT sides, COLORREF topLeft, COLORREF bottomRight) {
  // The second colour is painted last and so owns the top right and bottom left corner pixels when
  // both adjoining sides are drawn.
  SetSourceColor(cr, topLeft);
  if (sides & BF_TOP) FillBox(cr, r.left, r.top, r.right, r.top + 1);
  if (sides & BF_LEFT) FillBox(cr, r.left, r.top, r.left + 1, r.bottom);
  cairo_fill(cr);
  SetSourceColor(cr, bottomRight);
  if (sides & BF_BOTTOM) FillBox(cr, r.left, r.bottom - 1, r.right, r.bottom);
  if (sides & BF_RIGHT) FillBox(cr, r.right - 1, r.top, r.right, r.bottom);
  cairo_fill(cr);
  // The rectangle shrinks by one pixel on the drawn sides only, so the next ring or the middle
  // fill starts right inside this one.
  if (sides & BF_TOP) r.top++;
  if (sides & BF_LEFT) r.left++;
  if (sides & BF_BOTTOM) r.bottom--;
  if (sides & BF_RIGHT) r.right--;
}

}  // namespace

BOOL LineTo(HDC hdc, int x, int y) {
  Canvas canvas(hdc);
  if (!canvas.ok()) return FALSE;
  DcState& state = canvas.dc().state;
  POINT from = state.position;
  // The position moves before the pen is looked at, so a null pen still moves it. The old position
  // has to be copied first.
  state.position = {x, y};
  if (UsePen(canvas.cr(), state)) Segment(canvas.cr(), state, from, {x, y});
  return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* points, int count) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !points || count < 2) return FALSE;
  if (!UsePen(canvas.cr(), canvas.state())) return TRUE;
  // Each segment leaves out its end and the next one starts there, so a thin line touches a joint
  // once, which matters in the inverting modes. Only the last point of the whole line stays
  // undrawn. A dash pattern starts anew with each stroked segment.
  for (int i = 1; i < count; ++i) Segment(canvas.cr(), canvas.state(), points[i - 1], points[i]);
  return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* points, int count) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !points || count < 2) return FALSE;
  cairo_t* cr = canvas.cr();
  const DcState& state = canvas.state();
  cairo_new_path(cr);
  // With no current point the first cairo_line_to acts as a move. The path is closed below, so the
  // caller need not repeat the first point.
  for (int i = 0; i < count; ++i) cairo_line_to(cr, points[i].x + 0.5, points[i].y + 0.5);
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, state.polyFillMode == WINDING ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  if (UseBrush(cr, state)) cairo_fill_preserve(cr);
  if (UsePen(cr, state)) cairo_stroke(cr);
  cairo_new_path(cr);
  return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom) {
  return Shape(hdc, left, top, right, bottom, 0, 0);
}

BOOL RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height) {
  return Shape(hdc, left, top, right, bottom, width, height);
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom) {
  // Corners as large as the whole box turn the rounded rectangle into an ellipse. For width 20 and
  // a pen of 1 the path is 19 wide with a radius of 9.5, exactly half. The absolute values allow
  // for swapped edges, which Shape sorts only later.
  return Shape(hdc, left, top, right, bottom, std::abs(right - left), std::abs(bottom - top));
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
  Canvas canvas(hdc);
  if (!canvas.ok()) return CLR_INVALID;
  int sx = x + canvas.offsetX();
  int sy = y + canvas.offsetY();
  // This clip test is also the only bounds check before the raw memory access below.
  if (!cairo_region_contains_point(canvas.clip().get(), sx, sy)) return CLR_INVALID;
  unsigned char* data = canvas.Data();
  reinterpret_cast<uint32_t*>(data + size_t(sy) * canvas.Stride())[sx] = ToPixel(color);
  canvas.MarkDirty();
  // Dropping the high byte keeps a successful result different from CLR_INVALID, which SetPixelV
  // depends on.
  return color & 0xFFFFFF;
}

BOOL SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }

COLORREF GetPixel(HDC hdc, int x, int y) {
  Canvas canvas(hdc);
  if (!canvas.ok()) return CLR_INVALID;
  int sx = x + canvas.offsetX();
  int sy = y + canvas.offsetY();
  if (!cairo_region_contains_point(canvas.clip().get(), sx, sy)) return CLR_INVALID;
  unsigned char* data = canvas.Data();
  return FromPixel(reinterpret_cast<uint32_t*>(data + size_t(sy) * canvas.Stride())[sx]);
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto fill = FindBrush(brush);
  // A null rectangle or unknown brush skips this branch and fails in the general one below.
  if (fill && rect && fill->style == BS_SOLID) {
    // A solid colour is written straight into the pixels inside the clip (what cairo's fill of
    // an opaque colour over whole pixels gives), without a cairo context.
    Canvas canvas(hdc, Canvas::Use::Pixels);
    if (!canvas.ok()) return FALSE;
    if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
    uint32_t pixel = ToPixel(fill->dcBrush ? canvas.state().dcBrushColor : fill->color);
    cairo_rectangle_int_t target{rect->left + canvas.offsetX(), rect->top + canvas.offsetY(), rect->right - rect->left,
                                 rect->bottom - rect->top};
    // The area is a region of its own, so intersecting it leaves the canvas clip unchanged. It may
    // split into several rectangles, which are filled one by one.
    Region area(cairo_region_create_rectangle(&target));
    cairo_region_intersect(area.get(), canvas.clip().get());
    int count = cairo_region_num_rectangles(area.get());
    if (count == 0) return TRUE;
    unsigned char* data = canvas.Data();
    int stride = canvas.Stride();
    for (int i = 0; i < count; ++i) {
      cairo_rectangle_int_t r;
      cairo_region_get_rectangle(area.get(), i, &r);
      // The stride counts bytes and r.x counts pixels, so the cast comes before r.x is added. With
      // a stride of 400, row 2 and x = 10 start at byte 800 + 40.
      for (int row = r.y; row < r.y + r.height; ++row)
        std::fill_n(reinterpret_cast<uint32_t*>(data + size_t(row) * stride) + r.x, r.width, pixel);
    }
    canvas.MarkDirty();
    return TRUE;
  }
  Canvas canvas(hdc);
  if (!canvas.ok() || !rect || !fill) return FALSE;
  cairo_t* cr = canvas.cr();
  FillBox(cr, rect->left, rect->top, rect->right, rect->bottom);
  if (SetSourceBrush(cr, canvas.state(), *fill)) cairo_fill(cr);
  // With a null brush nothing was filled, so the unused box is dropped from the path here.
  cairo_new_path(cr);
  return TRUE;
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush) {
  auto fill = FindBrush(brush);
  Canvas canvas(hdc);
  if (!canvas.ok() || !rect || !fill) return FALSE;
  if (rect->right <= rect->left || rect->bottom <= rect->top) return TRUE;
  cairo_t* cr = canvas.cr();
  const RECT& r = *rect;
  FillBox(cr, r.left, r.top, r.right, r.top + 1);
  FillBox(cr, r.left, r.bottom - 1, r.right, r.bottom);
  // The sides leave out the top and bottom rows, so no corner is added twice: a 10 by 10 frame is
  // 10 + 10 + 8 + 8 pixels. At a height of one or two rows the side boxes are empty and FillBox
  // skips them.
  FillBox(cr, r.left, r.top + 1, r.left + 1, r.bottom - 1);
  FillBox(cr, r.right - 1, r.top + 1, r.right, r.bottom - 1);
  if (SetSourceBrush(cr, canvas.state(), *fill)) cairo_fill(cr);
  cairo_new_path(cr);
  return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rect) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !rect) return FALSE;
  cairo_t* cr = canvas.cr();
  // Difference with white inverts each channel, so a second call with the same rectangle restores
  // the picture.
  cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
  SetSourceColor(cr, RGB(255, 255, 255));
  FillBox(cr, rect->left, rect->top, rect->right, rect->bottom);
  cairo_fill(cr);
  return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !rect) return FALSE;
  // Every other pixel of the frame is inverted, so a second call takes the frame away.
  unsigned char* data = canvas.Data();
  int stride = canvas.Stride();
  auto invert = [&](int x, int y) {
    int sx = x + canvas.offsetX();
    int sy = y + canvas.offsetY();
    if (!cairo_region_contains_point(canvas.clip().get(), sx, sy)) return;
    auto* pixel = reinterpret_cast<uint32_t*>(data + size_t(sy) * stride) + sx;
    *pixel ^= 0x00FFFFFFu;
  };
  RECT r = Normalized(rect->left, rect->top, rect->right, rect->bottom);
  for (int x = r.left; x < r.right; x += 2) {
    invert(x, r.top);
    // In a frame one row high, top and bottom are the same row, and a second inversion would undo
    // the first.
    if (r.bottom - 1 > r.top) invert(x, r.bottom - 1);
  }
  // Starts two rows down and stops before the bottom row, because the loop above has already
  // handled both and a corner inverted twice would vanish. A 9 by 9 frame gets x = 0, 2, 4, 6, 8
  // on top and bottom and y = 2, 4, 6 on the sides.
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    invert(r.left, y);
    if (r.right - 1 > r.left) invert(r.right - 1, y);
  }
  canvas.MarkDirty();
  return TRUE;
}

// Draws up to two rings from the outside in on a copy of the rectangle, which each ring shrinks. A
// 20 by 20 EDGE_RAISED with all sides leaves 2, 2, 18, 18; BF_MIDDLE fills that rest and BF_ADJUST
// hands it back to the caller.
BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !rect) return FALSE;
  cairo_t* cr = canvas.cr();
  RECT r = *rect;
  UINT sides = flags & BF_RECT;
  bool flat = flags & (BF_FLAT | BF_MONO);
  if (flat) {
    COLORREF outer = flags & BF_MONO ? Sys(COLOR_WINDOWFRAME) : Sys(COLOR_BTNSHADOW);
    COLORREF inner = flags & BF_MONO ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE);
    if (edge & BDR_OUTER) EdgeRing(cr, r, sides, outer, outer);
    if (edge & BDR_INNER) EdgeRing(cr, r, sides, inner, inner);
  } else {
    // Classic bevels: the outer ring in light/dark shadow, the inner one in highlight/shadow.
    if (edge & BDR_RAISEDOUTER) {
      // BF_SOFT swaps the two light colours between the outer and inner raised rings; the sunken
      // rings ignore it.
      EdgeRing(cr, r, sides, Sys(flags & BF_SOFT ? COLOR_BTNHIGHLIGHT : COLOR_3DLIGHT), Sys(COLOR_3DDKSHADOW));
    } else if (edge & BDR_SUNKENOUTER) {
      EdgeRing(cr, r, sides, Sys(COLOR_BTNSHADOW), Sys(COLOR_BTNHIGHLIGHT));
    }
    if (edge & BDR_RAISEDINNER) {
      EdgeRing(cr, r, sides, Sys(flags & BF_SOFT ? COLOR_3DLIGHT : COLOR_BTNHIGHLIGHT), Sys(COLOR_BTNSHADOW));
    } else if (edge & BDR_SUNKENINNER) {
      EdgeRing(cr, r, sides, Sys(COLOR_3DDKSHADOW), Sys(COLOR_3DLIGHT));
    }
  }
  if (flags & BF_MIDDLE) {
    SetSourceColor(cr, flags & BF_MONO ? Sys(COLOR_WINDOW) : Sys(COLOR_BTNFACE));
    FillBox(cr, r.left, r.top, r.right, r.bottom);
    cairo_fill(cr);
  }
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}

namespace {

// Fills an arrow head centred in the rectangle, with a base of 2 * s and a height of s. A 12 by 12
// interior gives s = 3, and s never drops below 2, so tiny buttons still show an arrow. Directions
// other than up, down and left point right.
void Triangle(cairo_t* cr, const RECT& r, UINT direction, COLORREF color) {
  double cx = (r.left + r.right) / 2.0;
  double cy = (r.top + r.bottom) / 2.0;
  double s = std::max(2.0, std::min(r.right - r.left, r.bottom - r.top) / 4.0);
  cairo_new_path(cr);
  switch (direction) {
    case DFCS_SCROLLUP:
      cairo_move_to(cr, cx - s, cy + s / 2);
      cairo_line_to(cr, cx + s, cy + s / 2);
      cairo_line_to(cr, cx, cy - s / 2);
      break;
    case DFCS_SCROLLDOWN:
      cairo_move_to(cr, cx - s, cy - s / 2);
      cairo_line_to(cr, cx + s, cy - s / 2);
      cairo_line_to(cr, cx, cy + s / 2);
      break;
    case DFCS_SCROLLLEFT:
      cairo_move_to(cr, cx + s / 2, cy - s);
      cairo_line_to(cr, cx + s / 2, cy + s);
      cairo_line_to(cr, cx - s / 2, cy);
      break;
    default:
      cairo_move_to(cr, cx - s / 2, cy - s);
      cairo_line_to(cr, cx - s / 2, cy + s);
      cairo_line_to(cr, cx + s / 2, cy);
      break;
  }
  cairo_close_path(cr);
  SetSourceColor(cr, color);
  cairo_fill(cr);
}

}  // namespace

BOOL DrawFrameControl(HDC hdc, LPRECT rect, UINT type, UINT state) {
  if (!rect) return FALSE;
  // Works on a copy, so the shrinking done by BF_ADJUST never reaches the caller's rectangle.
  RECT r = *rect;
  bool pushed = state & DFCS_PUSHED;
  bool inactive = state & DFCS_INACTIVE;
  bool checked = state & DFCS_CHECKED;
  if (type == DFC_BUTTON && (state & DFCS_BUTTONPUSH)) {
    return DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | (state & DFCS_FLAT ? BF_FLAT : 0));
  }
  if (type == DFC_BUTTON && (state & DFCS_BUTTONRADIO)) {
    Canvas canvas(hdc);
    if (!canvas.ok()) return FALSE;
    cairo_t* cr = canvas.cr();
    // Circles are smoothed, unlike the other shapes here, which keep the canvas default.
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_GRAY);
    int size = std::min(r.right - r.left, r.bottom - r.top);
    double cx = r.left + size / 2.0;
    double cy = r.top + (r.bottom - r.top) / 2.0;
    // Half a pixel less leaves room for the one pixel outline. In a 20 by 12 rectangle the size is
    // 12 and the radius 5.5, so the circle sits at the left edge and fills the height exactly.
    double radius = size / 2.0 - 0.5;
    const double kPi = 3.14159265358979323846;
    cairo_arc(cr, cx, cy, radius, 0, 2 * kPi);
    SetSourceColor(cr, Sys(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW));
    cairo_fill_preserve(cr);
    SetSourceColor(cr, Sys(COLOR_BTNSHADOW));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    if (checked) {
      cairo_arc(cr, cx, cy, std::max(1.5, radius / 2.5), 0, 2 * kPi);
      SetSourceColor(cr, Sys(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      cairo_fill(cr);
    }
    return TRUE;
  }
  if (type == DFC_BUTTON) {  // check box
    RECT box = r;
    // Shrinks the box to the inside of the bevel, so the background and tick below do not paint
    // over the edge.
    DrawEdge(hdc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    Canvas canvas(hdc);
    if (!canvas.ok()) return FALSE;
    cairo_t* cr = canvas.cr();
    SetSourceColor(cr, Sys(pushed || inactive ? COLOR_BTNFACE : COLOR_WINDOW));
    FillBox(cr, box.left, box.top, box.right, box.bottom);
    cairo_fill(cr);
    if (checked) {
      // The classic tick: a short stroke down-right, then a long one up-right, three pixels thick.
      int w = box.right - box.left;
      int h = box.bottom - box.top;
      // For a 13 by 13 control the inside is 9 by 9: the tick starts at column 1, row 3, goes down
      // 2 and then up 4, ending at column 7, row 1.
      int x0 = box.left + w / 5;
      int y0 = box.top + h / 2 - 1;
      SetSourceColor(cr, Sys(inactive ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
      int down = std::max(2, w / 4);
      int up = std::max(3, w / 2);
      for (int i = 0; i <= down; ++i) FillBox(cr, x0 + i, y0 + i, x0 + i + 1, y0 + i + 3);
      // Starts at 1 because the first loop has already added the column where the tick turns.
      for (int i = 1; i <= up; ++i) FillBox(cr, x0 + down + i, y0 + down - i, x0 + down + i + 1, y0 + down - i + 3);
      cairo_fill(cr);
    }
    return TRUE;
  }
  if (type == DFC_SCROLL || type == DFC_CAPTION) {
    DrawEdge(hdc, &r, pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
    Canvas canvas(hdc);
    if (!canvas.ok()) return FALSE;
    COLORREF color = Sys(inactive ? COLOR_GRAYTEXT : COLOR_BTNTEXT);
    if (type == DFC_SCROLL) {
      // The mask keeps the two direction bits and drops state flags such as pushed and inactive,
      // which would otherwise match no direction.
      Triangle(canvas.cr(), r, state & 3, color);
    } else {
      cairo_t* cr = canvas.cr();
      SetSourceColor(cr, color);
      cairo_set_line_width(cr, 1.5);
      // A quarter of the width is kept free on all four sides of the cross, and at least 2 pixels:
      // a 12 pixel interior gives 3.
      int inset = std::max(2, (r.right - r.left) / 4);
      cairo_move_to(cr, r.left + inset, r.top + inset);
      cairo_line_to(cr, r.right - inset, r.bottom - inset);
      cairo_move_to(cr, r.right - inset, r.top + inset);
      cairo_line_to(cr, r.left + inset, r.bottom - inset);
      cairo_stroke(cr);
    }
    return TRUE;
  }
  // Other control types draw nothing and report failure.
  return FALSE;
}
