// Pictures from PNG, JPEG and BMP files, drawn through Graphics into memory DCs.
#include <gtest/gtest.h>

#include <gdiplus.h>

#include <cairo.h>
#include <jpeglib.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace Gdiplus;

namespace {

// The colour a Canvas starts with, so finding it again shows that a pixel was not drawn on.
const COLORREF kWhite = RGB(255, 255, 255);

// Gives each test a folder of its own, deleted with its contents when the test's scope ends.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the X characters in place, so this must be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/gdiplus-test-XXXXXX";
    path_ = mkdtemp(pattern);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The result is usually a temporary whose c_str() lasts until the end of the full expression. That
// is enough, because the image constructors load the file during the call.
std::u16string Wide(const std::string& path) { return winlayer::Utf8ToUtf16(path); }

// Writes a PNG whose pixel (x, y) is colour(x, y) (straight alpha).
void WritePng(const std::string& path, int width, int height, const std::function<ARGB(int, int)>& colour) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(surface));
    for (int x = 0; x < width; ++x) {
      ARGB c = colour(x, y);
      unsigned a = c >> 24;
      // Cairo stores premultiplied pixels, so 0x800000FF is kept with a blue of 128. Writing the
      // PNG turns it back into straight alpha.
      auto pm = [&](int shift) { return (((c >> shift) & 0xFF) * a + 127) / 255; };
      row[x] = (a << 24) | (pm(16) << 16) | (pm(8) << 8) | pm(0);
    }
  }
  cairo_surface_mark_dirty(surface);
  // ASSERT macros return from the function they are in, so a helper using them must return void,
  // and a failure here does not by itself stop the calling test.
  ASSERT_EQ(cairo_surface_write_to_png(surface, path.c_str()), CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(surface);
}

// Writes a picture of a single colour, so one row buffer serves for all scanlines.
void WriteJpeg(const std::string& path, int width, int height, BYTE r, BYTE g, BYTE b) {
  FILE* file = fopen(path.c_str(), "wb");
  ASSERT_NE(file, nullptr);
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error handler has to be in place before jpeg_create_compress, which may already report
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so it is set first; the quality adjusts those defaults
  // and so comes after.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<unsigned char> row(size_t(width) * 3);
  for (int x = 0; x < width; ++x) {
    row[x * 3] = r;
    row[x * 3 + 1] = g;
    row[x * 3 + 2] = b;
  }
  // jpeg_write_scanlines advances next_scanline, which is what ends the loop.
  while (info.next_scanline < info.image_height) {
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&info, rows, 1);
  }
  // Writes out the remaining data, so it must come before the file is closed.
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  fclose(file);
}

// BMP fields are little-endian: 0x1234 is stored as 34 12.
void Put16(std::vector<unsigned char>& b, unsigned v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<unsigned char>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// A BMP file: headers, an optional palette and the rows as given.
std::vector<unsigned char> Bmp(int width, int height, int bpp, uint32_t compression,
                               const std::vector<uint32_t>& extra, const std::vector<unsigned char>& rows) {
  std::vector<unsigned char> b{'B', 'M'};
  // The pixels follow a 14-byte file header, a 40-byte info header and 4 bytes for each extra
  // entry. Two palette entries put them at 62, three bit-field masks at 66.
  uint32_t offset = 14 + 40 + uint32_t(extra.size()) * 4;
  // The size fields come from the rows really given, not from width and height, so a test can
  // declare a large picture and supply only a few bytes.
  Put32(b, offset + uint32_t(rows.size()));
  Put32(b, 0);
  Put32(b, offset);
  Put32(b, 40);
  Put32(b, uint32_t(width));
  // A negative height wraps to its two's complement, so -2 is stored as 0xFFFFFFFE, which BMP
  // readers take as two rows, top-down.
  Put32(b, uint32_t(height));
  Put16(b, 1);
  Put16(b, unsigned(bpp));
  Put32(b, compression);
  Put32(b, uint32_t(rows.size()));
  Put32(b, 2835);
  Put32(b, 2835);
  // Up to 8 bits the extra entries are a palette and are counted. Bit-field masks travel in the
  // same vector but are not colours, so the count is 0 for them.
  Put32(b, bpp <= 8 ? uint32_t(extra.size()) : 0);
  Put32(b, 0);
  for (uint32_t e : extra) Put32(b, e);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  // The temporary stream closes at the end of the statement, so the file is complete before
  // anything reads it.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A white memory DC to draw pictures into.
class Canvas {
 public:
  Canvas(int width, int height) {
    dc_ = CreateCompatibleDC(nullptr);
    bitmap_ = CreateCompatibleBitmap(dc_, width, height);
    // The previous bitmap is kept because it has to be selected back before bitmap_ can be
    // deleted.
    old_ = SelectObject(dc_, bitmap_);
    // FillRect leaves out the right and bottom edges, so this rectangle covers the bitmap exactly.
    RECT all{0, 0, width, height};
    FillRect(dc_, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  ~Canvas() {
    SelectObject(dc_, old_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  HDC dc() const { return dc_; }
  // GetPixel works in logical coordinates and obeys the clip, so a test that changes the DC's
  // origin or clip must restore them before probing.
  COLORREF At(int x, int y) const { return GetPixel(dc_, x, y); }

 private:
  HDC dc_;
  HBITMAP bitmap_;
  HGDIOBJ old_;
};

// Compares channel by channel, since a small difference in one channel can be a large one in the
// packed COLORREF.
void ExpectNear(COLORREF actual, COLORREF expected, int tolerance) {
  EXPECT_NEAR(GetRValue(actual), GetRValue(expected), tolerance);
  EXPECT_NEAR(GetGValue(actual), GetGValue(expected), tolerance);
  EXPECT_NEAR(GetBValue(actual), GetBValue(expected), tolerance);
}

TEST(GdiplusImage, EachFormatLoadsWithItsSizeAndPixels) {
  TempFolder folder;
  WritePng(folder.File("band.png"), 30, 20, [](int x, int y) { return x == 3 && y == 4 ? 0xFFFF0000u : 0xFF102030u; });
  WriteJpeg(folder.File("logo.jpg"), 16, 8, 40, 120, 200);
  // 24-bit, bottom-up: the first row in the file is the bottom row.
  WriteBytes(folder.File("icon24.bmp"),
             Bmp(3, 2, 24, BI_RGB, {}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0, 0, 0, /* top */ 255, 255, 255, 0, 0, 0,
                                         128, 128, 128, 0, 0, 0}));
  // 8-bit with a palette, top-down (negative height).
  WriteBytes(folder.File("icon8.bmp"),
             Bmp(2, -2, 8, BI_RGB, {0x00000000, 0x00FF8000}, {1, 0, 0, 0, 0, 1, 0, 0}));
  // 32-bit with bit fields.
  WriteBytes(folder.File("icon32.bmp"), Bmp(1, 1, 32, BI_BITFIELDS, {0x00FF0000, 0x0000FF00, 0x000000FF},
                                            {0x33, 0x22, 0x11, 0x00}));
  // The probe counts from the top of the picture, so the row stored first in icon24.bmp is checked
  // at y = 1. Bytes there run blue, green, red, and its 9 bytes of pixels are padded to 12 because
  // BMP rows end on a 4-byte boundary.
  struct Case {
    std::string file;
    UINT width;
    UINT height;
    POINT probe;
    COLORREF expected;
    int tolerance;
  };
  // Only the JPEG gets a tolerance, as its compression is lossy. In icon8.bmp index 1 selects
  // 0x00FF8000, which is (255, 128, 0); in icon32.bmp the bytes 33 22 11 00 form 0x00112233, whose
  // red mask picks out 0x11.
  const Case cases[] = {
      {"band.png", 30, 20, {3, 4}, RGB(255, 0, 0), 0},
      {"band.png", 30, 20, {0, 0}, RGB(0x10, 0x20, 0x30), 0},
      {"logo.jpg", 16, 8, {8, 4}, RGB(40, 120, 200), 4},
      {"icon24.bmp", 3, 2, {0, 1}, RGB(255, 0, 0), 0},
      {"icon24.bmp", 3, 2, {1, 1}, RGB(0, 255, 0), 0},
      {"icon24.bmp", 3, 2, {2, 0}, RGB(128, 128, 128), 0},
      {"icon8.bmp", 2, 2, {0, 0}, RGB(255, 128, 0), 0},
      {"icon8.bmp", 2, 2, {1, 0}, RGB(0, 0, 0), 0},
      {"icon32.bmp", 1, 1, {0, 0}, RGB(0x11, 0x22, 0x33), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Image image(Wide(folder.File(c.file)).c_str());
    EXPECT_EQ(image.GetLastStatus(), Ok);
    EXPECT_EQ(image.GetWidth(), c.width);
    EXPECT_EQ(image.GetHeight(), c.height);
    // Larger than the biggest picture, 30 x 20, so there is always a white column to the right of
    // it.
    Canvas canvas(40, 30);
    Graphics graphics(canvas.dc());
    ASSERT_EQ(graphics.DrawImage(&image, 0, 0), Ok);
    ExpectNear(canvas.At(c.probe.x, c.probe.y), c.expected, c.tolerance);
    EXPECT_EQ(canvas.At(int(c.width), 0), kWhite);  // nothing beyond the picture
  }
}

TEST(GdiplusImage, WindowsPathsAreMappedAndNamesMatchWithoutCase) {
  TempFolder folder;
  // The file is stored as Skin.png and asked for as SKIN.PNG, so an exact match of names would
  // fail on a case-sensitive file system.
  WritePng(folder.File("Skin.png"), 5, 6, [](int, int) { return 0xFF00FF00u; });
  std::string windowsPath = "Z:" + folder.File("SKIN.PNG");
  // Turns the absolute path into the form Z:\tmp\...\SKIN.PNG, which exercises the drive letter
  // and the separators together.
  for (char& c : windowsPath) c = c == '/' ? '\\' : c;
  std::unique_ptr<Image> image(Image::FromFile(Wide(windowsPath).c_str()));
  // Width and height differ, so swapped values would be noticed.
  EXPECT_EQ(image->GetWidth(), 5u);
  EXPECT_EQ(image->GetHeight(), 6u);
}

TEST(GdiplusImage, MissingOrBrokenFilesGiveAnEmptyImageThatDrawsNothing) {
  TempFolder folder;
  // The header promises 100 rows of 300 bytes, 30000 in all, and only three follow.
  WriteBytes(folder.File("truncated.bmp"), Bmp(100, 100, 24, BI_RGB, {}, {1, 2, 3}));
  // The declared pixels would take 30,000,000,000 bytes, more than 32 bits can count, so a size
  // computed in 32 bits would wrap.
  WriteBytes(folder.File("huge.bmp"), Bmp(100000, 100000, 24, BI_RGB, {}, {1, 2, 3}));
  WriteBytes(folder.File("text.png"), {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'});
  std::vector<unsigned char> png;
  {
    WritePng(folder.File("whole.png"), 20, 20, [](int, int) { return 0xFF0000FFu; });
    std::ifstream in(folder.File("whole.png"), std::ios::binary);
    png.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Half of a valid PNG still has its signature and header, so the failure comes while decoding
    // and not when the format is recognised.
    png.resize(png.size() / 2);
    WriteBytes(folder.File("cut.png"), png);
  }
  struct Case {
    std::string file;
    Status status;
  };
  const Case cases[] = {{"missing.png", FileNotFound},
                        {"truncated.bmp", UnknownImageFormat},
                        {"huge.bmp", UnknownImageFormat},
                        {"text.png", UnknownImageFormat},
                        {"cut.png", UnknownImageFormat}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Image image(Wide(folder.File(c.file)).c_str());
    // The status has to be read before the sizes: on an empty image GetWidth stores
    // InvalidParameter in lastResult and would hide the load error.
    EXPECT_EQ(image.GetLastStatus(), c.status);
    EXPECT_EQ(image.GetWidth(), 0u);
    EXPECT_EQ(image.GetHeight(), 0u);
    Canvas canvas(10, 10);
    Graphics graphics(canvas.dc());
    // The error comes back from the drawing call, while the Graphics itself is sound and the
    // canvas stays untouched.
    EXPECT_EQ(graphics.DrawImage(&image, 0, 0), InvalidParameter);
    EXPECT_EQ(graphics.DrawImage(&image, Rect(0, 0, 10, 10)), InvalidParameter);
    EXPECT_EQ(canvas.At(5, 5), kWhite);
  }
}

TEST(GdiplusGraphics, DrawImageStretchesToTheDestinationAndCropsTheSource) {
  TempFolder folder;
  // Four 2 x 2 quadrants: red, green / blue, black.
  WritePng(folder.File("quads.png"), 4, 4, [](int x, int y) {
    if (y < 2) return x < 2 ? 0xFFFF0000u : 0xFF00FF00u;
    return x < 2 ? 0xFF0000FFu : 0xFF000000u;
  });
  Image image(Wide(folder.File("quads.png")).c_str());
  Canvas canvas(30, 20);
  Graphics graphics(canvas.dc());
  ASSERT_EQ(graphics.DrawImage(&image, Rect(0, 0, 8, 8)), Ok);
  // Doubling to 8 x 8 puts the quadrant borders at 4. Scaling may blend colours near a border, so
  // the probes sit well inside each quadrant, where exact values hold.
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(6, 1), RGB(0, 255, 0));
  EXPECT_EQ(canvas.At(1, 6), RGB(0, 0, 255));
  EXPECT_EQ(canvas.At(7, 7), RGB(0, 0, 0));
  // The first pixel diagonally outside the 8 x 8 destination.
  EXPECT_EQ(canvas.At(8, 8), kWhite);
  // The band of the toolbar strip: stretched wide, its own height.
  ASSERT_EQ(graphics.DrawImage(&image, 10, 0, 16, 4), Ok);
  // Sixteen wide from four is a scale of 4, with the colour border at x = 10 + 8 = 18. The probes
  // at 11 and 25 lie far from it.
  EXPECT_EQ(canvas.At(11, 0), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(25, 3), RGB(0, 0, 0));
  // Columns 10 to 25 are covered, so 26 is the first one outside.
  EXPECT_EQ(canvas.At(26, 0), kWhite);
  // A source rectangle picks the bottom-right quadrant only.
  ASSERT_EQ(graphics.DrawImage(&image, Rect(10, 10, 2, 2), 2, 2, 2, 2, UnitPixel), Ok);
  // Source and destination are both 2 x 2, so the pixels are copied one to one and nothing bleeds
  // in from the other quadrants.
  EXPECT_EQ(canvas.At(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(11, 11), RGB(0, 0, 0));
  EXPECT_EQ(canvas.At(12, 12), kWhite);
}

TEST(GdiplusGraphics, TransparencyBlendsOverWhatTheDcShows) {
  TempFolder folder;
  // The left half is blue at alpha 128, the right half fully transparent.
  WritePng(folder.File("corner.png"), 4, 4, [](int x, int) { return x < 2 ? 0x800000FFu : 0x00000000u; });
  Image image(Wide(folder.File("corner.png")).c_str());
  Canvas canvas(10, 10);
  Graphics graphics(canvas.dc());
  graphics.DrawImage(&image, 0, 0);
  // White keeps 127 / 255 of its strength under alpha 128, so red and green fall to 127, while
  // blue is 255 in both layers. The tolerance allows for rounding.
  ExpectNear(canvas.At(0, 0), RGB(127, 127, 255), 2);
  EXPECT_EQ(canvas.At(3, 0), kWhite);
  SolidBrush half(Color(128, 255, 0, 0));
  // Placed clear of the 4 x 4 picture, so this too blends over plain white.
  graphics.FillRectangle(&half, 5, 5, 2, 2);
  ExpectNear(canvas.At(5, 5), RGB(255, 127, 127), 2);
  EXPECT_EQ(canvas.At(7, 7), kWhite);
}

TEST(GdiplusGraphics, DrawingFollowsTheDcOriginAndClip) {
  Canvas canvas(20, 20);
  SetViewportOrgEx(canvas.dc(), 5, 5, nullptr);
  // The clip is given in logical units after the origin has moved, so it covers device pixels 5 to
  // 7 in both directions.
  IntersectClipRect(canvas.dc(), 0, 0, 3, 3);
  Graphics graphics(canvas.dc());
  SolidBrush red(Color(255, 0, 0));
  ASSERT_EQ(graphics.FillRectangle(&red, Rect(0, 0, 10, 10)), Ok);
  // Both settings are undone before counting, because GetPixel would otherwise be shifted and
  // clipped as well.
  SelectClipRgn(canvas.dc(), nullptr);
  SetViewportOrgEx(canvas.dc(), 0, 0, nullptr);
  int red_pixels = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) red_pixels += canvas.At(x, y) == RGB(255, 0, 0);
  // The fill asks for 10 x 10, but the clip lets through 3 x 3. The two probes below fix the first
  // and last corner, so the nine pixels are also in the right place.
  EXPECT_EQ(red_pixels, 9);
  EXPECT_EQ(canvas.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(7, 7), RGB(255, 0, 0));
  // A null brush gives InvalidParameter, unlike a brush of an unsupported kind, which gives
  // NotImplemented.
  EXPECT_EQ(graphics.FillRectangle(nullptr, 0, 0, 1, 1), InvalidParameter);
}

TEST(GdiplusStartupTest, VersionOneStartsAndOthersAreRefused) {
  ULONG_PTR token = 0;
  GdiplusStartupInput input;
  // The default constructor of the input supplies version 1, which the successful calls below rely
  // on.
  EXPECT_EQ(input.GdiplusVersion, 1u);
  EXPECT_EQ(GdiplusStartup(&token, &input, nullptr), Ok);
  EXPECT_NE(token, 0u);
  ULONG_PTR second = 0;
  EXPECT_EQ(GdiplusStartup(&second, &input, nullptr), Ok);
  // Starting twice is allowed, and each start gets its own token.
  EXPECT_NE(second, token);
  GdiplusStartupInput newer;
  newer.GdiplusVersion = 2;
  EXPECT_EQ(GdiplusStartup(&second, &newer, nullptr), UnsupportedGdiplusVersion);
  GdiplusShutdown(token);
}

TEST(GdiplusBitmap, ConvertsFromAndToGdiBitmaps) {
  Canvas canvas(6, 4);
  SetPixel(canvas.dc(), 2, 1, RGB(10, 200, 30));
  // The bitmap is only borrowed: it stays selected in the canvas, which deletes it, so the test
  // must not.
  HBITMAP source = static_cast<HBITMAP>(GetCurrentObject(canvas.dc(), OBJ_BITMAP));
  std::unique_ptr<Bitmap> bitmap(Bitmap::FromHBITMAP(source, nullptr));
  ASSERT_EQ(bitmap->GetWidth(), 6u);
  Color color;
  ASSERT_EQ(bitmap->GetPixel(2, 1, &color), Ok);
  EXPECT_EQ(color.ToCOLORREF(), RGB(10, 200, 30));
  // The GDI pixel was set without any alpha; the conversion makes it opaque.
  EXPECT_EQ(color.GetA(), 255);
  // In a bitmap 6 wide the last column is 5, so x = 6 is the first coordinate to be refused.
  EXPECT_EQ(bitmap->GetPixel(6, 0, &color), InvalidParameter);
  // A transparent pixel turns into the background colour.
  Bitmap blank(2, 2);
  // Only this pixel is opaque. The other three keep the transparency of a new bitmap.
  blank.SetPixel(0, 0, Color(255, 1, 2, 3));
  HBITMAP flat = nullptr;
  ASSERT_EQ(blank.GetHBITMAP(Color(255, 200, 100, 50), &flat), Ok);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, flat);
  // The opaque pixel keeps its colour, and the background must not tint it.
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, 1, 1), RGB(200, 100, 50));
  // The bitmap has to leave the DC before it is deleted. Unlike the canvas's bitmap, this one
  // belongs to the test, as GetHBITMAP hands it to the caller.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(flat);
}

}  // namespace
