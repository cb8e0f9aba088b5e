// One prepared SQLite statement; every value goes in through a bound parameter.
#pragma once

#include <sqlite3.h>

#include <string>

namespace standin {

// Wraps one prepared statement and counts its parameters, so callers chain Bind calls in the order
// of the placeholders in the SQL. A failed prepare leaves m_stmt null: binds then do nothing, and
// Step and Run return false. Step reports a row to read, while Run reports that the statement
// finished without yielding one. Call Reset before binding a second set of values.
class SqlStatement {
 public:
  SqlStatement(sqlite3* db, const char* sql) {
    if (!db || sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK) m_stmt = nullptr;
  }
  ~SqlStatement() { sqlite3_finalize(m_stmt); }
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  SqlStatement& Bind(const std::string& text) {
    // SQLite numbers parameters from 1, hence the increment before use. SQLITE_TRANSIENT makes
    // SQLite copy the bytes, so a temporary string may be passed.
    if (m_stmt) sqlite3_bind_text(m_stmt, ++m_index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
  }
  SqlStatement& Bind(long long value) {
    if (m_stmt) sqlite3_bind_int64(m_stmt, ++m_index, value);
    return *this;
  }
  SqlStatement& Bind(int value) { return Bind(static_cast<long long>(value)); }
  SqlStatement& BindBlob(const std::string& bytes) {
    if (m_stmt) sqlite3_bind_blob(m_stmt, ++m_index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  bool Step() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_ROW; }
  bool Run() { return m_stmt && sqlite3_step(m_stmt) == SQLITE_DONE; }
  // Runs the statement again with new values.
  void Reset() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
    // Without this the next Bind would carry on after the last parameter.
    m_index = 0;
  }
  std::string Text(int column) {
    // A NULL column gives a null pointer and becomes an empty string.
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(m_stmt, column)) : std::string();
  }
  long long Int(int column) { return sqlite3_column_int64(m_stmt, column); }
  std::string Blob(int column) {
    const void* data = sqlite3_column_blob(m_stmt, column);
    return data ? std::string(static_cast<const char*>(data), sqlite3_column_bytes(m_stmt, column)) : std::string();
  }

 private:
  sqlite3_stmt* m_stmt = nullptr;
  int m_index = 0;
};

}  // namespace standin
