// The grid of the Latticor control as data: cells with sizes, texts, colours, borders and named
// attributes, the selection, and what the loaded documents put over the cells (a banner, a
// picture, items). No window and no COM here; the control object and the painter sit on top.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace latticor {

using Attributes = std::vector<std::pair<std::string, std::string>>;

// Colours are GDI colour values (red in the low byte).
inline constexpr long kWhite = 0xFFFFFF;
inline constexpr long kBlack = 0x000000;
inline constexpr long kDefaultLineColour = 0xD3D3D3;
inline constexpr long kNoColour = -1;

// Limits that keep a request for an absurd grid from exhausting the process.
inline constexpr long kMaxRows = 5000;
inline constexpr long kMaxColumns = 5000;
inline constexpr long kMaxCells = 250000;
inline constexpr long kMaxSize = 2000;  // pixels of one row or column
inline constexpr long kDefaultSize = 20;
inline constexpr size_t kMaxItems = 10000;

// Sides of a cell, in the order of the border and margin properties.
enum Side { kLeft = 0, kTop = 1, kRight = 2, kBottom = 3 };

struct Cell {
  std::string caption;
  std::string text;
  std::string data;
  std::string style;
  long colour = kWhite;
  long border[4] = {1, 1, 1, 1};  // 0 none, 1 a thin line, 2 an emphasised frame
  long rowLineColour = kDefaultLineColour;
  long columnLineColour = kDefaultLineColour;
  long align = 3;                 // 1 centred across, 2 centred down
  long margin[4] = {0, 0, 0, 0};  // pixels left free around the colour fill
  Attributes attributes;
};

// A document item: a print-template field, a picture area or an inserted image or code. All
// its values are named attributes; the geometry and the texts are read from them by name.
struct Item {
  Attributes attributes;
};

struct Banner {
  bool shown = false;
  long x = 0;
  long y = 2;
  long size = 14;
  long colour = kNoColour;  // black when none
  std::string text;
};

struct Picture {
  bool shown = false;
  long width = 0;
  long height = 0;
  std::string source;  // Windows path of the image file
};

const std::string* FindAttribute(const Attributes& attributes, const std::string& name);
void SetAttribute(Attributes& attributes, const std::string& name, const std::string& value);
long AttributeNumber(const Attributes& attributes, const std::string& name, long fallback);

// Values of a "name:value;name:value" text (format, style and option texts).
std::string StyleValue(const std::string& style, const std::string& name);

class GridModel {
 public:
  GridModel();

  // Method 137: a new grid of rows × columns cells, sized from the format text. False, and the
  // grid unchanged, when the size is out of bounds.
  bool Create(long rows, long columns, const std::string& format);
  // Method 73: a blank sheet of rows × columns without documents or items.
  bool Reset(long rows, long columns);
  long Rows() const { return rows_; }
  long Columns() const { return columns_; }
  // The caption colour and weight of cells whose own style names none (137's `color`, `bold`).
  const std::string& CaptionDefaults() const { return captionDefaults_; }
  // Changes whenever the cells are made anew, so that handed-out cell objects can tell.
  uint64_t CellGeneration() const { return cellGeneration_; }

  // 1-based; null outside the grid.
  Cell* CellAt(long row, long column);
  const Cell* CellAt(long row, long column) const;

  bool SetRowHeight(long row, long pixels);
  bool SetColumnWidth(long column, long pixels);
  long RowHeight(long row) const;     // 0 outside the grid
  long ColumnWidth(long column) const;
  // Left and top edges of a cell relative to the grid's origin, and the grid's extent.
  long ColumnLeft(long column) const;
  long RowTop(long row) const;
  long TotalWidth() const;
  long TotalHeight() const;
  // The cell under a point relative to the grid's origin.
  bool CellFromPoint(long x, long y, long* row, long* column) const;

  // Selection: a set of cells iterated by rows, then columns.
  void ClearSelection();
  void SelectRange(long row1, long column1, long row2, long column2);
  void ToggleCell(long row, long column);
  bool IsSelected(long row, long column) const;
  long SelectedCount() const { return selectedCount_; }
  bool FirstSelected(long* row, long* column);
  bool NextSelected(long* row, long* column);

  // Method 1: applies a document; false when the text is not a document of the control.
  bool LoadDocument(const std::string& text);
  // The last error of LoadDocument, for the diagnostics property.
  const std::string& LastError() const { return lastError_; }

  std::vector<Item>& Items() { return items_; }
  const std::vector<Item>& Items() const { return items_; }
  uint64_t ItemGeneration() const { return itemGeneration_; }
  // The topmost item whose rectangle holds the point, or -1.
  long ItemFromPoint(long x, long y) const;

  const Banner& GetBanner() const { return banner_; }
  const Picture& GetPicture() const { return picture_; }

  // Grid properties.
  long backColour = kWhite;  // 2
  long headers = 1;          // 7: row and column number bands
  long verticalScroll = 0;   // 8
  long horizontalScroll = 0; // 9
  std::string options;       // the last text of method 83
  long documentMode = 0;     // method 73's first argument

 private:
  void RebuildEdges() const;
  bool ApplyCells(void* node);
  void ClearDocuments();

  long rows_ = 0;
  long columns_ = 0;
  std::vector<Cell> cells_;
  std::vector<long> rowHeights_;
  std::vector<long> columnWidths_;
  mutable std::vector<long> rowEdges_;     // rowEdges_[i]: top of row i + 1
  mutable std::vector<long> columnEdges_;
  mutable bool edgesDirty_ = true;
  std::vector<char> selected_;
  long selectedCount_ = 0;
  size_t cursor_ = 0;  // index after the last cell handed out by First/NextSelected
  std::vector<Item> items_;
  Banner banner_;
  std::string captionDefaults_;
  Picture picture_;
  uint64_t cellGeneration_ = 1;
  uint64_t itemGeneration_ = 1;
  std::string lastError_;
};

}  // namespace latticor
