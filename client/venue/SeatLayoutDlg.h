// The seat-layout editor: the module window in which an operator edits the seat layout of one
// hall area on the server. The layout is a grid of cells, one per seat position; the operator
// selects cells, then edits one seat, removes, moves or copies the selected ones. Every change is
// made on the server, and the editor loads the layout again after it.
#pragma once

#include <list>
#include <optional>
#include <string>

#include "GridControl.h"
#include "MapWindowFrame.h"
#include "RequestClient.h"
#include "ScrollHostDlg.h"
#include "SeatMapReply.h"
#include "SharedRecords.h"
#include "WebPageDlg.h"
#include "afxdisp.h"
#include "afxwin.h"

// The values of a layout reply's header: 0 the title, 1 the area key, 3 and 4 rows and columns,
// 6 the information text, 7 the hall, 8 the layout, 15 the session; the others are kept.
class CLayoutHeader {
 public:
  CLayoutHeader() = default;
  CLayoutHeader(const CLayoutHeader&) = default;
  CLayoutHeader& operator=(const CLayoutHeader&) = default;
  virtual ~CLayoutHeader() = default;

  std::string field[16];
};

// Fills the header from the reply's message block; false, and the header unchanged, when the
// text does not load. A field whose node is missing keeps its value.
bool ParseLayoutHeader(CLayoutHeader& header, std::string xml);

// The text from skip characters after the start of the first open to the end of the first
// close; none when either is missing or the close comes before the open.
std::optional<std::string> CutSpan(const std::string& text, const char* open, const char* close, size_t skip = 0);
// The text between the first open and the first close; none as above.
std::optional<std::string> CutBetween(const std::string& text, const char* open, const char* close);
// A number of a text as atoi reads it, held within the int range.
int ClampedAtoi(const std::string& text);

class CSeatLayoutDlg : public CDialog, public IHostedModule {
  DECLARE_DYNAMIC(CSeatLayoutDlg)

 public:
  enum { IDD = 137 };
  CSeatLayoutDlg();
  ~CSeatLayoutDlg() override;

  // Creates the window from its template as a child of the parent (the scroll host).
  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd) override;

  void LoadLayout(std::string key, std::string layoutKey);
  void Reload();
  void FitToParent();
  void CloseModule();

  // The banner above the cells: the title centred at columns x 10 / 2 pixels. Callers load it
  // after the grid's set-up and before the cell document; the sale screen and the
  // seat-assignment pane use it on their own grids too.
  static void LoadGridBanner(CGridControl& grid, int columns, std::string title);

  // The operator's commands.
  void EditSelectedSeats();
  void SendSelectedSeats();
  void MoveSelectedSeats();
  void CopySelectedSeats();
  void ZoomIn();
  void ZoomOut();
  void ShowCaptions();
  void ApplyEditMode();
  void CollectSelection();
  // The 1-based place in the selection of the first seat (non-empty id) at the cell; 0: none.
  int FindSelectedSeat(int row, int column) const;

  // The editor's set-up of its grid: rows + 1 by columns + 1 cells of 17 to 50 pixels. False,
  // with a message and the grid unchanged, when there is nothing to show or it is too large.
  bool SetupGrid(int rows, int columns);
  // A layout reply: its header, then ApplyLayout, the captions, the edit mode and an empty
  // selection.
  void ApplyLayoutReply(const std::string& body);
  void ApplyLayout(const std::string& body);
  void ClearSelection();

  CGridControl m_grid;
  CHtmlWaitPanel m_waitPanel;
  CRequestClient m_client;
  CButton m_reloadButton;
  CString m_cellDocument;
  CString m_mapTitle;
  CLayoutHeader m_header;
  CSeatMapReply m_reply;
  std::string m_layoutKey;
  int m_layoutMode = 0;
  std::list<CSeatInfo> m_selection;
  CButton m_captionChoice;
  CButton m_editMode;
  CWhiteControlBrush m_brush;
  // The key of the first LoadLayout: a reload when the header names no area.
  std::string m_firstKey;
  // A change (send, move, copy) is out: its commands wait for the reply.
  bool m_changePending = false;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Enter and Esc inside the module close nothing.
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnGridSelChange();
  afx_msg void OnEditSeat();
  afx_msg void OnSendSeats();
  afx_msg void OnMoveSeats();
  afx_msg void OnCopySeats();
  afx_msg void OnReloadClicked();
  afx_msg void OnZoomIn();
  afx_msg void OnZoomOut();
  afx_msg void OnCloseClicked();
  afx_msg void OnCaptionChoice();
  afx_msg void OnEditModeClicked();
  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()

 private:
  void DrawLegend(HDC dc, const RECT& client);
  void SendRequest(const char* path, const char* composedPath, const char* tag, const std::string& body);
  void UpdateActionButtons();
  // The grid back in its place and the wait panel out of sight.
  void PlaceGrid();
  // Header field 15 after kKeySessionRef in a session's layout; nothing in a hall's.
  std::string SessionPiece() const;
};
