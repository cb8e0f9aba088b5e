// The statements the spreadsheet driver takes, on one open connection, several to an input
// (separated by NUL bytes), all in a transaction that is rolled back afterwards. A refused
// statement changes nothing and says why; a taken one adds exactly one table or one row; and
// a row written back as the seat list's export writes it (every value quoted, its quotes
// doubled) is stored exactly as it was.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "Driver.h"
#include "FuzzSupport.h"
#include "winlayer/OdbcDrivers.h"

namespace {

using winlayer::odbc::Connection;
using winlayer::odbc::DriverError;
using winlayer::odbc::Table;

struct OpenWorkbook {
  std::string folder;
  std::unique_ptr<Connection> connection;
  ~OpenWorkbook() {
    connection.reset();  // drops the new file it made beside the workbook
    if (!folder.empty()) std::filesystem::remove_all(folder);
  }
};
OpenWorkbook g_workbook;

std::string Literal(const std::string& value) {
  std::string out = "'";
  for (char c : value) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

bool SameTables(const std::vector<Table>& a, const std::vector<Table>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || a[i].columns != b[i].columns || a[i].rows != b[i].rows) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char folder[] = "/tmp/odbc-fuzz-XXXXXX";
  if (!mkdtemp(folder)) std::abort();
  g_workbook.folder = folder;
  DriverError error;
  g_workbook.connection = Connection::Open(
      std::string("DRIVER={") + winlayer::kSpreadsheetOdbcDriver + "};READONLY=FALSE;DBQ={" + folder + "/list.xlsx}", &error);
  if (!g_workbook.connection) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Connection& db = *g_workbook.connection;
  DriverError error;
  if (!db.Begin(&error)) std::abort();
  std::string input = fuzz::Text(data, size);
  for (size_t start = 0; start <= input.size();) {
    size_t end = input.find('\0', start);
    if (end == std::string::npos) end = input.size();
    std::string statement = input.substr(start, end - start);
    start = end + 1;

    std::vector<Table> before = db.Tables();
    error = DriverError();
    if (!db.Execute(statement, &error)) {
      if (error.state.empty() || error.message.empty() || !SameTables(before, db.Tables())) std::abort();
      continue;
    }
    const std::vector<Table>& after = db.Tables();
    if (after.size() == before.size() + 1) {
      // A new table: its columns and no row.
      if (!after.back().rows.empty() || after.back().columns.empty()) std::abort();
      before.push_back(after.back());
      if (!SameTables(before, after)) std::abort();
      continue;
    }
    // One row more in one table, as wide as the table.
    size_t changed = after.size();
    for (size_t i = 0; i < after.size() && i < before.size(); ++i)
      if (after[i].rows.size() != before[i].rows.size()) changed = i;
    if (after.size() != before.size() || changed == after.size()) std::abort();
    const Table& table = after[changed];
    if (table.rows.size() != before[changed].rows.size() + 1 || table.rows.back().size() != table.columns.size()) std::abort();
    before[changed].rows.push_back(table.rows.back());
    if (!SameTables(before, after)) std::abort();
    // The row written back is stored unchanged.
    std::vector<std::string> row = table.rows.back();
    std::string values;
    for (const std::string& value : row) values += (values.empty() ? "" : ", ") + Literal(value);
    std::string name = table.name;
    if (!db.Execute("INSERT INTO [" + name + "] VALUES (" + values + ")", &error)) std::abort();
    if (db.Tables()[changed].rows.back() != row) std::abort();
  }
  if (!db.Rollback(&error) || !db.Tables().empty()) std::abort();
  return 0;
}
