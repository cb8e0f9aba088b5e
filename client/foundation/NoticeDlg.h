// A small always-on-top notice with OK and Cancel.
#pragma once

#include "afxwin.h"

class CNoticeDlg : public CDialog {
 public:
  enum { IDD = 159 };
  static constexpr int kTextId = 1099;

  explicit CNoticeDlg(const CString& text, CWnd* parent = nullptr);
  BOOL OnInitDialog() override;

  CString m_text;
};
