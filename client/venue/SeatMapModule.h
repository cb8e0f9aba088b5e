// What the session seat map and the price-level map share: the module window over a seat map of
// one session's area, fed with four keys, loading the map into the grid control, marking seats
// with the mouse, and painting a legend left of and above the grid. Each window adds its own
// requests (category, export, price level) and its own legend columns.
#pragma once

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "GridControl.h"
#include "GridMarking.h"
#include "MapWindowFrame.h"
#include "RequestClient.h"
#include "ScrollHostDlg.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "afxdisp.h"
#include "afxwin.h"

// Controls of both templates.
#define IDC_MAP_GRID 1000
#define IDC_MAP_PICK_AREA 1009
#define IDC_MAP_RELOAD 1010
#define IDC_MAP_ANCHOR 1012
#define IDC_MAP_CHOICE 1013
#define IDC_MAP_ASSIGN 1014
#define IDC_MAP_RESET 1015
#define IDC_MAP_EXPORT 1016
#define IDC_MAP_ZOOM_IN 1017
#define IDC_MAP_ZOOM_OUT 1018

class CSeatMapModule : public CDialog, public IHostedModule {
  DECLARE_DYNAMIC(CSeatMapModule)

 public:
  explicit CSeatMapModule(UINT templateId);
  ~CSeatMapModule() override;

  // Creates the window from its template as a child of the parent (the scroll host).
  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd) override;

  // The main view's feed call: the session's kind flag, the area key, the session key and the
  // layout. The on and off flags load at once; any other opens the area picker first.
  void SetKeys(std::string flag, std::string areaKey, std::string sessionKey, std::string fourthKey);
  void PickArea();
  // The main view's hooks.
  void Reload();
  void FitToParent();

  // A map reply: the cell document, the caption, the size, the titles, the legend and the
  // choices of the combo box.
  void ApplyMap(const std::string& body);
  void SetupGrid(int rows, int columns);
  void ToggleMarks();
  void ClearMarks();
  void ZoomIn();
  void ZoomOut();
  // A request is out: the window and its commands wait for its reply.
  bool RequestOut() const { return !m_pendingPath.empty(); }

  CString m_gridDocument;
  std::list<CSeatInfo> m_marked;
  std::string m_fourthKey;
  CGridControl m_grid;
  CComboBox m_choice;
  CStatic m_anchor;
  std::string m_mapCaption;
  CRequestClient m_client;
  CShowSession m_session;
  CAreaInfo m_area;
  CSeatMapReply m_reply;

 protected:
  // The window's own parts.
  virtual const char* LoadPath() const = 0;
  virtual const char* LoadAction() const = 0;
  // The text of the combo box's item for a legend record.
  virtual std::string ChoiceText(const LegendRecord& record) const = 0;
  // An area picked in the picker (the area record already taken).
  virtual void OnAreaPicked() = 0;
  // Reload's step after its checks: the map request (the price-level map may show a page).
  virtual void LoadMap();
  // After a map reply has been applied.
  virtual void OnMapApplied() {}
  // A reply of kStatusOk that is not the map's: path is the URL after the server base URL.
  virtual void OnOwnReply(const std::string& path, const std::string& body) = 0;
  // The legend's columns and extras.
  virtual void FillLegend(LegendPainting& layout) const = 0;
  // The command controls that wait while a request is out.
  virtual std::vector<int> Commands() const;

  // Sends a request of the window; the window and its commands are disabled until the reply.
  void Send(const char* path, const char* tag, const std::string& body);
  // The legend record whose combo item is the text, or null.
  const LegendRecord* RecordOfChoice(const std::string& text) const;
  std::string ChoiceText() const;
  // The marked seats that a request names (those with a seat key) as pieces of the seat list,
  // and their cells.
  std::string SeatListPiece(std::vector<std::pair<int, int>>* cells) const;
  // Sets a cell's four mark values to 1.
  void Unmark(CGridCell& cell);
  void EnableCommands(bool enable);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT OnAreaPickerReady(WPARAM wParam, LPARAM lParam);
  afx_msg void OnGridSelChange() { ToggleMarks(); }
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnPickAreaButton() { PickArea(); }
  afx_msg void OnReloadButton() { Reload(); }
  afx_msg void OnZoomInButton() { ZoomIn(); }
  afx_msg void OnZoomOutButton() { ZoomOut(); }
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

  UINT m_templateId;
  CWhiteControlBrush m_brush;
  // The path of the request out; empty when none is.
  std::string m_pendingPath;
  // A map request is out: controls 1009 and 1010 wait for the map.
  bool m_mapLoading = false;
};
