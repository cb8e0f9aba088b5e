// The layer's driver manager and its spreadsheet driver, as the database class reaches them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace winlayer::odbc {

// A refusal of the driver manager or the driver: an ODBC state and a message.
struct DriverError {
  std::string state;
  std::string message;
};

// The key=value pairs of a connection text: keys in upper case; a value in braces may hold ';'
// and '}' written as "}}". False for a text that is not made of such pairs.
bool ParseConnectText(const std::string& text, std::map<std::string, std::string>* pairs, DriverError* error);

struct Table {
  std::string name;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// One connection of the spreadsheet driver.
class Connection {
 public:
  // Looks the driver up in the installed list and connects; null with the error when it cannot.
  static std::unique_ptr<Connection> Open(const std::string& connectText, DriverError* error);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool Execute(const std::string& sql, DriverError* error);
  bool Begin(DriverError* error);
  bool Commit(DriverError* error);
  bool Rollback(DriverError* error);
  // Writes the workbook when a change was committed (pending ones are dropped first); the
  // connection is over either way.
  bool Close(DriverError* error);
  bool ReadOnly() const { return m_readOnly; }

  const std::vector<Table>& Tables() const { return m_tables; }

 private:
  Connection() = default;
  bool Create(const std::string& sql, size_t at, DriverError* error);
  bool Insert(const std::string& sql, size_t at, DriverError* error);
  bool Write(DriverError* error);
  void DropTemp();

  std::string m_target;  // POSIX path of the workbook
  std::string m_temp;    // the new file beside it
  bool m_readOnly = false;
  std::vector<Table> m_tables;
  std::optional<std::vector<Table>> m_beforeTransaction;
  bool m_changedInTransaction = false;
  bool m_committed = false;  // a change the workbook must hold
};

}  // namespace winlayer::odbc
