#include "PorticonApp.h"

#include <cstdlib>
#include <cstring>

#include "PorticonDlg.h"
#include "PorticonTexts.h"
#include "afxdisp.h"
#include "commctrl.h"

CPorticonApp theApp;

CPorticonApp::CPorticonApp() = default;

// The client's user switch starts the launcher with the client's process id: the update can only
// replace the client's files once that client has ended.
void CPorticonApp::WaitForRestartingClient() {
  const char* line = m_lpCmdLine ? std::strstr(m_lpCmdLine, kWaitForProcessParameter) : nullptr;
  if (!line) return;
  DWORD pid = static_cast<DWORD>(std::strtoul(line + std::strlen(kWaitForProcessParameter), nullptr, 10));
  HANDLE process = pid ? OpenProcess(SYNCHRONIZE, FALSE, pid) : nullptr;
  if (!process) return;
  WaitForSingleObject(process, kWaitForProcessMs);
  CloseHandle(process);
}

BOOL CPorticonApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = 8;
  controls.dwICC = ICC_WIN95_CLASSES;
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  AfxEnableControlContainer();
  SetRegistryKey(kRegistryKeyName);
  WaitForRestartingClient();
  CPorticonDlg dialog;
  m_pMainWnd = &dialog;
  dialog.DoModal();
  m_pMainWnd = nullptr;
  // The program ends with its dialog.
  return FALSE;
}
