// Server page windows: a page of the server's own origin may send command addresses, any other
// page's are cancelled; the popup opens at 800 x 600 with its caption and sends nothing; the
// wait panel is layered at opacity 2 over a local page.
#include <gtest/gtest.h>

#include <fstream>

#include "LoopbackServer.h"
#include "ShellMessages.h"
#include "ShellResources.h"
#include "ShellTestSupport.h"
#include "WebCommandTexts.h"
#include "WebPageDlg.h"
#include "WinCursors.h"
#include "objbase.h"
#include "winlayer/Browser.h"
#include "winlayer/Hooks.h"

namespace {

// The two loopback servers deliver the same page with the same two command links, so a difference
// in behaviour can come only from the page's origin. parent_ records what the page windows send.
class PageWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_TRUE(server_.Start());
    ASSERT_TRUE(other_.Start());
    loopback::CannedReply page;
    page.contentType = "text/html; charset=UTF-8";
    // The brackets in the links are written as HTML entities. Once the browser has parsed the
    // page, the first address reads <cmd><code>1</code></cmd> after the prefix, which is the text
    // SellLink() returns.
    page.body = std::string("<title>Page</title><a href=\"") + kCommandUrlPrefix +
                "&lt;cmd&gt;&lt;code&gt;1&lt;/code&gt;&lt;/cmd&gt;\">sell</a>"
                "<a href=\"" + kCommandUrlPrefix + "&lt;cmd&gt;&lt;code&gt;0&lt;/code&gt;&lt;/cmd&gt;\">close</a>";
    server_.SetReply("/boxoffice/page.do", page);
    other_.SetReply("/evil.do", page);
    // The origin is static state that outlives a test, so each SetUp points it at its own server.
    // other_ is never given as an origin, which is what makes its page a foreign one.
    CWebPageDlg::SetServerOrigin(server_.Url("/boxoffice"));
    ASSERT_TRUE(parent_.CreateTopLevel());
  }
  // Windows and servers go first, then the messages they left are pumped while COM is still
  // initialized on this thread.
  void TearDown() override {
    parent_.DestroyWindow();
    server_.Stop();
    other_.Stop();
    winlayer::PumpPending();
    CoUninitialize();
  }
  // The count is cumulative over the window's life and includes the blank page: 1 is the blank
  // page, 2 the first address loaded, 3 the next. A window whose state can't be read yet just
  // keeps the wait going.
  bool WaitForDocument(HWND page, unsigned count) {
    return winlayer::PumpUntil([&] {
      winlayer::browser::PageState state;
      return winlayer::browser::GetPageState(page, &state) && state.documents >= count && !state.loading;
    });
  }
  std::string SellLink() { return std::string(kCommandUrlPrefix) + "<cmd><code>1</code></cmd>"; }

  loopback::LoopbackServer server_;
  loopback::LoopbackServer other_;
  shelltest::RecordingParent parent_;
};

TEST_F(PageWindowsTest, OnlyTheServersOwnPagesSendCommands) {
  CWebPageDlg page;
  ASSERT_TRUE(page.Create(IDD_WEB_PAGE, &parent_));
  ASSERT_TRUE(WaitForDocument(page.m_hWnd, 1));  // the dialog's own blank page
  page.Navigate(server_.Url("/boxoffice/page.do").c_str());
  ASSERT_TRUE(WaitForDocument(page.m_hWnd, 2));
  ASSERT_TRUE(winlayer::browser::ClickLink(page.m_hWnd, SellLink()));
  winlayer::PumpPending();
  // RecordingParent deletes the command string and records lParam as 0, so the message and its
  // wParam are all that can be checked here.
  ASSERT_EQ((std::vector<UINT>{WM_WEB_COMMAND}), parent_.Messages());
  EXPECT_EQ(1u, parent_.received[0].wParam);
  winlayer::browser::PageState state;
  winlayer::browser::GetPageState(page.m_hWnd, &state);
  EXPECT_EQ(server_.Url("/boxoffice/page.do"), state.url);  // the command was not loaded

  // Emptied so that the check below speaks for the foreign page alone.
  parent_.received.clear();
  page.Navigate(other_.Url("/evil.do").c_str());
  ASSERT_TRUE(WaitForDocument(page.m_hWnd, 3));
  ASSERT_TRUE(winlayer::browser::ClickLink(page.m_hWnd, SellLink()));
  winlayer::PumpPending();
  EXPECT_TRUE(parent_.received.empty());
  // Still at its own address and not loading: the foreign page's command was dropped, not followed
  // as an ordinary link.
  winlayer::browser::GetPageState(page.m_hWnd, &state);
  EXPECT_EQ(other_.Url("/evil.do"), state.url);
  EXPECT_FALSE(state.loading);
  page.DestroyWindow();
}

TEST_F(PageWindowsTest, CloseCommandEndsThePageAndPostsNothing) {
  CWebPageDlg page;
  ASSERT_TRUE(page.Create(IDD_WEB_PAGE, &parent_));
  page.ShowWindow(SW_SHOW);
  page.Navigate(server_.Url("/boxoffice/page.do").c_str());
  // Waits for the title instead of a document count, because this test did not wait for the blank
  // page first and so can't tell which document a count would mean.
  ASSERT_TRUE(winlayer::PumpUntil([&] {
    winlayer::browser::PageState s;
    return winlayer::browser::GetPageState(page.m_hWnd, &s) && s.title == "Page";
  }));
  ASSERT_TRUE(winlayer::browser::ClickLink(page.m_hWnd, std::string(kCommandUrlPrefix) + "<cmd><code>0</code></cmd>"));
  winlayer::PumpPending();
  EXPECT_TRUE(parent_.received.empty());
  EXPECT_FALSE(page.IsWindowVisible());
  page.DestroyWindow();
}

// Code 4 goes to the main frame's active main view; with none, nothing is posted, the page
// stays visible and the navigation goes on (the browser shows what it can of the address).
TEST_F(PageWindowsTest, AComposedLayoutCommandWithoutAMainViewGoesOnAsANavigation) {
  CWebPageDlg page;
  ASSERT_TRUE(page.Create(IDD_WEB_PAGE, &parent_));
  page.ShowWindow(SW_SHOW);
  ASSERT_TRUE(WaitForDocument(page.m_hWnd, 1));  // the dialog's own blank page
  page.Navigate(server_.Url("/boxoffice/page.do").c_str());
  ASSERT_TRUE(WaitForDocument(page.m_hWnd, 2));
  // The served page has no link with code 4, so this address is passed to Navigate instead of
  // being clicked.
  std::string composed = std::string(kCommandUrlPrefix) + "<cmd><code>4</code><layout key=\"A01\"/></cmd>";
  // This click proves that commands from this page do reach the parent, so a total of one message
  // at the end means the code 4 command added none. A cancelled command loads no document, so the
  // next wait is for 3.
  ASSERT_TRUE(winlayer::browser::ClickLink(page.m_hWnd, SellLink()));
  winlayer::PumpPending();
  page.Navigate(composed.c_str());
  ASSERT_TRUE(WaitForDocument(page.m_hWnd, 3));
  winlayer::PumpPending();
  ASSERT_EQ(1u, parent_.received.size());  // the sale command only
  EXPECT_TRUE(page.IsWindowVisible());
  winlayer::browser::PageState state;
  winlayer::browser::GetPageState(page.m_hWnd, &state);
  // The command address became the page's address and left an error, which shows that the browser
  // really tried to load it.
  EXPECT_EQ(composed, state.url);
  EXPECT_FALSE(state.error.empty());
  page.DestroyWindow();
}

TEST_F(PageWindowsTest, PopupOpensAtItsSizeWithItsCaptionAndLoadsCommandsAsPages) {
  CWebPopupDlg popup(&parent_);
  popup.m_url = server_.Url("/boxoffice/page.do").c_str();
  popup.m_title = "票价等级";
  // DoModal blocks, so the checks run inside the hook. The flag lets them run once, and the check
  // after DoModal proves that they ran at all.
  bool checked = false;
  winlayer::SetModalHook([&](HWND window, winlayer::ModalEvent event) {
    if (event != winlayer::ModalEvent::Idle || checked) return;
    winlayer::browser::PageState state;
    // Idle events also come before the page has loaded; those are passed over until its title
    // appears.
    if (!winlayer::browser::GetPageState(window, &state) || state.title != "Page") return;
    checked = true;
    CRect r;
    ::GetWindowRect(window, &r);
    EXPECT_EQ(800, r.Width());
    EXPECT_EQ(600, r.Height());
    char caption[64] = {0};
    ::GetWindowTextA(window, caption, sizeof(caption));
    EXPECT_STREQ("票价等级", caption);
    winlayer::browser::ClickLink(window, std::string(kCommandUrlPrefix) + "<cmd><code>1</code></cmd>");
    // Loading is the opposite of what the page dialog does with the same link: the popup follows a
    // command like any other address.
    EXPECT_TRUE(winlayer::browser::GetPageState(window, &state) && state.loading);
    ::PostMessageA(window, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(IDOK, popup.DoModal());
  // The hook holds references to locals of this test, so it must be removed before they go out of
  // scope.
  winlayer::SetModalHook(nullptr);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(parent_.received.empty());
}

TEST_F(PageWindowsTest, WaitPanelIsLayeredAndShowsTheLocalPage) {
  shelltest::TempFolder folder;
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // panel loads it.
  std::ofstream(folder.Path() + "/wait.html") << "<title>Wait</title><button id=\"waitDone\">x</button>";
  std::ofstream(folder.Path() + "/Quintara.exe") << "";
  // Makes the temporary folder the program's folder, so the panel finds the wait.html written
  // there.
  winlayer::SetProgramFileOverride(folder.Path() + "/Quintara.exe");
  CHtmlWaitPanel panel;
  ASSERT_TRUE(panel.Create(IDD_WAIT_PANEL, &parent_));
  panel.ShowWindow(SW_SHOW);
  BYTE alpha = 0;
  DWORD flags = 0;
  ASSERT_TRUE(GetLayeredWindowAttributes(panel.m_hWnd, nullptr, &alpha, &flags));
  EXPECT_EQ(CHtmlWaitPanel::kOpacity, alpha);
  // Alpha alone, with no colour key, so the opacity applies to the whole panel.
  EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);
  ASSERT_TRUE(winlayer::PumpUntil([&] {
    winlayer::browser::PageState s;
    return winlayer::browser::GetPageState(panel.m_hWnd, &s) && s.title == "Wait";
  }));
  EXPECT_TRUE(winlayer::browser::FireElementEvent(panel.m_hWnd, "waitDone"));
  EXPECT_FALSE(panel.IsWindowVisible());
  panel.DestroyWindow();
  winlayer::SetProgramFileOverride("");
}

}  // namespace
