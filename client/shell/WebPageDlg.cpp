/*
 * Shows server pages in HTML dialogs and turns navigations to command addresses into actions of
 * the native windows. HandleCommandUrl lets ordinary addresses pass, checks which document and
 * origin a command comes from, parses its XML, and then closes the page or posts the text to
 * another window, which becomes its owner. The origin it compares with is shared by all pages
 * under a mutex and must be set beforehand, because an empty one refuses every command. The popup
 * takes no commands, and the wait panel ends by clicks on two elements of its page.
 */
#include "WebPageDlg.h"

#include <algorithm>
#include <cstdlib>
#include <cctype>
#include <mutex>

#include "AppFiles.h"
#include "DebugLog.h"
#include "MainView.h"
#include "MSXMLDoc.h"
#include "ShellMessages.h"
#include "winlayer/Hooks.h"
#include "ShellResources.h"
#include "ShellTexts.h"
#include "WebCommandTexts.h"
#include "WebCommands.h"
#include "afxgdi.h"
#include "winlayer/Browser.h"

namespace {

// The dialog flag keeps the page's text from being selected; the other removes the browser's
// sunken border.
constexpr DWORD kHostFlags = DOCHOSTUIFLAG_DIALOG | DOCHOSTUIFLAG_NO3DBORDER;

// Never destroyed, like the string it guards, so both stay usable while other statics are torn
// down at exit.
std::mutex& OriginMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::string& ServerOrigin() {
  static auto* origin = new std::string;
  return *origin;
}

// The casts matter: tolower is undefined for negative values, which bytes of UTF-8 text can be
// where char is signed.
bool StartsWithNoCase(const std::string& text, const char* lead) {
  size_t n = std::char_traits<char>::length(lead);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(lead[i]))) return false;
  return true;
}

}  // namespace

IMPLEMENT_DYNCREATE(CWebPageDlg, CDHtmlDialog)

BEGIN_MESSAGE_MAP(CWebPageDlg, CDHtmlDialog)
  ON_WM_PAINT()
END_MESSAGE_MAP()

static void DropWebCommand(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<std::string*>(lParam); }

CWebPageDlg::CWebPageDlg() : CDHtmlDialog(IDD_WEB_PAGE, IDR_WEB_PAGE_HTML, nullptr) {
  RegisterShellResources();
  // The static's initializer runs once per process, with the first page constructed; the comma
  // only supplies a value to store.
  static bool dropper = (winlayer::RegisterPostedObjectDropper(WM_WEB_COMMAND, DropWebCommand), true);
  (void)dropper;
}

BOOL CWebPageDlg::OnInitDialog() {
  CDHtmlDialog::OnInitDialog();
  SetHostFlags(kHostFlags);
  return TRUE;
}

void CWebPageDlg::SetServerOrigin(const std::string& serverUrl) {
  std::lock_guard<std::mutex> guard(OriginMutex());
  ServerOrigin() = OriginOf(serverUrl);
}

std::string CWebPageDlg::OriginOf(const std::string& url) {
  size_t scheme = url.find("://");
  if (scheme == std::string::npos) return {};
  size_t end = url.find_first_of("/?#", scheme + 3);
  std::string origin = url.substr(0, end);
  std::transform(origin.begin(), origin.end(), origin.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return origin;
}

void CWebPageDlg::OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL* pbCancel) {
  HandleCommandUrl(pDisp, szUrl, this, pbCancel);
}

// pPage is the page that sends the command: it is hidden for code 4, and its parent receives the
// codes other than 0 and 4. pbCancel may be null.
void CWebPageDlg::HandleCommandUrl(LPDISPATCH pDisp, LPCTSTR szUrl, CWnd* pPage, BOOL* pbCancel) {
  std::string address = szUrl ? szUrl : "";
  if (address == kBlankPageUrl || !StartsWithNoCase(address, kCommandUrlPrefix)) {
    // Not a command: the navigation goes ahead.
    if (pbCancel) *pbCancel = FALSE;
    CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl);
    return;
  }
  std::string text = DecodeCommandText(address.substr(sizeof(kCommandUrlPrefix) - 1));
  // A refused command is logged and its navigation cancelled, while the base class is still told
  // of it.
  auto refuse = [&](const char* why) {
    LogTrace(kWebCommandLogChannel, "HandleCommandUrl", 7, kWebCommandRefusedFormat, why, text.c_str());
    if (pbCancel) *pbCancel = TRUE;
    CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl);
  };
  // Only the page's own document may send one: a frame's command goes nowhere, and the frame
  // is not let on to an address it cannot show.
  if (!m_pBrowserApp || pDisp != static_cast<IDispatch*>(m_pBrowserApp)) return refuse(kWebCommandFromFrame);
  // A command address drives the native windows: only a page of the configured server's own
  // origin may send one; from any other page (or before any page is shown) it is dropped.
  std::string trusted;
  {
    // Copied out under the lock, so the lock is not held during the calls into the browser that
    // follow.
    std::lock_guard<std::mutex> guard(OriginMutex());
    trusted = ServerOrigin();
  }
  CString current;
  // The address of the page now shown, not the one being navigated to.
  GetCurrentUrl(current);
  // The test for an empty origin is needed: a blank page's origin is empty too and would otherwise
  // equal one that was never set.
  if (trusted.empty() || OriginOf(std::string(current)) != trusted) return refuse(kWebCommandFromOtherOrigin);
  CMSXMLDoc doc;
  switch (LoadCommandXml(doc, text)) {
    case CommandXml::Refused: return refuse(kWebCommandWithDocumentType);
    case CommandXml::NotXml:
      // As for any address the page cannot use: the browser goes on with it.
      LogTrace(kWebCommandLogChannel, "HandleCommandUrl", 7, kWebCommandPassedFormat, kWebCommandNotXml, text.c_str());
      return;
    case CommandXml::Loaded: break;
  }
  std::string codeText;
  // Without a code element there is nothing to carry out, so the address is handed to the base
  // class like an ordinary one.
  if (!doc.GetNodeText(kCommandCodePath, &codeText)) {
    LogTrace(kWebCommandLogChannel, "HandleCommandUrl", 7, kWebCommandPassedFormat, kWebCommandNoCode, text.c_str());
    CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl);
    return;
  }
  int code = std::atoi(codeText.c_str());
  if (code == WEB_CMD_CLOSE_PAGE) {
    ClosePage();
  } else if (code == WEB_CMD_OPEN_LAYOUT_COMPOSED) {
    // The main frame's active view opens it; the sending page hides itself.
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
    auto* view = frame ? DYNAMIC_DOWNCAST(CMainView, frame->GetActiveView()) : nullptr;
    if (!view) {
      LogTrace(kWebCommandLogChannel, "HandleCommandUrl", 7, kWebCommandPassedFormat, kWebCommandNoMainView,
                     text.c_str());
      return;
    }
    // The message is handled after this call has returned, so it carries its own copy of the text.
    // Only a failed post leaves the copy here to delete.
    auto* posted = new std::string(text);
    if (!view->PostMessage(WM_WEB_COMMAND, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(posted))) delete posted;
    if (pPage) pPage->ShowWindow(SW_HIDE);
  } else if (CWnd* parent = pPage ? pPage->GetParent() : nullptr) {
    // The receiver owns the text; a vanished receiver's dropper frees it.
    auto* posted = new std::string(text);
    if (!parent->PostMessage(WM_WEB_COMMAND, static_cast<WPARAM>(code), reinterpret_cast<LPARAM>(posted))) delete posted;
  }
  // The command has been dealt with; the browser must not try to load its address.
  if (pbCancel) *pbCancel = TRUE;
  CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl);
}

void CWebPageDlg::ClosePage() {
  // Called from the browser's event: the window goes once the event has returned.
  if (m_freeWhenClosed) {
    // Destroying the window here would delete this object while HandleCommandUrl, which called
    // this method, still has to use it. The posted close ends in OnCancel, which destroys the
    // window.
    PostMessage(WM_CLOSE);
    return;
  }
  OnOK();
  // Ending the dialog hides the window without destroying it, so its parent and handle can still
  // be used. The handle tells the main view which page is meant.
  if (CWnd* parent = GetParent(); parent && DYNAMIC_DOWNCAST(CMainView, parent))
    parent->PostMessage(WM_CLOSE_MODULE_TAB, CLOSE_CURRENT_TAB, reinterpret_cast<LPARAM>(m_hWnd));
}

void CWebPageDlg::OnOK() {
  // Ending a dialog would only hide a free page, so it is destroyed instead, which leads to
  // PostNcDestroy and the delete.
  if (!m_freeWhenClosed) return CDHtmlDialog::OnOK();
  UpdateData(TRUE);
  DestroyWindow();
}

void CWebPageDlg::OnCancel() {
  if (!m_freeWhenClosed) return CDHtmlDialog::OnCancel();
  DestroyWindow();
}

// The last call a window's object receives. FreeWhenClosed may therefore be used only on pages
// created with new, and nothing may touch a member after the delete.
void CWebPageDlg::PostNcDestroy() {
  CDHtmlDialog::PostNcDestroy();
  if (m_freeWhenClosed) delete this;
}

void CWebPageDlg::OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl) {
  // The top-level document only; the caption stays as it is.
  if (!m_pBrowserApp || pDisp != static_cast<IDispatch*>(m_pBrowserApp)) return;
  CDHtmlDialog::OnDocumentComplete(pDisp, szUrl);
}

// Constructing the paint DC validates the window; without it the paint message would keep coming.
void CWebPageDlg::OnPaint() {
  // The browser control covers the client area.
  CPaintDC dc(this);
}

// S_OK tells the browser that the host has dealt with the menu, so its own does not appear.
HRESULT CWebPageDlg::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }
// Hands the browser the flags that OnInitDialog stored through SetHostFlags.
HRESULT CWebPageDlg::GetHostInfo(DWORD* pdwFlags) {
  if (pdwFlags) *pdwFlags = m_dwHostFlags;
  return S_OK;
}

IMPLEMENT_DYNAMIC(CWebPopupDlg, CDHtmlDialog)

CWebPopupDlg::CWebPopupDlg(CWnd* pParent) : CDHtmlDialog(IDD_WEB_POPUP, IDR_WEB_POPUP_HTML, pParent) {
  RegisterShellResources();
}

CWebPopupDlg::~CWebPopupDlg() = default;

// The address and title are read once, here, so both must be set before the dialog opens. Sizing
// comes before centring, which depends on the size.
BOOL CWebPopupDlg::OnInitDialog() {
  CDHtmlDialog::OnInitDialog();
  SetHostFlags(kHostFlags);
  MoveWindow(0, 0, kWidth, kHeight);
  SetWindowText(m_title);
  CenterWindow();
  Navigate(m_url);
  return TRUE;
}

void CWebPopupDlg::OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL* pbCancel) {
  if (pbCancel) *pbCancel = FALSE;
  CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl);
}

HRESULT CWebPopupDlg::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }
HRESULT CWebPopupDlg::GetHostInfo(DWORD* pdwFlags) {
  if (pdwFlags) *pdwFlags = m_dwHostFlags;
  return S_OK;
}

IMPLEMENT_DYNCREATE(CHtmlWaitPanel, CDHtmlDialog)

BEGIN_DHTML_EVENT_MAP(CHtmlWaitPanel)
  DHTML_EVENT_ONCLICK(kWaitPanelOkElement, OnWaitDone)
  DHTML_EVENT_ONCLICK(kWaitPanelCancelElement, OnWaitCancel)
END_DHTML_EVENT_MAP()

CHtmlWaitPanel::CHtmlWaitPanel() : CDHtmlDialog(IDD_WAIT_PANEL, 0, nullptr) { RegisterShellResources(); }

BOOL CHtmlWaitPanel::OnInitDialog() {
  CDHtmlDialog::OnInitDialog();
  SetHostFlags(kHostFlags);
  ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) ^ WS_EX_LAYERED);
  using SetLayeredFn = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
  // The alpha call works only on a layered window, so the style is flipped before it.
  if (HMODULE module = ::LoadLibraryA(kLayeredApiModule)) {
    auto setLayered = reinterpret_cast<SetLayeredFn>(reinterpret_cast<void*>(::GetProcAddress(module, kLayeredApiName)));
    // An alpha of 2 out of 255 is under one percent, so the panel is barely visible. The colour
    // argument is ignored, as only the alpha flag is given.
    if (setLayered) setLayered(m_hWnd, 0, kOpacity, LWA_ALPHA);
    ::FreeLibrary(module);
  }
  // The page comes from the program's folder, so the panel needs no server to show it.
  CString page = GetAppDir() + kWaitPageFile;
  Navigate(page);
  return TRUE;
}

// The two clicks end the dialog with different results, so a modal caller can tell done from
// cancelled.
HRESULT CHtmlWaitPanel::OnWaitDone(IHTMLElement*) {
  OnOK();
  return S_OK;
}

HRESULT CHtmlWaitPanel::OnWaitCancel(IHTMLElement*) {
  OnCancel();
  return S_OK;
}

HRESULT CHtmlWaitPanel::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_OK; }
HRESULT CHtmlWaitPanel::GetHostInfo(DWORD* pdwFlags) {
  if (pdwFlags) *pdwFlags = m_dwHostFlags;
  return S_OK;
}
