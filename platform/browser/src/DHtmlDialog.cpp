/*
 * Hosts a browser control inside a dialog: the control is made when the dialog initialises, is
 * handed page requests, and is detached and released with the window or the object. The control
 * pointer is the shared state, and code that needs the browser tests it for null, so calls before
 * creation or after release do nothing. A finished top-level load is copied into a document object
 * the dialog owns. Element events try the event map first, then follow the element's link through
 * the same Navigate path.
 */
#include "afxdhtml.h"

#include "BrowserControl.h"
#include "BrowserInternal.h"

using winlayer::browser::BrowserControl;

IMPLEMENT_DYNAMIC(CDHtmlDialog, CDialog)

BEGIN_MESSAGE_MAP(CDHtmlDialog, CDialog)
  ON_WM_SIZE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDHtmlDialog::CDHtmlDialog() = default;

CDHtmlDialog::CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID, CWnd* pParentWnd)
    : CDialog(nIDTemplate, pParentWnd), m_nHtmlResID(nHtmlResID) {}

CDHtmlDialog::~CDHtmlDialog() { ReleaseBrowser(); }

BOOL CDHtmlDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // A repeated initialisation drops the earlier control here, before its pointer is overwritten.
  ReleaseBrowser();
  auto* control = new BrowserControl(this);
  if (!control->CreateIn(m_hWnd)) {
    // Without a window the control is given up, yet the dialog still opens, with a null browser
    // pointer.
    control->Detach();
    control->Release();
    return TRUE;
  }
  m_pBrowserApp = control;
  if (m_nHtmlResID) Navigate(("res://" + std::to_string(m_nHtmlResID)).c_str());
  return TRUE;
}

void CDHtmlDialog::ReleaseBrowser() {
  if (!m_pBrowserApp) return;
  auto* control = static_cast<BrowserControl*>(m_pBrowserApp);
  // Cleared before Detach, so a call back into the dialog during teardown finds no browser, and
  // the destructor's call after OnDestroy returns at once.
  m_pBrowserApp = nullptr;
  control->Detach();
  control->Release();
}

HWND CDHtmlDialog::GetBrowserWindow() const {
  return m_pBrowserApp ? static_cast<BrowserControl*>(m_pBrowserApp)->Window() : nullptr;
}

void CDHtmlDialog::Navigate(LPCTSTR lpszURL, DWORD, LPCTSTR, LPCTSTR lpszHeaders, LPVOID lpvPostData, DWORD dwPostDataLen) {
  if (!m_pBrowserApp || !lpszURL) return;
  winlayer::browser::PageRequest request;
  request.url = lpszURL;
  // Extra headers travel only with a body. The body is copied by length, so zero bytes in it
  // survive.
  if (lpvPostData && dwPostDataLen) {
    request.post = true;
    request.postData.assign(static_cast<const char*>(lpvPostData), dwPostDataLen);
    request.headers = lpszHeaders ? lpszHeaders : "";
  }
  static_cast<BrowserControl*>(m_pBrowserApp)->Navigate(request);
}

HRESULT CDHtmlDialog::GetDHtmlDocument(IHTMLDocument2** pphtmlDoc) {
  if (!pphtmlDoc) return E_POINTER;
  *pphtmlDoc = m_spHtmlDoc;
  return m_spHtmlDoc ? S_OK : E_NOINTERFACE;
}

void CDHtmlDialog::OnBeforeNavigate2(LPDISPATCH pDisp, LPCTSTR szUrl, LPCTSTR, const std::string&, LPCTSTR, BOOL* pbCancel) {
  OnBeforeNavigate(pDisp, szUrl, pbCancel);
}

void CDHtmlDialog::OnBeforeNavigate(LPDISPATCH, LPCTSTR) {}

void CDHtmlDialog::OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL*) { OnBeforeNavigate(pDisp, szUrl); }

void CDHtmlDialog::OnNavigateComplete(LPDISPATCH, LPCTSTR) {}

void CDHtmlDialog::OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl) {
  // A frame's event carries another dispatch and must not replace the page's document.
  if (!m_pBrowserApp || pDisp != static_cast<IDispatch*>(m_pBrowserApp)) return;
  const auto& state = static_cast<BrowserControl*>(m_pBrowserApp)->State();
  // Made once and refilled for later pages, so its address stays the same while its contents
  // change.
  if (!m_document) m_document = std::make_unique<IHTMLDocument2>();
  m_document->url = state.url;
  m_document->html = state.html;
  m_document->title = state.title;
  m_spHtmlDoc = m_document.get();
  m_strCurrentUrl = szUrl ? szUrl : "";
}

HRESULT CDHtmlDialog::ShowContextMenu(DWORD, POINT*, IUnknown*, IDispatch*) { return S_FALSE; }
HRESULT CDHtmlDialog::TranslateAccelerator(LPMSG, const GUID*, DWORD) { return S_FALSE; }
HRESULT CDHtmlDialog::GetHostInfo(DWORD* pdwFlags) {
  if (pdwFlags) *pdwFlags = m_dwHostFlags;
  return S_OK;
}
HRESULT CDHtmlDialog::OnDocWindowActivate(BOOL) { return S_OK; }

const DHtmlEventMapEntry* CDHtmlDialog::GetDHtmlEventMap() { return nullptr; }

BOOL CDHtmlDialog::FireElementEvent(const char* elementId, long dispId) {
  if (!elementId || !m_pBrowserApp) return FALSE;
  const auto& state = static_cast<BrowserControl*>(m_pBrowserApp)->State();
  IHTMLElement element;
  element.id = elementId;
  // The result matters only for links: a mapped handler runs even when the page lacks the id.
  bool onPage = winlayer::browser::HasElement(state.html, elementId, &element.tagName, &element.href);
  for (const DHtmlEventMapEntry* entry = GetDHtmlEventMap(); entry && entry->nType != DHTMLEVENTMAPENTRY_END; ++entry) {
    if (entry->dispId == dispId && entry->szName && element.id == entry->szName && entry->pfnEventFunc) {
      entry->pfnEventFunc(this, &element);
      return TRUE;
    }
  }
  // A click on a link of the page follows it.
  if (onPage && dispId == DISPID_HTMLELEMENTEVENTS_ONCLICK && !element.href.empty()) {
    Navigate(winlayer::browser::ResolveUrl(state.url, element.href).c_str());
    return TRUE;
  }
  return FALSE;
}

void CDHtmlDialog::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (HWND browser = GetBrowserWindow()) ::MoveWindow(browser, 0, 0, cx, cy, TRUE);
}

void CDHtmlDialog::OnDestroy() {
  ReleaseBrowser();
  CDialog::OnDestroy();
}
