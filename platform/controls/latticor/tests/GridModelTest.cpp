// The grid model of the control on its own: sizes and bounds, geometry, selection order and
// the document formats.
#include "GridModel.h"

#include <gtest/gtest.h>

#include "GridColours.h"

namespace latticor {
namespace {

// A refused Create must leave the grid as it was: the model is first built at 4 by 6 and must
// still report 4 rows and 6 columns after each bad size.
TEST(GridModel, CreateRefusesSizesOutOfBoundsAndKeepsTheGrid) {
  GridModel grid;
  ASSERT_TRUE(grid.Create(4, 6, "width:18px;height:12px"));
  struct Case {
    long rows, columns;
  } refused[] = {{0, 5}, {5, 0}, {-1, 3}, {kMaxRows + 1, 1}, {1, kMaxColumns + 1}, {600, 600}};
  for (const Case& c : refused) {
    EXPECT_FALSE(grid.Create(c.rows, c.columns, "")) << c.rows << " x " << c.columns;
    EXPECT_EQ(4, grid.Rows());
    EXPECT_EQ(6, grid.Columns());
  }
  // These sizes come from the style given to the first Create. The refused calls passed an empty
  // style, so 18 and 12 also show that the geometry was not reset. Rows and columns count from 1:
  // row 5 is past the end and has height 0, and both row 5 and column 0 give no cell.
  EXPECT_EQ(18, grid.ColumnWidth(1));
  EXPECT_EQ(12, grid.RowHeight(4));
  EXPECT_EQ(0, grid.RowHeight(5));
  EXPECT_EQ(nullptr, grid.CellAt(5, 1));
  EXPECT_EQ(nullptr, grid.CellAt(1, 0));
}

TEST(GridModel, CellsAreFoundUnderPointsWithUnevenSizes) {
  GridModel grid;
  ASSERT_TRUE(grid.Create(3, 3, ""));
  // Widths 10, 30 and 5 put the column edges at 0, 10, 40 and 45. The rows keep their default
  // height of 20, which the expected values below rely on.
  grid.SetColumnWidth(1, 10);
  grid.SetColumnWidth(2, 30);
  grid.SetColumnWidth(3, 5);
  grid.SetRowHeight(2, 0);  // a collapsed row is never hit
  // A cell owns its left and top edge but not its right and bottom one: x = 9 is still column 1, x
  // = 10 is already column 2, and x = 45 is outside. Going down, y = 19 is row 1 and y = 20 is row
  // 3, because row 2 has no height.
  struct Case {
    long x, y;
    bool hit;
    long row, column;
  } cases[] = {{0, 0, true, 1, 1},   {9, 19, true, 1, 1},  {10, 0, true, 1, 2}, {39, 20, true, 3, 2},
               {40, 39, true, 3, 3}, {45, 0, false, 0, 0}, {0, 40, false, 0, 0}, {-1, 0, false, 0, 0}};
  for (const Case& c : cases) {
    long row = 0, column = 0;
    EXPECT_EQ(c.hit, grid.CellFromPoint(c.x, c.y, &row, &column)) << c.x << "," << c.y;
    // For a miss only the return value is checked; the zeros in the table are fillers and say
    // nothing about the outputs.
    if (c.hit) {
      EXPECT_EQ(c.row, row) << c.x << "," << c.y;
      EXPECT_EQ(c.column, column) << c.x << "," << c.y;
    }
  }
  // 10 + 30 + 5 gives the width, and 20 + 0 + 20 the height. The collapsed row adds nothing, so
  // row 3 starts at 20, where row 1 ends.
  EXPECT_EQ(45, grid.TotalWidth());
  EXPECT_EQ(40, grid.TotalHeight());
  EXPECT_EQ(40, grid.ColumnLeft(3));
  EXPECT_EQ(20, grid.RowTop(3));
}

TEST(GridModel, SelectionIsIteratedByRowsThenColumns) {
  GridModel grid;
  ASSERT_TRUE(grid.Create(5, 5, ""));
  // The range covers rows 3 to 4 and columns 2 to 4, which is 6 cells. Toggling adds (1, 5) and
  // takes away (3, 3), so the count is 6 again.
  grid.SelectRange(4, 4, 3, 2);  // corners in any order
  grid.ToggleCell(1, 5);
  grid.ToggleCell(3, 3);  // toggled off again
  EXPECT_EQ(6, grid.SelectedCount());
  std::vector<std::pair<long, long>> seen;
  long r = 0, c = 0;
  for (bool more = grid.FirstSelected(&r, &c); more; more = grid.NextSelected(&r, &c)) seen.emplace_back(r, c);
  // Row 1 comes first although its cell was selected last: the order follows the position in the
  // grid, not the order of selecting.
  std::vector<std::pair<long, long>> expected = {{1, 5}, {3, 2}, {3, 4}, {4, 2}, {4, 3}, {4, 4}};
  EXPECT_EQ(expected, seen);
  // Asking again after the end keeps answering false and does not start over at the first cell.
  EXPECT_FALSE(grid.NextSelected(&r, &c));
  grid.ClearSelection();
  EXPECT_FALSE(grid.FirstSelected(&r, &c));
  // Rows -10 to 100 become 1 to 5 and columns -10 to 1 become column 1 alone, which leaves 5
  // cells.
  grid.SelectRange(-10, -10, 100, 1);  // clamped to the grid
  EXPECT_EQ(5, grid.SelectedCount());
}

TEST(GridModel, CellDocumentsSetPropertiesAndNamedAttributes) {
  GridModel grid;
  ASSERT_TRUE(grid.Create(3, 3, ""));
  // A cell outside the 3 by 3 grid and a colour that cannot be read do not fail the load; the
  // other cells and attributes still take effect.
  ASSERT_TRUE(grid.LoadDocument(
      "<gridoc><cells>"
      "<cell row='2' col='3' colour='#FF0000' caption='A7' text='t' data='d' style='color:blue' sid='S-1' k='1'/>"
      "<cell row='9' col='1' sid='outside'/>"
      "<cell row='1' col='1' colour='nonsense' pa='P&amp;2'/>"
      "</cells></gridoc>"));
  const Cell* cell = grid.CellAt(2, 3);
  // Colours keep red in the lowest byte, so the document's #FF0000 is stored as 0x0000FF.
  EXPECT_EQ(0x0000FF, cell->colour);
  EXPECT_EQ("A7", cell->caption);
  EXPECT_EQ("t", cell->text);
  EXPECT_EQ("d", cell->data);
  EXPECT_EQ("color:blue", cell->style);
  ASSERT_NE(nullptr, FindAttribute(cell->attributes, "sid"));
  EXPECT_EQ("S-1", *FindAttribute(cell->attributes, "sid"));
  EXPECT_EQ(nullptr, FindAttribute(cell->attributes, "row"));  // properties are not attributes
  EXPECT_EQ(kWhite, grid.CellAt(1, 1)->colour);                 // an unknown colour changes nothing
  EXPECT_EQ("P&2", *FindAttribute(grid.CellAt(1, 1)->attributes, "pa"));
}

TEST(GridModel, DocumentsThatAreNotTheControlsChangeNothing) {
  GridModel grid;
  ASSERT_TRUE(grid.Create(2, 2, ""));
  // This valid document leaves one item behind, so the last check can show that none of the
  // documents below replaced or removed it.
  ASSERT_TRUE(grid.LoadDocument("<gridoc><items><item x='1' y='1' w='5' h='5' text='a'/></items></gridoc>"));
  // The fourth text breaks off inside its second cell, after a complete first one. The caption
  // 'half' must still not appear, so a document may only be applied once all of it has been
  // parsed.
  const char* rejected[] = {"", "not xml", "<gridoc><cells>",
                            "<gridoc><cells><cell row='1' col='1' caption='half'/><cell row='2' col='2' caption='way", "<other><cells><cell row='1' col='1' caption='x'/></cells></other>",
                            "<!DOCTYPE gridoc [<!ENTITY e SYSTEM 'file:///etc/passwd'>]><gridoc><cells><cell row='1' col='1' caption='&e;'/></cells></gridoc>"};
  for (const char* text : rejected) {
    bool loaded = grid.LoadDocument(text);
    // The passwd file has an entry for root, so finding that word in the caption would mean that
    // the entity had been replaced by the file's content.
    EXPECT_TRUE(grid.CellAt(1, 1)->caption.find("root") == std::string::npos) << text;
    if (loaded) continue;  // the entity document may load, but never with the file's content
    EXPECT_FALSE(grid.LastError().empty()) << text;
  }
  EXPECT_EQ("", grid.CellAt(1, 1)->caption);
  EXPECT_EQ(1u, grid.Items().size());
}

TEST(GridModel, ItemsAreReplacedByItemsAndExtendedByInserts) {
  GridModel grid;
  // No Create comes before this: banner, picture and items do not need a grid. The banner text
  // loses its outer spaces, and the content of an item element is kept as its "text" attribute.
  ASSERT_TRUE(grid.LoadDocument(
      "<gridoc><banner x='150' size='16'> Hall A </banner><picture width='800' height='600' src='C:\\pics\\a.png'/>"
      "<items><item x='10' y='10' w='100' h='50' key='A1'>Area 1</item><item x='50' y='30' w='100' h='50' key='A2'/></items>"
      "</gridoc>"));
  EXPECT_TRUE(grid.GetBanner().shown);
  EXPECT_EQ("Hall A", grid.GetBanner().text);
  EXPECT_EQ(150, grid.GetBanner().x);
  EXPECT_EQ(800, grid.GetPicture().width);
  EXPECT_EQ("C:\\pics\\a.png", grid.GetPicture().source);
  ASSERT_EQ(2u, grid.Items().size());
  EXPECT_EQ("Area 1", *FindAttribute(grid.Items()[0].attributes, "text"));
  // The items span 10 to 110 by 10 to 60 and 50 to 150 by 30 to 80, so (60, 40) lies in both. The
  // result is an index from 0, or -1 where there is no item.
  EXPECT_EQ(1, grid.ItemFromPoint(60, 40));  // the later item lies on top
  EXPECT_EQ(0, grid.ItemFromPoint(20, 20));
  EXPECT_EQ(-1, grid.ItemFromPoint(5, 5));

  // The generation tells replacement from growth: an insert adds to the list and keeps the number,
  // while an items element, even an empty one, starts a new list and changes it.
  uint64_t generation = grid.ItemGeneration();
  ASSERT_TRUE(grid.LoadDocument("<gridoc><insert><item x='0' y='0' text='code'/></insert></gridoc>"));
  EXPECT_EQ(3u, grid.Items().size());
  EXPECT_EQ(generation, grid.ItemGeneration());
  ASSERT_TRUE(grid.LoadDocument("<gridoc><items/></gridoc>"));
  EXPECT_TRUE(grid.Items().empty());
  EXPECT_NE(generation, grid.ItemGeneration());
}

TEST(GridModel, CreateDropsTheDocumentsAndTheSelection) {
  GridModel grid;
  ASSERT_TRUE(grid.Create(2, 2, ""));
  ASSERT_TRUE(grid.LoadDocument("<gridoc><banner>x</banner><items><item text='a'/></items></gridoc>"));
  grid.SelectRange(1, 1, 2, 2);
  // Read before the second Create, so that the comparison below shows that building a new grid
  // moves the cell generation on.
  uint64_t cells = grid.CellGeneration();
  ASSERT_TRUE(grid.Create(3, 3, ""));
  EXPECT_FALSE(grid.GetBanner().shown);
  EXPECT_TRUE(grid.Items().empty());
  EXPECT_EQ(0, grid.SelectedCount());
  EXPECT_NE(cells, grid.CellGeneration());
}

// Numbers are laid out as blue, green, red from the high byte down, so #00ff80 becomes 0x80FF00.
// Names ignore case and outer spaces, a hash needs six hex digits, and a plain decimal is taken as
// the value itself up to 24 bits: 16777216 is 0x1000000, one too many.
TEST(GridColours, NamesHashesAndNumbers) {
  struct Case {
    const char* text;
    long value;
  } cases[] = {{"red", 0x0000FF},     {"Blue", 0xFF0000},    {" lightgrey ", 0xD3D3D3}, {"#00ff80", 0x80FF00},
               {"#00FF80", 0x80FF00}, {"#12345", kNoColour}, {"#G00000", kNoColour},    {"255", 255},
               {"16777216", kNoColour}, {"", kNoColour},     {"nocolour", kNoColour}};
  for (const Case& c : cases) EXPECT_EQ(c.value, ColourFromText(c.text)) << c.text;
}

// Spaces around names and values do not count, and a missing name gives an empty text, just as an
// empty style does.
TEST(GridStyles, ValuesAreFoundByName) {
  EXPECT_EQ("20px", StyleValue("width:20px;height:18px", "width"));
  EXPECT_EQ("18px", StyleValue(" width : 20px ; height : 18px ", "height"));
  EXPECT_EQ("", StyleValue("width:20px", "height"));
  EXPECT_EQ("", StyleValue("", "width"));
}

}  // namespace
}  // namespace latticor
