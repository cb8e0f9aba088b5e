// Fonts and text through pango: LOGFONT to font descriptions, metrics, TextOut, ExtTextOut and
// DrawText. Texts are UTF-8 (the ANSI code page); faces that are not installed fall back to the
// CJK-capable default face so that Chinese texts always render.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include "GdiInternal.h"

namespace winlayer::gdi {
namespace {

// The system's default face (a Song face, 12 pixels high at 9 points) is drawn with AR PL UMing,
// sized so that its lines are as high as the original face's; other faces that are not installed
// fall back to WenQuanYi Micro Hei (a Hei face), which also fills in any glyph UMing lacks.
const char kSongFamily[] = "AR PL UMing CN";
const char kDefaultFamily[] = "WenQuanYi Micro Hei";
const char kFixedFamily[] = "WenQuanYi Micro Hei Mono";
// 9 points at 96 dots per inch: 9 * 96 / 72 = 12.
constexpr int kDefaultEmPixels = 12;
// The names programs give the default face, and the face of the stock fonts.
const char* const kSongFaces[] = {"simsun", "宋体", "nsimsun", "新宋体", "ms shell dlg", "ms shell dlg 2", "system"};

std::string Lower(std::string text) {
  // The cast matters for bytes above 0x7F, as in Chinese face names: tolower is undefined for the
  // negative values a signed char would give.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The list is read once, on first use, so fonts installed later are not noticed while the program
// runs. Names are stored in lower case and must be looked up through Lower. The set is never
// freed, so it stays usable during shutdown.
const std::set<std::string>& InstalledFamilies() {
  static std::set<std::string>* families = [] {
    auto* names = new std::set<std::string>;
    PangoFontFamily** list = nullptr;
    int count = 0;
    pango_font_map_list_families(pango_cairo_font_map_get_default(), &list, &count);
    for (int i = 0; i < count; ++i) names->insert(Lower(pango_font_family_get_name(list[i])));
    // Only the array is ours to free; the families in it belong to the font map.
    g_free(list);
    return names;
  }();
  return *families;
}

// True when the face stands for the system's default Song face and UMing is there to draw it.
bool IsSongFace(const std::string& face) {
  std::string name = Lower(face);
  // A font really installed under the name takes precedence over the substitute, and without UMing
  // there is nothing to substitute.
  if (InstalledFamilies().count(name) || !InstalledFamilies().count(Lower(kSongFamily))) return false;
  for (const char* song : kSongFaces)
    if (name == song) return true;
  return false;
}

std::string ChooseFamily(const LOGFONTA& log) {
  // The name may fill the whole array without a terminator, hence the bounded length.
  std::string face(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
  // The low two bits hold the pitch and the high four the family; either one can mark a fixed
  // font. FIXED_PITCH | FF_MODERN is 0x31 and passes both tests.
  bool fixed = (log.lfPitchAndFamily & 3) == FIXED_PITCH || (log.lfPitchAndFamily & 0xF0) == FF_MODERN;
  std::string fallback = fixed ? kFixedFamily : kDefaultFamily;
  if (!fixed && IsSongFace(face)) return std::string(kSongFamily) + "," + kDefaultFamily;
  // Pango tries the families of a comma-separated list in order, glyph by glyph, so the fallback
  // supplies characters the requested face lacks.
  if (!face.empty() && InstalledFamilies().count(Lower(face))) return face + "," + fallback;
  return fallback;
}

// Both option sets are made once and shared by all callers, who must neither change nor free them.
// The sharp set is copied from the smooth one, so the two differ in antialiasing alone and smooth
// must be initialised first.
cairo_font_options_t* FontOptions(bool antialias) {
  static cairo_font_options_t* smooth = [] {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    return options;
  }();
  static cairo_font_options_t* sharp = [] {
    cairo_font_options_t* options = cairo_font_options_copy(smooth);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    return options;
  }();
  return antialias ? smooth : sharp;
}

void PrepareContext(PangoContext* context, const FontObject* font) {
  pango_cairo_context_set_resolution(context, 96);
  // Without a font, text is smoothed; only NONANTIALIASED_QUALITY turns that off.
  // LayoutCache::Context makes the same test and must stay in step with it.
  bool antialias = !font || font->log.lfQuality != NONANTIALIASED_QUALITY;
  pango_cairo_context_set_font_options(context, FontOptions(antialias));
}

// Holds a context on a one-pixel surface for measuring text where there is nothing to draw on.
// Extents do not depend on the surface's size. MeasureContext keeps one for each thread.
struct Measurer {
  Measurer() {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cr = cairo_create(surface);
  }
  ~Measurer() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  cairo_surface_t* surface;
  cairo_t* cr;
};

// Cell height (ascent + descent) of a family per pixel of em size, for positive lfHeight.
double CellPerEm(const std::string& family) {
  static std::mutex lock;
  static std::map<std::string, double>* cache = new std::map<std::string, double>;
  {
    // The lock covers the cache alone and is not held while pango measures. Two threads may
    // therefore measure the same family at once; they then store the same ratio.
    std::lock_guard<std::mutex> guard(lock);
    auto it = cache->find(family);
    if (it != cache->end()) return it->second;
  }
  PangoFontDescription* description = pango_font_description_from_string(family.c_str());
  // Measured at an em of 100 pixels to keep rounding small: an ascent of 95 and a descent of 22
  // give a ratio of 1.17.
  pango_font_description_set_absolute_size(description, 100 * PANGO_SCALE);
  PangoContext* context = pango_cairo_create_context(MeasureContext());
  PrepareContext(context, nullptr);
  PangoFontMetrics* metrics = pango_context_get_metrics(context, description, pango_language_from_string("en"));
  double cell = double(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  g_object_unref(context);
  pango_font_description_free(description);
  // Describe divides by this ratio, so a font without usable metrics must not yield 0.
  double ratio = cell > 0 ? cell / 100.0 : 1.0;
  std::lock_guard<std::mutex> guard(lock);
  (*cache)[family] = ratio;
  return ratio;
}

PangoFontDescription* Describe(const LOGFONTA& log) {
  std::string family = ChooseFamily(log);
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, family.c_str());
  // GDI and pango use the same weight scale, with 400 as normal and 700 as bold, so the number
  // passes through once limited to 100 to 1000. Zero or less means unspecified.
  int weight = log.lfWeight <= 0 ? FW_NORMAL : std::min<int>(std::max<int>(log.lfWeight, 100), 1000);
  pango_font_description_set_weight(description, PangoWeight(weight));
  pango_font_description_set_style(description, log.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  // A negative height is the em size itself, so -16 gives 16 pixels. A positive one is the cell
  // height and is divided by the ratio: 24 at a ratio of 1.2 gives 20. Zero keeps the default.
  double em = kDefaultEmPixels;
  if (log.lfHeight < 0) em = -double(log.lfHeight);
  if (log.lfHeight > 0) em = log.lfHeight / CellPerEm(family);
  std::string face(log.lfFaceName, strnlen(log.lfFaceName, LF_FACESIZE));
  bool fixed = (log.lfPitchAndFamily & 3) == FIXED_PITCH || (log.lfPitchAndFamily & 0xF0) == FF_MODERN;
  if (!fixed && IsSongFace(face)) {
    // The original face's lines are as high as its em (it has no internal leading): UMing is
    // sized to lines of that height, in whole pixels so that its drawn-for-the-screen glyphs
    // are used.
    double cell = log.lfHeight < 0 ? -double(log.lfHeight) : log.lfHeight > 0 ? double(log.lfHeight) : kDefaultEmPixels;
    // With a ratio of 1.25, a cell of 12 gives 9.6 and is rounded to an em of 10. This replaces
    // the em worked out above.
    em = std::max(1.0, std::floor(cell / CellPerEm(kSongFamily) + 0.5));
  }
  // Limits the em to 1 to 2000 pixels, so that extreme heights do not reach pango.
  if (em < 1) em = 1;
  if (em > 2000) em = 2000;
  pango_font_description_set_absolute_size(description, em * PANGO_SCALE);
  return description;
}

std::shared_ptr<FontObject> MakeFont(const LOGFONTA& log) {
  auto font = std::make_shared<FontObject>();
  font->log = log;
  // Forces a terminator, since the caller's name may fill the whole array.
  font->log.lfFaceName[LF_FACESIZE - 1] = 0;
  font->description = Describe(font->log);
  char* described = pango_font_description_to_string(font->description);
  // Identifies everything about the font that affects a layout: the description plus quality,
  // underline and strikeout, which the description does not contain. Separately created fonts with
  // equal keys share cached layouts. An attribute added to ApplyFontAttributes must be added here
  // too, or DrawTextA would reuse layouts that look wrong.
  font->layoutKey = std::string(described ? described : "") + '\x1f' + std::to_string(font->log.lfQuality) + "," +
                    std::to_string(font->log.lfUnderline) + "," + std::to_string(font->log.lfStrikeOut);
  g_free(described);
  return font;
}

// Text as pango wants it: valid UTF-8 of the given byte length.
std::string Sanitize(const char* text, int length) {
  if (!text) return std::string();
  // A negative length means the text is null-terminated. Otherwise the length is an upper limit,
  // and the text still ends at the first null byte.
  size_t n = length < 0 ? strlen(text) : size_t(length);
  n = strnlen(text, n);
  if (g_utf8_validate(text, gssize(n), nullptr)) return std::string(text, n);
  gchar* valid = g_utf8_make_valid(text, gssize(n));
  std::string result(valid);
  g_free(valid);
  return result;
}

// The new attributes cover the whole text by default. The layout takes its own reference to the
// list, so the caller still has to release the one it holds.
void ApplyFontAttributes(PangoLayout* layout, const FontObject* font, PangoAttrList* list) {
  if (font && font->log.lfUnderline) pango_attr_list_insert(list, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
  if (font && font->log.lfStrikeOut) pango_attr_list_insert(list, pango_attr_strikethrough_new(TRUE));
  pango_layout_set_attributes(layout, list);
}

// A one-line layout of the text (line breaks do not break).
PangoLayout* LineLayout(cairo_t* cr, const FontObject& font, const std::string& text) {
  // The caller owns the returned layout and must unref it.
  PangoLayout* layout = CreateLayout(cr, &font);
  pango_layout_set_single_paragraph_mode(layout, TRUE);
  pango_layout_set_text(layout, text.data(), int(text.size()));
  return layout;
}

void FillBackground(cairo_t* cr, COLORREF color, double x, double y, double width, double height) {
  cairo_save(cr);
  SetSourceColor(cr, color);
  cairo_rectangle(cr, x, y, width, height);
  cairo_fill(cr);
  cairo_restore(cr);
}

void Show(cairo_t* cr, PangoLayout* layout, double x, double y, COLORREF color) {
  SetSourceColor(cr, color);
  cairo_move_to(cr, x, y);
  pango_cairo_show_layout(cr, layout);
  // Drops the current point set by cairo_move_to, so that it does not stay in the path for later
  // drawing.
  cairo_new_path(cr);
}

// TextOut and ExtTextOut: the text at the reference point, placed by the DC's text alignment.
void TextAt(Canvas& canvas, int x, int y, const std::string& text, bool opaque) {
  cairo_t* cr = canvas.cr();
  DcState& state = canvas.dc().state;
  const FontObject& font = CurrentFont(state);
  PangoLayout* layout = LineLayout(cr, font, text);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  int baseline = pango_layout_get_baseline(layout) / PANGO_SCALE;
  UINT align = state.textAlign;
  // In this mode the coordinates passed in are ignored, and the text starts at the DC's current
  // position.
  if (align & TA_UPDATECP) {
    x = state.position.x;
    y = state.position.y;
  }
  int left = x;
  // TA_CENTER (6) contains the bit of TA_RIGHT (2), so it has to be compared in full and tested
  // first. The same holds for TA_BASELINE (24) and TA_BOTTOM (8) below.
  if ((align & TA_CENTER) == TA_CENTER) {
    left = x - logical.width / 2;
  } else if (align & TA_RIGHT) {
    left = x - logical.width;
  }
  int top = y;
  if ((align & TA_BASELINE) == TA_BASELINE) {
    top = y - baseline;
  } else if (align & TA_BOTTOM) {
    top = y - logical.height;
  }
  if (opaque) FillBackground(cr, state.bkColor, left, top, logical.width, logical.height);
  Show(cr, layout, left, top, state.textColor);
  g_object_unref(layout);
  // Centred text leaves the current position where it was.
  if ((align & TA_UPDATECP) && (align & TA_CENTER) != TA_CENTER) {
    // The position moves past the text in the direction it was placed: from x = 100 with a width
    // of 30, left-aligned text ends at 130 and right-aligned text at 70.
    state.position.x = (align & TA_RIGHT) ? x - logical.width : x + logical.width;
  }
}

// Text ready for layout. The offsets count bytes in this text, after the prefixes are gone, not in
// the source.
struct PreparedText {
  std::string text;
  std::vector<int> underlined;  // byte offsets of the characters that take a prefix underline
};

PreparedText Prepare(const std::string& source, UINT format) {
  PreparedText out;
  bool prefixes = !(format & DT_NOPREFIX);
  for (size_t i = 0; i < source.size(); ++i) {
    char c = source[i];
    // "&File" becomes "File" with offset 0 marked, and "A&&B" becomes "A&B" with no mark. An
    // ampersand at the very end is dropped, as is one under DT_HIDEPREFIX, without leaving a mark.
    if (prefixes && c == '&') {
      if (i + 1 < source.size() && source[i + 1] == '&') {
        out.text += '&';
        ++i;
      } else if (i + 1 < source.size() && !(format & DT_HIDEPREFIX)) {
        // The character after the prefix is appended next, so the present size of the text is its
        // offset.
        out.underlined.push_back(int(out.text.size()));
      }
      continue;
    }
    // On a single line each break turns into one space, with a CR and LF pair counting as one
    // break: "a\r\nb" becomes "a b".
    if (format & DT_SINGLELINE) {
      if (c == '\r' || c == '\n') {
        out.text += ' ';
        if (c == '\r' && i + 1 < source.size() && source[i + 1] == '\n') ++i;
        continue;
      }
    } else if (c == '\r') {
      // In multi-line text the CR of a pair is skipped and the LF kept, while a lone CR becomes a
      // LF, so every break reaches pango as one LF.
      if (i + 1 < source.size() && source[i + 1] == '\n') continue;
      c = '\n';
    }
    out.text += c;
  }
  return out;
}

}  // namespace

// Layouts keep their own copy of the description, so cached ones outlive the font they were made
// from.
FontObject::~FontObject() {
  if (description) pango_font_description_free(description);
}

cairo_t* MeasureContext() {
  // One context per thread, because a cairo context must not be used by two threads at once. It
  // belongs to the thread, and callers must not destroy it.
  thread_local Measurer measurer;
  return measurer.cr;
}

PangoLayout* CreateLayout(cairo_t* cr, const FontObject* font) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PrepareContext(pango_layout_get_context(layout), font);
  // The context was changed after the layout had been created, and the layout has to be told so
  // that it discards anything computed with the old settings.
  pango_layout_context_changed(layout);
  if (font) pango_layout_set_font_description(layout, font->description);
  PangoAttrList* list = pango_attr_list_new();
  ApplyFontAttributes(layout, font, list);
  pango_attr_list_unref(list);
  return layout;
}

// Returns null for an index that is not a stock font. Each call builds a new object.
std::shared_ptr<FontObject> StockFont(int index) {
  LOGFONTA log{};
  log.lfHeight = -kDefaultEmPixels;
  log.lfWeight = FW_NORMAL;
  log.lfCharSet = DEFAULT_CHARSET;
  switch (index) {
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case SYSTEM_FIXED_FONT:
      log.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
      // strcpy does not check the size: the name has 24 characters and fits the 32-byte array, and
      // any replacement must fit as well.
      strcpy(log.lfFaceName, kFixedFamily);
      break;
    case ANSI_VAR_FONT:
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
    case DEFAULT_GUI_FONT:
      // The system's default face at 9 points, as on the original platform.
      log.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
      strcpy(log.lfFaceName, "SimSun");
      break;
    default: return nullptr;
  }
  return MakeFont(log);
}

// The reference is either to the font selected in the DC or to a shared default made on first use.
// In the first case it is valid only while the DC state, or someone else, holds that font.
const FontObject& CurrentFont(const DcState& state) {
  if (state.font) return *state.font;
  static std::shared_ptr<FontObject> fallback = StockFont(SYSTEM_FONT);
  return *fallback;
}

}  // namespace winlayer::gdi

using namespace winlayer::gdi;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) return nullptr;
  return static_cast<HFONT>(RegisterObject(MakeFont(*font)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA log{};
  log.lfHeight = height;
  log.lfWidth = width;
  log.lfEscapement = escapement;
  log.lfOrientation = orientation;
  log.lfWeight = weight;
  // Compared with 0 rather than just narrowed, because a value such as 0x100 would lose its set
  // bit in a BYTE.
  log.lfItalic = BYTE(italic != 0);
  log.lfUnderline = BYTE(underline != 0);
  log.lfStrikeOut = BYTE(strikeOut != 0);
  log.lfCharSet = BYTE(charSet);
  log.lfOutPrecision = BYTE(outPrecision);
  log.lfClipPrecision = BYTE(clipPrecision);
  log.lfQuality = BYTE(quality);
  log.lfPitchAndFamily = BYTE(pitchAndFamily);
  // The structure starts zeroed and at most 31 bytes are copied, so the name stays terminated.
  if (faceName) strncpy(log.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&log);
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
  Canvas canvas(hdc);
  if (!canvas.ok() || !text || length < 0) return FALSE;
  TextAt(canvas, x, y, Sanitize(text, length), canvas.state().bkMode == OPAQUE);
  return TRUE;
}

BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx) {
  Canvas canvas(hdc);
  if (!canvas.ok()) return FALSE;
  cairo_t* cr = canvas.cr();
  // Comes before the test for text, so that a call without text can serve as a plain rectangle
  // fill.
  if ((options & ETO_OPAQUE) && rect) {
    FillBackground(cr, canvas.state().bkColor, rect->left, rect->top, rect->right - rect->left,
                   rect->bottom - rect->top);
  }
  if (!text || length == 0) return TRUE;
  if ((options & ETO_CLIPPED) && rect) {
    cairo_rectangle(cr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_clip(cr);
  }
  // When the rectangle has been filled, the text gets no background box of its own, which could
  // reach beyond the rectangle.
  bool opaque = canvas.state().bkMode == OPAQUE && !((options & ETO_OPAQUE) && rect);
  TextAt(canvas, x, y, Sanitize(text, int(length)), opaque);
  return TRUE;
}

namespace {

// DrawText lays the same short texts out again and again (the captions of a seat map, the rows
// of a list): their layouts are kept per thread, made on a context of the thread's own whose
// options are those every layout gets, and only brought to the drawing context's transformation.
struct CachedLayout {
  PangoLayout* layout = nullptr;
  // The text's extents in pixels, kept so that a repeated text needs no call to pango for its
  // size.
  PangoRectangle logical{};
  // Tells DT_CALCRECT whether a wrapped text took more than one line.
  int lines = 0;
  // The text's coverage, rendered once at the origin: drawn again at whole-pixel places.
  cairo_surface_t* mask = nullptr;
  // Where the inked pixels lie relative to the layout's origin; x is negative when a glyph
  // overhangs to the left.
  PangoRectangle ink{};
  bool measured = false;  // ink and mask made
};

// Copying an entry copies its pointers without adding references, so exactly one of the copies may
// be released. Resetting the entry makes a second release harmless, and an entry that was never
// filled can be released too.
void ReleaseEntry(CachedLayout& entry) {
  if (entry.layout) g_object_unref(entry.layout);
  if (entry.mask) cairo_surface_destroy(entry.mask);
  entry = CachedLayout();
}

// The text's coverage, rendered once at the origin (entry.ink tells where it lies); false when
// the text covers no pixel.
bool MakeMask(CachedLayout& entry) {
  if (entry.measured) return entry.mask != nullptr;
  // Set before the early return, so that text made only of spaces is not measured again on every
  // draw.
  entry.measured = true;
  PangoRectangle logical;
  pango_layout_get_pixel_extents(entry.layout, &entry.ink, &logical);
  if (entry.ink.width <= 0 || entry.ink.height <= 0) return false;
  // Two extra pixels in each direction leave a margin of one pixel around the ink.
  entry.mask = cairo_image_surface_create(CAIRO_FORMAT_A8, entry.ink.width + 2, entry.ink.height + 2);
  cairo_t* paint = cairo_create(entry.mask);
  // Puts the ink's top left corner at (1,1): with ink.x at -2 the origin goes to 3. DrawTextA
  // subtracts the same 1 when it places the mask.
  cairo_move_to(paint, 1 - entry.ink.x, 1 - entry.ink.y);
  pango_cairo_update_layout(paint, entry.layout);
  pango_cairo_show_layout(paint, entry.layout);
  cairo_destroy(paint);
  // The mask's bytes are read directly afterwards, so cairo has to finish its drawing first.
  cairo_surface_flush(entry.mask);
  return true;
}

// x * y / 255, rounded as pixman rounds.
inline uint32_t MulUn8(uint32_t x, uint32_t y) {
  // Rounds without a division: 255 * 255 + 128 = 65153, then 65153 + 254 = 65407, and shifting
  // right by 8 gives 255 again.
  uint32_t t = x * y + 0x80;
  return (t + (t >> 8)) >> 8;
}

// Puts the mask down at (left, top) of the surface inside the area in the colour: what pixman's
// OVER of an opaque solid colour through an 8-bit mask gives (cairo's path for a text mask), one
// channel at a time with the same rounding.
void BlendMask(Canvas& canvas, const Region& area, cairo_surface_t* mask, int left, int top, COLORREF color) {
  cairo_rectangle_int_t box{left, top, cairo_image_surface_get_width(mask), cairo_image_surface_get_height(mask)};
  Region inside(cairo_region_create_rectangle(&box));
  // Limits the rows and columns below to both the mask and the area, so no index leaves the mask.
  cairo_region_intersect(inside.get(), area.get());
  int count = cairo_region_num_rectangles(inside.get());
  if (count == 0) return;
  const uint32_t src = ToPixel(color);
  const uint32_t channels[4] = {src & 0xFF, (src >> 8) & 0xFF, (src >> 16) & 0xFF, src >> 24};
  const unsigned char* coverage = cairo_image_surface_get_data(mask);
  int maskStride = cairo_image_surface_get_stride(mask);
  unsigned char* data = canvas.Data();
  int stride = canvas.Stride();
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(inside.get(), i, &r);
    for (int row = r.y; row < r.y + r.height; ++row) {
      auto* line = reinterpret_cast<uint32_t*>(data + size_t(row) * stride);
      // Shifted back by left so that mask and surface share one column index: with left at 40,
      // column 43 reads the mask's byte 3.
      const unsigned char* cover = coverage + size_t(row - top) * maskStride - left;
      for (int col = r.x; col < r.x + r.width; ++col) {
        uint32_t m = cover[col];
        if (m == 0) continue;
        // Full coverage would blend to the source pixel anyway, so it is written directly; only
        // partly covered edge pixels need the arithmetic.
        if (m == 0xFF) {
          line[col] = src;
          continue;
        }
        uint32_t d = line[col], out = 0;
        for (int c = 0; c < 4; ++c) {
          // Black on white at coverage 64 gives 0 + 255 * 191 / 255 = 191 for each colour channel.
          uint32_t value = MulUn8(channels[c], m) + MulUn8((d >> (8 * c)) & 0xFF, 0xFF - m);
          out |= std::min<uint32_t>(value, 0xFF) << (8 * c);
        }
        line[col] = out;
      }
    }
  }
  // The pixels were written without cairo, so the canvas has to be told that they changed.
  canvas.MarkDirty();
}

// Fills the box (surface coordinates) inside the area with the colour.
void FillPixels(Canvas& canvas, const Region& area, cairo_rectangle_int_t box, COLORREF color) {
  if (box.width <= 0 || box.height <= 0) return;
  Region inside(cairo_region_create_rectangle(&box));
  cairo_region_intersect(inside.get(), area.get());
  int count = cairo_region_num_rectangles(inside.get());
  if (count == 0) return;
  uint32_t pixel = ToPixel(color);
  unsigned char* data = canvas.Data();
  int stride = canvas.Stride();
  for (int i = 0; i < count; ++i) {
    cairo_rectangle_int_t r;
    cairo_region_get_rectangle(inside.get(), i, &r);
    // The rectangles are already limited to the area, so each row can be filled in one run.
    for (int row = r.y; row < r.y + r.height; ++row)
      std::fill_n(reinterpret_cast<uint32_t*>(data + size_t(row) * stride) + r.x, r.width, pixel);
  }
  canvas.MarkDirty();
}

// Keeps finished layouts for one thread, together with the two contexts they are made on, and owns
// both. A pointer from Find or Add stays valid only until the next Add, which may empty the whole
// cache.
class LayoutCache {
 public:
  static constexpr size_t kLimit = 2048;
  ~LayoutCache() {
    Clear();
    for (PangoContext* context : contexts_)
      if (context) g_object_unref(context);
  }
  PangoContext* Context(const FontObject& font) {
    bool antialias = font.log.lfQuality != NONANTIALIASED_QUALITY;
    // One context for sharp and one for smoothed text is enough, because quality is the only part
    // of the font that PrepareContext looks at.
    PangoContext*& context = contexts_[antialias ? 1 : 0];
    if (!context) {
      context = pango_cairo_create_context(MeasureContext());
      PrepareContext(context, &font);
    }
    return context;
  }
  CachedLayout* Find(const std::string& key) {
    auto it = layouts_.find(key);
    return it == layouts_.end() ? nullptr : &it->second;
  }
  CachedLayout* Add(const std::string& key, const CachedLayout& entry) {
    // A full cache is emptied completely instead of tracking which entries are old; layouts still
    // in use are simply made again.
    if (layouts_.size() >= kLimit) Clear();
    // The key must not be present yet, since overwriting an entry would lose its layout and mask.
    // DrawTextA adds only after Find has failed.
    return &(layouts_[key] = entry);
  }

 private:
  void Clear() {
    for (auto& entry : layouts_) ReleaseEntry(entry.second);
    layouts_.clear();
  }
  PangoContext* contexts_[2] = {nullptr, nullptr};
  std::unordered_map<std::string, CachedLayout> layouts_;
};

LayoutCache& Layouts() {
  thread_local LayoutCache cache;
  return cache;
}

std::string LayoutKey(const FontObject& font, const std::string& text, UINT format, int width) {
  std::string key;
  // The extra 24 bytes hold three separators, up to 10 digits of format and up to 11 characters of
  // width.
  key.reserve(font.layoutKey.size() + text.size() + 24);
  key += font.layoutKey;
  key += ',';
  key += std::to_string(format);
  key += ',';
  key += std::to_string(width);
  key += '\x1f';
  // The text comes last because it may contain any character, including the separators.
  key += text;
  return key;
}

}  // namespace

// Prepares the text, finds or makes its layout, then either reports the size through the rectangle
// (DT_CALCRECT, which needs no canvas) or places the text and writes background and mask. Returns
// the text's height, or 0 on failure.
int DrawTextA(HDC hdc, LPCSTR text, int length, LPRECT rect, UINT format) {
  if (!text || !rect) return 0;
  bool calculate = format & DT_CALCRECT;
  std::unique_ptr<Canvas> canvas;
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  if (!calculate) {
    // Only pixels are written: the background and the text's coverage, inside the clip.
    canvas = std::make_unique<Canvas>(hdc, Canvas::Use::Pixels);
    if (!canvas->ok()) return 0;
  }
  const DcState& state = dc->state;
  const FontObject& font = CurrentFont(state);
  PreparedText prepared = Prepare(Sanitize(text, length), format);
  bool single = format & DT_SINGLELINE;
  int rectWidth = rect->right - rect->left;
  int rectHeight = rect->bottom - rect->top;
  // DT_SINGLELINE overrides word breaking, and a rectangle without width cannot wrap anything.
  bool wrap = (format & DT_WORDBREAK) && !single && rectWidth > 0;
  bool ellipsis = format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS);
  // In a bounded layout pango knows the width and aligns the lines itself; otherwise the position
  // is worked out further down.
  bool bounded = wrap || (ellipsis && rectWidth > 0);
  // Texts with a mnemonic underline are laid out each time; every other one comes from the cache.
  std::string key;
  CachedLayout* cached = nullptr;
  CachedLayout uncached;  // a layout made for this call only
  // Frees the uncached layout on every way out of the function. It does nothing when the layout
  // came from the cache.
  struct Release {
    CachedLayout& entry;
    ~Release() { ReleaseEntry(entry); }
  } release{uncached};
  // The key does not record underlines: "&Save" and "Save" both prepare to "Save" and would
  // otherwise share one entry.
  if (prepared.underlined.empty()) {
    // DT_NOCLIP affects only the drawing and is left out of the key. An unbounded layout does not
    // depend on the rectangle, so a width of 0 lets all rectangles share it.
    key = LayoutKey(font, prepared.text, format & ~static_cast<UINT>(DT_NOCLIP), bounded ? rectWidth : 0);
    cached = Layouts().Find(key);
  }
  if (!cached) {
    PangoLayout* layout = pango_layout_new(Layouts().Context(font));
    pango_layout_set_font_description(layout, font.description);
    PangoAttrList* list = pango_attr_list_new();
    ApplyFontAttributes(layout, &font, list);
    pango_attr_list_unref(list);
    pango_layout_set_text(layout, prepared.text.data(), int(prepared.text.size()));
    if (!prepared.underlined.empty()) {
      // Starts from the attributes already set, so that the font's own underline and strikeout
      // survive beside the marks.
      PangoAttrList* marks = pango_attr_list_copy(pango_layout_get_attributes(layout));
      for (int offset : prepared.underlined) {
        PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
        const char* start = prepared.text.c_str() + offset;
        attribute->start_index = guint(offset);
        // The mark must cover a whole character, not one byte: a Chinese character at offset 0
        // takes bytes 0 to 3.
        attribute->end_index = guint(g_utf8_next_char(start) - prepared.text.c_str());
        pango_attr_list_insert(marks, attribute);
      }
      pango_layout_set_attributes(layout, marks);
      pango_attr_list_unref(marks);
    }
    if (bounded) pango_layout_set_width(layout, rectWidth * PANGO_SCALE);
    // Breaks between words, and inside a word only when it is too long for a line of its own.
    if (wrap) pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    if (ellipsis && rectWidth > 0 && !calculate) {
      pango_layout_set_ellipsize(layout, format & DT_PATH_ELLIPSIS ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
    }
    PangoAlignment alignment = format & DT_CENTER  ? PANGO_ALIGN_CENTER
                               : format & DT_RIGHT ? PANGO_ALIGN_RIGHT
                                                   : PANGO_ALIGN_LEFT;
    // Also matters without a width: the lines of a multi-line text are then aligned to the longest
    // one.
    pango_layout_set_alignment(layout, alignment);
    CachedLayout entry;
    entry.layout = layout;
    pango_layout_get_pixel_extents(layout, nullptr, &entry.logical);
    entry.lines = pango_layout_get_line_count(layout);
    // A key from LayoutKey contains separators and is never empty, so an empty one means a text
    // with mnemonics. Its layout belongs to this call, and any other passes to the cache.
    if (key.empty()) {
      uncached = entry;
      cached = &uncached;
    } else {
      cached = Layouts().Add(key, entry);
    }
  }
  PangoRectangle logical = cached->logical;
  // Pango gives even an empty text the height of a line, but here it must count as nothing.
  int height = prepared.text.empty() ? 0 : logical.height;
  int width = prepared.text.empty() ? 0 : logical.width;
  if (calculate) {
    int lines = cached->lines;
    int right = rect->left + width;
    if (wrap && lines > 1) right = std::max<int>(rect->right, rect->left + width);
    rect->right = right;
    rect->bottom = rect->top + height;
    return height;
  }
  int x = rect->left;
  // With a rectangle from 10 to 110 and a text 40 wide, centring starts at 10 + 30 = 40 and right
  // alignment at 70. Bounded layouts stay at the left edge because pango has already shifted their
  // lines.
  if (!bounded) {
    if (format & DT_CENTER) x = rect->left + (rectWidth - width) / 2;
    if (format & DT_RIGHT) x = rect->right - width;
  }
  int y = rect->top;
  // Text taller than the rectangle starts above it: a height of 30 in 20 gives an offset of -5.
  if (single && (format & DT_VCENTER)) y = rect->top + (rectHeight - height) / 2;
  if (single && (format & DT_BOTTOM)) y = rect->bottom - height;
  // Logical coordinates move to the surface's by whole pixels (the DC's offset).
  int dx = canvas->offsetX(), dy = canvas->offsetY();
  Region area(canvas->clip());
  // DT_NOCLIP lifts only the limit of the rectangle; the DC's own clip still applies.
  if (!(format & DT_NOCLIP)) {
    cairo_rectangle_int_t box{rect->left + dx, rect->top + dy, std::max(rectWidth, 0), std::max(rectHeight, 0)};
    Region inside(cairo_region_create_rectangle(&box));
    cairo_region_intersect(area.get(), inside.get());
  }
  if (state.bkMode == OPAQUE && width > 0) {
    // In a bounded layout logical.x holds the shift pango made for the alignment, so the
    // background lies behind the text and not at the rectangle's edge.
    int left = bounded ? x + logical.x : x;
    FillPixels(*canvas, area, {left + dx, y + dy, width, height}, state.bkColor);
  }
  // The mask is made at the first drawing, so texts that are only measured never cost a surface.
  if (MakeMask(*cached))
    BlendMask(*canvas, area, cached->mask, x + cached->ink.x - 1 + dx, y + cached->ink.y - 1 + dy, state.textColor);
  // For vertically placed text the result runs from the rectangle's top to the text's bottom: a
  // text 12 high centred in 20 starts at 4 and returns 16.
  if (single && (format & (DT_VCENTER | DT_BOTTOM))) return (y - rect->top) + height;
  return height;
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
  auto dc = FindDc(hdc);
  if (!dc || !size || length < 0 || (!text && length > 0)) return FALSE;
  // Uses the same kind of one-line layout as TextOutA, so the measured width matches the drawn
  // one.
  PangoLayout* layout = LineLayout(MeasureContext(), CurrentFont(dc->state), Sanitize(text, length));
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  g_object_unref(layout);
  // Empty text has no width but still reports the height of a line.
  size->cx = length == 0 ? 0 : logical.width;
  size->cy = logical.height;
  return TRUE;
}

// Walks the text character by character. A character's extent is where the next one starts, or the
// full width for the last. Both the fit and the dx entries count bytes, not characters.
BOOL GetTextExtentExPointA(HDC hdc, LPCSTR text, int length, int maxExtent, int* fit, int* dx, LPSIZE size) {
  auto dc = FindDc(hdc);
  if (!dc || length < 0 || (!text && length > 0)) return FALSE;
  std::string line = Sanitize(text, length);
  PangoLayout* layout = LineLayout(MeasureContext(), CurrentFont(dc->state), line);
  PangoRectangle logical;
  pango_layout_get_pixel_extents(layout, nullptr, &logical);
  // Extents are given per byte: every byte of a character gets the extent at the character's end.
  int fitting = 0;
  for (size_t i = 0; i < line.size();) {
    size_t next = size_t(g_utf8_next_char(line.c_str() + i) - line.c_str());
    int extent = logical.width;
    if (next < line.size()) {
      PangoRectangle position;
      pango_layout_index_to_pos(layout, int(next), &position);
      extent = PANGO_PIXELS(position.x);
    }
    if (maxExtent < 0 || extent <= maxExtent) {
      // Advances only while every character so far has fitted. With extents of 10, 20 and 30 and a
      // limit of 25, the fit stops after the second character. A negative limit lets everything
      // fit.
      if (fitting == int(i)) fitting = int(next);
    }
    for (size_t b = i; b < next && dx; ++b) dx[b] = extent;
    i = next;
  }
  g_object_unref(layout);
  if (fit) *fit = fitting;
  if (size) {
    size->cx = line.empty() ? 0 : logical.width;
    size->cy = logical.height;
  }
  return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, LPTEXTMETRICA metrics) {
  auto dc = FindDc(hdc);
  if (!dc || !metrics) return FALSE;
  const FontObject& font = CurrentFont(dc->state);
  PangoContext* context = pango_cairo_create_context(MeasureContext());
  PrepareContext(context, &font);
  PangoFontMetrics* m = pango_context_get_metrics(context, font.description, pango_language_from_string("en"));
  int ascent = PANGO_PIXELS(pango_font_metrics_get_ascent(m));
  int descent = PANGO_PIXELS(pango_font_metrics_get_descent(m));
  int average = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
  pango_font_metrics_unref(m);
  g_object_unref(context);
  // The line height pango uses for a layout, so that metrics and drawn lines agree.
  SIZE line{};
  GetTextExtentPoint32A(hdc, "Xg", 2, &line);
  // The description holds an absolute size in pango units, so dividing by the scale gives the em
  // in pixels.
  int em = int(pango_font_description_get_size(font.description) / PANGO_SCALE);
  *metrics = TEXTMETRICA{};
  metrics->tmHeight = line.cy > 0 ? line.cy : ascent + descent;
  metrics->tmAscent = ascent;
  // Taken as the remainder so that ascent and descent add up to the height: a line of 15 with an
  // ascent of 12 leaves 3.
  metrics->tmDescent = metrics->tmHeight - ascent;
  metrics->tmInternalLeading = std::max<LONG>(0, metrics->tmHeight - em);
  metrics->tmExternalLeading = 0;
  metrics->tmAveCharWidth = average > 0 ? average : em / 2;
  metrics->tmMaxCharWidth = std::max<LONG>(em, metrics->tmAveCharWidth * 2);
  metrics->tmWeight = font.log.lfWeight > 0 ? font.log.lfWeight : FW_NORMAL;
  // The same resolution that PrepareContext sets for pango.
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = '?';
  metrics->tmBreakChar = ' ';
  metrics->tmItalic = font.log.lfItalic;
  metrics->tmUnderlined = font.log.lfUnderline;
  metrics->tmStruckOut = font.log.lfStrikeOut;
  // Bit 0 set means a variable-pitch font; 2 and 4 say vector and TrueType.
  bool fixed = (font.log.lfPitchAndFamily & 3) == FIXED_PITCH;
  // A variable-pitch FF_SWISS font gives 1 + 2 + 4 + 0x20 = 0x27, and a fixed FF_MODERN font gives
  // 0x36.
  metrics->tmPitchAndFamily = BYTE((fixed ? 0 : 1) | 2 | 4 | (font.log.lfPitchAndFamily & 0xF0));
  metrics->tmCharSet = font.log.lfCharSet;
  return TRUE;
}

int GetTextFaceA(HDC hdc, int count, LPSTR face) {
  auto dc = FindDc(hdc);
  if (!dc) return 0;
  // This is the family chosen for drawing, which may be a substitute for the face the program
  // asked for.
  const char* family = pango_font_description_get_family(CurrentFont(dc->state).description);
  std::string name(family ? family : "");
  // Keeps the first name of the family list and drops the fallbacks: "AR PL UMing CN,WenQuanYi
  // Micro Hei" is reported as "AR PL UMing CN".
  name = name.substr(0, name.find(','));
  // Without a buffer the result is the size needed, terminator included; the copying path below
  // returns the length without it.
  if (!face) return int(name.size()) + 1;
  if (count <= 0) return 0;
  // Leaves room for the terminator, so a count of 1 yields an empty string and a result of 0.
  size_t n = std::min(name.size(), size_t(count - 1));
  memcpy(face, name.data(), n);
  face[n] = 0;
  return int(n);
}

#if defined(__SANITIZE_ADDRESS__)
// Fontconfig keeps its pattern caches until the process ends and never frees them; the leak
// checker of sanitised builds is told so, for every program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
#endif
