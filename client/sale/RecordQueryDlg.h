// The modal dialog in which the operator finds the record that seats of a show session are then
// assigned to: a keyword page and a cascade page on a tab control, a paged result list, and the
// search body handed back to the owner, which gives it back the next time so that the dialog
// reopens with the previous search, its first result page and its field values.
#pragma once

#include <memory>
#include <string>

#include "QueryPages.h"
#include "ReferenceData.h"
#include "RequestClient.h"
#include "afxcmn.h"
#include "afxtabctrl.h"

inline constexpr int kRecordQueryTemplate = 157;
// The search button, disabled with OK while a search is out.
inline constexpr int kQuerySearchButton = 4;

class CRecordQueryDlg : public CDialog {
  DECLARE_DYNAMIC(CRecordQueryDlg)

 public:
  enum { IDD = kRecordQueryTemplate };
  explicit CRecordQueryDlg(CWnd* pParent = nullptr);
  ~CRecordQueryDlg() override;

  // A time text of kQueryDateScanFormat as a local time (summer time decided by the system);
  // false when the text does not read as one or the time cannot be represented.
  static bool ParseDateTime(const std::string& text, CTime* time);
  // The value a stored body holds between two keys, decoded; empty when either key is missing.
  static std::string StoredValue(const std::string& query, const char* key, const char* nextKey);
  // The stored body asking for its first page again.
  static std::string FirstPageOf(const std::string& query);

  std::string m_sessionKey;
  std::string m_query;
  int m_tab = 0;
  CTabCtrl m_tabs;         // 1044
  CListCtrl m_results;     // 1053
  CCodeLists m_lists;
  CQueryRecord* m_picked = nullptr;  // points into m_lists; valid after IDOK
  CRequestClient m_client;
  CButton m_prevPage;  // 1017
  CButton m_nextPage;  // 1018
  CStatic m_status;    // 1019
  CQueryKeywordPage* m_keywordPage = nullptr;
  CQueryCascadePage* m_cascadePage = nullptr;
  int m_page = 0;

  void RunQuery();
  void ApplyFirstReply(const std::string& body);

  afx_msg void OnTabChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg void OnSearch();
  afx_msg void OnNextPage();
  afx_msg void OnPrevPage();
  afx_msg void OnPick();
  afx_msg void OnListDblClick(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnDestroy();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnPick(); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string ServerUrl() const;
  std::string Cookie() const;
  void ShowTab(int tab);
  void SendFirstLoad();
  void SendSearch();
  void FillResults();
  void ShowPageStatus();
  void UpdatePageButtons();
  void EnableSearchControls(bool enable);
  // The first load is answered before any search goes out, so that neither takes the other's
  // place: a search asked for meanwhile waits for it.
  bool m_firstLoadOut = false;
  bool m_searchWaiting = false;
  bool m_searching = false;
};
