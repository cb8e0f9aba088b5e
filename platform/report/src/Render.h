#pragma once

#include <cairo.h>

#include <string>
#include <vector>

#include "ReportEngine.hpp"

namespace vcl {

// Draws a prepared page on a cairo context whose unit is one millimetre.
void DrawPage(cairo_t* cr, const TPreparedPage& page);
// A white image of the page at dpi; the caller destroys it.
cairo_surface_t* RenderPageImage(const TPreparedPage& page, int dpi);

// Rows and columns of the text objects of the pages, for the text and spreadsheet filters.
struct TextCell {
  int page;
  int row;
  int column;
  const TReportObject* object;
};
std::vector<TextCell> LayoutTextGrid(const std::vector<TPreparedPage>& pages, std::vector<int>& rowsPerPage,
                                     int& columns);

std::string PagePath(const std::string& fileName, size_t pageIndex);

// Text for XML and HTML, in element content and in attribute values alike: line ends and tabs
// become character references, which readers keep as they are.
std::string XmlEscape(const std::string& text);

}  // namespace vcl
