// The whole start-up against a server that speaks UTF-8, with the client's setting changed to
// match: Chinese (and what only UTF-8 holds) crosses both ways unchanged.
#include <string>

#include "ClientInstall.h"
#include "QuintaraApp.h"
#include "ServerCodePage.h"
#include "ServerProtocol.h"

namespace {

class Utf8StartUp : public ClientInstall {
 protected:
  void AddServices() override { server_.SetCodePage(standin::CodePage::kUtf8); }
};

}  // namespace

TEST_F(Utf8StartUp, ALoginWithAChineseNameReachesTheMainWindow) {
  std::string settings = SettingsFor(server_.BaseUrl());
  settings.insert(settings.find("  <hostlist>"), std::string("  <codepage>") + kCodePageNameUtf8 + "</codepage>\n");
  WriteSettings(settings);
  standin::Operator op;
  op.login = "测试员";
  op.name = "测试员甲";
  op.id = "2001";
  op.officeId = "0101";
  // A character GBK lacks: a UTF-8 server takes it.
  ASSERT_TRUE(server_.Database().AddOperator(op, "密码\U0001F600", {"10"}));

  DriveLoginDialog({TypedMode(), Type("测试员", "密码\U0001F600"), PressEnterInPassword()});
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_TRUE(ScriptFinished());
  EXPECT_EQ(CurrentServerCodePage(), ServerCodePage::kUtf8);
  EXPECT_TRUE(MessageBoxTexts().empty());
  EXPECT_EQ(server_.Database().SessionLogin(theApp.m_profile.m_sessionCookie).value_or(""), "测试员");
  EXPECT_EQ(theApp.m_profile.m_userName, "测试员甲");
  EXPECT_EQ(theApp.m_profile.m_siteName, "东城售票点");
  ASSERT_NE(theApp.m_pMainWnd, nullptr);
  theApp.m_pMainWnd->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
}
