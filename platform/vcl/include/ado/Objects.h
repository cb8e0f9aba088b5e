// The ADO objects themselves: a connection and a recordset. The VCL components work through
// them, and hosts hand them over (inside a VARIANT) to the components.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "ado/Engine.h"

namespace ado {

class Connection {
 public:
  Connection() = default;
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // As with "Persist Security Info=False": the string read back never carries the password.
  std::string ConnectionString() const;
  // Raises when the connection is open.
  void SetConnectionString(const std::string& text);
  void Open();
  void Close();
  bool IsOpen() const;
  int CommandTimeout() const { return commandTimeout_; }
  void SetCommandTimeout(int seconds) { commandTimeout_ = seconds; }

  // Runs on the open session; raises with a message that never repeats the password.
  std::optional<RowSet> Execute(const std::string& sql, const std::vector<Value>& params, int timeoutSeconds,
                                long long* rowsAffected = nullptr);
  std::optional<RowSet> CallProcedure(const std::string& name, const std::vector<Value>& params, int timeoutSeconds);
  // The text with this connection's password replaced, for messages that came from elsewhere.
  std::string Scrub(const std::string& text) const;

  // For statements the components make themselves: identifiers quoted as the database does.
  std::string QuoteIdentifier(const std::string& name);
  std::vector<std::string> PrimaryKeyColumns(const std::string& schema, const std::string& table);
  // Runs a change statement in a transaction that is kept only when the statement changed
  // exactly one row; otherwise it is undone and the error says whether no row or several matched.
  void ExecuteSingleRowChange(const std::string& sql, const std::vector<Value>& params, int timeoutSeconds);

 private:
  Session& OpenSessionOrFail();

  mutable std::recursive_mutex lock_;
  std::string connectionString_;
  std::unique_ptr<Session> session_;
  int commandTimeout_ = 30;
};

class Recordset {
 public:
  // Runs the source on the connection; the rows are kept in the recordset.
  void Open(const std::string& source, const std::shared_ptr<Connection>& connection);
  // Takes rows that were read already (a procedure's or a statement's).
  void Assign(RowSet rows);
  void Close();
  bool IsOpen() const { return open_; }

  const RowSet& Rows() const { return rows_; }
  int RecordCount() const { return open_ ? static_cast<int>(rows_.rows.size()) : 0; }
  int Position() const { return position_; }
  bool Eof() const { return !open_ || position_ >= RecordCount(); }
  bool Bof() const { return !open_ || position_ <= 0; }
  void MoveFirst() { position_ = 0; }
  void MoveNext();
  void MovePrevious();
  void MoveLast() { position_ = RecordCount() > 0 ? RecordCount() - 1 : 0; }
  // Raises when there is no current row.
  const Value& FieldValue(int column) const;
  int FindColumn(const std::string& name) const;
  // The current row's value after a change was written back. Raises when there is no current row.
  void SetFieldValue(int column, Value value);
  const std::string& Source() const { return source_; }

 private:
  RowSet rows_;
  int position_ = 0;
  bool open_ = false;
  std::string source_;
};

}  // namespace ado
