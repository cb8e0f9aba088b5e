// Editing the current row of a query and posting it back, with blob fields loaded from and
// saved to files: on an SQLite file, and on PostgreSQL through ODBC.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "ADODB.hpp"
#include "PostgresServer.h"

using namespace vcl;

namespace {

// A file that cannot be opened reads as an empty string, with no error raised.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  // The temporary stream is closed at the end of the statement, so the bytes are in the file
  // before the caller goes on.
  std::ofstream(path, std::ios::binary) << bytes;
}

// Every byte value, a NUL among them, so that nothing passes through as text by accident.
std::string BinaryContent() {
  std::string bytes;
  // 7 shares no factor with 256, so the first 256 steps give each byte value once and 512 steps
  // give each twice. For example, i = 37 gives 259 % 256 = 3.
  for (int i = 0; i < 512; ++i) bytes.push_back(static_cast<char>(i * 7 % 256));
  return bytes;
}

// Gives each test a new database with three kinds of table: keyed has a primary key, loose has
// none and holds two identical rows, and the third has quotes in its table and column names. Exec,
// Select and Scalar share connection_, so a transaction begun through one of them also covers the
// others.
class SqliteEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/quintara-edit-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    std::string path = folder_ + "/t.db";
    // SQLite takes an empty file as a new database, so creating it is enough for Open to find
    // something to work on.
    WriteBytes(path, "");
    connection_ = new TADOConnection(&owner_);
    connection_->SetConnectionString("Provider=SQLite;Data Source=" + path);
    connection_->Open();
    Exec("create table keyed(id integer primary key, name text, body blob);"
         "insert into keyed values(1, '甲', x'01'), (2, '乙', x'02');"
         "create table loose(name text, body blob);"
         "insert into loose values('same', null), ('same', null), (null, x'03');"
         "create table \"odd \"\"name\"\"\"(\"tpl \"\"x\"\"\" blob, k text);"
         "insert into \"odd \"\"name\"\"\" values(null, 'only');");
  }
  // Runs before owner_ is destroyed, so the database may still be open here; POSIX lets an open
  // file be unlinked.
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Exec(const std::string& sql) {
    // Has no owner because it lives on the stack and ends with this call; what it did to the
    // connection, such as a begin, stays in force.
    TADOQuery query(nullptr);
    query.SetConnection(connection_);
    query.SQL.SetText(sql);
    query.ExecSQL();
  }
  TADOQuery* Select(const std::string& sql) {
    // Belongs to owner_, so tests use the returned pointer without deleting it, and it stays open
    // until the test closes it or the fixture goes away.
    auto* query = new TADOQuery(&owner_);
    query->SetConnection(connection_);
    query->SQL.SetText(sql);
    query->Open();
    return query;
  }
  std::string Scalar(const std::string& sql) {
    TADOQuery* query = Select(sql);
    // The marker keeps a query without rows apart from one whose first value is empty.
    return query->Eof() ? "<no row>" : query->Fields(0)->AsString();
  }
  TBlobField* Blob(TDataSet* dataSet, const std::string& name) {
    auto* field = dynamic_cast<TBlobField*>(dataSet->FieldByName(name));
    // ASSERT_NE cannot be used here, since it returns without a value and this function must
    // return one.
    EXPECT_NE(field, nullptr) << name;
    return field;
  }

  TComponent owner_{nullptr};
  TADOConnection* connection_ = nullptr;
  std::string folder_;
};

// Takes one edit through load, post and save, with rows identified in three ways. The content is
// compared at each stage: in the field before the post, in the database through a separate query,
// and in the saved file.
TEST_F(SqliteEdit, LoadPostAndSaveKeepEveryByte) {
  const struct {
    const char* select;
    const char* field;
    const char* readBack;
  } cases[] = {
      {"select * from keyed where name = '乙'", "body", "select body from keyed where id = 2"},
      // No key: found by its other values, a null among them.
      {"select * from loose where name is null", "BODY", "select body from loose where name is null"},
      // Names that need quoting reach the statement quoted, from what the database reported.
      {"select * from \"odd \"\"name\"\"\"", "tpl \"x\"", "select \"tpl \"\"x\"\"\" from \"odd \"\"name\"\"\""},
  };
  const std::string content = BinaryContent();
  WriteBytes(folder_ + "/in.bin", content);
  for (const auto& c : cases) {
    TADOQuery* query = Select(c.select);
    // The where clause must pick a single row, as the edit applies to the current one and readBack
    // looks at that same row.
    ASSERT_EQ(query->RecordCount(), 1) << c.select;
    query->Edit();
    Blob(query, c.field)->LoadFromFile(folder_ + "/in.bin");
    // Reading the field during an edit gives the pending value, although the database still holds
    // the old one.
    EXPECT_EQ(query->FieldByName(c.field)->AsString(), content) << "the edit shows before the post";
    query->Post();
    EXPECT_EQ(query->State(), dsBrowse);
    // Scalar runs a new select, so this compares what was stored and not what the edited query
    // still remembers.
    EXPECT_EQ(Scalar(c.readBack), content) << c.select;
    Blob(query, c.field)->SaveToFile(folder_ + "/out.bin");
    EXPECT_EQ(ReadBytes(folder_ + "/out.bin"), content) << c.select;
  }
  EXPECT_EQ(Scalar("select hex(body) from keyed where id = 1"), "01") << "other rows stay as they were";
  // Of the three loose rows, the one with the null name received the content; the two named 'same'
  // keep their null bodies.
  EXPECT_EQ(Scalar("select count(*) from loose where body is null"), "2");
}

// A post whose commit fails is undone whole, so that later posts are not caught inside its
// transaction and lost with it when the connection closes.
TEST_F(SqliteEdit, APostWhoseCommitFailsLeavesNoTransactionBehind) {
  const std::string source = "Provider=SQLite;Data Source=" + folder_ + "/t.db";
  // A second connection to the same file, so that its lock stands in the way of the fixture's
  // connection.
  TADOConnection reader(nullptr);
  reader.SetConnectionString(source);
  reader.Open();
  TADOQuery reading(nullptr);
  reading.SetConnection(&reader);
  // A read transaction elsewhere keeps the file from being written, so the commit waits and fails.
  reading.SQL.SetText("begin; select count(*) from keyed;");
  // In SQLite a plain begin takes no lock yet; the select after it takes the shared lock, which is
  // then held until the commit below.
  reading.ExecSQL();
  TADOQuery* first = Select("select * from keyed where id = 1");
  first->Edit();
  first->FieldByName("name")->SetAsString("丙");
  EXPECT_THROW(first->Post(), EDatabaseError);
  // Ends the read transaction and frees the file, so the next post has nothing to wait for.
  reading.SQL.SetText("commit");
  reading.ExecSQL();

  // Uses the same connection as the failed post. Had that transaction stayed open, this update
  // would join it and remain uncommitted.
  TADOQuery* second = Select("select * from keyed where id = 2");
  second->Edit();
  second->FieldByName("name")->SetAsString("丁");
  second->Post();
  // A new connection sees committed data alone, whereas connection_ would also see its own
  // uncommitted changes.
  TADOConnection fresh(nullptr);
  fresh.SetConnectionString(source);
  fresh.Open();
  TADOQuery check(nullptr);
  check.SetConnection(&fresh);
  check.SQL.SetText("select group_concat(name, ',') from (select name from keyed order by id)");
  check.Open();
  // Row 1 has its old name because the failed post was undone, and row 2 has the new one because
  // its post was committed.
  EXPECT_EQ(check.Fields(0)->AsString(), "甲,丁");
}

// Covers a search that matches two rows, one that matches none, and a field that comes from no
// table. In each case the post must fail with the expected text, keep the edit open until Cancel,
// and leave the stored data as it was. The 1 expected in the first case is the row that began with
// x'03'.
TEST_F(SqliteEdit, RowsThatCannotBeFoundOnceChangeNothing) {
  WriteBytes(folder_ + "/in.bin", "new");
  const struct {
    const char* select;
    const char* before;  // run after the rows were read
    const char* field;
    const char* says;
    const char* check;
    const char* expected;
  } cases[] = {
      {"select * from loose where name = 'same' limit 1", "", "body", "not unique",
       "select count(*) from loose where body is not null", "1"},
      {"select * from loose where name is null", "update loose set name = 'moved' where name is null", "body",
       "Row cannot be located", "select hex(body) from loose where name = 'moved'", "03"},
      {"select 1 as made, 'x' as up", "", "up", "base table", "select count(*) from keyed", "2"},
  };
  for (const auto& c : cases) {
    TADOQuery* query = Select(c.select);
    // Changes the row behind the query's back. In the second case the query still remembers a null
    // name while the table now says 'moved', so the search finds nothing. An empty string means
    // there is nothing to run.
    if (*c.before) Exec(c.before);
    query->Edit();
    Blob(query, c.field)->LoadFromFile(folder_ + "/in.bin");
    // Caught by hand instead of with EXPECT_THROW because the message is checked too.
    try {
      query->Post();
      ADD_FAILURE() << "posted " << c.select;
    } catch (const EDatabaseError& error) {
      EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
    }
    EXPECT_EQ(query->State(), dsEdit) << "a failed post keeps the edit";
    // The query is still in edit after the failure, so the pending value has to be dropped
    // explicitly before the old one shows again.
    query->Cancel();
    EXPECT_NE(query->FieldByName(c.field)->AsString(), "new") << "cancel drops it";
    EXPECT_EQ(Scalar(c.check), c.expected) << c.select;
  }
}

// The query read the name as 甲, but the table says 丙 by the time of the post. Searching by the old
// name would miss the row, and writing back unchanged columns would restore 甲; the two checks rule
// out both.
TEST_F(SqliteEdit, KeyFindsTheRowAfterOtherColumnsChanged) {
  TADOQuery* query = Select("select * from keyed where id = 1");
  Exec("update keyed set name = '丙' where id = 1");
  query->Edit();
  query->FieldByName("body")->SetValue(ado::Value::Blob("k"));
  query->Post();
  EXPECT_EQ(Scalar("select body from keyed where id = 1"), "k");
  EXPECT_EQ(Scalar("select name from keyed where id = 1"), "丙") << "only the changed column is written";
}

// Walks through the edit states: no edit without a row, no value or post without an edit, a move
// that posts, and a close that discards.
TEST_F(SqliteEdit, EditNeedsARowAndValuesNeedAnEdit) {
  TADOQuery* empty = Select("select * from keyed where id = 99");
  EXPECT_THROW(empty->Edit(), EDatabaseError);
  // Starts on the row with id 1, so the Next below leads to id 2.
  TADOQuery* query = Select("select * from keyed");
  EXPECT_THROW(query->FieldByName("name")->SetAsString("x"), EDatabaseError);
  EXPECT_THROW(query->Post(), EDatabaseError);
  query->Edit();
  query->FieldByName("name")->SetAsString("改");
  query->Next();  // moving on posts the edit
  EXPECT_EQ(query->State(), dsBrowse);
  EXPECT_EQ(Scalar("select name from keyed where id = 1"), "改");
  // The cursor is now on id 2, which is why the check after Close looks at that row.
  query->Edit();
  query->FieldByName("name")->SetAsString("dropped");
  query->Close();
  EXPECT_EQ(Scalar("select name from keyed where id = 2"), "乙") << "closing drops an unposted edit";
  EXPECT_THROW(Blob(Select("select * from keyed"), "body")->LoadFromFile(folder_ + "/none.bin"), EDatabaseError);
}

// Exec and the query share one connection, so the post happens inside the transaction begun here.
// If the post committed by itself, the rollback could not bring back 02 and the body would read
// 74, the hex of "t".
TEST_F(SqliteEdit, PostInsideTheHostsTransactionIsUndoneWithIt) {
  Exec("begin");
  TADOQuery* query = Select("select * from keyed where id = 2");
  query->Edit();
  query->FieldByName("body")->SetValue(ado::Value::Blob("t"));
  query->Post();
  Exec("rollback");
  EXPECT_EQ(Scalar("select hex(body) from keyed where id = 2"), "02");
}

TEST_F(SqliteEdit, SaveToFileReplacesWholeOrLeavesTheOldFile) {
  TADOQuery* query = Select("select * from keyed where id = 1");
  TBlobField* body = Blob(query, "body");
  std::string target = folder_ + "/kept.bin";
  WriteBytes(target, "old content");
  // A new file under the usual umask of 022 would get 0644, so finding 0640 afterwards shows that
  // the mode was carried over.
  chmod(target.c_str(), 0640);
  body->SaveToFile(target);
  EXPECT_EQ(ReadBytes(target), "\x01");
  struct stat info {};
  stat(target.c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the replaced file keeps its permissions";

  std::filesystem::create_directory(folder_ + "/adir");
  // One target lies in a folder that does not exist, and the other is itself a folder, which a
  // file cannot replace.
  const std::string failing[] = {folder_ + "/missing/x.bin", folder_ + "/adir"};
  for (const auto& path : failing) EXPECT_THROW(body->SaveToFile(path), EDatabaseError) << path;
  EXPECT_TRUE(std::filesystem::is_directory(folder_ + "/adir"));
  int files = 0;
  // Looks through the folder after one successful and two failed saves, so a leftover from either
  // kind would raise the count or show up by name.
  for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
    ++files;
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << "no temporary file stays";
  }
  EXPECT_EQ(files, 3);  // the database, kept.bin, adir

  TADOQuery* nulls = Select("select * from loose where name = 'same' limit 1");
  // The target still holds the byte saved earlier, so an empty result means the null really
  // replaced it.
  Blob(nulls, "body")->SaveToFile(target);
  EXPECT_EQ(ReadBytes(target), "") << "a null is an empty file";
}

class PostgresEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    server_ = testing_support::SharedPostgresServer(&whyNot);
    POSTGRES_OR_SKIP(server_, whyNot);
    std::string error;
    // Dropping the tables first lets SetUp run again on a server that still has them, and creating
    // them anew restarts the serial ids: 甲 gets 1 and 乙 gets 2.
    ASSERT_TRUE(server_->Run("drop table if exists tpl_keyed; drop table if exists tpl_loose;"
                             "create table tpl_keyed(id serial primary key, name text, body bytea);"
                             "insert into tpl_keyed(name) values('甲'), ('乙');"
                             "create table tpl_loose(name text, body bytea);"
                             "insert into tpl_loose values('same', null), ('same', null);",
                             &error))
        << error;
    connection_ = new TADOConnection(&owner_);
    connection_->SetConnectionString(server_->OdbcConnectionString());
    connection_->Open();
  }
  TADOQuery* Select(const std::string& sql) {
    auto* query = new TADOQuery(&owner_);
    query->SetConnection(connection_);
    query->SQL.SetText(sql);
    query->Open();
    return query;
  }

  testing_support::PostgresServer* server_ = nullptr;
  TComponent owner_{nullptr};
  TADOConnection* connection_ = nullptr;
};

// Checks the round trip on a table with a key, then a refused post on a table without one, and
// finally that the connection has gone back to committing each statement.
TEST_F(PostgresEdit, BlobRoundTripAndUniqueRows) {
  const std::string content = BinaryContent();
  TADOQuery* query = Select("select * from tpl_keyed where name = '乙'");
  ASSERT_EQ(query->RecordCount(), 1);
  query->Edit();
  query->FieldByName("body")->SetValue(ado::Value::Blob(content));
  query->Post();
  // Reads through a second query, so the bytes come from the server and not from the edited row.
  TADOQuery* back = Select("select body from tpl_keyed where id = 2");
  EXPECT_EQ(back->Fields(0)->AsString(), content);
  EXPECT_TRUE(Select("select body from tpl_keyed where id = 1")->Fields(0)->IsNull());

  // Both rows are ('same', null), so whatever values identify the one that was read also match the
  // other.
  TADOQuery* loose = Select("select * from tpl_loose limit 1");
  loose->Edit();
  loose->FieldByName("body")->SetValue(ado::Value::Blob("x"));
  EXPECT_THROW(loose->Post(), EADOError);
  // Zero shows that neither of the two matching rows kept the new body.
  EXPECT_EQ(Select("select count(*) from tpl_loose where body is not null")->Fields(0)->AsInteger(), 0);
  // The connection commits every statement again after the undone change.
  TADOQuery insert(nullptr);
  insert.SetConnection(connection_);
  insert.SQL.SetText("insert into tpl_loose values('after', null)");
  insert.ExecSQL();
  std::string error;
  // Run works in a session of its own and can delete the row only if the insert was committed. The
  // table then goes from 3 rows back to 2; with an uncommitted insert the delete would find
  // nothing and the count below would be 3.
  EXPECT_TRUE(server_->Run("delete from tpl_loose where name = 'after'", &error)) << error;
  EXPECT_EQ(Select("select count(*) from tpl_loose")->Fields(0)->AsInteger(), 2) << "another session saw the insert";
}

}  // namespace
