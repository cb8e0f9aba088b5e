// The launcher's dialog, never visible: its OnInitDialog is the whole run.
#pragma once

#include <list>

#include "FileInfo.h"
#include "Resource.h"
#include "afxwin.h"

class CPorticonDlg : public CDialog {
 public:
  enum { IDD = IDD_PORTICON_DIALOG };

  explicit CPorticonDlg(CWnd* parent = nullptr);

  // The pending entries that are new or newer than the installed ones.
  std::list<ManifestRecord> UpdateList;

 protected:
  BOOL OnInitDialog() override;
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg HCURSOR OnQueryDragIcon();

  HICON m_hIcon;

  DECLARE_MESSAGE_MAP()
};

// The about box of the system menu; the dialog is never shown, so it is never reached.
class CAboutDlg : public CDialog {
 public:
  enum { IDD = IDD_ABOUTBOX };
  CAboutDlg();
};
