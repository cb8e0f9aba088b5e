// The record query against the stand-in server, run modally and driven through its controls: the
// first run searches the last 30 days, a keyword search goes to its second page and a double click
// picks a record there; reopened, the stored search comes back on its first page with its keyword
// and times, and a cascade search with its three levels and both texts; keywords that hold the
// body's own separators and keys go out and come back as typed; a search asked for while the first
// load is slow waits for it, and a failed exchange says so.
#include <cstdlib>

#include "AssignProtocol.h"
#include "DialogDriving.h"
#include "FoundationTexts.h"
#include "RecordQueryDlg.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "winlayer/Hooks.h"

namespace {

using Step = ModalScript::Step;

// DoModal blocks until the dialog closes, so a test hands over its actions in advance as a list of
// steps, and ModalScript runs them while the dialog pumps messages. A step that returns false is
// tried again later; one that returns true gives way to the next. The last step has to close the
// dialog, by Cancel or by a pick.
class RecordQueryTest : public SaleTestInstall {
 protected:
  static CRecordQueryDlg* Query(HWND modal) { return ModalScript::As<CRecordQueryDlg>(modal); }
  static std::string Status(CRecordQueryDlg* q) { return WindowText(q->m_status); }
  // Formats what the picker itself holds, so a test can compare its date or its time part alone.
  static std::string Shown(const CDateTimeCtrl& picker, const char* format) {
    CTime time;
    picker.GetTime(time);
    return static_cast<LPCTSTR>(time.Format(format));
  }
  // The dialog has the status text and is ready for the next search.
  static Step WaitFor(const std::string& status) {
    // The text alone isn't enough: the search button must also be enabled, or the next step could
    // click it while an exchange still runs. The cast is tested because it can give null.
    return [status](HWND modal) {
      CRecordQueryDlg* q = Query(modal);
      return q && q->GetDlgItem(kQuerySearchButton)->IsWindowEnabled() && Status(q) == status;
    };
  }
  // Runs its action exactly once, since it reports success whatever the action finds; failed
  // expectations inside show up as test failures, not as a retry.
  static Step Do(std::function<void(CRecordQueryDlg*)> action) {
    return [action](HWND modal) {
      action(Query(modal));
      return true;
    };
  }
  // For changes that leave the status text alone, such as a cascade box being filled by a reply.
  static Step Until(std::function<bool(CRecordQueryDlg*)> condition) {
    return [condition](HWND modal) { return condition(Query(modal)); };
  }
  // Posted, not sent, so the step returns to the script before the dialog begins to close.
  static Step Cancel() {
    return [](HWND modal) {
      ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
      return true;
    };
  }
  // TCM_SETCURSEL moves the tab without telling the parent, so the TCN_SELCHANGE a user's click
  // would cause is sent by hand; without it the dialog would not switch pages.
  static void SelectTab(CRecordQueryDlg* q, int tab) {
    q->m_tabs.SetCurSel(tab);
    NMHDR header{q->m_tabs.m_hWnd, 1044, TCN_SELCHANGE};
    q->SendMessage(WM_NOTIFY, 1044, reinterpret_cast<LPARAM>(&header));
  }

  // What outlives the dialog. The query and tab of one run, passed to the next RunQuery, reopen
  // the dialog on the stored search.
  struct Run {
    INT_PTR result = 0;
    std::string picked;
    std::string query;
    int tab = 0;
  };
  // With the default empty query and tab 0 the dialog behaves as on its first opening.
  Run RunQuery(std::vector<Step> steps, const std::string& query = std::string(), int tab = 0) {
    // Has to exist before DoModal, which returns only after the steps have closed the dialog.
    ModalScript script(std::move(steps));
    CRecordQueryDlg dialog;
    dialog.m_sessionKey = "SES-1001";
    dialog.m_query = query;
    dialog.m_tab = tab;
    Run run;
    run.result = dialog.DoModal();
    // Catches a dialog that ended too early: if the double click on row -1 picked something, the
    // real double click after it would be left undone.
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
    // Stays empty after a cancel, or when IDOK came without a record.
    if (run.result == IDOK && dialog.m_picked) run.picked = dialog.m_picked->field[0];
    run.query = dialog.m_query;
    run.tab = dialog.m_tab;
    return run;
  }
};

TEST_F(RecordQueryTest, AKeywordSearchGoesToItsSecondPageAndAPickComesBackWithTheSearch) {
  CTime now = CTime::GetCurrentTime();
  Run first = RunQuery({
      WaitFor("第 1 页，共 3 页，共 18 条"),
      Do([&](CRecordQueryDlg* q) {
        // The first run: the keyword page, from 30 days back, the channels to choose from.
        EXPECT_TRUE(q->m_keywordPage->IsWindowVisible());
        EXPECT_FALSE(q->m_cascadePage->IsWindowVisible());
        EXPECT_EQ(static_cast<LPCTSTR>((now - CTimeSpan(30, 0, 0, 0)).Format(kPickDateFormat)),
                  Shown(q->m_keywordPage->m_fromDate, kPickDateFormat));
        EXPECT_EQ((std::vector<std::string>{"", "窗口", "网络", "电话"}), Entries(q->m_keywordPage->m_firstChoice));
        // 18 records on 3 pages make 6 rows a page; on page 1 there is a next page but no previous
        // one.
        EXPECT_EQ(6, q->m_results.GetItemCount());
        EXPECT_TRUE(q->m_nextPage.IsWindowEnabled());
        EXPECT_FALSE(q->m_prevPage.IsWindowEnabled());
        q->m_keywordPage->m_keyword.SetWindowText("旅行社");
        Click(q, kQuerySearchButton);
        // The click itself puts up this text and disables OK, before the reply is handled. The old
        // status is therefore gone, and the next WaitFor can't pass on it.
        EXPECT_EQ(kMsgSearching, Status(q));
        EXPECT_FALSE(q->GetDlgItem(IDOK)->IsWindowEnabled());
      }),
      WaitFor("第 1 页，共 2 页，共 9 条"),
      Do([](CRecordQueryDlg* q) { Click(q, 1018); }),
      WaitFor("第 2 页，共 2 页，共 9 条"),
      Do([](CRecordQueryDlg* q) {
        // 9 matches at 6 a page leave 3 for page 2. Row 2, R1001-18, is the one picked below.
        EXPECT_EQ((std::vector<std::string>{"R1001-14", "R1001-16", "R1001-18"}), Column(q->m_results, 0));
        EXPECT_EQ((std::vector<std::string>{"春天旅行社", "池座 6张", "待分配"}),
                  (std::vector<std::string>{static_cast<LPCTSTR>(q->m_results.GetItemText(2, 1)),
                                            static_cast<LPCTSTR>(q->m_results.GetItemText(2, 4)),
                                            static_cast<LPCTSTR>(q->m_results.GetItemText(2, 5))}));
        EXPECT_TRUE(q->m_prevPage.IsWindowEnabled());
        EXPECT_FALSE(q->m_nextPage.IsWindowEnabled());
        Snapshot(q->m_hWnd, "record-query-keyword.png");
        // A double click below the rows picks nothing.
        DoubleClickRow(q->m_results, -1);
      }),
      Do([](CRecordQueryDlg* q) { DoubleClickRow(q->m_results, 2); }),
  });
  EXPECT_EQ(IDOK, first.result);
  EXPECT_EQ("R1001-18", first.picked);
  EXPECT_EQ(0, first.tab);
  // The stored body keeps the page that was on show when the record was picked, here 2.
  EXPECT_NE(std::string::npos, first.query.find(kQueryKeyPage + std::string("2")));

  // Reopened: the same search, asked and shown as its first page, with its keyword and times.
  std::string from = first.query.substr(first.query.find(kQueryKeyFrom) + 6, 25);
  Run second = RunQuery({WaitFor("第 1 页，共 2 页，共 9 条"), Do([&](CRecordQueryDlg* q) {
                           // R1001-02 heads page 1; the stored page 2 would have begun with
                           // R1001-14.
                           EXPECT_EQ("R1001-02", Column(q->m_results, 0).front());
                           EXPECT_EQ("旅行社", WindowText(q->m_keywordPage->m_keyword));
                           // StoredValue cuts out the text between two keys, so the second
                           // argument must be the key that directly follows in the body: from, to,
                           // then code1.
                           EXPECT_EQ(CRecordQueryDlg::StoredValue(first.query, kQueryKeyFrom, kQueryKeyTo),
                                     static_cast<LPCTSTR>(q->m_keywordPage->FromTime()));
                           EXPECT_EQ(CRecordQueryDlg::StoredValue(first.query, kQueryKeyTo, kQueryKeyCode1),
                                     static_cast<LPCTSTR>(q->m_keywordPage->ToTime()));
                           EXPECT_TRUE(q->m_nextPage.IsWindowEnabled());
                           EXPECT_FALSE(q->m_prevPage.IsWindowEnabled());
                         }),
                         Cancel()},
                        first.query, first.tab);
  EXPECT_EQ(IDCANCEL, second.result);
  // Reopening may change the page number, 2 to 1, and nothing else: times worked out afresh would
  // make the bodies differ.
  EXPECT_EQ(CRecordQueryDlg::FirstPageOf(first.query), second.query);
  EXPECT_NE(std::string::npos, second.query.find(kQueryKeyPage + std::string("1")));
}

TEST_F(RecordQueryTest, ACascadeSearchComesBackWithItsThreeLevelsAndBothTexts) {
  Run first = RunQuery({
      WaitFor("第 1 页，共 3 页，共 18 条"),
      Do([](CRecordQueryDlg* q) {
        SelectTab(q, 1);
        EXPECT_TRUE(q->m_cascadePage->IsWindowVisible());
        // Each box below is filled by the reply to the choice above, hence a wait after each. The
        // item box already holds 5 entries by then, a blank and four categories, so its wait asks
        // for more than 5; the row's seats bring it to 19.
        Choose(q->m_cascadePage->m_level1, "池座");
      }),
      Until([](CRecordQueryDlg* q) { return q->m_cascadePage->m_level2.GetCount() > 0; }),
      Do([](CRecordQueryDlg* q) { Choose(q->m_cascadePage->m_level2, "左中区"); }),
      Until([](CRecordQueryDlg* q) { return q->m_cascadePage->m_level3.GetCount() > 0; }),
      Do([](CRecordQueryDlg* q) { Choose(q->m_cascadePage->m_level3, "6排"); }),
      Until([](CRecordQueryDlg* q) { return q->m_cascadePage->m_items.GetCount() > 5; }),
      Do([](CRecordQueryDlg* q) {
        // Together with the chosen row the two texts narrow the 18 records to one.
        q->m_cascadePage->m_text1.SetWindowText("旅行社");
        q->m_cascadePage->m_text2.SetWindowText("1380013");
        Click(q, kQuerySearchButton);
      }),
      WaitFor("第 1 页，共 1 页，共 1 条"),
      Do([](CRecordQueryDlg* q) { EXPECT_EQ((std::vector<std::string>{"R1001-02"}), Column(q->m_results, 0)); }),
      Cancel(),
  });
  // An assertion, because the second run reopens on this tab and its checks need the cascade page.
  ASSERT_EQ(1, first.tab);
  Run second = RunQuery({WaitFor("第 1 页，共 1 页，共 1 条"), Do([](CRecordQueryDlg* q) {
                           CQueryCascadePage& p = *q->m_cascadePage;
                           EXPECT_TRUE(p.IsWindowVisible());
                           EXPECT_FALSE(q->m_keywordPage->IsWindowVisible());
                           EXPECT_EQ("池座", Chosen(p.m_level1));
                           EXPECT_EQ("左中区", Chosen(p.m_level2));
                           EXPECT_EQ("6排", Chosen(p.m_level3));
                           EXPECT_TRUE(p.m_level2.IsWindowEnabled() && p.m_level3.IsWindowEnabled());
                           // No item was chosen in the first run, so the box is filled again but
                           // stays on its blank entry.
                           EXPECT_EQ("", Chosen(p.m_items));
                           EXPECT_EQ(19, p.m_items.GetCount());  // the row's seats of the section
                           EXPECT_EQ("区段", WindowText(*p.GetDlgItem(1056)));
                           EXPECT_EQ("排号", WindowText(*p.GetDlgItem(1057)));
                           EXPECT_EQ("座位", WindowText(*p.GetDlgItem(1073)));
                           EXPECT_EQ("旅行社", WindowText(p.m_text1));
                           EXPECT_EQ("1380013", WindowText(p.m_text2));
                           // The code behind the restored choice is back too, not just its text,
                           // so a new search could send it.
                           EXPECT_EQ("A01-S2-R6", p.Level3Code());
                           EXPECT_EQ((std::vector<std::string>{"R1001-02"}), Column(q->m_results, 0));
                           Snapshot(q->m_hWnd, "record-query-cascade.png");
                         }),
                         Cancel()},
                        first.query, first.tab);
  // The page was already 1, so the whole body must survive the round trip unchanged.
  EXPECT_EQ(first.query, second.query);
}

TEST_F(RecordQueryTest, AKeywordWithTheBodysOwnSeparatorsAndKeysGoesOutAndComesBackAsTyped) {
  // Left unescaped, the pieces &page=9, &from= and &keyword= would read as fields of the body; the
  // space and 旅 need escaping as well.
  const std::string keyword = "a&b=c&page=9&from=2001-01-01 00:00:00&keyword=x 旅";
  Run first = RunQuery({WaitFor("第 1 页，共 3 页，共 18 条"), Do([&](CRecordQueryDlg* q) {
                          q->m_keywordPage->m_keyword.SetWindowText(keyword.c_str());
                          Click(q, kQuerySearchButton);
                        }),
                        WaitFor("第 1 页，共 0 页，共 0 条"), Cancel()});
  std::string from = CRecordQueryDlg::StoredValue(first.query, kQueryKeyFrom, kQueryKeyTo);
  // Ten characters of date, a space and eight of time: the value ended at the next key.
  ASSERT_EQ(19u, from.size());
  Run second = RunQuery({WaitFor("第 1 页，共 0 页，共 0 条"), Do([&](CRecordQueryDlg* q) {
                           EXPECT_EQ(keyword, WindowText(q->m_keywordPage->m_keyword));
                           // The two pickers hold the date and the time separately;
                           // kQueryTimeFormat has to supply the space between them for the sum to
                           // match.
                           EXPECT_EQ(from, Shown(q->m_keywordPage->m_fromDate, "%Y-%m-%d") +
                                               Shown(q->m_keywordPage->m_fromTime, kQueryTimeFormat));
                         }),
                         Cancel()},
                        first.query);
  EXPECT_EQ(IDCANCEL, second.result);
}

TEST_F(RecordQueryTest, ASearchAskedForWhileTheFirstLoadIsSlowWaitsForIt) {
  // Set before the dialog opens, since opening it starts the first load.
  server_->DelayReplies(kQueryFirstLoadKeywordPath, 10000);
  Run run = RunQuery({
      Do([this](CRecordQueryDlg* q) {
        // No WaitFor comes first: it would wait for the load to end, and the search has to be
        // asked for while the load is still out.
        q->m_keywordPage->m_keyword.SetWindowText("旅行社");
        Click(q, kQuerySearchButton);
        EXPECT_EQ(kMsgSearching, Status(q));
        server_->DelayReplies(kQueryFirstLoadKeywordPath, 0);
      }),
      WaitFor("第 1 页，共 2 页，共 9 条"),
      Do([this](CRecordQueryDlg* q) {
        // The first load's lists came, and its results gave way to the search's.
        EXPECT_EQ(4, q->m_keywordPage->m_firstChoice.GetCount());
        // The lists come with the first load's reply, so it was used although a search was already
        // waiting; the blank entry makes the three channels 4.
        EXPECT_EQ(3u, q->m_lists.list1.size());
        EXPECT_EQ("R1001-02", Column(q->m_results, 0).front());
        // One request each: the load wasn't repeated, and the waiting search was neither dropped
        // nor sent twice.
        EXPECT_EQ(1u, server_->RequestCount(kQueryFirstLoadKeywordPath));
        EXPECT_EQ(1u, server_->RequestCount(kKeywordSearchPath));
      }),
      Cancel(),
  });
  EXPECT_EQ(IDCANCEL, run.result);
}

TEST_F(RecordQueryTest, AFailedExchangeSaysSoAndTheSearchCanBeTriedAgain) {
  // Stopped before the dialog opens, so the first load fails as well as the search clicked later.
  StopServer();
  Run run = RunQuery({
      Until([](CRecordQueryDlg* q) { return Status(q) == kStatusSearchFailed; }),
      Do([](CRecordQueryDlg* q) { Click(q, kQuerySearchButton); }),
      Until([](CRecordQueryDlg* q) {
        // The same text as after the failed load; the click replaces it at once, so seeing it
        // again with the button enabled means the second exchange has ended.
        return Status(q) == kStatusSearchFailed && q->GetDlgItem(kQuerySearchButton)->IsWindowEnabled();
      }),
      Do([](CRecordQueryDlg* q) {
        EXPECT_EQ(0, q->m_results.GetItemCount());
        EXPECT_FALSE(q->m_nextPage.IsWindowEnabled());
      }),
      Cancel(),
  });
  // One message for the load and one for the retry.
  EXPECT_EQ((std::vector<std::string>{kMsgSearchFailed, kMsgSearchFailed}), messages_);
}

// Each field is checked against its own range, so month 13, hour 24 and year 1899 are refused. Day
// 29 is in range even in February 2026, which has 28 days, and rolls over to March 1.
TEST(RecordQueryTimes, TextsThatReadAndTextsThatDoNot) {
  struct Case {
    const char* text;
    bool reads;
    const char* shown;
  } cases[] = {
      {"2026-12-01 08:05:09", true, "2026-12-01 08:05:09"},
      {"2026-02-29 00:00:00", true, "2026-03-01 00:00:00"},  // normalised as the C library does
      {"2026-12-01", false, ""},
      {"2026-13-01 00:00:00", false, ""},
      {"1899-12-31 23:59:59", false, ""},
      {"2026-12-01 24:00:00", false, ""},
      {"yesterday", false, ""},
      {"", false, ""},
  };
  for (const Case& c : cases) {
    // A marker value: a text that doesn't read must leave the caller's time at 1000.
    CTime time(1000);
    EXPECT_EQ(c.reads, CRecordQueryDlg::ParseDateTime(c.text, &time)) << c.text;
    if (c.reads) EXPECT_EQ(c.shown, std::string(time.Format("%Y-%m-%d %H:%M:%S"))) << c.text;
    else EXPECT_EQ(1000, time.GetTime()) << c.text;
  }
  // The whole number is replaced, 12 by 1, not just its first digit.
  EXPECT_EQ("session=S&page=1", CRecordQueryDlg::FirstPageOf("session=S&page=12"));
  // The value is cut at the next key first and unescaped after, so the %26 inside it doesn't end
  // it.
  EXPECT_EQ("a b&c", CRecordQueryDlg::StoredValue("x=1&keyword=a%20b%26c&from=", kQueryKeyText, kQueryKeyFrom));
  // Without the closing key the result is empty, not the rest of the body.
  EXPECT_EQ("", CRecordQueryDlg::StoredValue("x=1&keyword=abc", kQueryKeyText, kQueryKeyFrom));
}

}  // namespace
