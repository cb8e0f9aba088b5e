// The spreadsheet driver. It understands two statements, both over text columns:
//   CREATE TABLE name (column TEXT, ...)
//   INSERT INTO name [(column, ...)] VALUES ('text', ...)
// Names are bare words or in brackets; a literal doubles the quote that delimits it. Anything
// else is refused, naming the statement. The tables become the worksheets of the workbook
// (first row: the column names) when the connection ends.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <random>

#include "Driver.h"
#include "PathMap.h"
#include "winlayer/OdbcDrivers.h"

namespace winlayer {
namespace {

std::mutex g_driversLock;

std::vector<OdbcDriverEntry> DefaultDrivers() { return {{kSpreadsheetOdbcDriver, true}}; }

// The list is built on first use, so it is ready even for a call made during static
// initialization. It comes back by reference: hold g_driversLock while using it.
std::vector<OdbcDriverEntry>& Drivers() {
  static std::vector<OdbcDriverEntry> drivers = DefaultDrivers();
  return drivers;
}

}  // namespace

void SetInstalledOdbcDrivers(std::vector<OdbcDriverEntry> drivers) {
  std::lock_guard<std::mutex> lock(g_driversLock);
  Drivers() = std::move(drivers);
}

// Takes no lock itself, because SetInstalledOdbcDrivers does and the mutex is not recursive.
void ResetInstalledOdbcDrivers() { SetInstalledOdbcDrivers(DefaultDrivers()); }

// Returns a copy made under the lock, so callers can walk it while another thread replaces the
// list.
std::vector<OdbcDriverEntry> InstalledOdbcDrivers() {
  std::lock_guard<std::mutex> lock(g_driversLock);
  return Drivers();
}

namespace odbc {
namespace {

// Limits of the workbook format.
constexpr size_t kMaxCellCharacters = 32767;
constexpr size_t kMaxSheetNameCharacters = 31;
// A sheet has 1048576 rows and the column names take the first.
constexpr size_t kMaxRows = 1048575;  // below the header row
constexpr size_t kMaxColumns = 16384;
// How much of a refused statement its message quotes.
constexpr size_t kQuotedStatement = 120;

// Returns false so that a caller can report and leave in one statement. A null error is allowed
// and drops the message, which the transaction calls rely on.
bool Fail(DriverError* error, const char* state, const std::string& message) {
  if (error) *error = {state, message};
  return false;
}

// Changes ASCII letters only and leaves other bytes alone, so UTF-8 text stays intact, but names
// that differ in the case of an accented letter count as different.
std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

bool SameName(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// The number of characters of a UTF-8 text; npos when it is not UTF-8 (or holds a NUL).
size_t Utf8Length(const std::string& text) {
  // The smallest code point that each sequence length may carry, indexed by the number of
  // continuation bytes. The bytes C0 80 decode to 0, below the 0x80 required for two bytes, so
  // this overlong form is refused.
  static const unsigned long kLeast[] = {0, 0x80, 0x800, 0x10000};
  size_t count = 0;
  for (size_t i = 0; i < text.size(); ++count) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == 0) return std::string::npos;
    size_t extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 4;
    if (extra == 4 || text.size() - i <= extra) return std::string::npos;  // a bad lead or a cut sequence
    unsigned long code = extra == 0 ? c : extra == 1 ? c & 0x1Fu : extra == 2 ? c & 0x0Fu : c & 0x07u;
    for (size_t k = 1; k <= extra; ++k) {
      unsigned char next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::string::npos;
      // Each continuation byte adds six bits: C3 A9 starts with 3, then becomes 3 * 64 + 0x29 =
      // 0xE9, which counts as one character.
      code = (code << 6) | (next & 0x3Fu);
    }
    if (code < kLeast[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::string::npos;
    i += extra + 1;
  }
  return count;
}

// The statement as a message quotes it: its beginning, never a split character.
std::string Quoted(const std::string& sql) {
  if (sql.size() <= kQuotedStatement) return sql;
  // If a three-byte character occupies bytes 119 to 121, byte 120 is a continuation byte, so the
  // cut moves back to 119 and drops the whole character.
  size_t end = kQuotedStatement;
  while (end > 0 && (static_cast<unsigned char>(sql[end]) & 0xC0) == 0x80) --end;
  return sql.substr(0, end) + "...";
}

// ---------------------------------------------------------------------------------------------
enum class Token { kEnd, kWord, kName, kText, kOpen, kClose, kComma, kBad };

// Splits a statement into tokens, one per call of Next. It keeps a reference to the text, which
// must outlive it. The field at is the offset of the next unread byte, and value holds the content
// of the last word, name or literal without its delimiters. After kBad the position need not have
// moved, so parsing has to stop there.
struct Lexer {
  explicit Lexer(const std::string& text, size_t start = 0) : sql(text), at(start) {}
  const std::string& sql;
  size_t at;
  std::string value;

  Token Next() {
    while (at < sql.size() && std::strchr(" \t\r\n", sql[at]) && sql[at] != '\0') ++at;
    value.clear();
    if (at >= sql.size()) return Token::kEnd;
    char c = sql[at];
    if (c == '(') return ++at, Token::kOpen;
    if (c == ')') return ++at, Token::kClose;
    if (c == ',') return ++at, Token::kComma;
    if (c == '[') {
      // The name runs to the first closing bracket, and there is no way to escape one. For [a b]
      // the value is "a b" and reading goes on after the bracket; an empty pair is bad, as is a
      // name holding another opening bracket.
      size_t end = sql.find(']', at + 1);
      if (end == std::string::npos || end == at + 1) return Token::kBad;
      value = sql.substr(at + 1, end - at - 1);
      at = end + 1;
      return value.find('[') == std::string::npos ? Token::kName : Token::kBad;
    }
    if (c == '\'') {
      // A doubled quote stands for one quote and a single one ends the literal, so 'it''s' gives
      // it's. An empty literal is valid text.
      for (size_t i = at + 1; i < sql.size(); ++i) {
        if (sql[i] != '\'') {
          value += sql[i];
        } else if (i + 1 < sql.size() && sql[i + 1] == '\'') {
          value += '\'';
          ++i;
        } else {
          at = i + 1;
          return Token::kText;
        }
      }
      return Token::kBad;  // the literal never ends
    }
    // Bytes from 0x80 up count as word characters, so names in other scripts need no brackets.
    // Whether they form valid UTF-8 is checked later, when a table is created.
    auto wordChar = [](char ch) {
      return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '_' ||
             static_cast<unsigned char>(ch) >= 0x80;
    };
    if (!wordChar(c)) return Token::kBad;
    size_t end = at;
    while (end < sql.size() && wordChar(sql[end])) ++end;
    value = sql.substr(at, end - at);
    at = end;
    return Token::kWord;
  }
};

// Only a bare word can be a keyword, so a bracketed [values] stays a name. The keyword must be
// passed in upper case, since only the value is folded.
bool IsKeyword(Token token, const std::string& value, const char* keyword) {
  return token == Token::kWord && Upper(value) == keyword;
}

bool Refused(DriverError* error, const std::string& sql) {
  return Fail(error, "42000", "语法错误或不支持的语句：" + Quoted(sql));
}

bool ReadName(Lexer& lexer, std::string* name) {
  Token token = lexer.Next();
  if (token != Token::kWord && token != Token::kName) return false;
  *name = lexer.value;
  return !name->empty();
}

// Applies the worksheet naming rules when the table is created, so a bad name is refused at its
// statement and not when the workbook is written. Excel reserves the name History for itself.
bool ValidSheetName(const std::string& name) {
  size_t length = Utf8Length(name);
  if (length == 0 || length == std::string::npos || length > kMaxSheetNameCharacters) return false;
  if (name.find_first_of("[]:*?/\\") != std::string::npos) return false;
  if (name.front() == '\'' || name.back() == '\'') return false;
  for (unsigned char c : name)
    if (c < 0x20) return false;
  return !SameName(name, "History");
}

// The pointer goes into the vector and is valid only until a table is added or the tables are
// replaced by a rollback, so use it within one statement.
Table* FindTable(std::vector<Table>& tables, const std::string& name) {
  for (Table& t : tables)
    if (SameName(t.name, name)) return &t;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// A new, empty file beside the target, made when the connection opens, so that a folder the
// workbook cannot be written into is known at once.
bool MakeTemp(const std::string& target, std::string* temp, DriverError* error) {
  std::random_device random;
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::string name = target + ".tmp" + std::to_string(random() % 1000000000u);
    // O_EXCL makes the call fail if the name is taken, so another file is never overwritten. Only
    // that failure leads to a new random number; any other, such as a missing folder, would repeat
    // and is reported at once.
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      close(fd);
      *temp = name;
      return true;
    }
    if (errno != EEXIST) return Fail(error, "HY000", "无法创建工作簿 " + target + "：" + std::strerror(errno));
  }
  return Fail(error, "HY000", "无法创建工作簿 " + target);
}

bool EndsWithXlsx(const std::string& path) {
  // The size test also refuses a path that is nothing but the extension.
  return path.size() > 5 && Upper(path.substr(path.size() - 5)) == ".XLSX";
}

}  // namespace

bool ParseConnectText(const std::string& text, std::map<std::string, std::string>* pairs, DriverError* error) {
  size_t at = 0;
  while (at < text.size()) {
    size_t equals = text.find('=', at);
    size_t semicolon = text.find(';', at);
    // A semicolon before the next equals sign means this piece holds no pair. In ";;A=1" the first
    // two passes each skip one semicolon and the third reads the pair.
    if (semicolon != std::string::npos && (equals == std::string::npos || semicolon < equals)) {
      // An empty piece between two semicolons, or one with only spaces, is nothing.
      if (text.find_first_not_of(" \t", at) < semicolon) return Fail(error, "08001", "连接字符串无效：" + text);
      at = semicolon + 1;
      continue;
    }
    if (equals == std::string::npos) {
      if (text.find_first_not_of(" \t", at) != std::string::npos) return Fail(error, "08001", "连接字符串无效：" + text);
      break;
    }
    std::string key = text.substr(at, equals - at);
    // For a key of blanks the search gives npos and the whole key is erased, which the empty check
    // below then refuses.
    key.erase(0, key.find_first_not_of(" \t"));
    key.erase(key.find_last_not_of(" \t") + 1);
    if (key.empty()) return Fail(error, "08001", "连接字符串无效：" + text);
    size_t v = equals + 1;
    while (v < text.size() && (text[v] == ' ' || text[v] == '\t')) ++v;
    std::string value;
    if (v < text.size() && text[v] == '{') {
      size_t i = v + 1;
      // Reads up to the closing brace, taking a doubled one as a character: {a}}b;c} gives a}b;c.
      // After it only blanks may come before the semicolon or the end of the text.
      for (;; ++i) {
        if (i >= text.size()) return Fail(error, "08001", "连接字符串中的花括号没有结束：" + text);
        if (text[i] != '}') {
          value += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == '}') {
          value += '}';
          ++i;
        } else {
          break;
        }
      }
      at = i + 1;
      while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
      if (at < text.size() && text[at] != ';') return Fail(error, "08001", "连接字符串无效：" + text);
      if (at < text.size()) ++at;
    } else {
      size_t end = text.find(';', v);
      value = text.substr(v, end == std::string::npos ? std::string::npos : end - v);
      // Trims trailing blanks. If nothing else is there, npos + 1 wraps to 0 and the value becomes
      // empty.
      value.erase(value.find_last_not_of(" \t") + 1);
      at = end == std::string::npos ? text.size() : end + 1;
    }
    // The first of a key that comes twice holds, as the driver manager takes it.
    pairs->emplace(Upper(key), value);
  }
  return true;
}

// Checks the driver first, then the path, and touches the disk last, so a refused text leaves no
// file behind. A missing driver and one that is listed but cannot be loaded give different states.
std::unique_ptr<Connection> Connection::Open(const std::string& connectText, DriverError* error) {
  std::map<std::string, std::string> pairs;
  if (!ParseConnectText(connectText, &pairs, error)) return nullptr;
  auto driver = pairs.find("DRIVER");
  if (driver == pairs.end() || driver->second.empty()) {
    Fail(error, "IM002", "未发现数据源名称并且未指定默认驱动程序");
    return nullptr;
  }
  bool installed = false, spreadsheet = false;
  for (const OdbcDriverEntry& entry : InstalledOdbcDrivers()) {
    // The name must match exactly, case included, unlike the keys, which were folded to upper
    // case. The first matching entry decides.
    if (entry.name == driver->second) {
      installed = true;
      spreadsheet = entry.spreadsheet;
      break;
    }
  }
  if (!installed) {
    Fail(error, "IM002", "未安装驱动程序 " + driver->second);
    return nullptr;
  }
  if (!spreadsheet) {
    Fail(error, "IM003", "无法加载驱动程序 " + driver->second);
    return nullptr;
  }
  std::string path;
  if (auto dbq = pairs.find("DBQ"); dbq != pairs.end()) path = dbq->second;
  // CREATE_DB counts only when DBQ is missing or empty.
  if (path.empty())
    if (auto create = pairs.find("CREATE_DB"); create != pairs.end()) path = create->second;
  if (path.empty()) {
    Fail(error, "HY000", "连接字符串没有指定工作簿（DBQ）");
    return nullptr;
  }
  // The driver writes this format only: a workbook under another name would mislead its readers.
  if (!EndsWithXlsx(path)) {
    Fail(error, "HY000", "工作簿的文件名必须以 .xlsx 结尾：" + path);
    return nullptr;
  }
  std::unique_ptr<Connection> connection(new Connection);
  connection->m_target = MapPath(path);
  if (auto readOnly = pairs.find("READONLY"); readOnly != pairs.end()) {
    std::string value = Upper(readOnly->second);
    connection->m_readOnly = value == "TRUE" || value == "1" || value == "YES";
  }
  // A read-only connection gets no temporary file, since Execute refuses both statements on it and
  // nothing is ever committed to write.
  if (!connection->m_readOnly && !MakeTemp(connection->m_target, &connection->m_temp, error)) return nullptr;
  return connection;
}

// A connection destroyed without Close writes no workbook, but its temporary file is still
// removed.
Connection::~Connection() { DropTemp(); }

void Connection::DropTemp() {
  if (!m_temp.empty()) unlink(m_temp.c_str());
  m_temp.clear();
}

// The first word picks the parser, which continues from lexer.at with a lexer of its own. Create
// and Insert change the tables only as their last step, so a refused statement leaves them as they
// were.
bool Connection::Execute(const std::string& sql, DriverError* error) {
  Lexer lexer(sql);
  Token first = lexer.Next();
  bool done = false;
  if (IsKeyword(first, lexer.value, "CREATE")) {
    if (m_readOnly) return Fail(error, "HY000", "连接是只读的：" + Quoted(sql));
    done = Create(sql, lexer.at, error);
  } else if (IsKeyword(first, lexer.value, "INSERT")) {
    if (m_readOnly) return Fail(error, "HY000", "连接是只读的：" + Quoted(sql));
    done = Insert(sql, lexer.at, error);
  } else {
    return Refused(error, sql);
  }
  if (!done) return false;
  // Inside a transaction the change is only noted, because a rollback may still undo it; outside
  // one it counts as committed at once.
  if (m_beforeTransaction) m_changedInTransaction = true;
  else m_committed = true;
  return true;
}

bool Connection::Create(const std::string& sql, size_t at, DriverError* error) {
  Lexer lexer(sql, at);
  Table table;
  // IsKeyword takes lexer.value by reference, so it sees what Next has just stored, whatever the
  // order in which the arguments are evaluated.
  if (!IsKeyword(lexer.Next(), lexer.value, "TABLE") || !ReadName(lexer, &table.name) || lexer.Next() != Token::kOpen)
    return Refused(error, sql);
  for (;;) {
    std::string column;
    if (!ReadName(lexer, &column)) return Refused(error, sql);
    if (!IsKeyword(lexer.Next(), lexer.value, "TEXT")) return Refused(error, sql);
    if (Utf8Length(column) == std::string::npos || Utf8Length(column) > kMaxCellCharacters)
      return Fail(error, "22018", "列名不是有效的文本：" + Quoted(sql));
    for (const std::string& other : table.columns)
      if (SameName(other, column)) return Fail(error, "42S21", "列名重复：" + column);
    table.columns.push_back(column);
    Token next = lexer.Next();
    if (next == Token::kClose) break;
    if (next != Token::kComma) return Refused(error, sql);
  }
  if (lexer.Next() != Token::kEnd) return Refused(error, sql);
  if (table.columns.size() > kMaxColumns) return Fail(error, "HY000", "列数超出工作表的范围：" + Quoted(sql));
  if (!ValidSheetName(table.name)) return Fail(error, "HY000", "表名不能用作工作表名：" + table.name);
  if (FindTable(m_tables, table.name)) return Fail(error, "42S01", "表已存在：" + table.name);
  m_tables.push_back(std::move(table));
  return true;
}

bool Connection::Insert(const std::string& sql, size_t at, DriverError* error) {
  Lexer lexer(sql, at);
  std::string name;
  if (!IsKeyword(lexer.Next(), lexer.value, "INTO") || !ReadName(lexer, &name)) return Refused(error, sql);
  std::vector<std::string> names;
  Token token = lexer.Next();
  if (token == Token::kOpen) {
    for (;;) {
      std::string column;
      if (!ReadName(lexer, &column)) return Refused(error, sql);
      names.push_back(column);
      Token next = lexer.Next();
      if (next == Token::kClose) break;
      if (next != Token::kComma) return Refused(error, sql);
    }
    token = lexer.Next();
  }
  if (!IsKeyword(token, lexer.value, "VALUES") || lexer.Next() != Token::kOpen) return Refused(error, sql);
  std::vector<std::string> values;
  for (;;) {
    if (lexer.Next() != Token::kText) return Refused(error, sql);
    values.push_back(lexer.value);
    Token next = lexer.Next();
    if (next == Token::kClose) break;
    if (next != Token::kComma) return Refused(error, sql);
  }
  if (lexer.Next() != Token::kEnd) return Refused(error, sql);

  Table* table = FindTable(m_tables, name);
  if (!table) return Fail(error, "42S02", "表不存在：" + name);
  // places[i] is the column index that receives value i. With columns A, B, C, the statement (C,
  // A) VALUES ('1', '2') gives places {2, 0} and the row '2', '', '1'.
  std::vector<size_t> places;
  if (names.empty()) {
    for (size_t i = 0; i < table->columns.size(); ++i) places.push_back(i);
  } else {
    for (const std::string& column : names) {
      auto found = std::find_if(table->columns.begin(), table->columns.end(),
                                [&](const std::string& c) { return SameName(c, column); });
      if (found == table->columns.end()) return Fail(error, "42S22", "列不存在：" + column);
      size_t place = static_cast<size_t>(found - table->columns.begin());
      if (std::find(places.begin(), places.end(), place) != places.end()) return Fail(error, "42S21", "列名重复：" + column);
      places.push_back(place);
    }
  }
  if (values.size() != places.size()) return Fail(error, "21S01", "值的个数与列的个数不同：" + Quoted(sql));
  for (const std::string& value : values) {
    size_t length = Utf8Length(value);
    if (length == std::string::npos) return Fail(error, "22018", "值不是有效的文本：" + Quoted(sql));
    if (length > kMaxCellCharacters) return Fail(error, "22001", "值超过单元格的长度：" + Quoted(sql));
  }
  if (table->rows.size() >= kMaxRows) return Fail(error, "HY000", "行数超出工作表的范围：" + table->name);
  // Columns the statement leaves out stay empty strings, the same as an explicit ''.
  std::vector<std::string> row(table->columns.size());
  for (size_t i = 0; i < values.size(); ++i) row[places[i]] = values[i];
  table->rows.push_back(std::move(row));
  return true;
}

bool Connection::Begin(DriverError* error) {
  if (m_beforeTransaction) return Fail(error, "HY010", "事务已经开始");
  // Keeps a full copy of all tables, rows included, so its cost grows with the data. Its presence
  // is also what marks a transaction as open, so transactions cannot nest.
  m_beforeTransaction = m_tables;
  m_changedInTransaction = false;
  return true;
}

bool Connection::Commit(DriverError* error) {
  if (!m_beforeTransaction) return Fail(error, "HY010", "没有开始的事务");
  m_beforeTransaction.reset();
  // Keeps a mark set earlier, so committing an empty transaction does not lose changes made before
  // it.
  m_committed = m_committed || m_changedInTransaction;
  return true;
}

bool Connection::Rollback(DriverError* error) {
  if (!m_beforeTransaction) return Fail(error, "HY010", "没有开始的事务");
  m_tables = std::move(*m_beforeTransaction);
  // Moving the tables out leaves the optional engaged, so without the reset the transaction would
  // still seem open and the next Begin would fail.
  m_beforeTransaction.reset();
  return true;
}

// The rollback comes first so that Write sees committed tables only. With nothing committed the
// target is not touched. DropTemp then removes the temporary file unless Write has already renamed
// it.
bool Connection::Close(DriverError* error) {
  if (m_beforeTransaction) Rollback(nullptr);
  bool written = !m_committed || Write(error);
  DropTemp();
  return written;
}

// Builds the workbook in the temporary file and renames it over the target as the last step, so a
// failure before that leaves an existing workbook unchanged. Worksheets follow the order in which
// the tables were created.
bool Connection::Write(DriverError* error) {
  if (m_temp.empty()) return Fail(error, "HY000", "无法写入工作簿 " + m_target);
  lxw_workbook* workbook = workbook_new(m_temp.c_str());
  if (!workbook) return Fail(error, "HY000", "无法写入工作簿 " + m_target);
  bool ok = true;
  for (const Table& table : m_tables) {
    lxw_worksheet* sheet = workbook_add_worksheet(workbook, table.name.c_str());
    if (!sheet) {
      ok = false;
      break;
    }
    for (size_t c = 0; c < table.columns.size(); ++c)
      ok = ok && worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c), table.columns[c].c_str(), nullptr) == LXW_NO_ERROR;
    // Row r of the table goes to sheet row r + 1, below the column names. Empty values are skipped
    // and leave no cell.
    for (size_t r = 0; r < table.rows.size() && ok; ++r) {
      for (size_t c = 0; c < table.rows[r].size() && ok; ++c) {
        const std::string& value = table.rows[r][c];
        if (value.empty()) continue;
        ok = worksheet_write_string(sheet, static_cast<lxw_row_t>(r + 1), static_cast<lxw_col_t>(c), value.c_str(),
                                    nullptr) == LXW_NO_ERROR;
      }
    }
  }
  // Closing writes the file; it is called in any case, so the workbook's memory is freed.
  lxw_error closed = workbook_close(workbook);
  if (!ok || closed != LXW_NO_ERROR) return Fail(error, "HY000", "无法写入工作簿 " + m_target);
  struct stat existing {};
  // The rename puts a new file in place of the old one, so the old permission bits are copied
  // first. The mask leaves out the file type bits of st_mode.
  if (stat(m_target.c_str(), &existing) == 0) chmod(m_temp.c_str(), existing.st_mode & 07777);
  int fd = open(m_temp.c_str(), O_RDONLY | O_CLOEXEC);
  // The content is flushed to disk before the rename, so that a crash cannot leave the target's
  // name on a file whose data was never stored.
  bool synced = fd >= 0 && fsync(fd) == 0;
  if (fd >= 0) close(fd);
  if (!synced || rename(m_temp.c_str(), m_target.c_str()) != 0)
    return Fail(error, "HY000", "无法写入工作簿 " + m_target + "：" + std::strerror(errno));
  // The temporary name no longer exists after the rename, so it is forgotten and DropTemp has
  // nothing to unlink.
  m_temp.clear();
  return true;
}

}  // namespace odbc
}  // namespace winlayer
