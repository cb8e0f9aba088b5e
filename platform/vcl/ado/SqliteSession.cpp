// The embedded provider: an SQLite file named by the connection string's data source.
// The column origin calls (base table and column of a result column) are declared only with
// this, and the system's library is built with them.
#define SQLITE_ENABLE_COLUMN_METADATA 1
#include <sqlite3.h>

#include "PathMap.h"
#include "SysUtils.hpp"
#include "ado/Engine.h"

namespace ado {
namespace {

const char kNoProcedures[] = "The database has no stored procedures.";

class SqliteSession : public Session {
 public:
  explicit SqliteSession(sqlite3* db) : db_(db) {}
  ~SqliteSession() override { sqlite3_close_v2(db_); }

  std::optional<RowSet> Execute(const std::string& sql, const std::vector<Value>& params,
                                int timeoutSeconds) override {
    std::optional<RowSet> result;
    changes_ = 0;
    const char* rest = sql.c_str();
    bool first = true;
    while (rest && *rest) {
      sqlite3_stmt* statement = nullptr;
      const char* tail = nullptr;
      if (sqlite3_prepare_v2(db_, rest, -1, &statement, &tail) != SQLITE_OK) Fail();
      rest = tail;
      if (!statement) continue;  // blanks or a comment
      // Parameters belong to the first statement of a batch.
      if (first) Bind(statement, params);
      first = false;
      auto rows = Run(statement);
      if (rows) result = std::move(rows);
    }
    return result;
  }

  std::optional<RowSet> CallProcedure(const std::string&, const std::vector<Value>&, int) override {
    throw vcl::EADOError(kNoProcedures);
  }

  long long RowsAffected() const override { return changes_; }

  std::vector<std::string> PrimaryKeyColumns(const std::string& schema, const std::string& table) override {
    // Both names are bound, never placed into the statement.
    auto rows = Execute("select name from pragma_table_info(?, ?) where pk > 0 order by pk",
                        {Value::Text(table), Value::Text(schema.empty() ? "main" : schema)}, 0);
    std::vector<std::string> names;
    if (rows) {
      for (const auto& row : rows->rows) names.push_back(row.at(0).AsText());
    }
    return names;
  }

  // A savepoint works inside a transaction the host began as well as outside one.
  void BeginTransaction() override {
    outermost_ = sqlite3_get_autocommit(db_) != 0;
    Execute("savepoint vcl_row_change", {}, 0);
  }
  void CommitTransaction() override { Execute("release vcl_row_change", {}, 0); }
  // Releasing the outermost savepoint commits, which a reader elsewhere can refuse (after a
  // failed commit too): a transaction of our own is rolled back whole instead.
  void RollbackTransaction() override {
    Execute(outermost_ ? "rollback" : "rollback to vcl_row_change; release vcl_row_change", {}, 0);
  }

 private:
  [[noreturn]] void Fail() { throw vcl::EADOError(sqlite3_errmsg(db_)); }

  void Bind(sqlite3_stmt* statement, const std::vector<Value>& params) {
    int count = sqlite3_bind_parameter_count(statement);
    for (int i = 0; i < count && i < static_cast<int>(params.size()); ++i) {
      const Value& v = params[i];
      int rc = SQLITE_OK;
      switch (v.kind) {
        case ValueKind::Null:
          rc = sqlite3_bind_null(statement, i + 1);
          break;
        case ValueKind::Integer:
          rc = sqlite3_bind_int64(statement, i + 1, v.integer);
          break;
        case ValueKind::Real:
          rc = sqlite3_bind_double(statement, i + 1, v.real);
          break;
        case ValueKind::Text:
          rc = sqlite3_bind_text(statement, i + 1, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
          break;
        case ValueKind::Blob:
          rc = sqlite3_bind_blob(statement, i + 1, v.bytes.data(), static_cast<int>(v.bytes.size()), SQLITE_TRANSIENT);
          break;
      }
      if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail();
      }
    }
  }

  static std::string TextOrEmpty(const char* text) { return text ? text : ""; }

  static ValueKind KindOf(sqlite3_stmt* statement, int column) {
    const char* declared = sqlite3_column_decltype(statement, column);
    std::string type = declared ? vcl::UpperCase(declared) : "";
    if (type.find("INT") != std::string::npos) return ValueKind::Integer;
    if (type.find("REAL") != std::string::npos || type.find("FLOA") != std::string::npos ||
        type.find("DOUB") != std::string::npos || type.find("NUMERIC") != std::string::npos)
      return ValueKind::Real;
    if (type.find("BLOB") != std::string::npos) return ValueKind::Blob;
    return ValueKind::Text;
  }

  static Value ReadColumn(sqlite3_stmt* statement, int column) {
    switch (sqlite3_column_type(statement, column)) {
      case SQLITE_NULL:
        return Value();
      case SQLITE_INTEGER:
        return Value::Integer(sqlite3_column_int64(statement, column));
      case SQLITE_FLOAT:
        return Value::Real(sqlite3_column_double(statement, column));
      case SQLITE_BLOB: {
        const void* data = sqlite3_column_blob(statement, column);
        int size = sqlite3_column_bytes(statement, column);
        return Value::Blob(std::string(static_cast<const char*>(data), data ? size : 0));
      }
      default: {
        const unsigned char* text = sqlite3_column_text(statement, column);
        int size = sqlite3_column_bytes(statement, column);
        return Value::Text(std::string(reinterpret_cast<const char*>(text), text ? size : 0));
      }
    }
  }

  std::optional<RowSet> Run(sqlite3_stmt* statement) {
    int columns = sqlite3_column_count(statement);
    RowSet rows;
    for (int c = 0; c < columns; ++c) {
      const char* name = sqlite3_column_name(statement, c);
      Column column;
      column.name = name ? name : "";
      column.kind = KindOf(statement, c);
      column.baseSchema = TextOrEmpty(sqlite3_column_database_name(statement, c));
      column.baseTable = TextOrEmpty(sqlite3_column_table_name(statement, c));
      column.baseColumn = TextOrEmpty(sqlite3_column_origin_name(statement, c));
      rows.columns.push_back(std::move(column));
    }
    int before = sqlite3_total_changes(db_);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
      std::vector<Value> row;
      for (int c = 0; c < columns; ++c) row.push_back(ReadColumn(statement, c));
      rows.rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    if (rc != SQLITE_DONE) Fail();
    // sqlite3_changes keeps the count of the last change statement through later statements
    // that change nothing (a select, a savepoint), so it only counts when this one changed rows.
    if (sqlite3_total_changes(db_) != before) changes_ += sqlite3_changes(db_);
    if (columns == 0) return std::nullopt;
    return rows;
  }

  sqlite3* db_;
  long long changes_ = 0;
  bool outermost_ = false;  // the row change's savepoint began the transaction
};

}  // namespace

std::unique_ptr<Session> OpenSqliteSession(const std::string& file) {
  sqlite3* db = nullptr;
  // A missing file is an error, not a new empty database: a mistyped path must not look connected.
  int rc = sqlite3_open_v2(winlayer::MapPath(file).c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string message = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close_v2(db);
    throw vcl::EADOError(message);
  }
  sqlite3_busy_timeout(db, 5000);
  sqlite3_extended_result_codes(db, 0);
  return std::make_unique<SqliteSession>(db);
}

}  // namespace ado
