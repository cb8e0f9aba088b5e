// The modal login dialog (template 103): user name and password, or the USB key and a password;
// one login request to the server base URL; the reply fills the dialog's session profile.
#pragma once

#include <string>

#include "RequestClient.h"
#include "SessionProfile.h"
#include "TokenixHelper.h"
#include "afxcmn.h"
#include "afxwin.h"

namespace Gdiplus {
class Image;
}

class CLoginDlg : public CDialog {
 public:
  enum { IDD = 103 };
  enum {
    IDC_KEY_CHECK = 1000,
    IDC_USER = 1002,
    IDC_PASSWORD = 1003,
    IDC_SERVER_BUTTON = 1004,
    IDC_LOGIN = 1005,
    IDC_LOGO = 1032,
    IDC_STATUS = 1050,
    IDC_SERVER_LIST = 1082,
    IDC_PROGRESS = 1098
  };

  explicit CLoginDlg(CWnd* pParent = nullptr);
  ~CLoginDlg() override;

  BOOL OnInitDialog() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void DoLogin();
  void FillServerList();
  void ApplyKeyMode();
  void ApplyTypedMode();
  // True while a login request is out (the login button is disabled meanwhile).
  bool IsWaiting() const { return m_waiting; }

  CButton m_keyCheck;
  CEdit m_userEdit;
  CEdit m_passwordEdit;
  CString m_user;
  CString m_password;
  CString m_cookie;
  CString m_replyBody;
  CRequestClient m_client;
  CSessionProfile m_profile;
  CButton m_serverButton;
  CTokenixHelper m_tokenix;
  CButton m_loginButton;
  CListBox m_serverList;
  CProgressCtrl m_progress;
  bool m_bTokenixLogin = false;
  int m_seconds = 0;
  Gdiplus::Image* m_background = nullptr;
  HBRUSH m_brush = nullptr;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCancel() override;
  afx_msg LRESULT OnReply(WPARAM wParam, LPARAM lParam);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  afx_msg void OnPaint();
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  afx_msg void OnLoginClicked();
  afx_msg void OnServerButton();
  afx_msg void OnKeyCheck();
  afx_msg void OnSelectServer();

  DECLARE_MESSAGE_MAP()

 private:
  void ShowStatus(const char* text);
  void HideStatus();
  bool m_waiting = false;
  HBITMAP m_logo = nullptr;
};

// Writes value as the text of every element named element below the settings group of the
// file; message boxes (owned by dialog) tell what failed.
void SaveServerChoice(CWnd* dialog, const std::string& path, const char* element, const std::string& value);
