#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "PathMap.h"
#include "WinReg.h"
#include "windows.h"

namespace {

typedef long (*EntryPoint)();

std::string DefaultValue(const std::string& subKey) {
  char text[1024] = {};
  LONG size = sizeof(text);
  if (RegQueryValueA(HKEY_CLASSES_ROOT, subKey.c_str(), text, &size) != ERROR_SUCCESS) return "<missing>";
  return text;
}

// Each control's registry entries live in a registry of the test's own.
class StandInControls : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-controls-XXXXXX";
    home_ = mkdtemp(pattern);
    setenv("WINLAYER_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("WINLAYER_HOME");
    std::system(("rm -rf '" + home_ + "'").c_str());
  }
  std::string home_;
};

TEST_F(StandInControls, RegisterAndUnregisterThemselves) {
  struct Case {
    const char* file;
    const char* progId;
    const char* clsid;
  } cases[] = {
      {WEBHOSTOR_FILE, "Webhostor.WebhostorCtrl.1", "{A4756330-D080-4EF2-A160-1D173710E53E}"},
      {QUADMARK_FILE, "Quadmark.QuadmarkCtrl.1", "{2EBD279A-ED3F-4340-ABD4-218F877F78F2}"},
      {LABELCMD_FILE, "Labelcmd.LabelcmdCtrl.1", "{7FA2EBAB-064C-4E8E-9379-ABD67CE81B45}"},
      {CODEXEL_FILE, "Codexel.CodeCtrl.1", "{4B1E7C2A-9D35-4F08-A6E1-3C7D2B90F514}"},
      {DEVICOR_FILE, "Devicor.TicketPrinter.1", "{8E03A5D1-2F6C-4B7A-9E14-D5C2B8A07F36}"},
      {TARGETOR_FILE, "Targetor.PrintTarget.1", "{C27F9B40-61D8-4E3A-B5F2-0A9E47D318C6}"},
  };
  for (const auto& c : cases) {
    std::string path = winlayer::ToWindowsPath(c.file);
    HMODULE module = LoadLibraryA(path.c_str());
    ASSERT_NE(module, nullptr) << c.file;
    auto registerServer = reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
    auto unregisterServer =
        reinterpret_cast<EntryPoint>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
    ASSERT_TRUE(registerServer && unregisterServer) << c.file;
    EXPECT_EQ(registerServer(), 0) << c.file;
    std::string classKey = std::string("CLSID\\") + c.clsid;
    EXPECT_EQ(DefaultValue(classKey + "\\InprocServer32"), path) << c.file;
    EXPECT_EQ(DefaultValue(classKey + "\\ProgID"), c.progId);
    EXPECT_EQ(DefaultValue(std::string(c.progId) + "\\CLSID"), c.clsid);
    EXPECT_EQ(unregisterServer(), 0) << c.file;
    EXPECT_EQ(DefaultValue(classKey + "\\InprocServer32"), "<missing>");
    EXPECT_EQ(DefaultValue(std::string(c.progId) + "\\CLSID"), "<missing>");
    FreeLibrary(module);
  }
}

}  // namespace
