// The record query's two pages against the stand-in server: choice boxes filled from real
// replies, each level of the cascade asked when the one above changes, and the codes the query
// sends read back from the boxes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "HttpTask.h"
#include "FormEncode.h"
#include "QueryPages.h"
#include "SaleTexts.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "VenueProtocol.h"
#include "VenueService.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"

namespace {

constexpr int kHostTemplate = 9800;
const winlayer::DialogTemplate kHost{kHostTemplate, 0, 0, 420, 120, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_host(kHost);

class QueryPagesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winlayer::EnsureStandardControls();
    char pattern[] = "/tmp/query-pages-XXXXXX";
    data_ = mkdtemp(pattern);
    std::ofstream(data_ + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                     << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                     << "functions=10\n";
    standin::AddVenueService(server_);
    ASSERT_TRUE(server_.Start(data_, 0)) << server_.Error();
    ASSERT_TRUE(Login());
    ASSERT_TRUE(host_.Create(kHostTemplate));
    // The record query dialog's first reply gives the lists both pages start from.
    ASSERT_TRUE(LoadQueryRecords(dialogLists_, Fetch(kQueryRecordsPath, std::string(kKeySession) + "SES-1001")));
  }
  void TearDown() override {
    host_.DestroyWindow();
    winlayer::PumpPending();
    server_.Stop();
    std::system(("rm -rf '" + data_ + "'").c_str());
  }

  // A login and a request through the client's own engine, as the windows make them.
  bool Login() {
    std::string body = std::string(kUserField) + "demo" + kPasswordField + "demo-pass" + kTypedBodySuffix + kMacField + "00";
    CHttpTask task;
    task.SetRequest(server_.BaseUrl(), "", body, nullptr);
    task.PrepareRun();
    task.Run();
    cookie_ = task.m_request.m_cookie;  // the session cookie the server set
    return !cookie_.empty();
  }
  std::string Fetch(const char* path, const std::string& body) {
    CHttpTask task;
    task.SetRequest(server_.BaseUrl() + path, kSessionCookiePrefix + cookie_, body, nullptr);
    task.PrepareRun();
    task.Run();
    return task.m_request.m_response;
  }
  QueryServer Server() const { return {server_.BaseUrl(), cookie_}; }

  static void Choose(CDialog& page, CComboBox& box, int index) {
    box.SetCurSel(index);
    page.SendMessage(WM_COMMAND, MAKEWPARAM(box.GetDlgCtrlID(), CBN_SELCHANGE), reinterpret_cast<LPARAM>(box.GetSafeHwnd()));
  }
  static std::vector<std::string> Entries(const CComboBox& box) {
    std::vector<std::string> entries;
    for (int i = 0; i < box.GetCount(); ++i) {
      CString text;
      box.GetLBText(i, text);
      entries.push_back(static_cast<LPCTSTR>(text));
    }
    return entries;
  }
  static std::string CaptionOf(CDialog& page, int id) {
    CString text;
    page.GetDlgItem(id)->GetWindowText(text);
    return static_cast<LPCTSTR>(text);
  }

  std::string data_;
  std::string cookie_;
  standin::StandInServer server_;
  CDialog host_;
  CCodeLists dialogLists_;
};

TEST_F(QueryPagesTest, TheSecondChoicesFollowTheFirstWithoutAnEmptyEntry) {
  CQueryKeywordPage page;
  page.m_server = Server();
  page.m_lists = dialogLists_;
  ASSERT_TRUE(page.Create(kKeywordPageTemplate, &host_));
  page.m_firstChoice.AddString("");
  for (const CodePair& pair : dialogLists_.list0) page.m_firstChoice.AddString(pair.second.c_str());

  Choose(page, page.m_firstChoice, 1);  // 窗口
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.m_secondChoice.GetCount() > 0; }));
  EXPECT_EQ((std::vector<std::string>{"东城售票点", "西城售票点"}), Entries(page.m_secondChoice));
  page.m_secondChoice.SetCurSel(0);
  EXPECT_EQ("0101", page.SecondCode());  // the first name is a real choice
  EXPECT_EQ("W", page.FirstCode(dialogLists_));

  Choose(page, page.m_firstChoice, 2);  // 网络
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Entries(page.m_secondChoice).front() == "官网"; }));
  EXPECT_EQ(2u, page.m_lists.list3.size());

  // The times are date and time pickers: the date of one and the time of the other.
  page.m_fromDate.SetTime(CTime(2026, 12, 1, 23, 59, 59));
  page.m_fromTime.SetTime(CTime(2001, 1, 1, 8, 0, 0));
  page.m_keyword.SetWindowText("王芳");
  EXPECT_EQ(std::string("2026-12-01 08:00:00"), static_cast<LPCTSTR>(page.FromTime()));
  EXPECT_EQ(std::string("王芳"), static_cast<LPCTSTR>(page.KeywordText()));
  page.DestroyWindow();
}

TEST_F(QueryPagesTest, CascadeLevelsFillTheBoxesBelowAndTheItems) {
  CQueryCascadePage page;
  page.m_server = Server();
  page.m_lists = dialogLists_;
  page.m_sessionKey = "SES-1001";
  ASSERT_TRUE(page.Create(kCascadePageTemplate, &host_));
  page.m_level1.AddString("");
  for (const CodePair& pair : dialogLists_.list1) page.m_level1.AddString(pair.second.c_str());

  Choose(page, page.m_level1, 1);  // 池座
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.m_level2.GetCount() > 0; }));
  EXPECT_EQ((std::vector<std::string>{"", "左区", "左中区", "右中区", "右区"}), Entries(page.m_level2));
  EXPECT_EQ("区段", CaptionOf(page, 1056));
  EXPECT_TRUE(page.m_level2.IsWindowEnabled());
  EXPECT_FALSE(page.m_level3.IsWindowEnabled());
  EXPECT_EQ(5, page.m_items.GetCount());  // an empty entry, then the four categories
  EXPECT_EQ("A01", page.Level1Code(dialogLists_));

  Choose(page, page.m_level2, 2);  // 左中区
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.m_level3.GetCount() > 0; }));
  EXPECT_EQ(kLevel3DefaultCaption, CaptionOf(page, 1057));  // the reply names no caption
  EXPECT_EQ(47, page.m_level3.GetCount());
  EXPECT_TRUE(page.m_level3.IsWindowEnabled());
  // Levels 1 and 2 chosen, level 3 not: the item is looked up in the level 2 items.
  page.m_items.SetCurSel(1);
  EXPECT_EQ("P1", page.ItemCode(dialogLists_));

  Choose(page, page.m_level3, 10);  // 10排
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.m_items.GetCount() == 19; }));
  page.m_items.SetCurSel(1);
  EXPECT_EQ("A01-10-20", page.ItemCode(dialogLists_));
  EXPECT_EQ("A01-S2-R10", page.Level3Code());

  // The empty first entry of the second or third box asks nothing, and takes the levels below it
  // along: the items are those of the deepest level still chosen, and no code of a level under
  // one taken back is sent.
  std::string tag = page.m_client.m_tag;
  Choose(page, page.m_level3, 0);
  EXPECT_EQ(5, page.m_items.GetCount());
  EXPECT_EQ("", page.Level3Code());
  Choose(page, page.m_level2, 0);
  winlayer::PumpUntil([] { return false; }, 200);
  EXPECT_EQ(tag, page.m_client.m_tag);
  EXPECT_EQ(0, page.m_level3.GetCount());
  EXPECT_FALSE(page.m_level3.IsWindowEnabled());
  EXPECT_EQ("", page.Level2Code());
  EXPECT_EQ(5, page.m_items.GetCount());

  // A level taken back before its answer came: the answer fills nothing under it.
  Choose(page, page.m_level2, 1);
  Choose(page, page.m_level2, 0);
  winlayer::PumpUntil([] { return false; }, 300);
  EXPECT_EQ(0, page.m_level3.GetCount());
  EXPECT_EQ("", page.Level3Code());

  // The empty first entry of the first box asks with an empty code, and the answer has nothing.
  Choose(page, page.m_level1, 0);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.m_level2.GetCount() == 0; }));
  EXPECT_FALSE(page.m_level2.IsWindowEnabled());
  EXPECT_FALSE(page.m_items.IsWindowEnabled());
  EXPECT_EQ(kLevel2DefaultCaption, CaptionOf(page, 1056));
  EXPECT_EQ("", page.ItemCode(dialogLists_));
  page.DestroyWindow();
}

TEST_F(QueryPagesTest, AnAreaWithoutSectionsDisablesTheNextLevelButListsItsItems) {
  CQueryCascadePage page;
  page.m_server = Server();
  page.m_lists = dialogLists_;
  page.m_sessionKey = "SES-1001";
  ASSERT_TRUE(page.Create(kCascadePageTemplate, &host_));
  page.m_level1.AddString("");
  for (const CodePair& pair : dialogLists_.list1) page.m_level1.AddString(pair.second.c_str());
  Choose(page, page.m_level1, 3);  // 包厢, sold by quantity
  ASSERT_TRUE(winlayer::PumpUntil([&] { return page.m_items.GetCount() > 0; }));
  EXPECT_FALSE(page.m_level2.IsWindowEnabled());
  EXPECT_FALSE(page.GetDlgItem(1056)->IsWindowEnabled());
  EXPECT_TRUE(page.m_items.IsWindowEnabled());
  EXPECT_EQ(5, page.m_items.GetCount());
  page.m_items.SetCurSel(2);
  EXPECT_EQ("P8", page.ItemCode(dialogLists_));
  page.DestroyWindow();
}

// Values are written in the server's code page before they are escaped.
TEST(FormEncode, KeepsPlainCharactersAndEscapesTheRest) {
  struct Case {
    ServerCodePage page;
    std::string value;
    std::string encoded;
  } cases[] = {
      {ServerCodePage::kGbk, "A01-S2.x_~", "A01-S2.x_~"},
      {ServerCodePage::kGbk, "a&b=c d", "a%26b%3Dc%20d"},
      {ServerCodePage::kGbk, "区", "%C7%F8"},
      {ServerCodePage::kUtf8, "区", "%E5%8C%BA"},
      {ServerCodePage::kUtf8, "张\U0001F600", "%E5%BC%A0%F0%9F%98%80"},
  };
  for (const Case& c : cases) {
    SetServerCodePage(c.page);
    EXPECT_EQ(c.encoded, FormEncode(c.value)) << c.value;
    EXPECT_FALSE(FindRefusedValue(c.encoded));
  }
  SetServerCodePage(ServerCodePage::kGbk);
}

}  // namespace
