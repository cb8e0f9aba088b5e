// Images: pictures decoded by the layer's image files into ARGB32 surfaces, and bitmaps made
// from GDI bitmaps or from nothing.
#include <gdiplus.h>

#include <cairo.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include <PathMap.h>
#include <winlayer/Painting.h>

#include "GdiplusInternal.h"

namespace Gdiplus {
namespace {

// Starts at 1 so that the first token is not zero, and is atomic so that threads starting up
// together get different tokens.
std::atomic<ULONG_PTR> g_nextToken{1};

// Premultiplied ARGB32 to a straight-alpha colour and back.
ARGB Unpremultiply(uint32_t pixel) {
  unsigned a = pixel >> 24;
  // With zero alpha the colour is already lost, and the division below would be by zero.
  if (a == 0) return 0;
  // Adding a / 2 rounds to nearest: a stored 64 at alpha 128 gives (16320 + 64) / 128 = 128. The
  // mask keeps a channel larger than its alpha from spilling into the neighbouring one.
  auto channel = [&](int shift) { return ((((pixel >> shift) & 0xFF) * 255 + a / 2) / a) & 0xFF; };
  return (ARGB(a) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

uint32_t Premultiply(ARGB color) {
  unsigned a = color >> 24;
  // Adding 127 rounds to nearest: 128 at alpha 128 gives 16511 / 255 = 64, which Unpremultiply
  // turns back into 128. The result cannot exceed the alpha, as a premultiplied pixel requires.
  auto channel = [&](int shift) { return (((color >> shift) & 0xFF) * a + 127) / 255; };
  return (uint32_t(a) << 24) | (channel(16) << 16) | (channel(8) << 8) | channel(0);
}

// On any failure the output is null. On success the caller owns the new GpImage, and through it
// the surface.
Status Load(const WCHAR* filename, GpImage** out) {
  *out = nullptr;
  if (!filename) return InvalidParameter;
  std::string path = winlayer::MapPath(winlayer::Utf16ToUtf8(std::u16string(filename)));
  // Opened only to tell the two failures apart: a file that cannot be opened gives FileNotFound,
  // one that opens but does not decode gives UnknownImageFormat.
  FILE* file = fopen(path.c_str(), "rb");
  if (!file) return FileNotFound;
  fclose(file);
  cairo_surface_t* surface = winlayer::LoadImageSurface(path);
  if (!surface) return UnknownImageFormat;
  *out = new GpImage{surface};
  return Ok;
}

}  // namespace

// Each GpImage holds one reference on its surface, so copying the struct would release that
// reference twice.
GpImage::~GpImage() {
  if (surface) cairo_surface_destroy(surface);
}

// The checks come before any write, so a refused call leaves the token and the output as they
// were.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
  if (!token || !input) return InvalidParameter;
  if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
  // Without the background thread the caller would have to run the hooks; nothing needs them here.
  if (input->SuppressBackgroundThread && !output) return InvalidParameter;
  if (output) *output = GdiplusStartupOutput{nullptr, nullptr};
  *token = g_nextToken++;
  return Ok;
}

// Startup hands out a number and holds nothing, so there is nothing to release.
VOID GdiplusShutdown(ULONG_PTR) {}

// The outcome goes into lastResult. After a failed load nativeImage is null, which the other
// methods test before touching the surface.
Image::Image(const WCHAR* filename, BOOL) { lastResult = Load(filename, &nativeImage); }

Image::~Image() { delete nativeImage; }

Image* Image::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
  // The result is an object even when loading failed, so callers check GetLastStatus rather than
  // the pointer. They also own it.
  return new Image(filename, useEmbeddedColorManagement);
}

// Makes a deep copy: the clone has its own surface, so either object can be changed or deleted
// without affecting the other.
Image* Image::Clone() {
  auto* copy = new Image();
  if (!nativeImage) {
    copy->lastResult = InvalidParameter;
    return copy;
  }
  int width = cairo_image_surface_get_width(nativeImage->surface);
  int height = cairo_image_surface_get_height(nativeImage->surface);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_surface(cr, nativeImage->surface, 0, 0);
  // Copies alpha as it is instead of blending.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  // The reference from cairo_image_surface_create passes to the clone. The context's own reference
  // went with cairo_destroy.
  copy->nativeImage = new GpImage{surface};
  return copy;
}

UINT Image::GetWidth() {
  if (!nativeImage) {
    lastResult = InvalidParameter;
    return 0;
  }
  return UINT(cairo_image_surface_get_width(nativeImage->surface));
}

UINT Image::GetHeight() {
  if (!nativeImage) {
    lastResult = InvalidParameter;
    return 0;
  }
  return UINT(cairo_image_surface_get_height(nativeImage->surface));
}

// The resolution is a fixed 96 once there is a surface, whatever the picture file states.
REAL Image::GetHorizontalResolution() { return nativeImage ? 96.0f : 0.0f; }
REAL Image::GetVerticalResolution() { return nativeImage ? 96.0f : 0.0f; }
PixelFormat Image::GetPixelFormat() { return nativeImage ? PixelFormat32bppARGB : 0; }
Status Image::GetLastStatus() const {
  Status status = lastResult;
  // Reading the status clears it, so a second call in a row returns Ok.
  lastResult = Ok;
  return status;
}

Bitmap::Bitmap(const WCHAR* filename, BOOL) { lastResult = Load(filename, &nativeImage); }

Bitmap::Bitmap(INT width, INT height, PixelFormat) {
  // At the limit, 16384 x 16384 pixels of 4 bytes take 1 GiB, which keeps the sizes within int
  // range.
  if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
    lastResult = InvalidParameter;
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  // Cairo returns an error surface rather than null when creation fails, so the status has to be
  // asked for, and even that surface is released.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    lastResult = OutOfMemory;
    return;
  }
  // A new cairo surface is zeroed, so the bitmap starts fully transparent.
  nativeImage = new GpImage{surface};
}

Bitmap::Bitmap(HBITMAP bitmap, HPALETTE) {
  BITMAP info{};
  // GetObjectA returns the number of bytes it filled in. Any other count means the handle is not a
  // plain bitmap.
  if (!bitmap || GetObjectA(bitmap, sizeof info, &info) != int(sizeof info) || info.bmWidth <= 0 ||
      info.bmHeight <= 0) {
    lastResult = InvalidParameter;
    return;
  }
  BITMAPINFO query{};
  query.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  query.bmiHeader.biWidth = info.bmWidth;
  // A negative height asks for the rows top-down, the order in which cairo stores them.
  query.bmiHeader.biHeight = -info.bmHeight;
  query.bmiHeader.biPlanes = 1;
  query.bmiHeader.biBitCount = 32;
  std::vector<uint32_t> pixels(size_t(info.bmWidth) * info.bmHeight);
  HDC dc = CreateCompatibleDC(nullptr);
  int lines = GetDIBits(dc, bitmap, 0, UINT(info.bmHeight), pixels.data(), &query, DIB_RGB_COLORS);
  DeleteDC(dc);
  // A short count means the conversion did not finish, so the partial pixels are dropped.
  if (lines != info.bmHeight) {
    lastResult = GenericError;
    return;
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, info.bmWidth, info.bmHeight);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  for (int y = 0; y < info.bmHeight; ++y) {
    // Rows in pixels are packed at bmWidth entries each, but cairo chooses its own stride, so the
    // two are indexed differently.
    auto* row = reinterpret_cast<uint32_t*>(data + size_t(y) * stride);
    // The top byte of a 32-bit GDI pixel is not dependable alpha, so it is forced to 255. At full
    // alpha premultiplied and straight values are equal, and no conversion is needed.
    for (int x = 0; x < info.bmWidth; ++x) row[x] = pixels[size_t(y) * info.bmWidth + x] | 0xFF000000u;
  }
  // Tells cairo that the memory was written behind its back.
  cairo_surface_mark_dirty(surface);
  nativeImage = new GpImage{surface};
}

Bitmap* Bitmap::FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement) {
  return new Bitmap(filename, useEmbeddedColorManagement);
}

Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, HPALETTE palette) { return new Bitmap(bitmap, palette); }

Status Bitmap::GetPixel(INT x, INT y, Color* color) {
  if (!nativeImage || !color) return lastResult = InvalidParameter;
  cairo_surface_t* surface = nativeImage->surface;
  // The pixel is read straight from memory, so a coordinate out of range must stop here. The last
  // valid x is width - 1.
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface)) {
    return lastResult = InvalidParameter;
  }
  // Finishes any pending cairo drawing before the memory is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  uint32_t pixel = reinterpret_cast<const uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(surface))[x];
  *color = Color(Unpremultiply(pixel));
  return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color) {
  if (!nativeImage) return lastResult = InvalidParameter;
  cairo_surface_t* surface = nativeImage->surface;
  if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) || y >= cairo_image_surface_get_height(surface)) {
    return lastResult = InvalidParameter;
  }
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  // Low alpha loses colour in storage: a channel of 100 at alpha 1 becomes 227 / 255 = 0, and
  // GetPixel then reads 0.
  reinterpret_cast<uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(surface))[x] =
      Premultiply(color.GetValue());
  cairo_surface_mark_dirty(surface);
  return Ok;
}

// Flattens the picture onto an opaque background. The handle is cleared first, so it is null after
// a failure.
Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) {
  if (!bitmap) return lastResult = InvalidParameter;
  *bitmap = nullptr;
  if (!nativeImage) return lastResult = InvalidParameter;
  cairo_surface_t* surface = nativeImage->surface;
  cairo_surface_t* flat = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(surface),
                                                     cairo_image_surface_get_height(surface));
  cairo_t* cr = cairo_create(flat);
  // The background's alpha is not used; the base is opaque, and so is the result.
  cairo_set_source_rgb(cr, background.GetR() / 255.0, background.GetG() / 255.0, background.GetB() / 255.0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, surface, 0, 0);
  // The default operator blends: transparent pixels show the background, opaque ones hide it.
  cairo_paint(cr);
  cairo_destroy(cr);
  *bitmap = winlayer::CreateBitmapFromSurface(flat);
  cairo_surface_destroy(flat);
  return *bitmap ? Ok : (lastResult = OutOfMemory);
}

}  // namespace Gdiplus
