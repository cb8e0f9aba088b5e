/*
 * Exercises stored procedures, queries and error reporting against a PostgreSQL server reached
 * through ODBC. SetUp obtains the server and creates the function addup, which the procedure test
 * calls. Each test then builds its own connection and datasets under a local owner, so they go
 * away with the test while the server stays. The failure tests catch EADOError and look inside its
 * message, both for text that must be there and for text that must not.
 */
#include <gtest/gtest.h>

#include "ADODB.hpp"
#include "PostgresServer.h"

using namespace vcl;
using testing_support::PostgresServer;

namespace {

class PostgresOdbc : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string whyNot;
    server_ = testing_support::SharedPostgresServer(&whyNot);
    POSTGRES_OR_SKIP(server_, whyNot);
    std::string error;
    // The "or replace" lets each SetUp run against a server that already has the function.
    ASSERT_TRUE(server_->Run("create or replace function addup(a integer, b integer) "
                             "returns table(total integer, label text) language sql as "
                             "$$ select a + b, 'sum'::text $$",
                             &error))
        << error;
  }
  PostgresServer* server_ = nullptr;
};

TEST_F(PostgresOdbc, StoredProcedureWithParametersReturnsRows) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->LoginPrompt = false;
  connection->SetConnectionString("Provider=MSDASQL;" + server_->OdbcConnectionString());
  connection->Open();
  auto* proc = new TADOStoredProc(&owner);
  proc->SetConnection(connection);
  proc->CommandTimeout = 999999;
  proc->SetProcedureName("addup");
  proc->Parameters.AddParameter()->Name = "a";
  proc->Parameters.AddParameter()->Name = "b";
  // Both values are given as text although addup takes integers. The sum of 42 shows that they
  // arrive as numbers and under the right names.
  proc->Parameters.Items(0)->Value = ado::Value::Text("40");
  proc->Parameters.ParamByName("b")->Value = ado::Value::Text("2");
  proc->Open();
  ASSERT_EQ(proc->RecordCount(), 1);
  EXPECT_EQ(proc->FieldByName("total")->AsInteger(), 42);
  EXPECT_EQ(proc->FieldByName("label")->AsString(), "sum");
}

TEST_F(PostgresOdbc, QueryKeepsUnicodeText) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->SetConnectionString(server_->OdbcConnectionString());
  auto* query = new TADOQuery(&owner);
  query->SetConnection(connection);
  query->SQL.SetText("select '售票处' as place, 7 as n, null::text as nothing");
  // Nothing has opened the connection yet; opening the query does so.
  query->Open();
  EXPECT_EQ(query->FieldByName("place")->AsString(), "售票处");
  EXPECT_EQ(query->FieldByName("n")->AsInteger(), 7);
  EXPECT_TRUE(query->FieldByName("nothing")->IsNull());
}

TEST_F(PostgresOdbc, ErrorsNeverRepeatThePassword) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  std::string wrong = "Wr0ng-Pass";
  std::string text = server_->OdbcConnectionString();
  // Cuts the string off at the password and appends the wrong one, so anything that followed the
  // password would be lost as well.
  text = text.substr(0, text.find(";Pwd=")) + ";Pwd=" + wrong;
  connection->SetConnectionString(text);
  // The property already hides the password when read back, before a connection is tried.
  EXPECT_EQ(connection->ConnectionString().find(wrong), std::string::npos);
  try {
    connection->Open();
    FAIL() << "a wrong password connected";
  } catch (const EADOError& error) {
    EXPECT_NE(error.Message().find("password authentication failed"), std::string::npos) << error.Message();
    EXPECT_EQ(error.Message().find(wrong), std::string::npos);
  }
  // The server names the database it cannot find, which here is the password's text: the
  // message reaches the caller with the password taken out.
  const std::string& password = server_->Password();
  std::string named = server_->OdbcConnectionString();
  size_t at = named.find(";Database=postgres");
  ASSERT_NE(at, std::string::npos);
  // 18 is the length of ";Database=postgres": 10 characters up to the equals sign and 8 for the
  // name. The real password stays in place, so the login succeeds and the failure comes from the
  // database name.
  named.replace(at, 18, ";Database=" + password);
  connection->Close();
  connection->SetConnectionString(named);
  try {
    connection->Open();
    FAIL() << "a database named like the password exists";
  } catch (const EADOError& error) {
    EXPECT_NE(error.Message().find("does not exist"), std::string::npos) << error.Message();
    EXPECT_EQ(error.Message().find(password), std::string::npos) << error.Message();
  }
}

TEST_F(PostgresOdbc, MissingProcedureAndUnsafeNameFail) {
  TComponent owner(nullptr);
  auto* connection = new TADOConnection(&owner);
  connection->SetConnectionString(server_->OdbcConnectionString());
  auto* proc = new TADOStoredProc(&owner);
  proc->SetConnection(connection);
  proc->SetProcedureName("nosuch");
  try {
    proc->Open();
    FAIL();
  } catch (const EADOError& error) {
    // No parameters were added, so the call goes out with empty parentheses, and the server's
    // message repeats it that way.
    EXPECT_NE(error.Message().find("function nosuch() does not exist"), std::string::npos) << error.Message();
  }
  // The text holds more than a name, and the expected error is about the name itself, not about a
  // function the server could not find.
  proc->SetProcedureName("addup(1,1); drop table x; --");
  try {
    proc->Open();
    FAIL();
  } catch (const EADOError& error) {
    EXPECT_NE(error.Message().find("not valid"), std::string::npos) << error.Message();
  }
}

}  // namespace
