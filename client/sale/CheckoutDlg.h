// The checkout: the modal dialog in which the operator completes a sale the sale screen prepared.
// It asks the server for the checkout data (which holds the seats), shows four collapsible panels
// (the session with the hold-time countdown, the sale options, the tickets, the buyer), keeps the
// amount up to date, checks the input against the limits and hands the order text back to the
// sale screen, which sends the order. Mode 0 orders only (with reservation days), mode 1 orders
// and prints.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "BuyerForm.h"
#include "BuyerListDlg.h"
#include "BuyerRecords.h"
#include "CheckoutPanels.h"
#include "CollapsiblePanel.h"
#include "PriceCategory.h"
#include "RecordListPanel.h"
#include "RequestClient.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "afxwin.h"

inline constexpr int kCheckoutTemplate = 115;
// Posted to the owner by OnInitDialog (WPARAM the dialog): the owner calls RequestCheckout.
inline constexpr UINT WM_CHECKOUT_LOAD = 0x5F7;

class CCheckoutDlg : public CDialog, public ICollapsibleOwner {
  DECLARE_DYNAMIC(CCheckoutDlg)

 public:
  enum { IDD = kCheckoutTemplate };
  explicit CCheckoutDlg(CWnd* owner);
  ~CCheckoutDlg() override;

  // Asks the server for the checkout data of the selection (the owner calls it on WM_CHECKOUT_LOAD).
  void RequestCheckout();
  // The checkout request's body (and its path): every value and every list item form-encoded.
  std::string CheckoutBody(const char** path);
  // The panels one below the other; the buttons below them.
  void RecalcLayout() override;
  std::string BuildSummary();
  std::string FormatItemLine(const CSeatInfo& item, std::string lineCode);
  std::string FormatItemLines(std::list<CSeatInfo> items, std::string lineCode);
  // The confirm action: every check, then the order text and IDOK.
  void OnConfirm();
  // Whether the data has come and the panels are shown (before that the dialog shows that it waits).
  bool IsLoaded() const { return m_loaded; }

  CWnd* m_owner = nullptr;  // the sale screen that runs the dialog
  std::list<CSeatInfo> m_selection;
  CShowSession m_showSession;
  CAreaInfo m_area;
  std::string m_totalText;
  BYTE m_mode = 0;
  BYTE m_proceed = 0;
  BYTE m_extrasChecked = 0;
  BYTE m_reloadNeeded = 0;
  std::string m_orderText;
  CPriceCategory m_chosenCategory;
  CBuyerList m_buyers;  // the named buyers of a sale with printing
  CBuyerListDlg* m_buyerListDlg = nullptr;  // while it is open
  std::vector<CString> m_quantityTexts;
  CSaleOptionsPanel m_optionsPanel;
  CCheckoutInfoPanel m_infoPanel;
  CRecordListPanel m_recordPanel;
  CBuyerForm m_buyerForm;
  // The collapsible panels holding, in this order, the info panel, the options panel, the record
  // panel and the buyer form.
  CCollapsiblePanel m_infoFrame;
  CCollapsiblePanel m_optionsFrame;
  CCollapsiblePanel m_recordFrame;
  CCollapsiblePanel m_buyerFrame;
  CSeatMapReply m_seatMapReply;
  CRequestClient m_client;
  CPriceCategoryReply m_reply;
  CButton m_confirm;  // 1032
  CButton m_cancel;   // 2

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnOptionsChanged(WPARAM wParam, LPARAM lParam);
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnConfirmButton() { OnConfirm(); }
  DECLARE_MESSAGE_MAP()

 private:
  void ShowLoaded();
  void EndFailed();
  bool IsSeatArea() const;
  std::string Url(const char* path) const;
  // The buyer steps: the buyer form's check and record (mode 0), the named buyers of mode 1, and
  // the fields of the buyer record the order and summary carry.
  bool BuyerFormValid();
  void ReadBuyerRecord();
  bool CollectBuyers(std::string* buyersText);
  std::string BuyerField(int index) const;
  std::string BuyerText() const;

  bool m_loaded = false;
  HBRUSH m_brush = nullptr;
};
