// Picture files: PNG through cairo, JPEG through libjpeg, BMP read here. The files come from
// outside (skin folders, downloads), so every size and offset is checked against the data.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <jpeglib.h>

#include "../include/winlayer/Painting.h"
#include "GdiInternal.h"

namespace winlayer {
namespace {

// Turns a picture file into a cairo ARGB32 surface or an HBITMAP. LoadImageSurface reads the whole
// file into memory and picks a decoder by the leading bytes; the decoder hands back a new surface,
// which the caller must destroy, or null on failure. The decoders share SaneSize for the limits
// and NewArgb for the output surface, and leave colours premultiplied by alpha as cairo expects.
// CreateBitmapFromSurface then flattens such a surface over black, and LoadBitmapFile chains the
// two steps.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t(1) << 26;

// Both limits count: 16384 x 4096 is exactly 2^26 pixels and passes, 16384 x 4097 does not. The
// sides are tested before the product, and the parameters are 64-bit, so the multiplication cannot
// overflow.
bool SaneSize(int64_t width, int64_t height) {
  return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels;
}

// An empty file counts as a failure, so the decoders get at least one byte.
bool ReadFile(const std::string& path, std::vector<unsigned char>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !bytes.empty();
}

// On failure cairo returns a surface in an error state rather than null, and that surface still
// has to be destroyed; callers here need only test for null.
cairo_surface_t* NewArgb(int width, int height) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  // Cairo asks for a flush before code writes to the pixels directly, as the JPEG and BMP decoders
  // do.
  cairo_surface_flush(surface);
  return surface;
}

// PNG ----------------------------------------------------------------------------------------

struct ByteReader {
  // Borrowed: the vector must outlive the decoding call.
  const std::vector<unsigned char>* bytes;
  size_t offset;
};

// Cairo wants exactly length bytes per call, so a short remainder is an error and not a partial
// read. The offset carries the position from one call to the next.
cairo_status_t ReadPngBytes(void* closure, unsigned char* data, unsigned int length) {
  auto* reader = static_cast<ByteReader*>(closure);
  if (reader->offset + length > reader->bytes->size()) return CAIRO_STATUS_READ_ERROR;
  memcpy(data, reader->bytes->data() + reader->offset, length);
  reader->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_surface_t* DecodePng(const std::vector<unsigned char>& bytes) {
  ByteReader reader{&bytes, 0};
  cairo_surface_t* decoded = cairo_image_surface_create_from_png_stream(ReadPngBytes, &reader);
  if (cairo_surface_status(decoded) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(decoded);
    return nullptr;
  }
  int width = cairo_image_surface_get_width(decoded);
  int height = cairo_image_surface_get_height(decoded);
  // Cairo picks the format of the decoded surface from the PNG, so the picture is copied into a
  // fresh ARGB32 surface and callers get one format.
  cairo_surface_t* surface = SaneSize(width, height) ? NewArgb(width, height) : nullptr;
  if (surface) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_surface(cr, decoded, 0, 0);
    // SOURCE copies the pixels with their alpha instead of blending them onto the target.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
  }
  cairo_surface_destroy(decoded);
  return surface;
}

// JPEG ---------------------------------------------------------------------------------------

struct JpegError {
  // Must stay the first member: OnJpegError casts the jpeg_error_mgr pointer back to JpegError.
  jpeg_error_mgr manager;
  jmp_buf jump;
};

// libjpeg does not expect error_exit to return, so this jumps to the setjmp in DecodeJpegInto,
// which cleans up and reports failure.
void OnJpegError(j_common_ptr info) {
  longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void IgnoreJpegMessage(j_common_ptr) {}

// Only plain data lives in this frame, so the jump back on a decoding error is safe.
bool DecodeJpegInto(const unsigned char* data, size_t size, cairo_surface_t** out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = OnJpegError;
  error.manager.output_message = IgnoreJpegMessage;
  // Assigned after setjmp and read after the jump; without volatile its value would be
  // indeterminate there and the surface could leak.
  cairo_surface_t* volatile surface = nullptr;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    if (surface) cairo_surface_destroy(surface);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // libjpeg turns YCCK into CMYK but does not convert CMYK to RGB, so these files are fetched as
  // CMYK and converted below. The others come out as B, G, R, A bytes, the layout of ARGB32 on a
  // little-endian machine.
  bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  // The output size is final once decompression has started, and it is checked before the surface
  // is allocated.
  if (!SaneSize(info.output_width, info.output_height)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  surface = NewArgb(int(info.output_width), int(info.output_height));
  if (!surface) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  while (info.output_scanline < info.output_height) {
    // Taken before the read, because jpeg_read_scanlines advances output_scanline. Both output
    // formats use 4 bytes per pixel, so each row is decoded straight into the surface and
    // converted in place.
    unsigned char* row = pixels + size_t(info.output_scanline) * stride;
    JSAMPROW rows[1] = {row};
    jpeg_read_scanlines(&info, rows, 1);
    for (unsigned x = 0; x < info.output_width; ++x) {
      unsigned char* p = row + x * 4;
      if (cmyk) {
        // Such files store inverted CMYK (the Adobe convention).
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        // Inverted means 255 is no ink, so a colour is its ink value scaled by k: c = 200 with k =
        // 128 gives red 200 * 128 / 255 = 100. All four bytes were read first, since these writes
        // overwrite them.
        p[0] = static_cast<unsigned char>(y * k / 255);
        p[1] = static_cast<unsigned char>(m * k / 255);
        p[2] = static_cast<unsigned char>(c * k / 255);
      }
      // In a CMYK row this byte still holds k. Full alpha also means the colours need no
      // premultiplying.
      p[3] = 255;
    }
  }
  // An error raised here still goes through the setjmp branch, which destroys the surface; the
  // result is handed out only after this call.
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  cairo_surface_mark_dirty(surface);
  *out = surface;
  return true;
}

cairo_surface_t* DecodeJpeg(const std::vector<unsigned char>& bytes) {
  cairo_surface_t* surface = nullptr;
  return DecodeJpegInto(bytes.data(), bytes.size(), &surface) ? surface : nullptr;
}

// BMP ----------------------------------------------------------------------------------------

uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
// Built byte by byte, so the field may sit at any offset and the host's byte order does not
// matter: 0x34, 0x12 gives 0x1234.
uint16_t Le16(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }

// Value of a channel under a bit mask, scaled to 0..255.
unsigned Channel(uint32_t value, uint32_t mask) {
  // A missing mask must leave here, since the loop below looks for a set bit and would not find
  // one.
  if (!mask) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  uint32_t max = mask >> shift;
  // With mask 0x7C00 the shift is 10 and max is 31, so a field of 16 becomes 16 * 255 / 31 = 131
  // and a field of 31 becomes 255.
  return unsigned(((value & mask) >> shift) * 255 / max);
}

cairo_surface_t* DecodeBmp(const std::vector<unsigned char>& bytes) {
  // 26 bytes are the 14-byte file header plus the smallest info header, 12 bytes.
  if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  const unsigned char* data = bytes.data();
  uint32_t pixelOffset = Le32(data + 10);
  uint32_t headerSize = Le32(data + 14);
  // Added in 64 bits, so a huge header size cannot wrap round and pass. From here on, fields
  // inside headerSize can be read.
  if (headerSize < 12 || 14 + uint64_t(headerSize) > bytes.size()) return nullptr;
  const unsigned char* header = data + 14;
  int64_t width, height;
  int bpp;
  uint32_t compression = BI_RGB;
  uint32_t colorsUsed = 0;
  bool core = headerSize == 12;
  if (core) {
    width = Le16(header + 4);
    height = int16_t(Le16(header + 6));
    bpp = Le16(header + 10);
  } else {
    if (headerSize < 40) return nullptr;
    width = int32_t(Le32(header + 4));
    height = int32_t(Le32(header + 8));
    bpp = Le16(header + 14);
    compression = Le32(header + 16);
    colorsUsed = Le32(header + 32);
  }
  bool topDown = height < 0;
  // A negative height marks rows stored top-down. In 64 bits even the lowest 32-bit value can be
  // negated, and SaneSize then refuses it.
  if (topDown) height = -height;
  if (!SaneSize(width, height)) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
  if (compression == BI_BITFIELDS && (bpp == 16 || bpp == 32)) {
    // Masks follow a 40-byte header, or sit inside the larger ones.
    const unsigned char* m = header + 40;
    if (14 + 40 + 12 > bytes.size()) return nullptr;
    masks[0] = Le32(m);
    masks[1] = Le32(m + 4);
    masks[2] = Le32(m + 8);
    // A header of 56 bytes or more holds the fourth mask itself, so the check on headerSize above
    // already covers this read.
    if (headerSize >= 56) masks[3] = Le32(m + 12);
  } else if (compression != BI_RGB) {
    // Run-length and other compressed files end here, as do bit masks at other depths.
    return nullptr;
  } else if (bpp == 16) {
    masks[0] = 0x7C00;
    masks[1] = 0x03E0;
    masks[2] = 0x001F;
  } else if (bpp == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  std::vector<RGBQUAD> palette;
  if (bpp <= 8) {
    // A count of zero or one too large for the depth means the full table: at 4 bits, 0 and 20
    // both give 16 entries, while 5 gives 5.
    size_t entries = colorsUsed && colorsUsed <= (1u << bpp) ? colorsUsed : (1u << bpp);
    size_t entrySize = core ? 3 : 4;
    size_t start = 14 + headerSize + (compression == BI_BITFIELDS ? 12 : 0);
    if (start + entries * entrySize > bytes.size()) return nullptr;
    for (size_t i = 0; i < entries; ++i) {
      const unsigned char* e = data + start + i * entrySize;
      palette.push_back(RGBQUAD{e[0], e[1], e[2], 0});
    }
  }
  // Rows are padded to 4 bytes: 3 pixels at 24 bits are 72 bits, which gives 3 words or 12 bytes.
  uint64_t stride = ((uint64_t(width) * bpp + 31) / 32) * 4;
  // The offset is tested first so that the subtraction cannot go below zero.
  if (pixelOffset > bytes.size() || stride * uint64_t(height) > bytes.size() - pixelOffset) return nullptr;
  cairo_surface_t* surface = NewArgb(int(width), int(height));
  if (!surface) return nullptr;
  unsigned char* pixels = cairo_image_surface_get_data(surface);
  int outStride = cairo_image_surface_get_stride(surface);
  bool alpha = false;
  for (int64_t y = 0; y < height; ++y) {
    // Unless top-down, the file's last row is the top of the picture: with height 10, y = 0 reads
    // row 9.
    const unsigned char* row = data + pixelOffset + stride * uint64_t(topDown ? y : height - 1 - y);
    auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * outStride);
    for (int64_t x = 0; x < width; ++x) {
      if (bpp <= 8 || bpp == 24) {
        out[x] = gdi::ReadDibPixel(row, int(x), bpp, palette.data(), int(palette.size()));
        continue;
      }
      uint32_t value = bpp == 16 ? Le16(row + x * 2) : Le32(row + x * 4);
      unsigned a = masks[3] ? Channel(value, masks[3]) : 255;
      // Notes whether some pixel has non-zero alpha. That is known only after the last pixel,
      // hence the second pass.
      if (masks[3] && a) alpha = true;
      out[x] = (a << 24) | (Channel(value, masks[0]) << 16) | (Channel(value, masks[1]) << 8) | Channel(value, masks[2]);
    }
  }
  // An alpha mask over an all-zero channel means the file does not really use alpha.
  for (int64_t y = 0; y < height && masks[3]; ++y) {
    auto* out = reinterpret_cast<uint32_t*>(pixels + size_t(y) * outStride);
    for (int64_t x = 0; x < width; ++x) {
      if (!alpha) {
        out[x] |= 0xFF000000u;
        continue;
      }
      unsigned a = out[x] >> 24;
      // Cairo's ARGB32 holds premultiplied colours: 200 at alpha 128 is stored as 100.
      unsigned r = ((out[x] >> 16) & 0xFF) * a / 255, g = ((out[x] >> 8) & 0xFF) * a / 255, b = (out[x] & 0xFF) * a / 255;
      out[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

}  // namespace

// The type comes from the content and not from the file name's extension. The caller owns the
// returned surface; null stands for an unreadable, unknown or undecodable file.
cairo_surface_t* LoadImageSurface(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (!ReadFile(path, bytes)) return nullptr;
  static const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
  if (bytes.size() >= 4 && memcmp(bytes.data(), kPng, 4) == 0) return DecodePng(bytes);
  if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes);
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes);
  return nullptr;
}

HBITMAP CreateBitmapFromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  auto bitmap = gdi::NewBitmap(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), 32);
  if (!bitmap) return nullptr;
  cairo_t* cr = cairo_create(bitmap->surface);
  // The bitmap's surface has no alpha, so transparent parts need a defined background:
  // half-transparent white ends up as mid grey.
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return static_cast<HBITMAP>(gdi::RegisterObject(bitmap));
}

HBITMAP LoadBitmapFile(const std::string& path) {
  cairo_surface_t* surface = LoadImageSurface(path);
  if (!surface) return nullptr;
  HBITMAP bitmap = CreateBitmapFromSurface(surface);
  // The bitmap has its own copy of the pixels, so the surface goes whether or not the bitmap was
  // made.
  cairo_surface_destroy(surface);
  return bitmap;
}

}  // namespace winlayer
