// Stored procedures with parameters through the control, on a PostgreSQL server of the test's
// own reached through its ODBC driver.
#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "PostgresServer.h"

namespace {

using report_test::Text;

// Runs a stored procedure from numbered slots of the control and looks at the result both through
// the interface and in the form behind it. A slot is filled in order: AddProcedureName first, then
// parameters as name and value pairs or as names followed by values by position, then ExecProc.
// Name and NameValue wrap the BSTR handling for that. Results are read from the slot's dataset and
// from the report, while errors are read from Caption.
class Procedures : public report_test::ControlWorld {
 protected:
  void SetUp() override {
    ControlWorld::SetUp();
    std::string whyNot;
    // When there is no server to use, whyNot carries the reason into the macro below.
    server_ = testing_support::SharedPostgresServer(&whyNot);
    POSTGRES_OR_SKIP(server_, whyNot);
    std::string error;
    // SetUp runs before each test, so the statement is create or replace: a plain create would
    // fail once the function is there. Besides the sum, the function returns a non-ASCII label to
    // check text on its way back.
    ASSERT_TRUE(server_->Run("create or replace function addup(a integer, b integer) "
                             "returns table(total integer, label text) language sql as "
                             "$$ select a + b, '合计'::text $$",
                             &error))
        << error;
  }
  void Name(int index, const std::string& name) {
    BSTR text = Text(name);
    control_->AddProcedureName(index, text);
    SysFreeString(text);
  }
  void NameValue(int index, const std::string& name, const std::string& value) {
    BSTR n = Text(name), v = Text(value);
    control_->AddParameterNameValue(index, n, v);
    SysFreeString(n);
    SysFreeString(v);
  }
  testing_support::PostgresServer* server_ = nullptr;
};

TEST_F(Procedures, ParametersByNameAndByPosition) {
  Connect(control_, "Provider=MSDASQL;" + server_->OdbcConnectionString());
  ASSERT_EQ(CaptionOf(control_), "连接数据库成功！");
  Name(1, "addup");
  // The blanks around the name and the value are deliberate. Both are trimmed, so the parameter is
  // called "a" and 40 + 2 gives the 42 below.
  NameValue(1, " a ", " 40 ");
  NameValue(1, "b", "2");
  ASSERT_EQ(control_->ExecProc(1), S_OK);
  EXPECT_EQ(CaptionOf(control_), "连接数据库成功！") << "success leaves Caption alone";
  EXPECT_EQ(FrmMain->Proc[1]->Parameters.Items(0)->Name, "a");
  EXPECT_EQ(FrmMain->Proc[1]->FieldByName("total")->AsInteger(), 42);
  EXPECT_EQ(FrmMain->Proc[1]->FieldByName("label")->AsString(), "合计");
  ASSERT_EQ(FrmMain->Report->DataSets.size(), 1u);
  // The dataset's name ends in the slot number, so running slot 2 later turns it into 存储数据集2.
  EXPECT_EQ(FrmMain->Report->DataSets[0]->UserName, "存储数据集1");

  Name(2, "addup");
  BSTR a = Text("a"), b = Text("b"), five = Text(" 12 "), six = Text("6");
  // The names fix the order of the parameters, and the values then go in by zero-based position: 0
  // fills a and 1 fills b.
  control_->AddParameterName(2, a);
  control_->AddParameterName(2, b);
  control_->AddParameterValue(2, five, 0);
  control_->AddParameterValue(2, six, 1);
  control_->AddParameterValue(2, six, 7);  // no such parameter: ignored
  SysFreeString(a);
  SysFreeString(b);
  SysFreeString(five);
  SysFreeString(six);
  EXPECT_EQ(FrmMain->Proc[2]->Parameters.Items(0)->Value.AsText(), "12");
  control_->ExecProc(2);
  EXPECT_EQ(FrmMain->Proc[2]->FieldByName("total")->AsInteger(), 18);

  // Running again runs afresh with the values as they are now.
  FrmMain->Proc[2]->Parameters.Items(1)->Value = ado::Value::Text("100");
  // Only b changes, so the rerun gives 12 + 100 = 112, where a result left over from the last run
  // would still read 18.
  control_->ExecProc(2);
  EXPECT_EQ(FrmMain->Proc[2]->FieldByName("total")->AsInteger(), 112);

  // The caption serves as a marker: slots 0 and 24 are out of range, and running them must leave
  // both it and the report's dataset as they were.
  SetCaption(control_, "same");
  control_->ExecProc(0);
  control_->ExecProc(24);
  EXPECT_EQ(CaptionOf(control_), "same");
  EXPECT_EQ(FrmMain->Report->DataSets[0]->UserName, "存储数据集2");

  ASSERT_EQ(control_->CloseProc(), S_OK);
  // Slots count from 1. CloseProc has to close each dataset and also forget its procedure name,
  // even in slots that were never filled.
  for (int i = 1; i < kSlotCount; ++i) {
    EXPECT_FALSE(FrmMain->Proc[i]->Active());
    EXPECT_EQ(FrmMain->Proc[i]->ProcedureName(), "");
  }
}

TEST_F(Procedures, ErrorTextsOfAMissingProcedureAndABadConnection) {
  control_->InitialNoConnect();
  // The ODBC string is passed without the MSDASQL provider prefix that the other test uses, so
  // this form of connecting is covered too.
  Connect(control_, server_->OdbcConnectionString());
  ASSERT_EQ(NoConnectReady, 1);
  Name(1, "nosuch");
  NameValue(1, "x", "1");
  control_->ExecProc(1);
  std::string caption = CaptionOf(control_);
  // The text is the server's own. Its "unknown" is the type of the single argument, so it also
  // shows that one untyped value was sent.
  EXPECT_NE(caption.find("function nosuch(unknown) does not exist"), std::string::npos) << caption;
  EXPECT_EQ(NoConnectReady, 1) << "a procedure's error leaves the no-connection flag alone";

  Name(1, "addup(1, 2); drop table x; --");
  control_->ExecProc(1);
  EXPECT_NE(CaptionOf(control_).find("not valid"), std::string::npos) << "the name is never spliced into SQL";

  std::string wrong = server_->OdbcConnectionString();
  // Everything from ";Pwd=" onwards is cut off and replaced, so any key that followed the password
  // would be lost as well.
  wrong = wrong.substr(0, wrong.find(";Pwd=")) + ";Pwd=N0t-The-Password";
  Connect(control_, wrong);
  caption = CaptionOf(control_);
  EXPECT_NE(caption.find("password authentication failed for user \"tester\""), std::string::npos) << caption;
  EXPECT_EQ(caption.find("N0t-The-Password"), std::string::npos);
  // Failing to connect also leaves Ready at 0, even though an earlier connection in this test had
  // succeeded.
  EXPECT_EQ(Ready, 0);

  // The error should name the driver that was asked for, so that a user can tell a missing driver
  // from a server problem.
  Connect(control_, "Driver={No Such Driver};Server=127.0.0.1");
  caption = CaptionOf(control_);
  EXPECT_NE(caption.find("No Such Driver"), std::string::npos) << caption;
}

}  // namespace
