// Server pages driving the client after a real login against the stand-in server: every command
// code followed from a page's link through the browser stand-in (sale screen, layout editor in
// both modes, the free popup page, the modal price-level page, closing tabs and popups), and the
// odd and refused commands of the server's test page and of other pages. ctest runs each case in
// a process of its own: theApp is one object per process.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "AreaPickerDlg.h"
#include "ClientInstall.h"
#include "DebugLog.h"
#include "LayoutProtocol.h"
#include "LayoutService.h"
#include "LoopbackServer.h"
#include "MapProtocol.h"
#include "MapService.h"
#include "MSXMLDoc.h"
#include "MainView.h"
#include "PriceLevelMapDlg.h"
#include "QuintaraApp.h"
#include "SaleService.h"
#include "SaleTestInstall.h"
#include "ScrollHostDlg.h"
#include "SeatLayoutDlg.h"
#include "ServerPages.h"
#include "SessionSeatMapDlg.h"
#include "ShellMessages.h"
#include "ShellResources.h"
#include "ShellTexts.h"
#include "TicketSaleDlg.h"
#include "VenueService.h"
#include "VenueTexts.h"
#include "WebCommandTexts.h"
#include "WebCommands.h"
#include "WebPageDlg.h"
#include "objbase.h"
#include "winlayer/Browser.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/WindowTable.h"

namespace {

class WebCommands : public ClientInstall {
 protected:
  void AddServices() override {
    keepAlive_ = standin::AddServerPages(server_);
    standin::AddVenueService(server_);
    standin::AddSaleService(server_);
    standin::AddLayoutService(server_);
    standin::AddMapService(server_);
    server_.SetRequestLog([this](const std::string& line) {
      std::lock_guard<std::mutex> guard(linesLock_);
      lines_.push_back(line);
    });
  }

  // Logs lihua in (sale and venue functions), with the grid control registered and the debug
  // log written to a file of the test.
  void Start() {
    static bool started = false;
    if (started) GTEST_SKIP() << "theApp starts once a process: ctest runs each case in a process of its own";
    started = true;
    HMODULE library = LoadLibraryA(LATTICOR_DLL);
    ASSERT_NE(nullptr, library);
    auto registerServer = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_EQ(S_OK, registerServer());
    DriveLoginDialog({TypedMode(), Type("lihua", "lh-2024-demo"), PressEnterInPassword()});
    ASSERT_TRUE(theApp.InitInstance());
    view_ = View();
    ASSERT_TRUE(view_);
    LogInit(0);
    LogReopen(false);
    LogSetTimestamps(false);
    LogSetFileName("C:\\webcommands.log");
    base_ = server_.BaseUrl();
    home_ = DYNAMIC_DOWNCAST(CWebPageDlg, view_->m_tabs.GetActivePage());
    ASSERT_TRUE(home_);
    ASSERT_TRUE(Loaded(home_, "首页"));
  }

  // A step of the area picker: a click in the middle of the area's item, once the items are there.
  static ModalScript::Step PickArea(const std::string& key) {
    return [key](HWND modal) {
      auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
      if (!picker || picker->m_itemDocument.IsEmpty() || GridCall(picker->m_grid, 131) <= 0) return false;
      for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
        CGridItem item = picker->m_grid.GetItem(i);
        if (std::string(item.GetAttribute(kItemAttrAreaKey)) != key) continue;
        ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + std::atoi(item.GetAttribute("w")) / 2,
                std::atoi(item.GetAttribute("y")) + std::atoi(item.GetAttribute("h")) / 2);
        return true;
      }
      return false;
    };
  }
  CMainView* View() {
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, theApp.m_pMainWnd);
    return frame ? DYNAMIC_DOWNCAST(CMainView, frame->GetActiveView()) : nullptr;
  }
  static winlayer::browser::PageState State(CWnd* page) {
    winlayer::browser::PageState state;
    winlayer::browser::GetPageState(page->m_hWnd, &state);
    return state;
  }
  bool Loaded(CWnd* page, const std::string& title) {
    return winlayer::PumpUntil([&] {
      auto state = State(page);
      return !state.loading && state.title == title;
    });
  }
  // The page's command link whose address holds every one of the pieces.
  std::string LinkWith(CWnd* page, std::initializer_list<std::string> pieces) {
    for (const std::string& href : winlayer::browser::PageLinks(page->m_hWnd)) {
      if (std::all_of(pieces.begin(), pieces.end(), [&](const std::string& p) { return href.find(p) != std::string::npos; }))
        return href;
    }
    ADD_FAILURE() << "no link with " << *pieces.begin();
    return {};
  }
  // Follows a link as a click does; the posted command is handled before this returns.
  void Click(CWnd* page, const std::string& href) {
    ASSERT_TRUE(winlayer::browser::ClickLink(page->m_hWnd, href)) << href;
    winlayer::PumpPending();
  }
  void OpenFromTree(const std::string& text) {
    CTreeCtrl& tree = view_->m_tree;
    std::function<HTREEITEM(HTREEITEM)> find = [&](HTREEITEM from) -> HTREEITEM {
      for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
        if (std::string(tree.GetItemText(item)) == text) return item;
        if (HTREEITEM inner = find(tree.GetChildItem(item))) return inner;
      }
      return nullptr;
    };
    HTREEITEM item = find(tree.GetRootItem());
    ASSERT_TRUE(item) << text;
    tree.SelectItem(item);
    NMHDR header{tree.m_hWnd, IDC_FUNCTION_TREE, NM_DBLCLK};
    view_->SendMessage(WM_NOTIFY, IDC_FUNCTION_TREE, reinterpret_cast<LPARAM>(&header));
  }
  std::string ActiveName() {
    CWnd* active = view_->m_tabs.GetActivePage();
    for (const auto& entry : view_->m_tabs.Pages())
      if (entry.page == active) return entry.name;
    return {};
  }
  // The free pages the view owns (the popups of code 3).
  std::vector<CWebPageDlg*> Popups() {
    std::vector<CWebPageDlg*> popups;
    for (HWND top : winlayer::TopLevelWindows()) {
      if (::GetWindow(top, GW_OWNER) != view_->m_hWnd) continue;
      if (auto* page = DYNAMIC_DOWNCAST(CWebPageDlg, CWnd::FromHandlePermanent(top))) popups.push_back(page);
    }
    return popups;
  }
  CSeatLayoutDlg* Editor() { return DYNAMIC_DOWNCAST(CSeatLayoutDlg, view_->ActiveModule()); }
  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(linesLock_);
    return lines_;
  }
  bool Logged(const std::string& start) {
    return winlayer::PumpUntil([&] {
      for (const std::string& line : Lines())
        if (line.rfind(start, 0) == 0) return true;
      return false;
    });
  }
  std::string DebugLog() {
    std::ifstream in(root_ + "/c/webcommands.log", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  size_t DebugLines(const std::string& what) {
    std::string log = DebugLog();
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  }
  void Finish() {
    HWND frame = theApp.m_pMainWnd->m_hWnd;
    view_->Logout();
    EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(frame); }));
  }

  CMainView* view_ = nullptr;
  CWebPageDlg* home_ = nullptr;
  std::string base_;
  std::mutex linesLock_;
  std::vector<std::string> lines_;
  std::shared_ptr<standin::KeepAliveLog> keepAlive_;
};

TEST_F(WebCommands, EveryCodeOpensItsWindowFromTheServersPages) {
  ASSERT_NO_FATAL_FAILURE(Start());
  if (IsSkipped()) return;
  size_t pages = view_->m_tabs.PageCount();

  // Code 1: the sale screen with the session's fields, Chinese titles included; a session of
  // three areas has its area picked (here the stalls), one of one area none.
  {
    ModalScript script({PickArea("A01")});
    Click(home_, LinkWith(home_, {"<code>1</code>", "sesKey=\"SES-1001\""}));
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_EQ(pages + 1, view_->m_tabs.PageCount());
  EXPECT_EQ(kSaleScreenTarget, ActiveName());
  auto* sale = DYNAMIC_DOWNCAST(CTicketSaleDlg, view_->ActiveModule());
  ASSERT_TRUE(sale);
  EXPECT_EQ("SES-1001", sale->m_session.field[0]);
  EXPECT_EQ("天鹅湖", sale->m_session.field[1]);
  EXPECT_EQ("大剧院", sale->m_session.field[2]);
  EXPECT_EQ("3", sale->m_session.field[9]);
  EXPECT_EQ("A01", sale->m_area.field[1]);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale->IsWindowEnabled() && GridCall(sale->m_grid, 51) == 47; }, 15000));
  EXPECT_EQ(std::string::npos, sale->m_session.field[1].find('%'));
  winlayer::PumpPending();
  Snapshot(theApp.m_pMainWnd->m_hWnd, "main-window-sale-by-web-command.png");
  // Again from the home tab: the same sale tab, fed the second session.
  view_->m_tabs.OpenPage(view_->m_tabs.Pages().front().name.c_str(), "", nullptr, 0);
  Click(home_, LinkWith(home_, {"<code>1</code>", "sesKey=\"SES-2001\""}));
  EXPECT_EQ(pages + 1, view_->m_tabs.PageCount());
  EXPECT_EQ(sale, view_->ActiveModule());
  EXPECT_EQ("SES-2001", sale->m_session.field[0]);
  EXPECT_EQ("雷雨", sale->m_session.field[1]);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale->IsWindowEnabled() && sale->m_area.field[1] == "B01"; }, 15000));

  // Code 2: the layout editor on an area's layout.
  OpenFromTree("座位图维护");
  auto* layouts = DYNAMIC_DOWNCAST(CWebPageDlg, view_->m_tabs.GetActivePage());
  ASSERT_TRUE(layouts);
  ASSERT_TRUE(Loaded(layouts, "座位图维护"));
  Click(layouts, LinkWith(layouts, {"<code>2</code>", "key=\"A01\""}));
  EXPECT_EQ(kSeatLayoutTarget, ActiveName());
  CSeatLayoutDlg* editor = Editor();
  ASSERT_TRUE(editor);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return editor->IsWindowEnabled() && editor->m_header.field[1] == "A01"; }, 15000));
  EXPECT_EQ(0, editor->m_layoutMode);
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kLayoutLoadPath + " 200 area=A01 layout=L-A01"));

  // Code 4: the sending page hides itself; the editor (its tab found again) loads the session's
  // own layout with the composed key, which the server answers.
  view_->m_tabs.OpenPage((base_ + "/" + kVenueLayoutsPage).c_str(), "", nullptr, 0);
  ASSERT_TRUE(layouts->IsWindowVisible());
  // Hidden by the page itself, before the view handles the command.
  ASSERT_TRUE(winlayer::browser::ClickLink(layouts->m_hWnd, LinkWith(layouts, {"<code>4</code>", "sesKey=\"SES-1001\"", "key=\"A01\""})));
  EXPECT_FALSE(layouts->IsWindowVisible());
  EXPECT_EQ(base_ + "/" + kVenueLayoutsPage, ActiveName());
  winlayer::PumpPending();
  EXPECT_EQ(kSeatLayoutTarget, ActiveName());
  EXPECT_EQ(editor, Editor());
  ASSERT_TRUE(winlayer::PumpUntil([&] { return editor->IsWindowEnabled() && editor->m_header.field[15] == "SES-1001"; }, 15000));
  EXPECT_EQ(1, editor->m_layoutMode);
  EXPECT_EQ("&source=L-A01&hall=H01&sesref=SES-1001&layout=L-A01%40SES-1001&rows=46&cols=72", editor->m_layoutKey);
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kComposedLayoutLoadPath +
                     " 200 area=A01 cols=72 hall=H01 layout=L-A01@SES-1001 rows=46 sesref=SES-1001 source=L-A01"));
  Snapshot(theApp.m_pMainWnd->m_hWnd, "main-window-layout-by-web-command.png");

  // Code 3: an 800 x 600 captioned popup centred on the view, its page fetched with the session;
  // a sale from it goes to the view; its own close command (code 0) destroys and frees it.
  view_->m_tabs.OpenPage(view_->m_tabs.Pages().front().name.c_str(), "", nullptr, 0);
  size_t tabs = view_->m_tabs.PageCount();
  Click(home_, LinkWith(home_, {"<code>3</code>", "ses=SES-1002"}));
  std::vector<CWebPageDlg*> popups = Popups();
  ASSERT_EQ(1u, popups.size());
  CWebPageDlg* popup = popups[0];
  EXPECT_EQ(tabs, view_->m_tabs.PageCount());
  EXPECT_FALSE(popup->GetStyle() & WS_CHILD);
  EXPECT_EQ(static_cast<DWORD>(WS_CAPTION), popup->GetStyle() & WS_CAPTION);
  EXPECT_EQ(popup->m_hWnd, ::GetAncestor(popup->m_hWnd, GA_ROOT));
  CRect placed, owner;
  popup->GetWindowRect(&placed);
  view_->GetWindowRect(&owner);
  EXPECT_EQ(800, placed.Width());
  EXPECT_EQ(600, placed.Height());
  EXPECT_LE(std::abs(placed.CenterPoint().x - owner.CenterPoint().x), 1);
  EXPECT_LE(std::abs(placed.CenterPoint().y - owner.CenterPoint().y), 1);
  CString caption;
  popup->GetWindowText(caption);
  EXPECT_EQ(kPopupPageTitle, std::string(caption));
  ASSERT_TRUE(Loaded(popup, "胡桃夹子"));
  EXPECT_EQ(base_ + "/" + standin::kSessionDetailPage + "?ses=SES-1002&from=home", State(popup).url);
  EXPECT_EQ(200, State(popup).status);  // a page that needs the session
  winlayer::PumpPending();
  ASSERT_TRUE(winlayer::WindowToPng(popup->m_hWnd, std::string(SHELL_SCREENSHOT_DIR) + "/web-command-popup.png"));
  {
    ModalScript script({PickArea("A02")});
    Click(popup, LinkWith(popup, {"<code>1</code>", "sesKey=\"SES-1002\""}));
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ("SES-1002", sale->m_session.field[0]);
  EXPECT_EQ("A02", sale->m_area.field[1]);
  HWND popupWindow = popup->m_hWnd;
  ASSERT_TRUE(::IsWindow(popupWindow));
  Click(popup, LinkWith(popup, {"<code>0</code>"}));
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(popupWindow); }));
  EXPECT_TRUE(Popups().empty());
  EXPECT_EQ(tabs, view_->m_tabs.PageCount());
  // Another one closed from its caption goes the same way.
  Click(home_, LinkWith(home_, {"<code>3</code>", "ses=SES-2001"}));
  ASSERT_EQ(1u, Popups().size());
  popupWindow = Popups()[0]->m_hWnd;
  ::SendMessageA(popupWindow, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(popupWindow); }));

  // Code 5 for an area sold by quantity: the server's page in a modal popup, no tab.
  OpenFromTree("票价等级");
  auto* prices = DYNAMIC_DOWNCAST(CWebPageDlg, view_->m_tabs.GetActivePage());
  ASSERT_TRUE(prices);
  ASSERT_TRUE(Loaded(prices, "票价等级"));
  tabs = view_->m_tabs.PageCount();
  {
    std::string url, title, pageTitle;
    CRect size;
    ModalScript script({[&](HWND modal) {
      auto* page = ModalScript::As<CWebPopupDlg>(modal);
      if (!page || State(page).loading || State(page).title.empty()) return false;
      url = std::string(page->m_url);
      title = std::string(page->m_title);
      pageTitle = State(page).title;
      page->GetWindowRect(&size);
      page->EndDialog(IDCANCEL);
      return true;
    }});
    Click(prices, LinkWith(prices, {"<code>5</code>", "key=\"A03\"", "sesKey=\"SES-1001\""}));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(base_ + kPriceLevelPage + "?session=SES-1001&area=A03", url);
    EXPECT_EQ(kPriceLevelPageTitle, title);
    EXPECT_EQ(0u, pageTitle.rfind("票价等级 - ", 0)) << pageTitle;
    EXPECT_EQ(800, size.Width());
  }
  EXPECT_EQ(tabs, view_->m_tabs.PageCount());
  EXPECT_TRUE(Logged(std::string("GET /boxoffice") + kPriceLevelPage + " 200 area=A03 session=SES-1001"));

  // Code 5 for an area with a map: the price-level tab, fed the page's keys; code 6 the session
  // seat map's tab, here for the session's area the module asks for; a second code 5 finds the
  // price-level tab again and feeds it again.
  const std::string pricesTab = base_ + "/" + kPriceLevelsPage;
  auto idle = [](CSeatMapModule* map) {
    return winlayer::PumpUntil([&] { return !map->RequestOut() && map->IsWindowEnabled(); }, 15000);
  };
  Click(prices, LinkWith(prices, {"<code>5</code>", "key=\"A01\"", "sesKey=\"SES-1001\""}));
  EXPECT_EQ(tabs + 1, view_->m_tabs.PageCount());
  EXPECT_EQ(kPriceLevelMapTarget, ActiveName());
  auto* levels = DYNAMIC_DOWNCAST(CPriceLevelMapDlg, view_->ActiveModule());
  ASSERT_TRUE(levels);
  ASSERT_TRUE(idle(levels));
  EXPECT_EQ("SES-1001", levels->m_session.field[0]);
  EXPECT_EQ("A01", levels->m_area.field[1]);
  EXPECT_EQ("L-A01@SES-1001", levels->m_fourthKey);
  EXPECT_EQ(47, GridCall(levels->m_grid, 51));
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kPriceMapLoadPath + " 200 area=A01 areakind= layout=L-A01@SES-1001 session=SES-1001"));
  view_->m_tabs.OpenPage(pricesTab.c_str(), "", nullptr, 0);
  {
    ModalScript script({PickArea("A02")});
    Click(prices, LinkWith(prices, {"<code>6</code>", "key=\"\"", "flag=\"2\"", "sesKey=\"SES-1001\""}));
    EXPECT_TRUE(script.Finished());
  }
  EXPECT_EQ(tabs + 2, view_->m_tabs.PageCount());
  EXPECT_EQ(kSessionSeatMapTarget, ActiveName());
  auto* seats = DYNAMIC_DOWNCAST(CSessionSeatMapDlg, view_->ActiveModule());
  ASSERT_TRUE(seats);
  ASSERT_TRUE(idle(seats));
  EXPECT_EQ("SES-1001", seats->m_session.field[0]);
  EXPECT_EQ("A02", seats->m_area.field[1]);
  EXPECT_EQ("楼座", seats->m_area.field[0]);
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kSeatMapLoadPath + " 200 area=A02 areakind=1 layout= session=SES-1001"));
  winlayer::PumpPending();
  Snapshot(theApp.m_pMainWnd->m_hWnd, "main-window-seat-map-by-web-command.png");
  view_->m_tabs.OpenPage(pricesTab.c_str(), "", nullptr, 0);
  Click(prices, LinkWith(prices, {"<code>5</code>", "key=\"A02\"", "sesKey=\"SES-1001\""}));
  EXPECT_EQ(tabs + 2, view_->m_tabs.PageCount());
  EXPECT_EQ(levels, view_->ActiveModule());
  ASSERT_TRUE(idle(levels));
  EXPECT_EQ("A02", levels->m_area.field[1]);
  view_->m_tabs.OpenPage(pricesTab.c_str(), "", nullptr, 0);
  tabs = view_->m_tabs.PageCount();

  // Code 0 in a tab page closes its tab.
  prices->Navigate((base_ + "/" + standin::kSessionDetailPage + "?ses=SES-1001").c_str());
  ASSERT_TRUE(Loaded(prices, "天鹅湖"));
  Click(prices, LinkWith(prices, {"<code>0</code>"}));
  EXPECT_TRUE(winlayer::PumpUntil([&] { return view_->m_tabs.PageCount() == tabs - 1; }));
  EXPECT_NE(base_ + "/" + kPriceLevelsPage, ActiveName());
  EXPECT_TRUE(MessageBoxTexts().empty()) << (MessageBoxTexts().empty() ? "" : MessageBoxTexts().front());
  Finish();
}

TEST_F(WebCommands, OddAndRefusedCommandsOpenNothingAndSayWhy) {
  ASSERT_NO_FATAL_FAILURE(Start());
  if (IsSkipped()) return;
  // The server's test page, in the home tab.
  Click(home_, LinkWith(home_, {standin::kCommandTestPage}));
  ASSERT_TRUE(Loaded(home_, "网页命令测试"));
  std::vector<std::string> links = winlayer::browser::PageLinks(home_->m_hWnd);
  ASSERT_EQ(11u, links.size());  // and the way back home
  size_t tabs = view_->m_tabs.PageCount();
  auto reload = [&] {
    home_->Navigate((base_ + "/" + standin::kCommandTestPage).c_str());
    ASSERT_TRUE(Loaded(home_, "网页命令测试"));
  };
  auto pageStays = [&] { return State(home_).title == "网页命令测试" && State(home_).error.empty(); };

  // Not XML, or no code: the page goes on with the address (the browser's own page says it
  // cannot show it), nothing opens.
  for (size_t i : {0u, 1u}) {
    SCOPED_TRACE(links[i]);
    Click(home_, links[i]);
    ASSERT_TRUE(winlayer::PumpUntil([&] { return !State(home_).loading; }));
    EXPECT_FALSE(State(home_).error.empty());
    EXPECT_EQ(tabs, view_->m_tabs.PageCount());
    reload();
  }
  EXPECT_EQ(1u, DebugLines(kWebCommandNotXml));
  EXPECT_EQ(1u, DebugLines(kWebCommandNoCode));
  // An unknown code is posted and ignored; a document type is refused before anything reads it.
  Click(home_, links[2]);
  EXPECT_TRUE(pageStays());
  EXPECT_EQ(1u, DebugLines(kWebCommandUnknownCode));
  Click(home_, links[3]);
  EXPECT_TRUE(pageStays());
  EXPECT_EQ(1u, DebugLines(kWebCommandWithDocumentType));
  EXPECT_EQ(std::string::npos, DebugLog().find("root:"));
  EXPECT_EQ(tabs, view_->m_tabs.PageCount());
  EXPECT_TRUE(Popups().empty());

  // Code 3 with the end marker also before the start: the address after the start is taken;
  // without markers the popup shows the server base.
  Click(home_, links[4]);
  ASSERT_EQ(1u, Popups().size());
  CWebPageDlg* popup = Popups()[0];
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !State(popup).loading && State(popup).documents > 0; }));
  EXPECT_EQ(base_ + "/" + standin::kSessionDetailPage + "?ses=SES-1001&from=test", State(popup).url);
  ::SendMessageA(popup->m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Popups().empty(); }));
  Click(home_, links[5]);
  ASSERT_EQ(1u, Popups().size());
  popup = Popups()[0];
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !State(popup).loading && State(popup).documents > 0; }));
  EXPECT_EQ(base_ + "/", State(popup).url);
  ::SendMessageA(popup->m_hWnd, WM_CLOSE, 0, 0);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Popups().empty(); }));

  // Values holding '&', '=' and separators stay the values they are: each arrives whole under
  // its own key, and none adds a key to the body.
  Click(home_, links[6]);
  CSeatLayoutDlg* editor = Editor();
  ASSERT_TRUE(editor);
  EXPECT_EQ(1, editor->m_layoutMode);
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kComposedLayoutLoadPath +
                     " 200 area=A01 cols==40 hall=H01&sesref=SES-2001 layout=L-A01@SES-1001&ids=A01-1-1 rows=20&cols=1"
                     " sesref=SES-1001,SES-1002 source=L-A01&layout=L-B01"));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return editor->IsWindowEnabled(); }));
  view_->m_tabs.OpenPage(view_->m_tabs.Pages().front().name.c_str(), "", nullptr, 0);
  Click(home_, links[7]);
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kLayoutLoadPath + " 200 area=A01 layout=L-A01&layout=L-B01"));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return editor->IsWindowEnabled(); }));
  // The prefix in capitals is a command too.
  view_->m_tabs.OpenPage(view_->m_tabs.Pages().front().name.c_str(), "", nullptr, 0);
  Click(home_, links[8]);
  EXPECT_TRUE(Logged(std::string("POST /boxoffice") + kLayoutLoadPath + " 200 area=B01 layout=L-B01"));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return editor->IsWindowEnabled(); }));
  // Percent-encoded Chinese (as WebKit hands it over) reads as it was written.
  view_->m_tabs.OpenPage(view_->m_tabs.Pages().front().name.c_str(), "", nullptr, 0);
  ASSERT_NE(std::string::npos, links[9].find("%E9%9B%B7%E9%9B%A8"));  // 雷雨
  Click(home_, links[9]);
  auto* sale = DYNAMIC_DOWNCAST(CTicketSaleDlg, view_->ActiveModule());
  ASSERT_TRUE(sale);
  EXPECT_EQ("雷雨", sale->m_session.field[1]);
  EXPECT_EQ("小剧场", sale->m_session.field[2]);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale->IsWindowEnabled() && sale->m_area.field[1] == "B01"; }, 15000));
  tabs = view_->m_tabs.PageCount();

  // A frame of the page, and a page of another origin, send nothing: no window opens and the page
  // stays where it is.
  const std::string homeTab = view_->m_tabs.Pages().front().name;
  view_->m_tabs.OpenPage(homeTab.c_str(), "", nullptr, 0);
  std::string sell = links[9], edit = links[8];
  for (const std::string& href : {sell, edit}) ASSERT_TRUE(winlayer::browser::NavigateFrame(home_->m_hWnd, href));
  winlayer::PumpPending();
  EXPECT_TRUE(pageStays());
  EXPECT_EQ(homeTab, ActiveName());
  EXPECT_EQ(2u, DebugLines(kWebCommandFromFrame));
  loopback::LoopbackServer other;
  ASSERT_TRUE(other.Start());
  loopback::CannedReply hostile;
  hostile.contentType = "text/html; charset=UTF-8";
  hostile.body = "<title>Other</title><a href=\"" + sell + "\">sell</a><a href=\"" + edit +
                 "\">edit</a><a href=\"qnapp:&lt;cmd&gt;&lt;code&gt;0&lt;/code&gt;&lt;/cmd&gt;\">x</a>";
  other.SetReply("/other.html", hostile);
  home_->Navigate(other.Url("/other.html").c_str());
  ASSERT_TRUE(Loaded(home_, "Other"));
  for (const std::string& href : winlayer::browser::PageLinks(home_->m_hWnd)) Click(home_, href);
  EXPECT_EQ("Other", State(home_).title);
  EXPECT_EQ(tabs, view_->m_tabs.PageCount());
  EXPECT_EQ(homeTab, ActiveName());
  EXPECT_EQ(3u, DebugLines(kWebCommandFromOtherOrigin));
  EXPECT_EQ("SES-2001", sale->m_session.field[0]);
  // The two odd layouts name none the server has: the editor says its grid is empty.
  EXPECT_EQ(std::vector<std::string>(2, kMsgEmptyGrid), MessageBoxTexts());
  Finish();
}

// The reading of command texts: escapes, the refusal of declarations, the popup's markers and the
// composed key, whose pieces keep their structure whatever the values hold.
TEST(WebCommandTexts, AreReadAsTheServerWroteThem) {
  ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
  struct Decode {
    std::string escaped, text;
  } decodes[] = {
      {"<cmd><code>1</code></cmd>", "<cmd><code>1</code></cmd>"},
      {"a%20b%20%20c", "a b  c"},
      {"%E5%A4%A9%e9%b9%85", "天鹅"},
      {"100%25", "100%"},
      {"%zz%4%", "%zz%4%"},
      {"a%00b", "a%00b"},
      {"%3Ccmd%3E", "<cmd>"},
  };
  for (const Decode& d : decodes) EXPECT_EQ(d.text, DecodeCommandText(d.escaped)) << d.escaped;

  struct Popup {
    std::string text, address;
  } popups[] = {
      {"<cmd><code>3</code><popup><place>a/b.do?x=1,y=2</place></popup></cmd>", "a/b.do?x=1&y=2"},
      {"</place><popup><place>p.do</place>", "p.do"},
      {"<popup><place>p.do", ""},
      {"p.do</place>", ""},
      {"", ""},
  };
  for (const Popup& p : popups) EXPECT_EQ(p.address, PopupAddress(p.text)) << p.text;

  EXPECT_EQ("&source=L-A01&hall=H01&sesref=SES-1&layout=L-A01%40SES-1&rows=18&cols=70",
            ComposedLayoutKey("L-A01", "H01", "SES-1", "L-A01@SES-1", "18", "70"));
  EXPECT_EQ("&source=a%26ids%3D1&hall=%3D&sesref=%2C&layout=&rows=&cols=",
            ComposedLayoutKey("a&ids=1", "=", ",", "", "", ""));

  CMSXMLDoc doc;
  EXPECT_EQ(CommandXml::Loaded, LoadCommandXml(doc, "<cmd><code>2</code><layout key=\"A&amp;B\"/></cmd>"));
  EXPECT_EQ("A&B", CommandValue(doc, kLayoutCommandNode, kItemAttrAreaKey));
  EXPECT_EQ("", CommandValue(doc, kLayoutCommandNode, kCmdAttrLayoutKey));
  EXPECT_EQ("", CommandValue(doc, kSaleCommandNode, kItemAttrAreaKey));
  EXPECT_EQ(CommandXml::NotXml, LoadCommandXml(doc, "<cmd><code>2</code>"));
  for (const char* declared : {"<!DOCTYPE cmd><cmd><code>1</code></cmd>", "<!doctype cmd []><cmd/>",
                               "<cmd><!ENTITY x \"y\"><code>1</code></cmd>"})
    EXPECT_EQ(CommandXml::Refused, LoadCommandXml(doc, declared)) << declared;
  CoUninitialize();
}

}  // namespace
