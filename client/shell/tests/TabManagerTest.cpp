// The tab area: pages found again by name, the selected page placed below the strip, close
// buttons, the close and item gestures, and the selection rules after a close.
#include <gtest/gtest.h>

#include "ShellMessages.h"
#include "ShellResources.h"
#include "ShellTestSupport.h"
#include "TabManager.h"
#include "winlayer/Hooks.h"

namespace {

class TabManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterShellResources();
    ASSERT_TRUE(parent_.CreateTopLevel());
    ASSERT_TRUE(tabs_.TabCtrl().Create(WS_VISIBLE | TCS_OWNERDRAWFIXED, CRect(0, 0, 0, 20), &parent_, IDC_TAB_STRIP));
    tabs_.SetArea(160, 47, 890, 560);
  }
  void TearDown() override {
    tabs_.CloseAllPages();
    tabs_.TabCtrl().DestroyWindow();
    parent_.DestroyWindow();
    winlayer::PumpPending();
  }
  CDialog* NewPage() { return new CDialog(IDD_SCROLL_HOST, nullptr); }
  void Open(const char* name) { ASSERT_TRUE(tabs_.OpenPage(name, name, NewPage(), IDD_SCROLL_HOST)); }
  // Does what the main view does with the tab control's messages.
  void Answer() {
    for (const auto& r : parent_.received) {
      if (r.message == WM_CLOSE_MODULE_TAB) tabs_.ClosePage(static_cast<int>(r.wParam));
      if (r.message == WM_TAB_SELECTED) tabs_.ShowSelectedPage();
    }
    parent_.received.clear();
  }
  CPoint CloseButtonOf(int index) {
    CRect r;
    tabs_.TabCtrl().GetItemRect(index, &r);
    r.InflateRect(2, 2);
    return tabs_.TabCtrl().CloseButtonRect(r, index == tabs_.TabCtrl().GetCurSel()).CenterPoint();
  }
  std::string ActiveName() {
    CWnd* active = tabs_.GetActivePage();
    for (const auto& entry : tabs_.Pages())
      if (entry.page == active) return entry.name;
    return {};
  }
  void Click(UINT message, CPoint point) { tabs_.TabCtrl().SendMessage(message, 0, MAKELPARAM(point.x, point.y)); }

  shelltest::RecordingParent parent_;
  CTabManager tabs_;
};

TEST_F(TabManagerTest, PagesAreFoundAgainByNameAndPlacedBelowTheStrip) {
  EXPECT_FALSE(tabs_.OpenPage("home", "首页", nullptr, 0));
  Open("home");
  Open("orders");
  EXPECT_EQ("orders", ActiveName());
  CDialog* unused = NewPage();
  EXPECT_TRUE(tabs_.OpenPage("home", "ignored", unused, IDD_SCROLL_HOST));  // selects, takes nothing
  delete unused;
  EXPECT_EQ(2u, tabs_.PageCount());
  EXPECT_EQ("home", ActiveName());
  CRect placed;
  tabs_.GetActivePage()->GetWindowRect(&placed);
  parent_.ScreenToClient(&placed);
  EXPECT_EQ(CRect(160, 67, 890, 560), placed);
  CWnd* other = std::next(tabs_.Pages().begin())->page;
  EXPECT_FALSE(other->IsWindowVisible());
  // Names are compared exactly.
  EXPECT_FALSE(tabs_.OpenPage("Home", "x", nullptr, 0));
}

TEST_F(TabManagerTest, CloseButtonsCloseTheCurrentTabAndSelectTheRightOne) {
  for (const char* name : {"a", "b", "c", "d"}) Open(name);
  // The close button of a tab that is not current only selects it.
  Click(WM_LBUTTONDOWN, CloseButtonOf(1));
  EXPECT_EQ(1, tabs_.TabCtrl().GetCurSel());
  EXPECT_EQ((std::vector<UINT>{WM_TAB_SELECTED}), parent_.Messages());
  Answer();
  EXPECT_EQ("b", ActiveName());
  // Now it closes: the tab that moves into its place is selected.
  Click(WM_LBUTTONDOWN, CloseButtonOf(1));
  ASSERT_EQ((std::vector<UINT>{WM_CLOSE_MODULE_TAB}), parent_.Messages());
  EXPECT_EQ(1u, parent_.received[0].wParam);
  Answer();
  EXPECT_EQ("c", ActiveName());
  EXPECT_EQ(3, tabs_.TabCtrl().GetItemCount());
  // Closing the last tab selects the one before it.
  tabs_.TabCtrl().SetCurSel(2);
  tabs_.ShowSelectedPage();
  Click(WM_LBUTTONDOWN, CloseButtonOf(2));
  Answer();
  EXPECT_EQ("c", ActiveName());
  EXPECT_EQ(2u, tabs_.PageCount());
  // The middle button closes any tab; a double-click is the item gesture.
  CRect first;
  tabs_.TabCtrl().GetItemRect(0, &first);
  Click(WM_MBUTTONDOWN, first.CenterPoint());
  ASSERT_EQ((std::vector<UINT>{WM_CLOSE_MODULE_TAB}), parent_.Messages());
  Answer();
  EXPECT_EQ(1u, tabs_.PageCount());
  EXPECT_EQ(1, tabs_.TabCtrl().GetItemCount());
  tabs_.TabCtrl().GetItemRect(0, &first);
  Click(WM_LBUTTONDBLCLK, first.CenterPoint());
  EXPECT_EQ((std::vector<UINT>{WM_TAB_ITEM_CLICK}), parent_.Messages());
}

TEST_F(TabManagerTest, CloseAllLeavesNothingSelected) {
  for (const char* name : {"a", "b"}) Open(name);
  tabs_.CloseAllPages();
  EXPECT_EQ(0, tabs_.TabCtrl().GetItemCount());
  EXPECT_EQ(0u, tabs_.PageCount());
  EXPECT_EQ(nullptr, tabs_.GetActivePage());
  // A close index past the end removes nothing.
  tabs_.ClosePage(5);
  EXPECT_EQ(nullptr, tabs_.GetActivePage());
}

TEST_F(TabManagerTest, HitTestingTakesTwoPixelsAroundEachTab) {
  Open("a");
  Open("b");
  CRect second;
  tabs_.TabCtrl().GetItemRect(1, &second);
  EXPECT_EQ(1, tabs_.TabCtrl().HitTest(second.right + 1, second.top + 5));
  EXPECT_EQ(-1, tabs_.TabCtrl().HitTest(second.right + 3, second.top + 5));
  EXPECT_EQ(0, tabs_.TabCtrl().HitTest(2, 5));
}

TEST_F(TabManagerTest, TheSenderOfAPageIsFoundAmongThePages) {
  Open("a");
  Open("b");
  CWnd* second = std::next(tabs_.Pages().begin())->page;
  EXPECT_EQ(1, tabs_.FindPageOf(second->m_hWnd));
  EXPECT_EQ(-1, tabs_.FindPageOf(parent_.m_hWnd));
}

}  // namespace
