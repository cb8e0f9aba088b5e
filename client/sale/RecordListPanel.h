// The tickets of a checkout in a list: one row per seat, or one row per price category with its
// quantity. With a session key from its owner, a double-click on a seat row opens the seat's
// detail, which asks the server for the seat's holds and orders.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "RequestClient.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "afxcmn.h"

inline constexpr int kRecordListTemplate = 118;
inline constexpr int kSeatDetailTemplate = 165;

// Everything of a seat record but the object itself: the ten texts, row and column, the two
// further texts.
void CopySeatFields(const CSeatInfo& from, CSeatInfo& to);

class CRecordListPanel : public CDialog {
  DECLARE_DYNAMIC(CRecordListPanel)

 public:
  enum { IDD = kRecordListTemplate };
  CRecordListPanel();

  BOOL Create(CWnd* parent) { return CDialog::Create(kRecordListTemplate, parent); }
  // Seat rows again from the tickets (a copy); quantity rows stay as they were made.
  virtual void Fill(std::list<CSeatInfo> tickets);

  std::list<CSeatInfo> m_tickets;
  CListCtrl m_list;  // 1031
  BYTE m_quantityMode = 0;
  std::string m_sessionKey;  // empty: no seat details
  std::vector<CString> m_quantityTexts;
  CSeatMapReply m_seatMapReply;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OpenSeatDetail(NMHDR* header, LRESULT* result);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  void AddSeatRows();
  HBRUSH m_brush = nullptr;
};

class CSeatDetailDlg : public CDialog {
  DECLARE_DYNAMIC(CSeatDetailDlg)

 public:
  enum { IDD = kSeatDetailTemplate };
  explicit CSeatDetailDlg(CWnd* parent = nullptr);
  ~CSeatDetailDlg() override;

  // One row per element of the detail list; nothing for a text that is empty, shorter than the
  // prologue or not XML.
  void ParseDetails(std::string text);

  std::string m_sessionKey;
  CSeatInfo m_ticket;
  CListCtrl m_list;  // 1090
  CRequestClient m_client;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnItemDblClk(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()
};
