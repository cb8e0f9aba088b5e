// Loading a page's text, and the few things the stand-in reads out of it.
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <regex>
#include <sstream>

#include "BrowserInternal.h"
#include "PathMap.h"
#include "winlayer/Browser.h"

namespace winlayer {
namespace browser {
namespace {

// A larger HTTP page fails as too large, while a local file is cut at this size.
constexpr size_t kMaxPageBytes = 8 * 1024 * 1024;
constexpr long kConnectTimeoutMs = 5000;
// Covers the whole transfer, connecting and redirects included.
constexpr long kPageTimeoutMs = 20000;

// Created on first use and never freed, so it still works while static objects are destroyed at
// exit.
std::mutex& ResourceMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Callers must hold ResourceMutex for as long as they use the map or an entry in it.
std::map<unsigned, std::string>& HtmlResources() {
  static auto* resources = new std::map<unsigned, std::string>;
  return *resources;
}

// The browser's own texts for a page that could not be shown.
constexpr char kFailureTitle[] = "无法显示网页";
constexpr char kFailureHeading[] = "无法显示此网页";
constexpr char kFailureAddress[] = "地址：";
constexpr char kFailureReason[] = "原因：";
constexpr char kFailureAdvice[] =
    "请检查网络连接，确认服务器正在运行、地址没有错误，然后刷新网页重试。";
constexpr char kNoServerText[] = "无法连接到服务器 ";
constexpr char kRefusedText[] = "（服务器没有运行，或拒绝了连接）";
constexpr char kUnknownHostText[] = "找不到服务器 ";
constexpr char kTimeoutText[] = "服务器在规定的时间内没有响应";
constexpr char kTooLargeText[] = "网页太大，无法显示";
constexpr char kSecureText[] = "无法建立安全连接";
constexpr char kServerErrorText[] = "服务器返回了错误（HTTP ";
constexpr char kNoFileText[] = "找不到该文件";
constexpr char kBadAddressText[] = "不支持此类地址";
constexpr char kReadFailedText[] = "网页没有读完（";

// Turns curl's result into the text shown to the user. A write error is what curl reports when
// OnBody refuses data, so the flag is needed to recognise an oversized page; cases that break out
// get the general text with curl's own message.
std::string ReasonOf(CURLcode result, bool tooLarge, const std::string& host) {
  switch (result) {
    case CURLE_COULDNT_CONNECT: return kNoServerText + host + kRefusedText;
    case CURLE_COULDNT_RESOLVE_HOST: return kUnknownHostText + host;
    case CURLE_OPERATION_TIMEDOUT: return kTimeoutText;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT: return kBadAddressText;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION: return kSecureText;
    case CURLE_WRITE_ERROR:
      if (tooLarge) return kTooLargeText;
      break;
    default: break;
  }
  return kReadFailedText + std::string(curl_easy_strerror(result)) + "）";
}

// Works on one character at a time, so the ampersands it writes are not escaped again.
std::string EscapeHtml(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

// What the curl callbacks share during one request. It lives on the stack of LoadOverHttp, so it
// is valid only until curl_easy_perform returns. The address is the one first asked for, not one
// reached by a redirect.
struct Transfer {
  const std::atomic_bool* stop = nullptr;
  std::string url;
  std::string body;
  std::string contentType;
  bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  // Tested before the append, so the body never grows past the limit. Returning 0 for a chunk that
  // holds data makes curl stop with CURLE_WRITE_ERROR.
  if (transfer->body.size() + bytes > kMaxPageBytes) {
    transfer->tooLarge = true;
    return 0;
  }
  transfer->body.append(data, bytes);
  return bytes;
}

bool StartsWithNoCase(const std::string& text, const std::string& lead);

// Curl calls this once per header line, without a terminating zero, hence the string built by
// length. Lines of redirect responses come here too, so a later content type replaces an earlier
// one.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string line(data, size * count);
  static const char kSetCookie[] = "set-cookie:";
  // The size less one leaves out the terminating zero: 11 characters for this name. A line with
  // nothing after the colon is passed over.
  if (line.size() > sizeof(kSetCookie) - 1) {
    std::string head = line.substr(0, sizeof(kSetCookie) - 1);
    std::transform(head.begin(), head.end(), head.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (head == kSetCookie) StoreSetCookieHeader(transfer->url, line.substr(sizeof(kSetCookie) - 1));
  }
  static const char kContentType[] = "content-type:";
  if (StartsWithNoCase(line, kContentType)) transfer->contentType = line.substr(sizeof(kContentType) - 1);
  // Any other count would make curl abort the transfer.
  return size * count;
}

// A nonzero result makes curl abort. Curl also calls this while no data arrives, which is how a
// stalled load notices the stop flag; without a flag the load runs to its end or its timeout.
int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  return transfer->stop && transfer->stop->load() ? 1 : 0;
}

LoadedPage LoadOverHttp(const PageRequest& request, const std::atomic_bool* stop) {
  const std::string& url = request.url;
  static std::once_flag curlReady;
  // Curl's global setup has to come before the first handle. Loads that start together wait here
  // until one of them has done it.
  std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_ALL); });
  LoadedPage page;
  page.url = url;
  CURL* curl = curl_easy_init();
  if (!curl) return page;
  Transfer transfer;
  transfer.stop = stop;
  transfer.url = url;
  std::string cookies = CookieHeaderFor(url);
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  // Keeps curl from using signals for its timeouts, which would disturb other threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may not lead out to another scheme, such as file.
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kPageTimeoutMs);
  curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
  if (!cookies.empty()) curl_easy_setopt(curl, CURLOPT_COOKIE, cookies.c_str());
  struct curl_slist* headers = nullptr;
  if (request.post) {
    // The body as the form encoded it; a redirect after the post is followed with a get.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.postData.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, request.postData.c_str());
    size_t start = 0;
    while (start < request.headers.size()) {
      // CR and LF each end a line. For "A: 1\r\n" the first pass takes "A: 1" and the second an
      // empty piece, which is dropped because it has no colon.
      size_t end = request.headers.find_first_of("\r\n", start);
      std::string line = request.headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? request.headers.size() : end + 1;
      if (line.find(':') != std::string::npos) headers = curl_slist_append(headers, line.c_str());
    }
    // Curl keeps the pointer without copying the list, so the list is freed only after the handle
    // is gone.
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  }
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // A closing page window must not wait for a slow server.
  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
  CURLcode result = curl_easy_perform(curl);
  // An HTTP error status still counts as CURLE_OK, so the status is judged separately below.
  if (result == CURLE_OK) {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    page.status = static_cast<int>(status);
    page.html = PageTextAsUtf8(transfer.body, transfer.contentType, &page.charset);
    // A server's own error page is shown as it is; an error without one gets the browser's.
    if (page.status >= 400 && page.html.find_first_not_of(" \t\r\n") == std::string::npos)
      page.error = kServerErrorText + std::to_string(page.status) + "）";
  } else if (!(stop && stop->load())) {
    // A load that was stopped on purpose gets no error text.
    page.error = ReasonOf(result, transfer.tooLarge, HostOf(url));
  }
  curl_easy_cleanup(curl);
  curl_slist_free_all(headers);
  return page;
}

LoadedPage LoadFile(const std::string& url, const std::string& windowsPath) {
  LoadedPage page;
  page.url = url;
  std::ifstream in(MapPath(windowsPath), std::ios::binary);
  if (!in) {
    page.error = kNoFileText;
    return page;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // With no content type to go by, a byte order mark or a meta element decides the charset, and
  // UTF-8 is the fallback.
  page.html = PageTextAsUtf8(text.str().substr(0, kMaxPageBytes), std::string(), &page.charset);
  // Lets a file page look like a successful HTTP one to whoever reads the status.
  page.status = 200;
  return page;
}

bool StartsWithNoCase(const std::string& text, const std::string& lead) {
  if (text.size() < lead.size()) return false;
  for (size_t i = 0; i < lead.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(lead[i]))) return false;
  return true;
}

// For "a%20b" the escape at index 1 gives a space and the scan resumes at index 4. A percent sign
// without two hex digits after it is kept as it is.
std::string PercentDecode(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      // The digit checks above keep std::stoi from throwing.
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// Reads quoted values only and leaves entities undecoded. A missing attribute and an empty one
// both give an empty string. The name goes into the pattern unescaped, so it must hold no regex
// characters.
std::string AttributeValue(const std::string& tag, const std::string& name) {
  std::regex pattern("\\b" + name + "\\s*=\\s*(\"([^\"]*)\"|'([^']*)')", std::regex::icase);
  std::smatch match;
  if (!std::regex_search(tag, match, pattern)) return {};
  return match[2].matched ? match[2].str() : match[3].str();
}

std::string DecodeEntities(std::string text) {
  // The ampersand comes last so that text is decoded only once: "&amp;lt;" ends as "&lt;" and not
  // as "<".
  static const std::pair<const char*, const char*> kEntities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}, {"&amp;", "&"}};
  for (const auto& [from, to] : kEntities) {
    size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
      text.replace(pos, std::strlen(from), to);
      // Steps past the replacement, so it is not decoded again in the same pass.
      pos += std::strlen(to);
    }
  }
  return text;
}

}  // namespace

void RegisterHtmlResource(unsigned id, const std::string& html) {
  std::lock_guard<std::mutex> guard(ResourceMutex());
  // Registering an id again replaces its text; pages already loaded keep their copy.
  HtmlResources()[id] = html;
}

// Picks the loader by the start of the address. Failures come back in the page's error text. Only
// the HTTP path uses the post data, the headers and the stop flag; the others look at the address
// alone.
LoadedPage LoadPage(const PageRequest& request, const std::atomic_bool* stop) {
  const std::string& url = request.url;
  if (StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://")) return LoadOverHttp(request, stop);
  if (StartsWithNoCase(url, "about:")) return LoadedPage{url, std::string(), 200};
  if (StartsWithNoCase(url, "res://")) {
    // Held until the text has been copied into the result, as another thread may be registering
    // the same id.
    std::lock_guard<std::mutex> guard(ResourceMutex());
    auto it = HtmlResources().find(static_cast<unsigned>(std::strtoul(url.c_str() + 6, nullptr, 10)));
    return it == HtmlResources().end() ? LoadedPage{url, std::string(), 0, kNoFileText} : LoadedPage{url, it->second, 200};
  }
  if (StartsWithNoCase(url, "file:")) {
    std::string path = PercentDecode(url.substr(5));
    while (path.size() > 1 && path[0] == '/' && (path[1] == '/' || (path.size() > 2 && path[2] == ':'))) path.erase(0, 1);
    return LoadFile(url, path);
  }
  // A Windows path: a drive letter or a UNC-less absolute path.
  if ((url.size() > 2 && std::isalpha(static_cast<unsigned char>(url[0])) && url[1] == ':') || (!url.empty() && url[0] == '\\'))
    return LoadFile(url, url);
  // An empty address ends here too.
  return LoadedPage{url, std::string(), 0, kBadAddressText};
}

// The address and the reason may hold markup characters, so both are escaped before they enter the
// page. The title element is there for TitleOf to find, as in a loaded page.
std::string FailurePage(const std::string& url, const std::string& error) {
  return std::string("<!DOCTYPE html><html><head><meta charset=\"UTF-8\"><title>") + kFailureTitle +
         "</title><style>body{font:13px sans-serif;margin:24px;color:#222}h1{font-size:18px;color:#1d5098}"
         "p{margin:8px 0}.address{word-break:break-all}</style></head><body><h1>" +
         kFailureHeading + "</h1><p>" + kFailureReason + EscapeHtml(error) + "</p><p class=\"address\">" +
         kFailureAddress + EscapeHtml(url) + "</p><p>" + kFailureAdvice + "</p></body></html>";
}

std::string TitleOf(const std::string& html) {
  // The class [\s\S] lets a title run over several lines, and the lazy match stops at the first
  // closing tag.
  std::regex pattern("<title[^>]*>([\\s\\S]*?)</title>", std::regex::icase);
  std::smatch match;
  return std::regex_search(html, match, pattern) ? DecodeEntities(match[1].str()) : std::string();
}

// Links come in page order, duplicates included, and stay relative as written; a caller has to put
// them through ResolveUrl before loading.
std::vector<std::string> LinksOf(const std::string& html) {
  std::vector<std::string> links;
  // Quoted attribute values may hold '>' (a command address carries XML).
  std::regex pattern("<a\\b(?:[^>\"']|\"[^\"]*\"|'[^']*')*>", std::regex::icase);
  for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it) {
    std::string href = AttributeValue(it->str(), "href");
    if (!href.empty()) links.push_back(DecodeEntities(href));
  }
  return links;
}

// Finds the first tag whose id matches exactly, case included. Both outputs may be null and are
// left untouched when nothing matches. The tag name keeps the page's own case.
bool HasElement(const std::string& html, const std::string& id, std::string* tag, std::string* href) {
  std::regex pattern("<([a-zA-Z0-9]+)\\b(?:[^>\"']|\"[^\"]*\"|'[^']*')*>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), pattern); it != std::sregex_iterator(); ++it) {
    if (AttributeValue(it->str(), "id") != id) continue;
    if (tag) *tag = (*it)[1].str();
    if (href) *href = DecodeEntities(AttributeValue(it->str(), "href"));
    return true;
  }
  return false;
}

// Collects what the form would send as the page was delivered. Each output may be null, and none
// is touched when no form has the id.
bool FormOf(const std::string& html, const std::string& pageUrl, const std::string& formId, FormFields* fields,
            std::string* action, bool* post) {
  static const std::regex formPattern("<form\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>([\\s\\S]*?)</form>", std::regex::icase);
  for (auto it = std::sregex_iterator(html.begin(), html.end(), formPattern); it != std::sregex_iterator(); ++it) {
    std::string head = "<form " + (*it)[1].str() + ">";
    if (AttributeValue(head, "id") != formId) continue;
    std::string inner = (*it)[2].str();
    // A form without an action goes back to the page's own address, because ResolveUrl returns the
    // base for an empty reference.
    if (action) *action = ResolveUrl(pageUrl, DecodeEntities(AttributeValue(head, "action")));
    std::string method = AttributeValue(head, "method");
    std::transform(method.begin(), method.end(), method.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Any other method, or none, counts as a get.
    if (post) *post = method == "post";
    if (!fields) return true;
    fields->clear();
    // The closing part is optional because an input has no end tag; group 3 holds the content of a
    // textarea or select.
    static const std::regex control(
        "<(input|textarea|select)\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>(?:([\\s\\S]*?)</\\1>)?", std::regex::icase);
    for (auto c = std::sregex_iterator(inner.begin(), inner.end(), control); c != std::sregex_iterator(); ++c) {
      std::string kind = (*c)[1].str();
      std::transform(kind.begin(), kind.end(), kind.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
      std::string tag = "<" + kind + " " + (*c)[2].str() + ">";
      std::string name = DecodeEntities(AttributeValue(tag, "name"));
      if (name.empty()) continue;
      // Finds an attribute with or without a value. The rebuilt tag ends in '>', so the last
      // attribute has a terminator as well.
      auto has = [&](const char* attribute) {
        return std::regex_search(tag, std::regex(std::string("\\s") + attribute + "(\\s|=|>|/)", std::regex::icase));
      };
      if (has("disabled")) continue;
      if (kind == "input") {
        std::string type = AttributeValue(tag, "type");
        std::transform(type.begin(), type.end(), type.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        if (type == "submit" || type == "button" || type == "reset" || type == "image" || type == "file") continue;
        // An unchecked box sends nothing at all, not an empty value.
        if ((type == "checkbox" || type == "radio") && !has("checked")) continue;
        std::string value = DecodeEntities(AttributeValue(tag, "value"));
        // A checked box named "sold" with no value is sent as sold=on.
        if ((type == "checkbox" || type == "radio") && AttributeValue(tag, "value").empty()) value = "on";
        fields->emplace_back(name, value);
      } else if (kind == "textarea") {
        fields->emplace_back(name, DecodeEntities((*c)[3].str()));
      } else {
        std::string options = (*c)[3].str();
        static const std::regex option("<option\\b((?:[^>\"']|\"[^\"]*\"|'[^']*')*)>([^<]*)", std::regex::icase);
        std::string chosen, first;
        bool any = false, selected = false;
        for (auto o = std::sregex_iterator(options.begin(), options.end(), option); o != std::sregex_iterator(); ++o) {
          std::string optionTag = "<option " + (*o)[1].str() + ">";
          // Tests for the attribute itself, so that an explicit empty value stays empty; only an
          // option without one sends its label.
          std::string value = std::regex_search(optionTag, std::regex("\\svalue\\s*=", std::regex::icase))
                                  ? DecodeEntities(AttributeValue(optionTag, "value"))
                                  : DecodeEntities((*o)[2].str());
          if (!any) first = value;
          any = true;
          // The first selected option wins.
          if (!selected && std::regex_search(optionTag, std::regex("\\sselected(\\s|=|>)", std::regex::icase))) {
            chosen = value;
            selected = true;
          }
        }
        // With H01 and a selected H02 this sends H02; with neither selected, H01. A select without
        // options sends nothing.
        if (any) fields->emplace_back(name, selected ? chosen : first);
      }
    }
    return true;
  }
  return false;
}

std::string TextOf(const std::string& html) {
  // These go first, contents included, since stripping only their tags later would leave scripts
  // and styles in the text.
  std::string body = std::regex_replace(html, std::regex("<(script|style|title|head)[^>]*>[\\s\\S]*?</\\1>", std::regex::icase), "");
  // Must precede the general tag removal, or neighbouring paragraphs and rows would run together.
  body = std::regex_replace(body, std::regex("<(br|p|div|li|tr|h[1-6])\\b[^>]*>", std::regex::icase), "\n");
  body = std::regex_replace(body, std::regex("<[^>]*>"), "");
  body = std::regex_replace(body, std::regex("[ \\t\\r]+"), " ");
  body = std::regex_replace(body, std::regex("\\n\\s*\\n+"), "\n");
  size_t first = body.find_first_not_of(" \n");
  // Entities are decoded last, so that a decoded '<' is not taken for the start of a tag.
  return first == std::string::npos ? std::string() : DecodeEntities(body.substr(first));
}

std::string ResolveUrl(const std::string& base, const std::string& reference) {
  if (reference.empty()) return base;
  // A reference with a scheme of its own stands as it is.
  size_t colon = reference.find(':');
  size_t slash = reference.find('/');
  if (colon != std::string::npos && (slash == std::string::npos || colon < slash) && colon > 0) return reference;
  size_t schemeEnd = base.find("://");
  // A base such as a Windows path has no origin to build on, so the reference is returned
  // unchanged.
  if (schemeEnd == std::string::npos) return reference;
  size_t pathStart = base.find('/', schemeEnd + 3);
  std::string origin = pathStart == std::string::npos ? base : base.substr(0, pathStart);
  // Has to come before the single slash test, which would also match. Only the scheme and its
  // colon are taken from the base.
  if (reference.compare(0, 2, "//") == 0) return base.substr(0, schemeEnd + 1) + reference;
  if (reference[0] == '/') return origin + reference;
  std::string path = pathStart == std::string::npos ? "/" : base.substr(pathStart);
  // The query goes first, because a slash inside it would mislead the search for the last folder.
  path = path.substr(0, path.find_first_of("?#"));
  path = path.substr(0, path.rfind('/') + 1);
  std::string joined = path + reference;
  // Drop "." and ".." segments.
  std::vector<std::string> parts;
  std::string query;
  // Set aside so that dots and slashes in the query are not treated as path segments.
  size_t q = joined.find_first_of("?#");
  if (q != std::string::npos) {
    query = joined.substr(q);
    joined = joined.substr(0, q);
  }
  std::stringstream stream(joined);
  std::string part;
  while (std::getline(stream, part, '/')) {
    if (part == "..") {
      // "/a/b/../e.do" drops "b" and becomes "/a/e.do"; going above the root is ignored.
      if (!parts.empty()) parts.pop_back();
    } else if (part != "." && !part.empty()) {
      parts.push_back(part);
    }
  }
  std::string result = origin;
  for (const auto& p : parts) result += "/" + p;
  // Splitting loses a final slash, so it is put back here before the query.
  if (!joined.empty() && joined.back() == '/') result += "/";
  return result + query;
}

}  // namespace browser
}  // namespace winlayer
