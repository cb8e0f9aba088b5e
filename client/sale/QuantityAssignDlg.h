// The quantity assignment panel: the seat-assignment pane's child dialog for a record of an area
// sold by quantity. One row per price category with its price and place, one edit per category
// for the number of tickets to give; its assign button turns the typed numbers into ticket
// records in the pane's selection and runs the pane's assign command.
#pragma once

#include <string>
#include <vector>

#include "SeatMapReply.h"
#include "afxwin.h"

class CSeatAssignDlg;

inline constexpr int kQuantityAssignTemplate = 145;
// Edit i: control 1500 + i at x 180 to 231, y 65 + 24 i to 84 + 24 i.
inline constexpr int kAssignQuantityEditFirstId = 1500;

class CQuantityAssignDlg : public CDialog {
  DECLARE_DYNAMIC(CQuantityAssignDlg)

 public:
  enum { IDD = kQuantityAssignTemplate };
  CQuantityAssignDlg();
  ~CQuantityAssignDlg() override;

  // The categories the panel shows (the pane's map model); its edits are made anew. With
  // keepTyped, a category still listed keeps the quantity typed for it.
  void SetItems(CSeatMapReply* model, bool keepTyped = false);
  // Every typed quantity is an integer from 1 to the category's available ones; false (with the
  // standard prompt, the focus in that edit) otherwise.
  bool ValidateQuantities();
  // The typed quantities as ticket records in the owner's selection and its quantity texts;
  // false, and the owner's selection as it was, when a quantity is refused.
  bool Apply();
  void OnAssign();
  void OnPickSession();
  void OnPickRecord();
  void DrawLegend(HDC dc, const RECT& client);

  std::vector<int> m_typed;
  std::vector<CEdit*> m_edits;
  std::vector<CString> m_quantities;
  CSeatAssignDlg* m_owner = nullptr;
  CButton m_assign;  // 1043
  CSeatMapReply* m_model = nullptr;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteEdits();
  HBRUSH m_brush = nullptr;
};
