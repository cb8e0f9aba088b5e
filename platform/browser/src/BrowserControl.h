// The browser control of a CDHtmlDialog: a child window over the dialog's client area that
// loads pages on a worker thread and reports them back to the dialog on its own thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BrowserInternal.h"
#include "afxdhtml.h"
#include "winlayer/Browser.h"

namespace winlayer {
namespace browser {

class BrowserControl : public IWebBrowser2 {
 public:
  explicit BrowserControl(CDHtmlDialog* host);
  BrowserControl(const BrowserControl&) = delete;
  BrowserControl& operator=(const BrowserControl&) = delete;

  bool CreateIn(HWND parent);
  HWND Window() const { return m_window; }
  // The host is going away: no more events reach it; the window goes.
  void Detach();
  // A navigation: the host's before-navigate event first, then the load unless cancelled.
  void Navigate(const std::string& url);
  void Navigate(const PageRequest& request);
  // What the page on a screen asks for: an address, or a form post whose fields are encoded in
  // the page's charset.
  void Wanted(const PageWanted& wanted);
  // A frame's navigation: the host hears of it with the frame's dispatch; no page loads.
  void NavigateFrame(const std::string& url);
  const PageState& State() const { return m_state; }
  void Paint();
  void OnLoaded(WPARAM sequence, LoadedPage* page);

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;
  HRESULT STDMETHODCALLTYPE Refresh() override;
  HRESULT STDMETHODCALLTYPE Stop() override;
  HRESULT STDMETHODCALLTYPE GoBack() override;

 private:
  virtual ~BrowserControl();
  void StartLoad(const PageRequest& request);
  void Work();
  void MakeViewWhenShown();

  CDHtmlDialog* m_host;
  HWND m_window = nullptr;
  ULONG m_refs = 1;
  PageState m_state;
  std::vector<std::string> m_history;

  std::mutex m_lock;
  std::condition_variable m_wake;
  PageRequest m_pending;
  WPARAM m_sequence = 0;  // of the newest load; older results are dropped
  bool m_hasJob = false;
  std::atomic_bool m_stopping{false};
  std::thread m_worker;
  // The dispatch a frame of the page navigates with: never the browser's own.
  class FrameDispatch : public IDispatch {
   public:
    explicit FrameDispatch(BrowserControl* browser) : m_browser(browser) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override;
    ULONG STDMETHODCALLTYPE AddRef() override { return m_browser->AddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return m_browser->Release(); }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
      return E_NOTIMPL;
    }

   private:
    BrowserControl* m_browser;
  };
  FrameDispatch m_frame{this};
  std::unique_ptr<PageView> m_view;  // the page on a screen, once it has been shown there
  bool m_viewRefused = false;        // the factory made none (no display)
};

PageViewFactory CurrentPageViewFactory();

// The control behind a page dialog's window or its browser window, or null.
BrowserControl* ControlOf(HWND pageWindow);

}  // namespace browser
}  // namespace winlayer
