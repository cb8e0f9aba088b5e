// The browser stand-in against a loopback server: pages load with the cookies stored for their
// host, before-navigate can cancel, links and element events go the same way, local pages load
// from files, and document-complete comes for the top-level document.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <afxdhtml.h>
#include <objbase.h>
#include <wininet.h>
#include <winlayer/Browser.h>
#include <winlayer/Hooks.h>
#include <winlayer/Resources.h>

#include "LoopbackServer.h"

namespace {

constexpr int kPageTemplate = 9105;

class TestPage : public CDHtmlDialog {
 public:
  TestPage() : CDHtmlDialog(kPageTemplate, 0, nullptr) {}
  std::vector<std::string> before;
  std::vector<std::string> completed;
  std::string cancelPrefix;
  int okClicks = 0;

  // The whole event: who navigates, and what a form post carries.
  struct Whole {
    LPDISPATCH dispatch;
    std::string url;
    std::string postData;
    std::string headers;
  };
  std::vector<Whole> whole;
  void OnBeforeNavigate2(LPDISPATCH pDisp, LPCTSTR szUrl, LPCTSTR szTarget, const std::string& postData,
                         LPCTSTR szHeaders, BOOL* pbCancel) override {
    whole.push_back({pDisp, szUrl, postData, szHeaders ? szHeaders : ""});
    CDHtmlDialog::OnBeforeNavigate2(pDisp, szUrl, szTarget, postData, szHeaders, pbCancel);
  }
  void OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL* pbCancel) override {
    before.push_back(szUrl);
    if (!cancelPrefix.empty() && std::string(szUrl).rfind(cancelPrefix, 0) == 0) *pbCancel = TRUE;
    CDHtmlDialog::OnBeforeNavigate(pDisp, szUrl, pbCancel);
  }
  void OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl) override {
    CDHtmlDialog::OnDocumentComplete(pDisp, szUrl);
    if (pDisp == m_pBrowserApp) completed.push_back(szUrl);
  }
  HRESULT OnOk(IHTMLElement*) {
    ++okClicks;
    return S_OK;
  }
  DECLARE_DHTML_EVENT_MAP()
};

BEGIN_DHTML_EVENT_MAP(TestPage)
  DHTML_EVENT_ONCLICK("okButton", OnOk)
END_DHTML_EVENT_MAP()

class BrowserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    winlayer::DialogTemplate page;
    page.id = kPageTemplate;
    page.cx = 200;
    page.cy = 150;
    page.style = WS_POPUP;
    winlayer::RegisterDialogTemplate(page);
    winlayer::browser::ClearCookies();
    ASSERT_TRUE(server_.Start());
    loopback::CannedReply home;
    home.contentType = "text/html; charset=UTF-8";
    home.body =
        "<html><head><title>Home</title></head><body><p>Welcome</p>"
        "<a href=\"orders.do?page=1\">Orders</a> <a href=\"qnapp:<cmd/>\">Command</a>"
        "<button id=\"okButton\">OK</button></body></html>";
    home.setCookies.push_back("PAGEPREF=compact; Path=/");
    server_.SetReply("/shop/home.do", home);
    loopback::CannedReply orders;
    orders.contentType = "text/html";
    orders.body = "<title>Orders</title><p>none</p>";
    server_.SetReply("/shop/orders.do", orders);
    ASSERT_TRUE(dialog_.Create(kPageTemplate, nullptr));
  }
  void TearDown() override {
    dialog_.DestroyWindow();
    server_.Stop();
    winlayer::PumpPending();
    CoUninitialize();
  }
  bool WaitForDocuments(size_t count) {
    return winlayer::PumpUntil([&] { return dialog_.completed.size() >= count; }, 5000);
  }
  loopback::LoopbackServer server_;
  TestPage dialog_;
};

TEST_F(BrowserTest, PageLoadsWithTheStoredCookieAndKeepsItsText) {
  std::string home = server_.Url("/shop/home.do");
  ASSERT_TRUE(InternetSetCookieA(server_.BaseUrl().c_str(), "JSESSIONID", "ABC123"));
  dialog_.Navigate(home.c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  EXPECT_EQ(home, dialog_.completed[0]);
  EXPECT_EQ(std::vector<std::string>{home}, dialog_.before);
  auto requests = server_.Requests();
  ASSERT_EQ(1u, requests.size());
  EXPECT_EQ("GET", requests[0].method);
  EXPECT_EQ("JSESSIONID=ABC123", requests[0].cookie);
  winlayer::browser::PageState state;
  ASSERT_TRUE(winlayer::browser::GetPageState(dialog_.m_hWnd, &state));
  EXPECT_EQ("Home", state.title);
  EXPECT_EQ(200, state.status);
  EXPECT_NE(std::string::npos, state.html.find("Welcome"));
  CString url;
  dialog_.GetCurrentUrl(url);
  EXPECT_EQ(home, std::string(url));
  ASSERT_TRUE(dialog_.m_spHtmlDoc);
  EXPECT_EQ("Home", dialog_.m_spHtmlDoc->title);
  // The cookie the page set is kept beside the handed-over one.
  char cookies[128];
  DWORD size = sizeof(cookies);
  ASSERT_TRUE(InternetGetCookieA(home.c_str(), nullptr, cookies, &size));
  EXPECT_STREQ("JSESSIONID=ABC123; PAGEPREF=compact", cookies);
}

// A page is read in the charset it declares: the HTTP header first, else a meta element.
TEST_F(BrowserTest, PagesAreReadInTheCharsetTheyDeclare) {
  // "<title>首页</title>" in GBK.
  const std::string gbkTitle = "<title>\xCA\xD7\xD2\xB3</title>";
  struct Case {
    std::string contentType;
    std::string body;
  } cases[] = {
      {"text/html; charset=GBK", "<html><head>" + gbkTitle + "</head></html>"},
      {"text/html; charset=gb2312", "<html><head><meta charset=\"UTF-8\">" + gbkTitle + "</head></html>"},
      {"text/html", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=GBK\">" + gbkTitle +
                        "</head></html>"},
      {"text/html", "<html><head><meta charset='gbk'>" + gbkTitle + "</head></html>"},
      {"text/html", "<html><head><title>首页</title></head></html>"},
      {"text/html; charset=UTF-8", "\xEF\xBB\xBF<title>首页</title>"},
  };
  for (const Case& c : cases) {
    loopback::CannedReply page;
    page.contentType = c.contentType;
    page.body = c.body;
    server_.SetReply("/shop/page.do", page);
    size_t done = dialog_.completed.size();
    dialog_.Navigate(server_.Url("/shop/page.do").c_str());
    ASSERT_TRUE(WaitForDocuments(done + 1)) << c.body;
    winlayer::browser::PageState state;
    ASSERT_TRUE(winlayer::browser::GetPageState(dialog_.m_hWnd, &state));
    EXPECT_EQ("首页", state.title) << c.contentType << " " << c.body;
  }
}

TEST_F(BrowserTest, LinksAndRefreshGoThroughTheSamePaths) {
  dialog_.cancelPrefix = "qnapp:";
  dialog_.Navigate(server_.Url("/shop/home.do").c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  EXPECT_EQ((std::vector<std::string>{"orders.do?page=1", "qnapp:<cmd/>"}), winlayer::browser::PageLinks(dialog_.m_hWnd));
  // A command link is cancelled: nothing is fetched and the page stays.
  ASSERT_TRUE(winlayer::browser::ClickLink(dialog_.m_hWnd, "qnapp:<cmd/>"));
  EXPECT_EQ("qnapp:<cmd/>", dialog_.before.back());
  EXPECT_EQ(1u, server_.RequestCount());
  ASSERT_TRUE(winlayer::browser::ClickLink(dialog_.m_hWnd, "orders.do?page=1"));
  ASSERT_TRUE(WaitForDocuments(2));
  EXPECT_EQ(server_.Url("/shop/orders.do?page=1"), dialog_.completed[1]);
  EXPECT_FALSE(winlayer::browser::ClickLink(dialog_.m_hWnd, "nowhere.do"));
  // Refresh reloads without a new before-navigate event.
  size_t events = dialog_.before.size();
  dialog_.m_pBrowserApp->Refresh();
  ASSERT_TRUE(WaitForDocuments(3));
  EXPECT_EQ(events, dialog_.before.size());
  EXPECT_EQ(3u, server_.RequestCount());
}

// A form goes to its action as a browser sends it: a post with its body in the page's charset
// (handed to before-navigate with its header line), a get with the fields as the query; the page
// that answers is shown, and a refresh of a posted page asks again with a get, never posting twice.
TEST_F(BrowserTest, FormsArePostedWithTheirBodyInThePagesCharset) {
  // "<title>查询</title>" and the text field's value "天鹅" in GBK.
  const std::string gbkTitle = "<title>\xB2\xE9\xD1\xAF</title>";
  loopback::CannedReply form;
  form.contentType = "text/html; charset=GBK";
  form.body = "<html><head>" + gbkTitle + "</head><body>"
              "<form id=\"search\" method=\"POST\" action=\"find.do?from=form\">"
              "<input type=\"text\" name=\"title\" value=\"\xCC\xEC\xB6\xEC\">"
              "<input type=hidden name=\"sesKey\" value=\"SES 1&amp;2\">"
              "<input type=\"checkbox\" name=\"sold\" checked><input type=\"checkbox\" name=\"free\" value=\"1\">"
              "<input type=\"submit\" name=\"go\" value=\"Go\"><input name=\"off\" value=\"x\" disabled>"
              "<select name=\"hall\"><option value=\"H01\">A</option><option value=\"H02\" selected>B</option></select>"
              "<textarea name=\"note\">line1\nline2</textarea></form>"
              "<form id=\"quick\" action=\"find.do?old=1\"><input name=\"q\" value=\"a b\"></form>"
              "</body></html>";
  server_.SetReply("/shop/form.do", form);
  loopback::CannedReply found;
  found.contentType = "text/html; charset=UTF-8";
  found.body = "<title>Found</title><p>3</p>";
  server_.SetReply("/shop/find.do", found);
  dialog_.Navigate(server_.Url("/shop/form.do").c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  EXPECT_FALSE(winlayer::browser::SubmitForm(dialog_.m_hWnd, "missing"));
  // The operator typed another title, one character of which GBK lacks.
  ASSERT_TRUE(winlayer::browser::SubmitForm(dialog_.m_hWnd, "search", {{"title", "胡桃夹子 \xF0\x9F\x98\x80"}}));
  ASSERT_TRUE(WaitForDocuments(2));
  const std::string body =
      "title=%BA%FA%CC%D2%BC%D0%D7%D3+%26%23128512%3B&sesKey=SES+1%262&sold=on&hall=H02&note=line1%0D%0Aline2";
  auto requests = server_.Requests();
  ASSERT_EQ(2u, requests.size());
  EXPECT_EQ("POST", requests[1].method);
  EXPECT_EQ("/shop/find.do", requests[1].path);
  EXPECT_EQ(body, requests[1].body);
  EXPECT_EQ("application/x-www-form-urlencoded", requests[1].Header("content-type"));
  ASSERT_EQ(2u, dialog_.whole.size());
  EXPECT_EQ(server_.Url("/shop/find.do?from=form"), dialog_.whole[1].url);
  EXPECT_EQ(body, dialog_.whole[1].postData);
  EXPECT_EQ("Content-Type: application/x-www-form-urlencoded\r\n", dialog_.whole[1].headers);
  EXPECT_EQ(static_cast<IDispatch*>(dialog_.m_pBrowserApp), dialog_.whole[1].dispatch);
  EXPECT_TRUE(dialog_.whole[0].postData.empty());
  winlayer::browser::PageState state;
  ASSERT_TRUE(winlayer::browser::GetPageState(dialog_.m_hWnd, &state));
  EXPECT_EQ("Found", state.title);
  EXPECT_TRUE(state.request.post);
  dialog_.m_pBrowserApp->Refresh();
  ASSERT_TRUE(WaitForDocuments(3));
  requests = server_.Requests();
  ASSERT_EQ(3u, requests.size());
  EXPECT_EQ("GET", requests[2].method);

  // A get: the fields (in the page's charset) take the place of the action's query.
  dialog_.Navigate(server_.Url("/shop/form.do").c_str());
  ASSERT_TRUE(WaitForDocuments(4));
  ASSERT_TRUE(winlayer::browser::SubmitForm(dialog_.m_hWnd, "quick", {{"q", "天鹅 湖"}}));
  ASSERT_TRUE(WaitForDocuments(5));
  EXPECT_EQ(server_.Url("/shop/find.do?q=%CC%EC%B6%EC+%BA%FE"), dialog_.completed.back());
  requests = server_.Requests();
  EXPECT_EQ("GET", requests.back().method);
  EXPECT_TRUE(dialog_.whole.back().postData.empty());
}

// A frame's navigation is told to the page with a dispatch that is not the browser's; the
// stand-in shows no frames, so nothing loads and the page stays.
TEST_F(BrowserTest, AFramesNavigationIsNotThePages) {
  dialog_.Navigate(server_.Url("/shop/home.do").c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  ASSERT_TRUE(winlayer::browser::NavigateFrame(dialog_.m_hWnd, server_.Url("/shop/orders.do")));
  ASSERT_EQ(2u, dialog_.whole.size());
  EXPECT_NE(static_cast<IDispatch*>(dialog_.m_pBrowserApp), dialog_.whole[1].dispatch);
  EXPECT_EQ(server_.Url("/shop/orders.do"), dialog_.whole[1].url);
  winlayer::PumpPending();
  EXPECT_EQ(1u, server_.RequestCount());
  winlayer::browser::PageState state;
  ASSERT_TRUE(winlayer::browser::GetPageState(dialog_.m_hWnd, &state));
  EXPECT_EQ("Home", state.title);
  EXPECT_FALSE(state.loading);
}

TEST_F(BrowserTest, ElementEventsRunTheEventMap) {
  dialog_.Navigate(server_.Url("/shop/home.do").c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  EXPECT_TRUE(winlayer::browser::FireElementEvent(dialog_.m_hWnd, "okButton"));
  EXPECT_EQ(1, dialog_.okClicks);
  EXPECT_FALSE(winlayer::browser::FireElementEvent(dialog_.m_hWnd, "okButton", DISPID_HTMLELEMENTEVENTS_ONCHANGE));
  EXPECT_FALSE(winlayer::browser::FireElementEvent(dialog_.m_hWnd, "missing"));
}

TEST_F(BrowserTest, LocalPagesAndUnreachableServersStillCompleteTheDocument) {
  auto folder = std::filesystem::temp_directory_path() / ("browser-test-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "wait.html") << "<title>Wait</title><p>Loading</p>";
  std::string path = "Z:" + (folder / "wait.html").string();
  for (char& c : path) c = c == '/' ? '\\' : c;
  dialog_.Navigate(path.c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  winlayer::browser::PageState state;
  winlayer::browser::GetPageState(dialog_.m_hWnd, &state);
  EXPECT_EQ("Wait", state.title);
  std::filesystem::remove_all(folder);

  // A server that is not there: the browser's own page says so, with the address; the address
  // stays the page's, and nothing else is lost.
  server_.Stop();
  std::string home = server_.Url("/shop/home.do");
  dialog_.Navigate(home.c_str());
  ASSERT_TRUE(WaitForDocuments(2));
  winlayer::browser::GetPageState(dialog_.m_hWnd, &state);
  EXPECT_EQ(0, state.status);
  EXPECT_EQ(home, state.url);
  EXPECT_EQ(home, dialog_.completed[1]);
  EXPECT_NE(state.error.find("无法连接到服务器 127.0.0.1"), std::string::npos) << state.error;
  EXPECT_EQ("无法显示网页", state.title);
  EXPECT_NE(state.html.find(home), std::string::npos);
  EXPECT_NE(state.html.find(state.error), std::string::npos);
  // A local file that is not there says so too.
  dialog_.Navigate((path + ".missing").c_str());
  ASSERT_TRUE(WaitForDocuments(3));
  winlayer::browser::GetPageState(dialog_.m_hWnd, &state);
  EXPECT_EQ("找不到该文件", state.error);
}

// A page that broke off shows why; refresh tries the same address again and shows the page once
// the server answers. The address is shown as text, whatever it holds.
TEST_F(BrowserTest, AFailedPageSaysWhyAndRefreshTriesAgain) {
  loopback::CannedReply broken;
  broken.mode = loopback::ReplyMode::Close;
  broken.body = "<title>Orders</title>";
  broken.closeAfterBytes = 0;
  server_.SetReply("/shop/orders.do", broken);
  std::string orders = server_.Url("/shop/orders.do?q=<script>alert(1)</script>");
  dialog_.Navigate(orders.c_str());
  ASSERT_TRUE(WaitForDocuments(1));
  winlayer::browser::PageState state;
  winlayer::browser::GetPageState(dialog_.m_hWnd, &state);
  EXPECT_FALSE(state.error.empty());
  EXPECT_EQ(std::string::npos, state.html.find("<script>"));
  EXPECT_NE(std::string::npos, state.html.find("&lt;script&gt;"));
  loopback::CannedReply fine;
  fine.contentType = "text/html";
  fine.body = "<title>Orders</title><p>none</p>";
  server_.SetReply("/shop/orders.do", fine);
  dialog_.m_pBrowserApp->Refresh();
  ASSERT_TRUE(WaitForDocuments(2));
  winlayer::browser::GetPageState(dialog_.m_hWnd, &state);
  EXPECT_TRUE(state.error.empty());
  EXPECT_EQ("Orders", state.title);
  EXPECT_EQ(orders, state.url);
  // A server's error without a page of its own gets the browser's page; one with a page shows it.
  for (const auto& [body, browsersPage] : {std::pair<std::string, bool>{"", true}, {"<title>没有此页</title>", false}}) {
    loopback::CannedReply missing;
    missing.status = 404;
    missing.contentType = "text/html";
    missing.body = body;
    server_.SetReply("/shop/orders.do", missing);
    size_t done = dialog_.completed.size();
    dialog_.m_pBrowserApp->Refresh();
    ASSERT_TRUE(WaitForDocuments(done + 1));
    winlayer::browser::GetPageState(dialog_.m_hWnd, &state);
    EXPECT_EQ(404, state.status);
    EXPECT_EQ(browsersPage, !state.error.empty()) << body;
    EXPECT_EQ(browsersPage ? "无法显示网页" : "没有此页", state.title);
  }
}

// A page's native view (a web process, on a screen) is made only once its window is shown, and
// goes with the window: a page that is never shown, such as the hidden keep-alive page, costs none.
TEST_F(BrowserTest, APageGetsItsNativeViewWhenItIsFirstShown) {
  struct Views {
    int made = 0, alive = 0;
    std::vector<std::string> shown;
  };
  auto views = std::make_shared<Views>();
  class CountingView : public winlayer::browser::PageView {
   public:
    explicit CountingView(std::shared_ptr<Views> views) : views_(std::move(views)) { ++views_->alive; }
    ~CountingView() override { --views_->alive; }
    void Show(const std::string& url, const std::string&, const std::string&) override { views_->shown.push_back(url); }
    std::shared_ptr<Views> views_;
  };
  winlayer::browser::SetPageViewFactory([views](HWND, winlayer::browser::WantNavigate) {
    ++views->made;
    return std::make_unique<CountingView>(views);
  });
  TestPage page;
  ASSERT_TRUE(page.Create(kPageTemplate, nullptr));
  std::string home = server_.Url("/shop/home.do");
  page.Navigate(home.c_str());
  ASSERT_TRUE(winlayer::PumpUntil([&] { return !page.completed.empty(); }));
  winlayer::PumpPending();
  EXPECT_EQ(0, views->made) << "a hidden page has no view";
  // A window of no size is not on a screen either.
  page.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_SHOWWINDOW);
  winlayer::PumpPending();
  EXPECT_EQ(0, views->made);
  page.SetWindowPos(nullptr, 0, 0, 300, 200, SWP_NOZORDER);
  winlayer::PumpPending();
  EXPECT_EQ(1, views->made);
  EXPECT_EQ(std::vector<std::string>{home}, views->shown) << "the view starts with the page on display";
  page.ShowWindow(SW_HIDE);
  page.ShowWindow(SW_SHOW);
  page.Navigate(server_.Url("/shop/orders.do").c_str());
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.completed.size() == 2; }));
  winlayer::PumpPending();
  EXPECT_EQ(1, views->made);
  EXPECT_EQ(2u, views->shown.size());
  page.DestroyWindow();
  winlayer::PumpPending();
  EXPECT_EQ(0, views->alive);
  winlayer::browser::SetPageViewFactory(nullptr);
}

TEST_F(BrowserTest, ClosingAPageDoesNotWaitForASlowServer) {
  loopback::CannedReply stalled;
  stalled.mode = loopback::ReplyMode::Stall;
  server_.SetReply("/shop/slow.do", stalled);
  dialog_.Navigate(server_.Url("/shop/slow.do").c_str());
  ASSERT_TRUE(server_.WaitForRequests(1, 5000));
  auto start = std::chrono::steady_clock::now();
  dialog_.DestroyWindow();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  server_.ReleaseStalled();
}

TEST(BrowserCookies, ValuesThatWouldBreakTheHeaderAreRefused) {
  winlayer::browser::ClearCookies();
  EXPECT_FALSE(InternetSetCookieA("http://127.0.0.1/", "A", "x\r\nHost: evil"));
  EXPECT_FALSE(InternetSetCookieA("not a url", "A", "1"));
  EXPECT_TRUE(InternetSetCookieA("http://Example.COM:8080/a", nullptr, "B=2; path=/"));
  EXPECT_EQ("B=2", winlayer::browser::CookieHeaderFor("http://example.com/other"));
  EXPECT_TRUE(InternetSetCookieA("http://example.com/", "B", "3"));
  EXPECT_EQ("B=3", winlayer::browser::CookieHeaderFor("http://example.com/"));
  EXPECT_EQ("", winlayer::browser::CookieHeaderFor("http://other.example.com/"));
  winlayer::browser::ClearCookies();
}

TEST(BrowserUrls, ReferencesResolveAgainstThePage) {
  struct Case {
    const char* base;
    const char* reference;
    const char* expected;
  } cases[] = {
      {"http://h:1/a/b/c.do?x=1", "d.do", "http://h:1/a/b/d.do"},
      {"http://h:1/a/b/c.do", "../e.do?y=2", "http://h:1/a/e.do?y=2"},
      {"http://h:1/a/b/c.do", "/top.do", "http://h:1/top.do"},
      {"http://h:1/a/", "https://other/x", "https://other/x"},
      {"http://h:1/a/", "qnapp:<c/>", "qnapp:<c/>"},
      {"http://h:1", "p.do", "http://h:1/p.do"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, winlayer::browser::ResolveUrl(c.base, c.reference)) << c.reference;
}

}  // namespace
