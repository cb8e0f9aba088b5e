// The start-up update dialog, modeless on template 107: the login's status line shows its
// current download label. This is the seat the self-update fills in.
#pragma once

#include "afxwin.h"

class CUpdateDlg : public CDialog {
 public:
  enum { IDD = 107 };
  CUpdateDlg() : CDialog(IDD) {}

  // The label of the file being downloaded; empty when no download runs.
  CString m_label;
};
