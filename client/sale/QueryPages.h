// The two search pages of the record query dialog: the keyword page (time range, keyword and
// two choice boxes, the second refilled from the server when the first changes) and the cascade
// page (three levels of choices asked from the server one after another, and an item box that
// every level refills). The record query dialog creates both as children of its tab control,
// copies its choice lists into them, and reads their values when it runs a query.
#pragma once

#include <string>

#include "ReferenceData.h"
#include "RequestClient.h"
#include "afxcmn.h"
#include "afxdtctl.h"

inline constexpr int kKeywordPageTemplate = 155;
inline constexpr int kCascadePageTemplate = 135;

// Where a page's requests go: the server base URL and the operator's session cookie, handed in
// by the record query dialog.
struct QueryServer {
  std::string baseUrl;
  std::string sessionCookie;
};

class CQueryKeywordPage : public CDialog {
 public:
  explicit CQueryKeywordPage(CWnd* pParent = nullptr);
  ~CQueryKeywordPage() override;

  CDateTimeCtrl m_fromDate;  // 1046
  CDateTimeCtrl m_fromTime;  // 1047
  CDateTimeCtrl m_toDate;    // 1048
  CDateTimeCtrl m_toTime;    // 1049
  CComboBox m_firstChoice;   // 1051
  CComboBox m_secondChoice;  // 1052
  CCodeLists m_lists;
  CEdit m_keyword;  // 1050
  CRequestClient m_client;
  QueryServer m_server;

  // The values the record query sends.
  CString KeywordText() const;
  // The date of 1046 (kPickDateFormat) followed by the time of 1047 (kQueryTimeFormat).
  CString FromTime() const;
  CString ToTime() const;
  std::string FirstCode(const CCodeLists& dialogLists) const;
  std::string SecondCode() const;

  afx_msg void OnFirstChoiceChange();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  DECLARE_MESSAGE_MAP()
};

class CQueryCascadePage : public CDialog {
 public:
  explicit CQueryCascadePage(CWnd* pParent = nullptr);
  ~CQueryCascadePage() override;

  CComboBox m_level1;  // 1051
  CComboBox m_items;   // 1052
  CComboBox m_level2;  // 1053
  CComboBox m_level3;  // 1054
  CCodeLists m_lists;
  // Filled by the replies of levels 1, 2 and 3.
  CCascadeLists m_levelLists[3];
  CString m_sessionKey;
  CEdit m_text1;  // 1049
  CEdit m_text2;  // 1050
  CRequestClient m_client;
  QueryServer m_server;

  std::string Level1Code(const CCodeLists& dialogLists) const;
  std::string Level2Code() const;
  std::string Level3Code() const;
  // The item's code in the item list of the deepest level that is chosen; empty when none is.
  std::string ItemCode(const CCodeLists& dialogLists) const;
  CString FirstText() const;
  CString SecondText() const;

  afx_msg void OnLevel1Change();
  afx_msg void OnLevel2Change();
  afx_msg void OnLevel3Change();
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void SendLevel(const char* path, const char* key, const std::string& code, const char* tag);
  // The body a level's request would carry for what the boxes above it show now.
  std::string LevelBody(int level) const;
  // Empties the levels below level (0: all three) and their boxes; the item box shows the items
  // of the deepest level still chosen.
  void ClearBelow(int level);
  DECLARE_MESSAGE_MAP()
};

// The text a choice box shows: its selected entry, or its edit text when none is selected.
CString ChoiceText(const CComboBox& box);
