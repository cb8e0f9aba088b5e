// The sale screen against the stand-in server, hosted as the main view hosts it: a session with
// three areas opens the area picker and the stalls' 3,162 seats come with their legend, limits
// and caption; clicks and a drag mark seats and the summary counts them; a one-area session goes
// straight to its map; a quantity area asks for no seat map; and the window stays disabled until
// a slow seat map has been applied.
#include <algorithm>
#include <chrono>
#include <thread>

#include "AreaPickerDlg.h"
#include "FoundationTexts.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "ScrollHostDlg.h"
#include "TicketSaleDlg.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9720;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

using Step = ModalScript::Step;

CShowSession Session(const std::string& key, const std::string& areas) {
  CShowSession s;
  s.field[0] = key;
  s.field[1] = "天鹅湖";
  s.field[2] = "大剧院";
  s.field[4] = "周四";
  s.field[9] = areas;
  return s;
}

class SaleScreenTest : public SaleTestInstall {
 protected:
  void SetUp() override {
    SaleTestInstall::SetUp();
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    sale_ = new CTicketSaleDlg;
    host_ = new CScrollHostDlg;
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, sale_, host_));
    host_->MoveWindow(0, 0, 1400, 860);
    host_->ShowWindow(SW_SHOW);
    sale_->FitToParent();
  }
  void TearDown() override {
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    SaleTestInstall::TearDown();
  }
  size_t Requests(const std::string& path) { return server_->RequestCount(path); }
  // Waits (outside any modal loop) until the seat map has been applied.
  bool MapShown(long rows) {
    return winlayer::PumpUntil(
        [&] { return !sale_->m_mapLoading && sale_->IsWindowEnabled() && GridCall(sale_->m_grid, 51) == rows; }, 15000);
  }
  static Step PickAreaItem(const std::string& key) {
    return [key](HWND modal) {
      auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
      if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
      for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
        CGridItem item = picker->m_grid.GetItem(i);
        if (std::string(item.GetAttribute(kItemAttrAreaKey)) != key) continue;
        ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + 20, std::atoi(item.GetAttribute("y")) + 20);
      }
      return true;
    };
  }
  // The seat cell at (row, column) of the map, in the grid window's client coordinates: the
  // cells start below the banner, which takes its top margin, its size and 8 pixels.
  POINT CellCentre(int row, int column) {
    long size = 0;
    static const BYTE kOneLong[] = VTS_I4;
    sale_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    std::string head = kBannerHead;
    long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
    return POINT{static_cast<LONG>((column - 1) * size + size / 2), static_cast<LONG>(top + (row - 1) * size + size / 2)};
  }
  long MarkedCells() {
    long mark = 0;
    static const BYTE kText[] = VTS_BSTR;
    sale_->m_grid.InvokeHelper(57, DISPATCH_METHOD, VT_I4, &mark, kText, kMarkColourName);
    long count = 0, rows = GridCall(sale_->m_grid, 51), columns = GridCall(sale_->m_grid, 52);
    for (long r = 1; r <= rows; ++r)
      for (long c = 1; c <= columns; ++c) {
        long colour = -1;
        sale_->m_grid.GetCell(r, c).InvokeHelper(8, DISPATCH_PROPERTYGET, VT_I4, &colour, nullptr);
        count += colour == mark;
      }
    return count;
  }
  size_t SelectedIn(const std::string& priceArea) {
    return static_cast<size_t>(std::count_if(sale_->m_selection.begin(), sale_->m_selection.end(),
                                             [&](const CSeatInfo& s) { return s.field9 == priceArea; }));
  }

  CDialog parent_{kParentTemplate};
  CTicketSaleDlg* sale_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

TEST_F(SaleScreenTest, ThreeAreasOpenThePickerAndTheStallsComeWithLegendLimitsAndCaption) {
  {
    ModalScript script({PickAreaItem("A01")});
    sale_->SetSession(Session("SES-1001", "3"));
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_TRUE(MapShown(47));
  EXPECT_EQ(73, GridCall(sale_->m_grid, 52));
  EXPECT_EQ("A01", sale_->m_area.field[1]);
  EXPECT_EQ("21", sale_->m_saleFlags);
  EXPECT_EQ(10u, sale_->m_mapModel.legendList.size());  // the whole hall's legend
  EXPECT_EQ("20000", sale_->m_mapModel.limitTextA);
  EXPECT_EQ("30000", sale_->m_mapModel.limitTextB);
  EXPECT_EQ(std::string("大剧院 池座") + kMapCaptionSuffix, std::string(sale_->m_mapCaption));
  EXPECT_EQ("池座", GridText(sale_->m_grid, 903));  // the banner
  EXPECT_TRUE(sale_->m_pickArea.IsWindowEnabled());
  EXPECT_FALSE(sale_->GetDlgItem(1012)->IsWindowEnabled());  // nothing selected yet
  // The seats as the server sent them: 3,162 cells that are seats.
  long seats = 0;
  for (long r = 1; r <= 46; ++r)
    for (long c = 1; c <= 72; ++c)
      seats += std::string(sale_->m_grid.GetCell(r, c).GetAttribute(kCellAttrKind)) == kFlagOn;
  EXPECT_EQ(3162, seats);
  // The window is at least as high as the summary needs: (8 + 2) x 20 + 240.
  RECT outer;
  sale_->GetWindowRect(&outer);
  EXPECT_GE(outer.bottom - outer.top, 440);
  EXPECT_TRUE(messages_.empty());

  // Two clicks and a drag over a block: every seat changes its mark and the summary counts them.
  HWND grid = GridWindowOf(sale_->m_grid);
  POINT a = CellCentre(30, 10), b = CellCentre(30, 12);
  ClickAt(grid, a.x, a.y);
  ClickAt(grid, b.x, b.y);
  EXPECT_EQ(2u, sale_->m_selection.size());
  EXPECT_TRUE(sale_->GetDlgItem(1012)->IsWindowEnabled());
  EXPECT_TRUE(sale_->m_sellAndPrint.IsWindowEnabled());
  const CSeatInfo& first = sale_->m_selection.front();
  EXPECT_EQ("A01-30-10", first.field0);
  EXPECT_EQ("池座", first.field1);
  EXPECT_EQ("池座30排", first.field2);  // the printed texts
  EXPECT_EQ("1F", first.field4);
  EXPECT_EQ("P3", first.field9);
  EXPECT_EQ("乙等", first.field6);  // from the legend
  EXPECT_EQ("480", first.field7);
  POINT from = CellCentre(40, 40), to = CellCentre(42, 44);
  ClickAt(grid, from.x, from.y, to.x, to.y);
  size_t block = 0;
  for (int r = 40; r <= 42; ++r)
    for (int c = 40; c <= 44; ++c) block += std::string(sale_->m_grid.GetCell(r, c).GetAttribute(kCellAttrKind)) == kFlagOn;
  EXPECT_EQ(2 + block, sale_->m_selection.size());
  EXPECT_EQ(static_cast<long>(2 + block), MarkedCells());
  EXPECT_EQ(block, SelectedIn("P4"));
  EXPECT_TRUE(std::is_sorted(sale_->m_selection.begin(), sale_->m_selection.end(),
                             [](const CSeatInfo& x, const CSeatInfo& y) { return x.row != y.row ? x.row < y.row : x.column < y.column; }));
  ASSERT_TRUE(winlayer::PaintWindowNow(parent_.m_hWnd));
  Snapshot(parent_.m_hWnd, "sale-screen.png");
  // Clicking a marked seat again unmarks it.
  ClickAt(grid, a.x, a.y);
  EXPECT_EQ(1 + block, sale_->m_selection.size());
  sale_->ClearSelection();
  EXPECT_EQ(0, MarkedCells());
  EXPECT_FALSE(sale_->GetDlgItem(1012)->IsWindowEnabled());

  // Another session empties the area, the flags and the selection before anything is loaded.
  ClickAt(grid, a.x, a.y);
  {
    ModalScript script({[](HWND modal) {
      ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);  // the picker is cancelled
      return true;
    }});
    sale_->SetSession(Session("SES-1002", "3"));
  }
  EXPECT_TRUE(sale_->m_selection.empty());
  EXPECT_EQ("", sale_->m_area.field[1]);
  EXPECT_EQ("", sale_->m_saleFlags);
  EXPECT_EQ(2, GridCall(sale_->m_grid, 51));
  EXPECT_FALSE(sale_->GetDlgItem(1012)->IsWindowEnabled());
  EXPECT_FALSE(sale_->m_sellAndPrint.IsWindowEnabled());
  // Without an area the refresh sends nothing.
  size_t before = server_->RequestCount();
  sale_->Reload();
  winlayer::PumpPending();
  EXPECT_EQ(before, server_->RequestCount());
}

TEST_F(SaleScreenTest, AOneAreaSessionGoesStraightToItsMap) {
  ModalScript none({[](HWND) {
    ADD_FAILURE() << "no picker for a session of one area";
    return true;
  }});
  sale_->SetSession(Session("SES-2001", "1"));
  ASSERT_TRUE(MapShown(21));
  EXPECT_EQ("B01", sale_->m_area.field[1]);
  EXPECT_EQ("21", sale_->m_saleFlags);
  EXPECT_FALSE(sale_->m_pickArea.IsWindowEnabled());
  EXPECT_EQ(std::string("小剧场 散座") + kMapCaptionSuffix, std::string(sale_->m_mapCaption));
  EXPECT_EQ(0u, Requests(kAreaListPathSale));
}

TEST_F(SaleScreenTest, AQuantityAreaAsksForPricesAndNoSeatMap) {
  {
    ModalScript script({PickAreaItem("A03")});
    sale_->SetSession(Session("SES-1001", "3"));
  }
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale_->m_mapModel.legendList.size() == 4 && sale_->IsWindowEnabled(); }));
  winlayer::PumpPending();
  EXPECT_EQ(0, sale_->m_seatMode);
  EXPECT_FALSE(sale_->m_grid.IsWindowVisible());
  EXPECT_EQ(1u, Requests(kPriceListPath));
  EXPECT_EQ(0u, Requests(kSaleSeatMapPath));
  EXPECT_EQ(0u, Requests(kLegendPath));
  EXPECT_EQ("1280", sale_->m_mapModel.legendList.front().field[2]);
  EXPECT_TRUE(messages_.empty());  // no "empty grid" either
}

TEST_F(SaleScreenTest, AOneAreaSessionSoldByQuantityAsksForNoSeatMap) {
  Sql("UPDATE sale_areas SET kind = '0', rows = 0, cols = 0 WHERE key = 'B01'");
  sale_->SetSession(Session("SES-2001", "1"));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kPriceListPath) == 1 && sale_->IsWindowEnabled(); }));
  winlayer::PumpPending();
  EXPECT_EQ(kFlagOff, sale_->m_area.field[2]);
  EXPECT_EQ(0, sale_->m_seatMode);
  EXPECT_EQ(0u, Requests(kSaleSeatMapPath));
  EXPECT_TRUE(messages_.empty()) << messages_.front();  // no "empty grid"
}

TEST_F(SaleScreenTest, TheWindowStaysDisabledUntilASlowMapIsApplied) {
  server_->DelayReplies(kSaleSeatMapPath, 60000);
  {
    ModalScript script({PickAreaItem("A02")});
    sale_->SetSession(Session("SES-1001", "3"));
  }
  // The legend has come and gone; the map is still out.
  ASSERT_TRUE(winlayer::PumpUntil([&] { return !sale_->m_mapModel.legendList.empty() && Requests(kLegendPath) >= 1; }));
  winlayer::PumpUntil([] { return false; }, 300);
  EXPECT_TRUE(sale_->m_mapLoading);
  EXPECT_FALSE(sale_->IsWindowEnabled());
  server_->DelayReplies(kSaleSeatMapPath, 0);
  ASSERT_TRUE(MapShown(13));
  EXPECT_TRUE(sale_->GetDlgItem(1010)->IsWindowEnabled());
  // The picker's choice and the legend each asked for the map: the first was replaced.
  EXPECT_EQ(2u, Requests(kSaleSeatMapPath));
}

TEST_F(SaleScreenTest, ALateReplyAboutThePreviousSessionIsNotApplied) {
  sale_->SetSession(Session("SES-2001", "1"));
  ASSERT_TRUE(MapShown(21));
  // The refresh's legend is slow; meanwhile another session of one area is chosen.
  server_->DelayReplies(kLegendPath, 60000);
  sale_->Reload();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kLegendPath) == 2; }));
  // The old session's legend goes now and waits in the queue when the new session is set.
  server_->DelayReplies(kLegendPath, 0);
  MSG queued;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!::PeekMessageA(&queued, sale_->m_hWnd, WM_REQUEST_DONE, WM_REQUEST_DONE, PM_NOREMOVE) &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::yield();
  sale_->SetSession(Session("SES-2002", "1"));
  ASSERT_TRUE(MapShown(21));
  EXPECT_EQ("SES-2002", sale_->m_session.field[0]);
  EXPECT_EQ("B01", sale_->m_area.field[1]);
  EXPECT_TRUE(messages_.empty()) << messages_.front();
}

TEST_F(SaleScreenTest, RepliesWithoutTheirPartsAndEarlyExitsLeaveAUsableScreen) {
  // A seat-map reply without its cells says so and shows no empty hall.
  sale_->m_area.field[0] = "池座";
  sale_->m_area.field[3] = "46";
  sale_->m_area.field[4] = "72";
  sale_->ApplyMap(std::string(kMessageOpenTag) + "ok" + kMessageCloseTag + kMapCaptionOpen + "x" + kMapCaptionClose);
  EXPECT_EQ(std::vector<std::string>{kMsgMapNotLoaded}, messages_);
  EXPECT_EQ(2, GridCall(sale_->m_grid, 51));
  EXPECT_TRUE(sale_->IsWindowEnabled());
  // The early exits of a map load: a message, the window enabled, the wait panel out of the way.
  messages_.clear();
  sale_->LoadSeatMap();
  EXPECT_EQ(std::vector<std::string>{kMsgNoRecordSession}, messages_);
  EXPECT_TRUE(sale_->IsWindowEnabled());
  RECT panel;
  sale_->m_waitPanel.GetWindowRect(&panel);
  EXPECT_EQ(0, panel.right - panel.left);
  // The legend's question: Yes asks again.
  messages_.clear();
  messageAnswer_ = IDYES;
  sale_->m_session = Session("SES-9999", "3");
  sale_->m_area.field[1] = "A01";
  sale_->m_area.field[2] = kFlagOn;
  sale_->ShowSeatControls(true);
  sale_->Reload();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return messages_.size() >= 2; }));
  messageAnswer_ = IDNO;
  winlayer::PumpUntil([&] { return Requests(kLegendPath) >= 3; }, 3000);
  winlayer::PumpPending();
  EXPECT_EQ(kMsgLegendRetry, messages_.front());
  EXPECT_TRUE(sale_->IsWindowEnabled());
  // Created on a parent window that is gone: FALSE.
  HWND gone = ::CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ::DestroyWindow(gone);
  CTicketSaleDlg orphan;
  EXPECT_FALSE(orphan.Create(nullptr, CWnd::FromHandle(gone)));
}

}  // namespace
