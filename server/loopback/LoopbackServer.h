// An HTTP server on a free port of 127.0.0.1 that runs inside the process using it. It records
// every request and answers each path with a canned reply or a handler's reply.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace loopback {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string body;
  bool hasCookie = false;
  std::string cookie;                          // the Cookie header's value
  std::multimap<std::string, std::string> form;  // decoded fields of a form body
  std::map<std::string, std::string> headers;  // names in lower case

  std::string Header(const std::string& lowerCaseName) const;
};

enum class ReplyMode {
  Normal,
  Stall,  // reads the request and stays silent until the server stops or ReleaseStalled
  Close,  // sends the head and closeAfterBytes bytes of the body, then drops the connection
};

struct CannedReply {
  int status = 200;
  std::string body;
  std::string contentType = "text/xml; charset=UTF-8";
  bool gzip = false;  // send the body gzip-compressed, with the encoding header below
  std::string encodingHeader = "Content-Encoding";
  std::string encodingValue = "gzip";
  std::vector<std::string> setCookies;  // Set-Cookie values, "name=value; Path=/"
  std::vector<std::pair<std::string, std::string>> headers;  // further header lines, as given
  ReplyMode mode = ReplyMode::Normal;
  size_t closeAfterBytes = 0;
  int delayMs = 0;  // waited before the reply

  CannedReply& WithSessionCookie(const std::string& value);
  CannedReply& WithCookie(const std::string& name, const std::string& value);
};

using Handler = std::function<CannedReply(const RecordedRequest& request)>;

// gzip (RFC 1952) form of data, as a server sends a compressed body.
std::string GzipCompress(const std::string& data);

class LoopbackServer {
 public:
  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // Binds a free port of 127.0.0.1 and serves on a thread of its own until Stop.
  bool Start();
  void Stop();

  int Port() const { return m_port; }
  std::string BaseUrl() const;
  std::string Url(const std::string& path) const;

  // Replies for an exact path (GET or POST). Unknown paths get the default reply (404, empty).
  void SetReply(const std::string& path, CannedReply reply);
  void SetHandler(const std::string& path, Handler handler);
  void SetDefaultReply(CannedReply reply);

  std::vector<RecordedRequest> Requests() const;
  size_t RequestCount() const;
  // Waits until at least count requests have arrived; false after timeoutMs.
  bool WaitForRequests(size_t count, int timeoutMs) const;
  // Lets every stalled reply go on (it then drops the connection).
  void ReleaseStalled();

 private:
  struct Impl;
  CannedReply ReplyFor(const RecordedRequest& request);
  // Sleeps up to ms; returns false when the server stops or stalls are released meanwhile.
  bool WaitInterruptibly(int ms, bool untilReleased);

  std::unique_ptr<Impl> m_impl;
  std::thread m_thread;
  int m_port = 0;
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::vector<RecordedRequest> m_requests;
  std::map<std::string, Handler> m_handlers;
  CannedReply m_defaultReply;
  bool m_stopping = false;
  unsigned m_releases = 0;
};

}  // namespace loopback
