// Link labels: white links of the toolbar strip, underlined while hovered (checked every
// 100 ms on the test clock), sized to their text, and a click reported as a command.
#include <gtest/gtest.h>

#include "LinkLabel.h"
#include "ShellTestSupport.h"
#include "WinCursors.h"
#include "winlayer/Hooks.h"

namespace {

// Puts the low word of WM_COMMAND into commands, then hands the message on, so RecordingParent
// still sees it.
class CommandParent : public shelltest::RecordingParent {
 public:
  std::vector<int> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // The low word is the control's id. The high word, the notification code, is dropped, so
    // entries tell which control spoke but not what it said.
    if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
    return RecordingParent::WindowProc(message, wParam, lParam);
  }
};

class LinkLabelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before the label exists, so that the hover check started later runs on clock_ and
    // Advance can trigger it.
    winlayer::SetClock(&clock_);
    ASSERT_TRUE(parent_.CreateTopLevel(400, 100));
    // Made 200 pixels wide, more than the text needs, so that shrinking to the text can be
    // measured. For a child window the menu argument is its id, here 1010.
    HWND label = ::CreateWindowExA(0, "Static", "切换用户", WS_CHILD | WS_VISIBLE, 100, 10, 200, 20, parent_.m_hWnd,
                                   reinterpret_cast<HMENU>(1010), nullptr, nullptr);
    ASSERT_TRUE(link_.SubclassWindow(label));
  }
  void TearDown() override {
    link_.DestroyWindow();
    parent_.DestroyWindow();
    // Drains what the destroyed windows left in the queue while the test clock is still installed;
    // clock_ dies with the fixture, so it is taken out last.
    winlayer::PumpPending();
    winlayer::SetClock(nullptr);
  }
  winlayer::TestClock clock_;
  CommandParent parent_;
  CLinkLabel link_;
};

TEST_F(LinkLabelTest, SizedToItsTextWithAHandCursorAndATooltip) {
  CRect r;
  link_.GetWindowRect(&r);
  parent_.ScreenToClient(&r);
  EXPECT_EQ(100, r.left);
  EXPECT_LT(r.Width(), 200);
  EXPECT_GT(r.Width(), 20);
  EXPECT_TRUE(link_.GetStyle() & SS_NOTIFY);
  EXPECT_EQ("切换用户", std::string(link_.m_address));
  // A true answer means the label set a cursor itself; compare the missing-cursor test below,
  // where the answer is false.
  EXPECT_TRUE(link_.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link_.m_hWnd), HTCLIENT));
  EXPECT_EQ(1, link_.m_tooltip.GetToolCount());
}

TEST_F(LinkLabelTest, HoverUnderlinesAndLeavingRemovesIt) {
  link_.SetColours(0xFFFFFF, 0xFFFFFF, 0xFFFFFF);
  CRect r;
  link_.GetWindowRect(&r);
  ::SetCursorPos(r.left + 2, r.top + 2);
  link_.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  EXPECT_TRUE(link_.IsHovering());
  EXPECT_TRUE(link_.IsUnderlined());
  // One full check interval passes with the cursor still inside, so the check must run and keep
  // the hover state.
  clock_.Advance(100);
  winlayer::PumpPending();
  EXPECT_TRUE(link_.IsHovering());  // still over it
  ::SetCursorPos(r.right + 30, r.bottom + 30);
  clock_.Advance(100);
  winlayer::PumpPending();
  EXPECT_FALSE(link_.IsHovering());
  EXPECT_FALSE(link_.IsUnderlined());
}

TEST_F(LinkLabelTest, AClickNotifiesTheParentAndMarksTheLinkVisited) {
  link_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
  link_.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
  winlayer::PumpPending();
  ASSERT_FALSE(parent_.commands.empty());
  EXPECT_EQ(1010, parent_.commands.back());
  EXPECT_EQ(1, link_.m_visited);
}

TEST(LinkLabelCursor, MissingHandCursorLeavesTheDefault) {
  // Set before the label is subclassed, so that the link meets a system without the hand cursor
  // from the start.
  winlayer::SetStockCursorMissing(IDC_HAND, true);
  shelltest::RecordingParent parent;
  ASSERT_TRUE(parent.CreateTopLevel(200, 50));
  HWND label = ::CreateWindowExA(0, "Static", "退出", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent.m_hWnd,
                                 reinterpret_cast<HMENU>(1011), nullptr, nullptr);
  CLinkLabel link;
  ASSERT_TRUE(link.SubclassWindow(label));
  EXPECT_EQ(nullptr, link.m_cursor);
  EXPECT_FALSE(link.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(link.m_hWnd), HTCLIENT));
  // Put back because the setting is not tied to this test's objects and would reach later tests.
  winlayer::SetStockCursorMissing(IDC_HAND, false);
  link.DestroyWindow();
  parent.DestroyWindow();
}

}  // namespace
