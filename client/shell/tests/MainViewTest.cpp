// The main window after a login against the stand-in server: the operator's function tree, the
// toolbar strip, the home page and server pages fetched with the session, the tab rules, the
// keep-alive page on the test clock, and logout and exit. theApp is one object per process, so
// the whole life of one main window is one test.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <cairo.h>
#include <fstream>
#include <thread>
#include <string>

#include "ClientInstall.h"
#include "FoundationTexts.h"
#include "MainView.h"
#include "QuintaraApp.h"
#include "ServerPages.h"
#include "ShellMessages.h"
#include "ShellResources.h"
#include "ShellTexts.h"
#include "StartupTexts.h"
#include "WebPageDlg.h"
#include "winlayer/Browser.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "wininet.h"

namespace {

class MainWindow : public ClientInstall {
 protected:
  void SetUp() override {
    winlayer::SetClock(&clock_);
    ClientInstall::SetUp();
  }
  void TearDown() override {
    ClientInstall::TearDown();
    winlayer::SetClock(nullptr);
  }
  void AddServices() override { keepAlive_ = standin::AddServerPages(server_); }

  CMainView* View() {
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, theApp.m_pMainWnd);
    return frame ? DYNAMIC_DOWNCAST(CMainView, frame->GetActiveView()) : nullptr;
  }
  // Waits until the page of the tab has its document.
  bool PageLoaded(CWnd* page, const std::string& title) {
    return winlayer::PumpUntil([&] {
      winlayer::browser::PageState state;
      return page && winlayer::browser::GetPageState(page->m_hWnd, &state) && !state.loading && state.title == title;
    });
  }
  HTREEITEM FindItem(CTreeCtrl& tree, HTREEITEM from, const std::string& text) {
    for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
      if (std::string(tree.GetItemText(item)) == text) return item;
      if (HTREEITEM inner = FindItem(tree, tree.GetChildItem(item), text)) return inner;
    }
    return nullptr;
  }
  int Image(CTreeCtrl& tree, HTREEITEM item) {
    int image = -1, selected = -1;
    tree.GetItemImage(item, image, selected);
    return image;
  }
  void OpenFromTree(CMainView* view, const std::string& text) {
    HTREEITEM item = FindItem(view->m_tree, view->m_tree.GetRootItem(), text);
    ASSERT_TRUE(item) << text;
    view->m_tree.SelectItem(item);
    NMHDR header{view->m_tree.m_hWnd, IDC_FUNCTION_TREE, NM_DBLCLK};
    view->SendMessage(WM_NOTIFY, IDC_FUNCTION_TREE, reinterpret_cast<LPARAM>(&header));
  }
  std::string ActiveName(CMainView* view) {
    CWnd* active = view->m_tabs.GetActivePage();
    for (const auto& entry : view->m_tabs.Pages())
      if (entry.page == active) return entry.name;
    return {};
  }
  void Snapshot(const std::string& name) {
    std::filesystem::create_directories(SHELL_SCREENSHOT_DIR);
    EXPECT_TRUE(winlayer::WindowToPng(theApp.m_pMainWnd->m_hWnd, std::string(SHELL_SCREENSHOT_DIR) + "/" + name));
  }

  // Counts the pixels of a window's picture in a rectangle of its client area that are darker
  // than the given sum of red, green and blue, or that differ from a colour.
  struct Picture {
    cairo_surface_t* surface = nullptr;
    POINT origin{0, 0};  // the client area's top-left corner in the picture
    ~Picture() {
      if (surface) cairo_surface_destroy(surface);
    }
    COLORREF At(int x, int y) const {
      unsigned char* data = cairo_image_surface_get_data(surface);
      uint32_t v = *reinterpret_cast<uint32_t*>(data + (origin.y + y) * cairo_image_surface_get_stride(surface) +
                                                (origin.x + x) * 4);
      return RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
    int Dark(const CRect& r, int below = 300) const {
      int n = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          COLORREF c = At(x, y);
          n += GetRValue(c) + GetGValue(c) + GetBValue(c) < below;
        }
      return n;
    }
    int NotColour(const CRect& r, COLORREF colour) const {
      int n = 0;
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += At(x, y) != colour;
      return n;
    }
  };
  void Photograph(CWnd& window, Picture& picture) {
    std::string png = std::string(SHELL_SCREENSHOT_DIR) + "/check.png";
    std::filesystem::create_directories(SHELL_SCREENSHOT_DIR);
    ASSERT_TRUE(winlayer::WindowToPng(window.m_hWnd, png));
    picture.surface = cairo_image_surface_create_from_png(png.c_str());
    POINT client{0, 0};
    ::ClientToScreen(window.m_hWnd, &client);
    CRect outer;
    window.GetWindowRect(&outer);
    picture.origin = {client.x - outer.left, client.y - outer.top};
  }

  winlayer::TestClock clock_;
  std::shared_ptr<standin::KeepAliveLog> keepAlive_;
};

TEST_F(MainWindow, AfterLoginTheOperatorWorksInTreeTabsAndPages) {
  DriveLoginDialog({TypedMode(), Type("lihua", "lh-2024-demo"), PressEnterInPassword()});
  ASSERT_TRUE(theApp.InitInstance());
  CMainView* view = View();
  ASSERT_TRUE(view);
  const std::string base = server_.BaseUrl();

  // The function tree: groups at the top with image 0, leaves 2, inner groups 1.
  CTreeCtrl& tree = view->m_tree;
  EXPECT_EQ(8u, tree.GetCount());
  HTREEITEM sale = FindItem(tree, tree.GetRootItem(), "售票管理");
  HTREEITEM venue = FindItem(tree, tree.GetRootItem(), "场馆管理");
  HTREEITEM prices = FindItem(tree, tree.GetRootItem(), "票价管理");
  HTREEITEM level = FindItem(tree, tree.GetRootItem(), "票价等级");
  ASSERT_TRUE(sale && venue && prices && level);
  EXPECT_EQ(sale, tree.GetRootItem());
  EXPECT_EQ(venue, tree.GetNextSiblingItem(sale));
  EXPECT_EQ(prices, tree.GetParentItem(level));
  EXPECT_EQ(venue, tree.GetParentItem(prices));
  EXPECT_EQ(0, Image(tree, sale));
  EXPECT_EQ(0, Image(tree, venue));
  EXPECT_EQ(1, Image(tree, prices));
  EXPECT_EQ(2, Image(tree, level));
  EXPECT_EQ(2, Image(tree, FindItem(tree, sale, "订单查询")));
  EXPECT_TRUE(tree.GetItemState(sale, TVIS_EXPANDED) & TVIS_EXPANDED);

  // The toolbar strip greets the operator; the home page is the first tab, loaded with the session.
  CString welcome;
  view->m_topBar.m_welcome.GetWindowText(welcome);
  EXPECT_EQ(std::string(kWelcomePrefix) + "李华", std::string(welcome));
  for (CLinkLabel* link : {&view->m_topBar.m_exitLink, &view->m_topBar.m_switchUserLink, &view->m_topBar.m_closeAllLink,
                           &view->m_topBar.m_homeLink, &view->m_topBar.m_welcome}) {
    EXPECT_EQ(0xFFFFFFu, link->m_linkColour);
    EXPECT_EQ(0xFFFFFFu, link->m_visitedColour);
    EXPECT_EQ(0xFFFFFFu, link->m_hoverColour);
  }
  ASSERT_EQ(1u, view->m_tabs.PageCount());
  EXPECT_EQ(base + kHomePagePath, ActiveName(view));
  ASSERT_TRUE(PageLoaded(view->m_tabs.GetActivePage(), "首页"));
  winlayer::browser::PageState home;
  winlayer::browser::GetPageState(view->m_tabs.GetActivePage()->m_hWnd, &home);
  EXPECT_EQ(200, home.status);
  EXPECT_NE(std::string::npos, home.html.find("李华"));
  EXPECT_EQ(kMainWindowTitle, [&] {
    CString title;
    theApp.m_pMainWnd->GetWindowText(title);
    return std::string(title);
  }());
  Snapshot("main-window-after-login.png");
  {
    // The footer text stands in its 30-pixel place above the blue band, which it does not touch.
    Picture picture;
    Photograph(*view, picture);
    CRect client;
    view->GetClientRect(&client);
    int centre = client.Width() / 2;
    EXPECT_GT(picture.Dark(CRect(centre - 80, client.bottom - 30, centre + 80, client.bottom - 11)), 40);
    EXPECT_EQ(0, picture.NotColour(CRect(centre - 80, client.bottom - 11, centre + 80, client.bottom - 2),
                                   RGB(0x23, 0x5E, 0xA4)));
  }

  // The layout: tree, toggle and tab area below the 43-pixel strip; folding the tree away moves
  // the toggle to x = 8 and the tab area to x = 16. The rightmost link reaches past the edge.
  CRect client, placed;
  view->GetClientRect(&client);
  auto placedOf = [&](CWnd& child) {
    CRect r;
    child.GetWindowRect(&r);
    view->ScreenToClient(&r);
    return r;
  };
  EXPECT_EQ(CRect(6, 47, 150, client.bottom - 40), placedOf(view->m_tree));
  EXPECT_EQ(152, placedOf(view->m_toggle).left);
  EXPECT_EQ(160, view->m_tabs.Area().left);
  EXPECT_EQ(CRect(0, 0, client.right, 43), placedOf(view->m_topBar));
  CRect exitLink;
  view->m_topBar.m_exitLink.GetWindowRect(&exitLink);
  view->m_topBar.ScreenToClient(&exitLink);
  EXPECT_EQ(CRect(client.right - 37, 15, client.right + 13, 35), exitLink);
  view->ToggleTreePanel();
  EXPECT_EQ(8, placedOf(view->m_toggle).left);
  EXPECT_EQ(16, view->m_tabs.Area().left);
  EXPECT_EQ(0, placedOf(view->m_tree).Width());
  view->ToggleTreePanel();
  EXPECT_EQ(160, view->m_tabs.Area().left);

  // A server page from the tree opens a tab named by its full address, fetched with the session.
  OpenFromTree(view, "订单查询");
  ASSERT_EQ(2u, view->m_tabs.PageCount());
  const std::string orders = base + kPathSeparator + kOrderQueryPage;
  EXPECT_EQ(orders, ActiveName(view));
  ASSERT_TRUE(PageLoaded(view->m_tabs.GetActivePage(), "订单查询"));
  Snapshot("main-window-two-tabs.png");
  {
    // Both tab titles stand whole in the 20-pixel strip: the inactive one, drawn lower, ends
    // above the strip's last rows.
    Picture picture;
    Photograph(view->m_tabs.TabCtrl(), picture);
    CRect inactive;
    view->m_tabs.TabCtrl().GetItemRect(0, &inactive);
    CRect title(inactive.left + 3, 0, inactive.right - 20, 20);
    EXPECT_GT(picture.Dark(CRect(title.left, 4, title.right, 18)), 20);
    EXPECT_EQ(0, picture.Dark(CRect(title.left, 18, title.right, 20)));
  }
  // Again: the existing tab is selected.
  view->m_tabs.TabCtrl().SetCurSel(0);
  view->m_tabs.ShowSelectedPage();
  OpenFromTree(view, "订单查询");
  EXPECT_EQ(2u, view->m_tabs.PageCount());
  EXPECT_EQ(orders, ActiveName(view));
  // Groups open no page (the sale screen's and the seat assignment's entries open their modules:
  // their own tests).
  OpenFromTree(view, "售票管理");
  EXPECT_EQ(2u, view->m_tabs.PageCount());

  // Three tabs; the close button of the last (current) one leaves the one before it selected.
  OpenFromTree(view, "座位图维护");
  ASSERT_EQ(3u, view->m_tabs.PageCount());
  CClosableTabCtrl& strip = view->m_tabs.TabCtrl();
  CRect last;
  strip.GetItemRect(2, &last);
  last.InflateRect(2, 2);
  CPoint button = strip.CloseButtonRect(last, true).CenterPoint();
  strip.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(button.x, button.y));
  EXPECT_EQ(2u, view->m_tabs.PageCount());
  EXPECT_EQ(orders, ActiveName(view));
  EXPECT_TRUE(view->m_tabs.GetActivePage()->IsWindowVisible());

  // A module that closes "its current tab" closes its own, not the one on display.
  CWnd* homePage = view->m_tabs.Pages().front().page;
  view->SendMessage(WM_CLOSE_MODULE_TAB, CLOSE_CURRENT_TAB, reinterpret_cast<LPARAM>(homePage->m_hWnd));
  ASSERT_EQ(1u, view->m_tabs.PageCount());
  EXPECT_EQ(orders, ActiveName(view));

  // A module closing its tab with the first child shown again: the tab goes, the tree returns.
  OpenFromTree(view, "座位图维护");
  ASSERT_EQ(2u, view->m_tabs.PageCount());
  CWnd* first = view->GetWindow(GW_CHILD);
  ASSERT_TRUE(first);
  first->ShowWindow(SW_HIDE);
  view->SendMessage(WM_CLOSE_MODULE_TAB, CLOSE_CURRENT_TAB_SHOW_FIRST,
                    reinterpret_cast<LPARAM>(view->m_tabs.GetActivePage()->m_hWnd));
  EXPECT_EQ(1u, view->m_tabs.PageCount());
  EXPECT_TRUE(first->IsWindowVisible());
  // A sender whose tab is gone closes nothing.
  view->SendMessage(WM_CLOSE_MODULE_TAB, CLOSE_CURRENT_TAB, reinterpret_cast<LPARAM>(view->m_tree.m_hWnd));
  EXPECT_EQ(1u, view->m_tabs.PageCount());

  // The keep-alive page reaches the server with the session every 60 seconds.
  EXPECT_EQ(0, keepAlive_->CountFor("lihua"));
  clock_.Advance(CMainView::kKeepAliveMs);
  EXPECT_TRUE(winlayer::PumpUntil([&] { return keepAlive_->CountFor("lihua") == 1; }));
  clock_.Advance(CMainView::kKeepAliveMs);
  EXPECT_TRUE(winlayer::PumpUntil([&] { return keepAlive_->CountFor("lihua") == 2; }));
  EXPECT_EQ(0, keepAlive_->Refused());

  // "Close all" from the toolbar strip: no tab, nothing selected.
  view->m_topBar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINK_CLOSE_ALL, 0), 0);
  EXPECT_EQ(0u, view->m_tabs.PageCount());
  EXPECT_EQ(nullptr, view->m_tabs.GetActivePage());
  EXPECT_EQ(0, strip.GetItemCount());
  // The home page comes back from the strip's link.
  view->m_topBar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINK_HOME, 0), 0);
  EXPECT_EQ(base + kHomePagePath, ActiveName(view));

  // A function list with an entry without id, a self-parented entry and a cycle: the tree is
  // built without end, each bad entry ending its branch.
  std::list<FunctionEntry> saved = theApp.m_profile.m_functions;
  theApp.m_profile.m_functions = {
      {"1", "group", "", ""},       {"2", "page", "1", "a.do"},  {"1", "loop back", "2", "b.do"},
      {"", "no id", "", "c.do"},    {"", "no id inside", "1", "d.do"}, {"3", "self", "3", "e.do"},
      {"4", "cycle a", "5", ""},    {"5", "cycle b", "4", ""},
  };
  view->m_tree.DeleteAllItems();
  EXPECT_EQ(3, view->BuildFunctionTree(TVI_ROOT, ""));
  EXPECT_EQ(2u, view->m_tree.GetCount());
  HTREEITEM group = view->m_tree.GetRootItem();
  EXPECT_EQ("group", std::string(view->m_tree.GetItemText(group)));
  HTREEITEM page = view->m_tree.GetChildItem(group);
  EXPECT_EQ("page", std::string(view->m_tree.GetItemText(page)));
  EXPECT_EQ(nullptr, view->m_tree.GetChildItem(page));
  EXPECT_EQ(2, Image(view->m_tree, page));
  theApp.m_profile.m_functions = saved;
  view->m_tree.DeleteAllItems();
  view->BuildFunctionTree(TVI_ROOT, "");
  EXPECT_EQ(8u, view->m_tree.GetCount());

  // The USB key goes missing: a new login by another operator closes the old one's tabs,
  // rebuilds the tree, greets the new operator, and the pages go on with the new session only.
  OpenFromTree(view, "订单查询");
  std::string oldSession = theApp.m_profile.m_sessionCookie;
  theApp.m_bTokenixLogin = true;
  DriveLoginDialog({TypedMode(), Type("zhangmin", "zm-2024-demo"), PressEnterInPassword()});
  clock_.Advance(CMainView::kKeyCheckMs);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return ScriptFinished() && theApp.m_pMainWnd->IsWindowVisible(); }, 20000));
  EXPECT_FALSE(theApp.m_bTokenixLogin);
  EXPECT_NE(oldSession, theApp.m_profile.m_sessionCookie);
  EXPECT_EQ(4u, view->m_tree.GetCount());
  view->m_topBar.m_welcome.GetWindowText(welcome);
  EXPECT_EQ(std::string(kWelcomePrefix) + "张敏", std::string(welcome));
  EXPECT_EQ(1u, view->m_tabs.PageCount());
  EXPECT_EQ(base + kHomePagePath, ActiveName(view));
  char cookie[256] = {0};
  DWORD size = sizeof(cookie);
  ASSERT_TRUE(InternetGetCookieA(base.c_str(), kSessionCookieName, cookie, &size));
  EXPECT_EQ(std::string(kSessionCookieName) + "=" + theApp.m_profile.m_sessionCookie, cookie);
  int lihuaTouches = keepAlive_->CountFor("lihua");
  clock_.Advance(CMainView::kKeepAliveMs);
  EXPECT_TRUE(winlayer::PumpUntil([&] { return keepAlive_->CountFor("zhangmin") == 1; }));
  EXPECT_EQ(lihuaTouches, keepAlive_->CountFor("lihua"));

  // Exit asks first; the answer Cancel keeps the program; OK logs out.
  size_t boxes = MessageBoxTexts().size();
  winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall& call) {
    EXPECT_EQ(kExitQuestion, call.text);
    EXPECT_EQ(kMessageCaption, call.caption);
    EXPECT_EQ(static_cast<UINT>(MB_OKCANCEL | MB_ICONQUESTION), call.type);
    return IDCANCEL;
  });
  view->m_topBar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINK_EXIT, 0), 0);
  winlayer::PumpPending();
  ASSERT_TRUE(theApp.m_pMainWnd && ::IsWindow(theApp.m_pMainWnd->m_hWnd));
  EXPECT_EQ(boxes, MessageBoxTexts().size());
  // Switching the user asks nothing: the window closes, the log says so, and the launcher is
  // started with the wait for this process, so that a pending update can replace its files.
  const std::string launched = ProgramFolder() + "/launched.txt";
  {
    std::ofstream script(ProgramFolder() + "/" + kRestartProgramFile);
    script << "#!/bin/sh\necho \"$@\" > '" << launched << "'\n";
  }
  chmod((ProgramFolder() + "/" + kRestartProgramFile).c_str(), 0755);
  HWND frame = theApp.m_pMainWnd->m_hWnd;
  view->m_topBar.SendMessage(WM_COMMAND, MAKEWPARAM(IDC_LINK_SWITCH_USER, 0), 0);
  EXPECT_EQ(boxes, MessageBoxTexts().size());
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(frame); }));
  std::vector<std::string> lines = LogLines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(std::string::npos, lines.back().find(std::string("张敏") + kLogNameSeparator + "1001" + kLogLogoutSuffix))
      << lines.back();
  // The main window is gone and its loop has quit: wait without pumping.
  for (int i = 0; i < 500 && !(std::filesystem::exists(launched) && std::filesystem::file_size(launched) > 0); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  std::ifstream in(launched);
  std::string arguments;
  std::getline(in, arguments);
  EXPECT_EQ(kRestartWaitParameter + std::to_string(getpid()), arguments);
}

}  // namespace
