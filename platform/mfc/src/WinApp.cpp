// The application object, its message loop and start-up, message boxes and resource helpers.
#include <cstring>
#include <string>
#include <vector>

#include "MfcState.h"
#include "afxwin.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Resources.h"

namespace {

// Constant-initialised before any constructor runs, so a global CWinApp can register itself
// whatever the order of initialisation between source files.
CWinApp* g_app = nullptr;
HINSTANCE g_resourceHandle = nullptr;
std::vector<std::string>& Arguments() {
  // Created on first use and not destroyed, so it can be used during static construction and
  // destruction alike.
  static auto* arguments = new std::vector<std::string>;
  return *arguments;
}
std::string& CommandLine() {
  static auto* line = new std::string;
  return *line;
}

// Strips the folder and the last extension: "C:\bin\view.exe" gives "view". A dot in first place
// is kept, as cutting there would leave an empty name.
std::string ProgramName() {
  char path[MAX_PATH] = {0};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string name = path;
  size_t slash = name.find_last_of("\\/");
  if (slash != std::string::npos) name = name.substr(slash + 1);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

}  // namespace

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
  ON_COMMAND(ID_FILE_NEW, OnFileNew)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------
BOOL CWinThread::InitInstance() { return FALSE; }

// When GetMessage has taken WM_QUIT, wParam holds the code given to PostQuitMessage, so that
// becomes the exit code.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

// Messages listed here do not restart idle work; a steady timer or repaint would otherwise set it
// off again after each message.
BOOL CWinThread::IsIdleMessage(MSG* pMsg) {
  return pMsg->message != WM_TIMER && pMsg->message != WM_PAINT && pMsg->message != WM_NULL &&
         pMsg->message != WM_KICKIDLE;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  return CWnd::WalkPreTranslateTree(CWnd::HandleOf(AfxGetMainWnd()), pMsg);
}

BOOL CWinThread::OnIdle(LONG lCount) {
  // Temporary objects are dropped on the first idle pass only, so code must not keep pointers to
  // them across a return to the message loop.
  if (lCount == 0) {
    CWnd::DeleteTempMap();
    afxstate::DeleteTempGdiObjects();
  }
  return FALSE;
}

// Returns FALSE once WM_QUIT arrives. A message consumed by pre-translation is neither translated
// nor dispatched.
BOOL CWinThread::PumpMessage() {
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!AfxPreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

// While the queue is empty, OnIdle runs with a rising count until it returns FALSE; PumpMessage
// then blocks for the next message. With the base OnIdle, one pass raises the count to 1. A key
// press resets it to 0 and so brings another clean-up, while a timer message leaves it at 1.
int CWinThread::Run() {
  LONG idleCount = 0;
  for (;;) {
    MSG probe;
    while (!::PeekMessageA(&probe, nullptr, 0, 0, PM_NOREMOVE)) {
      if (!OnIdle(idleCount++)) break;
    }
    do {
      if (!PumpMessage()) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) idleCount = 0;
    } while (::PeekMessageA(&probe, nullptr, 0, 0, PM_NOREMOVE));
  }
}

// ---------------------------------------------------------------------------------------------
CWinApp::CWinApp(LPCTSTR lpszAppName) {
  if (lpszAppName) {
    m_appName = lpszAppName;
    // Points into m_appName, so that member must not change without this pointer being set again.
    m_pszAppName = m_appName.c_str();
  }
  m_nThreadID = ::GetCurrentThreadId();
  // One application object per program; a library's own object does not replace the host's.
  if (!g_app) g_app = this;
}

// Deletes the registered templates, so AddDocTemplate takes ownership: a template must come from
// new and be added once.
CWinApp::~CWinApp() {
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

int CWinApp::Run() {
  // With no main window nothing would end the loop, so a quit message is posted first and Run
  // returns after handling what is already queued.
  if (!m_pMainWnd) AfxPostQuitMessage(0);
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
  HWND owner = nullptr;
  if (CWnd* main = AfxGetMainWnd()) owner = main->m_hWnd;
  HWND active = ::GetActiveWindow();
  // The active window wins over the main window, so a box raised from a dialog is owned by that
  // dialog.
  if (active) owner = active;
  return ::MessageBoxA(owner, lpszPrompt, AfxGetAppName(), nType);
}

void CWinApp::SetRegistryKey(LPCTSTR lpszRegistryKey) {
  m_registryKey = lpszRegistryKey ? lpszRegistryKey : "";
  // Refreshed on each call because assigning to m_registryKey may move its characters.
  m_pszRegistryKey = m_registryKey.c_str();
  m_pszProfileName = AfxGetAppName();
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey) {
  const std::string* text = winlayer::FindString(nIDRegistryKey);
  SetRegistryKey(text ? text->c_str() : "");
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (pTemplate) m_templates.push_back(pTemplate);
}

// Reads the arguments stored by AfxSetCommandLine, so that must run first. Index 0, the program
// name, is skipped; a leading '-' or '/' is removed and reported as a flag, so "-x" arrives as "x"
// with TRUE.
void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
  const auto& args = Arguments();
  for (size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    bool flag = !arg.empty() && (arg[0] == '-' || arg[0] == '/');
    rCmdInfo.ParseParam(flag ? arg.c_str() + 1 : arg.c_str(), flag ? TRUE : FALSE, i + 1 == args.size());
  }
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      OnFileNew();
      // OnFileNew reports nothing, so having a main window afterwards stands for success.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    default:
      return TRUE;
  }
}

// The first template added handles the file; its name is not matched against the others.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
  if (m_templates.empty()) return nullptr;
  return m_templates.front()->OpenDocumentFile(lpszFileName);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit() {
  // WM_CLOSE lets the main window run its usual closing steps, so it can still refuse to exit.
  if (m_pMainWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (CDocTemplate* t : m_templates) t->CloseAllDocuments(bEndSession);
}

// Flags are ignored, and the first plain argument becomes the file to open; later ones have no
// effect.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
  if (bFlag || !pszParam || !*pszParam) return;
  if (m_strFileName.IsEmpty()) {
    m_strFileName = pszParam;
    m_nShellCommand = FileOpen;
  }
}

// ---------------------------------------------------------------------------------------------
CWinApp* AFXAPI AfxGetApp() { return g_app; }

CWinThread* AFXAPI AfxGetThread() {
  // The application object is the user-interface thread's object; other threads have none.
  return g_app && g_app->m_nThreadID == ::GetCurrentThreadId() ? g_app : nullptr;
}

// Gives null on threads other than the application's, so callers there must manage without a main
// window.
CWnd* AFXAPI AfxGetMainWnd() {
  CWinThread* thread = AfxGetThread();
  return thread ? thread->GetMainWnd() : nullptr;
}

HINSTANCE AFXAPI AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : nullptr; }

HINSTANCE AFXAPI AfxGetResourceHandle() { return g_resourceHandle ? g_resourceHandle : AfxGetInstanceHandle(); }

void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource) { g_resourceHandle = hInstResource; }

// Tries the application's own name, then the title string, then the program's file name, which is
// worked out once and cached. The caller gets a borrowed pointer and must not free it.
LPCTSTR AFXAPI AfxGetAppName() {
  static std::string fallback;
  if (g_app && g_app->m_pszAppName) return g_app->m_pszAppName;
  if (const std::string* title = winlayer::FindString(AFX_IDS_APP_TITLE)) return title->c_str();
  if (fallback.empty()) fallback = ProgramName();
  return fallback.c_str();
}

// Copies the arguments and joins those after the program name with single spaces and no quotes:
// "app", "-x", "a.txt" gives "-x a.txt".
void AFXAPI AfxSetCommandLine(int argc, char** argv) {
  auto& args = Arguments();
  args.assign(argv, argv + argc);
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  CommandLine() = line;
}

BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPTSTR lpCmdLine, int nCmdShow) {
  winlayer::EnsureStandardControls();
  CWinApp* app = AfxGetApp();
  if (!app) return TRUE;
  app->m_hInstance = hInstance;
  app->m_lpCmdLine = lpCmdLine;
  app->m_nCmdShow = nCmdShow;
  // Replaces the id taken in the constructor, so the thread calling this becomes the one
  // AfxGetThread recognises.
  app->m_nThreadID = ::GetCurrentThreadId();
  if (!app->m_pszAppName) {
    const std::string* title = winlayer::FindString(AFX_IDS_APP_TITLE);
    app->m_pszAppName = title ? title->c_str() : AfxGetAppName();
  }
  return TRUE;
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow) {
  // The stored line stands in for a missing one. Its buffer outlives the call, which matters
  // because AfxWinInit keeps only the pointer.
  if (!lpCmdLine) lpCmdLine = &CommandLine()[0];
  if (!AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
  CWinApp* app = AfxGetApp();
  // AfxWinInit also succeeds without an application object, so its absence has to be tested here.
  if (!app || !app->InitApplication()) return -1;
  // A FALSE result means do not enter the message loop: any main window already made is destroyed
  // and ExitInstance supplies the exit code.
  if (!app->InitInstance()) {
    if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
    return app->ExitInstance();
  }
  return app->Run();
}

void AFXAPI AfxPostQuitMessage(int nExitCode) { ::PostQuitMessage(nExitCode); }

BOOL AFXAPI AfxPumpMessage() {
  CWinThread* thread = AfxGetThread();
  // Going through the object honours a PumpMessage override and keeps m_msgCur current; other
  // threads use a local message.
  if (thread) return thread->PumpMessage();
  MSG msg;
  if (!::GetMessageA(&msg, nullptr, 0, 0)) return FALSE;
  if (!AfxPreTranslateMessage(&msg)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return TRUE;
}

int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
  if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(lpszText, nType, nIDHelp);
  return ::MessageBoxA(::GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  const std::string* text = winlayer::FindString(nIDPrompt);
  // A help id of -1 means none was given, and the prompt's id is used instead. An unknown prompt
  // id shows an empty text.
  return AfxMessageBox(text ? text->c_str() : "", nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

// Fields count from 0: "a;b;c" with index 1 skips one separator and gives "b". An empty field
// still succeeds, so index 1 of "a;" returns TRUE with an empty string, while an index past the
// last field returns FALSE. rString is emptied first, so lpszFullString must not point into it.
BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep) {
  rString.Empty();
  if (!lpszFullString) return FALSE;
  const char* p = lpszFullString;
  while (iSubString--) {
    p = std::strchr(p, chSep);
    if (!p) return FALSE;
    ++p;
  }
  const char* end = std::strchr(p, chSep);
  rString = end ? CString(p, static_cast<int>(end - p)) : CString(p);
  return TRUE;
}
