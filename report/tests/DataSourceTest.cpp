/*
 * Tests how a control attaches data to the report on the shared form FrmMain, through SQL texts,
 * recordset objects or a connection object, and what becomes of that form when it is freed or
 * replaced. Members mostly report through Caption, not through their HRESULT, so a typical test
 * makes a call and then compares Caption, the flags Ready and NoConnectReady, and the form's
 * slots. Where silence is the expected answer, a known caption is written first. The last test
 * runs two controls on two threads against the same form.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "ControlFixture.h"
#include "ReportTexts.h"
#include "ado/ComObjects.h"
#include "winlayer/Hooks.h"

namespace {

using report_test::Text;
namespace texts = report_texts;

class DataSources : public report_test::ControlWorld {
 protected:
  // Reads the names straight from the shared form's report, so a form must exist when this is
  // called.
  std::vector<std::string> ReportDatasetNames() {
    std::vector<std::string> names;
    for (const auto* dataset : FrmMain->Report->DataSets) names.push_back(dataset->UserName);
    return names;
  }
  // Calls with two texts that live for the call: a template path and an output path.
  void CallWithTexts(const std::function<void(BSTR, BSTR)>& call) {
    BSTR path = Text(folder_ + "/none.xml");
    BSTR out = Text(folder_ + "/out.pdf");
    call(path, out);
    SysFreeString(path);
    SysFreeString(out);
  }
  void SetPendingName(const std::string& name) {
    BSTR text = Text(name);
    control_->put_RSCName(text);
    SysFreeString(text);
  }
  // Opens its own connection to the test database, apart from the control's, so a test can add a
  // recordset without connecting first. The returned VARIANT owns an object reference that the
  // caller drops with VariantClear.
  VARIANT NewRecordset(const std::string& sql) {
    auto connection = std::make_shared<ado::Connection>();
    connection->SetConnectionString(SqliteConnectionString());
    connection->Open();
    auto recordset = std::make_shared<ado::Recordset>();
    recordset->Open(sql, connection);
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_DISPATCH;
    value.pdispVal = ado::CreateRecordsetObject(recordset);
    return value;
  }
};

TEST_F(DataSources, TheFormIsSharedAndHidden) {
  ASSERT_NE(FrmMain, nullptr);
  EXPECT_EQ(FrmMain->Width(), 0);
  EXPECT_EQ(FrmMain->Height(), 0);
  EXPECT_FALSE(FrmMain->Visible);
  // Slots are numbered from 1: entry 0 stays null, and the arrays reach index 24.
  EXPECT_EQ(FrmMain->SqlQuery[0], nullptr);
  EXPECT_NE(FrmMain->Proc[24], nullptr);
  EXPECT_EQ(FrmMain->Proc[1]->CommandTimeout, 999999);
  TFrmMain* form = FrmMain;
  IPrentolo* second = NewControl();
  EXPECT_EQ(FrmMain, form) << "a second instance finds the form the first made";
  second->Release();
}

TEST_F(DataSources, EachQueryReplacesTheReportsDataset) {
  Connect(control_, SqliteConnectionString());
  ASSERT_EQ(CaptionOf(control_), "连接数据库成功！");
  AddSql(control_, "select * from shows");
  EXPECT_EQ(CaptionOf(control_), "增加数据集成功！");
  AddSql(control_, "select title from shows where id = 2");
  EXPECT_EQ(CaptionOf(control_), "增加数据集成功！");
  // The report holds just the latest dataset, while the earlier query keeps its slot and stays
  // open until ClearAllSqlCommand. The number in the default name is the slot's, here 2 for the
  // second add.
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"数据集2"}));
  EXPECT_TRUE(FrmMain->SqlQuery[1]->Active()) << "the first query stays open";
  EXPECT_EQ(FrmMain->SqlQuery[2]->FieldByName("title")->AsString(), "雷雨");

  control_->ClearAllSqlCommand();
  EXPECT_EQ(CaptionOf(control_), "T");
  EXPECT_FALSE(FrmMain->SqlQuery[1]->Active());
  EXPECT_EQ(SqlCount, 0);
}

TEST_F(DataSources, PendingNameNamesOnlyTheNextDataset) {
  Connect(control_, SqliteConnectionString());
  SetPendingName("演出");
  AddSql(control_, "select * from shows");
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"演出"}));
  AddSql(control_, "select * from shows");
  // The first dataset had a name of its own but still used slot 1, so the default name goes on
  // with 2 and not with 1.
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"数据集2"}));
  SetPendingName(" \t ");
  AddSql(control_, "select * from shows");
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"数据集3"}));
  BSTR pending = nullptr;
  control_->get_RSCName(&pending);
  EXPECT_EQ(report_test::Narrow(pending), " \t ") << "a blank name is ignored and stays pending";
  SysFreeString(pending);
}

TEST_F(DataSources, AnAddPastTheLastSlotSaysItAttachedNothing) {
  Connect(control_, SqliteConnectionString());
  // Fills slots 1 to 23, the last that an add may use. SqlQuery[24] exists, but the next add must
  // leave it closed and keep dataset 23 in the report.
  for (int i = 1; i <= 23; ++i) AddSql(control_, "select * from shows");
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"数据集23"}));
  AddSql(control_, "select * from shows");
  EXPECT_EQ(CaptionOf(control_), texts::kNoSlotLeft);
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"数据集23"}));
  EXPECT_FALSE(FrmMain->SqlQuery[24]->Active());
  control_->ClearAllSqlCommand();
  AddSql(control_, "select * from shows");
  // Clearing has put the count back to 0, so the next add takes slot 1 again and gets that number
  // in its name.
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"数据集1"}));
}

TEST_F(DataSources, AFailedQueryLeavesItsErrorInCaption) {
  Connect(control_, SqliteConnectionString());
  std::vector<std::string> boxes;
  // The hook takes the place of a real message box, which would stop the test, and answers 1
  // (IDOK). It writes to the local boxes, so it has to be removed before boxes goes out of scope.
  winlayer::SetMessageBoxHook([&boxes](const winlayer::MessageBoxCall& call) {
    boxes.push_back(call.text);
    return 1;
  });
  AddSql(control_, "select * from nosuch");
  winlayer::SetMessageBoxHook(nullptr);
  EXPECT_EQ(CaptionOf(control_), "no such table: nosuch");
  EXPECT_TRUE(boxes.empty()) << "the query's own error is not the lost-connection box";
}

TEST_F(DataSources, GatedMembersWaitForAConnection) {
  // A marker text: if it is still there after both calls, neither wrote a result, so without a
  // connection they did nothing at all.
  SetCaption(control_, "before");
  AddSql(control_, "select * from shows");
  control_->ClearAllSqlCommand();
  EXPECT_EQ(CaptionOf(control_), "before");
  EXPECT_EQ(SqlCount, 0);
  Connect(control_, "Provider=SQLite;Data Source=" + folder_ + "/missing.db");
  EXPECT_EQ(CaptionOf(control_), "unable to open database file");
  EXPECT_EQ(Ready, 0);
}

TEST_F(DataSources, RecordsetsNeedNoConnection) {
  VARIANT recordset = NewRecordset("select title, seats from shows order by id");
  // S_OK says only that the call was made. The rejected value further down returns S_OK as well,
  // and Caption and Ready tell the two apart.
  ASSERT_EQ(control_->AddRecordset(recordset), S_OK);
  EXPECT_EQ(CaptionOf(control_), "增加数据集成功！");
  // Adding a recordset sets Ready although no connection was made; the rejected value below sets
  // it back to 0.
  EXPECT_EQ(Ready, 1);
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"RS数据集1"}));
  EXPECT_EQ(FrmMain->RsQuery[1]->FieldByName("seats")->AsInteger(), 300);
  VariantClear(&recordset);

  // A plain number in place of an object. It holds nothing that needs freeing, so it gets no
  // VariantClear.
  VARIANT notOne;
  VariantInit(&notOne);
  notOne.vt = VT_I4;
  ASSERT_EQ(control_->AddRecordset(notOne), S_OK);
  EXPECT_EQ(CaptionOf(control_), texts::kNotAnAdoObject);
  EXPECT_EQ(Ready, 0);
  control_->ClearAllRecordset();
  EXPECT_EQ(RsCount, 0);
  EXPECT_FALSE(FrmMain->RsQuery[1]->Active());
}

// The 23 recordset slots, as the queries': the 24th add attaches nothing and says so, and the
// clear starts again at slot 1.
TEST_F(DataSources, TheTwentyFourthRecordsetFindsNoSlot) {
  for (int i = 1; i <= 23; ++i) {
    VARIANT recordset = NewRecordset("select title from shows");
    ASSERT_EQ(control_->AddRecordset(recordset), S_OK);
    VariantClear(&recordset);
    // Checked inside the loop, with the slot number in the message, so that a failure shows which
    // add went wrong and not just that the last name differs.
    ASSERT_EQ(CaptionOf(control_), "增加数据集成功！") << i;
  }
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"RS数据集23"}));
  VARIANT last = NewRecordset("select seats from shows");
  ASSERT_EQ(control_->AddRecordset(last), S_OK);
  VariantClear(&last);
  EXPECT_EQ(CaptionOf(control_), texts::kNoSlotLeft);
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"RS数据集23"}));
  EXPECT_FALSE(FrmMain->RsQuery[24]->Active());
  control_->ClearAllRecordset();
  VARIANT again = NewRecordset("select seats from shows");
  control_->AddRecordset(again);
  VariantClear(&again);
  EXPECT_EQ(ReportDatasetNames(), (std::vector<std::string>{"RS数据集1"}));
}

TEST_F(DataSources, ConnectionObjectFromTheHost) {
  // The connection is handed over unopened; that IsOpen is true further down shows that the
  // control opened this very object and not a copy.
  auto host = std::make_shared<ado::Connection>();
  host->SetConnectionString(SqliteConnectionString());
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_DISPATCH;
  value.pdispVal = ado::CreateConnectionObject(host);
  ASSERT_EQ(control_->put_ConnectionObj(value), S_OK);
  VariantClear(&value);
  EXPECT_EQ(CaptionOf(control_), "连接数据库成功！");
  EXPECT_TRUE(host->IsOpen());
  AddSql(control_, "select * from shows");
  EXPECT_EQ(CaptionOf(control_), "增加数据集成功！");

  // AddConnectionStr goes back to the form's own connection object first.
  Connect(control_, SqliteConnectionString());
  EXPECT_NE(FrmMain->Connection->ConnectionObject(), host);

  std::vector<std::pair<std::string, std::string>> boxes;
  winlayer::SetMessageBoxHook([&boxes](const winlayer::MessageBoxCall& call) {
    boxes.emplace_back(call.text, call.caption);
    return 1;
  });
  // An empty VARIANT holds no object, so it stands for a host that passes nothing usable. The
  // control must drop Ready to 0, name the fault in Caption and show exactly one box.
  VARIANT wrong;
  VariantInit(&wrong);
  ASSERT_EQ(control_->put_ConnectionObj(wrong), S_OK);
  winlayer::SetMessageBoxHook(nullptr);
  EXPECT_EQ(CaptionOf(control_), texts::kNotAnAdoObject);
  EXPECT_EQ(Ready, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, "未连接至数据库！");
  EXPECT_EQ(boxes[0].second, "错误");
}

TEST_F(DataSources, ErrorTextsNeverCarryThePassword) {
  // The driver manager repeats the driver's name in its message; here the name is the secret.
  Connect(control_, "Driver={Sup3rS3cret};Server=127.0.0.1;Pwd=Sup3rS3cret");
  std::string caption = CaptionOf(control_);
  EXPECT_NE(caption.find("Can't open lib '***'"), std::string::npos) << caption;
  EXPECT_EQ(caption.find("Sup3rS3cret"), std::string::npos) << caption;
  // Here the connection succeeds, so the secret could leak by another way: the connection string
  // read back from the form must not contain it either.
  Connect(control_, SqliteConnectionString() + ";Password=Sup3rS3cret");
  EXPECT_EQ(CaptionOf(control_), "连接数据库成功！");
  EXPECT_EQ(FrmMain->Connection->ConnectionString().find("Sup3rS3cret"), std::string::npos);
}

TEST_F(DataSources, FreeReportLeavesNothingToReachTheFreedForm) {
  // InitialNoConnect replaces the form and loses its connection, so a second Connect is needed to
  // have both flags at 1 before FreeReport. Only then do the zeros checked below prove that it
  // reset them.
  Connect(control_, SqliteConnectionString());
  control_->InitialNoConnect();
  ASSERT_EQ(NoConnectReady, 1);
  Connect(control_, SqliteConnectionString());
  ASSERT_EQ(Ready, 1);
  ASSERT_EQ(control_->FreeReport(), S_OK);
  EXPECT_EQ(CaptionOf(control_), "T");
  EXPECT_EQ(FrmMain, nullptr);
  EXPECT_EQ(Ready, 0);
  EXPECT_EQ(NoConnectReady, 0);

  const struct {
    const char* member;
    std::function<void()> call;
  } members[] = {
      {"SetMainADOQ", [&] { control_->SetMainADOQ(0); }},
      {"RSCName", [&] { SetPendingName("x"); }},
      {"CloseADOConnect", [&] { control_->CloseADOConnect(); }},
      {"FreeReport", [&] { control_->FreeReport(); }},
  };
  // The marker is written again before each call, so a text left by one member cannot pass for the
  // answer of the next. These members have to stay silent when there is no form.
  for (const auto& m : members) {
    SetCaption(control_, "unchanged");
    m.call();
    EXPECT_EQ(CaptionOf(control_), "unchanged") << m.member;
  }
  const struct {
    const char* member;
    std::function<void()> call;
  } needForm[] = {
      // What needs a connection says so too once the form is gone: silence would read as success.
      {"AddSqlCommand", [&] { AddSql(control_, "select 1"); }},
      {"ClearAllSqlCommand", [&] { control_->ClearAllSqlCommand(); }},
      {"ExportFile", [&] { CallWithTexts([&](BSTR a, BSTR b) { control_->ExportFile(a, b, b, 0); }); }},
      {"PrintReportEx", [&] { CallWithTexts([&](BSTR a, BSTR) { control_->PrintReportEx(a, 0, 0); }); }},
      {"DownLoadReportFile", [&] { CallWithTexts([&](BSTR a, BSTR b) { control_->DownLoadReportFile(a, b, b); }); }},
      {"AddConnectionStr", [&] { Connect(control_, SqliteConnectionString()); }},
      {"ClearAllRecordset", [&] { control_->ClearAllRecordset(); }},
      {"ExecProc", [&] { control_->ExecProc(1); }},
      {"CloseProc", [&] { control_->CloseProc(); }},
  };
  // The members in this table must report the missing form. The control itself is still alive and
  // its Caption still works, since only the form was freed.
  for (const auto& m : needForm) {
    SetCaption(control_, "unchanged");
    m.call();
    EXPECT_EQ(CaptionOf(control_), texts::kNoHostForm) << m.member;
  }
  // None of the calls above may bring the form back by itself; that happens when a new control is
  // made, as the next lines show.
  EXPECT_EQ(FrmMain, nullptr);

  IPrentolo* next = NewControl();
  ASSERT_NE(FrmMain, nullptr) << "a new instance makes a new form";
  Connect(next, SqliteConnectionString());
  EXPECT_EQ(CaptionOf(next), "连接数据库成功！");
  next->Release();
}

TEST_F(DataSources, CloseAdoConnectFreesTheFormQuietly) {
  Connect(control_, SqliteConnectionString());
  control_->InitialNoConnect();
  SetCaption(control_, "kept");
  ASSERT_EQ(control_->CloseADOConnect(), S_OK);
  EXPECT_EQ(FrmMain, nullptr);
  EXPECT_EQ(Ready, 0);
  EXPECT_EQ(NoConnectReady, 0);
  // This is the difference from FreeReport, which frees the form too but sets Caption to "T".
  EXPECT_EQ(CaptionOf(control_), "kept");
}

TEST_F(DataSources, InitialNoConnectReplacesAndFreesTheForm) {
  Connect(control_, SqliteConnectionString());
  TFrmMain* first = FrmMain;
  // Counted before the new form exists. That form has the application as owner and adds one to the
  // count while it lives, so after FreeReport the number must be back at this value.
  int owned = vcl::Application()->ComponentCount();
  ASSERT_EQ(control_->InitialNoConnect(), S_OK);
  EXPECT_EQ(CaptionOf(control_), "T");
  EXPECT_EQ(NoConnectReady, 1);
  EXPECT_NE(FrmMain, first);
  EXPECT_EQ(FrmMain->Owner(), vcl::Application());
  EXPECT_EQ(FrmMain->Width(), 0);
  EXPECT_FALSE(FrmMain->Visible);
  EXPECT_EQ(Ready, 0) << "the connection went with the replaced form";
  SetCaption(control_, "again");
  control_->InitialNoConnect();
  // The marker would have become "T", as after the first call, had the second one run.
  EXPECT_EQ(CaptionOf(control_), "again") << "a second call does nothing";
  control_->FreeReport();
  EXPECT_EQ(vcl::Application()->ComponentCount(), owned) << "the application no longer owns a freed form";
}

// Two hosts on two threads: one keeps freeing the form and making a new one while the other
// keeps querying through it. The lock keeps every member on a form that exists. The freer goes
// on until at least one query ran on one of its forms (on a busy machine it can otherwise be
// through all its rounds before the querier got in once).
TEST_F(DataSources, OneInstanceCannotFreeTheFormUnderAnother) {
  IPrentolo* other = NewControl();
  std::atomic<bool> done{false};
  std::atomic<bool> stop{false};
  std::atomic<int> ranSoFar{0};
  std::thread freer([&] {
    // Runs at least 200 rounds and then goes on until ranSoFar shows a query that got through;
    // stop ends it early in either phase.
    for (int i = 0; !stop && (i < 200 || ranSoFar == 0); ++i) {
      other->FreeReport();
      IPrentolo* fresh = NewControl();
      Connect(fresh, SqliteConnectionString());
      fresh->Release();
    }
    done = true;
  });
  // Every call sees a whole form: either its query ran on it (and the dataset it attached is
  // the one the report holds), or the form was gone (said as such), or it was a fresh form not
  // yet connected (nothing happened). Any other caption is a call that met half a form.
  int rounds = 0, ran = 0, freed = 0, waiting = 0;
  std::vector<std::string> odd;
  // Bounds the wait, so a freer that makes no progress fails the test after a minute instead of
  // hanging it.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!done && std::chrono::steady_clock::now() < giveUp) {
    SetCaption(control_, "before");
    AddSql(control_, "select * from shows");
    std::string caption = CaptionOf(control_);
    // A full set of slots counts as a run too, since the call reached a whole, connected form.
    // ranSoFar is the copy of ran that the freer may read; ran itself stays on this thread.
    if (caption == "增加数据集成功！" || caption == texts::kNoSlotLeft) {
      ranSoFar = ++ran;
    } else if (caption == texts::kNoHostForm) {
      ++freed;
    } else if (caption == "before") {
      ++waiting;
    } else if (odd.size() < 5) {
      odd.push_back(caption);
    }
    // Frees the slots every tenth round, well before 23 adds on one form would use them up.
    if (++rounds % 10 == 0) control_->ClearAllSqlCommand();
  }
  // Needed when the time limit ended the loop, since the freer may still be running. The join has
  // to come before other is released, because the freer calls through it.
  stop = true;
  freer.join();
  other->Release();
  EXPECT_TRUE(odd.empty()) << odd.front();
  EXPECT_GT(ran, 0) << "the other instance's forms were used";
  EXPECT_EQ(ran + freed + waiting, rounds);
}

}  // namespace
