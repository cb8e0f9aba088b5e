/*
 * Keeps one database session behind a lock and holds query results in memory for row by row use.
 * Connection passes statements to its Session and rethrows session errors as EADOError with the
 * passwords of its connection string masked. Recordset::Open runs its source through
 * Connection::Execute and takes over the returned rows; from then on moving and reading touch only
 * that copy. A Connection must be opened before statements run, and its string can be changed only
 * while it is closed. The lock is recursive because methods that hold it call Scrub, which takes
 * it again.
 */
#include "ado/Objects.h"

#include "SysUtils.hpp"

namespace ado {

namespace {
const char kOpenNotAllowed[] = "Operation is not allowed when the object is open.";
const char kClosedNotAllowed[] = "Operation is not allowed when the object is closed.";
const char kNoCurrentRecord[] = "Either BOF or EOF is True, or the current record has been deleted.";
// This message and the next separate a single-row change that matched nothing from one that
// matched too much.
const char kRowNotFound[] = "Row cannot be located for updating. Some values may have been changed since it was last read.";
const char kRowNotUnique[] = "The row to update is not unique: its values match several rows, and none was changed.";
// The statement's own error is the one to report, not a failure to undo it.
void RollbackQuietly(Session& session) {
  try {
    session.RollbackTransaction();
  } catch (const vcl::Exception&) {
  }
}

}  // namespace

Connection::~Connection() = default;

std::string Connection::ConnectionString() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // The text read here lacks the passwords, so assigning it back with SetConnectionString would
  // lose them.
  return ConnectionStringWithoutSecrets(connectionString_);
}

void Connection::SetConnectionString(const std::string& text) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (session_) throw vcl::EADOError(kOpenNotAllowed);
  connectionString_ = text;
}

void Connection::Open() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (session_) throw vcl::EADOError(kOpenNotAllowed);
  try {
    // session_ is assigned only when opening succeeds. After a failure the connection is still
    // closed and Open may be tried again.
    session_ = OpenSession(connectionString_);
  } catch (const vcl::Exception& error) {
    throw vcl::EADOError(Scrub(error.Message()));
  }
}

void Connection::Close() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Destroying the session ends the database connection. Closing an already closed connection is
  // harmless.
  session_.reset();
}

bool Connection::IsOpen() const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return session_ != nullptr;
}

// The caller must hold lock_ for as long as it uses the reference, since Close destroys the
// session behind it.
Session& Connection::OpenSessionOrFail() {
  if (!session_) throw vcl::EADOError(kClosedNotAllowed);
  return *session_;
}

std::optional<RowSet> Connection::Execute(const std::string& sql, const std::vector<Value>& params,
                                          int timeoutSeconds, long long* rowsAffected) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Session& session = OpenSessionOrFail();
  try {
    auto rows = session.Execute(sql, params, timeoutSeconds);
    // The count is read under the same lock as the statement, before another thread's statement
    // can replace it. Callers that do not need it pass null, and it is left untouched when the
    // statement throws.
    if (rowsAffected) *rowsAffected = session.RowsAffected();
    return rows;
  } catch (const vcl::Exception& error) {
    throw vcl::EADOError(Scrub(error.Message()));
  }
}

std::optional<RowSet> Connection::CallProcedure(const std::string& name, const std::vector<Value>& params,
                                                int timeoutSeconds) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Session& session = OpenSessionOrFail();
  try {
    return session.CallProcedure(name, params, timeoutSeconds);
  } catch (const vcl::Exception& error) {
    throw vcl::EADOError(Scrub(error.Message()));
  }
}

std::string Connection::Scrub(const std::string& text) const {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  // Secrets are worked out anew for each message, so the raw passwords are not kept in a second
  // place.
  return ScrubSecrets(text, SecretsOf(connectionString_));
}

std::string Connection::QuoteIdentifier(const std::string& name) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return OpenSessionOrFail().QuoteIdentifier(name);
}

std::vector<std::string> Connection::PrimaryKeyColumns(const std::string& schema, const std::string& table) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Session& session = OpenSessionOrFail();
  try {
    return session.PrimaryKeyColumns(schema, table);
  } catch (const vcl::Exception& error) {
    throw vcl::EADOError(Scrub(error.Message()));
  }
}

// Makes a change stick only if it hits exactly one row. It opens a transaction, runs the
// statement, looks at the count and then commits or rolls back; any failure reaches the caller as
// an EADOError.
void Connection::ExecuteSingleRowChange(const std::string& sql, const std::vector<Value>& params, int timeoutSeconds) {
  // The lock keeps every other statement of this connection out of the transaction.
  std::lock_guard<std::recursive_mutex> guard(lock_);
  Session& session = OpenSessionOrFail();
  try {
    // A failure here needs no rollback, as the statement has not run yet.
    session.BeginTransaction();
  } catch (const vcl::Exception& error) {
    throw vcl::EADOError(Scrub(error.Message()));
  }
  long long changed = 0;
  try {
    session.Execute(sql, params, timeoutSeconds);
    changed = session.RowsAffected();
  } catch (const vcl::Exception& error) {
    RollbackQuietly(session);
    throw vcl::EADOError(Scrub(error.Message()));
  }
  // The count decides before anything is committed. If an update matched by values hits 2 rows,
  // both are restored and the caller gets the not-unique message; 0 gives the not-found message.
  if (changed != 1) {
    RollbackQuietly(session);
    throw vcl::EADOError(changed == 0 ? kRowNotFound : kRowNotUnique);
  }
  try {
    session.CommitTransaction();
  } catch (const vcl::Exception& error) {
    // Left open, the transaction would hold the database and take every later change with it.
    RollbackQuietly(session);
    throw vcl::EADOError(Scrub(error.Message()));
  }
}

void Recordset::Open(const std::string& source, const std::shared_ptr<Connection>& connection) {
  if (open_) throw vcl::EADOError(kOpenNotAllowed);
  if (!connection) throw vcl::EADOError(kClosedNotAllowed);
  // The query runs before any member changes, so a failing source leaves the recordset closed with
  // its former source_.
  auto rows = connection->Execute(source, {}, connection->CommandTimeout());
  source_ = source;
  // A statement that returns no result set still opens the recordset, with no columns and no rows.
  Assign(rows ? std::move(*rows) : RowSet());
}

// Replaces the content without checking open_, so it also serves rows that did not come from Open.
void Recordset::Assign(RowSet rows) {
  rows_ = std::move(rows);
  position_ = 0;
  open_ = true;
}

void Recordset::Close() {
  if (!open_) throw vcl::EADOError(kClosedNotAllowed);
  rows_ = RowSet();
  position_ = 0;
  open_ = false;
}

void Recordset::MoveNext() {
  // Checked before the step, so a refused move leaves position_ as it was.
  if (Eof()) throw vcl::EADOError(kNoCurrentRecord);
  ++position_;
}

void Recordset::MovePrevious() {
  if (Bof()) throw vcl::EADOError(kNoCurrentRecord);
  --position_;
}

// The reference points into rows_ and is invalid once Assign or Close replaces them. A column out
// of range, including the -1 of FindColumn, raises std::out_of_range from at() and not an
// EADOError.
const Value& Recordset::FieldValue(int column) const {
  if (Eof()) throw vcl::EADOError(kNoCurrentRecord);
  return rows_.rows.at(position_).at(column);
}

void Recordset::SetFieldValue(int column, Value value) {
  if (Eof()) throw vcl::EADOError(kNoCurrentRecord);
  // Changes the copy in memory only; the database is not told, and the value's kind is not
  // compared with the column's.
  rows_.rows.at(position_).at(column) = std::move(value);
}

// Ignores case and returns the first match when several columns share a name, or -1 when none
// does.
int Recordset::FindColumn(const std::string& name) const {
  for (size_t i = 0; i < rows_.columns.size(); ++i) {
    if (vcl::SameText(rows_.columns[i].name, name)) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace ado
