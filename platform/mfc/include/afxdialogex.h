// CDialogEx: a dialog with its own background colour.
#pragma once

#include "afxwin.h"

// Adds a background colour to a dialog: SetBackgroundColor stores the colour with a flag, because
// 0 is also valid black, and repaints only if asked and once the window exists.
class CDialogEx : public CDialog {
  DECLARE_DYNAMIC(CDialogEx)

 public:
  CDialogEx() = default;
  explicit CDialogEx(UINT nIDTemplate, CWnd* pParent = nullptr) : CDialog(nIDTemplate, pParent) {}
  explicit CDialogEx(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr) : CDialog(lpszTemplateName, pParentWnd) {}
  void SetBackgroundColor(COLORREF color, BOOL bRepaint = TRUE) {
    m_backgroundColor = color;
    m_hasBackgroundColor = TRUE;
    if (bRepaint && m_hWnd) Invalidate();
  }

 protected:
  COLORREF m_backgroundColor = 0;
  BOOL m_hasBackgroundColor = FALSE;
};
