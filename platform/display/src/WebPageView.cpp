// The browser stand-in's pages on the screen, through WebKitGTK: the view shows the text the
// stand-in loaded, with its cookies for the page's own requests, and hands every navigation the
// page asks for (links, scripts, forms) back to the stand-in's before-navigate path.
#include <string>

#include <webkit2/webkit2.h>

#include "winlayer/Browser.h"
#include "winlayer/Display.h"

namespace winlayer {
namespace {

class WebPageView : public browser::PageView {
 public:
  WebPageView(HWND window, browser::WantNavigate want) : window_(window), want_(std::move(want)) {
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new());
    g_object_ref_sink(view_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    if (DisplayBackend* display = CurrentDisplay()) display->AttachNativeView(window_, view_);
  }

  ~WebPageView() override {
    g_signal_handlers_disconnect_by_data(view_, this);
    if (DisplayBackend* display = CurrentDisplay()) display->DetachNativeView(window_);
    g_object_unref(view_);
  }

  void Show(const std::string& url, const std::string& html, const std::string& cookieHeader) override {
    AddCookies(url, cookieHeader);
    shown_ = url;
    webkit_web_view_load_html(view_, html.c_str(), url.c_str());
  }

 private:
  void AddCookies(const std::string& url, const std::string& header) {
    GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!uri) return;
    const char* host = g_uri_get_host(uri);
    WebKitCookieManager* cookies =
        webkit_web_context_get_cookie_manager(webkit_web_view_get_context(view_));
    size_t start = 0;
    while (host && start < header.size()) {
      size_t end = header.find(';', start);
      std::string pair = header.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? header.size() : end + 1;
      while (!pair.empty() && pair.front() == ' ') pair.erase(0, 1);
      size_t equals = pair.find('=');
      if (equals == std::string::npos || equals == 0) continue;
      SoupCookie* cookie = soup_cookie_new(pair.substr(0, equals).c_str(), pair.substr(equals + 1).c_str(), host, "/", -1);
      webkit_cookie_manager_add_cookie(cookies, cookie, nullptr, nullptr, nullptr);
      soup_cookie_free(cookie);
    }
    g_uri_unref(uri);
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<WebPageView*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    std::string url = target ? target : "";
    // The document the stand-in handed over is shown; anything else goes back to the stand-in.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (url == self->shown_ || url.rfind("about:", 0) == 0 || url.rfind("data:", 0) == 0)) {
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (!url.empty()) {
      browser::WantNavigate want = self->want_;
      want(url);
    }
    return TRUE;
  }

  HWND window_;
  browser::WantNavigate want_;
  WebKitWebView* view_ = nullptr;
  std::string shown_;
};

struct WebViewStart {
  WebViewStart() {
    // Asked at each page window's creation: headless there is no display, and pages are only loaded.
    browser::SetPageViewFactory([](HWND window, browser::WantNavigate want) -> std::unique_ptr<browser::PageView> {
      if (!CurrentDisplay() || !CurrentDisplay()->IsDisplayThread()) return nullptr;
      return std::make_unique<WebPageView>(window, std::move(want));
    });
  }
};
WebViewStart g_webViewStart;

}  // namespace
}  // namespace winlayer
