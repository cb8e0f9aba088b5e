// Graphics: drawing into a device context (through the layer's cairo view of the DC, so its
// origin and clip hold) or into an image.
#include <gdiplus.h>

#include <cairo.h>

#include <winlayer/Painting.h>

#include "GdiplusInternal.h"

namespace Gdiplus {
namespace {

// Maps each 0..255 channel to cairo's 0..1 range, so an alpha of 128 becomes about 0.502. The
// colour goes in with straight alpha, since cairo premultiplies it itself.
void SetSource(cairo_t* cr, const Color& color) {
  cairo_set_source_rgba(cr, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
}

}  // namespace

// A constructor cannot return a status, so a null or dead handle is recorded in lastResult_ and
// the object still exists.
Graphics::Graphics(HDC hdc) : hdc_(hdc) {
  if (!hdc || !GetObjectType(hdc)) lastResult_ = InvalidParameter;
}

// The image is held by pointer and not owned, so it must outlive this object. An image that failed
// to load has no nativeImage and is refused here.
Graphics::Graphics(Image* image) : image_(image) {
  if (!image || !image->nativeImage) lastResult_ = InvalidParameter;
}

Graphics::~Graphics() = default;

Graphics* Graphics::FromHDC(HDC hdc) { return new Graphics(hdc); }
Graphics* Graphics::FromImage(Image* image) { return new Graphics(image); }

// One drawing call: a cairo context over the target, or null.
class DrawScope {
 public:
  // The DC wins when both targets are given. With neither, cr_ stays null, and the drawing methods
  // turn that into InvalidParameter.
  DrawScope(HDC hdc, Image* image, SmoothingMode smoothing) : hdc_(hdc) {
    if (hdc) {
      cr_ = winlayer::BeginDcCairo(hdc);
    } else if (image && image->nativeImage) {
      // cairo_create takes its own reference on the surface, so ending the scope leaves the
      // image's pixels alive.
      cr_ = cairo_create(image->nativeImage->surface);
    }
    // Only these two modes keep cairo's antialiasing. In the others an edge pixel is either
    // painted in full or left alone.
    if (cr_ && smoothing != SmoothingModeAntiAlias && smoothing != SmoothingModeHighQuality) {
      cairo_set_antialias(cr_, CAIRO_ANTIALIAS_NONE);
    }
  }
  // Runs on each way out of a drawing method. A context from BeginDcCairo must go back through
  // EndDcCairo, while one made here is destroyed directly.
  ~DrawScope() {
    if (!cr_) return;
    if (hdc_) {
      winlayer::EndDcCairo(hdc_, cr_);
    } else {
      // The target is reached through the context, so the flush has to come before the destroy.
      cairo_surface_flush(cairo_get_target(cr_));
      cairo_destroy(cr_);
    }
  }
  // A copy would end the same context twice.
  DrawScope(const DrawScope&) = delete;
  DrawScope& operator=(const DrawScope&) = delete;
  cairo_t* cr() const { return cr_; }

 private:
  HDC hdc_;
  cairo_t* cr_ = nullptr;
};

// The DrawImage overloads end here. The source rectangle is mapped onto the destination by scaling
// user space until one unit is one source pixel, then painting the picture as a pattern through a
// clip.
Status Graphics::Draw(Image* image, double x, double y, double width, double height, double srcX, double srcY,
                      double srcWidth, double srcHeight) {
  // A picture that did not load draws nothing; the callers carry on.
  if (!image || !image->nativeImage) return lastResult_ = InvalidParameter;
  // The scale below divides by these, so zero must not get through.
  if (srcWidth <= 0 || srcHeight <= 0) return lastResult_ = InvalidParameter;
  // A zero scale cannot be inverted and would put the cairo context into an error state, so an
  // empty destination succeeds without drawing. A negative size does pass, and its negative scale
  // mirrors the picture.
  if (width == 0 || height == 0) return Ok;
  DrawScope scope(hdc_, image_, smoothing_);
  cairo_t* cr = scope.cr();
  if (!cr) return lastResult_ = InvalidParameter;
  // The clip is set while coordinates are still those of the destination. cairo_paint fills
  // whatever the clip allows, so without it the padded pattern would spread over the whole target.
  cairo_rectangle(cr, x, y, width, height);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  // For a 4-pixel source drawn 8 wide the scale is 2, so source column 3 covers destination
  // columns 6 and 7.
  cairo_scale(cr, width / srcWidth, height / srcHeight);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(image->nativeImage->surface);
  cairo_matrix_t matrix;
  // A pattern matrix maps user space to pattern space, hence the positive offset: user point (0,
  // 0) reads source pixel (srcX, srcY).
  cairo_matrix_init_translate(&matrix, srcX, srcY);
  cairo_pattern_set_matrix(pattern, &matrix);
  bool unscaled = width == srcWidth && height == srcHeight;
  // At equal sizes the nearest filter copies pixels one to one, with no blur even when x or y is
  // fractional.
  bool nearest = unscaled || interpolation_ == InterpolationModeNearestNeighbor;
  cairo_pattern_set_filter(pattern, nearest ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
  // When scaling, the filter samples past the picture's edge. Repeating the edge pixels keeps the
  // border from fading into transparency.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  // The context holds its own reference to the pattern, so this drops only the local one.
  cairo_pattern_destroy(pattern);
  return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y) {
  // Tested ahead of Draw's own check because the size is read first: without a surface, GetWidth
  // would return 0 and change the image's own lastResult.
  if (!image || !image->nativeImage) return lastResult_ = InvalidParameter;
  double w = image->GetWidth(), h = image->GetHeight();
  return Draw(image, x, y, w, h, 0, 0, w, h);
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y) {
  if (!image || !image->nativeImage) return lastResult_ = InvalidParameter;
  double w = image->GetWidth(), h = image->GetHeight();
  return Draw(image, x, y, w, h, 0, 0, w, h);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT width, INT height) {
  if (!image || !image->nativeImage) return lastResult_ = InvalidParameter;
  return Draw(image, x, y, width, height, 0, 0, image->GetWidth(), image->GetHeight());
}

Status Graphics::DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height) {
  if (!image || !image->nativeImage) return lastResult_ = InvalidParameter;
  return Draw(image, x, y, width, height, 0, 0, image->GetWidth(), image->GetHeight());
}

Status Graphics::DrawImage(Image* image, const Rect& dest) {
  return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
}

Status Graphics::DrawImage(Image* image, const RectF& dest) {
  return DrawImage(image, dest.X, dest.Y, dest.Width, dest.Height);
}

Status Graphics::DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit) {
  if (srcUnit != UnitPixel) return lastResult_ = NotImplemented;
  // The source size doubles as the destination size, so this overload crops but does not stretch.
  return Draw(image, x, y, srcWidth, srcHeight, srcX, srcY, srcWidth, srcHeight);
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                           const ImageAttributes*, DrawImageAbort, VOID*) {
  if (srcUnit != UnitPixel) return lastResult_ = NotImplemented;
  return Draw(image, dest.X, dest.Y, dest.Width, dest.Height, srcX, srcY, srcWidth, srcHeight);
}

Status Graphics::DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                           Unit srcUnit, const ImageAttributes*, DrawImageAbort, VOID*) {
  if (srcUnit != UnitPixel) return lastResult_ = NotImplemented;
  return Draw(image, dest.X, dest.Y, dest.Width, dest.Height, srcX, srcY, srcWidth, srcHeight);
}

Status Graphics::Fill(const Brush* brush, double x, double y, double width, double height) {
  // The cast gives null both for a null brush and for a brush of another kind. The next line tells
  // them apart: InvalidParameter for the first, NotImplemented for the second.
  auto* solid = dynamic_cast<const SolidBrush*>(brush);
  if (!solid) return lastResult_ = brush ? NotImplemented : InvalidParameter;
  DrawScope scope(hdc_, image_, smoothing_);
  cairo_t* cr = scope.cr();
  if (!cr) return lastResult_ = InvalidParameter;
  Color color;
  solid->GetColor(&color);
  SetSource(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  // The default operator blends, so a brush with alpha 128 leaves about half of what was there.
  cairo_fill(cr);
  return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height) {
  return Fill(brush, x, y, width, height);
}
Status Graphics::FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height) {
  return Fill(brush, x, y, width, height);
}
Status Graphics::FillRectangle(const Brush* brush, const Rect& rect) {
  return Fill(brush, rect.X, rect.Y, rect.Width, rect.Height);
}
Status Graphics::FillRectangle(const Brush* brush, const RectF& rect) {
  return Fill(brush, rect.X, rect.Y, rect.Width, rect.Height);
}

// Pens are centred on the pixel centres, so a 1-pixel outline of (x, y, w, h) covers the
// pixels x..x+w and y..y+h.
Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height) {
  if (!pen) return lastResult_ = InvalidParameter;
  DrawScope scope(hdc_, image_, smoothing_);
  cairo_t* cr = scope.cr();
  if (!cr) return lastResult_ = InvalidParameter;
  SetSource(cr, pen->GetColorValue());
  cairo_set_line_width(cr, pen->GetWidth());
  // With a 1-pixel pen, x = 2 and width = 3, the vertical strokes are centred on 2.5 and 5.5 and
  // fill columns 2 and 5 exactly. Without the half pixel each would straddle two columns.
  cairo_rectangle(cr, x + 0.5, y + 0.5, width, height);
  cairo_stroke(cr);
  return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, const Rect& rect) {
  return DrawRectangle(pen, rect.X, rect.Y, rect.Width, rect.Height);
}

Status Graphics::DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2) {
  if (!pen) return lastResult_ = InvalidParameter;
  DrawScope scope(hdc_, image_, smoothing_);
  cairo_t* cr = scope.cr();
  if (!cr) return lastResult_ = InvalidParameter;
  SetSource(cr, pen->GetColorValue());
  cairo_set_line_width(cr, pen->GetWidth());
  // A square cap adds half the pen width at both ends. A 1-pixel line from x = 2 to x = 5 runs
  // from 2.5 to 5.5, and the caps stretch it to 2..6, so both end pixels are painted.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
  cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
  cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
  cairo_stroke(cr);
  return Ok;
}

Status Graphics::Clear(const Color& color) {
  DrawScope scope(hdc_, image_, smoothing_);
  cairo_t* cr = scope.cr();
  if (!cr) return lastResult_ = InvalidParameter;
  SetSource(cr, color);
  // SOURCE replaces the pixels, alpha included, where the default operator would blend. Clearing
  // an image to a transparent colour depends on this.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  return Ok;
}

Status Graphics::SetInterpolationMode(InterpolationMode mode) {
  // A refused mode leaves the earlier one in force.
  if (mode == InterpolationModeInvalid) return lastResult_ = InvalidParameter;
  interpolation_ = mode;
  return Ok;
}

Status Graphics::SetSmoothingMode(SmoothingMode mode) {
  if (mode == SmoothingModeInvalid) return lastResult_ = InvalidParameter;
  // DrawScope reads this when it is built, so a change applies from the next drawing call.
  smoothing_ = mode;
  return Ok;
}

}  // namespace Gdiplus
