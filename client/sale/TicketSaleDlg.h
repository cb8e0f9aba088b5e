// The sale screen: the module window in which an operator sells the tickets of one show session.
// The operator picks a session and an area; an area with a seat map shows in the grid control
// with a painted summary left of and above it, and the operator marks seats on it. The main view
// hosts it in a scroll host and feeds it a session (PickSession from the function tree).
#pragma once

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "BuyerRecords.h"
#include "GridControl.h"
#include "PriceCategory.h"
#include "QuantitySaleDlg.h"
#include "RequestClient.h"
#include "ScrollHostDlg.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "WebPageDlg.h"
#include "afxcmn.h"
#include "afxdisp.h"

inline constexpr int kTicketSaleTemplate = 109;
// Runs PickSession (WPARAM and LPARAM unused) and answers 1.
#define WM_SALE_PICK_SESSION (WM_USER + 0x232)
// At most this many tickets go into one checkout.
inline constexpr size_t kMaxSaleTickets = 1000;

class CCheckoutDlg;

class CTicketSaleDlg : public CDialog, public IHostedModule {
  DECLARE_DYNAMIC(CTicketSaleDlg)

 public:
  enum { IDD = kTicketSaleTemplate };
  CTicketSaleDlg();
  ~CTicketSaleDlg() override;

  // Creates the window from its template as a child of the parent; FALSE when it was not made.
  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd) override;
  // The main view's hooks.
  void FitToParent();
  void Reload();
  // Feed calls.
  void PickSession();
  void SetSession(const CShowSession& session);

  void PickArea();
  void SwitchMode();
  void ShowSeatControls(bool show);
  void ShowQuantityPanel(bool show);
  void UpdateSellButtons(std::string flags);
  void ClearSelection();
  void LoadSeatMap();
  void ApplyMap(const std::string& body);
  void SetupGrid(int rows, int columns);
  void ZoomIn();
  void ZoomOut();
  void DrawSummary(HDC dc, const RECT& client);
  void OnSell();
  void OnSellAndPrint();
  // Where checkout starts (mode 0: order only, 1: order and print).
  virtual void RunCheckout(int mode);

  // The release of the seats a checkout held (the selection's seat keys, the reply's hold keys).
  void SendRelease();
  // The order request's body: the checkout's order text, the hold keys, a quantity area's key.
  std::string OrderBody(const std::string& orderText) const;
  std::string ReleaseBody() const;

  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnCheckoutLoad(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAreaPickerReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPickSessionMessage(WPARAM wParam, LPARAM lParam);
  // The ticket print dialog (WPARAM) is ready for its request; its printing's progress.
  afx_msg LRESULT OnPrintReady(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPrintProgress(WPARAM wParam, LPARAM lParam);
  afx_msg void OnGridSelChange();

  CHtmlWaitPanel m_waitPanel;
  std::list<CSeatInfo> m_selection;
  BYTE m_reloadNeeded = 0;
  std::string m_saleFlags;
  BYTE m_seatMode = 1;
  std::vector<CString> m_quantityTexts;
  CAreaInfo m_area;
  int m_areaCount = 0;
  CString m_mapDocument;
  CString m_mapCaption;
  CRequestClient m_mapClient;
  CRequestClient m_dataClient;
  CSeatMapReply m_mapModel;
  CButton m_sellAndPrint;  // 1013
  CButton m_pickArea;      // 1009
  CGridControl m_grid;     // 1000
  CProgressCtrl m_progress;  // 1053
  CStatic m_progressLabel;   // 1054
  BYTE m_mode = 0;
  BYTE m_extrasChecked = 0;
  CPriceCategoryReply m_priceReply;
  CPriceCategory m_chosenCategory;
  CBuyerList m_buyers;  // the named buyers of the last checkout
  BYTE m_priceOptionA = 0;
  BYTE m_priceOptionB = 0;
  // The order keys of the last successful order reply.
  std::list<std::string> m_orderKeys;
  CShowSession m_session;
  // A seat-map request is out: the window stays disabled until its reply has been applied.
  bool m_mapLoading = false;
  // The quantity panel, made the first time an area sold by quantity is shown.
  std::unique_ptr<CQuantitySaleDlg> m_quantityPanel;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPickSessionButton() { PickSession(); }
  afx_msg void OnPickAreaButton() { PickArea(); }
  afx_msg void OnReloadButton() { Reload(); }
  afx_msg void OnClearButton();
  afx_msg void OnZoomInButton() { ZoomIn(); }
  afx_msg void OnZoomOutButton() { ZoomOut(); }
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  std::string ServerUrl() const;
  std::string Cookie() const;
  void CollapseWaitPanel();
  void EnableUnlessLoading();
  void SendOrder(const std::string& orderText);
  // The order's reply: the screen comes back (printing and the new map come with the order reply).
  void OnOrderReply(const CHttpTask& task);
  void RestoreAfterOrder();
  // Prints the tickets of the order just made; tells the operator how it went.
  void PrintOrder();
  // A failed order's seats are let go by their seat keys alone.
  void ReleaseFailedOrder();
  bool SeatArea() const;

  // The checkout that runs now; WM_CHECKOUT_LOAD is answered for it alone.
  CCheckoutDlg* m_checkout = nullptr;

  HBRUSH m_brush = nullptr;
};
