/*
 * Keeps offices, functions, operators and login sessions in one SQLite connection, and fills it
 * from a sectioned text file. Open has to succeed first, because it makes both the connection and
 * the tables that the other statements name. Lookups bind their values in the order of the
 * question marks, step once for a single row, and turn a missing row into nullopt, false or an
 * empty list. LoadDemoData parses its whole file into sections before it passes them to the Add
 * methods inside one transaction.
 */
#include "TicketDatabase.h"

#include <sqlite3.h>

#include <fstream>
#include <map>
#include <sstream>

#include "Password.h"
#include "SqlStatement.h"
#include "StandInTexts.h"

namespace standin {

namespace {

// Column order matters: AddOffice, AddFunction and AddOperator insert by position. IF NOT EXISTS
// leaves the tables of an existing file as they are, so a column added here does not reach a
// database made earlier.
const char kSchema[] =
    "CREATE TABLE IF NOT EXISTS offices(id TEXT PRIMARY KEY, name TEXT, city TEXT, type TEXT);"
    "CREATE TABLE IF NOT EXISTS functions(id TEXT PRIMARY KEY, name TEXT, pid TEXT, url TEXT);"
    "CREATE TABLE IF NOT EXISTS operators(login TEXT PRIMARY KEY, salt BLOB, hash BLOB, iterations INTEGER,"
    " name TEXT, id TEXT, role TEXT, dept TEXT, office TEXT, keyid TEXT, keycode TEXT, enabled INTEGER);"
    "CREATE TABLE IF NOT EXISTS operator_functions(login TEXT, function TEXT, seq INTEGER);"
    "CREATE TABLE IF NOT EXISTS sessions(cookie TEXT PRIMARY KEY, login TEXT, mac TEXT,"
    " created TEXT DEFAULT CURRENT_TIMESTAMP);";

// ReadOperator reads these by index, so both must change together. Salt and hash are left out,
// which keeps them out of Operator.
const char kOperatorColumns[] = "login, name, id, role, dept, office, keyid, keycode, enabled";

Operator ReadOperator(SqlStatement& row) {
  Operator op;
  op.login = row.Text(0);
  op.name = row.Text(1);
  op.id = row.Text(2);
  op.role = row.Text(3);
  op.dept = row.Text(4);
  op.officeId = row.Text(5);
  op.keyId = row.Text(6);
  op.keyCode = row.Text(7);
  op.enabled = row.Int(8) != 0;
  return op;
}

// Stripping \r as well lets files with CRLF line ends parse the same. "  a b\r" has first 2 and
// last 4, so three characters, "a b", remain. Blank text returns early because substr would throw
// on npos.
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// Blank items are dropped and the order is kept: "a, ,b," gives a and b. That order becomes seq in
// operator_functions.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> items;
  std::stringstream in(text);
  std::string item;
  while (std::getline(in, item, ',')) {
    item = Trim(item);
    if (!item.empty()) items.push_back(item);
  }
  return items;
}

struct Section {
  std::string kind, id;
  std::map<std::string, std::string> values;
  int line = 0;
};

}  // namespace

// sqlite3_close refuses while statements are still open, so users of Handle must have finalized
// theirs by now.
TicketDatabase::~TicketDatabase() {
  if (m_db) sqlite3_close(m_db);
}

bool TicketDatabase::Exec(const char* sql) { return m_db && sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool TicketDatabase::Open(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    // SQLite usually hands back a connection even when opening fails, and it has to be released
    // too.
    sqlite3_close(m_db);
    m_db = nullptr;
    return false;
  }
  // Waits up to two seconds for a lock held by another connection before a statement fails as
  // busy.
  sqlite3_busy_timeout(m_db, 2000);
  return Exec(kSchema);
}

// Judged by operators alone: a file with offices but no operators counts as empty, and so does a
// count that yields no row.
bool TicketDatabase::IsEmpty() {
  SqlStatement count(m_db, "SELECT COUNT(*) FROM operators");
  return !count.Step() || count.Int(0) == 0;
}

bool TicketDatabase::AddOffice(const Office& office) {
  return SqlStatement(m_db, "INSERT OR REPLACE INTO offices VALUES(?, ?, ?, ?)")
      .Bind(office.id).Bind(office.name).Bind(office.city).Bind(office.type).Run();
}

bool TicketDatabase::AddFunction(const Function& function) {
  return SqlStatement(m_db, "INSERT OR REPLACE INTO functions VALUES(?, ?, ?, ?)")
      .Bind(function.id).Bind(function.name).Bind(function.parentId).Bind(function.url).Run();
}

// One operator takes several statements, so a caller that wants all or nothing must hold a
// transaction, as LoadDemoData does.
bool TicketDatabase::AddOperator(const Operator& op, const std::string& password,
                                 const std::vector<std::string>& functionIds) {
  PasswordHash hash = HashNewPassword(password);
  if (hash.hash.empty()) return false;
  // The iteration count is stored with the hash, so CheckPassword can verify old rows after
  // kPasswordIterations changes.
  if (!SqlStatement(m_db, "INSERT OR REPLACE INTO operators VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
           .Bind(op.login).BindBlob(hash.salt).BindBlob(hash.hash).Bind(hash.iterations)
           .Bind(op.name).Bind(op.id).Bind(op.role).Bind(op.dept).Bind(op.officeId)
           .Bind(op.keyId).Bind(op.keyCode).Bind(op.enabled ? 1 : 0).Run())
    return false;
  // REPLACE touches just the operators row, and operator_functions has no key; without this
  // delete, adding a login again would double its list.
  SqlStatement(m_db, "DELETE FROM operator_functions WHERE login = ?").Bind(op.login).Run();
  int seq = 0;
  for (const auto& id : functionIds)
    if (!SqlStatement(m_db, "INSERT INTO operator_functions VALUES(?, ?, ?)").Bind(op.login).Bind(id).Bind(seq++).Run())
      return false;
  return true;
}

// Disabled operators are returned too; the caller has to look at enabled.
std::optional<Operator> TicketDatabase::FindOperator(const std::string& login) {
  SqlStatement row(m_db, (std::string("SELECT ") + kOperatorColumns + " FROM operators WHERE login = ?").c_str());
  row.Bind(login);
  if (!row.Step()) return std::nullopt;
  return ReadOperator(row);
}

std::optional<Operator> TicketDatabase::FindOperatorByKey(const std::string& keyId, const std::string& keyCode) {
  // Operators loaded without a key have both columns empty, so an empty pair would match one of
  // them.
  if (keyId.empty() || keyCode.empty()) return std::nullopt;
  SqlStatement row(m_db,
                (std::string("SELECT ") + kOperatorColumns + " FROM operators WHERE keyid = ? AND keycode = ?").c_str());
  row.Bind(keyId).Bind(keyCode);
  if (!row.Step()) return std::nullopt;
  return ReadOperator(row);
}

bool TicketDatabase::CheckPassword(const std::string& login, const std::string& password) {
  SqlStatement row(m_db, "SELECT salt, hash, iterations FROM operators WHERE login = ?");
  row.Bind(login);
  if (!row.Step()) {
    // Unknown names cost as much as known ones, so timing does not tell them apart.
    DeriveHash(password, std::string(kSaltBytes, '\0'), kPasswordIterations);
    return false;
  }
  PasswordHash stored{row.Blob(0), row.Blob(1), static_cast<int>(row.Int(2))};
  return VerifyPassword(password, stored);
}

std::optional<Office> TicketDatabase::FindOffice(const std::string& id) {
  SqlStatement row(m_db, "SELECT id, name, city, type FROM offices WHERE id = ?");
  row.Bind(id);
  if (!row.Step()) return std::nullopt;
  return Office{row.Text(0), row.Text(1), row.Text(2), row.Text(3)};
}

// The join drops listed ids that have no functions row. An unknown login gives an empty list, just
// like an operator without functions.
std::vector<Function> TicketDatabase::FunctionsOf(const std::string& login) {
  std::vector<Function> list;
  SqlStatement row(m_db,
                "SELECT f.id, f.name, f.pid, f.url FROM operator_functions o JOIN functions f ON f.id = o.function"
                " WHERE o.login = ? ORDER BY o.seq");
  row.Bind(login);
  while (row.Step()) list.push_back({row.Text(0), row.Text(1), row.Text(2), row.Text(3)});
  return list;
}

// A plain INSERT, so a cookie already in use fails on the primary key instead of taking over that
// session.
bool TicketDatabase::AddSession(const std::string& cookie, const std::string& login, const std::string& mac) {
  return SqlStatement(m_db, "INSERT INTO sessions(cookie, login, mac) VALUES(?, ?, ?)").Bind(cookie).Bind(login).Bind(mac).Run();
}

std::optional<std::string> TicketDatabase::SessionLogin(const std::string& cookie) {
  SqlStatement row(m_db, "SELECT login FROM sessions WHERE cookie = ?");
  row.Bind(cookie);
  if (!row.Step()) return std::nullopt;
  return row.Text(0);
}

std::optional<std::string> TicketDatabase::SessionMac(const std::string& cookie) {
  SqlStatement row(m_db, "SELECT mac FROM sessions WHERE cookie = ?");
  row.Bind(cookie);
  if (!row.Step()) return std::nullopt;
  return row.Text(0);
}

// A malformed line returns before the database is touched, and a bad section rolls back the ones
// before it. The error pointer may be null.
bool TicketDatabase::LoadDemoData(const std::string& path, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    if (error) *error = "cannot read " + path;
    return false;
  }
  std::vector<Section> sections;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    // "[office A1]" gives kind "office" and id "A1". Without a space the whole head is the kind
    // and the id stays empty, which the second pass refuses.
    if (line.front() == '[' && line.back() == ']') {
      std::string head = Trim(line.substr(1, line.size() - 2));
      size_t space = head.find(' ');
      Section section;
      section.kind = head.substr(0, space);
      section.id = space == std::string::npos ? std::string() : Trim(head.substr(space + 1));
      section.line = number;
      sections.push_back(section);
      continue;
    }
    // The first '=' splits, so "url=/a?b=c" keeps "/a?b=c" as its value. A pair before the first
    // header is refused, as there is no section to hold it.
    size_t eq = line.find('=');
    if (sections.empty() || eq == std::string::npos) {
      if (error) *error = path + ":" + std::to_string(number) + ": expected [section] or key=value";
      return false;
    }
    // A key repeated within a section keeps its last value.
    sections.back().values[Trim(line.substr(0, eq))] = Trim(line.substr(eq + 1));
  }
  Exec("BEGIN");
  for (auto& s : sections) {
    auto v = [&s](const char* key) { return s.values.count(key) ? s.values[key] : std::string(); };
    bool ok = !s.id.empty();
    // An empty id or an unknown kind falls through to the last branch and fails. Absent keys read
    // as empty text, so an operator is enabled unless the file says exactly "0".
    if (ok && s.kind == "office") ok = AddOffice({s.id, v("name"), v("city"), v("type")});
    else if (ok && s.kind == "function") ok = AddFunction({s.id, v("name"), v("pid"), v("url")});
    else if (ok && s.kind == "operator")
      ok = AddOperator({s.id, v("name"), v("id"), v("role"), v("dept"), v("office"), v("keyid"), v("keycode"),
                        v("enabled") != "0"},
                       v("password"), SplitList(v("functions")));
    else ok = false;
    if (!ok) {
      Exec("ROLLBACK");
      // The line reported is that of the section's header, not of the key at fault.
      if (error) *error = path + ":" + std::to_string(s.line) + ": bad section [" + s.kind + " " + s.id + "]";
      return false;
    }
  }
  return Exec("COMMIT");
}

}  // namespace standin
