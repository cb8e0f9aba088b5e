// A throw-away PostgreSQL server for tests: initdb into a temporary folder, started with pg_ctl
// on a free loopback port (as the postgres user when the tests run as root), removed afterwards.
#pragma once

#include <cstdlib>
#include <string>

namespace testing_support {

class PostgresServer {
 public:
  PostgresServer() = default;
  ~PostgresServer();
  PostgresServer(const PostgresServer&) = delete;
  PostgresServer& operator=(const PostgresServer&) = delete;

  // False with the reason when this machine cannot run one (no binaries, no ODBC driver).
  bool Start(std::string* whyNot);
  // The ODBC connection string of the server's database.
  std::string OdbcConnectionString() const;
  const std::string& Password() const { return password_; }
  int Port() const { return port_; }
  // Runs SQL on the server through the ODBC driver; returns false with the message.
  bool Run(const std::string& sql, std::string* error = nullptr) const;

 private:
  void Stop();

  std::string folder_;
  std::string binaries_;
  std::string driver_;
  std::string password_ = "t3st-Secr3t";
  bool asPostgresUser_ = false;
  bool started_ = false;
  int port_ = 0;
};

// One server shared by the tests of a program, started on first use.
PostgresServer* SharedPostgresServer(std::string* whyNot);

// CI installs everything the tests need: there a server that cannot start is a failure.
inline bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  return ci && *ci && std::string(ci) != "0" && std::string(ci) != "false";
}

}  // namespace testing_support

// In a fixture's SetUp: the tests skip without a server, and fail without one in CI.
#define POSTGRES_OR_SKIP(server, whyNot)                                                        \
  do {                                                                                          \
    if (!(server)) {                                                                            \
      if (testing_support::InContinuousIntegration()) GTEST_FAIL() << "in CI: " << (whyNot);    \
      GTEST_SKIP() << (whyNot);                                                                 \
    }                                                                                           \
  } while (0)
