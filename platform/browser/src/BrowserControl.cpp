/*
 * Takes a page from request to display. Navigate asks the host first, StartLoad leaves the request
 * in a one-place slot, Work fetches it and posts the result to the window, and OnLoaded copies it
 * into m_state and raises the host's completion events. A sequence number ties each result to its
 * request, so a result overtaken by a newer load or by Stop is dropped. The worker never touches
 * m_state; what it shares with the window's thread is guarded by m_lock. The free functions at the
 * end find the control from a window handle and act through the same methods.
 */
#include "BrowserControl.h"

#include <algorithm>
#include <cstring>

#include "BrowserInternal.h"
#include "WinGdi.h"
#include "winlayer/Hooks.h"

namespace winlayer {
namespace browser {
namespace {

constexpr char kBrowserClass[] = "WinLayerBrowser";
constexpr UINT kLoadedMessage = WM_APP + 0x3B10;  // wParam: sequence, lParam: LoadedPage*

// The posted message owns its LoadedPage, so a message that is discarded instead of dispatched has
// to free it here.
void DropLoadedPage(UINT, WPARAM, LPARAM lParam) { delete reinterpret_cast<LoadedPage*>(lParam); }

LRESULT CALLBACK BrowserProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* control = reinterpret_cast<BrowserControl*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT:
      if (control) control->Paint();
      else DefWindowProcA(window, message, wParam, lParam);
      return 0;
    // Paint fills the whole client area itself, so claiming the background as erased avoids a
    // second fill and its flicker.
    case WM_ERASEBKGND: return 1;
    default:
      if (message == kLoadedMessage) {
        auto* page = reinterpret_cast<LoadedPage*>(lParam);
        // Without a control (the user data is cleared before the window is destroyed) nobody else
        // would free the page.
        if (control) control->OnLoaded(wParam, page);
        else delete page;
        return 0;
      }
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

void RegisterBrowserClass() {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = BrowserProc;
    wc.lpszClassName = kBrowserClass;
    RegisterClassA(&wc);
    RegisterPostedObjectDropper(kLoadedMessage, DropLoadedPage);
    return true;
  }();
  (void)registered;
}

}  // namespace

namespace {
// Function-local: the display installs its factory during static initialisation, maybe before
// this file's own statics would have been built.
std::mutex& ViewFactoryLock() {
  static std::mutex lock;
  return lock;
}
PageViewFactory& ViewFactory() {
  static PageViewFactory factory;
  return factory;
}
}  // namespace

void SetPageViewFactory(PageViewFactory factory) {
  std::lock_guard<std::mutex> guard(ViewFactoryLock());
  ViewFactory() = std::move(factory);
}

PageViewFactory CurrentPageViewFactory() {
  std::lock_guard<std::mutex> guard(ViewFactoryLock());
  // Returns a copy, so the caller runs the factory after the lock is released.
  return ViewFactory();
}

// The thread starts in the body, not in the initialiser list, because Work must not run before the
// members declared after m_worker are built.
BrowserControl::BrowserControl(CDHtmlDialog* host) : m_host(host) { m_worker = std::thread([this] { Work(); }); }

BrowserControl::~BrowserControl() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // Set under the lock so that Work cannot test its wait condition and then miss the wake-up.
    // LoadPage watches the same flag, which keeps the join below from waiting for a whole
    // transfer.
    m_stopping = true;
  }
  m_wake.notify_all();
  if (m_worker.joinable()) m_worker.join();
  if (m_window && IsWindow(m_window)) {
    SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
}

bool BrowserControl::CreateIn(HWND parent) {
  RegisterBrowserClass();
  RECT client{};
  GetClientRect(parent, &client);
  HWND window = CreateWindowExA(0, kBrowserClass, "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, parent,
                                nullptr, nullptr, nullptr);
  if (!window) return false;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_window = window;
  }
  // Set only after creation, so messages sent during CreateWindowExA find a null control and
  // BrowserProc must cope with that.
  SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  return true;
}

// A page costs a native view (and a web process) only once it is on a screen: the view is made
// when the window is first painted while shown, and goes with the window.
void BrowserControl::MakeViewWhenShown() {
  if (m_view || m_viewRefused || !m_window || !IsWindowVisible(m_window)) return;
  RECT client{};
  GetClientRect(m_window, &client);
  if (client.right <= 0 || client.bottom <= 0) return;
  PageViewFactory factory = CurrentPageViewFactory();
  // No factory yet is not a refusal: the next paint looks again. Only a factory that returns null
  // sets m_viewRefused.
  if (!factory) return;
  m_view = factory(m_window, [this](const PageWanted& wanted) { Wanted(wanted); });
  if (!m_view) {
    m_viewRefused = true;  // no display here: never asked again
    return;
  }
  // Hands over a page that finished loading before the view existed. With no document yet,
  // OnLoaded makes the first Show call.
  if (m_state.documents > 0) m_view->Show(m_state.url, m_state.html, CookieHeaderFor(m_state.url));
}

void BrowserControl::Detach() {
  // Cleared first, so that nothing set off by the teardown below can reach the host. Stop then
  // outdates any load still running, and the window loses its pointer to this object before it is
  // destroyed.
  m_host = nullptr;
  m_view.reset();
  Stop();
  if (m_window && IsWindow(m_window)) {
    SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
    DestroyWindow(m_window);
  }
  // Work reads m_window under this lock; once it sees null it deletes its page instead of posting
  // it.
  std::lock_guard<std::mutex> guard(m_lock);
  m_window = nullptr;
}

void BrowserControl::Navigate(const std::string& url) {
  PageRequest request;
  request.url = url;
  Navigate(request);
}

void BrowserControl::Navigate(const PageRequest& request) {
  if (!m_host) return;
  BOOL cancel = FALSE;
  // The host's handler may close the dialog, which can lead to Detach and a dropped reference.
  // This extra one keeps the object alive until the end of the method, and m_host is tested again
  // after the call.
  AddRef();
  m_host->OnBeforeNavigate2(static_cast<IDispatch*>(this), request.url.c_str(), "", request.postData,
                            request.headers.c_str(), &cancel);
  bool goOn = !cancel && m_host;
  if (goOn) {
    m_history.push_back(request.url);
    StartLoad(request);
  }
  Release();
}

void BrowserControl::Wanted(const PageWanted& wanted) {
  PageRequest request;
  request.url = wanted.url;
  if (wanted.post) {
    request.post = true;
    request.postData = EncodeFormFields(wanted.fields, m_state.charset);
    request.headers = "Content-Type: application/x-www-form-urlencoded\r\n";
  } else if (wanted.form) {
    request.url = wanted.url.substr(0, wanted.url.find_first_of("?#")) + "?" + EncodeFormFields(wanted.fields, m_state.charset);
  }
  Navigate(request);
}

void BrowserControl::NavigateFrame(const std::string& url) {
  if (!m_host) return;
  BOOL cancel = FALSE;
  AddRef();
  // Passing m_frame's pointer instead of this lets the host tell a frame from the page itself. The
  // cancel answer is not read, as there is no load to hold back.
  m_host->OnBeforeNavigate2(&m_frame, url.c_str(), "", std::string(), "", &cancel);
  Release();
}

void BrowserControl::StartLoad(const PageRequest& request) {
  m_state.loading = true;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The slot holds one request, so a second navigation replaces one the worker has not yet
    // picked up. If load 1 is already running when load 2 arrives, its result still comes in but
    // carries sequence 1 and OnLoaded drops it.
    m_pending = request;
    ++m_sequence;
    m_hasJob = true;
  }
  m_wake.notify_all();
}

void BrowserControl::Work() {
  for (;;) {
    PageRequest request;
    WPARAM sequence = 0;
    {
      std::unique_lock<std::mutex> guard(m_lock);
      m_wake.wait(guard, [this] { return m_stopping || m_hasJob; });
      if (m_stopping) return;
      request = m_pending;
      sequence = m_sequence;
      m_hasJob = false;
    }
    // Loads without holding m_lock, so Navigate and Stop do not wait for the network.
    auto* page = new LoadedPage(LoadPage(request, &m_stopping));
    HWND window = nullptr;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      window = m_window;
    }
    // Ownership passes to the message only if the post succeeds; otherwise the page is freed here.
    if (!window || !PostMessageA(window, kLoadedMessage, sequence, reinterpret_cast<LPARAM>(page))) delete page;
  }
}

void BrowserControl::OnLoaded(WPARAM sequence, LoadedPage* loaded) {
  // Takes ownership before the first return, so a dropped result is freed too.
  std::unique_ptr<LoadedPage> page(loaded);
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // The loading flag is left alone here: it now belongs to the newer load, or Stop has already
    // cleared it.
    if (sequence != m_sequence) return;
  }
  if (!m_host) return;
  m_state.loading = false;
  // The address stays the one asked for, so that a refresh tries it again.
  m_state.url = page->url;
  m_state.error = page->error;
  m_state.html = page->error.empty() ? page->html : FailurePage(page->url, page->error);
  m_state.title = TitleOf(m_state.html);
  m_state.status = page->status;
  m_state.charset = page->charset;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    // m_pending is still the request of this result, because StartLoad changes it together with
    // the sequence just compared.
    m_state.request = m_pending;
  }
  ++m_state.documents;
  InvalidateRect(m_window, nullptr, TRUE);
  if (m_view) m_view->Show(page->url, m_state.html, CookieHeaderFor(page->url));
  AddRef();
  CDHtmlDialog* host = m_host;
  host->OnNavigateComplete(static_cast<IDispatch*>(this), page->url.c_str());
  // m_host is read again because the handler above may have detached the control.
  if (m_host) m_host->OnDocumentComplete(static_cast<IDispatch*>(this), page->url.c_str());
  Release();
}

void BrowserControl::Paint() {
  MakeViewWhenShown();
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(m_window, &ps);
  if (!hdc) return;
  RECT client{};
  GetClientRect(m_window, &client);
  FillRect(hdc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0x20, 0x20, 0x20));
  HGDIOBJ old = SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
  RECT box = client;
  // Negative amounts shrink the box: a 400 by 300 client leaves 12,10 to 388,290, and a title
  // moves the top down to 38.
  InflateRect(&box, -12, -10);
  if (!m_state.title.empty()) {
    LOGFONTA bold{};
    bold.lfHeight = -16;
    bold.lfWeight = FW_BOLD;
    HFONT heading = CreateFontIndirectA(&bold);
    SelectObject(hdc, heading);
    DrawTextA(hdc, m_state.title.c_str(), -1, &box, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    // The heading font must be out of the device context before it can be deleted.
    SelectObject(hdc, GetStockObject(DEFAULT_GUI_FONT));
    DeleteObject(heading);
    box.top += 28;
  }
  std::string text = TextOf(m_state.html);
  DrawTextA(hdc, text.c_str(), -1, &box, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(hdc, old);
  EndPaint(m_window, &ps);
}

HRESULT BrowserControl::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *ppvObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

ULONG BrowserControl::AddRef() { return ++m_refs; }

// The count starts at 1 for the creator and is a plain number, so references belong on one thread.
// The last Release also waits for the worker, through the destructor.
ULONG BrowserControl::Release() {
  ULONG left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// Reports no type information, in step with GetTypeInfo; name lookup and Invoke are not
// implemented either, so callers must use the C++ interface.
HRESULT BrowserControl::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}
HRESULT BrowserControl::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}
HRESULT BrowserControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }
HRESULT BrowserControl::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) { return E_NOTIMPL; }

HRESULT BrowserControl::Refresh() {
  // A refresh reloads the page on display without a new before-navigate event; a posted page is
  // asked for again with a get, so a refresh never sends a form twice.
  if (m_state.url.empty()) return S_OK;
  // A default request is a get without a body. Going straight to StartLoad also leaves m_history
  // as it was.
  PageRequest request;
  request.url = m_state.url;
  StartLoad(request);
  return S_OK;
}

// Answers with the frame's own pointer, while its references count on the browser, so holding the
// frame keeps the whole control alive.
HRESULT BrowserControl::FrameDispatch::QueryInterface(REFIID riid, void** ppvObject) {
  if (!ppvObject) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
    *ppvObject = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *ppvObject = nullptr;
  return E_NOINTERFACE;
}

HRESULT BrowserControl::FrameDispatch::GetTypeInfoCount(UINT* pctinfo) {
  if (pctinfo) *pctinfo = 0;
  return S_OK;
}

HRESULT BrowserControl::FrameDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) {
  if (ppTInfo) *ppTInfo = nullptr;
  return E_NOTIMPL;
}

HRESULT BrowserControl::Stop() {
  std::lock_guard<std::mutex> guard(m_lock);
  // A load already running is not interrupted; the new number makes OnLoaded drop its result.
  ++m_sequence;
  m_hasJob = false;
  m_state.loading = false;
  return S_OK;
}

HRESULT BrowserControl::GoBack() {
  if (m_history.size() < 2) return E_FAIL;
  m_history.pop_back();
  std::string previous = m_history.back();
  // The target is removed as well because Navigate adds it again: from A, B the list empties and
  // ends as just A. Only addresses are kept, so a posted page comes back with a get.
  m_history.pop_back();
  Navigate(previous);
  return S_OK;
}

BrowserControl* ControlOf(HWND pageWindow) {
  if (!pageWindow) return nullptr;
  char className[64] = {0};
  GetClassNameA(pageWindow, className, sizeof(className));
  // The class is checked first, since only this class's windows keep a BrowserControl in their
  // user data. Other handles are tried as a page dialog.
  if (std::strcmp(className, kBrowserClass) == 0)
    return reinterpret_cast<BrowserControl*>(GetWindowLongPtrA(pageWindow, GWLP_USERDATA));
  auto* dialog = dynamic_cast<CDHtmlDialog*>(CWnd::FromHandlePermanent(pageWindow));
  return dialog ? static_cast<BrowserControl*>(dialog->m_pBrowserApp) : nullptr;
}

bool GetPageState(HWND pageWindow, PageState* state) {
  BrowserControl* control = ControlOf(pageWindow);
  if (!control || !state) return false;
  *state = control->State();
  return true;
}

std::vector<std::string> PageLinks(HWND pageWindow) {
  BrowserControl* control = ControlOf(pageWindow);
  return control ? LinksOf(control->State().html) : std::vector<std::string>();
}

bool ClickLink(HWND pageWindow, const std::string& href) {
  BrowserControl* control = ControlOf(pageWindow);
  if (!control) return false;
  std::vector<std::string> links = LinksOf(control->State().html);
  // Compares href as the page writes it, before resolving. The true returned below means the link
  // was found, even if the host cancels the navigation.
  if (std::find(links.begin(), links.end(), href) == links.end()) return false;
  control->Navigate(ResolveUrl(control->State().url, href));
  return true;
}

bool SubmitForm(HWND pageWindow, const std::string& formId, const FormFields& values) {
  BrowserControl* control = ControlOf(pageWindow);
  if (!control) return false;
  const PageState& state = control->State();
  FormFields fields;
  std::string action;
  bool post = false;
  if (!FormOf(state.html, state.url, formId, &fields, &action, &post)) return false;
  for (const auto& [name, value] : values) {
    // Replaces the first field of that name or appends one. Since appended fields are searched
    // too, giving a=1 and then a=2 for a form without a sends only a=2.
    auto it = std::find_if(fields.begin(), fields.end(), [&](const auto& field) { return field.first == name; });
    if (it == fields.end()) fields.emplace_back(name, value);
    else it->second = value;
  }
  PageWanted wanted;
  wanted.url = action;
  wanted.post = post;
  wanted.form = !post;
  wanted.fields = fields;
  control->Wanted(wanted);
  return true;
}

bool NavigateFrame(HWND pageWindow, const std::string& url) {
  BrowserControl* control = ControlOf(pageWindow);
  if (!control) return false;
  control->NavigateFrame(url);
  return true;
}

bool FireElementEvent(HWND pageWindow, const std::string& elementId, long dispid) {
  BrowserControl* control = ControlOf(pageWindow);
  if (!control) return false;
  // Going through the control's parent reaches the dialog whichever of the two windows was given.
  HWND dialogWindow = GetParent(control->Window());
  auto* dialog = dynamic_cast<CDHtmlDialog*>(CWnd::FromHandlePermanent(dialogWindow));
  return dialog && dialog->FireElementEvent(elementId.c_str(), dispid);
}

}  // namespace browser
}  // namespace winlayer
