// The seat-assignment pane: the module window in which an operator gives seats, or tickets of
// price categories, of one show session to one record found with the record query. A record of
// an area with seats shows its map in the grid control and the operator selects seats on it; a
// record of an area sold by quantity shows the quantity panel instead. The assign command asks
// the server first for a flagged record, then the confirmation takes the value the seats are
// given with, and the pane sends the assignment and reloads. The main view hosts it in a scroll
// host and calls PickSession when its tab opens.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "GridControl.h"
#include "QuantityAssignDlg.h"
#include "RequestClient.h"
#include "ScrollHostDlg.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "WebPageDlg.h"
#include "afxdisp.h"

inline constexpr int kSeatAssignTemplate = 132;
// Runs PickSession (WPARAM and LPARAM unused) and answers 1.
#define WM_ASSIGN_PICK_SESSION (WM_USER + 0x233)
// At most this many seats are selected for one assignment.
inline constexpr size_t kMaxAssignSeats = 1000;

// Controls of the pane: pick session, pick record, reload, clear the selection, zoom in and out,
// assign, and the grid.
#define IDC_ASSIGN_PICK_SESSION 1008
#define IDC_ASSIGN_PICK_RECORD 1042
#define IDC_ASSIGN_RELOAD 1010
#define IDC_ASSIGN_CLEAR 1011
#define IDC_ASSIGN_BUTTON 1043
#define IDC_ASSIGN_ZOOM_IN 1086
#define IDC_ASSIGN_ZOOM_OUT 1087
#define IDC_ASSIGN_GRID 1000

class CSeatAssignDlg : public CDialog, public IHostedModule {
  DECLARE_DYNAMIC(CSeatAssignDlg)

 public:
  enum { IDD = kSeatAssignTemplate };
  CSeatAssignDlg();
  ~CSeatAssignDlg() override;

  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd) override;

  void PickSession();
  void SetSession(const CShowSession& session);
  void PickRecord();
  void Reload();
  void FitToParent();
  void OnAssign();
  void Confirm();
  void ApplyMap(const std::string& body);
  void SwitchMode();
  void SetupGrid(int rows, int columns);
  void CollectSelection();
  void ClearSelection();
  void ZoomIn();
  void ZoomOut();
  void DrawLegend(HDC dc, const RECT& client);

  // The bodies of the pane's requests (the lists as the server reads them).
  std::string SeatKeysPiece() const;
  std::string CheckQuantitiesPiece() const;
  std::string AssignQuantitiesPiece() const;
  // Whether a request of the map client is out, and which.
  bool MapLoading() const { return m_mapLoading; }
  bool RequestOut() const { return !m_mapClientTag.empty(); }

  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnPickSessionMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnGridSelChange() { CollectSelection(); }

  CGridControl m_grid;  // 1000
  CShowSession m_session;
  CSeatMapReply m_mapModel;
  CSeatMapReply m_statusModel;
  CAreaInfo m_area;
  CQueryRecord m_record;
  std::list<std::pair<std::string, std::string>> m_codePairs;
  CHtmlWaitPanel m_waitPanel;
  std::unique_ptr<CQuantityAssignDlg> m_quantityPanel;
  CString m_gridDocument;
  std::list<CSeatInfo> m_selection;
  std::vector<CString> m_quantityTexts;
  CRequestClient m_mapClient;
  CRequestClient m_statusClient;
  int m_queryTab = 0;
  CButton m_pickRecord;  // 1042
  CButton m_assign;      // 1043
  std::string m_chosenValue;
  std::string m_query;
  CString m_mapCaption;
  bool m_mapControlsShown = true;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPickSessionButton() { PickSession(); }
  afx_msg void OnPickRecordButton() { PickRecord(); }
  afx_msg void OnReloadButton() { Reload(); }
  afx_msg void OnClearButton() { ClearSelection(); }
  afx_msg void OnAssignButton() { OnAssign(); }
  afx_msg void OnZoomInButton() { ZoomIn(); }
  afx_msg void OnZoomOutButton() { ZoomOut(); }
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  std::string ServerUrl() const;
  std::string Cookie() const;
  void SendMap(const char* path, const char* tag, const std::string& body);
  void SendMapLoad();
  void ShowMapControls(bool show);
  void EnableLoadControls(bool enable);
  void ApplyStatus(const std::string& body);
  void OnCheckAnswer(const std::string& body);
  void OnAssignAnswer(const std::string& body);

  // The tag of the map client's request out (empty when none): its reply is the one awaited.
  std::string m_mapClientTag;
  bool m_mapLoading = false;
  // A reload waits for the answer of the pre-check or assignment that is out.
  bool m_reloadWaiting = false;
  HBRUSH m_brush = nullptr;
};
