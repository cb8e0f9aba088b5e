// The seat-layout editor: the module window in which an operator edits the seat layout of one
// hall area on the server.
#pragma once

#include <string>

#include "GridControl.h"
#include "afxwin.h"

class CSeatLayoutDlg : public CDialog {
 public:
  // The banner above the cells: the title centred at columns x 10 / 2 pixels. Callers load it
  // after the grid's set-up and before the cell document; the sale screen and the
  // seat-assignment pane use it on their own grids too.
  static void LoadGridBanner(CGridControl& grid, int columns, std::string title);
};
