// Inside the browser stand-in: the cookie store and the page loader.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "winlayer/Browser.h"

namespace winlayer {
namespace browser {

std::string HostOf(const std::string& url);
bool StoreCookie(const std::string& url, const std::string& name, const std::string& value);
void StoreSetCookieHeader(const std::string& url, const std::string& header);

struct LoadedPage {
  std::string url;
  std::string html;
  int status = 0;
  std::string error;  // why the page could not be read; empty when it was
  std::string charset = "UTF-8";  // the charset the page's bytes were read in
};

// The browser's own page for an address that could not be shown: what failed, the address, and
// what the operator can do (refresh tries the address again). Both texts are escaped.
std::string FailurePage(const std::string& url, const std::string& error);

// Reads a page: http(s) with libcurl and the stored cookies (cookies the reply sets are
// stored), file: URLs and Windows paths from the disk, about:blank and registered "res://N"
// resources from memory. Anything else reads as nothing (status 0).
// A form post goes to an http(s) address with its body and header lines; a redirect after it is
// followed with a get. A transfer under way ends early once *stop is set.
LoadedPage LoadPage(const PageRequest& request, const std::atomic_bool* stop = nullptr);

// The page as UTF-8 text: in the charset its Content-Type names, else the one a meta element in
// its first 1024 bytes names, else as UTF-8. *charset gets the charset read ("UTF-8" when none).
std::string PageTextAsUtf8(const std::string& bytes, const std::string& contentType, std::string* charset = nullptr);

// The fields of the page's form with that id, its action resolved against the page's address,
// and whether it posts. False when the page has no such form.
bool FormOf(const std::string& html, const std::string& pageUrl, const std::string& formId, FormFields* fields,
            std::string* action, bool* post);

// What a document holds for the stand-in's purposes.
std::string TitleOf(const std::string& html);
std::vector<std::string> LinksOf(const std::string& html);
std::string TextOf(const std::string& html);
bool HasElement(const std::string& html, const std::string& id, std::string* tag, std::string* href);

}  // namespace browser
}  // namespace winlayer
