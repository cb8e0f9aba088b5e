/*
 * Runs an HTTP server on a thread of its own and lets the owner script its answers and inspect
 * what came in. Start registers one handler for GET and POST, which records a request, wakes
 * waiters through m_changed, picks a reply with ReplyFor and then sends, delays, stalls or cuts
 * it. m_mutex guards the requests, handlers, default reply, stop flag and release counter, which
 * httplib's threads share with the caller.
 */
#include "LoopbackServer.h"

#include <httplib.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>

#include "ServerProtocol.h"

namespace loopback {

namespace {

std::string ToLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// Sends the head and the first `keep` bytes of body, then fails the write so that the
// connection is dropped.
void SendCutOff(httplib::Response& response, std::string body, size_t keep, const std::string& contentType) {
  // Announcing at least keep + 1 bytes makes the reply end short even for a small body: 3 bytes
  // with keep 5 announce 6, send 3 and fail at offset 3. An empty body with keep 0 announces 1 and
  // sends none.
  size_t announced = std::max<size_t>(body.size(), keep + 1);
  // httplib calls the provider after the handler has returned, so the lambda must own the body.
  auto shared = std::make_shared<std::string>(std::move(body));
  response.set_content_provider(announced, contentType, [shared, keep](size_t offset, size_t length, httplib::DataSink& sink) {
    if (offset >= keep || offset >= shared->size()) return false;
    size_t count = std::min({length, keep - offset, shared->size() - offset});
    sink.write(shared->data() + offset, count);
    return true;
  });
}

}  // namespace

struct LoopbackServer::Impl {
  httplib::Server server;
};

// Names are stored through ToLower, so a name with capitals finds nothing. An absent header and an
// empty one both give an empty string.
std::string RecordedRequest::Header(const std::string& lowerCaseName) const {
  auto found = headers.find(lowerCaseName);
  return found == headers.end() ? std::string() : found->second;
}

CannedReply& CannedReply::WithSessionCookie(const std::string& value) { return WithCookie(kSessionCookieName, value); }

CannedReply& CannedReply::WithCookie(const std::string& name, const std::string& value) {
  setCookies.push_back(name + "=" + value + "; Path=/");
  return *this;
}

std::string GzipCompress(const std::string& data) {
  z_stream stream{};
  // 15 + 16: gzip wrapper.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::string();
  // The buffer holds deflateBound's worst case, so one deflate call with Z_FINISH can complete the
  // stream. Empty data still gives a gzip header and trailer, so an empty result means failure.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
  stream.avail_out = static_cast<uInt>(out.size());
  int code = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return code == Z_STREAM_END ? out : std::string();
}

LoopbackServer::LoopbackServer() : m_impl(new Impl) {
  m_defaultReply.status = 404;
  m_defaultReply.contentType = "text/plain";
}

LoopbackServer::~LoopbackServer() { Stop(); }

bool LoopbackServer::Start() {
  if (m_thread.joinable()) return true;
  httplib::Server& server = m_impl->server;
  server.set_keep_alive_timeout(1);
  auto handle = [this](const httplib::Request& request, httplib::Response& response) {
    RecordedRequest record;
    record.method = request.method;
    record.path = request.path;
    record.body = request.body;
    record.hasCookie = request.has_header("Cookie");
    record.cookie = request.get_header_value("Cookie");
    for (const auto& header : request.headers) record.headers[ToLower(header.first)] = header.second;
    // httplib puts query string parameters into params too, so form holds them beside the body's
    // fields.
    for (const auto& field : request.params) record.form.emplace(field.first, field.second);
    // httplib would compress on its own for a client that offers gzip; each reply says itself
    // whether its body is compressed. The request object is the server's own, not const.
    const_cast<httplib::Request&>(request).headers.erase("Accept-Encoding");
    {
      // Recorded before the reply is chosen, so WaitForRequests can return while that reply is
      // still delayed or stalled.
      std::lock_guard<std::mutex> lock(m_mutex);
      m_requests.push_back(record);
    }
    m_changed.notify_all();

    CannedReply reply = ReplyFor(record);
    // Stop cuts this delay short; ReleaseStalled does not, as untilReleased is false.
    if (reply.delayMs > 0) WaitInterruptibly(reply.delayMs, false);
    response.status = reply.status;
    for (const std::string& cookie : reply.setCookies) response.set_header("Set-Cookie", cookie);
    for (const auto& header : reply.headers) response.set_header(header.first.c_str(), header.second);
    std::string body = reply.gzip ? GzipCompress(reply.body) : reply.body;
    if (reply.gzip) response.set_header(reply.encodingHeader.c_str(), reply.encodingValue);
    switch (reply.mode) {
      case ReplyMode::Stall:
        // The stall ends after 60 seconds at the latest. Keep 0 then drops the connection without
        // a byte of body.
        WaitInterruptibly(60000, true);
        SendCutOff(response, std::move(body), 0, reply.contentType);
        break;
      case ReplyMode::Close:
        SendCutOff(response, std::move(body), reply.closeAfterBytes, reply.contentType);
        break;
      case ReplyMode::Normal:
        response.set_content(body, reply.contentType.c_str());
        break;
    }
  };
  server.Get(".*", handle);
  server.Post(".*", handle);
  m_port = server.bind_to_any_port("127.0.0.1");
  if (m_port <= 0) return false;
  // listen_after_bind blocks, hence the thread. The loop below gives it up to 500 waits of 10 ms,
  // 5 seconds, to come up.
  m_thread = std::thread([&server] { server.listen_after_bind(); });
  for (int i = 0; i < 500 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return server.is_running();
}

void LoopbackServer::Stop() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Set and announced before the join, since a handler inside a 60 second stall would otherwise
    // hold up the shutdown.
    m_stopping = true;
  }
  m_changed.notify_all();
  m_impl->server.stop();
  m_thread.join();
}

std::string LoopbackServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }

std::string LoopbackServer::Url(const std::string& path) const { return BaseUrl() + path; }

void LoopbackServer::SetReply(const std::string& path, CannedReply reply) {
  // A fixed reply is stored as a handler, so the latest SetReply or SetHandler for a path replaces
  // the earlier one.
  SetHandler(path, [reply](const RecordedRequest&) { return reply; });
}

void LoopbackServer::SetHandler(const std::string& path, Handler handler) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_handlers[path] = std::move(handler);
}

void LoopbackServer::SetDefaultReply(CannedReply reply) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_defaultReply = std::move(reply);
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests;
}

size_t LoopbackServer::RequestCount() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_requests.size();
}

bool LoopbackServer::WaitForRequests(size_t count, int timeoutMs) const {
  std::unique_lock<std::mutex> lock(m_mutex);
  // count is compared with the total recorded so far, not with new arrivals: with 3 recorded, a
  // count of 3 returns at once.
  return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_requests.size() >= count; });
}

void LoopbackServer::ReleaseStalled() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A counter rather than a flag: a stall compares it with the value seen at its own start. A
    // stall that began at 0 ends when this becomes 1, while one that begins at 1 waits for 2.
    ++m_releases;
  }
  m_changed.notify_all();
}

CannedReply LoopbackServer::ReplyFor(const RecordedRequest& request) {
  Handler handler;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_handlers.find(request.path);
    if (found == m_handlers.end()) return m_defaultReply;
    handler = found->second;
  }
  // Outside the lock: a handler may call back into the server.
  return handler(request);
}

bool LoopbackServer::WaitInterruptibly(int ms, bool untilReleased) {
  std::unique_lock<std::mutex> lock(m_mutex);
  unsigned releases = m_releases;
  bool interrupted = m_changed.wait_for(lock, std::chrono::milliseconds(ms), [&] {
    return m_stopping || (untilReleased && m_releases != releases);
  });
  return !interrupted;
}

}  // namespace loopback
