// Any other database: an ODBC driver through the driver manager, spoken to in UTF-16 so that
// text is never squeezed through a narrow code page.
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "SysUtils.hpp"
#include "ado/Engine.h"

namespace ado {
namespace {

std::u16string Wide(const std::string& text) { return vcl::Utf8ToUtf16(text); }

// ODBC takes mutable pointers even for input text, hence the non-const string. The cast relies on
// SQLWCHAR being 16 bits wide, and the pointer holds only while the string is alive and unchanged.
SQLWCHAR* W(std::u16string& text) { return reinterpret_cast<SQLWCHAR*>(text.data()); }

// Collects the records of the last call on this handle, one per line. It must run before another
// ODBC call on the same handle, which would discard them, and before the handle is freed.
std::string Diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
  std::string message;
  for (SQLSMALLINT record = 1;; ++record) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLWCHAR text[1024] = {};
    SQLSMALLINT length = 0;
    SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, text, 1024, &length);
    if (!SQL_SUCCEEDED(rc)) break;
    if (!message.empty()) message += "\n";
    // The reported length is that of the full message, even when it was cut to fit. Capping it at
    // 1023 characters keeps the read inside the buffer, whose last place is the terminator.
    message += vcl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(text), std::min<size_t>(length, 1023));
  }
  return message.empty() ? "The ODBC driver reported an error without a message." : message;
}

// Owns one statement handle for the length of a scope, so that cursor and bindings are released on
// every way out, exceptions included.
class Statement {
 public:
  explicit Statement(SQLHDBC connection) {
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, connection, &handle_)))
      throw vcl::EADOError(Diagnostics(SQL_HANDLE_DBC, connection));
  }
  ~Statement() { SQLFreeHandle(SQL_HANDLE_STMT, handle_); }
  SQLHSTMT handle() const { return handle_; }
  [[noreturn]] void Fail() const { throw vcl::EADOError(Diagnostics(SQL_HANDLE_STMT, handle_)); }
  // SQL_NO_DATA passes as success because ODBC 3 returns it for an update or delete that matches
  // no row.
  void Check(SQLRETURN rc) const {
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) Fail();
  }

 private:
  SQLHSTMT handle_ = SQL_NULL_HSTMT;
};

// Buffers for bound parameters; they must live until the statement has run.
struct BoundParameter {
  std::u16string text;
  std::string bytes;
  SQLBIGINT integer = 0;
  double real = 0;
  // Holds the byte length or SQL_NULL_DATA. The driver reads it at execution, not when it is
  // bound.
  SQLLEN indicator = 0;
};

ValueKind KindOfSqlType(SQLSMALLINT type) {
  switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
      return ValueKind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
      return ValueKind::Real;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
      return ValueKind::Blob;
    // Decimals, dates and the remaining types travel as text, so a DECIMAL keeps its digits
    // instead of being rounded to a double.
    default:
      return ValueKind::Text;
  }
}

// Owns a connected pair of ODBC handles and runs each request on a short-lived Statement. Execute
// and CallProcedure both go through Run, which binds the parameters, executes, notes the row count
// and fetches the rows.
class OdbcSession : public Session {
 public:
  OdbcSession(SQLHENV environment, SQLHDBC connection) : environment_(environment), connection_(connection) {}
  ~OdbcSession() override {
    // The order is fixed by ODBC: a connection must be disconnected before it is freed, and the
    // environment can go only after its connection.
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
  }

  std::optional<RowSet> Execute(const std::string& sql, const std::vector<Value>& params,
                                int timeoutSeconds) override {
    return Run(sql, params, timeoutSeconds);
  }

  std::optional<RowSet> CallProcedure(const std::string& name, const std::vector<Value>& params,
                                      int timeoutSeconds) override {
    // The name is checked before it is placed in the call; the values are only ever bound.
    if (!IsProcedureName(name)) throw vcl::EADOError("The procedure name is not valid: " + name);
    // The ODBC call escape lets the driver produce its own database's syntax. Two parameters for
    // dbo.Add give {call dbo.Add(?,?)}.
    std::string call = "{call " + name + "(";
    for (size_t i = 0; i < params.size(); ++i) call += i ? ",?" : "?";
    call += ")}";
    return Run(call, params, timeoutSeconds);
  }

  long long RowsAffected() const override { return changes_; }

  std::string QuoteIdentifier(const std::string& name) const override {
    std::string quote = IdentifierQuote();
    // A driver without identifier quoting takes only plain names.
    if (quote.empty() && !IsProcedureName(name)) throw vcl::EADOError("The name cannot be used in a statement: " + name);
    return QuoteWith(name, quote);
  }

  std::vector<std::string> PrimaryKeyColumns(const std::string& schema, const std::string& table) override {
    Statement statement(connection_);
    std::u16string wideSchema = Wide(schema), wideTable = Wide(table);
    // A null schema leaves the table unrestricted by schema, whereas an empty string would ask for
    // tables that have none.
    SQLRETURN rc = SQLPrimaryKeysW(statement.handle(), nullptr, 0, schema.empty() ? nullptr : W(wideSchema),
                                   schema.empty() ? 0 : static_cast<SQLSMALLINT>(wideSchema.size()), W(wideTable),
                                   static_cast<SQLSMALLINT>(wideTable.size()));
    // A driver that cannot tell leaves the row to be found by all its values.
    if (!SQL_SUCCEEDED(rc)) return {};
    RowSet rows = Fetch(statement, 6);
    std::vector<std::pair<int64_t, std::string>> keys;
    for (const auto& row : rows.rows) {
      // In the SQLPrimaryKeys result, index 3 is the column name and index 4 its place within the
      // key. A driver may describe that place as a type that is read as text, which is then
      // converted.
      const Value& sequence = row.at(4);
      keys.emplace_back(sequence.kind == ValueKind::Integer ? sequence.integer : std::atoll(sequence.bytes.c_str()),
                        row.at(3).AsText());
    }
    // Sorting by the place in the key gives the key's own column order, whatever order the driver
    // returned the rows in.
    std::sort(keys.begin(), keys.end());
    std::vector<std::string> names;
    for (auto& key : keys) names.push_back(std::move(key.second));
    return names;
  }

  // ODBC has no call to begin a transaction. With autocommit off, the next statement opens one,
  // and it lasts until EndTransaction.
  void BeginTransaction() override {
    CheckConnection(SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT,
                                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_OFF)), 0));
  }
  void CommitTransaction() override { EndTransaction(SQL_COMMIT); }
  void RollbackTransaction() override { EndTransaction(SQL_ROLLBACK); }

 private:
  void CheckConnection(SQLRETURN rc) const {
    if (!SQL_SUCCEEDED(rc)) throw vcl::EADOError(Diagnostics(SQL_HANDLE_DBC, connection_));
  }

  void EndTransaction(SQLSMALLINT completion) {
    SQLRETURN ended = SQLEndTran(SQL_HANDLE_DBC, connection_, completion);
    // The message is fetched before the attribute call below, which would clear the diagnostics of
    // this same handle.
    std::string failure = SQL_SUCCEEDED(ended) ? "" : Diagnostics(SQL_HANDLE_DBC, connection_);
    // Back to committing every statement, whatever the end of this transaction was.
    SQLSetConnectAttrW(connection_, SQL_ATTR_AUTOCOMMIT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_AUTOCOMMIT_ON)), 0);
    if (!failure.empty()) throw vcl::EADOError(failure);
  }

  // Asks the driver once and remembers the answer. If the driver does not reply, the standard
  // double quote is used.
  std::string IdentifierQuote() const {
    if (quoteKnown_) return quote_;
    SQLWCHAR text[8] = {};
    SQLSMALLINT length = 0;
    std::string quote = "\"";
    if (SQL_SUCCEEDED(SQLGetInfoW(connection_, SQL_IDENTIFIER_QUOTE_CHAR, text, sizeof text, &length))) {
      // SQLGetInfoW reports its length in bytes, so it is divided by the character size: a
      // one-character quote gives 2 / 2 = 1.
      quote = vcl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(text),
                               std::min<size_t>(length / sizeof(SQLWCHAR), 7));
      // A blank means the driver does not quote identifiers.
      if (quote == " ") quote.clear();
    }
    quote_ = quote;
    // A separate flag is needed because an empty quote_ is a valid answer.
    quoteKnown_ = true;
    return quote_;
  }

  // Returns nullopt for a statement that has no result columns, and a RowSet, possibly without
  // rows, for one that has.
  std::optional<RowSet> Run(const std::string& sql, const std::vector<Value>& params, int timeoutSeconds) {
    Statement statement(connection_);
    // Reset first, so that a statement that fails does not leave the count of the one before it.
    changes_ = 0;
    if (timeoutSeconds > 0) {
      SQLSetStmtAttrW(statement.handle(), SQL_ATTR_QUERY_TIMEOUT,
                      reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeoutSeconds)), 0);
    }
    // Sized once and never grown, because the driver keeps the addresses of these elements until
    // execution and a reallocation would leave them dangling. ODBC numbers parameters from 1, the
    // vector from 0.
    std::vector<BoundParameter> bound(params.size());
    for (size_t i = 0; i < params.size(); ++i) Bind(statement, static_cast<SQLUSMALLINT>(i + 1), params[i], bound[i]);
    std::u16string text = Wide(sql);
    SQLRETURN rc = SQLExecDirectW(statement.handle(), W(text), static_cast<SQLINTEGER>(text.size()));
    statement.Check(rc);
    SQLLEN changed = 0;
    // Drivers report -1 when the count is unknown; that and a failed call both leave 0.
    if (SQL_SUCCEEDED(SQLRowCount(statement.handle(), &changed)) && changed > 0) changes_ = changed;
    SQLSMALLINT columns = 0;
    statement.Check(SQLNumResultCols(statement.handle(), &columns));
    if (columns <= 0) return std::nullopt;
    return Fetch(statement, columns);
  }

  // Copies the value into the buffer and hands the driver the buffer's address, so the buffer has
  // to outlive SQLExecDirectW.
  static void Bind(const Statement& statement, SQLUSMALLINT number, const Value& value, BoundParameter& buffer) {
    SQLRETURN rc;
    switch (value.kind) {
      case ValueKind::Integer:
        buffer.integer = value.integer;
        rc = SQLBindParameter(statement.handle(), number, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                              &buffer.integer, 0, &buffer.indicator);
        break;
      case ValueKind::Real:
        buffer.real = value.real;
        rc = SQLBindParameter(statement.handle(), number, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0,
                              &buffer.real, 0, &buffer.indicator);
        break;
      case ValueKind::Blob:
        buffer.bytes = value.bytes;
        buffer.indicator = static_cast<SQLLEN>(buffer.bytes.size());
        rc = SQLBindParameter(statement.handle(), number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                              buffer.bytes.size(), 0, buffer.bytes.data(), buffer.indicator, &buffer.indicator);
        break;
      case ValueKind::Null:
        // The indicator alone marks the NULL, so no data pointer is given. A type and size are
        // still required, and wide text of length 1 serves as a neutral choice.
        buffer.indicator = SQL_NULL_DATA;
        rc = SQLBindParameter(statement.handle(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR, 1, 0,
                              nullptr, 0, &buffer.indicator);
        break;
      default:
        buffer.text = Wide(value.bytes);
        // The indicator counts bytes while the column size further down counts characters: "abc"
        // gives 6 and 3. An empty text declares size 1, since a size of 0 is not accepted for this
        // type, and its indicator of 0 still makes it empty.
        buffer.indicator = static_cast<SQLLEN>(buffer.text.size() * sizeof(char16_t));
        rc = SQLBindParameter(statement.handle(), number, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WVARCHAR,
                              buffer.text.empty() ? 1 : buffer.text.size(), 0, W(buffer.text), buffer.indicator,
                              &buffer.indicator);
        break;
    }
    statement.Check(rc);
  }

  // Describes all columns first, because each column's kind decides how ReadColumn fetches its
  // values. The whole result is then read into memory, so the statement can be released
  // afterwards.
  static RowSet Fetch(const Statement& statement, SQLSMALLINT columns) {
    RowSet rows;
    for (SQLUSMALLINT c = 1; c <= columns; ++c) {
      SQLWCHAR name[256] = {};
      SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
      SQLULEN size = 0;
      statement.Check(SQLDescribeColW(statement.handle(), c, name, 256, &nameLength, &type, &size, &digits, &nullable));
      Column column;
      column.name = vcl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(name), std::min<size_t>(nameLength, 255));
      column.kind = KindOfSqlType(type);
      // These names tell which table and column a result column comes from. They stay empty where
      // the driver cannot say, for instance for a computed column.
      column.baseSchema = ColumnText(statement, c, SQL_DESC_SCHEMA_NAME);
      column.baseTable = ColumnText(statement, c, SQL_DESC_BASE_TABLE_NAME);
      column.baseColumn = ColumnText(statement, c, SQL_DESC_BASE_COLUMN_NAME);
      rows.columns.push_back(std::move(column));
    }
    SQLRETURN rc;
    while ((rc = SQLFetch(statement.handle())) != SQL_NO_DATA) {
      statement.Check(rc);
      std::vector<Value> row;
      // Columns are read from left to right, as many drivers allow SQLGetData only in ascending
      // order.
      for (SQLUSMALLINT c = 1; c <= columns; ++c) row.push_back(ReadColumn(statement, c, rows.columns[c - 1].kind));
      rows.rows.push_back(std::move(row));
    }
    return rows;
  }

  // A descriptor text of a result column; empty when the driver cannot tell.
  static std::string ColumnText(const Statement& statement, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLWCHAR text[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLColAttributeW(statement.handle(), column, field, text, sizeof text, &length, nullptr)))
      return "";
    // Here too the length is in bytes: dbo is reported as 6 and read as 3 characters. The cap of
    // 255 leaves out the terminator.
    return vcl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(text), std::min<size_t>(length / sizeof(SQLWCHAR), 255));
  }

  // Fetches one cell of the current row. Numbers come in one call, text and blobs in a loop, and
  // NULL becomes a default Value.
  static Value ReadColumn(const Statement& statement, SQLUSMALLINT column, ValueKind kind) {
    SQLLEN indicator = 0;
    if (kind == ValueKind::Integer) {
      SQLBIGINT value = 0;
      statement.Check(SQLGetData(statement.handle(), column, SQL_C_SBIGINT, &value, 0, &indicator));
      return indicator == SQL_NULL_DATA ? Value() : Value::Integer(value);
    }
    if (kind == ValueKind::Real) {
      double value = 0;
      statement.Check(SQLGetData(statement.handle(), column, SQL_C_DOUBLE, &value, 0, &indicator));
      return indicator == SQL_NULL_DATA ? Value() : Value::Real(value);
    }
    // Text and blobs arrive in pieces until the driver says there is no more.
    bool binary = kind == ValueKind::Blob;
    std::string bytes;
    char buffer[4096];
    for (;;) {
      SQLRETURN rc = SQLGetData(statement.handle(), column, binary ? SQL_C_BINARY : SQL_C_WCHAR, buffer,
                                sizeof buffer, &indicator);
      if (rc == SQL_NO_DATA) break;
      statement.Check(rc);
      if (indicator == SQL_NULL_DATA) return Value();
      // For text the driver ends each piece with a terminator, which takes 2 of the 4096 bytes and
      // must not end up in the value.
      size_t room = binary ? sizeof buffer : sizeof buffer - sizeof(SQLWCHAR);
      // The indicator tells how much was left before this call, not how much was delivered. Text
      // of 10000 bytes reports 10000, 5906 and 1812, from which 4094, 4094 and 1812 bytes are
      // appended.
      size_t got = (indicator == SQL_NO_TOTAL || static_cast<size_t>(indicator) > room) ? room : indicator;
      bytes.append(buffer, got);
      // Plain success means that this piece was the last. SQL_SUCCESS_WITH_INFO signals a cut
      // value, so the loop goes on.
      if (rc == SQL_SUCCESS) break;
    }
    if (binary) return Value::Blob(bytes);
    // Converted only after the pieces are joined, because a surrogate pair may be split between
    // two of them.
    return Value::Text(vcl::Utf16ToUtf8(reinterpret_cast<const char16_t*>(bytes.data()), bytes.size() / 2));
  }

  SQLHENV environment_;
  SQLHDBC connection_;
  long long changes_ = 0;
  // Mutable because QuoteIdentifier is const yet fills this on first use.
  mutable std::string quote_;
  mutable bool quoteKnown_ = false;
};

}  // namespace

// Builds the handles in the order ODBC demands: environment, version, connection, login. Until the
// OdbcSession takes them over, each failing step frees what was allocated before it.
std::unique_ptr<Session> OpenOdbcSession(const std::string& odbcConnectionString) {
  SQLHENV environment = SQL_NULL_HENV;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
    throw vcl::EADOError("The ODBC driver manager could not be started.");
  // The version must be set before a connection handle can be allocated from this environment.
  SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  SQLHDBC connection = SQL_NULL_HDBC;
  if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
    std::string message = Diagnostics(SQL_HANDLE_ENV, environment);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    throw vcl::EADOError(message);
  }
  // Limits the login to 15 seconds, and has to be set before connecting to have effect.
  SQLSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
  std::u16string text = Wide(odbcConnectionString);
  // With SQL_DRIVER_NOPROMPT an incomplete connection string makes the call fail instead of
  // opening a driver dialog.
  SQLRETURN rc = SQLDriverConnectW(connection, nullptr, W(text), static_cast<SQLSMALLINT>(text.size()), nullptr, 0,
                                   nullptr, SQL_DRIVER_NOPROMPT);
  if (!SQL_SUCCEEDED(rc)) {
    // The message is copied first, since freeing the handle discards its diagnostics.
    std::string message = Diagnostics(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_DBC, connection);
    SQLFreeHandle(SQL_HANDLE_ENV, environment);
    throw vcl::EADOError(message);
  }
  return std::make_unique<OdbcSession>(environment, connection);
}

}  // namespace ado
