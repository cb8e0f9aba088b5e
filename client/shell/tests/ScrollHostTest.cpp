// The scroll host: bars with the host's positions for a module larger than the page, line,
// page, thumb and wheel scrolling with their limits, and a module that grows or shrinks.
#include <gtest/gtest.h>

#include "ScrollHostDlg.h"
#include "ShellTestSupport.h"
#include "WinScrollBars.h"
#include "winlayer/Hooks.h"

namespace {

// A 1000 x 800 module sits in a 400 x 300 host, so the furthest positions are 1000 - 400 = 600
// across and 800 - 300 = 500 down. The expected values below follow from these sizes.
class ScrollHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent_.CreateTopLevel());
    host_ = new CScrollHostDlg;
    module_ = new shelltest::TestModule(1000, 800);
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, module_, host_));
    host_->MoveWindow(0, 0, 400, 300);
  }
  void TearDown() override {
    // TearDown also runs when SetUp stopped at its first assertion, and host_ is still null then.
    if (host_) {
      host_->DestroyWindow();
      delete host_;
    }
    parent_.DestroyWindow();
    // The wheel test changes this system setting. It goes back to 3 lines, which the first wheel
    // steps count on.
    SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
    winlayer::PumpPending();
  }
  SCROLLINFO Bar(int bar) {
    SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
    GetScrollInfo(host_->m_hWnd, bar, &info);
    return info;
  }
  // The module's top left corner in the host's client coordinates: scrolling down by 60 puts it at
  // y = -60.
  CPoint ModuleOrigin() {
    CRect r;
    module_->GetWindowRect(&r);
    host_->ScreenToClient(&r);
    return r.TopLeft();
  }
  void Scroll(int bar, int code, int track = 0) { winlayer::ClickScrollBar(host_->m_hWnd, bar, code, track); }

  shelltest::RecordingParent parent_;
  CScrollHostDlg* host_ = nullptr;
  shelltest::TestModule* module_ = nullptr;  // owned by the host
};

TEST_F(ScrollHostTest, LargeContentGetsBarsOfTheWholeView) {
  const ScrollState* state = host_->GetState();
  EXPECT_EQ(1000, state->contentWidth);
  EXPECT_EQ(800, state->contentHeight);
  // The page is the whole host, whether or not the bars take their share of the client area.
  EXPECT_EQ(400, state->pageWidth);
  EXPECT_EQ(300, state->pageHeight);
  SCROLLINFO h = Bar(SB_HORZ), v = Bar(SB_VERT);
  // The range is inclusive, so 1000 pixels end at 999. With a page of 400 the last reachable
  // position is 999 - 400 + 1 = 600.
  EXPECT_EQ(999, h.nMax);
  EXPECT_EQ(400u, h.nPage);
  EXPECT_EQ(799, v.nMax);
  EXPECT_EQ(300u, v.nPage);
  CRect client;
  host_->GetClientRect(&client);
  EXPECT_EQ(400 - GetSystemMetrics(SM_CXVSCROLL), client.Width());
}

TEST_F(ScrollHostTest, LinePageAndThumbStepsStopAtTheEnds) {
  // Each step starts where the one before it ended. A line is 60 and a page 300: from 60 a page
  // down gives 360, the next would give 660 and stops at 500. A page up from 250 stops at 0.
  struct Step {
    int code;
    int track;
    int expected;
  } steps[] = {
      {SB_LINEDOWN, 0, 60}, {SB_LINEDOWN, 0, 120}, {SB_LINEUP, 0, 60},    {SB_PAGEDOWN, 0, 360},
      {SB_PAGEDOWN, 0, 500}, {SB_LINEDOWN, 0, 500}, {SB_THUMBTRACK, 250, 250}, {SB_PAGEUP, 0, 0},
      {SB_LINEUP, 0, 0},    {SB_THUMBPOSITION, 900, 500}, {SB_ENDSCROLL, 0, 500},
  };
  for (const Step& s : steps) {
    Scroll(SB_VERT, s.code, s.track);
    // The state, the bar and the module's place must agree after every step.
    EXPECT_EQ(s.expected, host_->GetState()->scrollY) << "code " << s.code;
    EXPECT_EQ(s.expected, GetScrollPos(host_->m_hWnd, SB_VERT));
    EXPECT_EQ(-s.expected, ModuleOrigin().y);
  }
  Scroll(SB_HORZ, SB_LINERIGHT);
  EXPECT_EQ(60, host_->GetState()->scrollX);
  EXPECT_EQ(-60, ModuleOrigin().x);
}

// At 3 lines a notch of 120 moves one step of 60, and the wheel turned towards the user (negative)
// scrolls down.
TEST_F(ScrollHostTest, TheWheelScrollsLinesOrAPage) {
  host_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  EXPECT_EQ(60, host_->GetState()->scrollY);
  host_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -40), 0);  // a fine wheel still moves a line
  EXPECT_EQ(120, host_->GetState()->scrollY);
  host_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(60, host_->GetState()->scrollY);
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  host_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0);
  // One notch is now a whole page: 60 + 300 = 360.
  EXPECT_EQ(360, host_->GetState()->scrollY);
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 6, nullptr, 0);
  host_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 240), 0);  // 2 notches x 6 lines / 3
  // Four steps of 60 up from 360 leave 120.
  EXPECT_EQ(120, host_->GetState()->scrollY);
}

TEST_F(ScrollHostTest, AGrowingPageKeepsTheShareAndAShrinkingModuleResetsTheBars) {
  Scroll(SB_VERT, SB_THUMBTRACK, 300);
  host_->MoveWindow(0, 0, 400, 400);
  EXPECT_EQ(399, host_->GetState()->scrollY);  // 300 x 400 / 300 = 400, at most 800 - 400 - 1
  EXPECT_EQ(400, host_->GetState()->pageHeight);
  // The module keeps its scrolled place at -399 but is now smaller than the host in both
  // directions.
  module_->MoveWindow(0, -399, 200, 150);
  // Sent, not posted, so the host has handled it before the state is read.
  host_->SendMessage(WM_PAINT);
  const ScrollState* state = host_->GetState();
  EXPECT_EQ(0, state->pageWidth);
  EXPECT_EQ(0, state->pageHeight);
  EXPECT_EQ(0, state->scrollY);
  EXPECT_EQ(0, Bar(SB_VERT).nMax);
  EXPECT_EQ(0u, Bar(SB_VERT).nPage);
  // The module must also return to the top, or it would stay out of view with no bar to bring it
  // back.
  EXPECT_EQ(0, ModuleOrigin().y);
  // Nothing to scroll: the wheel answers 0.
  EXPECT_EQ(0, host_->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), 0));
}

TEST_F(ScrollHostTest, AGoneHostScrollsNoMore) {
  const ScrollState* state = host_->GetState();
  // Only the window goes here; the host object lives until TearDown deletes it, so its state can
  // still be read.
  host_->DestroyWindow();
  EXPECT_EQ(nullptr, state->host);
  // Taken before the call, to show that an update without a host leaves the position alone.
  ScrollState copy = *state;
  CScrollHostDlg::UpdateScrollBars(const_cast<ScrollState*>(state));
  EXPECT_EQ(copy.scrollY, state->scrollY);
}

}  // namespace
