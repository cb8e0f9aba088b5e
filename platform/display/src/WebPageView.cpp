// The browser stand-in's pages on the screen, through WebKitGTK: the view shows the text the
// stand-in loaded, with its cookies for the page's own requests, and hands every navigation the
// page's own document asks for (links, scripts, forms with their fields) back to the stand-in's
// before-navigate path.
#include <string>

#include <webkit2/webkit2.h>

#include "winlayer/Browser.h"
#include "winlayer/Display.h"

namespace winlayer {
namespace {

// Frames load nothing of their own: WebKit cannot say which frame a navigation is for, and the
// stand-in shows top-level documents only, so a frame can neither send a command address nor
// take the page's place. A page's own policy can only narrow this further.
constexpr char kViewPolicy[] = "frame-src 'none'";

// The document's forms say what they send before WebKit follows them (it hands no body over):
// the fields of every submission, in the order a browser sends them.
constexpr char kFormHandler[] = "quintaraForm";
constexpr char kFormScript[] = R"JS((function () {
  if (window !== window.top) return;
  function report(form, submitter) {
    try {
      var method = (submitter && submitter.hasAttribute('formmethod') ? submitter.getAttribute('formmethod')
                                                                       : form.getAttribute('method')) || 'get';
      var data;
      try { data = submitter ? new FormData(form, submitter) : new FormData(form); }
      catch (e) { data = new FormData(form); if (submitter && submitter.name) data.append(submitter.name, submitter.value); }
      var fields = [];
      data.forEach(function (value, name) { fields.push([name, typeof value === 'string' ? value : (value && value.name) || '']); });
      window.webkit.messageHandlers.quintaraForm.postMessage([method.toLowerCase(), fields]);
    } catch (e) {}
  }
  window.addEventListener('submit', function (e) { report(e.target, e.submitter); }, true);
  var submit = HTMLFormElement.prototype.submit;
  HTMLFormElement.prototype.submit = function () { report(this, null); return submit.apply(this, arguments); };
})();)JS";

std::string StringOf(JSCValue* value) {
  if (!value || !jsc_value_is_string(value)) return {};
  char* text = jsc_value_to_string(value);
  std::string out = text ? text : "";
  g_free(text);
  return out;
}

JSCValue* Item(JSCValue* array, unsigned index) {
  return jsc_value_is_array(array) ? jsc_value_object_get_property_at_index(array, index) : nullptr;
}

unsigned LengthOf(JSCValue* array) {
  if (!jsc_value_is_array(array)) return 0;
  JSCValue* length = jsc_value_object_get_property(array, "length");
  unsigned n = length && jsc_value_is_number(length) ? static_cast<unsigned>(jsc_value_to_int32(length)) : 0;
  if (length) g_object_unref(length);
  return n;
}

class WebPageView : public browser::PageView {
 public:
  WebPageView(HWND window, browser::WantNavigate want) : window_(window), want_(std::move(want)) {
    content_ = webkit_user_content_manager_new();
    WebKitUserScript* script = webkit_user_script_new(kFormScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
    g_signal_connect(content_, "script-message-received::quintaraForm", G_CALLBACK(OnFormReported), this);
    webkit_user_content_manager_register_script_message_handler(content_, kFormHandler);
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content_,
                                         "default-content-security-policy", kViewPolicy, nullptr));
    g_object_ref_sink(view_);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    if (DisplayBackend* display = CurrentDisplay()) display->AttachNativeView(window_, view_);
  }

  ~WebPageView() override {
    g_signal_handlers_disconnect_by_data(view_, this);
    g_signal_handlers_disconnect_by_data(content_, this);
    webkit_user_content_manager_unregister_script_message_handler(content_, kFormHandler);
    if (DisplayBackend* display = CurrentDisplay()) display->DetachNativeView(window_);
    g_object_unref(view_);
    g_object_unref(content_);
  }

  void Show(const std::string& url, const std::string& html, const std::string& cookieHeader) override {
    AddCookies(url, cookieHeader);
    shown_ = url;
    showing_ = true;
    form_ = Form();
    webkit_web_view_load_html(view_, html.c_str(), url.c_str());
  }

 private:
  struct Form {
    bool reported = false;
    bool post = false;
    browser::FormFields fields;
  };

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

  // A form of the page is about to be sent: its method and fields, kept for the navigation
  // WebKit asks about next.
  static void OnFormReported(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer data) {
    auto* self = static_cast<WebPageView*>(data);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    JSCValue* message = webkit_javascript_result_get_js_value(result);
    G_GNUC_END_IGNORE_DEPRECATIONS
    Form form;
    form.reported = true;
    JSCValue* method = Item(message, 0);
    JSCValue* fields = Item(message, 1);
    form.post = StringOf(method) == "post";
    for (unsigned i = 0, n = LengthOf(fields); i < n; ++i) {
      JSCValue* pair = Item(fields, i);
      JSCValue* name = Item(pair, 0);
      JSCValue* value = Item(pair, 1);
      form.fields.emplace_back(StringOf(name), StringOf(value));
      for (JSCValue* v : {name, value, pair})
        if (v) g_object_unref(v);
    }
    for (JSCValue* v : {method, fields})
      if (v) g_object_unref(v);
    self->form_ = form;
  }

  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer data) {
    auto* self = static_cast<WebPageView*>(data);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      return FALSE;
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* target = webkit_uri_request_get_uri(request);
    std::string url = target ? target : "";
    const char* method = webkit_uri_request_get_http_method(request);
    bool posted = method && g_ascii_strcasecmp(method, "POST") == 0;
    // The document the stand-in handed over is shown (with the empty documents of its frames);
    // anything else goes back to the stand-in, a form sent to the page's own address too.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && !posted &&
        ((self->showing_ && url == self->shown_) || url.rfind("about:", 0) == 0 || url.rfind("data:", 0) == 0)) {
      if (url == self->shown_) self->showing_ = false;
      webkit_policy_decision_use(decision);
      return TRUE;
    }
    webkit_policy_decision_ignore(decision);
    if (url.empty()) return TRUE;
    browser::PageWanted wanted;
    wanted.url = url;
    bool submitted = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED;
    Form form = self->form_;
    if (posted || (submitted && form.reported)) self->form_ = Form();
    if (posted) {
      // A post whose fields the document did not report cannot be sent as it was: it is dropped.
      if (!form.reported || !form.post) return TRUE;
      wanted.post = true;
      wanted.fields = form.fields;
    } else if (submitted && form.reported && !form.post) {
      // A form's get is encoded in the page's charset by the stand-in, as a browser does.
      wanted.form = true;
      wanted.fields = form.fields;
    }
    browser::WantNavigate want = self->want_;
    want(wanted);
    return TRUE;
  }

  HWND window_;
  browser::WantNavigate want_;
  WebKitUserContentManager* content_ = nullptr;
  WebKitWebView* view_ = nullptr;
  std::string shown_;
  bool showing_ = false;  // the document handed over is still to be loaded
  Form form_;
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
