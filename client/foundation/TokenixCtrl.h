// The class library's wrapper of the USB-key control: created by class id, asked through its
// dispatch method 3.
#pragma once

#include "afxwin.h"

class CTokenixCtrl : public CWnd {
  DECLARE_DYNCREATE(CTokenixCtrl)

 public:
  static const CLSID& Clsid();
  virtual BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Empty when the control is missing or does not answer.
  CString Execute(LPCTSTR text, long number);
};
