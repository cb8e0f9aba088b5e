// The seat copy dialog: a direction, a step, a count of copies and the increment of the seat
// number they raise (number A or number B), remembered in LocalSettingsIni.
#pragma once

#include "afxwin.h"

class CSeatCopyDlg : public CDialog {
 public:
  enum { IDD = 144 };
  explicit CSeatCopyDlg(CWnd* pParent = nullptr);

  CEdit m_stepEdit;       // 1072
  CEdit m_incrementEdit;  // 1073
  CEdit m_countEdit;      // 1074
  // Valid after IDOK.
  int m_rowOffset = 0;
  int m_columnOffset = 0;
  int m_option = 0;  // 1: the copies raise number B (radio 1071), 0: number A (radio 1044)
  int m_count = 0;
  int m_increment = 0;
  CButton m_raiseNumberB;
  CString m_settingsPath;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

 private:
  // The text of an edit, or the empty-setting message with the focus on it (false).
  bool Required(CEdit& edit, CString* text);
};
