// Every picture and page the client names below its program folder is in the install folder and
// is a picture it can show: run against a folder laid out by `cmake --install`.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "AppFiles.h"
#include "AppPaths.h"
#include "ShellTexts.h"
#include "SkinImages.h"
#include "gdiplus.h"
#include "StartupTexts.h"

namespace {

// The install folder the test looks at; the program folder's part of each path is replaced by it.
std::string InstallRoot() {
  const char* root = std::getenv("QUINTARA_INSTALLED");
  return root ? root : "";
}

std::string Installed(const std::string& windowsPath) {
  std::string relative = windowsPath.substr(GetAppDirectory().size());
  for (char& c : relative)
    if (c == '\\') c = '/';
  return InstallRoot() + "/" + relative;
}

std::string AsWindowsPath(const std::string& posix) {
  std::string path = "Z:" + posix;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace

TEST(Skin, EveryPictureTheCodeNamesIsInstalledAndShows) {
  if (InstallRoot().empty()) GTEST_SKIP() << "run through skin_installed.sh, which lays out the install folder";
  const std::string pictures[] = {
      GetLoginImagePath(),
      GetImageDirectory() + kLoginLogoFile,
      GetTopBarImagePath1(),
      GetTopBarImagePath2(),
      GetTopBarImagePath3(),
      GetTopBarImagePath4(),
      GetImageDirectory() + kTopBarIcon1,
      GetImageDirectory() + kTopBarIcon2,
      GetImageDirectory() + kTopBarIcon3,
      GetImageDirectory() + kTopBarIcon4,
      GetHeaderImagePath1(),
      GetHeaderImagePath2(),
      GetPanelImagePath1(),
      GetPanelImagePath2(),
      GetPanelImagePath3(),
  };
  for (const std::string& picture : pictures) {
    SCOPED_TRACE(picture);
    std::string file = Installed(picture);
    ASSERT_TRUE(std::filesystem::is_regular_file(file)) << file;
    Gdiplus::Image* image = LoadGdiplusImage(AsWindowsPath(file));
    ASSERT_TRUE(image);
    EXPECT_GT(image->GetWidth(), 0u);
    EXPECT_GT(image->GetHeight(), 0u);
    delete image;
  }
  // The page the wait panel shows, with the two elements its page events name.
  std::string wait = Installed(GetAppDirectory() + kWaitPageFile);
  ASSERT_TRUE(std::filesystem::is_regular_file(wait));
  std::ifstream in(wait);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find(std::string("id=\"") + kWaitPanelOkElement + "\""), std::string::npos);
  EXPECT_NE(text.find(std::string("id=\"") + kWaitPanelCancelElement + "\""), std::string::npos);
}
