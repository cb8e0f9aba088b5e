// The browser stand-in's side doors: what tests and the layer's own code use to look into a
// page window and to act on a page as an operator would.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "WinTypes.h"

namespace winlayer {
namespace browser {

// The cookie header for a URL's host ("" when none), and the whole store's reset for tests.
std::string CookieHeaderFor(const std::string& url);
void ClearCookies();

// A URL resolved against the base the way a page's link is.
std::string ResolveUrl(const std::string& base, const std::string& reference);

// A page dialog (a CDHtmlDialog window) or its browser window.
struct PageState {
  std::string url;       // the address of the document on display
  std::string html;      // its text as it came
  std::string title;
  int status = 0;        // HTTP status, 200 for local files, 0 when nothing could be read
  bool loading = false;  // a navigation is on its way
  unsigned documents = 0;  // document-complete events so far
  std::string error;     // why the address could not be shown (the browser's failure page is on
                         // display, refresh tries the address again); empty otherwise
};
bool GetPageState(HWND pageWindow, PageState* state);
// The page's links (href values as written) and element ids, in document order.
std::vector<std::string> PageLinks(HWND pageWindow);
// Follows a link of the page as a click would: resolved against the page's address, through
// the before-navigate path. False when the page has no such link.
bool ClickLink(HWND pageWindow, const std::string& href);
// Runs the page's event-map entry for the element (dispid -600 is a click). False when none.
bool FireElementEvent(HWND pageWindow, const std::string& elementId, long dispid = -600);

// HTML resources of the program, shown by dialogs built with an HTML resource id.
void RegisterHtmlResource(unsigned id, const std::string& html);

// A page shown on a screen by the display's web view. The stand-in still loads every page itself
// and keeps its text; the view shows that text, and whatever the page asks to go to next comes
// back through wantNavigate, so it passes the same before-navigate path as a headless click.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual void Show(const std::string& url, const std::string& html, const std::string& cookieHeader) = 0;
};
using WantNavigate = std::function<void(const std::string& url)>;
using PageViewFactory = std::function<std::unique_ptr<PageView>(HWND browserWindow, WantNavigate wantNavigate)>;
// Installed by the display backend when it can show pages; headless there is none.
void SetPageViewFactory(PageViewFactory factory);

}  // namespace browser
}  // namespace winlayer
