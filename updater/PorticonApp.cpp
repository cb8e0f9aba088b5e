#include "PorticonApp.h"

#include "PorticonDlg.h"
#include "PorticonTexts.h"
#include "afxdisp.h"
#include "commctrl.h"

CPorticonApp theApp;

CPorticonApp::CPorticonApp() = default;

BOOL CPorticonApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = 8;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(kRegistryKeyName);
  CPorticonDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // The program ends with its dialog.
  return FALSE;
}
