// The tab strip of the main view: owner-drawn tabs with a close button each, reporting clicks
// to its parent with private messages (the parent decides what closing means).
#pragma once

#include "afxcmn.h"

class CClosableTabCtrl : public CTabCtrl {
  DECLARE_DYNAMIC(CClosableTabCtrl)

 public:
  CClosableTabCtrl();
  ~CClosableTabCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) override;
  // The first tab whose item rectangle, 2 pixels larger on every side, holds the point; -1: none.
  int HitTest(int x, int y) const;
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  // The close button of a tab drawn in r.
  CRect CloseButtonRect(const CRect& r, bool selected) const;

  BYTE m_bCloseButtons = 1;
  CImageList m_closeImages;
  IMAGEINFO m_closeImageInfo{};
  CPoint m_point{-1, -1};

 protected:
  void PreSubclassWindow() override;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnSysColorChange();
  // Left button: the close button of the current tab closes it; anything else selects as usual.
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  // Middle button: closes the tab under the mouse.
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  // Double-click: the item gesture.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg BOOL OnSelChange(NMHDR* pNMHDR, LRESULT* pResult);
  afx_msg BOOL OnSelChanging(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void BuildCloseImages();
  void CloseTab(int index);
};
