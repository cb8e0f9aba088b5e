// The client's application: its one static object theApp owns the operator's session, the
// server settings, the login dialog and the start-up update dialog.
#pragma once

#include "LoginDlg.h"
#include "ServerSettings.h"
#include "SessionProfile.h"
#include "UpdateDlg.h"
#include "afxwin.h"

class CQuintaraApp : public CWinApp {
 public:
  CQuintaraApp();

  BOOL InitInstance() override;
  afx_msg void OnAppAbout();

  CSessionProfile m_profile;
  CServerList m_serverList;
  CServerAddress m_serverAddress;
  CLoginDlg m_loginDlg;
  CUpdateDlg m_updateDlg;
  bool m_bTokenixLogin = false;

 protected:
  DECLARE_MESSAGE_MAP()

 private:
  ULONG_PTR m_gdiplusToken = 0;
};

extern CQuintaraApp theApp;
