// The entry form of one buyer: embedded in the checkout for the buyer of a reservation (mode 0),
// and in the buyer-list dialog for the named buyers of a sale with printing (mode 1). Its three
// code combos take their choices from the checkout reply; the search button picks a known person.
#pragma once

#include "BuyerRecords.h"
#include "PriceCategory.h"
#include "afxwin.h"

inline constexpr int kBuyerFormTemplate = 119;

class CBuyerSearchDlg;

class CBuyerForm : public CDialog {
  DECLARE_DYNAMIC(CBuyerForm)

 public:
  enum { IDD = kBuyerFormTemplate };
  CBuyerForm();
  ~CBuyerForm() override;

  // Called by the owner once it gave the form its copy of the reply: the form's shape for the
  // mode, the combos filled, the citizen box checked.
  virtual void Init(bool mode);
  // The controls' texts into the members (with their length limits) and the form's rules; the
  // first fault is told and false returned, the input stays.
  bool Validate();
  // The controls into the record.
  void ReadRecord();
  // The record into the controls.
  void FillFromRecord();
  // Empty edits, the first entry of every combo, a new record.
  void Clear();
  // Runs the person search; a picked person becomes the record and is shown.
  void PickBuyer();

  BYTE m_mode = 0;
  CString m_name;      // 1012
  CString m_text13;    // 1036
  CString m_number2;   // 1038
  CString m_phone;     // 1039
  CString m_identity;  // 1040
  CString m_text12;    // 1041
  CComboBox m_combo1034;  // codeListB
  CComboBox m_combo1035;  // codeListA
  CComboBox m_combo1037;  // codeListC
  CBuyerInfo m_record;
  CPriceCategoryReply m_reply;
  CEdit m_nameEdit, m_text13Edit, m_number2Edit, m_phoneEdit, m_identityEdit, m_text12Edit;
  CStatic m_marker1045, m_marker1046, m_marker1047, m_marker1048;
  CButton m_citizen;  // 1042
  CButton m_search;   // 1032
  CBuyerSearchDlg* m_searchDlg = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnSearchButton() { PickBuyer(); }
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH m_brush = nullptr;
};
