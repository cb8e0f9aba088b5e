// The quantity panel: the sale screen's child dialog for an area sold by quantity. One row per
// price category with its price, floor and tickets left, one edit per category for the number
// to sell; its two sell buttons turn the typed numbers into ticket units in the sale screen's
// selection and hand them to the sale screen's checkout.
#pragma once

#include <string>
#include <vector>

#include "SeatMapReply.h"
#include "afxwin.h"

class CTicketSaleDlg;

inline constexpr int kQuantitySaleTemplate = 125;
// Edit i of the panel: control 1500 + i at x 350 to 450, y 55 + 25 i to 75 + 25 i.
inline constexpr int kQuantityEditFirstId = 1500;

class CQuantitySaleDlg : public CDialog {
  DECLARE_DYNAMIC(CQuantitySaleDlg)

 public:
  enum { IDD = kQuantitySaleTemplate };
  CQuantitySaleDlg();
  ~CQuantitySaleDlg() override;

  // The price list the panel shows (the sale screen's model); its edits are made anew.
  void SetItems(CSeatMapReply* items);
  // Every typed quantity is an integer from 1 to the category's tickets left; false (with the
  // standard prompt, the focus in that edit) otherwise.
  bool ValidateQuantities();
  // The typed quantities as ticket units in the owner's selection; false, and the selection as
  // it was, when a quantity is refused or the tickets would be too many for one checkout.
  bool Apply();
  void OnSell();
  void OnSellAndPrint();
  void UpdateButtons(std::string flags);

  CTicketSaleDlg* m_owner = nullptr;
  std::vector<int> m_values;
  std::vector<CEdit*> m_edits;
  std::vector<CString> m_texts;
  std::string m_saleFlags;
  CSeatMapReply* m_items = nullptr;
  CButton m_anchor;  // 1013

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPickSessionButton();
  afx_msg void OnPickAreaButton();
  DECLARE_MESSAGE_MAP()

 private:
  void DeleteEdits();
  void Draw(HDC dc, const RECT& client);

  HBRUSH m_brush = nullptr;
};
