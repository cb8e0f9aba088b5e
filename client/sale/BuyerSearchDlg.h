// The modal dialog in which the buyer form picks a known person: up to four filters, one page of
// the server's matching persons at a time in a twelve-column list, paging both ways, and a pick
// by double click or the confirm button. The picked record lives in the dialog's results: the
// caller copies it before the dialog goes.
#pragma once

#include <string>

#include "BuyerRecords.h"
#include "RequestClient.h"
#include "afxcmn.h"

inline constexpr int kBuyerSearchTemplate = 108;

class CBuyerSearchDlg : public CDialog {
 public:
  enum { IDD = kBuyerSearchTemplate };
  explicit CBuyerSearchDlg(CWnd* parent = nullptr);
  ~CBuyerSearchDlg() override;

  CRequestClient m_client;
  CBuyerList m_results;
  CStatic m_pageLabel;  // 1019
  CButton m_prevPage;   // 1017
  CButton m_nextPage;   // 1018
  // The page shown, from 0: the page of the last reply that came. A page move asks for its
  // neighbour and takes it only when the reply comes.
  int m_page = 0;
  CBuyerInfo* m_picked = nullptr;  // points into m_results; valid while the dialog object lives
  CEdit m_filterName;      // 1012
  CEdit m_filterIdentity;  // 1013
  CEdit m_filterNumber;    // 1038
  CEdit m_filterPhone;     // 1039
  CListCtrl m_list;        // 1047
  CString m_name, m_identity, m_number, m_phone;

  BOOL OnInitDialog() override;
  // Asks for the page m_askedPage with the filters as they stand.
  void Search();
  void PrevPage();
  void NextPage();
  // Next enabled when a later page exists, previous when this is not the first; neither while a
  // search is out.
  void UpdatePaging(std::string totalPages);
  bool Searching() const { return m_searching; }
  int AskedPage() const { return m_askedPage; }

  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnSearchButton();
  afx_msg void OnPick();
  afx_msg void OnItemDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnPick(); }
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();
  int m_askedPage = 0;
  bool m_searching = false;
  HBRUSH m_brush = nullptr;
};
