/*
 * Brings up a private PostgreSQL cluster and gives tests an ODBC route to it. Start finds the
 * binaries and the driver, creates a temporary folder, runs initdb and then pg_ctl; each step
 * needs the one before it. The paths and flags it stores are what Stop and OdbcConnectionString
 * work from later. The destructor calls Stop, so a Start that failed halfway is cleaned up in the
 * same way as a running server.
 */
#include "PostgresServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <glob.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "SysUtils.hpp"
#include "ado/Engine.h"

namespace testing_support {
namespace {

// glob returns its matches sorted, so this is the last one in text order, or an empty string when
// there is none.
std::string FirstMatch(const std::string& pattern) {
  glob_t found{};
  std::string result;
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0) result = found.gl_pathv[found.gl_pathc - 1];
  globfree(&found);
  return result;
}

// Binding to port 0 lets the kernel choose a free port, which getsockname then reads back. Returns
// 0 on failure.
int FreeLoopbackPort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  // From here on another process may take the port, which is why Start tries more than once.
  close(s);
  return port;
}

// Runs a program with its output in the log file; returns its exit status.
int RunProgram(std::vector<std::string> argv, const std::string& log) {
  pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    // With no terminal as input, a program that asks a question reads end of file instead of
    // hanging the tests.
    int in = open("/dev/null", O_RDONLY);
    if (in >= 0) dup2(in, 0);
    std::vector<char*> args;
    // The pointers lead into argv, which is this function's own copy and stays alive until execvp.
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    execvp(args[0], args.data());
    // Reached only if execvp failed. _exit skips the exit handlers and buffered output that the
    // child inherited from the test program.
    _exit(127);
  }
  int status = 0;
  // A signal can interrupt the wait, so it is repeated.
  while (waitpid(child, &status, 0) < 0) {
  }
  // A child killed by a signal has no exit status and counts as -1, which callers treat as a
  // failure like any other nonzero value.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

PostgresServer::~PostgresServer() { Stop(); }

bool PostgresServer::Start(std::string* whyNot) {
  binaries_ = FirstMatch("/usr/lib/postgresql/*/bin");
  if (binaries_.empty() || access((binaries_ + "/pg_ctl").c_str(), X_OK) != 0) {
    *whyNot = "PostgreSQL binaries are not installed";
    return false;
  }
  driver_ = FirstMatch("/usr/lib/*/odbc/psqlodbcw.so");
  if (driver_.empty()) {
    *whyNot = "the PostgreSQL ODBC driver is not installed";
    return false;
  }
  passwd* postgres = nullptr;
  // PostgreSQL refuses to run as root, so a root caller hands the work to the postgres user.
  if (geteuid() == 0) {
    postgres = getpwnam("postgres");
    if (!postgres) {
      *whyNot = "running as root and there is no postgres user to run the server";
      return false;
    }
    asPostgresUser_ = true;
  }
  char pattern[] = "/tmp/quintara-pg-XXXXXX";
  if (!mkdtemp(pattern)) {
    *whyNot = "no temporary folder";
    return false;
  }
  // Stored at once, so that Stop removes the folder if a later step fails.
  folder_ = pattern;
  std::string passwordFile = folder_ + "/pw";
  std::ofstream(passwordFile) << password_ << "\n";
  // mkdtemp makes a folder that only its owner can enter, so the postgres user must own it, and
  // the password file, before initdb runs.
  if (asPostgresUser_) {
    if (chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0 ||
        chown(passwordFile.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) {
      *whyNot = "the temporary folder cannot be handed to the postgres user";
      return false;
    }
  }
  std::vector<std::string> prefix;
  if (asPostgresUser_) prefix = {"runuser", "-u", "postgres", "--"};
  auto command = [&prefix](std::vector<std::string> rest) {
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), rest.begin(), rest.end());
    return argv;
  };
  std::string log = folder_ + "/log";
  std::string data = folder_ + "/data";
  if (RunProgram(command({binaries_ + "/initdb", "-D", data, "-U", "tester", "--pwfile=" + passwordFile,
                          "--auth=scram-sha-256", "-E", "UTF8", "--no-locale", "--no-sync"}),
                 log) != 0) {
    *whyNot = "initdb failed (see " + log + ")";
    return false;
  }
  // Each attempt picks a new port, in case the last one was taken between the probe and the start.
  for (int attempt = 0; attempt < 5 && !started_; ++attempt) {
    port_ = FreeLoopbackPort();
    std::string options = "-p " + std::to_string(port_) + " -k " + folder_ +
                          " -c listen_addresses=127.0.0.1 -c fsync=off -c shared_buffers=16MB -c max_connections=20";
    // The -w flag makes pg_ctl return only when the server accepts connections, or after 30
    // seconds.
    started_ = RunProgram(command({binaries_ + "/pg_ctl", "-D", data, "-o", options, "-l", folder_ + "/server.log",
                                   "-w", "-t", "30", "start"}),
                          log) == 0;
  }
  if (!started_) *whyNot = "the server did not start (see " + log + ")";
  return started_;
}

// Can be called again without harm: started_ and folder_ are reset once handled.
void PostgresServer::Stop() {
  if (started_) {
    std::vector<std::string> argv;
    if (asPostgresUser_) argv = {"runuser", "-u", "postgres", "--"};
    // Immediate mode skips the orderly shutdown, which is acceptable because the data folder is
    // deleted next.
    argv.insert(argv.end(), {binaries_ + "/pg_ctl", "-D", folder_ + "/data", "-m", "immediate", "-w", "stop"});
    RunProgram(argv, "/dev/null");
    started_ = false;
  }
  if (!folder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
  }
}

std::string PostgresServer::OdbcConnectionString() const {
  return "Driver=" + driver_ + ";Server=127.0.0.1;Port=" + std::to_string(port_) +
         ";Database=postgres;Uid=tester;Pwd=" + password_;
}

bool PostgresServer::Run(const std::string& sql, std::string* error) const {
  try {
    // Each call opens its own session, so session settings made by one call do not reach the next.
    auto session = ado::OpenSession(OdbcConnectionString());
    session->Execute(sql, {}, 30);
    return true;
  } catch (const vcl::Exception& e) {
    if (error) *error = e.Message();
    return false;
  }
}

PostgresServer* SharedPostgresServer(std::string* whyNot) {
  static std::string reason;
  // A static local is initialised once, so a failed start is not repeated: later callers get null
  // and the same reason. The server stops when the program's statics are destroyed.
  static std::unique_ptr<PostgresServer> server = [] {
    auto s = std::make_unique<PostgresServer>();
    if (!s->Start(&reason)) s.reset();
    return s;
  }();
  if (!server) *whyNot = reason;
  return server.get();
}

}  // namespace testing_support
