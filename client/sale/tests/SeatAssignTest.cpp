// The seat-assignment pane against the stand-in server, hosted as the main view hosts it: a
// record of the boxes takes 3 tickets of a category through its quantity panel and the
// confirmation, and the server's quantity left drops by 3; bad input of every kind is told and
// gives nothing; replies the server is told to hold come back after a reload, a cancel or a
// failure without being lost or taken for another's; pictures of both modes and the
// confirmation.
#include <algorithm>

#include "AssignConfirmDlg.h"
#include "AssignData.h"
#include "AssignProtocol.h"
#include "DemoHalls.h"
#include "DialogDriving.h"
#include "FoundationTexts.h"
#include "MapData.h"
#include "RecordListPanel.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "ScrollHostDlg.h"
#include "SeatAssignDlg.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9722;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

using Step = ModalScript::Step;

CShowSession Session() {
  CShowSession s;
  s.field[0] = "SES-1001";
  s.field[1] = "天鹅湖";
  s.field[2] = "大剧院";
  s.field[4] = "周四";
  s.field[9] = "3";
  return s;
}

// A record as the record query hands it over: key, session, buyer and the check flag.
CQueryRecord Record(const std::string& key, bool check) {
  CQueryRecord r;
  r.field[0] = key;
  r.field[1] = "SES-1001";
  r.field[2] = "测试";
  r.field[8] = check ? kSeatStateTaken : kSeatStateFree;
  return r;
}

class SeatAssignTest : public SaleTestInstall {
 protected:
  void SetUp() override {
    SaleTestInstall::SetUp();
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    pane_ = new CSeatAssignDlg;
    host_ = new CScrollHostDlg;
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, pane_, host_));
    host_->MoveWindow(0, 0, 1400, 860);
    host_->ShowWindow(SW_SHOW);
    pane_->FitToParent();
    pane_->m_session = Session();
  }
  void TearDown() override {
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    SaleTestInstall::TearDown();
  }
  // Loads a record's map and waits until both the map and the seat status are in.
  bool Load(const CQueryRecord& record) {
    pane_->m_record = record;
    pane_->m_codePairs.clear();  // refilled by the seat status, which Settled waits for
    pane_->Reload();
    return Settled();
  }
  bool Settled() {
    return winlayer::PumpUntil(
        [&] { return !pane_->RequestOut() && !pane_->m_codePairs.empty() && pane_->GetDlgItem(IDC_ASSIGN_RELOAD)->IsWindowEnabled(); },
        60000);
  }
  // The centre of seat cell (row, column) in the grid window: the cells start below the banner.
  POINT CellCentre(int row, int column) {
    long size = 0;
    static const BYTE kOneLong[] = VTS_I4;
    pane_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    std::string head = kBannerHead;
    long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
    return POINT{static_cast<LONG>((column - 1) * size + size / 2), static_cast<LONG>(top + (row - 1) * size + size / 2)};
  }
  std::string State(int row, int column) {
    return static_cast<LPCTSTR>(pane_->m_grid.GetCell(row, column).GetAttribute(kSeatAttrState));
  }
  // The first run of n free seats side by side in a row.
  std::pair<int, int> FreeRun(int n, int fromRow = 1) {
    for (int r = fromRow; r <= 46; ++r) {
      int run = 0;
      for (int c = 1; c <= 72; ++c) {
        CGridCell cell = pane_->m_grid.GetCell(r, c);
        bool free = std::string(cell.GetAttribute(kCellAttrKind)) == kFlagOn && State(r, c) == kFlagOff;
        run = free ? run + 1 : 0;
        if (run == n) return {r, c - n + 1};
      }
    }
    return {0, 0};
  }
  void Drag(int row, int fromColumn, int toColumn) {
    POINT a = CellCentre(row, fromColumn), b = CellCentre(row, toColumn);
    ClickAt(GridWindowOf(pane_->m_grid), a.x, a.y, b.x, b.y);
  }
  int Assigned(const std::string& record) {
    standin::AssignData data(server_->Database());
    return data.AssignedCount(record);
  }
  int BoxesLeft(const std::string& categoryKey) {
    const standin::DemoHall* hall = standin::FindDemoHall("H01");
    const standin::DemoArea* boxes = hall ? standin::FindDemoArea(*hall, "A03") : nullptr;
    if (!boxes) return -1;
    standin::MapData map(server_->Database());
    return map.Available("SES-1001", *boxes, categoryKey);
  }
  size_t Sent(const char* path) { return server_->RequestCount(path); }
  static CAssignConfirmDlg* Confirmation(HWND modal) { return ModalScript::As<CAssignConfirmDlg>(modal); }
  CEdit* QuantityEdit(size_t i) { return pane_->m_quantityPanel->m_edits.at(i); }

  CDialog parent_{kParentTemplate};
  CSeatAssignDlg* pane_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

TEST_F(SeatAssignTest, ABoxesRecordTakesThreeTicketsOfOneCategoryThroughThePanelAndTheConfirmation) {
  ASSERT_TRUE(Load(Record("R1001-03", false)));
  // Quantity mode: the panel over the pane, the map's controls hidden.
  ASSERT_TRUE(pane_->m_quantityPanel);
  EXPECT_TRUE(pane_->m_quantityPanel->IsWindowVisible());
  EXPECT_FALSE(pane_->m_grid.IsWindowVisible());
  EXPECT_FALSE(pane_->GetDlgItem(IDC_ASSIGN_BUTTON)->IsWindowVisible());
  EXPECT_EQ(kFlagOff, pane_->m_area.field[2]);
  const size_t categories = pane_->m_mapModel.legendList.size();
  ASSERT_EQ(4u, categories);
  ASSERT_EQ(categories, pane_->m_quantityPanel->m_edits.size());
  const std::string key = pane_->m_mapModel.legendList.front().field[1];
  const int before = BoxesLeft(key);
  ASSERT_GE(before, 3);
  EXPECT_EQ(std::to_string(before), pane_->m_mapModel.legendList.front().field[6]);
  QuantityEdit(0)->SetWindowText("3");
  // A second seat status while typing keeps what was typed.
  pane_->m_codePairs.clear();
  pane_->SwitchMode();
  ASSERT_TRUE(Settled());
  EXPECT_EQ("3", WindowText(*QuantityEdit(0)));
  ASSERT_TRUE(winlayer::PaintWindowNow(parent_.m_hWnd));
  Snapshot(parent_.m_hWnd, "assign-quantity-mode.png");

  bool detailOpened = false;
  ModalScript script({
      [&](HWND modal) {
        CAssignConfirmDlg* c = Confirmation(modal);
        if (!c) return false;
        EXPECT_EQ(1, c->m_recordList.m_quantityMode);
        EXPECT_EQ(1, c->m_recordList.m_list.GetItemCount());  // one row: the category and its 3
        // A double click on the ticket row opens no seat detail.
        c->m_recordList.m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        DoubleClickRow(c->m_recordList.m_list, 0);
        return true;
      },
      [&](HWND modal) {
        if (!Confirmation(modal)) detailOpened = true;
        Snapshot(modal, "assign-confirmation-quantity.png");
        Click(CWnd::FromHandle(modal), IDOK);
        return true;
      },
  });
  Click(pane_->m_quantityPanel.get(), IDC_ASSIGN_BUTTON);
  EXPECT_TRUE(script.Finished());
  EXPECT_FALSE(detailOpened);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Assigned("R1001-03") == 3; }, 60000));
  EXPECT_EQ(before - 3, BoxesLeft(key));
  ASSERT_TRUE(Settled());
  // The reload shows what is left.
  EXPECT_EQ(std::to_string(before - 3), pane_->m_mapModel.legendList.front().field[6]);
  ASSERT_FALSE(messages_.empty());
  EXPECT_NE(std::string::npos, messages_.back().find(kSuccessMarker)) << messages_.back();
}

// The check of a flagged record sends the category of each quantity it sends: a lone 2 typed for
// the second category is checked against that category, and given.
TEST_F(SeatAssignTest, AFlaggedBoxesRecordIsCheckedForTheCategoryOfEachQuantity) {
  ASSERT_TRUE(Load(Record("R1001-06", true)));
  ASSERT_EQ(4u, pane_->m_quantityPanel->m_edits.size());
  const std::string key = std::next(pane_->m_mapModel.legendList.begin())->field[1];
  const int before = BoxesLeft(key);
  ASSERT_GE(before, 2);
  QuantityEdit(1)->SetWindowText("2");
  ModalScript script({[&](HWND modal) {
    CAssignConfirmDlg* c = Confirmation(modal);
    if (!c) return false;
    Click(c, IDOK);
    return true;
  }});
  Click(pane_->m_quantityPanel.get(), IDC_ASSIGN_BUTTON);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return script.Finished() && Assigned("R1001-06") == 2; }, 60000));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(kMsgCheckAsk, messages_.at(0));
  EXPECT_EQ(before - 2, BoxesLeft(key));
  EXPECT_EQ(1u, Sent(kAssignCheckQuantitiesPath));
}

// Each case: what the operator does; none of them assigns anything, each is told.
TEST_F(SeatAssignTest, BadInputIsToldAndAssignsNothing) {
  struct Case {
    const char* name;
    const char* record;
    bool check;
    std::function<void()> act;
    std::string message;  // empty: the text is the framework's own
  };
  size_t confirmations = 0;
  std::vector<Case> cases = {
      {"1001 seats", "R1001-01", false,
       [&] {
         POINT a = CellCentre(1, 1), b = CellCentre(46, 72);
         ClickAt(GridWindowOf(pane_->m_grid), a.x, a.y, b.x, b.y);
         EXPECT_TRUE(pane_->m_selection.empty());
         EXPECT_FALSE(pane_->m_assign.IsWindowEnabled());
         pane_->OnAssign();
       },
       kMsgTooManySeats},
      {"a quantity typed +1", "R1001-03", false,
       [&] {
         QuantityEdit(0)->SetWindowText("+1");
         Click(pane_->m_quantityPanel.get(), IDC_ASSIGN_BUTTON);
       },
       kMsgQuantityDigits},
      {"a quantity over the available", "R1001-03", false,
       [&] {
         QuantityEdit(1)->SetWindowText("9999");
         Click(pane_->m_quantityPanel.get(), IDC_ASSIGN_BUTTON);
       },
       ""},
      {"all quantities empty", "R1001-03", false, [&] { Click(pane_->m_quantityPanel.get(), IDC_ASSIGN_BUTTON); },
       kMsgNoQuantity},
      {"an empty choice", "R1001-01", false,
       [&] {
         pane_->m_codePairs.clear();
         std::pair<int, int> run = FreeRun(2);
         Drag(run.first, run.second, run.second + 1);
         ModalScript script({
             [&](HWND modal) {
               CAssignConfirmDlg* c = Confirmation(modal);
               if (!c) return false;
               ++confirmations;
               EXPECT_EQ(0, c->m_choice.GetCount());
               Click(c, IDOK);
               EXPECT_TRUE(::IsWindowVisible(modal));  // still open
               ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
               return true;
             },
         });
         Click(pane_, IDC_ASSIGN_BUTTON);
         EXPECT_TRUE(script.Finished());
       },
       kMsgChooseValue},
      {"a refused pre-check", "R1001-02", true,
       [&] {
         std::pair<int, int> run = FreeRun(3);
         Drag(run.first, run.second, run.second + 2);
         ASSERT_EQ(3u, pane_->m_selection.size());
         // Sold meanwhile at another window.
         Sql("INSERT INTO sale_seats VALUES('SES-1001', 'A01', " + std::to_string(run.first) + ", " +
             std::to_string(run.second + 1) + ", '1')");
         Click(pane_, IDC_ASSIGN_BUTTON);
         EXPECT_TRUE(winlayer::PumpUntil([&] { return !pane_->RequestOut(); }, 60000));
       },
       kMsgCheckRefused},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.clear();
    ASSERT_TRUE(Load(Record(c.record, c.check)));
    c.act();
    winlayer::PumpPending();
    ASSERT_FALSE(messages_.empty());
    if (!c.message.empty()) EXPECT_NE(messages_.end(), std::find(messages_.begin(), messages_.end(), c.message));
    EXPECT_EQ(0, Assigned(c.record));
  }
  EXPECT_EQ(1u, confirmations);
  EXPECT_EQ(0u, Sent(kAssignSeatsPath) + Sent(kAssignQuantitiesPath));
  EXPECT_EQ(1u, Sent(kAssignCheckSeatsPath));
}

TEST_F(SeatAssignTest, AFlaggedRecordIsCheckedAndConfirmedAndTheSeatsComeBackTaken) {
  ASSERT_TRUE(Load(Record("R1001-02", true)));
  EXPECT_TRUE(pane_->m_grid.IsWindowVisible());
  EXPECT_EQ(47, GridCall(pane_->m_grid, 51));
  EXPECT_EQ("池座", GridText(pane_->m_grid, 903));
  std::pair<int, int> run = FreeRun(5, 10);
  ASSERT_GT(run.first, 0);
  Drag(run.first, run.second + 4, run.second);  // right to left: listed by column all the same
  ASSERT_EQ(5u, pane_->m_selection.size());
  EXPECT_TRUE(pane_->m_assign.IsWindowEnabled());
  EXPECT_EQ(run.second, pane_->m_selection.front().column);
  EXPECT_EQ(kSeatStateFree, pane_->m_selection.front().field8);
  EXPECT_FALSE(pane_->m_selection.front().field6.empty());  // the category's name from the legend
  ASSERT_TRUE(winlayer::PaintWindowNow(parent_.m_hWnd));
  Snapshot(parent_.m_hWnd, "assign-seat-mode.png");

  std::string firstChoice = pane_->m_codePairs.front().second;
  ModalScript script({[&](HWND modal) {
    CAssignConfirmDlg* c = Confirmation(modal);
    if (!c) return false;
    EXPECT_EQ(firstChoice, Chosen(c->m_choice));
    EXPECT_EQ(5, c->m_recordList.m_list.GetItemCount());
    EXPECT_EQ(kConfirmLabel1075 + std::string("测试"), WindowText(*c->GetDlgItem(1075)));
    // Collapsed and expanded, the buttons stay 10 pixels under the panel.
    for (int i = 0; i < 2; ++i) {
      c->m_panel.OnHeaderClick(CPoint(65, 10));
      CRect panel, ok;
      c->m_panel.GetWindowRect(&panel);
      c->m_ok.GetWindowRect(&ok);
      EXPECT_EQ(panel.bottom + 10, ok.top);
    }
    Snapshot(modal, "assign-confirmation.png");
    Click(c, IDOK);
    return true;
  }});
  Click(pane_, IDC_ASSIGN_BUTTON);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return script.Finished() && Assigned("R1001-02") == 5; }, 60000));
  ASSERT_TRUE(Settled());
  EXPECT_EQ(kMsgCheckAsk, messages_.at(0));
  EXPECT_TRUE(pane_->m_selection.empty());
  for (int c = run.second; c < run.second + 5; ++c) EXPECT_NE(kFlagOff, State(run.first, c)) << c;
}

TEST_F(SeatAssignTest, AThousandSeatsAreKeptAndOneMoreIsRefused) {
  ASSERT_TRUE(Load(Record("R1001-01", false)));
  // Seats in rows 1..r and columns 1..c, to find a block of exactly 1000 and one of 1001.
  std::vector<std::vector<int>> sum(47, std::vector<int>(73, 0));
  for (int r = 1; r <= 46; ++r)
    for (int c = 1; c <= 72; ++c)
      sum[r][c] = sum[r - 1][c] + sum[r][c - 1] - sum[r - 1][c - 1] +
                  (std::string(pane_->m_grid.GetCell(r, c).GetAttribute(kCellAttrKind)) == kFlagOn);
  auto block = [&](int count) {
    for (int t = 1; t <= 46; ++t)
      for (int b = t; b <= 46; ++b)
        for (int l = 1; l <= 72; ++l)
          for (int r = l; r <= 72; ++r)
            if (sum[b][r] - sum[t - 1][r] - sum[b][l - 1] + sum[t - 1][l - 1] == count) return std::vector<int>{t, l, b, r};
    return std::vector<int>();
  };
  for (int count : {1000, 1001}) {
    std::vector<int> at = block(count);
    ASSERT_EQ(4u, at.size()) << count;
    POINT a = CellCentre(at[0], at[1]), b = CellCentre(at[2], at[3]);
    ClickAt(GridWindowOf(pane_->m_grid), a.x, a.y, b.x, b.y);
    EXPECT_EQ(count == 1000 ? 1000u : 0u, pane_->m_selection.size());
    EXPECT_EQ(count == 1000, pane_->m_assign.IsWindowEnabled() != FALSE);
  }
  EXPECT_EQ((std::vector<std::string>{kMsgTooManySeats}), messages_);
}

// Replies held by the server: a reload while a pre-check or an assignment is out, a cancelled
// map load, a failed one.
TEST_F(SeatAssignTest, HeldRepliesAreNeitherLostNorTakenForAnothers) {
  ASSERT_TRUE(Load(Record("R1001-02", true)));
  std::pair<int, int> run = FreeRun(2, 12);
  Drag(run.first, run.second, run.second + 1);
  ASSERT_EQ(2u, pane_->m_selection.size());
  // A reload while the pre-check is out: its answer asks nothing of a selection that is gone.
  server_->DelayReplies(kAssignCheckSeatsPath, 800);
  Click(pane_, IDC_ASSIGN_BUTTON);
  pane_->Reload();
  server_->DelayReplies(kAssignCheckSeatsPath, 0);
  ASSERT_TRUE(Settled());
  EXPECT_EQ(1u, Sent(kAssignCheckSeatsPath));
  EXPECT_TRUE(messages_.empty()) << messages_.front();
  EXPECT_EQ(47, GridCall(pane_->m_grid, 51));

  // A reload while the assignment is out: its answer is still told and the map shows it.
  Drag(run.first, run.second, run.second + 1);
  ASSERT_EQ(2u, pane_->m_selection.size());
  server_->DelayReplies(kAssignSeatsPath, 800);
  messageAnswer_ = IDOK;
  ModalScript script({[&](HWND modal) {
    CAssignConfirmDlg* c = Confirmation(modal);
    if (!c) return false;
    Click(c, IDOK);
    return true;
  }});
  Click(pane_, IDC_ASSIGN_BUTTON);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return script.Finished() && pane_->RequestOut(); }, 60000));
  pane_->Reload();
  server_->DelayReplies(kAssignSeatsPath, 0);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Assigned("R1001-02") == 2 && !pane_->RequestOut(); }, 60000));
  ASSERT_TRUE(Settled());
  ASSERT_EQ(2u, messages_.size()) << messages_.front();
  EXPECT_EQ(kMsgCheckAsk, messages_[0]);
  EXPECT_NE(std::string::npos, messages_[1].find(kSuccessMarker)) << messages_[1];
  EXPECT_NE(kFlagOff, State(run.first, run.second));

  // A map load cancelled: the commands it held come back.
  server_->DelayReplies(kAssignMapPath, 3000);
  size_t loads = Sent(kAssignMapPath);
  pane_->Reload();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Sent(kAssignMapPath) > loads; }, 60000));  // under way
  EXPECT_FALSE(pane_->GetDlgItem(IDC_ASSIGN_RELOAD)->IsWindowEnabled());
  EXPECT_FALSE(pane_->m_pickRecord.IsWindowEnabled());
  pane_->m_mapClient.Cancel();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return !pane_->MapLoading(); }, 60000));
  server_->DelayReplies(kAssignMapPath, 0);
  for (int id : {IDC_ASSIGN_PICK_SESSION, IDC_ASSIGN_PICK_RECORD, IDC_ASSIGN_RELOAD, IDC_ASSIGN_CLEAR})
    EXPECT_TRUE(pane_->GetDlgItem(id)->IsWindowEnabled()) << id;

  // No server: the map that did not come is told, not shown empty.
  messages_.clear();
  StopServer();
  pane_->Reload();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return !pane_->MapLoading(); }, 60000));
  ASSERT_EQ(1u, messages_.size());
  EXPECT_EQ(kMsgMapNotLoaded, messages_[0]);
  EXPECT_EQ(47, GridCall(pane_->m_grid, 51));
  EXPECT_TRUE(pane_->GetDlgItem(IDC_ASSIGN_RELOAD)->IsWindowEnabled());
}

TEST_F(SeatAssignTest, TheBodiesSendWhatTheOperatorTyped) {
  ASSERT_TRUE(Load(Record("R1001-03", false)));
  std::vector<std::string> keys;
  for (const LegendRecord& r : pane_->m_mapModel.legendList) keys.push_back(r.field[1]);
  ASSERT_EQ(4u, keys.size());
  // An empty first quantity followed by 2: the check sends the lone 2 with its own category.
  pane_->m_quantityTexts = {"", "2", "", ""};
  EXPECT_EQ(kKeyCategoryList + keys[1] + kKeyQuantityList + "2", pane_->CheckQuantitiesPiece());
  // The assignment sends every category, an empty quantity as the off flag.
  std::string joined = keys[0] + "%2C" + keys[1] + "%2C" + keys[2] + "%2C" + keys[3];
  EXPECT_EQ(kKeyCategoryList + joined + kKeyQuantityList + "0%2C2%2C0%2C0", pane_->AssignQuantitiesPiece());
}

}  // namespace
