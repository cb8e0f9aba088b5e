/*
 * Forwards each call to the grid control through InvokeHelper, using a fixed dispatch number, a
 * result type and a parameter list. CGridControl creates the control and wraps the cell and item
 * pointers it returns in drivers, through which their text and attributes are then read.
 */
#include "GridControl.h"

// {165A9F98-619E-4664-A0D5-4842904B2DB0}
const CLSID CLSID_LatticorGrid = {0x165A9F98, 0x619E, 0x4664, {0xA0, 0xD5, 0x48, 0x42, 0x90, 0x4B, 0x2D, 0xB0}};

namespace {
// InvokeHelper reads its variable arguments by these lists, so their number and types must agree
// with each call.
const BYTE kNoParams[] = VTS_NONE;
const BYTE kTextParam[] = VTS_BSTR;
const BYTE kIndexParam[] = VTS_I4;
const BYTE kRowColumnParams[] = VTS_I4 VTS_I4;
}  // namespace

CString CGridCell::GetText() {
  CString text;
  InvokeHelper(13, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
  return text;
}

CString CGridCell::GetAttribute(LPCTSTR name) {
  CString value;
  InvokeHelper(65, DISPATCH_METHOD, VT_BSTR, &value, kTextParam, name);
  return value;
}

CString CGridCell::GetData() {
  CString data;
  InvokeHelper(71, DISPATCH_METHOD, VT_BSTR, &data, kNoParams);
  return data;
}

CString CGridItem::GetText() {
  CString text;
  // Cells and items number their members differently: text is 6 here but 13 on a cell, so the two
  // drivers are not interchangeable.
  InvokeHelper(6, DISPATCH_PROPERTYGET, VT_BSTR, &text, nullptr);
  return text;
}

CString CGridItem::GetAttribute(LPCTSTR name) {
  CString value;
  InvokeHelper(7, DISPATCH_METHOD, VT_BSTR, &value, kTextParam, name);
  return value;
}

IMPLEMENT_DYNCREATE(CGridControl, CWnd)

BOOL CGridControl::Create(LPCTSTR, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                          CCreateContext*) {
  // The class name and the create context are ignored; the CLSID decides what is created.
  return CreateControl(CLSID_LatticorGrid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

BOOL CGridControl::LoadDocument(LPCTSTR text) {
  BOOL loaded = FALSE;
  InvokeHelper(1, DISPATCH_METHOD, VT_BOOL, &loaded, kTextParam, text);
  return loaded;
}

CGridCell CGridControl::GetCell(long row, long column) {
  // Starts as null, so a call that yields no cell gives an empty driver.
  LPDISPATCH cell = nullptr;
  InvokeHelper(53, DISPATCH_METHOD, VT_DISPATCH, &cell, kRowColumnParams, row, column);
  return CGridCell(cell);
}

CGridCell CGridControl::GetSelectionObject() {
  LPDISPATCH selection = nullptr;
  InvokeHelper(72, DISPATCH_METHOD, VT_DISPATCH, &selection, kNoParams);
  return CGridCell(selection);
}

CGridCell CGridControl::GetFirstSelectedCell() {
  LPDISPATCH cell = nullptr;
  InvokeHelper(119, DISPATCH_METHOD, VT_DISPATCH, &cell, kNoParams);
  return CGridCell(cell);
}

CGridCell CGridControl::GetNextSelectedCell() {
  LPDISPATCH cell = nullptr;
  // No position is passed, so the progress of the walk is not kept in this wrapper.
  InvokeHelper(120, DISPATCH_METHOD, VT_DISPATCH, &cell, kNoParams);
  return CGridCell(cell);
}

CGridItem CGridControl::GetItem(long index) {
  LPDISPATCH item = nullptr;
  InvokeHelper(132, DISPATCH_METHOD, VT_DISPATCH, &item, kIndexParam, index);
  return CGridItem(item);
}
