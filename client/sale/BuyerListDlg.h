// The named buyers of a sale with printing: a list panel of the buyers entered so far, and the
// modal dialog that collects one buyer per ticket (or one for the whole order), refuses an
// identity number already listed and lets the operator edit a listed buyer.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "BuyerForm.h"
#include "BuyerRecords.h"
#include "CollapsiblePanel.h"
#include "PriceCategory.h"
#include "RecordListPanel.h"
#include "RequestClient.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "afxcmn.h"

inline constexpr int kBuyerListPanelTemplate = 120;
inline constexpr int kBuyerListTemplate = 121;

class CBuyerListPanel : public CDialog {
  DECLARE_DYNAMIC(CBuyerListPanel)

 public:
  enum { IDD = kBuyerListPanelTemplate };
  CBuyerListPanel();
  ~CBuyerListPanel() override;

  // The rows again from the list (not owned; null: no rows).
  virtual void SetList(CBuyerList* list);

  CBuyerList* m_buyers = nullptr;
  CListCtrl m_list;  // 1043

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnItemDblClk(NMHDR* header, LRESULT* result);
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  DECLARE_MESSAGE_MAP()

 private:
  HBRUSH m_brush = nullptr;
};

class CBuyerListDlg : public CDialog, public ICollapsibleOwner {
  DECLARE_DYNAMIC(CBuyerListDlg)

 public:
  enum { IDD = kBuyerListTemplate };
  explicit CBuyerListDlg(CWnd* parent = nullptr);
  ~CBuyerListDlg() override;

  // The record panel, the list panel below it, the form below that, and the two buttons.
  void RecalcLayout() override;
  void UpdateTitle();
  // The add/save action: the form's buyer appended (or saved over the one edited) unless its
  // identity number is listed already; the dialog ends once every ticket has its buyer.
  void AddBuyer();
  // The close/cancel action: ends the dialog, or ends the editing of a listed buyer.
  void OnCancelButton();
  // The listed buyer at index into the form, to be saved over.
  void EditBuyer(int index);

  BYTE m_editing = 0;
  CPriceCategoryReply m_reply;
  std::list<CSeatInfo> m_tickets;
  std::list<CSeatInfo>::iterator m_current;
  CBuyerList m_buyers;
  int m_editedIndex = -1;
  int m_addedCount = 0;
  CRecordListPanel m_recordPanel;
  CCollapsiblePanel m_recordFrame;
  CCollapsiblePanel m_formFrame;
  CCollapsiblePanel m_listFrame;
  CBuyerForm m_form;
  CBuyerListPanel m_listPanel;
  CRequestClient m_client;  // not used: its replies are only released
  CButton m_add;            // 1032
  CButton m_close;          // 2

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override { OnCancelButton(); }
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnAddButton() { AddBuyer(); }
  DECLARE_MESSAGE_MAP()

 private:
  // Buyers one per ticket (any mode but one buyer for the whole order).
  bool PerTicket() const;
  void ShowTickets();
  void ShowCaptions(bool editing);

  HBRUSH m_brush = nullptr;
};
