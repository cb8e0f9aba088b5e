/*
 * Writes a settings file into a temporary folder and checks what CServerAddress and CServerList
 * read from it, then the image paths built below the program folder. The fixture maps drive C to
 * that folder and places the program file inside it, so the code under test works with Windows
 * paths while the tests write through POSIX ones. Each test starts without a settings file and
 * puts its own in place.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "AppPaths.h"
#include "PathMap.h"
#include "ServerSettings.h"
#include "StartupTexts.h"
#include "ole2.h"
#include "windows.h"

namespace {

class SettingsFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    // mkdtemp replaces the X characters in place, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/settings-XXXXXX";
    root_ = mkdtemp(pattern);
    winlayer::SetDriveRoot('C', root_);
    mkdir((root_ + "/Quintara").c_str(), 0755);
    winlayer::SetProgramFileOverride(root_ + "/Quintara/Quintara.exe");
  }
  void TearDown() override {
    // The override outlives the fixture object, so it is reset here to keep the deleted folder out
    // of later tests.
    winlayer::SetProgramFileOverride("");
    std::system(("rm -rf '" + root_ + "'").c_str());
    CoUninitialize();
  }
  void PutSettings(const std::string& bytes) {
    // Opening the stream truncates the file, so each call replaces the earlier settings. Binary
    // mode writes the bytes unchanged, including a byte order mark.
    std::ofstream(root_ + "/Quintara/" + ServerSettingsFile, std::ios::binary) << bytes;
  }
  std::string Path() { return GetAppDirectory() + ServerSettingsFile; }
  std::string root_;
};

}  // namespace

TEST_F(SettingsFolder, ReadsTheCurrentServerAndTheListInNameOrder) {
  PutSettings(
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ts>\n"
      "  <activeserver>http://127.0.0.1:18080/boxoffice</activeserver>\n  <hostlist>\n"
      "    <host name=\"B 演示\" url=\"http://b/boxoffice\" location=\"本机\"/>\n"
      "    <!-- a retired one -->\n"
      "    <host name=\"A\" url=\"http://old/boxoffice\"/>\n"
      "    <host name=\"A\" url=\"http://a/boxoffice\" location=\"x\"/>\n"
      "  </hostlist>\n</ts>\n");
  CServerAddress address;
  address.Load(Path());
  EXPECT_EQ(address.m_url, "http://127.0.0.1:18080/boxoffice");
  CServerList list;
  EXPECT_TRUE(list.LoadFile(Path()));
  ASSERT_EQ(list.m_servers.size(), 2u);
  auto first = list.m_servers.begin();
  EXPECT_EQ(first->second.name, "A");
  EXPECT_EQ(first->second.url, "http://a/boxoffice");
  EXPECT_EQ(first->second.extra, "x");
  EXPECT_EQ(std::next(first)->second.name, "B 演示");
  EXPECT_EQ(std::next(first)->second.extra, "本机");
}

// The server's code page sits with the server settings; GBK unless they name UTF-8.
TEST_F(SettingsFolder, ReadsTheServersCodePage) {
  struct Case {
    const char* element;
    ServerCodePage page;
  } cases[] = {
      {"", ServerCodePage::kGbk},
      {"<codepage>UTF-8</codepage>", ServerCodePage::kUtf8},
      {"<codepage> utf-8 </codepage>", ServerCodePage::kUtf8},
      {"<codepage>gbk</codepage>", ServerCodePage::kGbk},
      {"<codepage>Latin-1</codepage>", ServerCodePage::kGbk},
  };
  for (const Case& c : cases) {
    PutSettings(std::string("<ts><activeserver>http://a/boxoffice</activeserver>") + c.element + "</ts>");
    CServerAddress address;
    address.Load(Path());
    EXPECT_EQ(address.m_codePage, c.page) << c.element;
    // An unknown code page falls back to GBK without disturbing the rest of the settings.
    EXPECT_EQ(address.m_url, "http://a/boxoffice");
  }
}

TEST_F(SettingsFolder, AMissingOrBrokenFileGivesEmptySettings) {
  // The null entry must come first, because it stands for a missing file and the later entries
  // create one.
  for (const char* content : {static_cast<const char*>(nullptr), "not xml at all", "<ts><hostlist>"}) {
    if (content) PutSettings(content);
    CServerAddress address;
    address.Load(Path());
    CServerList list;
    // The result is not checked here, only that the list stays empty.
    list.LoadFile(Path());
    EXPECT_EQ(address.m_url, "") << (content ? content : "missing");
    EXPECT_TRUE(list.m_servers.empty()) << (content ? content : "missing");
  }
}

TEST_F(SettingsFolder, BuildsImagePathsBelowTheProgramFolder) {
  // The paths come back in Windows form under drive C, although the program file was set as a
  // POSIX path. No image exists in the folder, so the paths are built without looking for the
  // files.
  EXPECT_EQ(GetImageDirectory(), "C:\\Quintara\\skin\\");
  EXPECT_EQ(GetLoginImagePath(), "C:\\Quintara\\skin\\login_bg.png");
  EXPECT_EQ(GetPanelImagePath3(), "C:\\Quintara\\skin\\panel_expanded.png");
}
