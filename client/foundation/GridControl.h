// The client's wrapper of the grid control Latticor (seat maps, venue pictures, print
// templates) and the drivers of the cells and items it hands out. The control is reached
// through its dispatch interface by number; the numbers and their types are the control's
// (docs/grid-documents.md). An empty driver stands for no cell or item.
#pragma once

#include "afxdisp.h"

// The control's class, as its registration names it.
extern const CLSID CLSID_LatticorGrid;

// Events of the control, for the hosts' event sink maps: the operator finished a selection
// with the mouse (no arguments); the operator clicked an item (the item, VTS_DISPATCH).
inline constexpr DISPID kGridEventSelChange = 1;
inline constexpr DISPID kGridEventItemClick = 2;

class CGridCell : public COleDispatchDriver {
 public:
  CGridCell() = default;
  explicit CGridCell(LPDISPATCH lpDispatch) : COleDispatchDriver(lpDispatch) {}

  CString GetText();
  CString GetAttribute(LPCTSTR name);
  CString GetData();
};

class CGridItem : public COleDispatchDriver {
 public:
  CGridItem() = default;
  explicit CGridItem(LPDISPATCH lpDispatch) : COleDispatchDriver(lpDispatch) {}

  CString GetText();
  CString GetAttribute(LPCTSTR name);
};

class CGridControl : public CWnd {
  DECLARE_DYNCREATE(CGridControl)

 public:
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
              UINT nID, CCreateContext* pContext = nullptr) override;

  BOOL LoadDocument(LPCTSTR text);
  CGridCell GetCell(long row, long column);
  CGridCell GetSelectionObject();
  CGridCell GetFirstSelectedCell();
  CGridCell GetNextSelectedCell();
  CGridItem GetItem(long index);
};
