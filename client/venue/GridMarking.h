// The grid routines the seat-map windows share: colour texts, the repaint of the margins
// around the grid, the map grid set-up, marking of seats by mouse selection, clearing, zoom
// and the legend table. The windows call them with their own numbers and lists.
#pragma once

#include <list>
#include <string>

#include "GridControl.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"

// "#rrggbb" to a colour value (red in the low byte). A text that is shorter than seven
// characters or does not start with '#' gives black; a character that is not a hexadecimal
// digit counts as -1.
COLORREF HtmlColorToRgb(std::string text);

// Repaints the legend strip left of the grid and the band above it, at once.
void RedrawGridMargins(CWnd* window, CWnd* grid);

// How a window sizes its map: cell size = min((W - widthMargin) / columns,
// (H - heightMargin) / rows), clamped to minSize..maxSize, W and H the grid parent's client size.
struct MapGridMetrics {
  int widthMargin = 235;
  int heightMargin = 110;
  int minSize = 10;
  int maxSize = 50;
  const char* emptyMessage = nullptr;  // kMsgEmptyGrid when null
};

// The map set-up: a grid of rows + 1 by columns + 1 cells, every map cell sized, its line
// colours by its row and column, its kind off until the cell document says otherwise. Shows a
// message and leaves the grid unchanged when there is nothing to show or the size is out of
// bounds; false then.
bool SetupMapGrid(CGridControl& grid, int rows, int columns, const MapGridMetrics& metrics = MapGridMetrics());

// Which cell attribute fills each text field of a marked seat (field 8, the state, is read from
// kSeatAttrState); a null name leaves the field empty, so that fields 6 and 7 come from the
// legend alone.
struct SeatFieldNames {
  const char* field[10];
};
// The map windows' names: kSeatAttrNames for every field.
const SeatFieldNames& MapSeatFields();

// The grid's selection event: every selected seat cell changes its mark, the selection is
// cleared, and marked is rebuilt from the grid's marked cells, sorted by row, then column.
void ToggleMapMarks(CGridControl& grid, const CSeatMapReply& reply, std::list<CSeatInfo>& marked, CWnd* window,
                    const SeatFieldNames& names = MapSeatFields());
// Unmarks every cell and empties marked.
void ClearMapMarks(CGridControl& grid, std::list<CSeatInfo>& marked, CWnd* window);
// Every row and column takes the size of row 1 and column 1 changed by step (+3 or -3);
// refused (false) above 99 or below 10 pixels.
bool ZoomMapGrid(CGridControl& grid, int step, CWnd* window);

// The legend table of a map window, drawn into a device context.
struct LegendPainting {
  RECT client = {};
  int titleTop = 0;     // T: top of the window's control 1012
  int titleBottom = 0;  // B: its bottom
  int titleRight = 0;   // its right edge
  int columns[4][2] = {{15, 50}, {49, 95}, {94, 125}, {124, 180}};
  const CShowSession* session = nullptr;
  const CAreaInfo* area = nullptr;
  std::string mapCaption;
  const char* const* headers = nullptr;  // the four column headers; null: kLegendHeaders
  // The session seat map: the reply's summary list in a table of its own under the total row.
  bool summaryTable = false;
  // The price-level map: one line per code pair of the reply after the key lines.
  bool codeLines = false;
};
// Draws the legend; returns the bottom of the last line drawn, which MapLegendBottom tells
// without drawing.
int DrawMapLegend(HDC dc, const LegendPainting& layout, const CSeatMapReply& reply, const std::list<CSeatInfo>& marked);
int MapLegendBottom(const LegendPainting& layout, const CSeatMapReply& reply);

// The summary of the sale screen and the seat-assignment pane: the session title beside the
// anchor control, the legend table under it (header, a row per legend record, the total), a band
// with the key lines, a band with the code pairs two to a row, and a footer band with its lines.
struct SummaryPainting {
  RECT client = {};
  RECT anchor = {};  // the control the table hangs under, in client coordinates
  int columns[4][2] = {{15, 50}, {49, 99}, {99, 130}, {129, 185}};
  const CShowSession* session = nullptr;
  const char* keyTitle = "";
  const char* pairTitle = "";
  const char* footerTitle = "";
  std::list<std::string> footerLines;
};
void DrawMapSummary(HDC dc, const SummaryPainting& layout, const CSeatMapReply& reply, const std::list<CSeatInfo>& marked);

// The amount text of a legend row and of the total row.
std::string LegendAmountText(const std::string& price, long count);
std::string LegendTotalText(double amount);
