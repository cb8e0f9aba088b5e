// The stand-in ticketing server: HTTP on loopback (by default), data in an SQLite file of its
// data folder. Other request handlers join through Handle.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "CodePage.h"
#include "ServerClock.h"
#include "TicketDatabase.h"

namespace standin {

// A handler's reply: text in UTF-8, turned into the server's code page on the way out (its
// charset replaces any the content type names), unless it is a file served as stored.
struct Reply {
  int status = 200;
  std::string body;
  std::string contentType;
  std::string sessionCookie;  // set as the session cookie when not empty
  bool asStored = false;      // the body's bytes go out unchanged
};

struct Request {
  std::string path;
  std::string body;  // as it came, in the server's code page
  std::map<std::string, std::string> form;  // keys and values in UTF-8
  std::string sessionCookie;  // the session cookie the client sent, if any
};

class StandInServer {
 public:
  StandInServer();
  ~StandInServer();
  StandInServer(const StandInServer&) = delete;
  StandInServer& operator=(const StandInServer&) = delete;

  // The code page spoken on the wire (GBK unless set otherwise); set before Start.
  void SetCodePage(CodePage page) { m_codePage = page; }
  CodePage GetCodePage() const { return m_codePage; }

  // Opens <dataFolder>/quintara.db (filled from <dataFolder>/demo-data.ini when it holds no
  // operator yet), binds host:port (port 0: a free one) and serves on a thread of its own.
  bool Start(const std::string& dataFolder, int port, const std::string& host = "127.0.0.1");
  void Stop();
  // Blocks until Stop (from another thread or a signal handler's helper).
  void Wait();
  const std::string& Error() const { return m_error; }
  int Port() const { return m_port; }
  // The server base URL that the client's settings file names.
  std::string BaseUrl() const;

  TicketDatabase& Database() { return m_db; }
  // The server's own time (holds and reservations); tests in the same process move it.
  ServerClock& Clock() { return m_clock; }
  // POST handlers below the base path ("" is the base path itself). Every handler works in
  // UTF-8: the form values it reads and the text it replies are converted here.
  void Handle(const std::string& subPath, std::function<Reply(const Request&)> handler);
  // GET handlers below the base path, for the pages the client's browser loads.
  void HandlePage(const std::string& subPath, std::function<Reply(const Request&)> handler);
  // Steps run by Start once the database is open and the demo data loaded, before the first
  // request (services fill tables of their own here); a false result fails the start.
  void AfterOpen(std::function<bool(TicketDatabase& db, std::string* error)> step);
  // A test setting: every POST reply of the path (below the base path, as given to Handle) waits
  // this long before it is made; 0 ends the delay and lets the replies that wait go at once.
  void DelayReplies(const std::string& subPath, int milliseconds);

  Reply Login(const Request& request);
  // POST requests answered so far, for tests that count what a client sent.
  size_t RequestCount() const { return m_requestCount.load(); }
  // Receives one line for every request answered: "POST" or "GET", the path, and the form
  // values as key=value in key order, in UTF-8 (secrets masked), so that whole-program tests see
  // what the client asked for. Set before Start; called from the server's threads, one at a time.
  void SetRequestLog(std::function<void(const std::string& line)> log) { m_requestLog = std::move(log); }
  // POST requests answered so far on one path (below the base path, as given to Handle).
  size_t RequestCount(const std::string& subPath);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  TicketDatabase m_db;
  ServerClock m_clock;
  std::mutex m_dbLock;
  std::thread m_thread;
  std::string m_host;
  std::string m_error;
  int m_port = 0;
  CodePage m_codePage = CodePage::kGbk;
  std::atomic<size_t> m_requestCount{0};
  std::function<void(const std::string&)> m_requestLog;
  std::mutex m_logLock;
  void LogRequest(const char* method, const Request& request, int status);
  std::vector<std::function<bool(TicketDatabase&, std::string*)>> m_afterOpen;
  std::mutex m_delayLock;
  std::condition_variable m_delayChanged;
  std::map<std::string, int> m_delays;
  std::map<std::string, size_t> m_pathCounts;
};

// A request's log line, as SetRequestLog receives it.
std::string RequestLogLine(const char* method, const Request& request, int status);

// The login reply for a result text alone (a failure).
std::string LoginFailureXml(const std::string& message);

// What goes on the wire for a handler's reply in the code page: the text converted, the
// handlers' XML declaration and HTML charset element replaced by the code page's, and the
// content type's charset set (text/plain when it names none).
void EncodeReply(Reply& reply, CodePage page);
// The form values (and keys) of a body in the code page, as UTF-8.
std::map<std::string, std::string> DecodeForm(const std::map<std::string, std::string>& form, CodePage page);

}  // namespace standin
