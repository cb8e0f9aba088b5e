// The grid control's documents: a cell document (or banner, picture, items) loaded over a grid,
// then the grid read back as the painter and the dispatch members read it.
#include "FuzzSupport.h"
#include "GridModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  latticor::GridModel grid;
  grid.Create(30, 40, "");
  grid.LoadDocument(fuzz::Text(data, size));
  long row = 0, column = 0;
  grid.CellFromPoint(100, 100, &row, &column);
  if (grid.FirstSelected(&row, &column)) {
    for (int i = 0; i < 1000 && grid.NextSelected(&row, &column); ++i) {
    }
  }
  return 0;
}
