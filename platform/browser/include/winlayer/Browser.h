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

// A navigation as the browser starts it: the address, and for a form post the body (in the
// page's charset, as the form encoded it) and its header lines.
struct PageRequest {
  std::string url;
  bool post = false;
  std::string postData;
  std::string headers;
};

// Name and value pairs of a form, in UTF-8.
using FormFields = std::vector<std::pair<std::string, std::string>>;
// A form's fields as application/x-www-form-urlencoded text in the charset ("UTF-8",
// "GB18030", ...): what a page's form posts or puts after the '?' of a get.
std::string EncodeFormFields(const FormFields& fields, const std::string& charset);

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
  std::string charset = "UTF-8";  // the charset the page came in, which its forms encode in
  PageRequest request;   // the navigation that brought the page (a post with its body)
};
bool GetPageState(HWND pageWindow, PageState* state);
// The page's links (href values as written) and element ids, in document order.
std::vector<std::string> PageLinks(HWND pageWindow);
// Follows a link of the page as a click would: resolved against the page's address, through
// the before-navigate path. False when the page has no such link.
bool ClickLink(HWND pageWindow, const std::string& href);
// Runs the page's event-map entry for the element (dispid -600 is a click). False when none.
bool FireElementEvent(HWND pageWindow, const std::string& elementId, long dispid = -600);
// Submits the page's form with that id as its submit button would: the fields the form holds
// (text, hidden, checked boxes, selected options, text areas), with the values given put in or
// added, to its action by its method, through the before-navigate path. False when no such form.
bool SubmitForm(HWND pageWindow, const std::string& formId, const FormFields& values = {});
// A frame of the page navigating, as the browser reports it: the before-navigate event with a
// frame's dispatch instead of the browser's. The stand-in shows no frames, so nothing loads.
bool NavigateFrame(HWND pageWindow, const std::string& url);

// HTML resources of the program, shown by dialogs built with an HTML resource id.
void RegisterHtmlResource(unsigned id, const std::string& html);

// A page shown on a screen by the display's web view. The stand-in still loads every page itself
// and keeps its text; the view shows that text, and whatever the page's own document asks to go
// to next (a link, a script, a form with its fields) comes back through wantNavigate, so it
// passes the same before-navigate path as a headless click.
class PageView {
 public:
  virtual ~PageView() = default;
  virtual void Show(const std::string& url, const std::string& html, const std::string& cookieHeader) = 0;
};
struct PageWanted {
  std::string url;
  bool post = false;   // a form post to url with these fields
  bool form = false;   // a form's get: these fields take the place of url's query
  FormFields fields;
};
using WantNavigate = std::function<void(const PageWanted& wanted)>;
using PageViewFactory = std::function<std::unique_ptr<PageView>(HWND browserWindow, WantNavigate wantNavigate)>;
// Installed by the display backend when it can show pages; headless there is none.
void SetPageViewFactory(PageViewFactory factory);

}  // namespace browser
}  // namespace winlayer
