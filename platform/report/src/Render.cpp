/*
 * Paints prepared pages with cairo and Pango, and sorts their text objects into a grid of rows and
 * columns. DrawPage works in millimetres and leaves the scale to its caller: RenderPageImage sets
 * it from the dpi, and RenderPageToPng turns that image into PNG bytes. Clip and transform are
 * restored after an object, but colour and line width are not, so each object sets what it needs
 * before it paints. The cells of LayoutTextGrid point into the pages it was given, which must
 * outlive them.
 */
#include "Render.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include <pango/pangocairo.h>

#include "PathMap.h"

namespace vcl {
namespace {

// Takes 0xRRGGBB: 0xFF8000 gives 1.0, 0.502 and 0. The top byte is dropped, so the no-fill value
// 0xFFFFFFFF would paint white and has to be tested for before the call.
void SetColour(cairo_t* cr, unsigned colour) {
  cairo_set_source_rgb(cr, ((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0);
}

// Text is laid out with unhinted metrics on every surface, so that a page image, the preview and
// the PDF put each glyph in the same place.
void UseUnhintedMetrics(PangoLayout* layout) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  PangoContext* context = pango_layout_get_context(layout);
  pango_cairo_context_set_font_options(context, options);
  // Millimetres are the unit here: glyph positions rounded to whole units would be far apart.
  pango_context_set_round_glyph_positions(context, FALSE);
  cairo_font_options_destroy(options);
  // Makes the layout drop anything worked out before its context changed.
  pango_layout_context_changed(layout);
}

void DrawText(cairo_t* cr, const TReportObject& o) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  UseUnhintedMetrics(layout);
  // Any size in the font string is overridden below: 12 points become 12 * 25.4 / 72, about 4.23
  // mm.
  PangoFontDescription* font = pango_font_description_from_string(o.font.c_str());
  // Points to millimetres: the context's unit is one millimetre.
  pango_font_description_set_absolute_size(font, o.size * 25.4 / 72.0 * PANGO_SCALE);
  if (o.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_width(layout, static_cast<int>(o.width * PANGO_SCALE));
  pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  pango_layout_set_alignment(layout, o.align == "center"  ? PANGO_ALIGN_CENTER
                                     : o.align == "right" ? PANGO_ALIGN_RIGHT
                                                          : PANGO_ALIGN_LEFT);
  pango_layout_set_text(layout, o.text.c_str(), -1);
  cairo_save(cr);
  // Text that overflows the box is cut. The clip is undone before the frame is drawn, or the outer
  // half of the frame's line, which is centred on the box edge, would be cut too.
  cairo_rectangle(cr, o.left, o.top, o.width, o.height);
  cairo_clip(cr);
  SetColour(cr, o.color);
  cairo_move_to(cr, o.left, o.top);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  pango_font_description_free(font);
  g_object_unref(layout);
  if (o.frame) {
    cairo_set_line_width(cr, o.lineWidth);
    SetColour(cr, 0);
    cairo_rectangle(cr, o.left, o.top, o.width, o.height);
    cairo_stroke(cr);
  }
}

void DrawPicture(cairo_t* cr, const TReportObject& o) {
  cairo_surface_t* image = cairo_image_surface_create_from_png(winlayer::MapPath(o.file).c_str());
  // A file that cannot be read yields an error surface, not null: nothing is drawn, and the
  // destroy below still applies.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && cairo_image_surface_get_width(image) > 0) {
    cairo_save(cr);
    cairo_translate(cr, o.left, o.top);
    // Stretched to the box without keeping proportions: 200 pixels across 50 mm give 0.25 mm per
    // pixel.
    cairo_scale(cr, o.width / cairo_image_surface_get_width(image), o.height / cairo_image_surface_get_height(image));
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
  }
  cairo_surface_destroy(image);
}

}  // namespace

// Objects are painted in list order, so later ones cover earlier ones.
void DrawPage(cairo_t* cr, const TPreparedPage& page) {
  for (const auto& o : page.objects) {
    switch (o.kind) {
      case TReportObject::Text:
        if (o.fill != 0xFFFFFFFF) {
          SetColour(cr, o.fill);
          cairo_rectangle(cr, o.left, o.top, o.width, o.height);
          cairo_fill(cr);
        }
        DrawText(cr, o);
        break;
      case TReportObject::Line:
        cairo_set_line_width(cr, o.lineWidth);
        SetColour(cr, o.color);
        cairo_move_to(cr, o.left, o.top);
        cairo_line_to(cr, o.left + o.width, o.top + o.height);
        cairo_stroke(cr);
        break;
      case TReportObject::Rect:
        cairo_rectangle(cr, o.left, o.top, o.width, o.height);
        if (o.fill != 0xFFFFFFFF) {
          SetColour(cr, o.fill);
          // Keeps the path for the stroke below; a plain fill would clear it and lose the outline.
          cairo_fill_preserve(cr);
        }
        cairo_set_line_width(cr, o.lineWidth);
        SetColour(cr, o.color);
        cairo_stroke(cr);
        break;
      case TReportObject::Picture: DrawPicture(cr, o); break;
    }
  }
}

cairo_surface_t* RenderPageImage(const TPreparedPage& page, int dpi) {
  double scale = dpi / 25.4;
  // 210 mm at 96 dpi is 793.7, so 794 pixels; max keeps a tiny page from giving an empty image.
  int width = std::max(1, static_cast<int>(std::lround(page.width * scale)));
  int height = std::max(1, static_cast<int>(std::lround(page.height * scale)));
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_scale(cr, scale, scale);
  DrawPage(cr, page);
  cairo_destroy(cr);
  // Completes pending drawing so that the caller can read the pixels directly.
  cairo_surface_flush(surface);
  return surface;
}

std::string RenderPageToPng(const TPreparedPage& page, int dpi) {
  cairo_surface_t* surface = RenderPageImage(page, dpi);
  std::string bytes;
  // cairo hands over the PNG in pieces; each call appends one to bytes through closure.
  cairo_surface_write_to_png_stream(
      surface,
      [](void* closure, const unsigned char* data, unsigned int length) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
        return CAIRO_STATUS_SUCCESS;
      },
      &bytes);
  cairo_surface_destroy(surface);
  return bytes;
}

std::vector<TextCell> LayoutTextGrid(const std::vector<TPreparedPage>& pages, std::vector<int>& rowsPerPage,
                                     int& columns) {
  // Objects whose tops (or lefts) lie within half a millimetre share a row (or a column).
  auto key = [](double v) { return static_cast<long>(std::lround(v * 2)); };
  // key rounds to the nearest half millimetre: 10.0 and 10.2 give 20, 10.3 gives 21. Columns are
  // collected over all pages so that they line up from page to page, while rows are numbered
  // afresh on each.
  std::set<long> lefts;
  for (const auto& page : pages) {
    for (const auto& o : page.objects) {
      if (o.kind == TReportObject::Text) lefts.insert(key(o.left));
    }
  }
  std::map<long, int> columnOf;
  // The set is sorted, so columns count from the left, starting at 0. That start needs the size
  // taken before the new entry is added, an order C++17 guarantees.
  for (long left : lefts) columnOf[left] = static_cast<int>(columnOf.size());
  columns = static_cast<int>(columnOf.size());
  std::vector<TextCell> cells;
  rowsPerPage.clear();
  for (size_t p = 0; p < pages.size(); ++p) {
    std::set<long> tops;
    for (const auto& o : pages[p].objects) {
      if (o.kind == TReportObject::Text) tops.insert(key(o.top));
    }
    std::map<long, int> rowOf;
    for (long top : tops) rowOf[top] = static_cast<int>(rowOf.size());
    rowsPerPage.push_back(static_cast<int>(rowOf.size()));
    for (const auto& o : pages[p].objects) {
      if (o.kind == TReportObject::Text) cells.push_back({static_cast<int>(p), rowOf[key(o.top)], columnOf[key(o.left)], &o});
    }
  }
  // Stable, so objects that share a cell stay in painting order.
  std::stable_sort(cells.begin(), cells.end(), [](const TextCell& a, const TextCell& b) {
    if (a.page != b.page) return a.page < b.page;
    if (a.row != b.row) return a.row < b.row;
    return a.column < b.column;
  });
  return cells;
}

// Indexes 0, 1 and 2 turn out.png into out.png, out_2.png and out_3.png. A dot before the last
// slash belongs to a folder, so a.b/out becomes a.b/out_2.
std::string PagePath(const std::string& fileName, size_t pageIndex) {
  if (pageIndex == 0) return fileName;
  size_t dot = fileName.find_last_of('.');
  size_t slash = fileName.find_last_of("\\/");
  std::string suffix = "_" + std::to_string(pageIndex + 1);
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return fileName + suffix;
  return fileName.substr(0, dot) + suffix + fileName.substr(dot);
}

}  // namespace vcl
