// The whole start-up against the stand-in server. theApp is the program's one static object, so
// the cancelled start-up comes first: it leaves nothing behind that the full one would see.
#include <string>

#include "ClientInstall.h"
#include "FoundationTexts.h"
#include "QuintaraApp.h"
#include "StartupTexts.h"
#include "WinReg.h"

namespace {

class StartUp : public ClientInstall {};

std::string RegistryString(const char* key, const char* name) {
  HKEY handle = nullptr;
  if (RegOpenKeyA(HKEY_CURRENT_USER, key, &handle) != ERROR_SUCCESS) return "<no key>";
  char value[256] = {};
  DWORD size = sizeof(value), type = 0;
  LSTATUS status = RegQueryValueExA(handle, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &size);
  RegCloseKey(handle);
  return status == ERROR_SUCCESS ? std::string(value) : "<no value>";
}

}  // namespace

TEST_F(StartUp, ACancelledLoginWritesOneLineAndOpensNoMainWindow) {
  DriveLoginDialog({Cancel()});
  EXPECT_FALSE(theApp.InitInstance());
  EXPECT_TRUE(ScriptFinished());
  EXPECT_EQ(theApp.m_pMainWnd, nullptr);
  EXPECT_EQ(server_.RequestCount(), 0u);
  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::string("[") + kLogCategoryWarning + "] " + kLogNameSeparator + kLogLoginSuffix),
            std::string::npos)
      << lines[0];
  // The settings were read before the login.
  EXPECT_EQ(theApp.m_serverAddress.m_url, server_.BaseUrl());
  EXPECT_EQ(theApp.m_serverList.m_servers.size(), 2u);
}

TEST_F(StartUp, ATypedLoginOpensTheMaximisedMainWindowWithTheSession) {
  DriveLoginDialog({TypedMode(), Type("zhangmin", "zm-2024-demo"), PressEnterInPassword()});
  ASSERT_TRUE(theApp.InitInstance());
  EXPECT_TRUE(ScriptFinished());
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_TRUE(MessageBoxTexts().empty());

  const CSessionProfile& profile = theApp.m_profile;
  ASSERT_FALSE(profile.m_sessionCookie.empty());
  EXPECT_EQ(server_.Database().SessionLogin(profile.m_sessionCookie).value_or(""), "zhangmin");
  // The adapter's address travelled form-encoded and arrived as it is.
  EXPECT_EQ(server_.Database().SessionMac(profile.m_sessionCookie).value_or(""), "00-1A-2B-3C-4D-5E");
  EXPECT_EQ(profile.m_result, kStatusOk);
  EXPECT_EQ(profile.m_userName, "张敏");
  EXPECT_EQ(profile.m_siteId, "0101");
  EXPECT_EQ(profile.m_functions.size(), 4u);
  EXPECT_FALSE(theApp.m_bTokenixLogin);

  ASSERT_NE(theApp.m_pMainWnd, nullptr);
  EXPECT_TRUE(theApp.m_pMainWnd->IsWindowVisible());
  EXPECT_TRUE(theApp.m_pMainWnd->IsZoomed());
  EXPECT_EQ(theApp.m_pMainWnd->GetMenu(), nullptr);

  std::vector<std::string> lines = LogLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find(std::string("[") + kLogCategoryInfo + "] 张敏" + kLogNameSeparator + "1001" +
                          kLogLoginSuffix),
            std::string::npos)
      << lines[0];

  // The server's numeric host is in the browser's trusted zone.
  EXPECT_EQ(RegistryString(kTrustedRangeKey, kZoneRangeValue), "127.0.0.1");

  // Closing through the system menu asks, then writes the exit line.
  theApp.m_pMainWnd->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(MessageBoxTexts().size(), 1u);
  EXPECT_EQ(MessageBoxTexts()[0], kExitQuestion);
  lines = LogLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find(kLogExitSuffix), std::string::npos);
}
