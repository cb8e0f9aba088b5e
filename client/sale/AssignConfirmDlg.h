// The confirmation of an assignment: the picked record in seven caption lines, the seats or
// tickets to be given in a record list inside a collapsible panel, and the value they are given
// with, chosen from the server's list. OK hands the chosen name back to the seat-assignment pane,
// which turns it into its code and sends the assignment.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "CollapsiblePanel.h"
#include "RecordListPanel.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "afxwin.h"

inline constexpr int kAssignConfirmTemplate = 153;

class CAssignConfirmDlg : public CDialog, public ICollapsibleOwner {
  DECLARE_DYNAMIC(CAssignConfirmDlg)

 public:
  enum { IDD = kAssignConfirmTemplate };
  explicit CAssignConfirmDlg(CWnd* owner);

  // The buttons 10 pixels under the panel's bottom edge.
  void RecalcLayout() override;
  afx_msg void OnConfirm();

  // Filled by the owner before DoModal; only read here.
  std::vector<CString> m_quantityTexts;
  std::list<CSeatInfo> m_seats;
  CQueryRecord m_record;
  std::list<std::pair<std::string, std::string>> m_choices;
  CAreaInfo m_area;
  CSeatMapReply m_mapModel;

  CComboBox m_choice;  // 1051
  CCollapsiblePanel m_panel;
  CRecordListPanel m_recordList;
  CButton m_ok;
  CButton m_cancel;
  // The choice box's text when the dialog ended with OK.
  std::string m_chosen;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override { OnConfirm(); }
  DECLARE_MESSAGE_MAP()
};
