// The quantity panel of the sale screen against the stand-in server: the boxes' four categories
// (one sold out) become edits; typed quantities become ticket units in the sale screen's
// selection and go to its checkout; refused quantities get a message and lose nothing; the sale
// flags of the area decide the buttons.
#include <algorithm>

#include "AreaPickerDlg.h"
#include "FoundationTexts.h"
#include "QuantitySaleDlg.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "ScrollHostDlg.h"
#include "TicketSaleDlg.h"
#include "winlayer/Hooks.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9740;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

// The sale screen with its checkout seen from outside: each call and the selection it got.
class RecordingSale : public CTicketSaleDlg {
 public:
  struct Checkout {
    int mode;
    std::list<CSeatInfo> units;
  };
  void RunCheckout(int mode) override { checkouts.push_back({mode, m_selection}); }
  std::vector<Checkout> checkouts;
};

CShowSession Session(const std::string& key) {
  CShowSession s;
  s.field[0] = key;
  s.field[1] = "胡桃夹子";
  s.field[2] = "大剧院";
  s.field[4] = "周五";
  s.field[9] = "3";
  return s;
}

ModalScript::Step PickArea(const std::string& key) {
  return [key](HWND modal) {
    auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
    if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
    for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
      CGridItem item = picker->m_grid.GetItem(i);
      if (std::string(item.GetAttribute(kItemAttrAreaKey)) == key) picker->OnItemClicked(item.m_lpDispatch);
    }
    return true;
  };
}

class QuantitySaleTest : public SaleTestInstall {
 protected:
  void SetUp() override {
    SaleTestInstall::SetUp();
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    sale_ = new RecordingSale;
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
  // The session's boxes, once their price list has made the panel's edits.
  CQuantitySaleDlg* OpenBoxes(const std::string& session) {
    {
      ModalScript script({PickArea("A03")});
      sale_->SetSession(Session(session));
    }
    bool shown = winlayer::PumpUntil([&] {
      return sale_->m_quantityPanel && sale_->m_quantityPanel->m_edits.size() == 4 && sale_->IsWindowEnabled();
    });
    return shown ? sale_->m_quantityPanel.get() : nullptr;
  }
  void Type(CQuantitySaleDlg* panel, const std::vector<std::string>& texts) {
    for (size_t i = 0; i < panel->m_edits.size(); ++i) panel->m_edits[i]->SetWindowText(i < texts.size() ? texts[i].c_str() : "");
  }
  void Click(CQuantitySaleDlg* panel, int id) { ::SendMessageA(panel->GetDlgItem(id)->m_hWnd, BM_CLICK, 0, 0); }

  CDialog parent_{kParentTemplate};
  RecordingSale* sale_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

TEST_F(QuantitySaleTest, TwoNoneAndThreeMakeFiveTicketUnitsForCheckout) {
  CQuantitySaleDlg* panel = OpenBoxes("SES-1001");
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->IsWindowVisible());
  EXPECT_FALSE(sale_->m_grid.IsWindowVisible());
  EXPECT_EQ("0", sale_->m_mapModel.legendList.back().field[6]);  // the last category is sold out
  Type(panel, {"2", "", "3"});
  Snapshot(panel->m_hWnd, "quantity-sale-panel.png");
  Click(panel, 1012);
  ASSERT_EQ(1u, sale_->checkouts.size());
  const RecordingSale::Checkout& sold = sale_->checkouts[0];
  EXPECT_EQ(0, sold.mode);
  ASSERT_EQ(5u, sold.units.size());
  std::vector<std::string> keys;
  for (const CSeatInfo& unit : sold.units) keys.push_back(unit.field9);
  EXPECT_EQ((std::vector<std::string>{"P7", "P7", "P9", "P9", "P9"}), keys);
  const CSeatInfo& first = sold.units.front();
  EXPECT_EQ("包厢", first.field1);
  EXPECT_EQ("包厢", first.field6);
  EXPECT_EQ("1280", first.field7);
  EXPECT_EQ("", first.field0);
  EXPECT_EQ("780", sold.units.back().field7);
  ASSERT_EQ(4u, sale_->m_quantityTexts.size());
  EXPECT_EQ((std::vector<std::string>{"2", "", "3", ""}),
            (std::vector<std::string>(sale_->m_quantityTexts.begin(), sale_->m_quantityTexts.end())));
  // The typed quantities stay; the second button hands them to the sale screen's own.
  Click(panel, 1013);
  ASSERT_EQ(2u, sale_->checkouts.size());
  EXPECT_EQ(1, sale_->checkouts[1].mode);
  EXPECT_EQ(5u, sale_->checkouts[1].units.size());
  // All the tickets left of a category pass.
  Type(panel, {"24", "16", "8"});
  Click(panel, 1012);
  ASSERT_EQ(3u, sale_->checkouts.size());
  EXPECT_EQ(48u, sale_->checkouts[2].units.size());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(QuantitySaleTest, RefusedQuantitiesGetAMessageAndLoseNothing) {
  // Two categories with enough tickets for a too large order.
  Sql("INSERT OR REPLACE INTO map_stock VALUES('SES-1001', 'A03', 'P7', 700)");
  Sql("INSERT OR REPLACE INTO map_stock VALUES('SES-1001', 'A03', 'P8', 700)");
  CQuantitySaleDlg* panel = OpenBoxes("SES-1001");
  ASSERT_TRUE(panel);
  struct Case {
    std::vector<std::string> typed;
    int button;
    std::string says;
    int focused;  // the edit that gets the focus; -1 when none is meant
  } cases[] = {
      {{"+1"}, 1012, kQtyDigitsOnly, -1},
      {{"1 "}, 1013, kQtyDigitsOnly, -1},
      {{"0"}, 1012, "请输入一个介于 1 与 700 之间的整数。", 0},
      {{"", "", "9"}, 1012, "请输入一个介于 1 与 8 之间的整数。", 2},  // one over the tickets left
      {{"", "", "", "1"}, 1013, "请输入一个介于 1 与 0 之间的整数。", 3},  // sold out
      {{"", "2x"}, 1012, "请输入一个整数。", 1},
      {{"700", "301"}, 1012, kMsgTooManyTickets, -1},
      {{"700", "301"}, 1013, kMsgTooManyTickets, -1},
  };
  CSeatInfo earlier;
  earlier.field9 = "earlier";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says + " " + std::to_string(c.button));
    sale_->m_selection = {earlier};
    messages_.clear();
    Type(panel, c.typed);
    Click(panel, c.button);
    EXPECT_EQ((std::vector<std::string>{c.says}), messages_);
    EXPECT_TRUE(sale_->checkouts.empty());
    ASSERT_EQ(1u, sale_->m_selection.size());
    EXPECT_EQ("earlier", sale_->m_selection.front().field9);
    if (c.focused >= 0) EXPECT_EQ(panel->m_edits[c.focused]->m_hWnd, ::GetFocus());
  }
  // Nothing typed: no ticket.
  messages_.clear();
  Type(panel, {});
  Click(panel, 1012);
  Click(panel, 1013);
  EXPECT_EQ((std::vector<std::string>{kMsgNoTickets, kMsgNoTickets}), messages_);
  EXPECT_TRUE(sale_->checkouts.empty());
  // 1000 still go.
  messages_.clear();
  Type(panel, {"700", "300"});
  Click(panel, 1012);
  ASSERT_EQ(1u, sale_->checkouts.size());
  EXPECT_EQ(1000u, sale_->checkouts[0].units.size());
}

TEST_F(QuantitySaleTest, TheAreasSaleFlagsDecideTheButtons) {
  CQuantitySaleDlg* panel = OpenBoxes("SES-1003");  // advance sale: print only
  ASSERT_TRUE(panel);
  Type(panel, {"1"});
  EXPECT_FALSE(panel->GetDlgItem(1012)->IsWindowEnabled());
  EXPECT_TRUE(panel->GetDlgItem(1013)->IsWindowEnabled());
  panel->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_FALSE(panel->GetDlgItem(1012)->IsWindowEnabled());
  // The same panel for a session on sale takes that area's flags.
  panel = OpenBoxes("SES-1001");
  ASSERT_TRUE(panel);
  EXPECT_TRUE(panel->GetDlgItem(1012)->IsWindowEnabled());
  EXPECT_TRUE(panel->GetDlgItem(1013)->IsWindowEnabled());
  // A seat-map area hides the panel; its edits wait for the next price list.
  {
    ModalScript script({PickArea("A02")});
    sale_->PickArea();
  }
  ASSERT_TRUE(winlayer::PumpUntil([&] { return !sale_->m_mapLoading && sale_->IsWindowEnabled() && GridCall(sale_->m_grid, 51) > 2; }, 15000));
  EXPECT_FALSE(panel->IsWindowVisible());
  EXPECT_TRUE(sale_->m_grid.IsWindowVisible());
}

}  // namespace
