/*
 * Draws the grid model onto a device context, from the background up to the document items.
 * LayoutOf turns the banner, header and scroll settings into a GridLayout whose origin is where
 * the first cell begins, and PaintGrid must be given that layout. The painting functions add this
 * origin to model coordinates and skip cells outside the client rectangle. PaintObjects holds the
 * brushes and fonts of a single pass, while the ImageCache passed in keeps its bitmaps from one
 * pass to the next.
 */
#include "GridPainter.h"

#include <algorithm>

#include "GridColours.h"
#include "PathMap.h"
#include "winlayer/Painting.h"

namespace latticor {
namespace {

constexpr long kHeaderWidth = 32;
constexpr long kHeaderHeight = 20;
constexpr long kHeaderColour = 0xF0F0F0;
constexpr long kFrameColour = 0x404040;  // the emphasised frame of a marked cell
constexpr long kItemFrameColour = 0x8B0000;
constexpr long kSelectionColour = 0xFF0000;  // pure blue: the operator's selection

// Half the cell's colour, half the selection's, so a selected seat keeps a trace of its own.
long SelectedFill(long colour) {
  long blend = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    long a = (colour >> shift) & 0xFF, b = (kSelectionColour >> shift) & 0xFF;
    blend |= ((a + b) / 2) << shift;
  }
  return blend;
}
constexpr char kFontFace[] = "Sans";

// GDI objects of one paint pass, made once per colour or size and deleted at the end.
class PaintObjects {
 public:
  explicit PaintObjects(HDC dc) : dc_(dc), oldFont_(nullptr) {}
  PaintObjects(const PaintObjects&) = delete;
  PaintObjects& operator=(const PaintObjects&) = delete;
  // The original font goes back into the device context first, because GDI objects must not be
  // deleted while they are selected.
  ~PaintObjects() {
    if (oldFont_) SelectObject(dc_, oldFont_);
    for (auto& b : brushes_) DeleteObject(b.second);
    for (auto& f : fonts_) DeleteObject(f.second);
  }

  HBRUSH Brush(long colour) {
    auto found = brushes_.find(colour);
    if (found != brushes_.end()) return found->second;
    HBRUSH brush = CreateSolidBrush(static_cast<COLORREF>(colour & 0xFFFFFF));
    brushes_[colour] = brush;
    return brush;
  }

  // The key packs size and weight into one number: 14 pixels is 28 when normal and 29 when bold,
  // so two fonts never share a key. The negative height asks GDI for the character height without
  // internal leading.
  void UseFont(long pixels, bool bold) {
    long key = pixels * 2 + (bold ? 1 : 0);
    auto found = fonts_.find(key);
    HFONT font;
    if (found != fonts_.end()) {
      font = found->second;
    } else {
      font = CreateFontA(-static_cast<int>(pixels), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, kFontFace);
      fonts_[key] = font;
    }
    HGDIOBJ old = SelectObject(dc_, font);
    // Only the first font replaced is remembered. Later calls get back one of this object's own
    // fonts, which the destructor is about to delete.
    if (!oldFont_) oldFont_ = old;
  }

  // The right and bottom edges are exclusive, as in FillRect, so a line from y to y + 1 is one
  // pixel thick. Margins that use up a whole cell make an empty rectangle, which draws nothing.
  void Fill(long left, long top, long right, long bottom, long colour) {
    if (right <= left || bottom <= top) return;
    RECT r = {static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(right), static_cast<LONG>(bottom)};
    FillRect(dc_, &r, Brush(colour));
  }

  void Text(const std::string& text, RECT rect, UINT format, long colour) {
    if (text.empty()) return;
    SetTextColor(dc_, static_cast<COLORREF>(colour & 0xFFFFFF));
    DrawTextA(dc_, text.c_str(), static_cast<int>(text.size()), &rect, format);
  }

 private:
  HDC dc_;
  HGDIOBJ oldFont_;
  std::map<long, HBRUSH> brushes_;
  std::map<long, HFONT> fonts_;
};

long StyleColour(const std::string& style, const char* name, long fallback) {
  long colour = ColourFromText(StyleValue(style, name));
  return colour == kNoColour ? fallback : colour;
}

// Text without a leading number becomes 0 in atol, so missing, malformed, zero and negative values
// all take the fallback.
long StyleNumber(const std::string& style, const char* name, long fallback) {
  std::string value = StyleValue(style, name);
  long number = std::atol(value.c_str());
  return number > 0 ? number : fallback;
}

// Runs after the cells, so that the bands cover cells scrolled beneath them. The bands stay in
// place and only the numbers follow the scrolled origin.
void PaintHeaders(PaintObjects& paint, const GridModel& model, const RECT& client, const GridLayout& layout) {
  if (!layout.headerWidth) return;
  long bandTop = layout.bannerHeight;
  paint.Fill(client.left, bandTop, client.right, bandTop + layout.headerHeight, kHeaderColour);
  paint.Fill(client.left, bandTop, client.left + layout.headerWidth, client.bottom, kHeaderColour);
  paint.UseFont(10, false);
  for (long c = 1; c <= model.Columns(); ++c) {
    long left = layout.originX + model.ColumnLeft(c);
    long width = model.ColumnWidth(c);
    // Column edges never decrease from left to right, so once one lies beyond the client area the
    // rest do too.
    if (left > client.right) break;
    if (left + width < layout.headerWidth || width == 0) continue;
    RECT r = {static_cast<LONG>(left), static_cast<LONG>(bandTop), static_cast<LONG>(left + width),
              static_cast<LONG>(bandTop + layout.headerHeight)};
    paint.Text(std::to_string(c), r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kBlack);
  }
  for (long r = 1; r <= model.Rows(); ++r) {
    long top = layout.originY + model.RowTop(r);
    long height = model.RowHeight(r);
    if (top > client.bottom) break;
    if (top + height < layout.originY || height == 0) continue;
    RECT rect = {client.left, static_cast<LONG>(top), static_cast<LONG>(layout.headerWidth),
                 static_cast<LONG>(top + height)};
    paint.Text(std::to_string(r), rect, DT_CENTER | DT_VCENTER | DT_SINGLELINE, kBlack);
  }
}

// Only the colour fill respects the margins; lines, frames and the caption use the full rectangle.
// The order matters: the fill comes first so that lines stay visible, and emphasised frames follow
// so that they cover thin lines. Frames lie inside the cell's own rectangle, where a neighbour
// painted later does not reach them with its fill.
void PaintCell(PaintObjects& paint, const Cell& cell, const std::string& defaults, bool selected, long x, long y, long w,
               long h) {
  paint.Fill(x + cell.margin[kLeft], y + cell.margin[kTop], x + w - cell.margin[kRight], y + h - cell.margin[kBottom],
             selected ? SelectedFill(cell.colour) : cell.colour);
  // Thin lines come from each cell's left and top edges, so neighbours never draw one twice.
  if (cell.border[kTop] == 1) paint.Fill(x, y, x + w, y + 1, cell.rowLineColour);
  if (cell.border[kLeft] == 1) paint.Fill(x, y, x + 1, y + h, cell.columnLineColour);
  if (cell.border[kLeft] >= 2) paint.Fill(x, y, x + 2, y + h, kFrameColour);
  if (cell.border[kTop] >= 2) paint.Fill(x, y, x + w, y + 2, kFrameColour);
  if (cell.border[kRight] >= 2) paint.Fill(x + w - 2, y, x + w, y + h, kFrameColour);
  if (cell.border[kBottom] >= 2) paint.Fill(x, y + h - 2, x + w, y + h, kFrameColour);
  if (cell.caption.empty()) return;
  UINT format = DT_SINGLELINE;
  // Bit 1 centres across and bit 2 centres down, so the default of 3 does both. DT_VCENTER has an
  // effect only together with DT_SINGLELINE.
  format |= (cell.align & 1) ? DT_CENTER : DT_LEFT;
  format |= (cell.align & 2) ? DT_VCENTER : DT_TOP;
  // Without a size in the style, the font takes 11/20 of the row height, held between 6 and 14: a
  // height of 20 gives 11, and 40 gives 22, cut to 14. A size named in the style is not clamped.
  long size = StyleNumber(cell.style, "size", std::clamp(h * 11 / 20, 6L, 14L));
  std::string bold = StyleValue(cell.style, "bold");
  // The grid's default counts only when the cell says nothing about weight, so "bold:0" in a cell
  // overrides a bold default.
  paint.UseFont(size, (bold.empty() ? StyleValue(defaults, "bold") : bold) == "1");
  RECT r = {static_cast<LONG>(x + 1), static_cast<LONG>(y + 1), static_cast<LONG>(x + w), static_cast<LONG>(y + h)};
  // The colour is looked for in the cell's style, then in the grid's defaults, and is black if
  // neither names one.
  paint.Text(cell.caption, r, format, StyleColour(cell.style, "color", StyleColour(defaults, "color", kBlack)));
}

// Leaves each loop at the first row or column past the client edge, so painting a large grid costs
// little more than its visible part. CellAt cannot be null here, since both indexes stay within
// the grid.
void PaintCells(PaintObjects& paint, const GridModel& model, const RECT& client, const GridLayout& layout) {
  for (long r = 1; r <= model.Rows(); ++r) {
    long y = layout.originY + model.RowTop(r);
    long h = model.RowHeight(r);
    if (y >= client.bottom) break;
    if (y + h <= client.top || h == 0) continue;
    for (long c = 1; c <= model.Columns(); ++c) {
      long x = layout.originX + model.ColumnLeft(c);
      long w = model.ColumnWidth(c);
      if (x >= client.right) break;
      if (x + w <= client.left || w == 0) continue;
      PaintCell(paint, *model.CellAt(r, c), model.CaptionDefaults(), model.IsSelected(r, c), x, y, w, h);
    }
  }
}

// Draws nothing for a null bitmap, which is what a failed load leaves in the cache. Width and
// height fall back to the bitmap's own size separately, so giving just one of them stretches the
// image in that direction alone.
void BlitImage(HDC dc, HBITMAP bitmap, long x, long y, long w, long h) {
  BITMAP info = {};
  if (!bitmap || !GetObjectA(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) return;
  if (w <= 0) w = info.bmWidth;
  if (h <= 0) h = info.bmHeight;
  HDC memory = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(memory, bitmap);
  SetStretchBltMode(dc, HALFTONE);
  StretchBlt(dc, x, y, w, h, memory, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
  // The bitmap must leave the memory context before that is deleted, because the cache keeps it
  // and a bitmap can be selected into only one context at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
}

// A code text drawn as bars: two bars per character from its bits, so each text has its look.
void PaintCode(PaintObjects& paint, const std::string& code, long x, long y, long w, long h) {
  if (w <= 0) w = static_cast<long>(code.size()) * 6;
  if (h <= 0) h = 30;
  long unit = std::max(1L, w / std::max<long>(1, static_cast<long>(code.size()) * 6));
  long at = x;
  for (unsigned char ch : code) {
    for (int bit = 0; bit < 3 && at < x + w; ++bit) {
      long bar = ((ch >> (bit * 2)) & 3) + 1;
      paint.Fill(at, y, std::min(at + bar * unit / 2 + 1, x + w), y + h, kBlack);
      at += bar * unit;
    }
  }
}

// An item's attributes decide how it looks. An image can still carry text on top, but a code ends
// the drawing, so it gets neither frame nor text. Positions are relative to the scrolled origin,
// so items move with the cells.
void PaintItem(PaintObjects& paint, HDC dc, const Item& item, const GridLayout& layout, ImageCache& images) {
  const Attributes& a = item.attributes;
  long x = layout.originX + AttributeNumber(a, "x", 0);
  long y = layout.originY + AttributeNumber(a, "y", 0);
  long w = AttributeNumber(a, "w", 0);
  long h = AttributeNumber(a, "h", 0);
  if (const std::string* src = FindAttribute(a, "src"); src && !src->empty()) {
    BlitImage(dc, images.Get(*src), x, y, w, h);
  }
  if (const std::string* code = FindAttribute(a, "code"); code && !code->empty()) {
    PaintCode(paint, *code, x, y, w, h);
    return;
  }
  // A frame needs a positive size and no "src" attribute at all, not even an empty one. It is on
  // unless "border" is 0.
  bool framed = w > 0 && h > 0 && !FindAttribute(a, "src") && AttributeNumber(a, "border", 1) != 0;
  long colour = ColourFromText(FindAttribute(a, "colour") ? *FindAttribute(a, "colour") : std::string());
  if (framed) {
    long frame = colour == kNoColour ? kItemFrameColour : colour;
    paint.Fill(x, y, x + w, y + 2, frame);
    paint.Fill(x, y + h - 2, x + w, y + h, frame);
    paint.Fill(x, y, x + 2, y + h, frame);
    paint.Fill(x + w - 2, y, x + w, y + h, frame);
  }
  std::string text = PrintedText(item);
  if (text.empty()) return;
  paint.UseFont(std::clamp(AttributeNumber(a, "size", 12), 6L, 72L), AttributeNumber(a, "bold", 0) != 0);
  // Without a width or height the text gets a roomy rectangle of 2000 by 200, and DT_NOCLIP lets
  // unframed text run past it.
  RECT r = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + (w > 0 ? w : 2000)),
            static_cast<LONG>(y + (h > 0 ? h : 200))};
  UINT format = framed ? (DT_CENTER | DT_VCENTER | DT_SINGLELINE) : (DT_LEFT | DT_TOP | DT_NOCLIP);
  // The item's colour reaches the text only when it is framed; unframed text stays black whatever
  // "colour" says.
  paint.Text(text, r, format, framed && colour != kNoColour ? colour : kBlack);
}

}  // namespace

// Scrolling moves only the origin, not the banner height or the bands. A banner with y 2 and size
// 14 takes 14 + 2 + 8 = 24 pixels, so with headers and no scrolling the first cell starts at x 32
// and y 24 + 20 = 44; scrolling down by 10 makes that y 34.
GridLayout LayoutOf(const GridModel& model, long scrollX, long scrollY) {
  GridLayout layout;
  const Banner& banner = model.GetBanner();
  layout.bannerHeight = banner.shown ? banner.size + banner.y + 8 : 0;
  if (model.headers) {
    layout.headerWidth = kHeaderWidth;
    layout.headerHeight = kHeaderHeight;
  }
  layout.originX = layout.headerWidth - scrollX;
  layout.originY = layout.bannerHeight + layout.headerHeight - scrollY;
  return layout;
}

// Failed loads are kept as null entries, hence the test before deleting.
ImageCache::~ImageCache() {
  for (auto& b : bitmaps_) {
    if (b.second) DeleteObject(b.second);
  }
}

// The cache keeps ownership of the bitmap, so callers must not delete it. The key is the Windows
// path as given, and a file that changes on disk keeps its old image as long as this cache lives.
HBITMAP ImageCache::Get(const std::string& windowsPath) {
  auto found = bitmaps_.find(windowsPath);
  if (found != bitmaps_.end()) return found->second;
  HBITMAP bitmap = winlayer::LoadBitmapFile(winlayer::MapPath(windowsPath));
  bitmaps_[windowsPath] = bitmap;  // a file that does not load is not tried again on every paint
  return bitmap;
}

// "value" wins over "text" as soon as it exists, so an empty "value" prints nothing even when
// "text" is set.
std::string PrintedText(const Item& item) {
  if (const std::string* value = FindAttribute(item.attributes, "value")) return *value;
  if (const std::string* text = FindAttribute(item.attributes, "text")) return *text;
  return {};
}

// The order of the calls is the stacking order: background, cells, headers, banner, picture, then
// items, with later items over earlier ones.
void PaintGrid(HDC dc, const GridModel& model, const RECT& client, const GridLayout& layout, ImageCache& images) {
  PaintObjects paint(dc);
  paint.Fill(client.left, client.top, client.right, client.bottom,
             model.backColour == kNoColour ? kWhite : model.backColour);
  // Without this, each text would paint a box in the background colour over the cell's fill.
  SetBkMode(dc, TRANSPARENT);
  PaintCells(paint, model, client, layout);
  PaintHeaders(paint, model, client, layout);
  const Banner& banner = model.GetBanner();
  if (banner.shown && !banner.text.empty()) {
    paint.UseFont(banner.size, true);
    // The banner is centred on this point by a rectangle reaching 1000 pixels to either side. It
    // follows horizontal scrolling through the origin, but its height on the page is fixed.
    long centre = layout.originX + banner.x;
    RECT r = {static_cast<LONG>(centre - 1000), static_cast<LONG>(banner.y), static_cast<LONG>(centre + 1000),
              static_cast<LONG>(banner.y + banner.size + 6)};
    paint.Text(banner.text, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE, banner.colour == kNoColour ? kBlack : banner.colour);
  }
  const Picture& picture = model.GetPicture();
  if (picture.shown && !picture.source.empty()) {
    BlitImage(dc, images.Get(picture.source), layout.originX, layout.originY, picture.width, picture.height);
  }
  for (const Item& item : model.Items()) PaintItem(paint, dc, item, layout, images);
}

}  // namespace latticor
