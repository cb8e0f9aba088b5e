// The data provider behind the ADO objects: one open database session over SQLite (the embedded
// default) or over an ODBC driver (any other database), chosen from the connection string.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ado {

enum class ValueKind { Null, Integer, Real, Text, Blob };

struct Value {
  ValueKind kind = ValueKind::Null;
  int64_t integer = 0;
  double real = 0;
  std::string bytes;  // UTF-8 text or blob content

  static Value Text(std::string text);
  static Value Blob(std::string bytes);
  static Value Integer(int64_t value);
  static Value Real(double value);
  bool IsNull() const { return kind == ValueKind::Null; }
  std::string AsText() const;
  bool operator==(const Value& other) const;
};

struct Column {
  std::string name;
  ValueKind kind = ValueKind::Text;
  // Where the column's values come from, when the provider can tell: the schema (or attached
  // database) and table, and the column's name there. Empty for expressions.
  std::string baseSchema;
  std::string baseTable;
  std::string baseColumn;
};

struct RowSet {
  std::vector<Column> columns;
  std::vector<std::vector<Value>> rows;
};

class Session {
 public:
  virtual ~Session() = default;
  // Runs the statement text with positional parameters (?). Returns the rows when it produced a
  // row set. Raises EADOError with the provider's message.
  virtual std::optional<RowSet> Execute(const std::string& sql, const std::vector<Value>& params,
                                        int timeoutSeconds) = 0;
  // Calls a stored procedure with positional parameters; the name must be an identifier.
  virtual std::optional<RowSet> CallProcedure(const std::string& name, const std::vector<Value>& params,
                                              int timeoutSeconds) = 0;
  virtual long long RowsAffected() const = 0;

  // A name the components place into a statement of their own (never the host's text), quoted
  // as this database quotes identifiers.
  virtual std::string QuoteIdentifier(const std::string& name) const;
  // The primary key columns of a base table in key order; empty when it has none or the
  // provider cannot tell.
  virtual std::vector<std::string> PrimaryKeyColumns(const std::string& schema, const std::string& table);
  // A transaction around a change of the components' own. Raises when the provider has none.
  virtual void BeginTransaction();
  virtual void CommitTransaction();
  virtual void RollbackTransaction();
};

// The name between two quote characters with each quote character inside doubled, as SQL
// quotes identifiers.
std::string QuoteWith(const std::string& name, const std::string& quote);

// Opens the database the connection string names. Raises EADOError.
std::unique_ptr<Session> OpenSession(const std::string& connectionString);

// Connection strings: key=value pairs separated by semicolons; values may be quoted with " or '
// (a doubled quote inside) or enclosed in braces as ODBC does.
struct ConnectionStringPart {
  std::string key;
  std::string value;
};
std::vector<ConnectionStringPart> ParseConnectionString(const std::string& text);
std::string FindPart(const std::vector<ConnectionStringPart>& parts, const std::string& key);
// The connection string without its password entries (nested ones included).
std::string ConnectionStringWithoutSecrets(const std::string& text);
// Every password the string carries, for scrubbing texts that might repeat one.
std::vector<std::string> SecretsOf(const std::string& connectionString);
// The text with each of the secrets replaced by asterisks.
std::string ScrubSecrets(const std::string& text, const std::vector<std::string>& secrets);
// The ODBC connection string that an OLE DB one for the ODBC provider stands for.
std::string OdbcConnectionStringOf(const std::string& text);
// True for a procedure name made of identifier parts (letters, digits, _ and $), optionally
// qualified with dots, or a double-quoted identifier.
bool IsProcedureName(const std::string& name);

}  // namespace ado
