// The session picker against the stand-in server, run modally and driven through its controls:
// the first page comes at once, searches by keyword and by dates, three pages, chained levels,
// a double click that picks, the criteria remembered per mode across a restart, remembered dates
// that do not read or are out of range, keywords that mean something to a form or to SQL, a
// search that fails, and a level change while a slow search is out.
#include <fstream>
#include <sstream>

#include "FoundationTexts.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "ShowSessionPickDlg.h"
#include "winlayer/Hooks.h"

namespace {

using Step = ModalScript::Step;

class SessionPickerTest : public SaleTestInstall {
 protected:
  static CShowSessionPickDlg* Picker(HWND modal) { return ModalScript::As<CShowSessionPickDlg>(modal); }

  static std::vector<std::string> Keys(CShowSessionPickDlg* picker) {
    std::vector<std::string> keys;
    for (int i = 0; i < picker->m_results.GetItemCount(); ++i)
      keys.push_back(static_cast<LPCTSTR>(picker->m_results.GetItemText(i, 0)));
    return keys;
  }
  static std::string Status(CShowSessionPickDlg* picker) { return WindowText(picker->m_status); }
  static std::string WindowText(const CWnd& window) {
    CString text;
    window.GetWindowText(text);
    return static_cast<LPCTSTR>(text);
  }
  static std::vector<std::string> Entries(const CComboBox& box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString text;
      box.GetLBText(i, text);
      entries.push_back(static_cast<LPCTSTR>(text));
    }
    return entries;
  }
  static std::string Chosen(const CComboBox& box) {
    int selection = box.GetCurSel();
    return selection < 0 ? std::string("<none>") : Entries(box)[selection];
  }
  static void Click(CDialog* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static void Choose(CDialog* dialog, CComboBox& box, const std::string& name) {
    std::vector<std::string> entries = Entries(box);
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i] == name) box.SetCurSel(static_cast<int>(i));
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box.m_hWnd));
  }
  static bool Idle(CShowSessionPickDlg* picker) { return picker->GetDlgItem(3)->IsWindowEnabled() != FALSE; }

  // Steps.
  static Step WaitForRows(size_t rows) {
    return [rows](HWND modal) {
      CShowSessionPickDlg* picker = Picker(modal);
      return picker && Idle(picker) && Keys(picker).size() == rows && !Status(picker).empty() &&
             Status(picker) != kMsgSearching;
    };
  }
  static Step Do(std::function<void(CShowSessionPickDlg*)> action) {
    return [action](HWND modal) {
      action(Picker(modal));
      return true;
    };
  }
  static Step Check(std::function<void(CShowSessionPickDlg*)> check) { return Do(check); }
  static Step Search(const std::string& keyword) {
    return Do([keyword](CShowSessionPickDlg* picker) {
      picker->m_keyword.SetWindowText(keyword.c_str());
      Click(picker, 3);
    });
  }
  static Step Cancel() {
    return [](HWND modal) {
      ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
      return true;
    };
  }

  // Runs a picker of the mode through the steps; its result and the session it picked.
  INT_PTR Run(int mode, std::vector<Step> steps, std::string* picked = nullptr, unsigned limitMs = 30000) {
    ModalScript script(std::move(steps), limitMs);
    CShowSessionPickDlg picker;
    picker.m_mode = mode;
    INT_PTR result = picker.DoModal();
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
    if (picked) *picked = picker.m_picked ? picker.m_picked->field[0] : std::string();
    return result;
  }

  std::string Settings() {
    std::ifstream in(SettingsFile());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static std::string Today(int days = 0) {
    return static_cast<LPCTSTR>((CTime::GetCurrentTime() + CTimeSpan(days, 0, 0, 0)).Format(kPickDateFormat));
  }
  static std::string Shown(CDateTimeCtrl& picker) {
    CTime time;
    picker.GetTime(time);
    return static_cast<LPCTSTR>(time.Format(kPickDateFormat));
  }
};

TEST_F(SessionPickerTest, FindsPagesChainsAndPicksSessions) {
  std::string day;  // SES-1001's date, read from its row's hidden column
  std::string picked;
  INT_PTR result = Run(0, {
      // The first page comes with the dialog: four rows of three pages, only the next page open.
      WaitForRows(4),
      Check([](CShowSessionPickDlg* p) {
        EXPECT_EQ("SES-1001", Keys(p).front());
        EXPECT_EQ("第 1 页，共 3 页，共 12 条", Status(p));
        EXPECT_TRUE(p->m_nextPage.IsWindowEnabled());
        EXPECT_FALSE(p->m_prevPage.IsWindowEnabled());
        EXPECT_EQ(0, p->m_results.GetColumnWidth(3));
        EXPECT_EQ(210, p->m_results.GetColumnWidth(2));
        EXPECT_EQ((std::vector<std::string>{"", "舞蹈", "戏剧", "音乐"}), Entries(p->m_level1));
        EXPECT_EQ(7u, Entries(p->m_level2).size());  // every show
        EXPECT_EQ(Today(), Shown(p->m_dateFrom));
        EXPECT_EQ(Today(365), Shown(p->m_dateTo));
        // OK without a chosen row does nothing.
        p->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(::IsWindowVisible(p->m_hWnd));
        Snapshot(p->m_hWnd, "session-picker.png");
      }),
      Do([](CShowSessionPickDlg* p) { Click(p, 1018); }),
      Check([](CShowSessionPickDlg* p) {
        // While the page is out, no second page move.
        EXPECT_FALSE(p->m_nextPage.IsWindowEnabled());
        EXPECT_FALSE(p->GetDlgItem(IDOK)->IsWindowEnabled());
        Click(p, 1018);
        EXPECT_EQ(1, p->m_page);
      }),
      WaitForRows(4),
      Check([](CShowSessionPickDlg* p) {
        EXPECT_EQ("第 2 页，共 3 页，共 12 条", Status(p));
        EXPECT_TRUE(p->m_nextPage.IsWindowEnabled() && p->m_prevPage.IsWindowEnabled());
      }),
      Do([](CShowSessionPickDlg* p) { Click(p, 1018); }),
      WaitForRows(4),
      Check([](CShowSessionPickDlg* p) {
        EXPECT_EQ(2, p->m_page);
        EXPECT_FALSE(p->m_nextPage.IsWindowEnabled());
        EXPECT_TRUE(p->m_prevPage.IsWindowEnabled());
        Click(p, 1018);  // past the last page: nothing
        EXPECT_EQ(2, p->m_page);
        EXPECT_EQ("第 3 页，共 3 页，共 12 条", Status(p));
      }),
      // By keyword, as typed.
      Search("天鹅湖"),
      WaitForRows(2),
      Check([&day](CShowSessionPickDlg* p) {
        EXPECT_EQ((std::vector<std::string>{"SES-1001", "SES-1003"}), Keys(p));
        EXPECT_EQ("天鹅湖", std::string(p->m_results.GetItemText(0, 1)));
        EXPECT_EQ("大剧院", std::string(p->m_results.GetItemText(0, 2)));
        day = static_cast<LPCTSTR>(p->m_results.GetItemText(0, 3));
        EXPECT_EQ(0, p->m_page);
      }),
      // By dates: that one day.
      Do([&day](CShowSessionPickDlg* p) {
        int y = 0, m = 0, d = 0;
        std::sscanf(day.c_str(), "%d-%d-%d", &y, &m, &d);
        CTime date(y, m, d, 1, 1, 1);
        p->m_dateFrom.SetTime(date);
        p->m_dateTo.SetTime(date);
        p->m_keyword.SetWindowText("");
        Click(p, 3);
      }),
      WaitForRows(1),
      Check([](CShowSessionPickDlg* p) { EXPECT_EQ(std::vector<std::string>{"SES-1001"}, Keys(p)); }),
      // A first-level change refills the second level; a second-level change the third.
      Do([](CShowSessionPickDlg* p) { Choose(p, p->m_level1, "戏剧"); }),
      [](HWND modal) { return Entries(Picker(modal)->m_level2).size() == 3; },
      Check([](CShowSessionPickDlg* p) {
        EXPECT_EQ((std::vector<std::string>{"", "雷雨", "茶馆"}), Entries(p->m_level2));
        EXPECT_EQ("", Chosen(p->m_level2));
      }),
      Do([](CShowSessionPickDlg* p) { Choose(p, p->m_level2, "雷雨"); }),
      [](HWND modal) { return Entries(Picker(modal)->m_level3) == std::vector<std::string>{"", "小剧场"}; },
      // A double click on a row picks its session.
      Do([](CShowSessionPickDlg* p) {
        CTime low(2000, 1, 1, 0, 0, 0);
        p->m_dateFrom.SetTime(low);
        p->m_dateTo.SetTime(CTime::GetCurrentTime() + CTimeSpan(400, 0, 0, 0));
        Choose(p, p->m_level3, "小剧场");
        Click(p, 3);
      }),
      WaitForRows(2),
      Do([](CShowSessionPickDlg* p) {
        EXPECT_EQ((std::vector<std::string>{"SES-2001", "SES-2003"}), Keys(p));
        RECT row{LVIR_BOUNDS, 0, 0, 0};
        p->m_results.GetItemRect(1, &row, LVIR_BOUNDS);
        HWND list = p->m_results.m_hWnd;
        ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, (row.top + row.bottom) / 2));
        ::SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(300, (row.top + row.bottom) / 2));
        ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, (row.top + row.bottom) / 2));
      }),
  }, &picked);
  EXPECT_EQ(IDOK, result);
  EXPECT_EQ("SES-2003", picked);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(SessionPickerTest, CriteriaSurviveARestartAndEachModeKeepsItsOwn) {
  Run(0, {WaitForRows(4), Do([](CShowSessionPickDlg* p) {
            Choose(p, p->m_level1, "音乐");
            Choose(p, p->m_kind, "预售");
          }),
          [](HWND modal) { return Entries(Picker(modal)->m_level2).size() == 3; },
          Do([](CShowSessionPickDlg* p) { Choose(p, p->m_level2, "新年音乐会"); }),
          [](HWND modal) { return Entries(Picker(modal)->m_level3).size() == 2; }, Search("音乐会"), WaitForRows(2),
          Cancel()});
  std::string settings = Settings();
  EXPECT_NE(std::string::npos, settings.find("[" + std::string(kPickSectionSale) + "]"));
  EXPECT_NE(std::string::npos, settings.find(std::string(kPickKeyKeyword) + "=音乐会"));
  EXPECT_NE(std::string::npos, settings.find(std::string(kPickKeyLevel1) + "=G3"));
  EXPECT_NE(std::string::npos, settings.find(std::string(kPickKeyLevel2) + "=S301"));
  EXPECT_NE(std::string::npos, settings.find(std::string(kPickKeyKind) + "=K2"));
  EXPECT_EQ(std::string::npos, settings.find(kPickSectionAssign));

  // The server and the client start again: the first request carries what was remembered.
  StopServer();
  StartServer();
  Run(0, {WaitForRows(2), Check([](CShowSessionPickDlg* p) {
            EXPECT_EQ((std::vector<std::string>{"SES-3001", "SES-3002"}), Keys(p));
            EXPECT_EQ("音乐会", WindowText(p->m_keyword));
            EXPECT_EQ("音乐", Chosen(p->m_level1));
            EXPECT_EQ("新年音乐会", Chosen(p->m_level2));
            EXPECT_EQ("预售", Chosen(p->m_kind));
            EXPECT_EQ((std::vector<std::string>{"", "新年音乐会", "钢琴独奏会"}), Entries(p->m_level2));
          }),
          Cancel()});
  // Mode 1 has a section of its own, so it starts from nothing.
  Run(1, {WaitForRows(4), Check([](CShowSessionPickDlg* p) {
            EXPECT_EQ("", WindowText(p->m_keyword));
            EXPECT_EQ("", Chosen(p->m_level1));
          }),
          Search("茶馆"), WaitForRows(2), Cancel()});
  settings = Settings();
  EXPECT_NE(std::string::npos, settings.find("[" + std::string(kPickSectionAssign) + "]"));
  EXPECT_NE(std::string::npos, settings.find(std::string(kPickKeyKeyword) + "=茶馆"));
  EXPECT_NE(std::string::npos, settings.find(std::string(kPickKeyKeyword) + "=音乐会"));
}

TEST_F(SessionPickerTest, RememberedDatesThatDoNotReadOrAreOutOfRangeLeaveTheDefaults) {
  struct Case {
    const char* from;
    const char* to;
    std::string shownFrom, shownTo;
    size_t messages;
  };
  const Case cases[] = {
      {"2026-12-24", "2027-01-31", "2026-12-24", "2027-01-31", 0},
      {"garbage", "", Today(), Today(365), 0},           // does not read: as if missing
      {"1899-12-31", "2027-13-01", Today(), Today(365), 2},  // out of range: told, then the defaults
      {"2026-02-30", "2026-00-10", "2026-03-02", Today(365), 1},  // mktime takes the 30th of February
      {"20260-01-01", "-5-1-1", Today(), Today(365), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::ofstream(SettingsFile()) << "[" << kPickSectionSale << "]\n" << kPickKeyDateFrom << "=" << c.from << "\n"
                                  << kPickKeyDateTo << "=" << c.to << "\n";
    messages_.clear();
    // The first request still goes out: its rows come.
    Run(0, {[](HWND modal) { return Idle(Picker(modal)) && !Status(Picker(modal)).empty(); },
            Check([&c](CShowSessionPickDlg* p) {
              EXPECT_EQ(c.shownFrom, Shown(p->m_dateFrom));
              EXPECT_EQ(c.shownTo, Shown(p->m_dateTo));
            }),
            Cancel()});
    EXPECT_EQ(c.messages, messages_.size());
    if (!messages_.empty()) {
      EXPECT_EQ(kMsgStoredDateInvalid, messages_.front());
    }
  }
  // The parse on its own.
  CTime time;
  EXPECT_EQ(CShowSessionPickDlg::StoredDate::Valid, CShowSessionPickDlg::ParseStoredDate("2026-12-24", &time));
  EXPECT_EQ("2026-12-24 01:01:01", std::string(time.Format("%Y-%m-%d %H:%M:%S")));
  EXPECT_EQ(CShowSessionPickDlg::StoredDate::Missing, CShowSessionPickDlg::ParseStoredDate("2026/12/24", &time));
  EXPECT_EQ(CShowSessionPickDlg::StoredDate::OutOfRange, CShowSessionPickDlg::ParseStoredDate("2026-12-32", &time));
}

TEST_F(SessionPickerTest, KeywordsAreSearchedLiterallyAndAFailedSearchSaysSo) {
  Run(0, {WaitForRows(4),
          // Unencoded, "&level1=G3" would add a first-level code and find the four concerts.
          Search("&level1=G3"), [](HWND modal) { return Idle(Picker(modal)); },
          Check([](CShowSessionPickDlg* p) { EXPECT_TRUE(Keys(p).empty()); }),
          Search("天鹅湖' OR '1'='1"), [](HWND modal) { return Idle(Picker(modal)); },
          Check([](CShowSessionPickDlg* p) { EXPECT_TRUE(Keys(p).empty()); }),
          Search("100%_天鹅湖"), [](HWND modal) { return Idle(Picker(modal)); },
          Check([](CShowSessionPickDlg* p) { EXPECT_TRUE(Keys(p).empty()); }),
          Search("天鹅湖"), WaitForRows(2), Cancel()});
  EXPECT_EQ((std::vector<std::string>(3, kMsgNoSessions)), messages_);
  EXPECT_NE(std::string::npos, Settings().find(std::string(kPickKeyKeyword) + "=天鹅湖"));

  // A search whose exchange fails is not "nothing found" (the remembered keyword gives two rows).
  messages_.clear();
  Run(0, {WaitForRows(2), Do([this](CShowSessionPickDlg* p) {
            StopServer();
            Click(p, 3);
          }),
          [](HWND modal) { return Idle(Picker(modal)); },
          Check([](CShowSessionPickDlg* p) {
            EXPECT_EQ(kStatusSearchFailed, Status(p));
            EXPECT_EQ(0, p->m_page);
            EXPECT_FALSE(p->m_nextPage.IsWindowEnabled());
            EXPECT_FALSE(p->m_prevPage.IsWindowEnabled());
            EXPECT_TRUE(p->GetDlgItem(IDOK)->IsWindowEnabled());
          }),
          Cancel()});
  EXPECT_EQ(std::vector<std::string>{kMsgSearchFailed}, messages_);
}

TEST_F(SessionPickerTest, ALevelChangeDuringASlowSearchLosesNoResults) {
  Run(0, {WaitForRows(4), Do([this](CShowSessionPickDlg* p) {
            server_->DelayReplies(kPickPathSale, 60000);
            p->m_keyword.SetWindowText("茶馆");
            Click(p, 3);
            // The search is held on the server: the level is chosen while it is out.
            EXPECT_FALSE(Idle(p));
            Choose(p, p->m_level1, "舞蹈");
            EXPECT_EQ(kMsgSearching, Status(p));
            server_->DelayReplies(kPickPathSale, 0);
          }),
          // Both answers come: the search's rows and the second level's list.
          [](HWND modal) {
            CShowSessionPickDlg* p = Picker(modal);
            return Idle(p) && Keys(p).size() == 2 && Entries(p->m_level2).size() == 3;
          },
          Check([](CShowSessionPickDlg* p) {
            EXPECT_EQ((std::vector<std::string>{"SES-2002", "SES-2004"}), Keys(p));
            EXPECT_EQ((std::vector<std::string>{"", "天鹅湖", "胡桃夹子"}), Entries(p->m_level2));
          }),
          Cancel()});
  EXPECT_TRUE(messages_.empty());
}

}  // namespace
