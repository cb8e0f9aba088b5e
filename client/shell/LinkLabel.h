// A static text that looks and behaves like a hyperlink: underlined while the mouse is over
// it, a hand cursor, a tooltip, and a click reported to the parent as a command.
#pragma once

#include "afxcmn.h"
#include "afxgdi.h"

class CLinkLabel : public CStatic {
  DECLARE_DYNAMIC(CLinkLabel)

 public:
  static constexpr UINT_PTR kHoverTimer = 100;

  CLinkLabel();
  ~CLinkLabel() override;

  void FitToText();
  void SetColours(COLORREF link, COLORREF visited, COLORREF hover);
  void SetBackground(COLORREF colour);
  // Opening the address is off in this client: a click only notifies the parent.
  void SetOpenAddress(bool open) { m_openAddress = open; }
  BOOL PreTranslateMessage(MSG* pMsg) override;
  bool IsHovering() const { return m_hovering != 0; }
  bool IsUnderlined() const;

  COLORREF m_linkColour = 0xEE0000;
  COLORREF m_visitedColour = 0xEE0000;
  COLORREF m_hoverColour = 0x0000FF;
  COLORREF m_backgroundColour = static_cast<COLORREF>(-1);
  HBRUSH m_backgroundBrush = nullptr;
  BYTE m_hovering = 0;
  BYTE m_visited = 0;
  int m_underline = -1;  // -1: underlined only while hovering
  CString m_address;
  CFont m_underlinedFont;
  CFont m_plainFont;
  HCURSOR m_cursor = nullptr;
  CToolTipCtrl m_tooltip;
  BOOL m_tooltipOn = TRUE;

 protected:
  void PreSubclassWindow() override;
  afx_msg void OnClicked();
  afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void LoadHandCursor();
  void MakeFonts();
  bool m_openAddress = false;
  CPoint m_lastPoint{0, 0};
};
