/*
 * Tests connections, queries, procedures and shared recordsets on a small SQLite file. SetUp
 * writes the table shows through a bare session, so the data does not depend on the components
 * under test. Each test then creates its components under a local owner that frees them at the
 * end. The later tests pass in connection and recordset objects made by the caller and check that
 * the components use them without taking over their lifetime.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ADODB.hpp"

using namespace vcl;

namespace {

// A temporary folder with an SQLite file holding a small table.
class SqliteFile : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/quintara-ado-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
    path_ = folder_ + "/shows.db";
    // The file must exist before it can be opened: create it through the engine's own session.
    FILE* f = fopen(path_.c_str(), "w");
    // fopen with "w" leaves an empty file, which SQLite accepts as a new database.
    ASSERT_NE(f, nullptr);
    fclose(f);
    // The session is local to SetUp and is let go on return, so the tests open the file on their
    // own.
    auto session = ado::OpenSession(ConnectionString());
    session->Execute("create table shows(id integer, title text, price real, poster blob);"
                     "insert into shows values(1, '茶馆', 80.5, x'00ff');"
                     "insert into shows values(2, 'Hamlet', 120, null);",
                     {}, 30);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string ConnectionString() const { return "Provider=SQLite;Data Source=" + path_; }

  std::string folder_;
  std::string path_;
};

TEST_F(SqliteFile, QueryReadsRowsAndFields) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->LoginPrompt = false;
  connection->SetConnectionString(ConnectionString());
  connection->Open();
  auto* query = new TADOQuery(&owner);
  query->SetConnection(connection);
  // The line break inside the statement checks that SQL spread over several lines is accepted.
  query->SQL.SetText("select id, title, price, poster\r\nfrom shows order by id");
  query->Open();
  ASSERT_EQ(query->RecordCount(), 2);
  // The column is called title, so this lookup also shows that case does not matter.
  EXPECT_EQ(query->FieldByName("TITLE")->AsString(), "茶馆");
  EXPECT_EQ(query->FieldByName("id")->DataType, ftInteger);
  EXPECT_DOUBLE_EQ(query->FieldByName("price")->AsFloat(), 80.5);
  // The length is passed because the first byte is NUL; without it the string would end there and
  // be empty.
  EXPECT_EQ(query->FieldByName("poster")->AsString(), std::string("\0\xff", 2));
  query->Next();
  EXPECT_EQ(query->Fields(1)->AsString(), "Hamlet");
  EXPECT_TRUE(query->FieldByName("poster")->IsNull());
  // Moves past the second and last row. From here Eof is true and there is no current row, so
  // reading a value throws, although the field itself can still be looked up.
  query->Next();
  EXPECT_TRUE(query->Eof());
  EXPECT_THROW(query->FieldByName("title")->AsString(), EADOError);
  EXPECT_THROW(query->FieldByName("nosuch"), EDatabaseError);
}

// ExecSQL reports the number of changed rows, here both rows of the table. Opening the same update
// must fail and leave the query inactive, since there are no rows to show.
TEST_F(SqliteFile, ExecSqlChangesRowsAndOpenNeedsRows) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->SetConnectionString(ConnectionString());
  auto* query = new TADOQuery(&owner);
  query->SetConnection(connection);
  query->SQL.SetText("update shows set price = price + 1");
  EXPECT_EQ(query->ExecSQL(), 2);  // opens the connection on the way
  EXPECT_TRUE(connection->Connected());
  try {
    query->Open();
    FAIL() << "a statement without rows opened";
  } catch (const EADOError& error) {
    EXPECT_EQ(error.Message(), "CommandText does not return a result set");
  }
  EXPECT_FALSE(query->Active());
}

// Each failure must surface with exactly the expected text, whether it comes from opening the
// file, from running the statement or from looking up the provider.
TEST_F(SqliteFile, ErrorsCarryTheProviderText) {
  const struct {
    std::string connection;
    std::string sql;
    std::string message;
  } cases[] = {
      {"Provider=SQLite;Data Source=" + folder_ + "/missing.db", "select 1", "unable to open database file"},
      {ConnectionString(), "select * from nosuch", "no such table: nosuch"},
      {ConnectionString(), "selec 1", "near \"selec\": syntax error"},
      {"Provider=Nonesuch.1;Data Source=x", "select 1", "Provider cannot be found. It may not be properly installed."},
  };
  for (const auto& c : cases) {
    // A new owner for each case keeps a failed connection from affecting the next one.
    TComponent owner(nullptr);
    auto* connection = new TADOConnection(&owner);
    connection->SetConnectionString(c.connection);
    auto* query = new TADOQuery(&owner);
    query->SetConnection(connection);
    query->SQL.SetText(c.sql);
    try {
      query->Open();
      ADD_FAILURE() << c.sql;
    } catch (const EADOError& error) {
      EXPECT_EQ(error.Message(), c.message);
    }
  }
}

// The query is closed through its connection, without a call on the query itself.
TEST_F(SqliteFile, ClosingTheConnectionClosesItsDatasets) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->SetConnectionString(ConnectionString());
  auto* query = new TADOQuery(&owner);
  query->SetConnection(connection);
  query->SQL.SetText("select * from shows");
  query->Open();
  connection->Close();
  EXPECT_FALSE(query->Active());
  EXPECT_FALSE(connection->Connected());
}

// The caller keeps its own reference to the recordset. The query works on that same object,
// starting at its current row, and Close lets go of it without closing it.
TEST_F(SqliteFile, HandedOverRecordsetIsSharedNotCopied) {
  auto host = std::make_shared<ado::Connection>();
  host->SetConnectionString(ConnectionString());
  host->Open();
  auto recordset = std::make_shared<ado::Recordset>();
  recordset->Open("select title from shows order by id", host);

  TComponent owner(nullptr);
  auto* query = new TADOQuery(&owner);  // no connection at all
  query->SetRecordset(recordset);
  ASSERT_TRUE(query->Active());
  // Compares the shared pointers, so a copy with equal rows would not pass.
  EXPECT_EQ(query->Recordset(), recordset);
  EXPECT_EQ(query->FieldByName("title")->AsString(), "茶馆");
  query->Close();
  EXPECT_TRUE(recordset->IsOpen()) << "the caller's recordset is the caller's to close";
  query->SetRecordset(std::make_shared<ado::Recordset>());  // a closed one leaves the query closed
  EXPECT_FALSE(query->Active());
}

// The connection string is valid, so the failure comes from asking SQLite for a procedure.
TEST_F(SqliteFile, StoredProceduresAreRefusedBySqlite) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->SetConnectionString(ConnectionString());
  auto* proc = new TADOStoredProc(&owner);
  proc->SetConnection(connection);
  proc->SetProcedureName("anything");
  EXPECT_THROW(proc->Open(), EADOError);
}

TEST_F(SqliteFile, ConnectionObjectCanBeReplacedAndRestored) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  // Kept so that it can be put back at the end; it has not been opened.
  auto original = connection->ConnectionObject();
  auto host = std::make_shared<ado::Connection>();
  host->SetConnectionString(ConnectionString());
  connection->SetConnectionObject(host);
  // Opens the object that was handed in, as the check on host shows.
  connection->Open();
  EXPECT_TRUE(host->IsOpen());
  connection->SetConnectionObject(original);
  // Connected follows the object now in place, and the original was not opened, while host stays
  // open on its own.
  EXPECT_FALSE(connection->Connected());
  EXPECT_TRUE(host->IsOpen()) << "giving the host's object back leaves it as it was";
}

}  // namespace
