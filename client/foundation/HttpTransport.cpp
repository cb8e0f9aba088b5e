/*
 * Performs an HTTP POST with a fresh libcurl easy handle, driven through a multi handle so that a
 * cancel flag can end it. Perform resets the request, opens the file of a download, runs the
 * transfer, then collects the session cookie, the result and the status code before the handles
 * go. During the transfer the callbacks route body bytes to the file, to a list of compressed
 * chunks or straight into the response, depending on the download path and the content encoding
 * seen in the headers. Chunks are joined and inflated afterwards. The settings are shared under a
 * mutex, and each exchange works on its own copy.
 */
#include "HttpTransport.h"

#include <curl/curl.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "FoundationTexts.h"
#include "windows.h"

CCriticalSection g_httpLock;

namespace {

std::mutex g_settingsMutex;
HttpSettings g_settings;

// The stored content-encoding value keeps its line end, so IsGzipEncoded needs a prefix match;
// comparing whole strings would fail.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
  size_t length = strlen(prefix);
  return text.size() >= length && strncasecmp(text.c_str(), prefix, length) == 0;
}

// Content-coding values are case-insensitive.
bool IsGzipEncoded(const CHttpRequest& request) { return StartsWithNoCase(request.m_contentEncoding, kGzipEncoding); }

// The header line's name is exactly `name` (any case, as HTTP/2 sends it in lower case).
bool HeaderNameIs(const std::string& line, const char* name) {
  size_t separator = line.find(kHeaderNameSeparator);
  if (separator == std::string::npos) return false;
  std::string field = line.substr(0, separator);
  while (!field.empty() && (field.back() == ' ' || field.back() == '\t')) field.pop_back();
  // Comparing the lengths first rejects a longer name that merely begins with the wanted one.
  return field.size() == strlen(name) && strncasecmp(field.c_str(), name, field.size()) == 0;
}

// The trace never shows a cookie or a body.
void TraceLines(const char* prefix, const char* data, size_t size, bool textLines) {
  std::string block(data, size);
  size_t start = 0;
  while (start < block.size()) {
    size_t end = block.find('\n', start);
    if (end == std::string::npos) end = block.size();
    std::string line = block.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    if (line.empty()) continue;
    if (strcasestr(line.c_str(), "cookie")) {
      size_t colon = line.find(':');
      // A text line is replaced whole, since its wording may show the value anywhere. A header
      // line keeps its name: "Set-Cookie: a=b" becomes "Set-Cookie: [left out]".
      line = textLines || colon == std::string::npos ? "[cookie details left out]" : line.substr(0, colon) + ": [left out]";
    }
    fprintf(stderr, "%s %s\n", prefix, line.c_str());
  }
}

int TraceCallback(CURL*, curl_infotype type, char* data, size_t size, void*) {
  switch (type) {
    case CURLINFO_TEXT:
      TraceLines("*", data, size, true);
      break;
    case CURLINFO_HEADER_OUT:
      TraceLines(">", data, size, false);
      break;
    case CURLINFO_HEADER_IN:
      TraceLines("<", data, size, false);
      break;
    case CURLINFO_DATA_OUT:
    case CURLINFO_DATA_IN:
      fprintf(stderr, "%s [%zu bytes of body left out]\n", type == CURLINFO_DATA_OUT ? ">" : "<", size);
      break;
    default:
      break;
  }
  return 0;
}

// libcurl hands back the HEADERDATA pointer untyped, so SetOptions must pass exactly a
// CHttpRequest* there; the same holds for WRITEDATA below.
size_t HeaderTrampoline(char* data, size_t size, size_t count, void* request) {
  return HttpHeaderCallback(data, size, count, static_cast<CHttpRequest*>(request));
}

size_t WriteTrampoline(char* data, size_t size, size_t count, void* request) {
  return HttpWriteCallback(data, size, count, static_cast<CHttpRequest*>(request));
}

// Needs m_file already opened for a download, because the choice of encodings depends on it.
// libcurl does not copy the header list, so that must outlive the transfer.
void SetOptions(CURL* easy, CHttpRequest* request, curl_slist* headers, const HttpSettings& settings) {
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(easy, CURLOPT_URL, request->m_url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  if (settings.verbose) {
    curl_easy_setopt(easy, CURLOPT_DEBUGFUNCTION, TraceCallback);
    curl_easy_setopt(easy, CURLOPT_VERBOSE, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, HeaderTrampoline);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, request);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, WriteTrampoline);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, request);
  // Setting this option turns on libcurl's cookie engine, without which CaptureSessionCookie would
  // find no cookie list.
  curl_easy_setopt(easy, CURLOPT_COOKIEFILE, "");
  if (!request->m_cookie.empty()) curl_easy_setopt(easy, CURLOPT_COOKIE, request->m_cookie.c_str());
  if (!request->m_file) {
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, kAcceptEncodings);
    // libcurl would otherwise inflate the body itself and InflateBody would see plain text.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
  }
  curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request->m_body.size()));
  // libcurl keeps this pointer without copying the body, so m_body must stay unchanged until the
  // transfer ends. Setting it also makes the request a POST.
  curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request->m_body.c_str());
  // Worker threads: time-outs must not be signals.
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, settings.connectTimeoutMs);
  bool download = !request->m_downloadPath.empty();
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, download ? settings.downloadTimeoutMs : settings.requestTimeoutMs);
  if (download) {
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // libcurl takes whole seconds here, so milliseconds are rounded up: 1500 gives 2. The minimum
    // of 1 matters because 0 would switch the stall check off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, (settings.stallTimeoutMs + 999) / 1000));
  }
}

// Returns false when libcurl reports a failure that no further call can mend.
bool PerformOnce(CURLM* multi, int* running) {
  CURLMcode code;
  do {
    code = curl_multi_perform(multi, running);
  } while (code == CURLM_CALL_MULTI_PERFORM);
  return code == CURLM_OK;
}

// Returns when no transfer is running, on a multi error or on a cancel. A cancelled handle has no
// completion message, so Perform leaves m_transferComplete false.
void RunTransfer(CURLM* multi, const std::atomic<unsigned char>* cancel, const HttpSettings& settings) {
  int running = 0;
  if (!PerformOnce(multi, &running)) return;
  while (running != 0) {
    int active = 0;
    if (curl_multi_poll(multi, nullptr, 0, static_cast<int>(settings.pollIntervalMs), &active) != CURLM_OK) return;
    if (active == 0 && cancel && cancel->load()) return;
    // Also after a quiet pass: libcurl notices its time-outs only inside perform.
    if (!PerformOnce(multi, &running)) return;
  }
}

// libcurl's cookie list holds Netscape cookie-file lines: domain, subdomains, path, secure,
// expiry, name, value, separated by tabs.
void CaptureSessionCookie(CURL* easy, CHttpRequest* request) {
  curl_slist* cookies = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_COOKIELIST, &cookies) != CURLE_OK) return;
  for (curl_slist* line = cookies; line; line = line->next) {
    std::vector<std::string> fields;
    std::string text(line->data ? line->data : "");
    size_t start = 0;
    // Six tabs are split off and the rest of the line is the value, so a tab inside the value
    // survives. A line with fewer tabs is skipped.
    while (fields.size() < 6) {
      size_t tab = text.find(kCookieFieldSeparator, start);
      if (tab == std::string::npos) break;
      fields.push_back(text.substr(start, tab - start));
      start = tab + 1;
    }
    // When several lines match, the last one wins. The cookie sent through CURLOPT_COOKIE is not
    // in this list, so m_cookie keeps its old value if the server set none.
    if (fields.size() == 6 && fields[5] == kSessionCookieName) request->m_cookie = text.substr(start);
  }
  curl_slist_free_all(cookies);
}

void InflateChunks(CHttpRequest* request) {
  size_t total = 0;
  for (const HttpChunk& chunk : request->m_chunks) total += static_cast<size_t>(chunk.length);
  std::unique_ptr<unsigned char[]> joined(new unsigned char[total + 1]);
  size_t at = 0;
  for (const HttpChunk& chunk : request->m_chunks) {
    memcpy(joined.get() + at, chunk.data, static_cast<size_t>(chunk.length));
    at += static_cast<size_t>(chunk.length);
  }
  // The joined copy holds all the bytes by now, so the chunks are released before the large output
  // buffer is allocated.
  request->FreeChunks();
  std::unique_ptr<unsigned char[]> out(new unsigned char[kMaxInflatedBody]);
  unsigned long outLength = kMaxInflatedBody;
  request->m_response.clear();
  // A body that fails to inflate leaves the response empty, not partly filled.
  if (InflateBody(joined.get(), static_cast<unsigned long>(total), out.get(), &outLength) != 0) return;
  // The text ends at the first NUL: with 10 bytes inflated and a NUL at index 4, the response gets
  // 4 bytes.
  const void* nul = memchr(out.get(), 0, outLength);
  size_t length = nul ? static_cast<size_t>(static_cast<const unsigned char*>(nul) - out.get()) : outLength;
  request->m_response.assign(reinterpret_cast<const char*>(out.get()), length);
}

}  // namespace

void SetHttpSettings(const HttpSettings& settings) {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  g_settings = settings;
}

HttpSettings GetHttpSettings() {
  std::lock_guard<std::mutex> lock(g_settingsMutex);
  return g_settings;
}

void CHttpTransport::Perform(CHttpRequest* request, const std::atomic<unsigned char>* cancel) {
  // The request is reused for every exchange: nothing of the previous reply may carry over.
  request->ClearResponse();
  request->m_contentEncoding.clear();
  request->FreeChunks();
  if (request->m_file) fclose(request->m_file);
  request->m_file = nullptr;
  request->m_responseCode = 0;
  request->m_transferComplete = false;
  request->m_writeFailed = false;
  m_pRequest = request;
  m_pCancel = cancel;
  HttpSettings settings = GetHttpSettings();

  if (!request->m_downloadPath.empty()) {
    MakeParentDirectory(request->m_downloadPath);
    request->m_file = winlayer::OpenFile(request->m_downloadPath, "wb");
  }

  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  // If either handle could not be created, nothing is sent and the request keeps its reset state:
  // empty response, status code 0, transfer not complete.
  if (easy && multi) {
    curl_slist* headers = curl_slist_append(nullptr, kExtraHeaderLine);
    SetOptions(easy, request, headers, settings);
    if (curl_multi_add_handle(multi, easy) == CURLM_OK) {
      RunTransfer(multi, cancel, settings);
      CaptureSessionCookie(easy, request);
      int left = 0;
      // The result has to be read before the handle is removed, since removal discards its pending
      // messages.
      while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy)
          request->m_transferComplete = message->data.result == CURLE_OK;
      }
      curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &request->m_responseCode);
      curl_multi_remove_handle(multi, easy);
    }
    curl_slist_free_all(headers);
  }
  if (multi) curl_multi_cleanup(multi);
  if (easy) curl_easy_cleanup(easy);
  // fclose writes out what is still buffered, so a full disk may show up only here, after libcurl
  // has already reported success.
  if (request->m_file && fclose(request->m_file) != 0) request->m_transferComplete = false;
  request->m_file = nullptr;
  if (!request->m_downloadPath.empty() && request->m_writeFailed) request->m_transferComplete = false;

  if (request->m_downloadPath.empty() && IsGzipEncoded(*request)) InflateChunks(request);
  request->FreeChunks();
}

size_t HttpHeaderCallback(char* data, size_t size, size_t count, CHttpRequest* request) {
  size_t length = size * count;
  std::string line(data, length);
  // A new status line starts the headers of another response (an interim one came first).
  if (line.compare(0, 5, "HTTP/") == 0) request->m_contentEncoding.clear();
  if (!HeaderNameIs(line, kContentEncodingHeader)) return length;
  // The separator is certain to be found, as HeaderNameIs has just matched on it.
  // "Content-Encoding: gzip" yields "gzip" plus the line end; a value of blanks alone yields an
  // empty string or the bare line end.
  size_t value = line.find_first_not_of(" \t", line.find(kHeaderNameSeparator) + 1);
  request->m_contentEncoding = value == std::string::npos ? std::string() : line.substr(value);
  return length;
}

size_t HttpWriteCallback(char* data, size_t size, size_t count, CHttpRequest* request) {
  size_t length = size * count;
  if (!request->m_downloadPath.empty()) {
    // A file that did not open counts as a failed write once bytes arrive. The full length is
    // returned even so, because a smaller count would make libcurl abort the transfer; Perform
    // turns the flag into an incomplete transfer.
    if (!request->m_file || fwrite(data, size, count, request->m_file) != count) request->m_writeFailed = true;
    return length;
  }
  if (IsGzipEncoded(*request)) {
    // libcurl's buffer is valid only during this call, so the bytes are copied. The list owns the
    // copy until FreeChunks, and length leaves out the added NUL.
    char* buffer = new char[length + 1];
    memcpy(buffer, data, length);
    buffer[length] = '\0';
    request->m_chunks.push_back(HttpChunk{buffer, static_cast<int>(length)});
    return length;
  }
  request->m_response.append(data, strnlen(data, length));
  return length;
}
