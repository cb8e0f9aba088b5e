// The tab page that hosts one module window and scrolls it when it is larger than the page.
#pragma once

#include "afxwin.h"

class CScrollHostDlg;

// The scrolling state of a host (the module window's outer size is the content).
struct ScrollState {
  CScrollHostDlg* host = nullptr;  // null once the host window is gone: no scrolling then
  int pageWidth = 0;               // 0 when that direction does not scroll
  int pageHeight = 0;
  int contentWidth = 0;
  int contentHeight = 0;
  int scrollX = 0;
  int scrollY = 0;
};

// A module window: it creates itself from its own dialog template inside the given parent.
class CScrollHostDlg : public CDialog {
  DECLARE_DYNAMIC(CScrollHostDlg)

 public:
  static constexpr int kLineStep = 60;
  static constexpr int kWheelNotch = 120;

  CScrollHostDlg();
  ~CScrollHostDlg() override;

  // Creates the host in parent and the hosted window inside it; the host owns the hosted object
  // from here on.
  static bool Attach(CWnd* parent, CWnd* hosted, CScrollHostDlg* host);
  static void UpdateScrollBars(ScrollState* state);

  CWnd* GetHosted() const { return m_hosted; }
  const ScrollState* GetState() const { return m_state; }

 protected:
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnPaint();
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  // The visible size, the same whether or not the bars are shown.
  CRect ViewRect() const;
  void ScrollDirection(UINT code, bool horizontal);

  CWnd* m_hosted = nullptr;
  int m_hostedWidth = 0;
  int m_hostedHeight = 0;
  ScrollState* m_state = nullptr;
  HBRUSH m_background = nullptr;
};

// The module-window side of the host contract: creation from its own template.
class IHostedModule {
 public:
  virtual ~IHostedModule() = default;
  virtual BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd) = 0;
};
