/*
 * Registers a COM class through a server and its factory, then reads the registry to see whether
 * the class key is there. WINLAYER_HOME decides where the registry is kept, so each test points it
 * into its own temporary folder before calling UpdateRegistry. TearDown then puts the variable
 * back for whatever runs next in the process.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ComServ.hpp"
#include "WinReg.h"

namespace {

DEFINE_GUID(CLSID_RegistrationProbe, 0x5D0C3A61, 0x2E7B, 0x4C19, 0x9A, 0x40, 0x7E, 0x11, 0xC2, 0x58, 0x03, 0xB4);

class ProbeFactory : public vcl::TComObjectFactory {
 public:
  using TComObjectFactory::TComObjectFactory;
  // Registration needs no objects, so this just refuses. The out pointer is cleared first, as COM
  // expects of a failed call.
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    if (object) *object = nullptr;
    return E_NOTIMPL;
  }
};

// The registry lives in the layer's data folder; each case gets a folder of its own.
class ComServerRegistration : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/com-server-XXXXXX";
    folder_ = mkdtemp(pattern);
    const char* home = std::getenv("WINLAYER_HOME");
    // Kept apart from the value so that TearDown can tell an unset variable from an empty one.
    hadHome_ = home != nullptr;
    // Copied because the pointer from getenv may no longer be valid after setenv.
    if (home) savedHome_ = home;
  }
  void TearDown() override {
    if (hadHome_) setenv("WINLAYER_HOME", savedHome_.c_str(), 1);
    else unsetenv("WINLAYER_HOME");
    std::system(("rm -rf '" + folder_ + "'").c_str());
  }
  bool ClassIsRegistered() {
    HKEY key = nullptr;
    std::string path = "CLSID\\" + winlayer::GuidToString(CLSID_RegistrationProbe) + "\\InprocServer32";
    if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
  }

  std::string folder_;
  bool hadHome_ = false;
  std::string savedHome_;
};

TEST_F(ComServerRegistration, ClassesAreWrittenAndRemoved) {
  setenv("WINLAYER_HOME", (folder_ + "/home").c_str(), 1);
  vcl::TComServer server;
  // Declared after the server it is tied to, so it is destroyed first.
  ProbeFactory factory(server, CLSID_RegistrationProbe, vcl::tmApartment);
  EXPECT_EQ(server.UpdateRegistry(true), S_OK);
  EXPECT_TRUE(ClassIsRegistered());
  EXPECT_EQ(server.UpdateRegistry(false), S_OK);
  EXPECT_FALSE(ClassIsRegistered());
}

// A class whose keys could not be written is not registered, and the server must say so.
TEST_F(ComServerRegistration, ARegistryThatCannotBeWrittenFailsTheRegistration) {
  // A plain file stands where a folder is needed, so nothing can be created beneath it, not even
  // by root, whom permission bits would not stop.
  std::ofstream(folder_ + "/file") << "not a folder";
  setenv("WINLAYER_HOME", (folder_ + "/file/home").c_str(), 1);
  vcl::TComServer server;
  ProbeFactory factory(server, CLSID_RegistrationProbe, vcl::tmApartment);
  EXPECT_TRUE(FAILED(server.UpdateRegistry(true)));
  EXPECT_FALSE(ClassIsRegistered());
}

}  // namespace
