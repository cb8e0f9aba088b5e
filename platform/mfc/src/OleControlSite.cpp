// The host window of an ActiveX control and its site: creation through the registry, in-place
// activation, event sinking into the parent's event sink map, and teardown with the window.
#include <atomic>
#include <new>
#include <string>

#include "afxdisp.h"
#include "oleidl.h"
#include "winlayer/ClassRegistry.h"
#include "winlayer/ControlHost.h"
#include "WinNls.h"

namespace {

// Per thread, because WM_CREATE runs on the thread that creates the host;
// LastControlCreationResult must be asked on that same thread.
thread_local HRESULT t_lastCreation = S_OK;

// A COM object counted the usual way; the site's helpers hold only the host's handle, so a
// control that keeps them longer than the host never reaches freed memory.
template <class Interface>
class Counted : public Interface {
 public:
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The count is kept in a local, since the member is gone once the object deletes itself.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  virtual ~Counted() = default;

 protected:
  // Shared QueryInterface body: it knows IUnknown and the one interface the derived class names. A
  // failed query still clears the output pointer, as COM callers expect.
  HRESULT Answer(REFIID riid, REFIID own, void** object) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == own) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  // Starts at one, so whoever creates the object owns a reference and must release it.
  std::atomic<ULONG> refs_{1};
};

// The least a control needs from its container: saving and showing are accepted without any
// action, and there is no moniker, container or layout negotiation to offer.
class ClientSite final : public Counted<IOleClientSite> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    return Answer(riid, IID_IOleClientSite, object);
  }
  HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** moniker) override {
    if (moniker) *moniker = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** container) override {
    if (container) *container = nullptr;
    return E_NOINTERFACE;
  }
  HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
};

// Receives the control's events and hands them to the parent window of the host.
class EventSink final : public Counted<IDispatch> {
 public:
  EventSink(HWND host, const IID& events) : host_(host), events_(events) {}
  void Disconnect() { host_ = nullptr; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    // A control may ask the sink for its own events interface instead of IDispatch. Both are
    // called through Invoke, so the same pointer serves for either.
    if (object && riid == events_) {
      *object = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return Answer(riid, IID_IDispatch, object);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info) *info = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                   UINT*) override {
    if (result) VariantInit(result);
    // A control may hold the sink after the host is gone. Disconnect clears the handle, and
    // IsWindow covers a window destroyed before that.
    if (!host_ || !::IsWindow(host_)) return S_OK;
    // Only a parent that already has a permanent CWnd object can own an event sink map; for any
    // other parent the event is dropped.
    CWnd* parent = CWnd::FromHandlePermanent(::GetParent(host_));
    if (!parent) return S_OK;
    // A handler that throws must not unwind into the control.
    try {
      // The host's control id together with the event's DISPID selects the handler. The control
      // gets S_OK whether or not one was found.
      AfxDispatchControlEvent(parent, static_cast<UINT>(::GetDlgCtrlID(host_)), id, params);
    } catch (...) {
    }
    return S_OK;
  }

 private:
  HWND host_;
  IID events_;
};

// State of one host window, stored in its GWLP_USERDATA from WM_CREATE to WM_NCDESTROY. The
// interface pointers are owned references, released in Destroy; host and window are plain handles.
struct ControlSite {
  HWND host = nullptr;
  IUnknown* control = nullptr;
  IOleObject* ole = nullptr;
  IDispatch* dispatch = nullptr;
  HWND window = nullptr;
  ClientSite* clientSite = nullptr;
  EventSink* sink = nullptr;
  IConnectionPoint* point = nullptr;
  DWORD cookie = 0;

  HRESULT Create(const std::string& name);
  void ConnectEvents();
  void Destroy();
};

// A name starting with a brace is read as a class id in text form, anything else as a ProgID.
HRESULT ClassOf(const std::string& name, CLSID* clsid) {
  std::u16string wide = winlayer::Utf8ToUtf16(name);
  if (!name.empty() && name[0] == '{') return CLSIDFromString(wide.c_str(), clsid);
  return CLSIDFromProgID(wide.c_str(), clsid);
}

// Fails only when the class cannot be resolved or created. The later steps are optional: a control
// without IDispatch, IOleObject or events leaves those members null, and the functions that use
// them check for that.
HRESULT ControlSite::Create(const std::string& name) {
  CLSID clsid = {};
  HRESULT hr = ClassOf(name, &clsid);
  if (FAILED(hr)) return hr;
  hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, reinterpret_cast<void**>(&control));
  if (FAILED(hr)) return hr;
  control->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  if (SUCCEEDED(control->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)))) {
    clientSite = new (std::nothrow) ClientSite();
    // The site has to be set before activation, because the control turns to it while it
    // activates.
    ole->SetClientSite(clientSite);
    RECT client = {};
    ::GetClientRect(host, &client);
    ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, clientSite, 0, host, &client);
    IOleWindow* oleWindow = nullptr;
    if (SUCCEEDED(control->QueryInterface(IID_IOleWindow, reinterpret_cast<void**>(&oleWindow)))) {
      // Remembered so that HostProc can pass size and focus on to the control's own window.
      oleWindow->GetWindow(&window);
      oleWindow->Release();
    }
  }
  // Connected last, so events fired during activation do not reach the parent.
  ConnectEvents();
  return S_OK;
}

// The events interface is the one the control names, or else plain IDispatch.
void ControlSite::ConnectEvents() {
  IConnectionPointContainer* container = nullptr;
  if (FAILED(control->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container)))) return;
  IID events = IID_IDispatch;
  IProvideClassInfo2* info = nullptr;
  if (SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)))) {
    GUID named = {};
    if (SUCCEEDED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &named))) events = named;
    info->Release();
  }
  if (SUCCEEDED(container->FindConnectionPoint(events, &point))) {
    sink = new (std::nothrow) EventSink(host, events);
    // Without a connection the point is dropped, so Destroy does not call Unadvise with a cookie
    // that was never given. A sink that was created stays until Destroy releases it.
    if (!sink || FAILED(point->Advise(sink, &cookie))) {
      point->Release();
      point = nullptr;
    }
  }
  container->Release();
}

// Runs after a failed Create and again at WM_NCDESTROY, so each released pointer is set to null.
// The sink is cut off first, which keeps events fired while closing away from the parent.
void ControlSite::Destroy() {
  if (sink) sink->Disconnect();
  if (point) {
    point->Unadvise(cookie);
    point->Release();
    point = nullptr;
  }
  if (ole) {
    ole->Close(OLECLOSE_NOSAVE);
    // Makes the control give up its reference to the site before the host releases its own.
    ole->SetClientSite(nullptr);
    ole->Release();
    ole = nullptr;
  }
  if (dispatch) dispatch->Release();
  if (control) control->Release();
  if (sink) sink->Release();
  if (clientSite) clientSite->Release();
  dispatch = nullptr;
  control = nullptr;
  sink = nullptr;
  clientSite = nullptr;
  window = nullptr;
}

// The class is checked first, because on any other window the user data does not point to a
// ControlSite.
ControlSite* SiteOf(HWND host) {
  if (!winlayer::IsOleControlHost(host)) return nullptr;
  return reinterpret_cast<ControlSite*>(::GetWindowLongPtrA(host, GWLP_USERDATA));
}

// Owns the ControlSite through the window's user data. Messages before WM_CREATE, and those after
// WM_NCDESTROY has cleared the pointer, find null and must cope with it.
LRESULT CALLBACK HostProc(HWND host, UINT message, WPARAM wParam, LPARAM lParam) {
  ControlSite* site = reinterpret_cast<ControlSite*>(::GetWindowLongPtrA(host, GWLP_USERDATA));
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      site = new (std::nothrow) ControlSite();
      if (!site) {
        t_lastCreation = E_OUTOFMEMORY;
        return 0;
      }
      site->host = host;
      ::SetWindowLongPtrA(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(site));
      // A control that cannot be made leaves an empty host: every call on it answers nothing.
      t_lastCreation = site->Create(create && create->lpszName ? create->lpszName : "");
      // Returning 0 lets the window be created even so; CWnd::CreateControl then sees that no
      // control is hosted and destroys it.
      if (FAILED(t_lastCreation)) site->Destroy();
      return 0;
    }
    case WM_SIZE:
      // The control fills the host's whole client area, whose new width and height are the low and
      // high words of lParam.
      if (site && site->window) ::MoveWindow(site->window, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (site && site->window) ::SetFocus(site->window);
      return 0;
    case WM_ERASEBKGND:
      // The control covers the client area, so erasing beneath it would only cause flicker.
      return site && site->window ? 1 : ::DefWindowProcA(host, message, wParam, lParam);
    case WM_NCDESTROY:
      ::SetWindowLongPtrA(host, GWLP_USERDATA, 0);
      // The user data is already zero here, so a message that arrives while the control closes
      // cannot reach the site being deleted.
      if (site) {
        site->Destroy();
        delete site;
      }
      return ::DefWindowProcA(host, message, wParam, lParam);
    default:
      return ::DefWindowProcA(host, message, wParam, lParam);
  }
}

}  // namespace

namespace winlayer {

// The class is registered on the first call; later calls return the remembered result, even if it
// was a failure.
bool RegisterOleControlHost() {
  static const bool registered = [] {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = &HostProc;
    wc.lpszClassName = kOleControlHostClass;
    return ::RegisterClassA(&wc) != 0;
  }();
  return registered;
}

bool IsOleControlHost(HWND window) {
  char name[64] = {};
  return window && ::GetClassNameA(window, name, sizeof name) > 0 && std::string(name) == kOleControlHostClass;
}

// The returned pointer carries a reference of its own that the caller must release, so it stays
// valid if the host is destroyed meanwhile. Null means no host, no control or no IDispatch.
IDispatch* HostedControlDispatch(HWND host) {
  ControlSite* site = SiteOf(host);
  if (!site || !site->dispatch) return nullptr;
  site->dispatch->AddRef();
  return site->dispatch;
}

IUnknown* HostedControlUnknown(HWND host) {
  ControlSite* site = SiteOf(host);
  if (!site || !site->control) return nullptr;
  site->control->AddRef();
  return site->control;
}

// A plain handle with nothing to release; null also when the control has no window of its own.
HWND HostedControlWindow(HWND host) {
  ControlSite* site = SiteOf(host);
  return site ? site->window : nullptr;
}

HRESULT LastControlCreationResult() { return t_lastCreation; }

}  // namespace winlayer
