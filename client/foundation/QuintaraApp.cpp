/*
 * Brings the client up in a fixed order: libraries first, then the server settings, then the modal
 * login, and only after a successful login the document frame. The settings and the login's
 * session profile end up in theApp, so both are in place before the main window is created. A
 * FALSE from InitInstance ends the program without entering the message loop.
 */
#include "QuintaraApp.h"

#include <curl/curl.h>

#include <locale>
#include <stdexcept>

#include "AppFiles.h"
#include "DailyLog.h"
#include "DebugLog.h"
#include "MainDoc.h"
#include "MainFrame.h"
#include "MainView.h"
#include "SkinImages.h"
#include "StartupTexts.h"
#include "TrustedZone.h"
#include "afxdisp.h"
#include "afxsock.h"
#include "commctrl.h"
#include "gdiplus.h"

namespace {
constexpr UINT kSocketInitFailedText = 104;
constexpr UINT kOleInitFailedText = 100;
constexpr UINT kMainTemplate = 128;
constexpr UINT kAboutTemplate = 100;
}  // namespace

// Constructed before WinMain runs, as MFC expects of its one application object; work that needs a
// running framework waits for InitInstance.
CQuintaraApp theApp;

BEGIN_MESSAGE_MAP(CQuintaraApp, CWinApp)
  ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
END_MESSAGE_MAP()

CQuintaraApp::CQuintaraApp() = default;

BOOL CQuintaraApp::InitInstance() {
  INITCOMMONCONTROLSEX controls = {sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  if (!AfxSocketInit()) {
    AfxMessageBox(kSocketInitFailedText);
    return FALSE;
  }
  if (!AfxOleInit()) {
    AfxMessageBox(kOleInitFailedText);
    return FALSE;
  }
  AfxEnableControlContainer();
  Gdiplus::GdiplusStartupInput gdiplusInput;
  Gdiplus::GdiplusStartup(&m_gdiplusToken, &gdiplusInput, nullptr);
  // Runs before the update dialog makes the first request, since libcurl's global set-up is not
  // thread-safe in every build.
  curl_global_init(CURL_GLOBAL_ALL);
  // Must precede LoadStdProfileSettings, which then reads its list of up to four recent files from
  // the registry instead of an INI file.
  SetRegistryKey(kRegistryKeyName);
  LoadStdProfileSettings(4);
  // The user's locale when it is installed; the C locale otherwise.
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
    std::locale::global(std::locale::classic());
  }

  std::string settings = GetAppDirectory() + ServerSettingsFile;
  m_serverAddress.Load(settings);
  m_serverList.LoadFile(settings);
  // Before the first request: the update dialog asks for the manifest at once.
  SetServerCodePage(m_serverAddress.m_codePage);

  // Modeless, so the call returns at once and the login dialog's message loop below also serves
  // this window.
  m_updateDlg.Create(CUpdateDlg::IDD, nullptr);

  LogReopen(true);
  LogSetTimestamps(true);
  LogSetLevel(7);

  if (m_loginDlg.DoModal() != IDOK) {
    WriteDailyLog(kLogCategoryWarning,
                  m_loginDlg.m_profile.m_userName + kLogNameSeparator + m_loginDlg.m_profile.m_userId + kLogLoginSuffix);
    return FALSE;
  }
  CSessionProfile::CopyFrom(m_profile, m_loginDlg.m_profile);
  m_bTokenixLogin = m_loginDlg.m_bTokenixLogin;
  AddServerToTrustedZone(m_serverAddress.m_url.c_str());

  CSingleDocTemplate* docTemplate = new CSingleDocTemplate(
      kMainTemplate, RUNTIME_CLASS(CMainDoc), RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CMainView));
  if (!docTemplate) return FALSE;
  AddDocTemplate(docTemplate);
  CCommandLineInfo commandLine;
  ParseCommandLine(commandLine);
  // With an empty command line this opens a new document, which creates the frame that m_pMainWnd
  // points to below.
  if (!ProcessShellCommand(commandLine)) return FALSE;
  m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
  m_pMainWnd->UpdateWindow();
  ULONG_PTR secondToken = 0;
  Gdiplus::GdiplusStartup(&secondToken, &gdiplusInput, nullptr);
  return TRUE;
}

void CQuintaraApp::OnAppAbout() {
  CDialog about(kAboutTemplate);
  about.DoModal();
}
