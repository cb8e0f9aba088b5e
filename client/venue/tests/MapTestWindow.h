// A map window as the seat-map windows are built: the grid control 1000 bound by data
// exchange, its selection event sunk into ToggleMapMarks, and the legend painted double-buffered
// left of and above the grid.
#pragma once

#include <list>

#include "GridControl.h"
#include "GridMarking.h"
#include "MapWindowFrame.h"
#include "afxdisp.h"

inline constexpr int kMapTestTemplate = 9700;

class CMapTestWindow : public CDialog {
 public:
  CMapTestWindow() : CDialog(kMapTestTemplate) {}

  CGridControl m_grid;
  CSeatMapReply m_reply;
  std::list<CSeatInfo> m_marked;
  CShowSession m_session;
  CAreaInfo m_area;
  int m_selectionEvents = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  afx_msg void OnGridSelChange();
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC*) { return TRUE; }
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  CWhiteControlBrush m_brush;

  DECLARE_MESSAGE_MAP()
  DECLARE_EVENTSINK_MAP()
};
