// A child dialog with a 24-pixel header (a background picture, a state button and a title) above
// one content dialog. A click on the state button collapses the panel to its header or expands it
// again, and the dialog that owns the panel lays out its panels again.
#pragma once

#include "afxwin.h"

namespace Gdiplus {
class Image;
}

inline constexpr int kCollapsiblePanelTemplate = 114;
inline constexpr int kPanelHeaderHeight = 24;

// The dialog that owns collapsible panels: it lays them out again after a toggle.
class ICollapsibleOwner {
 public:
  virtual void RecalcLayout() = 0;

 protected:
  ~ICollapsibleOwner() = default;
};

class CCollapsiblePanel : public CDialog {
  DECLARE_DYNAMIC(CCollapsiblePanel)

 public:
  enum { IDD = kCollapsiblePanelTemplate };
  CCollapsiblePanel();
  ~CCollapsiblePanel() override;

  // Creates the panel as a child of owner, then the content from its own template as a child of
  // the panel, and places both at (left, top) as wide as right - left.
  virtual BOOL Create(CString title, int left, int top, int right, CDialog* content, CWnd* owner);
  // The content at (0, 24) as wide as r; the panel at (r.left, r.top) (left where it is with
  // keepPosition) as wide as r and as high as its header, plus the content's height when expanded.
  virtual void Place(RECT r, BOOL keepPosition);

  Gdiplus::Image* m_headerImage = nullptr;
  Gdiplus::Image* m_collapsedImage = nullptr;
  Gdiplus::Image* m_expandedImage = nullptr;
  CDialog* m_content = nullptr;  // a member of the owner
  CString m_title;
  bool m_collapsed = false;
  // 0: the owner lays out its panels itself; 1: it also grows and shrinks its own window.
  int m_ownerKind = 0;

  // A press of the left button at point (client coordinates): on the state button it collapses
  // or expands the panel and has the owner lay out its panels again.
  void OnHeaderClick(CPoint point);
  // The state button's rectangle in the header (right and bottom edges outside).
  static bool InStateButton(POINT point);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override {}
  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  ICollapsibleOwner* Owner() const;
};

// Place with the rectangle and keepPosition FALSE.
void PlacePanelInRect(const RECT* r, CCollapsiblePanel* panel);
