/*
 * Paints a hall into an RGB raster in memory and encodes it as a PNG, with zlib for the
 * compression and checksums. DrawVenuePicture works from back to front, since later shapes
 * overwrite earlier ones: background, stage, outer frame, then the areas with their seats or
 * booths. The Canvas shapes all end in Fill, which does the clipping, and Png then wraps the
 * finished pixels in chunks.
 */
#include "VenuePictures.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ReplyTexts.h"

namespace standin {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Pixels lie row by row from the top left, so (x, y) is at y * width + x.
class Canvas {
 public:
  Canvas(int width, int height, Rgb fill) : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}
  // Clips to the canvas, so callers may pass shapes that stick out: x = -5 with w = 10 colours
  // columns 0 to 4. A negative size draws nothing.
  void Fill(int x, int y, int w, int h, Rgb colour) {
    for (int j = std::max(0, y); j < std::min(m_height, y + h); ++j)
      for (int i = std::max(0, x); i < std::min(m_width, x + w); ++i) m_pixels[static_cast<size_t>(j) * m_width + i] = colour;
  }
  void Frame(int x, int y, int w, int h, Rgb colour, int thickness = 2) {
    Fill(x, y, w, thickness, colour);
    Fill(x, y + h - thickness, w, thickness, colour);
    Fill(x, y, thickness, h, colour);
    Fill(x + w - thickness, y, thickness, h, colour);
  }
  // A shallow arc as the stage's front edge: a filled half-ellipse below y.
  void Apron(int cx, int y, int rx, int ry, Rgb colour) {
    // Row j is as wide as the ellipse at that depth. With rx 180 and ry 26, half is 180 at j = 0,
    // 155 at j = 13 and 0 at j = 26.
    for (int j = 0; j <= ry; ++j) {
      double t = 1.0 - static_cast<double>(j * j) / (static_cast<double>(ry) * ry);
      int half = static_cast<int>(rx * (t > 0 ? std::sqrt(t) : 0.0));
      Fill(cx - half, y + j, 2 * half, 1, colour);
    }
  }
  std::string Png() const;

 private:
  int m_width, m_height;
  std::vector<Rgb> m_pixels;
};

// Most significant byte first, as PNG requires: 800 is written as 00 00 03 20.
void Put32(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

// The length counts the data alone, while the CRC covers type and data. The type must have four
// characters.
void Chunk(std::string& out, const char* type, const std::string& data) {
  Put32(out, static_cast<uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  Put32(out, static_cast<uint32_t>(crc32(0L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

// PNG wants a filter byte before each row, so 800 by 600 pixels make 600 * 2401 = 1440600 raw
// bytes. Returns an empty string when compression fails.
std::string Canvas::Png() const {
  std::string raw;
  raw.reserve(static_cast<size_t>(m_height) * (1 + 3 * m_width));
  for (int y = 0; y < m_height; ++y) {
    raw.push_back('\0');  // no filter
    for (int x = 0; x < m_width; ++x) {
      const Rgb& p = m_pixels[static_cast<size_t>(y) * m_width + x];
      raw.push_back(static_cast<char>(p.r));
      raw.push_back(static_cast<char>(p.g));
      raw.push_back(static_cast<char>(p.b));
    }
  }
  // size goes in as the buffer's capacity and comes back as the packed length; without the resize
  // below, IDAT would end in padding.
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), 9) != Z_OK)
    return {};
  packed.resize(size);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  Put32(header, static_cast<uint32_t>(m_width));
  Put32(header, static_cast<uint32_t>(m_height));
  // The explicit length is needed because the literal contains zero bytes, where a plain
  // conversion would stop.
  header += std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  Chunk(png, "IHDR", header);
  Chunk(png, "IDAT", packed);
  Chunk(png, "IEND", "");
  return png;
}

// Moves each channel towards white: 120 with mix 0.75 becomes 221.
Rgb Lighter(Rgb c, double mix) {
  auto up = [mix](uint8_t v) { return static_cast<uint8_t>(v + (255 - v) * mix); };
  return {up(c.r), up(c.g), up(c.b)};
}

// "#0A64FF" gives 10, 100, 255, and text of another shape gives grey. The six characters must be
// hex digits, as stoi throws when it finds none.
Rgb FromHex(const std::string& text) {
  if (text.size() != 7 || text[0] != '#') return {160, 160, 160};
  auto byte = [&text](size_t at) { return static_cast<uint8_t>(std::stoi(text.substr(at, 2), nullptr, 16)); };
  return {byte(1), byte(3), byte(5)};
}

}  // namespace

std::string DrawVenuePicture(const DemoHall& hall) {
  Canvas canvas(kVenuePictureWidth, kVenuePictureHeight, {246, 242, 234});
  // The stage at the top, with its apron.
  canvas.Fill(220, 30, 360, 80, {120, 72, 48});
  // Centre 400, top 110 and half-width 180 follow from the stage rectangle above; move them
  // together.
  canvas.Apron(400, 110, 180, 26, {150, 96, 64});
  canvas.Frame(8, 8, kVenuePictureWidth - 16, kVenuePictureHeight - 16, {180, 170, 150}, 3);
  for (const DemoArea& area : hall.areas) {
    Rgb base = area.categories.empty() ? Rgb{160, 160, 160} : FromHex(area.categories.front().colour);
    canvas.Fill(area.itemX, area.itemY, area.itemWidth, area.itemHeight, Lighter(base, 0.75));
    canvas.Frame(area.itemX, area.itemY, area.itemWidth, area.itemHeight, base);
    // Seats keep a 10 pixel margin: 220 pixels and 40 columns give a step of 5 and dots 4 wide.
    // Areas without a seat grid get booths 30 high every 38 pixels, so a height of 100 holds two.
    if (area.kind == kFlagOn && area.rows > 0 && area.columns > 0) {
      // One dot per seat, the aisles left open, scaled into the area.
      double sx = (area.itemWidth - 20) / static_cast<double>(area.columns);
      double sy = (area.itemHeight - 20) / static_cast<double>(area.rows);
      Rgb dot = Lighter(base, 0.25);
      for (int r = 1; r <= area.rows; ++r)
        for (int c = 1; c <= area.columns; ++c)
          if (HasSeat(area, r, c))
            canvas.Fill(area.itemX + 10 + static_cast<int>((c - 1) * sx), area.itemY + 10 + static_cast<int>((r - 1) * sy),
                        std::max(1, static_cast<int>(sx) - 1), std::max(1, static_cast<int>(sy) - 1), dot);
    } else {
      // Boxes: a column of booths.
      for (int y = area.itemY + 12; y + 30 < area.itemY + area.itemHeight; y += 38)
        canvas.Frame(area.itemX + 12, y, area.itemWidth - 24, 30, base, 1);
    }
  }
  return canvas.Png();
}

}  // namespace standin
