// GDI+ subset: start-up, colours and rectangles, images loaded from PNG, JPEG and BMP files, solid
// brushes and pens, and a Graphics that draws into a device context or an image. Images are drawn
// at their pixel size (no resolution scaling).
#pragma once

#include <windows.h>

namespace Gdiplus {

typedef float REAL;
// Packed as alpha, red, green, blue from the top byte down. A COLORREF has red in its lowest byte
// instead, so the two are not interchangeable although both are plain DWORDs.
typedef DWORD ARGB;
typedef INT PixelFormat;

// Ok is zero, so a status used as a condition is true on failure; compare it with Ok by name.
enum Status {
  Ok = 0,
  GenericError = 1,
  InvalidParameter = 2,
  OutOfMemory = 3,
  ObjectBusy = 4,
  InsufficientBuffer = 5,
  NotImplemented = 6,
  Win32Error = 7,
  WrongState = 8,
  Aborted = 9,
  FileNotFound = 10,
  ValueOverflow = 11,
  AccessDenied = 12,
  UnknownImageFormat = 13,
  FontFamilyNotFound = 14,
  FontStyleNotFound = 15,
  NotTrueTypeFont = 16,
  UnsupportedGdiplusVersion = 17,
  GdiplusNotInitialized = 18,
  PropertyNotFound = 19,
  PropertyNotSupported = 20
};

enum Unit {
  UnitWorld = 0,
  UnitDisplay = 1,
  UnitPixel = 2,
  UnitPoint = 3,
  UnitInch = 4,
  UnitDocument = 5,
  UnitMillimeter = 6
};

enum InterpolationMode {
  InterpolationModeInvalid = -1,
  InterpolationModeDefault = 0,
  InterpolationModeLowQuality = 1,
  InterpolationModeHighQuality = 2,
  InterpolationModeBilinear = 3,
  InterpolationModeBicubic = 4,
  InterpolationModeNearestNeighbor = 5,
  InterpolationModeHighQualityBilinear = 6,
  InterpolationModeHighQualityBicubic = 7
};

enum SmoothingMode {
  SmoothingModeInvalid = -1,
  SmoothingModeDefault = 0,
  SmoothingModeHighSpeed = 1,
  SmoothingModeHighQuality = 2,
  SmoothingModeNone = 3,
  SmoothingModeAntiAlias = 4
};

// The second-lowest byte of each format is its bits per pixel: 0x18 is 24 here, 0x20 is 32 in the
// two below.
const PixelFormat PixelFormat24bppRGB = 0x00021808;
const PixelFormat PixelFormat32bppRGB = 0x00022009;
const PixelFormat PixelFormat32bppARGB = 0x0026200A;

typedef VOID(WINAPI* DebugEventProc)(INT level, CHAR* message);
typedef Status(WINAPI* NotificationHookProc)(ULONG_PTR* token);
typedef VOID(WINAPI* NotificationUnhookProc)(ULONG_PTR token);
typedef BOOL (*DrawImageAbort)(VOID* data);

struct GdiplusStartupInput {
  UINT GdiplusVersion;
  DebugEventProc DebugEventCallback;
  BOOL SuppressBackgroundThread;
  BOOL SuppressExternalCodecs;
  // Sets version 1, so a default-constructed input can go to GdiplusStartup as it is.
  GdiplusStartupInput(DebugEventProc callback = nullptr, BOOL suppressBackgroundThread = FALSE,
                      BOOL suppressExternalCodecs = FALSE)
      : GdiplusVersion(1),
        DebugEventCallback(callback),
        SuppressBackgroundThread(suppressBackgroundThread),
        SuppressExternalCodecs(suppressExternalCodecs) {}
};

struct GdiplusStartupOutput {
  NotificationHookProc NotificationHook;
  NotificationUnhookProc NotificationUnhook;
};

// Version 1 only. Objects work without a start-up too; the calls are kept for the callers' sake.
Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
VOID GdiplusShutdown(ULONG_PTR token);

class Color {
 public:
  // The fixed ARGB type keeps values such as 0xFF000000 unsigned and lets a constant convert
  // straight to a Color.
  enum : ARGB {
    Black = 0xFF000000,
    White = 0xFFFFFFFF,
    Red = 0xFFFF0000,
    // Half intensity, not the brightest green: GetG gives 128 for it.
    Green = 0xFF008000,
    Blue = 0xFF0000FF,
    Gray = 0xFF808080,
    // White with zero alpha, not zero: ToCOLORREF, which drops the alpha, turns it into plain
    // white.
    Transparent = 0x00FFFFFF
  };
  enum { AlphaShift = 24, RedShift = 16, GreenShift = 8, BlueShift = 0 };
  // A default colour is opaque black, not transparent.
  Color() : argb_(Black) {}
  Color(BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(255, r, g, b)) {}
  // Alpha comes first, so an extra argument shifts the meaning of the rest: (255, 0, 0) is opaque
  // red, (255, 0, 0, 0) is opaque black.
  Color(BYTE a, BYTE r, BYTE g, BYTE b) : argb_(MakeARGB(a, r, g, b)) {}
  // Implicit, so a bare number can stand where a Color is expected, and its alpha is taken as
  // given: 0x00FF0000 is fully transparent red. A COLORREF compiles here too but is misread:
  // RGB(255, 0, 0) is 0x000000FF, which becomes transparent blue. Use SetFromCOLORREF for those.
  Color(ARGB argb) : argb_(argb) {}
  BYTE GetA() const { return BYTE(argb_ >> AlphaShift); }
  // The cast to BYTE cuts off the channels above: 0x80FF1020 shifted by 16 is 0x80FF, which leaves
  // 0xFF.
  BYTE GetR() const { return BYTE(argb_ >> RedShift); }
  BYTE GetG() const { return BYTE(argb_ >> GreenShift); }
  BYTE GetB() const { return BYTE(argb_ >> BlueShift); }
  BYTE GetAlpha() const { return GetA(); }
  BYTE GetRed() const { return GetR(); }
  BYTE GetGreen() const { return GetG(); }
  BYTE GetBlue() const { return GetB(); }
  ARGB GetValue() const { return argb_; }
  VOID SetValue(ARGB argb) { argb_ = argb; }
  // Swaps the byte order and makes the colour opaque, since a COLORREF has no alpha: RGB(200, 30,
  // 30) is 0x001E1EC8 and becomes 0xFFC81E1E.
  VOID SetFromCOLORREF(COLORREF rgb) { argb_ = MakeARGB(255, GetRValue(rgb), GetGValue(rgb), GetBValue(rgb)); }
  // Alpha is dropped without blending, so a colour sent through a COLORREF and back comes out
  // opaque.
  COLORREF ToCOLORREF() const { return RGB(GetR(), GetG(), GetB()); }
  static ARGB MakeARGB(BYTE a, BYTE r, BYTE g, BYTE b) {
    // Each byte is widened to ARGB before the shift; a BYTE would be promoted to int, where 255
    // shifted by 24 does not fit.
    return (ARGB(a) << AlphaShift) | (ARGB(r) << RedShift) | (ARGB(g) << GreenShift) | ARGB(b);
  }

 private:
  ARGB argb_;
};

class Point {
 public:
  Point() : X(0), Y(0) {}
  Point(INT x, INT y) : X(x), Y(y) {}
  INT X, Y;
};

class PointF {
 public:
  PointF() : X(0), Y(0) {}
  PointF(REAL x, REAL y) : X(x), Y(y) {}
  REAL X, Y;
};

// Holds a position and a size, whereas a Win32 RECT holds two corners: left 10 and right 30 become
// X 10 and Width 20.
class Rect {
 public:
  Rect() : X(0), Y(0), Width(0), Height(0) {}
  Rect(INT x, INT y, INT width, INT height) : X(x), Y(y), Width(width), Height(height) {}
  INT GetLeft() const { return X; }
  INT GetTop() const { return Y; }
  // One past the last column: X 10 and Width 5 give 15, while the columns covered are 10 to 14.
  INT GetRight() const { return X + Width; }
  INT GetBottom() const { return Y + Height; }
  // A negative size counts as empty too, not just zero.
  BOOL IsEmptyArea() const { return Width <= 0 || Height <= 0; }
  INT X, Y, Width, Height;
};

class RectF {
 public:
  RectF() : X(0), Y(0), Width(0), Height(0) {}
  RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
  REAL X, Y, Width, Height;
};

class Brush {
 public:
  // Virtual so that a SolidBrush can be deleted through a Brush pointer.
  virtual ~Brush() = default;
  Status GetLastStatus() const { return lastResult; }

 protected:
  Brush() = default;
  mutable Status lastResult = Ok;
};

class SolidBrush : public Brush {
 public:
  explicit SolidBrush(const Color& color) : color_(color) {}
  Status GetColor(Color* color) const {
    // A null pointer is reported through the return value alone; lastResult stays as it was.
    if (!color) return InvalidParameter;
    *color = color_;
    return Ok;
  }
  Status SetColor(const Color& color) {
    color_ = color;
    return Ok;
  }

 private:
  Color color_;
};

class Pen {
 public:
  explicit Pen(const Color& color, REAL width = 1.0f) : color_(color), width_(width) {}
  Color GetColorValue() const { return color_; }
  REAL GetWidth() const { return width_; }
  Status SetColor(const Color& color) {
    color_ = color;
    return Ok;
  }
  Status SetWidth(REAL width) {
    width_ = width;
    return Ok;
  }
  // Constant, because a pen keeps no status and its setters report Ok for whatever they store.
  Status GetLastStatus() const { return Ok; }

 private:
  Color color_;
  REAL width_;
};

// Accepted for the callers' sake; drawing ignores it.
class ImageAttributes {};

// Declared but not defined here, so code using this header can hold the pointer without depending
// on the layout behind it.
struct GpImage;

class Image {
 public:
  // A constructor cannot return a status, so check GetLastStatus after loading.
  explicit Image(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  virtual ~Image();
  // A memberwise copy would leave two objects holding the same nativeImage pointer; Clone is the
  // way to ask for a second image.
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  static Image* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  Image* Clone();
  // 0 for an image that did not load.
  UINT GetWidth();
  UINT GetHeight();
  REAL GetHorizontalResolution();
  REAL GetVerticalResolution();
  PixelFormat GetPixelFormat();
  Status GetLastStatus() const;

 protected:
  // Leaves nativeImage null with lastResult at Ok, so a derived constructor that uses it must set
  // both to match its outcome.
  Image() = default;
  friend class Graphics;
  friend class DrawScope;
  GpImage* nativeImage = nullptr;
  mutable Status lastResult = Ok;
};

class Bitmap : public Image {
 public:
  explicit Bitmap(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
  Bitmap(HBITMAP bitmap, HPALETTE palette);
  // Hides the Image function of the same name, so the caller gets a Bitmap pointer without a cast.
  static Bitmap* FromFile(const WCHAR* filename, BOOL useEmbeddedColorManagement = FALSE);
  static Bitmap* FromHBITMAP(HBITMAP bitmap, HPALETTE palette);
  Status GetPixel(INT x, INT y, Color* color);
  Status SetPixel(INT x, INT y, const Color& color);
  // A GDI bitmap of the picture composed over the background colour.
  Status GetHBITMAP(const Color& background, HBITMAP* bitmap);
};

// The target is held as a bare handle or pointer, so it must outlive the Graphics that draws into
// it.
class Graphics {
 public:
  explicit Graphics(HDC hdc);
  explicit Graphics(Image* image);
  ~Graphics();
  Graphics(const Graphics&) = delete;
  Graphics& operator=(const Graphics&) = delete;
  static Graphics* FromHDC(HDC hdc);
  static Graphics* FromImage(Image* image);

  // Coordinates must be both INT or both REAL: a mixed call such as (image, 1, 2.0f) is ambiguous
  // with the next overload, and so is one with two doubles.
  Status DrawImage(Image* image, INT x, INT y);
  Status DrawImage(Image* image, REAL x, REAL y);
  Status DrawImage(Image* image, INT x, INT y, INT width, INT height);
  Status DrawImage(Image* image, REAL x, REAL y, REAL width, REAL height);
  Status DrawImage(Image* image, const Rect& dest);
  Status DrawImage(Image* image, const RectF& dest);
  Status DrawImage(Image* image, INT x, INT y, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit);
  Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit srcUnit,
                   const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
                   VOID* callbackData = nullptr);
  Status DrawImage(Image* image, const RectF& dest, REAL srcX, REAL srcY, REAL srcWidth, REAL srcHeight,
                   Unit srcUnit, const ImageAttributes* attributes = nullptr, DrawImageAbort callback = nullptr,
                   VOID* callbackData = nullptr);
  Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
  Status FillRectangle(const Brush* brush, REAL x, REAL y, REAL width, REAL height);
  Status FillRectangle(const Brush* brush, const Rect& rect);
  Status FillRectangle(const Brush* brush, const RectF& rect);
  Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
  Status DrawRectangle(const Pen* pen, const Rect& rect);
  // Takes two end points, unlike the rectangle calls, whose last two numbers are a width and a
  // height.
  Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2);
  Status Clear(const Color& color);
  Status SetInterpolationMode(InterpolationMode mode);
  InterpolationMode GetInterpolationMode() const { return interpolation_; }
  Status SetSmoothingMode(SmoothingMode mode);
  SmoothingMode GetSmoothingMode() const { return smoothing_; }
  // Reading the status does not reset it, so repeated calls give the same answer until something
  // sets it again.
  Status GetLastStatus() const { return lastResult_; }

 private:
  // Doubles hold every INT and REAL exactly, so both kinds of overload can share this; a float
  // would already round 16777217. There is no unit parameter, so source coordinates must be in
  // their final unit by this point.
  Status Draw(Image* image, double x, double y, double width, double height, double srcX, double srcY,
              double srcWidth, double srcHeight);
  Status Fill(const Brush* brush, double x, double y, double width, double height);
  // Both targets start null, so a constructor needs to set just the one it draws into.
  HDC hdc_ = nullptr;
  Image* image_ = nullptr;
  InterpolationMode interpolation_ = InterpolationModeDefault;
  SmoothingMode smoothing_ = SmoothingModeDefault;
  mutable Status lastResult_ = Ok;
};

}  // namespace Gdiplus
