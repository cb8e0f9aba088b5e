// Block transfers between device contexts and DIB conversions. Every raster operation is the
// classic ternary one: its code byte is the truth table over pattern, source and destination.
#include <algorithm>
#include <cstring>
#include <vector>

#include "GdiInternal.h"

using namespace winlayer::gdi;

namespace {

// Moves pixels between surfaces and converts between bitmaps and packed DIB memory. BitBlt hands
// positive sizes to StretchBlt, which sends raster operations without a source to PatBlt, tries
// CopyUnstretched for a plain same-size copy, and otherwise snapshots the source with ReadSource
// before writing through ForEachTarget. TransparentBlt takes the snapshot path with a colour key.
// StretchDIBits first unpacks the DIB through SetDIBits into a temporary bitmap, then stretches
// from that.
bool UsesSource(DWORD rop) { return (((rop >> 2) ^ rop) & 0x00330000u) != 0; }

// Evaluates the operation for 32 pixel bits at once by OR-ing the minterms whose bit is set in
// code. In index i, bit 2 stands for the pattern, bit 1 for the source and bit 0 for the
// destination. SRCCOPY has code 0xCC, so bits 2, 3, 6 and 7, the four cases with the source bit
// set, and the result is s.
uint32_t Ternary(unsigned code, uint32_t p, uint32_t s, uint32_t d) {
  uint32_t result = 0;
  for (unsigned i = 0; i < 8; ++i) {
    if (!((code >> i) & 1)) continue;
    result |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
  }
  return (result & 0x00FFFFFFu) | 0xFF000000u;
}

uint32_t PatternPixel(const DcState& state) {
  if (!state.brush || state.brush->style == BS_NULL) return 0xFF000000u;
  if (state.brush->dcBrush) return ToPixel(state.dcBrushColor);
  return ToPixel(state.brush->color);
}

// Pixels of the source rectangle, copied out first so that a DC may blit onto itself.
struct SourceBlock {
  std::vector<uint32_t> pixels;
  std::vector<bool> present;  // pixels outside the source surface are not transferred
  int width = 0;
  int height = 0;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * width + x]; }
  bool has(int x, int y) const { return present[size_t(y) * width + x]; }
};

// Zero or negative extents fail. A rectangle that partly or wholly misses the surface still
// succeeds, and the missed pixels keep present false, so callers must test has before using at.
bool ReadSource(HDC source, int x, int y, int width, int height, SourceBlock& block) {
  // This canvas closes when the function returns, so a destination canvas opened afterwards may
  // use the same surface without the two overlapping.
  Canvas canvas(source, Canvas::Use::Pixels);
  if (!canvas.ok() || width <= 0 || height <= 0) return false;
  block.width = width;
  block.height = height;
  block.pixels.assign(size_t(width) * height, 0xFF000000u);
  block.present.assign(size_t(width) * height, false);
  unsigned char* data = canvas.Data();
  int stride = canvas.Stride();
  int surfaceWidth = cairo_image_surface_get_width(canvas.surface());
  int surfaceHeight = cairo_image_surface_get_height(canvas.surface());
  for (int row = 0; row < height; ++row) {
    int sy = y + row + canvas.offsetY();
    if (sy < 0 || sy >= surfaceHeight) continue;
    const uint32_t* line = reinterpret_cast<const uint32_t*>(data + size_t(sy) * stride);
    for (int col = 0; col < width; ++col) {
      int sx = x + col + canvas.offsetX();
      if (sx < 0 || sx >= surfaceWidth) continue;
      block.pixels[size_t(row) * width + col] = line[sx] | 0xFF000000u;
      block.present[size_t(row) * width + col] = true;
    }
  }
  return true;
}

// Calls write(surfaceX, surfaceY, destX, destY) for every destination pixel inside the clip.
template <class Write>
void ForEachTarget(Canvas& canvas, int x, int y, int width, int height, Write write) {
  // target may start at a negative surface position. The intersection drops what is outside, while
  // subtracting target.x and target.y still gives offsets from the unclipped corner: with target.x
  // -5, surface column 0 is reported as destX 5. The canvas clip lies within the surface, so the
  // writes below need no range check.
  cairo_rectangle_int_t target{x + canvas.offsetX(), y + canvas.offsetY(), width, height};
  Region area(cairo_region_create_rectangle(&target));
  cairo_region_intersect(area.get(), canvas.clip().get());
  unsigned char* data = canvas.Data();
  int stride = canvas.Stride();
  int count = cairo_region_num_rectangles(area.get());
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(area.get(), i, &r);
    for (int sy = r.y; sy < r.y + r.height; ++sy) {
      uint32_t* line = reinterpret_cast<uint32_t*>(data + size_t(sy) * stride);
      for (int sx = r.x; sx < r.x + r.width; ++sx) write(line[sx], sx - target.x, sy - target.y);
    }
  }
  canvas.MarkDirty();
}

// Source coordinate of a destination offset when stretching (nearest neighbour; a negative
// extent mirrors).
int SourceIndex(int offset, int destExtent, int srcExtent) {
  int absDest = std::abs(destExtent);
  int absSrc = std::abs(srcExtent);
  // The 64-bit product keeps large extents from overflowing. Stretching 4 source pixels over 10,
  // offset 7 gives 28 / 10 = 2, or 4 - 1 - 2 = 1 when mirrored. destExtent must not be zero, which
  // the callers rule out first.
  int index = int((int64_t(offset) * absSrc) / absDest);
  bool mirrored = (destExtent < 0) != (srcExtent < 0);
  return mirrored ? absSrc - 1 - index : index;
}

// Turns a negative extent into a positive one that ends at the origin pixel: origin 10 with extent
// -3 becomes origin 8 with extent 3, that is pixels 8, 9 and 10.
void Normalize(int& origin, int& extent) {
  if (extent < 0) {
    origin += extent + 1;
    extent = -extent;
  }
}

// A copy of the same size from one surface to another, row by row, with no copy of the source
// first (which only a DC blitting onto its own surface needs). TRUE or FALSE as BitBlt answers;
// -1 when both DCs draw on the same surface.
int CopyUnstretched(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY) {
  Canvas from(source, Canvas::Use::Pixels);
  if (!from.ok()) return FALSE;
  Canvas to(hdc, Canvas::Use::Pixels);
  if (!to.ok()) return FALSE;
  // On a shared surface a row could be overwritten before it is read, so the caller has to fall
  // back to the snapshot. Nothing has been written yet at this point.
  if (from.surface() == to.surface()) return -1;
  // The source rectangle in its surface; only what lies inside the source surface is copied.
  int fromX = srcX + from.offsetX(), fromY = srcY + from.offsetY();
  int fromWidth = cairo_image_surface_get_width(from.surface());
  int fromHeight = cairo_image_surface_get_height(from.surface());
  // These four are offsets inside the blit rectangle. A 50-wide copy with fromX -10 from a 30-wide
  // surface gives left 10 and right min(50, 40) = 40, so 30 columns are copied.
  int left = std::max(0, -fromX), top = std::max(0, -fromY);
  int right = std::min(width, fromWidth - fromX), bottom = std::min(height, fromHeight - fromY);
  if (right <= left || bottom <= top) return TRUE;
  int toX = x + to.offsetX(), toY = y + to.offsetY();
  cairo_rectangle_int_t target{toX + left, toY + top, right - left, bottom - top};
  Region area(cairo_region_create_rectangle(&target));
  cairo_region_intersect(area.get(), to.clip().get());
  const unsigned char* in = from.Data();
  int inStride = from.Stride();
  unsigned char* out = to.Data();
  int outStride = to.Stride();
  int count = cairo_region_num_rectangles(area.get());
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(area.get(), i, &r);
    for (int row = r.y; row < r.y + r.height; ++row) {
      auto* line = reinterpret_cast<uint32_t*>(out + size_t(row) * outStride) + r.x;
      const auto* read = reinterpret_cast<const uint32_t*>(in + size_t(row - toY + fromY) * inStride) + (r.x - toX + fromX);
      for (int col = 0; col < r.width; ++col) line[col] = read[col] | 0xFF000000u;
    }
  }
  to.MarkDirty();
  return TRUE;
}

}  // namespace

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop) {
  if (UsesSource(rop)) return FALSE;
  Canvas canvas(hdc, Canvas::Use::Pixels);
  if (!canvas.ok()) return FALSE;
  Normalize(x, width);
  Normalize(y, height);
  uint32_t pattern = PatternPixel(canvas.state());
  unsigned code = (rop >> 16) & 0xFF;
  ForEachTarget(canvas, x, y, width, height, [&](uint32_t& pixel, int, int) { pixel = Ternary(code, pattern, 0, pixel); });
  return TRUE;
}

BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) {
  // The test compares the halves of the truth table that differ in the source bit. For SRCCOPY,
  // 0xCC shifted by 2 is 0x33, and the XOR 0xFF leaves 0x33 under the mask; for PATCOPY, 0xF0
  // gives 0x3C, then 0xCC, which leaves 0.
  if (!UsesSource(rop)) return PatBlt(hdc, x, y, width, height, rop);
  if (width == 0 || height == 0 || srcWidth == 0 || srcHeight == 0) return FALSE;
  int sx = srcX, sw = srcWidth, sy = srcY, sh = srcHeight;
  Normalize(sx, sw);
  Normalize(sy, sh);
  // CopyUnstretched neither mirrors nor scales, hence the equal and positive extents. Its -1 drops
  // through to the snapshot path, while TRUE and FALSE are final.
  if (rop == SRCCOPY && width > 0 && height > 0 && width == srcWidth && height == srcHeight) {
    int copied = CopyUnstretched(hdc, x, y, width, height, source, srcX, srcY);
    if (copied >= 0) return copied;
  }
  SourceBlock block;
  if (!ReadSource(source, sx, sy, sw, sh, block)) return FALSE;
  Canvas canvas(hdc, Canvas::Use::Pixels);
  if (!canvas.ok()) return FALSE;
  int dx = x, dw = width, dy = y, dh = height;
  Normalize(dx, dw);
  Normalize(dy, dh);
  uint32_t pattern = PatternPixel(canvas.state());
  unsigned code = (rop >> 16) & 0xFF;
  bool copy = rop == SRCCOPY;
  ForEachTarget(canvas, dx, dy, dw, dh, [&](uint32_t& pixel, int col, int row) {
    // The signed extents go in here, not dw and sw, because their signs decide the mirroring.
    int u = SourceIndex(col, width, srcWidth);
    int v = SourceIndex(row, height, srcHeight);
    if (!block.has(u, v)) return;
    uint32_t s = block.at(u, v);
    pixel = copy ? s : Ternary(code, pattern, s, pixel);
  });
  return TRUE;
}

BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop) {
  if (!UsesSource(rop)) return PatBlt(hdc, x, y, width, height, rop);
  // Negative sizes do not mirror here as they do in StretchBlt. An empty blit succeeds even if the
  // other extent is negative: 0 by -5 gives TRUE, -3 by 5 gives FALSE.
  if (width <= 0 || height <= 0) return width == 0 || height == 0 ? TRUE : FALSE;
  return StretchBlt(hdc, x, y, width, height, source, srcX, srcY, width, height, rop);
}

BOOL TransparentBlt(HDC hdc, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
                    int srcHeight, UINT transparentColor) {
  if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0) return FALSE;
  SourceBlock block;
  if (!ReadSource(source, srcX, srcY, srcWidth, srcHeight, block)) return FALSE;
  Canvas canvas(hdc, Canvas::Use::Pixels);
  if (!canvas.ok()) return FALSE;
  uint32_t key = ToPixel(transparentColor);
  ForEachTarget(canvas, x, y, width, height, [&](uint32_t& pixel, int col, int row) {
    int u = SourceIndex(col, width, srcWidth);
    int v = SourceIndex(row, height, srcHeight);
    if (!block.has(u, v)) return;
    uint32_t s = block.at(u, v);
    if (s != key) pixel = s;
  });
  return TRUE;
}

namespace {

// A zero biClrUsed means a full table, and a count beyond what the depth can index is capped. At 4
// bits, 0 and 300 both give 16, and 10 gives 10.
int PaletteSize(const BITMAPINFOHEADER& header) {
  if (header.biBitCount > 8) return 0;
  int colors = header.biClrUsed ? int(header.biClrUsed) : 1 << header.biBitCount;
  return std::min(colors, 1 << header.biBitCount);
}

}  // namespace

int GetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto object = FindObjectAs<BitmapObject>(bitmap, Kind::Bitmap);
  if (!object || !info || !FindDc(hdc)) return 0;
  BITMAPINFOHEADER& header = info->bmiHeader;
  if (!bits) {
    // Without a buffer the call is a query. A zero depth asks for the header to be filled in as
    // 32-bit bottom-up; otherwise the header stays as passed. Both cases return the height.
    if (header.biBitCount == 0) {
      header.biWidth = object->width;
      header.biHeight = object->height;
      header.biPlanes = 1;
      header.biBitCount = 32;
      header.biCompression = BI_RGB;
      header.biSizeImage = DWORD(object->width) * object->height * 4;
      header.biClrUsed = 0;
      header.biClrImportant = 0;
    }
    return object->height;
  }
  int bpp = header.biBitCount;
  if ((bpp != 24 && bpp != 32) || header.biWidth != object->width) return 0;
  object->PullFromDib();
  cairo_surface_flush(object->surface);
  const unsigned char* data = cairo_image_surface_get_data(object->surface);
  int stride = cairo_image_surface_get_stride(object->surface);
  bool topDown = header.biHeight < 0;
  int height = object->height;
  // DIB rows are padded to 4 bytes: 3 pixels at 24 bits make 72 bits, (72 + 31) / 32 = 3 words, so
  // 12 bytes a row.
  int outStride = ((object->width * bpp + 31) / 32) * 4;
  int copied = 0;
  // Scan line 0 is the bottom row of a bottom-up DIB and the top row of a top-down one.
  for (UINT scan = start; scan < start + lines && int(scan) < height; ++scan, ++copied) {
    int row = topDown ? int(scan) : height - 1 - int(scan);
    const uint32_t* in = reinterpret_cast<const uint32_t*>(data + size_t(row) * stride);
    unsigned char* out = static_cast<unsigned char*>(bits) + size_t(scan - start) * outStride;
    for (int x = 0; x < object->width; ++x) {
      unsigned char* p = out + x * (bpp / 8);
      p[0] = in[x] & 0xFF;
      p[1] = (in[x] >> 8) & 0xFF;
      p[2] = (in[x] >> 16) & 0xFF;
      if (bpp == 32) p[3] = 0;
    }
  }
  return copied;
}

int SetDIBits(HDC hdc, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  auto object = FindObjectAs<BitmapObject>(bitmap, Kind::Bitmap);
  if (!object || !info || !bits || object->stock) return 0;
  const BITMAPINFOHEADER& header = info->bmiHeader;
  int bpp = header.biBitCount;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return 0;
  if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return 0;
  int paletteSize = usage == DIB_RGB_COLORS ? PaletteSize(header) : 0;
  bool topDown = header.biHeight < 0;
  int dibHeight = topDown ? -header.biHeight : header.biHeight;
  int inStride = ((header.biWidth * bpp + 31) / 32) * 4;
  int width = std::min<int>(header.biWidth, object->width);
  object->PullFromDib();
  cairo_surface_flush(object->surface);
  unsigned char* data = cairo_image_surface_get_data(object->surface);
  int stride = cairo_image_surface_get_stride(object->surface);
  int copied = 0;
  for (UINT scan = start; scan < start + lines && int(scan) < dibHeight; ++scan, ++copied) {
    int row = topDown ? int(scan) : dibHeight - 1 - int(scan);
    // Rows below the bitmap are skipped but still counted, as the loop header increments copied.
    // With a 10-row bottom-up DIB and an 8-row bitmap, scans 0 and 1 map to rows 9 and 8 and store
    // nothing, yet a full call returns 10.
    if (row >= object->height) continue;
    const unsigned char* in = static_cast<const unsigned char*>(bits) + size_t(scan - start) * inStride;
    uint32_t* out = reinterpret_cast<uint32_t*>(data + size_t(row) * stride);
    for (int x = 0; x < width; ++x) out[x] = ReadDibPixel(in, x, bpp, info->bmiColors, paletteSize);
  }
  cairo_surface_mark_dirty(object->surface);
  object->PushToDib();
  return copied;
}

int StretchDIBits(HDC hdc, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop) {
  if (!info || !bits) return 0;
  int dibHeight = std::abs(info->bmiHeader.biHeight);
  HDC memory = CreateCompatibleDC(hdc);
  HBITMAP bitmap = CreateCompatibleBitmap(memory, info->bmiHeader.biWidth, dibHeight);
  int result = 0;
  if (bitmap && SetDIBits(memory, bitmap, 0, UINT(dibHeight), bits, info, usage)) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Source coordinates of a bottom-up DIB count from its bottom row.
    int top = info->bmiHeader.biHeight > 0 ? dibHeight - srcY - srcHeight : srcY;
    // SetDIBits stored the rows top-down, so srcY had to be flipped: in a 100-row bottom-up DIB,
    // srcY 10 with srcHeight 20 gives top 70.
    if (StretchBlt(hdc, x, y, width, height, memory, srcX, top, srcWidth, srcHeight, rop)) result = srcHeight;
    // The old bitmap goes back first, so that bitmap is no longer selected into a DC when it is
    // deleted.
    SelectObject(memory, old);
  }
  if (bitmap) DeleteObject(bitmap);
  DeleteDC(memory);
  return result;
}
