/*
 * Holds the data of a grid whose rows and columns are numbered from one: cell contents, sizes,
 * selection and positioned items, and fills it from XML text. Create sizes the per-cell arrays
 * together, and the other methods rely on them having the same length and row-by-row order. Size
 * changes only mark the edge sums stale; the position methods rebuild them on the next read.
 * LoadDocument lets the parser callbacks gather sections in a ParseState and applies them to the
 * model only once the whole text has passed. Since Create clears banner, picture and items, it has
 * to come before LoadDocument.
 */
#include "GridModel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "GridColours.h"

namespace latticor {
namespace {

constexpr size_t kMaxDocumentBytes = 64u << 20;

// Reads the number at the front of the text and ignores what follows, so "120px" gives 120; "px",
// "+5" and a lone "-" give the fallback. The clamp to a thousand million turns overflow into a
// limit and lets two results be added in a 32-bit long, as ItemFromPoint does with left and width:
// 2,000,000,000 is still below 2,147,483,647.
long LeadingNumber(const std::string& text, long fallback) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '-')) return fallback;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str() + i, &end, 10);
  if (end == text.c_str() + i) return fallback;
  return static_cast<long>(std::clamp<long long>(value, -1000000000LL, 1000000000LL));
}

std::string Trimmed(const std::string& text) {
  size_t b = text.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = text.find_last_not_of(" \t\r\n");
  return text.substr(b, e - b + 1);
}

// Names of a cell element that set the cell's own properties; all others are named attributes.
bool IsCellProperty(const std::string& name) {
  // By length first: a document of thousands of cells asks this for every attribute.
  switch (name.size()) {
    case 3: return name == "row" || name == "col";
    case 4: return name == "text" || name == "data";
    case 5: return name == "color" || name == "style";
    case 6: return name == "colour";
    case 7: return name == "caption";
    default: return false;
  }
}

}  // namespace

// The pointer goes into the vector, so it is good only until an attribute is added or the list is
// destroyed. Null means absent, which differs from present but empty.
const std::string* FindAttribute(const Attributes& attributes, const std::string& name) {
  for (const auto& a : attributes) {
    if (a.first == name) return &a.second;
  }
  return nullptr;
}

void SetAttribute(Attributes& attributes, const std::string& name, const std::string& value) {
  for (auto& a : attributes) {
    if (a.first == name) {
      a.second = value;
      return;
    }
  }
  attributes.emplace_back(name, value);
}

long AttributeNumber(const Attributes& attributes, const std::string& name, long fallback) {
  const std::string* value = FindAttribute(attributes, name);
  return value ? LeadingNumber(*value, fallback) : fallback;
}

// Cuts the style at semicolons and each piece at its first colon: in "width: 80; height: 24" the
// name "height" gives "24". The first match wins, and an absent name looks the same as an empty
// value.
std::string StyleValue(const std::string& style, const std::string& name) {
  size_t start = 0;
  while (start < style.size()) {
    size_t end = style.find(';', start);
    if (end == std::string::npos) end = style.size();
    std::string piece = style.substr(start, end - start);
    size_t colon = piece.find(':');
    if (colon != std::string::npos && Trimmed(piece.substr(0, colon)) == name) return Trimmed(piece.substr(colon + 1));
    start = end + 1;
  }
  return {};
}

GridModel::GridModel() { Reset(1, 1); }

// A refused size returns before a field is touched, so the old grid stays whole.
bool GridModel::Create(long rows, long columns, const std::string& format) {
  if (rows < 1 || columns < 1 || rows > kMaxRows || columns > kMaxColumns) return false;
  if (static_cast<long long>(rows) * columns > kMaxCells) return false;
  long width = std::clamp(LeadingNumber(StyleValue(format, "width"), kDefaultSize), 1L, kMaxSize);
  long height = std::clamp(LeadingNumber(StyleValue(format, "height"), kDefaultSize), 1L, kMaxSize);
  long colour = ColourFromText(StyleValue(format, "background"));

  Cell prototype;
  if (colour != kNoColour) prototype.colour = colour;
  captionDefaults_.clear();
  for (const char* name : {"color", "bold"}) {
    std::string value = StyleValue(format, name);
    if (!value.empty()) captionDefaults_ += std::string(name) + ":" + value + ";";
  }
  rows_ = rows;
  columns_ = columns;
  cells_.assign(static_cast<size_t>(rows) * columns, prototype);
  rowHeights_.assign(rows, height);
  columnWidths_.assign(columns, width);
  edgesDirty_ = true;
  selected_.assign(cells_.size(), 0);
  selectedCount_ = 0;
  cursor_ = 0;
  ++cellGeneration_;
  ClearDocuments();
  return true;
}

bool GridModel::Reset(long rows, long columns) {
  if (!Create(rows, columns, std::string())) return false;
  backColour = kWhite;
  options.clear();
  return true;
}

void GridModel::ClearDocuments() {
  banner_ = Banner();
  picture_ = Picture();
  items_.clear();
  ++itemGeneration_;
}

// Cells lie row by row: with 3 columns, row 2, column 3 is at index 1 * 3 + 2 = 5. Null for a
// position outside the grid is what callers use as their range check; the pointer dies when Create
// refills cells_.
Cell* GridModel::CellAt(long row, long column) {
  if (row < 1 || column < 1 || row > rows_ || column > columns_) return nullptr;
  return &cells_[static_cast<size_t>(row - 1) * columns_ + (column - 1)];
}

const Cell* GridModel::CellAt(long row, long column) const {
  return const_cast<GridModel*>(this)->CellAt(row, column);
}

// Height 0 is allowed and takes the row out of reach of CellFromPoint. The edge sums are only
// marked stale, so setting many rows costs one rebuild at the next read.
bool GridModel::SetRowHeight(long row, long pixels) {
  if (row < 1 || row > rows_ || pixels < 0 || pixels > kMaxSize) return false;
  if (rowHeights_[row - 1] != pixels) {
    rowHeights_[row - 1] = pixels;
    edgesDirty_ = true;
  }
  return true;
}

bool GridModel::SetColumnWidth(long column, long pixels) {
  if (column < 1 || column > columns_ || pixels < 0 || pixels > kMaxSize) return false;
  if (columnWidths_[column - 1] != pixels) {
    columnWidths_[column - 1] = pixels;
    edgesDirty_ = true;
  }
  return true;
}

long GridModel::RowHeight(long row) const { return row >= 1 && row <= rows_ ? rowHeights_[row - 1] : 0; }
long GridModel::ColumnWidth(long column) const {
  return column >= 1 && column <= columns_ ? columnWidths_[column - 1] : 0;
}

// Makes running sums with a leading 0: heights 20, 30 and 10 give 0, 20, 50, 60, so row r spans
// entries r - 1 to r and the last entry is the total. It runs in const methods yet writes the edge
// arrays, so readers on several threads need a lock.
void GridModel::RebuildEdges() const {
  if (!edgesDirty_) return;
  rowEdges_.assign(rows_ + 1, 0);
  for (long r = 0; r < rows_; ++r) rowEdges_[r + 1] = rowEdges_[r] + rowHeights_[r];
  columnEdges_.assign(columns_ + 1, 0);
  for (long c = 0; c < columns_; ++c) columnEdges_[c + 1] = columnEdges_[c] + columnWidths_[c];
  edgesDirty_ = false;
}

// One past the last column is allowed and gives the right edge of the grid; numbers further out
// are clamped to an end.
long GridModel::ColumnLeft(long column) const {
  RebuildEdges();
  return columnEdges_[std::clamp(column - 1, 0L, columns_)];
}

long GridModel::RowTop(long row) const {
  RebuildEdges();
  return rowEdges_[std::clamp(row - 1, 0L, rows_)];
}

long GridModel::TotalWidth() const {
  RebuildEdges();
  return columnEdges_.back();
}

long GridModel::TotalHeight() const {
  RebuildEdges();
  return rowEdges_.back();
}

bool GridModel::CellFromPoint(long x, long y, long* row, long* column) const {
  RebuildEdges();
  if (x < 0 || y < 0 || x >= columnEdges_.back() || y >= rowEdges_.back()) return false;
  // Finds the first edge beyond y, whose index is the row number: with edges 0, 20, 50, 60, y = 20
  // gives index 2, so a border belongs to the row below it. Zero-height rows repeat an edge and
  // are stepped over.
  long r = static_cast<long>(std::upper_bound(rowEdges_.begin(), rowEdges_.end(), y) - rowEdges_.begin());
  long c = static_cast<long>(std::upper_bound(columnEdges_.begin(), columnEdges_.end(), x) - columnEdges_.begin());
  if (r < 1 || r > rows_ || c < 1 || c > columns_) return false;
  *row = r;
  *column = c;
  return true;
}

void GridModel::ClearSelection() {
  std::fill(selected_.begin(), selected_.end(), 0);
  selectedCount_ = 0;
  cursor_ = 0;
}

// Takes two opposite corners in any order and adds to the selection instead of replacing it.
// Corners outside are pulled in, so on a 5 by 5 grid the range 8,8 to 9,9 selects cell 5,5.
void GridModel::SelectRange(long row1, long column1, long row2, long column2) {
  // With an empty grid the clamps below would have an upper limit under the lower one, which
  // std::clamp does not allow.
  if (rows_ == 0 || columns_ == 0) return;
  long top = std::clamp(std::min(row1, row2), 1L, rows_);
  long bottom = std::clamp(std::max(row1, row2), 1L, rows_);
  long left = std::clamp(std::min(column1, column2), 1L, columns_);
  long right = std::clamp(std::max(column1, column2), 1L, columns_);
  for (long r = top; r <= bottom; ++r) {
    for (long c = left; c <= right; ++c) {
      char& flag = selected_[static_cast<size_t>(r - 1) * columns_ + (c - 1)];
      if (!flag) {
        flag = 1;
        ++selectedCount_;
      }
    }
  }
}

void GridModel::ToggleCell(long row, long column) {
  if (!CellAt(row, column)) return;
  char& flag = selected_[static_cast<size_t>(row - 1) * columns_ + (column - 1)];
  flag = !flag;
  selectedCount_ += flag ? 1 : -1;
}

bool GridModel::IsSelected(long row, long column) const {
  if (!CellAt(row, column)) return false;
  return selected_[static_cast<size_t>(row - 1) * columns_ + (column - 1)] != 0;
}

bool GridModel::FirstSelected(long* row, long* column) {
  cursor_ = 0;
  return NextSelected(row, column);
}

// Walks the flags in row order from the shared cursor, so only one walk can run at a time and
// FirstSelected or ClearSelection restarts it. With 5 columns, index 7 is row 2, column 3. At the
// end the outputs are left untouched.
bool GridModel::NextSelected(long* row, long* column) {
  while (cursor_ < selected_.size()) {
    size_t index = cursor_++;
    if (selected_[index]) {
      *row = static_cast<long>(index / columns_) + 1;
      *column = static_cast<long>(index % columns_) + 1;
      return true;
    }
  }
  return false;
}

// Goes backwards so that the later of two overlapping items wins. Right and bottom edges are
// outside: x 10 and w 5 cover 10 to 14. An item lacking w or h has size 0 there and is never hit.
long GridModel::ItemFromPoint(long x, long y) const {
  for (size_t i = items_.size(); i-- > 0;) {
    const Attributes& a = items_[i].attributes;
    long left = AttributeNumber(a, "x", 0);
    long top = AttributeNumber(a, "y", 0);
    long width = AttributeNumber(a, "w", 0);
    long height = AttributeNumber(a, "h", 0);
    if (width > 0 && height > 0 && x >= left && x < left + width && y >= top && y < top + height) {
      return static_cast<long>(i);
    }
  }
  return -1;
}

namespace {

// One element of a document as the streaming parser hands it over.
struct Element {
  Attributes attributes;
  std::string text;
};

struct Section {
  std::string name;
  Element self;
  std::vector<Element> children;  // the elements directly inside the section
};

struct ParseState {
  // Number of elements open: 1 inside the root, 2 inside a section, 3 inside one of its children.
  int depth = 0;
  bool rootSeen = false;
  bool badRoot = false;
  std::vector<Section> sections;
};

void OnStart(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**,
             int attributeCount, int, const xmlChar** attributes) {
  auto* state = static_cast<ParseState*>(context);
  // Counted before the early returns, because OnEnd lowers it for skipped elements too.
  int depth = state->depth++;
  if (depth == 0) {
    state->rootSeen = true;
    state->badRoot = std::strcmp(reinterpret_cast<const char*>(localName), "gridoc") != 0;
    return;
  }
  if (depth > 2 || state->badRoot) return;
  Element element;
  element.attributes.reserve(static_cast<size_t>(attributeCount));
  for (int i = 0; i < attributeCount; ++i) {
    // The parser gives five pointers per attribute: local name, prefix, namespace, value start and
    // value end. The value has no terminating zero, so its length comes from the last two.
    const xmlChar* const* a = attributes + 5 * i;
    element.attributes.emplace_back(reinterpret_cast<const char*>(a[0]),
                                    std::string(reinterpret_cast<const char*>(a[3]), static_cast<size_t>(a[4] - a[3])));
  }
  if (depth == 1) {
    state->sections.push_back(Section{reinterpret_cast<const char*>(localName), std::move(element), {}});
  } else if (!state->sections.empty()) {
    if (state->sections.back().name == "cells" ? std::strcmp(reinterpret_cast<const char*>(localName), "cell") == 0
                                               : std::strcmp(reinterpret_cast<const char*>(localName), "item") == 0) {
      state->sections.back().children.push_back(std::move(element));
    }
  }
}

void OnEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) { --static_cast<ParseState*>(context)->depth; }

void OnCharacters(void* context, const xmlChar* text, int length) {
  auto* state = static_cast<ParseState*>(context);
  if (state->sections.empty() || state->badRoot) return;
  Section& section = state->sections.back();
  // The parser may deliver one text in several calls, so it is appended. Text deeper than a child
  // is dropped.
  if (state->depth == 2) section.self.text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
  if (state->depth == 3 && !section.children.empty())
    section.children.back().text.append(reinterpret_cast<const char*>(text), static_cast<size_t>(length));
}

// Parses the whole text before anything is applied, so a document that breaks off half-way
// changes nothing. No network, no DTD loading, no entity expansion.
bool ParseSections(const std::string& text, ParseState* state, std::string* error) {
  xmlSAXHandler handler;
  std::memset(&handler, 0, sizeof handler);
  // Without this mark the parser ignores the two namespace callbacks.
  handler.initialized = XML_SAX2_MAGIC;
  handler.startElementNs = &OnStart;
  handler.endElementNs = &OnEnd;
  handler.characters = &OnCharacters;
  xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, state, nullptr, 0, "document.xml");
  if (!parser) {
    *error = "no parser";
    return false;
  }
  // Entities are replaced only so that "&amp;" reads as "&": with no declaration callbacks, the
  // predefined entities are the only ones there are.
  xmlCtxtUseOptions(parser, XML_PARSE_NONET | XML_PARSE_NOENT | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
  xmlParseChunk(parser, text.data(), static_cast<int>(text.size()), 1);
  bool wellFormed = parser->wellFormed != 0;
  // A document type declaration makes the parser keep a document of its own.
  if (parser->myDoc) xmlFreeDoc(parser->myDoc);
  parser->myDoc = nullptr;
  xmlFreeParserCtxt(parser);
  if (!wellFormed || !state->rootSeen) {
    *error = "not well-formed";
    return false;
  }
  if (state->badRoot) {
    *error = "the root element is not gridoc";
    return false;
  }
  return true;
}

const std::string& Value(const Element& element, const char* name) {
  static const std::string kEmpty;
  const std::string* value = FindAttribute(element.attributes, name);
  return value ? *value : kEmpty;
}

}  // namespace

// The argument must be a Section; that type is local to this file, so it arrives as void*. A
// missing row or col reads as 0, which CellAt refuses. Properties the cell element does not carry
// keep their old value.
bool GridModel::ApplyCells(void* opaque) {
  const Section& section = *static_cast<const Section*>(opaque);
  for (const Element& element : section.children) {
    Cell* cell = CellAt(LeadingNumber(Value(element, "row"), 0), LeadingNumber(Value(element, "col"), 0));
    if (!cell) continue;  // cells outside the grid are left out, as a smaller grid cannot hold them
    for (const auto& [name, value] : element.attributes) {
      if (!IsCellProperty(name)) {
        SetAttribute(cell->attributes, name, value);
      } else if (name == "colour" || name == "color") {
        long colour = ColourFromText(value);
        if (colour != kNoColour) cell->colour = colour;
      } else if (name == "caption") {
        cell->caption = value;
      } else if (name == "text") {
        cell->text = value;
      } else if (name == "data") {
        cell->data = value;
      } else if (name == "style") {
        cell->style = value;
      }
    }
  }
  return true;
}

bool GridModel::LoadDocument(const std::string& text) {
  lastError_.clear();
  if (text.empty() || text.size() > kMaxDocumentBytes) {
    lastError_ = text.empty() ? "empty document" : "document too large";
    return false;
  }
  ParseState state;
  if (!ParseSections(text, &state, &lastError_)) return false;
  for (Section& section : state.sections) {
    if (section.name == "cells") {
      ApplyCells(&section);
    } else if (section.name == "banner") {
      banner_.shown = true;
      banner_.x = LeadingNumber(Value(section.self, "x"), 0);
      banner_.y = LeadingNumber(Value(section.self, "y"), 2);
      banner_.size = std::clamp(LeadingNumber(Value(section.self, "size"), 14), 6L, 72L);
      banner_.colour = ColourFromText(Value(section.self, "colour"));
      banner_.text = Trimmed(section.self.text);
    } else if (section.name == "picture") {
      picture_.shown = true;
      picture_.width = std::clamp(LeadingNumber(Value(section.self, "width"), 0), 0L, 20000L);
      picture_.height = std::clamp(LeadingNumber(Value(section.self, "height"), 0), 0L, 20000L);
      picture_.source = Value(section.self, "src");
    } else if (section.name == "items" || section.name == "insert") {
      // Replacing the list gives old indexes new items, so the generation goes up; insert only
      // appends and leaves earlier indexes as they were.
      if (section.name == "items") {
        items_.clear();
        ++itemGeneration_;
      }
      for (Element& element : section.children) {
        if (items_.size() >= kMaxItems) break;
        Item item;
        item.attributes = std::move(element.attributes);
        std::string content = Trimmed(element.text);
        // A text attribute takes precedence over the element's content, even when it is empty.
        if (!content.empty() && !FindAttribute(item.attributes, "text")) SetAttribute(item.attributes, "text", content);
        items_.push_back(std::move(item));
      }
    }
  }
  return true;
}

}  // namespace latticor
