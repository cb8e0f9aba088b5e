// The ODBC subset as the export uses it: the installer's driver list (cut to its buffer), the
// connection text with braced values, the statements the spreadsheet driver takes and those it
// refuses, and the workbook it writes beside its target at Close, read back with openpyxl.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Driver.h"
#include "ReadOnlyFolder.h"
#include "afxdb.h"
#include "odbcinst.h"
#include "winlayer/Hooks.h"
#include "winlayer/OdbcDrivers.h"

namespace {

// Runs the ODBC subset through CDatabase, the installer calls and the connection-text parser, and
// judges it by the files left on disk and the messages of refused calls. The fixture gives each of
// its tests a new folder with a target path in it. Connect builds the connection text, Export runs
// a session from open to close, and ReadWorkbook or FileText shows what the target then holds. The
// driver list and the message box hook live outside the test objects, so whatever a test sets
// there has to be put back.
std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Every sheet of the workbook as openpyxl reads it: "sheet name" then its rows, cells split by
// 0x1F, rows and sheets ended by 0x1E; an empty cell reads as "<none>".
std::string ReadWorkbook(const std::string& path) {
  // The path reaches Python as an argument in single quotes, so semicolons and braces in it mean
  // nothing to the shell. Python's error output is joined to the result, so a workbook that can't
  // be read shows its traceback in the failed comparison.
  return Shell("/usr/bin/python3 -c \"import openpyxl,sys\n"
             "wb = openpyxl.load_workbook(sys.argv[1])\n"
             "for ws in wb.worksheets:\n"
             "  sys.stdout.write('[' + ws.title + ']\\x1e')\n"
             "  for row in ws.iter_rows(values_only=True):\n"
             "    sys.stdout.write('\\x1f'.join('<none>' if v is None else str(v) for v in row) + '\\x1e')\n"
             "\" '" + path + "' 2>&1");
}

std::string Rows(const std::vector<std::vector<std::string>>& rows) {
  std::string text;
  for (const auto& row : rows) {
    for (size_t i = 0; i < row.size(); ++i) text += (i ? "\x1f" : "") + row[i];
    text += "\x1e";
  }
  return text;
}

// A missing file reads as empty text, so comparing with known content also fails when the file is
// gone.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The driver list as SQLGetInstalledDrivers fills a buffer of that size.
std::string ListIn(WORD size, WORD* written) {
  // The filler byte makes every position the call leaves alone recognisable afterwards.
  std::string buffer(size, '\x7f');
  EXPECT_TRUE(SQLGetInstalledDrivers(&buffer[0], size, written));
  return buffer;
}

class SpreadsheetDriverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/odbc-test-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    target_ = root_ + "/SeatList.xlsx";
    // The hook answers in place of a real box, so no test waits for a click. It captures this
    // fixture, which is why TearDown has to remove it before the object goes.
    winlayer::SetMessageBoxHook([this](const winlayer::MessageBoxCall& call) {
      messages_.push_back(call.text);
      return IDOK;
    });
  }
  void TearDown() override {
    winlayer::SetMessageBoxHook(nullptr);
    // Covers tests that change the driver list and leave early, before their own reset.
    winlayer::ResetInstalledOdbcDrivers();
    // Write permission comes back first, since rm can't empty a folder that is still read-only.
    std::system(("chmod -R u+w '" + root_ + "'; rm -rf '" + root_ + "'").c_str());
  }
  // The connection text the export makes, with the path braced.
  std::string Connect(const std::string& path, const std::string& driver = winlayer::kSpreadsheetOdbcDriver) {
    // Inside braces a closing brace is doubled and a semicolon stays as it is: /a;b}c becomes
    // {/a;b}}c}.
    std::string braced;
    for (char c : path) braced += c == '}' ? std::string("}}") : std::string(1, c);
    return "DRIVER={" + driver + "};DSN='';FIRSTROWHASNAMES=1;READONLY=FALSE;CREATE_DB={" + braced + "};DBQ={" + braced + "}";
  }
  // Runs the statements on a new connection; the first refusal's message, or "" when all ran.
  std::string Export(const std::string& path, const std::vector<std::string>& statements, bool transaction = false) {
    // Close stands inside the try with the rest, because the workbook is written there and that
    // step can be refused too. An empty result therefore means the writing succeeded as well.
    CDatabase db;
    std::string refused;
    try {
      db.OpenEx(Connect(path).c_str(), CDatabase::noOdbcDialog);
      if (transaction) db.BeginTrans();
      for (const std::string& sql : statements) db.ExecuteSQL(sql.c_str());
      if (transaction) db.CommitTrans();
      db.Close();
    } catch (CDBException* e) {
      // The message is copied out before Delete, which ends the exception object's life.
      refused = static_cast<LPCTSTR>(e->m_strError);
      e->Delete();
      // A refused OpenEx leaves nothing to close. Otherwise a transaction is rolled back before
      // Close, so that Close finds no changes to write; without a transaction, the statements that
      // ran before the refusal still reach the workbook.
      if (db.IsOpen()) {
        if (transaction) db.Rollback();
        try {
          db.Close();
        } catch (CDBException* again) {
          // A second refusal is dropped so that the caller sees the first one, which is the cause.
          again->Delete();
        }
      }
    }
    return refused;
  }
  // Names everything in the test folder except the target and old.txt. The -A option lists dot
  // files as well, so a temporary file with a hidden name is caught too.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    std::string listing = Shell("ls -A '" + root_ + "'");
    std::stringstream in(listing);
    for (std::string line; std::getline(in, line);)
      if (line != "SeatList.xlsx" && line != "old.txt") names.push_back(line);
    return names;
  }

  std::string root_;
  std::string target_;
  std::vector<std::string> messages_;
};

// The insert head lists the columns in the order of the table, so most tests only append a tuple
// of three values.
const char kCreate[] = "CREATE TABLE [ExportSheet] ([区域] TEXT, [排号] TEXT, [座位] TEXT)";
const char kInsertHead[] = "INSERT INTO [ExportSheet] ([区域], [排号], [座位]) VALUES ";

TEST(InstalledDrivers, TheListEndsWithAnEmptyNameAndIsCutToItsBuffer) {
  WORD written = 0;
  std::string buffer = ListIn(2000, &written);
  // The NULs are appended as single characters; a "\0" literal would be read as an empty string
  // and add nothing.
  std::string expected = std::string(winlayer::kSpreadsheetOdbcDriver) + '\0' + '\0';
  EXPECT_EQ(expected, buffer.substr(0, expected.size()));
  // The reported length leaves out the last NUL: the 21-byte list below gives 20 when it fits, and
  // the same list cut to a 10-byte buffer gives 9.
  EXPECT_EQ(expected.size() - 1, written);

  winlayer::SetInstalledOdbcDrivers({{"Text", false}, {"Excel Driver A", true}});
  const std::string full = std::string("Text") + '\0' + "Excel Driver A" + '\0' + '\0';  // 21 bytes
  struct Case {
    WORD size;
    std::string shown;  // the bytes written, the last NUL included
  } cases[] = {
      {40, full},                                       // room to spare
      {21, full},                                       // exactly the list
      {20, full.substr(0, 19) + '\0'},                  // the list's own end lost
      {10, full.substr(0, 9) + '\0'},                   // the second name cut
      {1, std::string(1, '\0')},                        // nothing but the end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::string got = ListIn(c.size, &written);
    EXPECT_EQ(c.shown, got.substr(0, c.shown.size()));
    EXPECT_EQ(c.shown.size() - 1, written);
    // Only the 40-byte buffer is larger than what is written, so this looks at byte 21 there and
    // is skipped for the tighter sizes.
    if (got.size() > c.shown.size()) { EXPECT_EQ('\x7f', got[c.shown.size()]); }  // nothing past it
  }
  char none = 0;
  // A null buffer and a size of zero are both refused, since not even the closing NUL could be
  // stored.
  EXPECT_FALSE(SQLGetInstalledDrivers(nullptr, 10, &written));
  EXPECT_FALSE(SQLGetInstalledDrivers(&none, 0, &written));
  // This test has no fixture and so no TearDown; without the reset the two made-up drivers would
  // stay listed for later tests.
  winlayer::ResetInstalledOdbcDrivers();
}

// The second case joins the lenient rules: keys in any case, blanks around key and value, and a
// stray semicolon at the end. Its value {/a;b/c}}d.xlsx} must come out as /a;b/c}d.xlsx.
TEST(ConnectText, BracesHoldSemicolonsAndDoubledClosingBraces) {
  struct Case {
    std::string text;
    bool parses;
    std::string dbq;
  } cases[] = {
      {"DRIVER={X};DBQ=/a/b.xlsx", true, "/a/b.xlsx"},
      {"driver={X}; dbq = {/a;b/c}}d.xlsx} ;", true, "/a;b/c}d.xlsx"},
      {"DRIVER={X};DBQ={/a/b.xlsx};DBQ={/other.xlsx}", true, "/a/b.xlsx"},  // the first one holds
      {"DRIVER={X};DBQ={/a/b.xlsx", false, ""},                              // the brace never ends
      {"DRIVER={X};DBQ={/a}b.xlsx}", false, ""},                             // text after the brace
      {"DRIVER={X};junk;DBQ=/a", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::map<std::string, std::string> pairs;
    winlayer::odbc::DriverError error;
    EXPECT_EQ(c.parses, winlayer::odbc::ParseConnectText(c.text, &pairs, &error));
    // Looking up "DBQ" also proves that keys are stored in capitals, as one case writes dbq. Pairs
    // left by a refused text are not looked at.
    if (c.parses) { EXPECT_EQ(c.dbq, pairs["DBQ"]); }
  }
}

// The last statement names two columns in reverse order and omits the third, so its values must
// land by name: "only area" first, an empty cell, then "only seat". An empty string in a VALUES
// list reads back as an empty cell too.
TEST_F(SpreadsheetDriverTest, TheWorkbookHoldsTheHeaderAndEveryRowWithQuotesAsTheyWere) {
  std::vector<std::string> statements = {
      kCreate,
      std::string(kInsertHead) + "('池座', '1排', '1号')",
      std::string(kInsertHead) + "('O''Neil \"VIP\"', '', 'a,b;c)')",
      "insert into ExportSheet values ('x', 'y', 'z')",  // bare names, any case, no column list
      "INSERT INTO [exportsheet] ([座位], [区域]) VALUES ('only seat', 'only area')",
  };
  EXPECT_EQ("", Export(target_, statements));
  EXPECT_EQ("[ExportSheet]\x1e" + Rows({{"区域", "排号", "座位"},
                                        {"池座", "1排", "1号"},
                                        {"O'Neil \"VIP\"", "<none>", "a,b;c)"},
                                        {"x", "y", "z"},
                                        {"only area", "<none>", "only seat"}}),
            ReadWorkbook(target_));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SpreadsheetDriverTest, APathWithSemicolonsAndBracesNamesItsOwnFile) {
  // Read without regard to braces, this path would end at "a" and the rest would look like a
  // second DBQ entry. The last check of the test makes sure that no file of that shorter name
  // appeared.
  std::string folder = root_ + "/a;DBQ=x}y";
  ASSERT_EQ(0, mkdir(folder.c_str(), 0755));
  std::string path = folder + "/SeatList.xlsx";
  EXPECT_EQ("", Export(path, {kCreate, std::string(kInsertHead) + "('1', '2', '3')"}));
  // The literals are split because a hex escape takes in every hex digit that follows: "\x1f2"
  // would be one escape, not a separator and a 2.
  EXPECT_NE(std::string::npos, ReadWorkbook(path).find("1\x1f" "2\x1f" "3"));
  EXPECT_NE(0, access((root_ + "/a").c_str(), F_OK));
}

// The limits are passed by one: the sheet name has 32 characters where Excel takes 31, and the
// long value 32768 where a cell holds 32767. Column names that differ only in case count as
// duplicates.
TEST_F(SpreadsheetDriverTest, EveryOtherStatementIsRefusedNamingItAndChangesNothing) {
  struct Case {
    std::string sql;
    std::string says;
  } cases[] = {
      {"DROP TABLE [ExportSheet]", "DROP TABLE"},
      {"SELECT * FROM [ExportSheet]", "SELECT"},
      {std::string(kCreate) + ";", kCreate},
      {"CREATE TABLE [T2] ([a] INTEGER)", "INTEGER"},
      {"CREATE TABLE [T2] ([a] TEXT, [A] TEXT)", "列名重复"},
      {"CREATE TABLE [a:b] ([a] TEXT)", "a:b"},
      {"CREATE TABLE [一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二] ([a] TEXT)", "工作表名"},
      {kCreate, "表已存在"},
      {std::string(kInsertHead) + "('1', '2')", "值的个数"},
      {std::string(kInsertHead) + "('1', '2', '3'", "VALUES"},
      {std::string(kInsertHead) + "('1', '2', 'never ends)", "never ends"},
      {std::string(kInsertHead) + "('1', \"2\", '3')", "\"2\""},
      {std::string(kInsertHead) + "('1', '2', '3') ; DROP TABLE x", "DROP TABLE"},
      {"INSERT INTO [Other] VALUES ('1')", "表不存在"},
      {"INSERT INTO [ExportSheet] ([nope]) VALUES ('1')", "nope"},
      {std::string(kInsertHead) + "('\xff\xfe', '2', '3')", "有效的文本"},
      {std::string(kInsertHead) + "('" + std::string(32768, 'x') + "', '2', '3')", "长度"},
  };
  // These run before each case, so the table exists when a case creates it again or inserts into
  // it, and one good row is there to be kept.
  std::vector<std::string> statements = {kCreate, std::string(kInsertHead) + "('good', 'row', '1')"};
  for (const Case& c : cases) {
    // The trace is cut because one of the statements is more than 32768 bytes long.
    SCOPED_TRACE(c.sql.substr(0, 80));
    CDatabase db;
    db.OpenEx(Connect(target_).c_str(), CDatabase::noOdbcDialog);
    for (const std::string& sql : statements) db.ExecuteSQL(sql.c_str());
    bool refused = false;
    try {
      db.ExecuteSQL(c.sql.c_str());
    } catch (CDBException* e) {
      refused = true;
      EXPECT_NE(std::string::npos, std::string(e->m_strError).find(c.says)) << e->m_strError;
      EXPECT_NE(std::string::npos, std::string(e->m_strStateNativeOrigin).find("State:"));
      e->Delete();
    }
    // Without this flag a statement that was wrongly accepted would pass unnoticed, as the catch
    // block would never run.
    EXPECT_TRUE(refused);
    db.Close();
    // What ran before the refusal is there, and only that.
    EXPECT_EQ("[ExportSheet]\x1e" + Rows({{"区域", "排号", "座位"}, {"good", "row", "1"}}), ReadWorkbook(target_));
  }
}

TEST_F(SpreadsheetDriverTest, ASecondWorkbookReplacesTheFirstWhole) {
  ASSERT_EQ("", Export(target_, {kCreate, std::string(kInsertHead) + "('a', '1', '1')",
                                 std::string(kInsertHead) + "('a', '1', '2')"}));
  // The same CREATE TABLE succeeds again, which shows that a new connection doesn't count the
  // tables of the workbook already on disk.
  ASSERT_EQ("", Export(target_, {kCreate, std::string(kInsertHead) + "('b', '2', '1')"}));
  EXPECT_EQ("[ExportSheet]\x1e" + Rows({{"区域", "排号", "座位"}, {"b", "2", "1"}}), ReadWorkbook(target_));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SpreadsheetDriverTest, WhatFailsLeavesTheOldWorkbookAsItWas) {
  // Plain text stands in for the workbook, so a rewrite of any kind changes the content compared
  // below.
  std::ofstream(target_) << "old workbook";
  // A refused statement inside a transaction that is rolled back.
  EXPECT_NE("", Export(target_, {kCreate, std::string(kInsertHead) + "('a', '1', '1')", "DROP TABLE x"}, true));
  EXPECT_EQ("old workbook", FileText(target_));
  // No change at all: Close writes nothing.
  EXPECT_EQ("", Export(target_, {}));
  EXPECT_EQ("old workbook", FileText(target_));
  // A driver that is not installed, and one that is listed but cannot be loaded.
  winlayer::SetInstalledOdbcDrivers({{"Text Driver", false}});
  // With this list the spreadsheet driver is absent and the other one is present but marked as not
  // loadable; both messages must name the driver asked for.
  for (const char* driver : {winlayer::kSpreadsheetOdbcDriver, "Text Driver"}) {
    CDatabase db;
    try {
      db.OpenEx(Connect(target_, driver).c_str(), CDatabase::noOdbcDialog);
      ADD_FAILURE() << driver << " opened";
    } catch (CDBException* e) {
      EXPECT_NE(std::string::npos, std::string(e->m_strError).find(driver));
      e->Delete();
    }
    EXPECT_FALSE(db.IsOpen());
  }
  winlayer::ResetInstalledOdbcDrivers();
  // A folder that cannot be written: the connection is refused at once.
  {
    // The inner block ends the object's life, and with it the lost permissions, before the closing
    // checks. The skip returns from the test, and the destructor restores the folder on that way
    // out as well.
    ReadOnlyFolder readOnly(root_);
    if (readOnly.StillWritable()) GTEST_SKIP() << "this process can write into a read-only folder";
    std::string refused = Export(target_, {kCreate});
    EXPECT_NE(std::string::npos, refused.find("无法创建工作簿")) << refused;
  }
  EXPECT_EQ("old workbook", FileText(target_));
  EXPECT_TRUE(Leftovers().empty());
}

TEST_F(SpreadsheetDriverTest, OnlyXlsxNamesAndWritableConnectionsTakeChanges) {
  CDatabase db;
  // One CDatabase serves both attempts and the open after them, so a refused open must leave it
  // closed and usable.
  for (std::string path : {root_ + "/SeatList.xls", root_ + "/SeatList"}) {
    try {
      db.OpenEx(Connect(path).c_str(), CDatabase::noOdbcDialog);
      ADD_FAILURE() << path << " opened";
    } catch (CDBException* e) {
      EXPECT_NE(std::string::npos, std::string(e->m_strError).find(".xlsx"));
      e->Delete();
    }
  }
  // The path is given without braces here, which works because it holds no semicolon. The open
  // itself must succeed; only changes are refused.
  std::string readOnly = "DRIVER={" + std::string(winlayer::kSpreadsheetOdbcDriver) + "};READONLY=1;DBQ=" + target_;
  ASSERT_TRUE(db.OpenEx(readOnly.c_str(), CDatabase::noOdbcDialog));
  EXPECT_FALSE(db.CanUpdate());
  try {
    db.ExecuteSQL(kCreate);
    ADD_FAILURE() << "a read-only connection took a change";
  } catch (CDBException* e) {
    EXPECT_NE(std::string::npos, std::string(e->m_strError).find("只读"));
    e->Delete();
  }
  db.Close();
  // Closing the read-only connection must not create the target.
  EXPECT_NE(0, access(target_.c_str(), F_OK));
  // Statements on a closed database, and a second open, are refused too.
  try {
    db.ExecuteSQL(kCreate);
    ADD_FAILURE();
  } catch (CDBException* e) {
    e->Delete();
  }
  ASSERT_TRUE(db.OpenEx(Connect(target_).c_str()));
  bool refused = false;
  try {
    db.OpenEx(Connect(target_).c_str());
  } catch (CDBException* e) {
    refused = true;
    e->Delete();
  }
  EXPECT_TRUE(refused);
}

TEST_F(SpreadsheetDriverTest, AnErrorReportShowsTheDriversMessage) {
  CDatabase db;
  db.OpenEx(Connect(target_).c_str());
  try {
    db.ExecuteSQL("DELETE FROM [x]");
  } catch (CDBException* e) {
    // ReportError goes through the message box hook, which stores the text in messages_.
    e->ReportError();
    e->Delete();
  }
  ASSERT_EQ(1u, messages_.size());
  EXPECT_NE(std::string::npos, messages_[0].find("DELETE FROM [x]"));
  // Each of these characters takes three bytes in UTF-8. Eight bytes leave seven beside the NUL,
  // so two characters (six bytes) fit and the third is dropped whole.
  char small[8];
  // This exception lives on the stack, so it isn't given to Delete as the caught ones are.
  CDBException cut;
  cut.m_strError = "表不存在";
  ASSERT_TRUE(cut.GetErrorMessage(small, sizeof small));
  EXPECT_EQ(std::string("表不"), small);  // never half a character
}

}  // namespace
