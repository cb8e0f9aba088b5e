// The modal dialog in which the operator finds a show session: a date range, three chained
// choice lists, a kind list and a keyword narrow a search whose results come a page at a time
// into a nine-column list; a double click or OK picks one. Mode 1 serves the seat-assignment
// pane, any other mode the sale screen; each mode remembers its criteria in LocalSettingsIni.
#pragma once

#include <string>

#include "ReferenceData.h"
#include "RequestClient.h"
#include "afxcmn.h"

inline constexpr int kShowSessionPickTemplate = 122;

class CShowSessionPickDlg : public CDialog {
 public:
  enum { IDD = kShowSessionPickTemplate };
  enum class StoredDate { Valid, Missing, OutOfRange };

  CShowSessionPickDlg();
  ~CShowSessionPickDlg() override;

  // A remembered date: the local time of that day at 01:01:01. Missing when the text does not
  // read as year-month-day; out of range for a year before 1900 (or after 9999), a month outside
  // 1 to 12, a day outside 1 to 31, or a date mktime cannot represent. *time is set when valid.
  static StoredDate ParseStoredDate(const std::string& text, CTime* time);

  CRequestClient m_client;
  CEdit m_keyword;            // 1012
  CStatic m_status;           // 1019
  CListCtrl m_results;        // 1016
  CButton m_prevPage;         // 1017
  CButton m_nextPage;         // 1018
  CDateTimeCtrl m_dateFrom;   // 1009
  CDateTimeCtrl m_dateTo;     // 1013
  CComboBox m_level1;         // 1010, catalog table 0
  CComboBox m_level2;         // 1014, catalog table 3
  CComboBox m_kind;           // 1011, catalog table 1
  CComboBox m_level3;         // 1015, catalog table 2
  int m_page = 0;
  int m_mode = 0;
  CString m_iniPath;  // empty when the current folder could not be read: nothing is remembered
  CSessionCatalog m_catalog;
  CString m_section;
  CShowSession* m_picked = nullptr;  // points into m_catalog; valid while the dialog object lives
  HBRUSH m_brush = nullptr;
  // The level lists have a client of their own, so that a level change never replaces a search
  // that is still out.
  CRequestClient m_levelClient;

  BOOL OnInitDialog() override;
  void LoadCriteria();
  void UpdatePageButtons(const std::string& pageCount);

  afx_msg void OnSearch();
  afx_msg void OnPrevPage();
  afx_msg void OnNextPage();
  afx_msg void OnReset();
  afx_msg void OnLevel1Changed();
  afx_msg void OnLevel2Changed();
  afx_msg void OnPick();
  afx_msg void OnResultsDblClk(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnPick(); }
  DECLARE_MESSAGE_MAP()

 private:
  std::string ServerUrl() const;
  std::string Cookie() const;
  void RunSearch();
  void FillResults();
  void ShowPageStatus();
  void EnableSearchControls(bool enable);
  // The codes that the remembered criteria named, for the lists of the first reply.
  std::string m_remembered[4];  // level 1, level 2, kind, level 3
  bool m_searching = false;
};

// Empties a choice box, adds an empty entry and selects it, then the names of the list in order,
// selecting the entry whose code equals code (the last such entry).
void FillChoiceBox(CComboBox& box, const PairList& list, const std::string& code = std::string());
