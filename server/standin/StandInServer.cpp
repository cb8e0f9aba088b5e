/*
 * Runs the HTTP side of the server and answers the login. Handle and HandlePage wrap each handler
 * in the same path: the request becomes a Request with UTF-8 form values, the handler runs under
 * m_dbLock, the request is logged, and EncodeReply turns the reply into the wire's code page.
 * Start opens and fills the database, runs the added steps, registers the login and binds the port
 * before its thread begins to serve. Reply delays and per-path counts have their own lock, so a
 * delayed request does not hold up the database.
 */
#include "StandInServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>

#include "FormBody.h"
#include "Password.h"
#include "ServerProtocol.h"
#include "StandInTexts.h"

namespace standin {

namespace {
// The largest request body the server reads.
constexpr size_t kMaxRequestBody = 4 * 1024 * 1024;
}  // namespace

// Keeps httplib out of the header. The constructor and destructor are defined in this file because
// unique_ptr needs the complete type there.
struct StandInServer::Impl {
  httplib::Server http;
};

namespace {

// Splits the header at semicolons and drops the spaces before each piece. The name is compared
// together with its equals sign, so looking for "id" in "id2=a; id=b" skips the first piece and
// returns "b". The first match wins; no match gives an empty string.
std::string CookieValue(const std::string& header, const std::string& name) {
  size_t pos = 0;
  while (pos < header.size()) {
    size_t end = header.find(';', pos);
    if (end == std::string::npos) end = header.size();
    std::string piece = header.substr(pos, end - pos);
    size_t first = piece.find_first_not_of(' ');
    if (first != std::string::npos) piece = piece.substr(first);
    if (piece.compare(0, name.size() + 1, name + "=") == 0) return piece.substr(name.size() + 1);
    pos = end + 1;
  }
  return {};
}

// The leading space lets calls be chained straight after an element name: name "id" and value "7"
// give " id="7"".
std::string Attr(const char* name, const std::string& value) {
  return std::string(" ") + name + "=\"" + XmlEscape(value) + "\"";
}

std::string Element(const char* name, const std::string& text) {
  return std::string("<") + name + ">" + XmlEscape(text) + "</" + name + ">";
}

bool StartsWith(const std::string& text, const std::string& lead) { return text.compare(0, lead.size(), lead) == 0; }

Reply XmlReply(const std::string& xml) {
  Reply reply;
  reply.body = xml;
  reply.contentType = kXmlContentType;
  return reply;
}

}  // namespace

std::string LoginFailureXml(const std::string& message) {
  return std::string(kXmlDeclaration) + "<" + kLoginReplyElement + ">" + Element(kLoginResultElement, message) + "</" +
         kLoginReplyElement + ">";
}

void EncodeReply(Reply& reply, CodePage page) {
  // Stored files leave before any text step, since a conversion would alter their bytes.
  if (reply.asStored) {
    if (reply.contentType.empty()) reply.contentType = "application/octet-stream";
    return;
  }
  // Both replacements must come before EncodeText, while the body is still UTF-8 and can be
  // compared with the constants.
  if (page == CodePage::kUtf8 && StartsWith(reply.body, kXmlDeclaration)) {
    reply.body.replace(0, kReplyPrologueLength, kReplyPrologueUtf8);
  }
  size_t meta = reply.body.find(kHtmlCharsetMeta);
  if (meta != std::string::npos) {
    reply.body.replace(meta, sizeof(kHtmlCharsetMeta) - 1, std::string("<meta charset=\"") + CharsetName(page) + "\">");
  }
  reply.body = EncodeText(reply.body, page);
  std::string type = reply.contentType.empty() ? kTextContentType : reply.contentType;
  // A charset the handler named is cut off first, so "text/html; charset=x" becomes "text/html"
  // and ends up with exactly one charset, that of the code page.
  size_t parameters = type.find(';');
  if (parameters != std::string::npos) type.resize(parameters);
  reply.contentType = type + "; charset=" + CharsetName(page);
}

std::map<std::string, std::string> DecodeForm(const std::map<std::string, std::string>& form, CodePage page) {
  if (page == CodePage::kUtf8) return form;
  std::map<std::string, std::string> decoded;
  for (const auto& [key, value] : form) decoded.emplace(DecodeText(key, page), DecodeText(value, page));
  return decoded;
}

std::string RequestLogLine(const char* method, const Request& request, int status) {
  std::string line = std::string(method) + " " + request.path + " " + std::to_string(status);
  for (const auto& [key, value] : request.form) {
    line += " " + key + "=";
    // Masked by key, with a fixed text that does not show the length of the value either.
    if (key == kLoginPasswordKey || key == kLoginKeyCodeKey) {
      line += "***";
      continue;
    }
    // One request, one line: control characters are written as escapes.
    for (unsigned char c : value) {
      // The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not taken for negative
      // numbers and escaped. A line feed comes out as \x0A.
      if (c < 0x20 || c == 0x7F) {
        char escape[8];
        std::snprintf(escape, sizeof(escape), "\\x%02X", c);
        line += escape;
      } else {
        line += static_cast<char>(c);
      }
    }
  }
  return line;
}

void StandInServer::LogRequest(const char* method, const Request& request, int status) {
  if (!m_requestLog) return;
  std::string line = RequestLogLine(method, request, status);
  // Handlers of different requests finish on different threads; the lock keeps the calls to the
  // log one at a time.
  std::lock_guard<std::mutex> guard(m_logLock);
  m_requestLog(line);
}

StandInServer::StandInServer() : m_impl(new Impl) {}

StandInServer::~StandInServer() { Stop(); }

std::string StandInServer::BaseUrl() const {
  return "http://" + m_host + ":" + std::to_string(m_port) + kServerBasePath;
}

void StandInServer::AfterOpen(std::function<bool(TicketDatabase&, std::string*)> step) {
  m_afterOpen.push_back(std::move(step));
}

// Handle reads the delay once, when a request arrives, and its wait ends early only when the entry
// is gone. A new positive value therefore applies to later requests, while zero or less removes
// the entry and wakes those that wait.
void StandInServer::DelayReplies(const std::string& subPath, int milliseconds) {
  {
    std::lock_guard<std::mutex> lock(m_delayLock);
    if (milliseconds > 0) m_delays[subPath] = milliseconds;
    else m_delays.erase(subPath);
  }
  m_delayChanged.notify_all();
}

size_t StandInServer::RequestCount(const std::string& subPath) {
  std::lock_guard<std::mutex> lock(m_delayLock);
  auto it = m_pathCounts.find(subPath);
  return it == m_pathCounts.end() ? 0 : it->second;
}

void StandInServer::Handle(const std::string& subPath, std::function<Reply(const Request&)> handler) {
  auto serve = [this, handler, subPath](const httplib::Request& in, const std::string& body, httplib::Response& out) {
    ++m_requestCount;
    {
      std::unique_lock<std::mutex> lock(m_delayLock);
      // Counted before the wait, so a test can see that a request has arrived while its reply is
      // still held. The wait gives up m_delayLock, so other requests and DelayReplies can go on.
      ++m_pathCounts[subPath];
      auto it = m_delays.find(subPath);
      if (it != m_delays.end()) {
        // Held until the time is up or the delay of the path is ended.
        m_delayChanged.wait_for(lock, std::chrono::milliseconds(it->second), [&] { return !m_delays.count(subPath); });
      }
    }
    Request request;
    request.path = in.path;
    request.body = body;
    request.form = DecodeForm(ParseForm(body), m_codePage);
    request.sessionCookie = CookieValue(in.get_header_value("Cookie"), kSessionCookieName);
    Reply reply;
    {
      // One lock for the handlers of both Handle and HandlePage: they run one at a time, and a
      // handler can use the database without locking it.
      std::lock_guard<std::mutex> lock(m_dbLock);
      reply = handler(request);
    }
    LogRequest("POST", request, reply.status);
    EncodeReply(reply, m_codePage);
    out.status = reply.status;
    if (!reply.sessionCookie.empty())
      out.set_header("Set-Cookie", std::string(kSessionCookieName) + "=" + reply.sessionCookie + "; Path=/; HttpOnly");
    out.set_content(reply.body, reply.contentType.c_str());
  };
  // The body is read here, not by the library, which refuses form bodies of more than 8 KB; an
  // order of a thousand tickets is larger. Beyond kMaxRequestBody the exchange is refused.
  auto read = [serve](const httplib::Request& in, httplib::Response& out, const httplib::ContentReader& reader) {
    std::string body;
    // Returning false stops the reading as soon as the limit is passed. A body of exactly 4194304
    // bytes is still accepted; one byte more gets status 413 and reaches neither the handler nor
    // the counts and the log.
    bool fits = reader([&body](const char* data, size_t length) {
      body.append(data, length);
      return body.size() <= kMaxRequestBody;
    });
    if (!fits || body.size() > kMaxRequestBody) {
      out.status = 413;
      return;
    }
    serve(in, body, out);
  };
  std::string path = std::string(kServerBasePath) + subPath;
  m_impl->http.Post(path, read);
  // The base path is also answered with a slash at its end.
  if (subPath.empty()) m_impl->http.Post(path + "/", read);
}

void StandInServer::HandlePage(const std::string& subPath, std::function<Reply(const Request&)> handler) {
  // A page is asked for with a get, or sent a form with a post (its fields, then the query's).
  auto serve = [this, handler](const httplib::Request& in, httplib::Response& out) {
    bool post = in.method == "POST";
    Request request;
    request.path = in.path;
    std::map<std::string, std::string> fields;
    if (post) {
      request.body = in.body;
      fields = ParseForm(in.body);
    }
    // emplace does not overwrite, so a field from the posted body wins over a query parameter of
    // the same name.
    for (const auto& [key, value] : in.params)
      if (!in.has_file(key)) fields.emplace(key, value);
    request.form = DecodeForm(fields, m_codePage);
    request.sessionCookie = CookieValue(in.get_header_value("Cookie"), kSessionCookieName);
    Reply reply;
    {
      std::lock_guard<std::mutex> lock(m_dbLock);
      reply = handler(request);
    }
    LogRequest(post ? "POST" : "GET", request, reply.status);
    // Set before EncodeReply, which would otherwise choose its own default for an empty type.
    if (reply.contentType.empty()) reply.contentType = "text/html";
    EncodeReply(reply, m_codePage);
    out.status = reply.status;
    out.set_content(reply.body, reply.contentType.c_str());
  };
  m_impl->http.Get(std::string(kServerBasePath) + subPath, serve);
  m_impl->http.Post(std::string(kServerBasePath) + subPath, serve);
}

// Handlers, steps, code page and request log have to be in place before this call. Each failure
// returns false with the reason in m_error or, for a step, whatever the step wrote there.
bool StandInServer::Start(const std::string& dataFolder, int port, const std::string& host) {
  m_host = host;
  if (!m_db.Open(dataFolder + "/" + kDatabaseFileName)) {
    m_error = "cannot open the database in " + dataFolder;
    return false;
  }
  if (m_db.IsEmpty()) {
    std::string demo = dataFolder + "/" + kDemoDataFileName;
    // A missing demo file is no error: the server then starts with an empty database. A file that
    // exists but does not load fails the start.
    if (FILE* probe = std::fopen(demo.c_str(), "r")) {
      std::fclose(probe);
      if (!m_db.LoadDemoData(demo, &m_error)) return false;
    }
  }
  for (const auto& step : m_afterOpen) {
    if (!step(m_db, &m_error)) return false;
  }
  Handle("", [this](const Request& request) { return Login(request); });
  if (port == 0) {
    m_port = m_impl->http.bind_to_any_port(host);
  } else {
    // Both ways of binding end in one check: a failed bind leaves -1 in m_port, which is then set
    // back to 0. Binding before the thread starts lets Start report a port in use, and makes Port
    // and BaseUrl valid once it returns true.
    m_port = m_impl->http.bind_to_port(host, port) ? port : -1;
  }
  if (m_port <= 0) {
    m_error = "cannot listen on " + host + ":" + std::to_string(port);
    m_port = 0;
    return false;
  }
  m_thread = std::thread([this] { m_impl->http.listen_after_bind(); });
  return true;
}

void StandInServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(m_delayLock);
    // Ending the delays comes first: a held request would otherwise keep its server thread busy,
    // and the join below would wait until its time ran out. A second call, such as the
    // destructor's, finds no thread left to join.
    m_delays.clear();
  }
  m_delayChanged.notify_all();
  m_impl->http.stop();
  if (m_thread.joinable()) m_thread.join();
}

void StandInServer::Wait() {
  if (m_thread.joinable()) m_thread.join();
}

// Checks the operator in one of two ways, then opens a session and lists the operator's functions.
// A refused login is still an HTTP 200 whose result element carries the message; only a session
// that cannot be created gives 500. It takes no lock itself, as Handle already holds m_dbLock.
Reply StandInServer::Login(const Request& request) {
  auto field = [&request](const char* key) {
    auto it = request.form.find(key);
    return it == request.form.end() ? std::string() : it->second;
  };
  std::string mode = field(kLoginModeKey);
  std::string password = field(kLoginPasswordKey);
  std::optional<Operator> op;
  if (mode == kLoginModeTyped) {
    std::string user = field(kLoginUserKey);
    if (user.empty()) return XmlReply(LoginFailureXml(kLoginNoUser));
    if (password.empty()) return XmlReply(LoginFailureXml(kLoginNoPassword));
    if (!m_db.CheckPassword(user, password)) return XmlReply(LoginFailureXml(kLoginBadCredentials));
    op = m_db.FindOperator(user);
  } else if (mode == kLoginModeUsbKey) {
    if (password.empty()) return XmlReply(LoginFailureXml(kLoginNoPassword));
    // The key alone is not enough: it names the operator, whose own password is checked next.
    op = m_db.FindOperatorByKey(field(kLoginKeyIdKey), field(kLoginKeyCodeKey));
    if (!op) return XmlReply(LoginFailureXml(kLoginBadKey));
    if (!m_db.CheckPassword(op->login, password)) return XmlReply(LoginFailureXml(kLoginBadCredentials));
  } else {
    return XmlReply(LoginFailureXml(kLoginBadMode));
  }
  if (!op) return XmlReply(LoginFailureXml(kLoginBadCredentials));
  // Comes after the password check, so only someone who knows the password learns that the account
  // is disabled.
  if (!op->enabled) return XmlReply(LoginFailureXml(kLoginDisabled));

  std::string cookie = RandomHex(kSessionIdBytes);
  // The session is stored before the cookie is sent, so a client never holds a cookie the database
  // does not know.
  if (cookie.empty() || !m_db.AddSession(cookie, op->login, field(kLoginMacKey))) {
    Reply failed = XmlReply(LoginFailureXml(kLoginBadCredentials));
    failed.status = 500;
    return failed;
  }
  // An operator without a matching office can still log in; the site element then has the values
  // of a default Office.
  Office office = m_db.FindOffice(op->officeId).value_or(Office{});
  std::string xml = std::string(kXmlDeclaration) + "<" + kLoginReplyElement + ">" + Element(kLoginResultElement, kStatusOk);
  xml += std::string("<") + kLoginUserElement + Attr(kNameAttr, op->name) + Attr(kIdAttr, op->id) +
         Attr(kUserAttr3, op->role) + Attr(kUserAttr4, op->dept) + "/>";
  xml += std::string("<") + kLoginSiteElement + Attr(kNameAttr, office.name) + Attr(kIdAttr, office.id) +
         Attr(kSiteAttr3, office.city) + Attr(kSiteAttr4, office.type) + "/>";
  xml += std::string("<") + kFunctionListElement + ">";
  // The parent attribute is left out, not sent empty, for a function that has no parent.
  for (const auto& f : m_db.FunctionsOf(op->login))
    xml += std::string("<") + kFunctionElement + Attr(kIdAttr, f.id) + Attr(kNameAttr, f.name) +
           (f.parentId.empty() ? std::string() : Attr(kParentIdAttr, f.parentId)) + Attr(kUrlAttr, f.url) + "/>";
  xml += std::string("</") + kFunctionListElement + "></" + kLoginReplyElement + ">";
  Reply reply = XmlReply(xml);
  reply.sessionCookie = cookie;
  return reply;
}

}  // namespace standin
