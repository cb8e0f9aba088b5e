/*
 * Builds a seat map in a grid control, marks and zooms its cells, and paints the legend and
 * summary that go with it. SetupMapGrid comes first, since it creates the cells and gives each the
 * kind attribute that ToggleMapMarks tests. A mark lives in the grid itself: the cell's property 8
 * holds the mark colour and its text holds the colour it had before. After each toggle the list of
 * marked seats is rebuilt from the grid, and ClearMapMarks empties both. DrawMapLegend and
 * DrawMapSummary take that list and count its seats per legend record.
 */
#include "GridMarking.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "FoundationTexts.h"
#include "VenueTexts.h"

namespace {

// Each list describes the arguments that follow it in an InvokeHelper call; a mismatch in count or
// type would make the call read wrong arguments.
const BYTE kNone[] = VTS_NONE;
const BYTE kOneLong[] = VTS_I4;
const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
const BYTE kOneText[] = VTS_BSTR;
const BYTE kTwoTexts[] = VTS_BSTR VTS_BSTR;
const BYTE kLongsAndText[] = VTS_I4 VTS_I4 VTS_BSTR;

// The CallLong and CallBool helpers invoke methods of the grid by dispatch id and start their
// result at 0 or FALSE, so that is the answer if the control writes nothing back.
long CallLong(CGridControl& grid, DISPID id) {
  long value = 0;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kNone);
  return value;
}

long CallLong(CGridControl& grid, DISPID id, long a) {
  long value = 0;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kOneLong, a);
  return value;
}

BOOL CallBool(CGridControl& grid, DISPID id, long a, long b) {
  BOOL value = FALSE;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_BOOL, &value, kTwoLongs, a, b);
  return value;
}

BOOL CallBool(CGridControl& grid, DISPID id, LPCTSTR text) {
  BOOL value = FALSE;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_BOOL, &value, kOneText, text);
  return value;
}

// The control itself turns a colour name into a number, so the value can be compared directly with
// what its cells report.
long ColourOf(CGridControl& grid, LPCTSTR name) {
  long value = 0;
  grid.InvokeHelper(57, DISPATCH_METHOD, VT_I4, &value, kOneText, name);
  return value;
}

// Grid and cell have separate id spaces: Put on the grid with id 8 sets something other than Put
// on a cell with id 8. The overload is chosen by the first argument.
void Put(CGridControl& grid, DISPID id, long value) {
  grid.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, value);
}

void Refresh(CGridControl& grid) { grid.InvokeHelper(44, DISPATCH_METHOD, VT_EMPTY, nullptr, kNone); }

long Get(CGridCell& cell, DISPID id) {
  long value = 0;
  cell.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
  return value;
}

void Put(CGridCell& cell, DISPID id, long value) {
  cell.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, value);
}

void PutText(CGridCell& cell, DISPID id, LPCTSTR text) {
  cell.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneText, text);
}

void SetAttribute(CGridCell& cell, LPCTSTR name, LPCTSTR value) {
  BOOL done = FALSE;
  cell.InvokeHelper(66, DISPATCH_METHOD, VT_BOOL, &done, kTwoTexts, name, value);
}

// Writes one value into four cell properties together: ToggleMapMarks passes 2 for a marked cell,
// and 1 is passed when a mark is taken off.
void SetMarkValue(CGridCell& cell, long value) {
  for (DISPID id : {32, 35, 36, 34}) Put(cell, id, value);
}

// The colour a marked cell keeps in its text property; white when the text is not a number.
long SavedColour(CGridCell& cell) {
  CString text = cell.GetText();
  char* end = nullptr;
  // Both tests are needed. "255" is read to its end and gives 255; an empty text leaves end at the
  // start, and "12a" leaves it on the "a", so both of these give white.
  long colour = std::strtol(text, &end, 10);
  return end != static_cast<LPCTSTR>(text) && *end == '\0' ? colour : 0xFFFFFF;
}

// True for 1, 6, 11, 16 and so on, every fifth line from the first: 6 passes the first test as 10
// % 10, and 11 passes the second as 20 % 10.
bool IsGuideLine(int number) { return (number + 4) % 10 == 0 || (number + 9) % 10 == 0; }

int HexValue(char c) {
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= '0' && c <= '9') return c - '0';
  return -1;
}

int ByteOf(const std::string& text, size_t at) {
  // A character that is no hex digit counts as -1, so the sum can be negative, and the next line
  // folds it into 0 to 255. "FF" gives 255, while "G0" gives -16 and so 240. The caller must make
  // sure that at + 1 is inside the text.
  int value = 16 * HexValue(text[at]) + HexValue(text[at + 1]);
  return ((value % 256) + 256) % 256;
}

CSeatInfo SeatOf(CGridCell& cell, const CSeatMapReply& reply, int row, int column, const SeatFieldNames& names) {
  CSeatInfo seat;
  std::string* fields[10] = {&seat.field0, &seat.field1, &seat.field2, &seat.field3, &seat.field4,
                             &seat.field5, &seat.field6, &seat.field7, &seat.field8, &seat.field9};
  // Field 8 is left out because it is derived below from the state attribute. A null name leaves
  // its field empty.
  for (int i = 0; i < 10; ++i) {
    if (i != 8 && names.field[i]) *fields[i] = static_cast<LPCTSTR>(cell.GetAttribute(names.field[i]));
  }
  seat.field8 = std::string(cell.GetAttribute(kSeatAttrState)) == kFlagOff ? kSeatStateFree : kSeatStateTaken;
  // Runs after the attributes are read, since it matches on field9. The first record with that key
  // replaces fields 6 and 7; without a match they keep the cell's own values.
  for (const LegendRecord& record : reply.legendList) {
    if (record.field[1] == seat.field9) {
      seat.field6 = record.field[3];
      seat.field7 = record.field[2];
      break;
    }
  }
  seat.column = column;
  seat.row = row;
  return seat;
}

// Appends to the list, so the caller must empty it first. A cell counts as marked by its colour
// alone, which means the mark colour has to differ from the ordinary seat colours.
void RebuildMarked(CGridControl& grid, const CSeatMapReply& reply, long mark, std::list<CSeatInfo>& marked,
                   const SeatFieldNames& names) {
  long rows = CallLong(grid, 51);
  long columns = CallLong(grid, 52);
  for (long r = 1; r <= rows; ++r) {
    for (long c = 1; c <= columns; ++c) {
      CGridCell cell = grid.GetCell(r, c);
      if (Get(cell, 8) == mark) marked.push_back(SeatOf(cell, reply, r, c, names));
    }
  }
  SortSeatsByPosition(marked);
}

}  // namespace

COLORREF HtmlColorToRgb(std::string text) {
  // The length test guarantees the six digits read below; anything after them is ignored. Text
  // that is too short or lacks the "#" gives black.
  if (text.size() < 7 || text[0] != '#') return RGB(0, 0, 0);
  int red = ByteOf(text, 1);
  int green = ByteOf(text, 3);
  int blue = ByteOf(text, 5);
  // A COLORREF has red in its lowest byte, the reverse of the HTML order: "#DFEEF5" gives 223 +
  // 256 * 238 + 65536 * 245, which is 0xF5EEDF.
  return static_cast<COLORREF>(red + 256 * green + 65536 * blue);
}

void RedrawGridMargins(CWnd* window, CWnd* grid) {
  if (!window || !window->GetSafeHwnd() || !grid || !grid->GetSafeHwnd()) return;
  RECT client = {};
  window->GetClientRect(&client);
  RECT place = {};
  // GetWindowRect answers in screen coordinates, and the strips are drawn in the window's own,
  // hence the conversion.
  grid->GetWindowRect(&place);
  window->ScreenToClient(&place);
  const UINT flags = RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW;
  // The maximum keeps the strip from turning inside out: a grid at x 0 would give a right edge of
  // -1, and gets an empty strip instead. The band above the grid is guarded in the same way.
  RECT strip = {client.left, client.top, std::max(client.left, place.left - 1), client.bottom};
  window->RedrawWindow(&strip, nullptr, flags);
  RECT band = {client.left, client.top, client.right, std::max(client.top, place.top)};
  window->RedrawWindow(&band, nullptr, flags);
}

bool SetupMapGrid(CGridControl& grid, int rows, int columns, const MapGridMetrics& metrics) {
  CWnd* parent = grid.GetParent();
  RECT client = {};
  if (parent) parent->GetClientRect(&client);
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  CWnd* owner = parent ? parent : &grid;
  // Zero rows or columns must be turned away before the size is worked out, which divides by both.
  if (rows == 0 || columns == 0) {
    owner->MessageBox(metrics.emptyMessage ? metrics.emptyMessage : kMsgEmptyGrid, kMessageCaption, MB_ICONINFORMATION);
    return false;
  }
  // Sizes come from the server: bounded before the loops below run over them.
  if (rows < 0 || columns < 0 || rows > kMaxGridRows || columns > kMaxGridColumns ||
      static_cast<long long>(rows) * columns > kMaxGridCells) {
    owner->MessageBox(kMsgGridTooLarge, kMessageCaption, MB_ICONINFORMATION);
    return false;
  }
  // The largest square that fits both ways: 800 x 450 usable pixels with 40 columns and 30 rows
  // give min(20, 15), so 15. The clamp then has the last word, so a big map may outgrow the window
  // at minSize and a small one stops at maxSize. It needs minSize to be no greater than maxSize.
  int size = std::min((width - metrics.widthMargin) / columns, (height - metrics.heightMargin) / rows);
  size = std::clamp(size, metrics.minSize, metrics.maxSize);
  std::string sizeText = std::to_string(size) + kSizeUnit;
  std::string format = kCellFormatHead + sizeText + kCellFormatMid + sizeText + kCellFormatTail;
  BOOL created = FALSE;
  // One row and one column more than the map has are created; the loops below size and colour just
  // the real ones.
  grid.InvokeHelper(137, DISPATCH_METHOD, VT_BOOL, &created, kLongsAndText, rows + 1, columns + 1, format.c_str());
  Put(grid, 8, 1);
  Put(grid, 9, 1);
  long guide = ColourOf(grid, kGuideColourName);
  long line = ColourOf(grid, kLineColourName);
  // Every cell of a column has its width and every cell of a row its height: set once each.
  for (int c = 1; c <= columns; ++c) CallBool(grid, 65, c, size);
  for (int r = 1; r <= rows; ++r) CallBool(grid, 64, r, size);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      CGridCell cell = grid.GetCell(r, c);
      for (DISPID id : {41, 40, 42, 43}) Put(cell, id, 0);
      // Cells start with their kind off, so ToggleMapMarks passes over them until other code gives
      // a seat another kind.
      SetAttribute(cell, kCellAttrKind, kFlagOff);
      // The column number decides property 38 and the row number property 37. The cell in row 6,
      // column 3 therefore gets the ordinary colour in 38 and the guide colour in 37.
      Put(cell, 38, IsGuideLine(c) ? guide : line);
      Put(cell, 37, IsGuideLine(r) ? guide : line);
    }
  }
  // The extra row and column hold no seats: a click there must never mark one.
  for (int r = 1; r <= rows + 1; ++r) {
    CGridCell cell = grid.GetCell(r, columns + 1);
    SetAttribute(cell, kCellAttrKind, kFlagOff);
  }
  for (int c = 1; c <= columns; ++c) {
    CGridCell cell = grid.GetCell(rows + 1, c);
    SetAttribute(cell, kCellAttrKind, kFlagOff);
  }
  Put(grid, 7, 0);
  CallBool(grid, 83, kGridOption83);
  Put(grid, 2, ColourOf(grid, kGridBackColourName));
  Refresh(grid);
  // Reports just whether the grid was created; the steps after the creation run in either case.
  return created != FALSE;
}

const SeatFieldNames& MapSeatFields() {
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const SeatFieldNames names = {{kSeatAttrNames[0], kSeatAttrNames[1], kSeatAttrNames[2], kSeatAttrNames[3],
                                        kSeatAttrNames[4], kSeatAttrNames[5], kSeatAttrNames[6], kSeatAttrNames[7],
                                        kSeatAttrNames[8], kSeatAttrNames[9]}};
  return names;
}

void ToggleMapMarks(CGridControl& grid, const CSeatMapReply& reply, std::list<CSeatInfo>& marked, CWnd* window,
                    const SeatFieldNames& names) {
  // The list is not patched but rebuilt at the end from the whole grid, so seats marked by earlier
  // selections come back into it.
  marked.clear();
  long mark = ColourOf(grid, kMarkColourName);
  CGridCell cell = grid.GetFirstSelectedCell();
  grid.GetSelectionObject();  // fetched and let go, as the control expects
  while (cell.m_lpDispatch) {
    // Cells whose kind is off are passed over, which keeps gaps and the extra row and column
    // unmarked.
    if (std::string(cell.GetAttribute(kCellAttrKind)) != kFlagOff) {
      long colour = Get(cell, 8);
      long value = 1;
      // Each cell flips by its own state, so a mixed selection is inverted rather than made
      // uniform.
      if (colour == mark) {
        Put(cell, 8, SavedColour(cell));
      } else {
        // The present colour must be saved before the mark replaces it; the other way round the
        // mark would be saved and the seat could not be restored. A cell of colour 255 gets the
        // text "255" and the mark, and the next toggle reads 255 back.
        PutText(cell, 13, std::to_string(colour).c_str());
        Put(cell, 8, mark);
        value = 2;
      }
      SetMarkValue(cell, value);
    }
    // Stands outside the kind test so that a skipped cell moves the loop on as well. The loop ends
    // when the control hands back an empty cell.
    cell = grid.GetNextSelectedCell();
  }
  CallBool(grid, 67, -1, -1);
  // Must follow the loop, because it reads the colours that the loop has just written.
  RebuildMarked(grid, reply, mark, marked, names);
  RedrawGridMargins(window, &grid);
}

void ClearMapMarks(CGridControl& grid, std::list<CSeatInfo>& marked, CWnd* window) {
  marked.clear();
  long mark = ColourOf(grid, kMarkColourName);
  long rows = CallLong(grid, 51);
  long columns = CallLong(grid, 52);
  // Searches the grid rather than the list, so a marked cell is restored even if the caller's list
  // did not contain it.
  for (long r = 1; r <= rows; ++r) {
    for (long c = 1; c <= columns; ++c) {
      CGridCell cell = grid.GetCell(r, c);
      if (Get(cell, 8) != mark) continue;
      Put(cell, 8, SavedColour(cell));
      SetMarkValue(cell, 1);
    }
  }
  Refresh(grid);
  RedrawGridMargins(window, &grid);
}

bool ZoomMapGrid(CGridControl& grid, int step, CWnd* window) {
  long rows = CallLong(grid, 51);
  long columns = CallLong(grid, 52);
  if (rows <= 0 || columns <= 0) return false;
  // The first row and column stand for the whole grid, since SetupMapGrid gives its map rows and
  // columns one size.
  long height = CallLong(grid, 84, 1);
  long width = CallLong(grid, 85, 1);
  // The limits are tested before the step is added, so a size can pass them once: 95 with a step
  // of 10 becomes 105, and the next enlargement is refused. Shrinking likewise can take 10 to 5
  // with a step of -5 before it stops.
  if (step > 0 && (height >= 100 || width >= 100)) return false;
  if (step < 0 && (height < 10 || width < 10)) return false;
  for (long r = 1; r <= rows; ++r) CallBool(grid, 64, r, height + step);
  for (long c = 1; c <= columns; ++c) CallBool(grid, 65, c, width + step);
  Put(grid, 9, 1);
  Put(grid, 8, 1);
  Refresh(grid);
  RedrawGridMargins(window, &grid);
  return true;
}

// ---------------------------------------------------------------------------------------------
std::string LegendAmountText(const std::string& price, long count) {
  // Text that is not a number counts as a price of 0. The point in the price text, not the value,
  // selects the format, so a price written without decimals gets an amount in the integer format.
  // Both formats receive a double.
  double amount = std::atof(price.c_str()) * static_cast<double>(count);
  char text[64];
  std::snprintf(text, sizeof text, price.find('.') == std::string::npos ? kIntegerFormat : kAmountFormat, amount);
  return text;
}

std::string LegendTotalText(double amount) {
  char text[64];
  std::snprintf(text, sizeof text, kAmountFormat, amount);
  std::string total = text;
  size_t dot = total.find('.');
  // Decimals are dropped only if they equal kZeroDecimals. With two-place formatting and "00"
  // there, 80.00 would show as 80 and 80.50 would stay.
  if (dot != std::string::npos && total.substr(dot + 1) == kZeroDecimals) total.resize(dot);
  return total;
}

namespace {

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // An empty search text would be found at each position without end, so the text is returned
  // unchanged.
  if (from.empty()) return text;
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again: "a" to "aa" turns "aba" into "aabaa".
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void CellText(HDC dc, const std::string& text, int left, int top, int right, int bottom, bool outline) {
  RECT cell = {left, top, right, bottom};
  // Rectangle also fills with the current brush. The painters select the null brush beforehand,
  // otherwise the outline would wipe out the header band beneath it.
  if (outline) Rectangle(dc, left, top, right, bottom);
  RECT inner = {left + 5, top, right, bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  (void)cell;
}

// Draws no frame, so callers that want one draw it themselves. The glyph gets the 15 pixels from
// left + 5, the text starts at left + 20, and the text colour is black afterwards whatever it was
// before.
void GlyphText(HDC dc, const std::string& glyph, COLORREF colour, const std::string& text, int left, int top,
               int right, int bottom) {
  SetTextColor(dc, colour);
  RECT box = {left + 5, top, left + 20, bottom};
  DrawTextA(dc, glyph.c_str(), static_cast<int>(glyph.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT rest = {left + 20, top, right, bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rest, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

}  // namespace

// Computes where DrawMapLegend will end without drawing, so a line added to one has to be added to
// the other. With titleBottom 100, three legend records and no optional parts there are 3 + 1 + 4
// = 8 lines, and 100 + 45 + 8 * 19 gives 297.
int MapLegendBottom(const LegendPainting& layout, const CSeatMapReply& reply) {
  // Every line is 20 pixels and starts one pixel above the bottom of the one before.
  size_t lines = reply.legendList.size() + 1 + 4;
  if (layout.summaryTable) lines += 1 + reply.summaryList.size();
  if (layout.codeLines) lines += reply.codePairs.size();
  return layout.titleBottom + 45 + static_cast<int>(lines) * 19;
}

int DrawMapLegend(HDC dc, const LegendPainting& layout, const CSeatMapReply& reply, const std::list<CSeatInfo>& marked) {
  RECT client = layout.client;
  // The whole area is painted white first, so nothing of an earlier, longer legend remains.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  RECT placeholder = {300, 100, client.right, client.bottom};
  DrawTextA(dc, kMapPlaceholderText, -1, &placeholder, DT_SINGLELINE);

  const int top = layout.titleTop;
  const int bottom = layout.titleBottom;
  SetBkMode(dc, TRANSPARENT);
  if (layout.session) {
    char title[512];
    // The title is cut at 511 characters before the replacement is applied.
    std::snprintf(title, sizeof title, kSessionTitleFormat, layout.session->field[1].c_str(),
                  layout.session->field[2].c_str(), layout.session->field[4].c_str());
    std::string text = Replaced(title, kTitleReplaceFrom, kTitleReplaceTo);
    RECT band = {15, bottom + 5, client.right, bottom + 25};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &band, DT_SINGLELINE | DT_LEFT | DT_VCENTER);
  }
  if (layout.area) {
    char title[512];
    std::snprintf(title, sizeof title, kAreaTitleFormat, layout.area->field[0].c_str(), layout.mapCaption.c_str());
    RECT band = {layout.titleRight + 245, top + 7, client.right, bottom};
    DrawTextA(dc, title, -1, &band, DT_SINGLELINE | DT_LEFT);
  }

  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0xB4, 0xB4, 0xB4));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // Outlines drawn from here on are hollow, so the band and the text under them stay visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const auto& x = layout.columns;

  int rowTop = bottom + 25;
  int rowBottom = bottom + 45;
  HBRUSH band = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));  // 0xF5EEDF as a GDI colour value
  // One band spans the four columns, from the left edge of the first to the right edge of the
  // last. It is filled before the header cells, whose outlines and texts go on top.
  RECT header = {x[0][0], rowTop, x[3][1], rowBottom};
  FillRect(dc, &header, band);
  DeleteObject(band);
  const char* const* headers = layout.headers ? layout.headers : kLegendHeaders;
  for (int i = 0; i < 4; ++i) CellText(dc, headers[i], x[i][0], rowTop, x[i][1], rowBottom, true);

  long totalCount = 0;
  double totalAmount = 0;
  for (const LegendRecord& record : reply.legendList) {
    // Rows overlap by one pixel so that neighbouring frames share a line. With titleBottom 100 the
    // header spans 125 to 145, the first record 144 to 164 and the second 163 to 183.
    rowTop = rowBottom - 1;
    rowBottom = rowTop + 20;
    // Seats are matched to a record by field9, the same key SeatOf uses. A marked seat that
    // matches no record appears in no row and is missing from the totals too.
    long count = static_cast<long>(std::count_if(marked.begin(), marked.end(),
                                                 [&](const CSeatInfo& seat) { return seat.field9 == record.field[1]; }));
    totalCount += count;
    // Summed from the numbers, not from the formatted cell texts: a price of "80" with three
    // marked seats adds 240.
    totalAmount += std::atof(record.field[2].c_str()) * static_cast<double>(count);
    Rectangle(dc, x[0][0], rowTop, x[0][1], rowBottom);
    GlyphText(dc, kLegendGlyph, HtmlColorToRgb(record.field[4]), record.field[3], x[0][0], rowTop, x[0][1], rowBottom);
    CellText(dc, record.field[2], x[1][0], rowTop, x[1][1], rowBottom, true);
    CellText(dc, std::to_string(count), x[2][0], rowTop, x[2][1], rowBottom, true);
    CellText(dc, LegendAmountText(record.field[2], count), x[3][0], rowTop, x[3][1], rowBottom, true);
  }
  rowTop = rowBottom - 1;
  rowBottom = rowTop + 20;
  CellText(dc, kLegendTotalLabel, x[0][0], rowTop, x[0][1], rowBottom, true);
  CellText(dc, kLegendTotalFiller, x[1][0], rowTop, x[1][1], rowBottom, true);
  CellText(dc, std::to_string(totalCount), x[2][0], rowTop, x[2][1], rowBottom, true);
  CellText(dc, LegendTotalText(totalAmount), x[3][0], rowTop, x[3][1], rowBottom, true);

  if (layout.summaryTable) {
    // Three columns from the legend's left edge, 85, 41 and 41 pixels wide, each starting one
    // pixel left of the one before's right edge.
    const int left = x[0][0];
    const int sx[3][2] = {{left, left + 85}, {left + 84, left + 125}, {left + 124, left + 165}};
    rowTop = rowBottom - 1;
    rowBottom = rowTop + 20;
    HBRUSH headBand = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));
    RECT head = {sx[0][0], rowTop, sx[2][1], rowBottom};
    FillRect(dc, &head, headBand);
    DeleteObject(headBand);
    for (int i = 0; i < 3; ++i) CellText(dc, kSummaryHeaders[i], sx[i][0], rowTop, sx[i][1], rowBottom, true);
    for (const SummaryRecord& record : reply.summaryList) {
      rowTop = rowBottom - 1;
      rowBottom = rowTop + 20;
      // The three columns show fields 1 to 3 of the record; field 0 is not drawn.
      for (int i = 0; i < 3; ++i) CellText(dc, record.field[i + 1], sx[i][0], rowTop, sx[i][1], rowBottom, true);
    }
  }

  for (int i = 0; i < 4; ++i) {
    rowTop = rowBottom - 1;
    rowBottom = rowTop + 20;
    // The first key line is blue, the colour of a marked seat's glyph, and the other three are
    // grey.
    COLORREF colour = i == 0 ? RGB(0, 0, 0xFF) : RGB(0xC8, 0xC8, 0xC8);
    GlyphText(dc, kKeyGlyphs[i], colour, kKeyCaptions[i], x[0][0], rowTop, x[3][1], rowBottom);
  }
  if (layout.codeLines) {
    for (const CodePair& pair : reply.codePairs) {
      rowTop = rowBottom - 1;
      rowBottom = rowTop + 20;
      CellText(dc, pair.second, x[0][0], rowTop, x[3][1], rowBottom, false);
    }
  }
  // The old objects go back before the pen is deleted, because a pen still selected into a device
  // context must not be deleted. The stock objects need no deletion.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
  // Equals MapLegendBottom for the same layout and reply.
  return rowBottom;
}

namespace {

// Fills first, then outlines and writes over the fill. It relies on the caller having selected the
// null brush, since Rectangle would otherwise cover the colour.
void Band(HDC dc, const char* title, int left, int top, int right, int bottom) {
  HBRUSH band = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));  // 0xF5EEDF as a GDI colour value
  RECT r = {left, top, right, bottom};
  FillRect(dc, &r, band);
  DeleteObject(band);
  Rectangle(dc, left, top, right, bottom);
  DrawTextA(dc, title, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

// Gives the same title as DrawMapLegend: formatted into at most 511 characters, then passed
// through the replacement.
std::string SessionTitle(const CShowSession& session) {
  char title[512];
  std::snprintf(title, sizeof title, kSessionTitleFormat, session.field[1].c_str(), session.field[2].c_str(),
                session.field[4].c_str());
  return Replaced(title, kTitleReplaceFrom, kTitleReplaceTo);
}

}  // namespace

void DrawMapSummary(HDC dc, const SummaryPainting& layout, const CSeatMapReply& reply, const std::list<CSeatInfo>& marked) {
  RECT client = layout.client;
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  RECT placeholder = {300, 100, client.right, client.bottom};
  DrawTextA(dc, kMapPlaceholderText, -1, &placeholder, DT_SINGLELINE);
  const int bottom = layout.anchor.bottom;
  if (layout.session) {
    std::string text = SessionTitle(*layout.session);
    RECT title = {layout.anchor.right + 5, layout.anchor.top + 5, client.right, layout.anchor.bottom};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &title, DT_SINGLELINE | DT_LEFT);
  }

  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0xB4, 0xB4, 0xB4));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const auto& x = layout.columns;
  const int left = x[0][0];
  const int right = x[3][1];

  // Rows are laid out from the anchor's bottom edge, while the session title stands to the right
  // of the anchor.
  int rowTop = bottom + 5;
  int rowBottom = bottom + 25;
  HBRUSH band = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));
  RECT header = {left, rowTop, right, rowBottom};
  FillRect(dc, &header, band);
  DeleteObject(band);
  for (int i = 0; i < 4; ++i) CellText(dc, kLegendHeaders[i], x[i][0], rowTop, x[i][1], rowBottom, true);
  // Has to be called before each new row is drawn, and changes the two variables by reference.
  // With an anchor bottom of 100 the header spans 105 to 125, and the first call moves to 124 to
  // 144.
  auto nextRow = [&] {
    rowTop = rowBottom - 1;
    rowBottom = rowTop + 20;
  };

  long totalCount = 0;
  double totalAmount = 0;
  for (const LegendRecord& record : reply.legendList) {
    nextRow();
    // Counting works as in DrawMapLegend, so both views show the same numbers for the same list.
    long count = static_cast<long>(std::count_if(marked.begin(), marked.end(),
                                                 [&](const CSeatInfo& seat) { return seat.field9 == record.field[1]; }));
    totalCount += count;
    totalAmount += std::atof(record.field[2].c_str()) * static_cast<double>(count);
    Rectangle(dc, x[0][0], rowTop, x[0][1], rowBottom);
    GlyphText(dc, kLegendGlyph, HtmlColorToRgb(record.field[4]), record.field[3], x[0][0], rowTop, x[0][1], rowBottom);
    CellText(dc, record.field[2], x[1][0], rowTop, x[1][1], rowBottom, true);
    CellText(dc, std::to_string(count), x[2][0], rowTop, x[2][1], rowBottom, true);
    CellText(dc, LegendAmountText(record.field[2], count), x[3][0], rowTop, x[3][1], rowBottom, true);
  }
  nextRow();
  CellText(dc, kLegendTotalLabel, x[0][0], rowTop, x[0][1], rowBottom, true);
  CellText(dc, kLegendTotalFiller, x[1][0], rowTop, x[1][1], rowBottom, true);
  CellText(dc, std::to_string(totalCount), x[2][0], rowTop, x[2][1], rowBottom, true);
  CellText(dc, LegendTotalText(totalAmount), x[3][0], rowTop, x[3][1], rowBottom, true);

  // The key: the marked seats' glyph in blue, then the grey ones with the glyph after the caption.
  nextRow();
  Band(dc, layout.keyTitle, left, rowTop, right, rowBottom);
  for (int i = 0; i < 4; ++i) {
    nextRow();
    Rectangle(dc, left, rowTop, right, rowBottom);
    if (i == 0) {
      GlyphText(dc, kKeyGlyphs[i], RGB(0, 0, 0xFF), kKeyCaptions[i], left, rowTop, right, rowBottom);
      continue;
    }
    // The caption ends at x 104, where the 16 pixels for the glyph begin. Both are fixed positions
    // that do not follow the column layout, so left must lie well below 104.
    CellText(dc, kKeyCaptions[i], left, rowTop, 104, rowBottom, false);
    SetTextColor(dc, RGB(0xC8, 0xC8, 0xC8));
    RECT glyph = {104, rowTop, 120, rowBottom};
    DrawTextA(dc, kKeyGlyphs[i], -1, &glyph, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // Back to black, since CellText uses whatever text colour is current and the next caption
    // would otherwise be grey.
    SetTextColor(dc, RGB(0, 0, 0));
  }

  // The code pairs, two to a row; an odd count leaves the last cell an empty outline.
  nextRow();
  Band(dc, layout.pairTitle, left, rowTop, right, rowBottom);
  const int half = (right - left) / 2;
  int column = 0;
  for (const CodePair& pair : reply.codePairs) {
    // A row is opened only for the left cell of a pair. Three codes go left, right, then left on a
    // second row, which leaves column at 1 for the test after the loop; with no codes no row is
    // opened.
    if (column == 0) nextRow();
    int cellLeft = left + column * half;
    CellText(dc, pair.second, cellLeft, rowTop, cellLeft + half, rowBottom, true);
    column = 1 - column;
  }
  if (column == 1) Rectangle(dc, left + half, rowTop, left + 2 * half, rowBottom);

  nextRow();
  Band(dc, layout.footerTitle, left, rowTop, right, rowBottom);
  // Each footer line takes a full-width row of its own; with no lines the summary ends at the
  // footer title.
  for (const std::string& line : layout.footerLines) {
    nextRow();
    CellText(dc, line, left, rowTop, right, rowBottom, true);
  }
  // As in DrawMapLegend, the pen must be out of the device context before it is deleted.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
}
