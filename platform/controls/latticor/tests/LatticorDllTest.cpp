// Latticor.dll as the updater and the client meet it: registered by its own DllRegisterServer,
// then created by class identifier or ProgID through the layer's registry, and placed as a child
// window of the host, in the host's window tree.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "LatticorIds.h"
#include "PathMap.h"
#include "winlayer/ClassRegistry.h"
#include "WinNls.h"
#include "WinReg.h"
#include "objbase.h"
#include "oleidl.h"
#include "winlayer/Hooks.h"

namespace {

// Gives the test a home folder of its own, named after the process, and loads the library into the
// test process. Test runs going on at the same time therefore do not share a folder.
class LatticorDllTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = std::filesystem::temp_directory_path() / ("latticor-dll-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    // Set before the first call into the layer, so that whatever reads the variable from then on
    // finds the temporary folder.
    setenv("WINLAYER_HOME", home_.c_str(), 1);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    library_ = LoadLibraryA(LATTICOR_DLL);
    ASSERT_NE(nullptr, library_) << dlerror();
  }
  void TearDown() override {
    CoUninitialize();
    std::filesystem::remove_all(home_);
  }
  // Fits only exports that take no arguments, because the address is cast to such a function. A
  // missing export answers E_FAIL, which none of the checks below accept.
  HRESULT CallExport(const char* name) {
    auto entry = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library_, name)));
    return entry ? entry() : E_FAIL;
  }

  std::filesystem::path home_;
  HMODULE library_ = nullptr;
};

TEST_F(LatticorDllTest, RegistersItselfAndIsCreatedThroughTheRegistry) {
  IDispatch* grid = nullptr;
  // Must come before the registration: the failure here shows that the later success is due to
  // DllRegisterServer and not to an entry that was already there.
  EXPECT_EQ(REGDB_E_CLASSNOTREG, CoCreateInstance(CLSID_Latticor, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                                  reinterpret_cast<void**>(&grid)));
  ASSERT_EQ(S_OK, CallExport("DllRegisterServer"));
  char path[512] = {};
  LONG size = sizeof path;
  std::string key = "CLSID\\" + winlayer::GuidToString(CLSID_Latticor) + "\\InprocServer32";
  ASSERT_EQ(ERROR_SUCCESS, RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), path, &size));
  // The registry holds a Windows path. MapPath turns it into a path of this system, and canonical
  // makes both sides comparable even if one is relative or goes through a link.
  EXPECT_EQ(std::filesystem::canonical(LATTICOR_DLL), std::filesystem::canonical(winlayer::MapPath(path)));

  CLSID byName = {};
  ASSERT_EQ(S_OK, CLSIDFromProgID(winlayer::Utf8ToUtf16(kLatticorProgId).c_str(), &byName));
  EXPECT_TRUE(byName == CLSID_Latticor);
  ASSERT_EQ(S_OK, CoCreateInstance(byName, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&grid)));

  // The control's window joins the host's window tree, so the host sees and moves it.
  WNDCLASSA hostClass = {};
  hostClass.lpfnWndProc = DefWindowProcA;
  hostClass.lpszClassName = "LatticorDllHost";
  RegisterClassA(&hostClass);
  HWND host = CreateWindowExA(0, "LatticorDllHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, host);
  IOleObject* ole = nullptr;
  ASSERT_EQ(S_OK, grid->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole)));
  // Given as left, top, right and bottom, so the window is 210 - 10 = 200 wide, as checked below.
  RECT place = {10, 10, 210, 110};
  EXPECT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host, &place));
  IOleInPlaceObject* inPlace = nullptr;
  ASSERT_EQ(S_OK, grid->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace)));
  HWND window = nullptr;
  ASSERT_EQ(S_OK, inPlace->GetWindow(&window));
  EXPECT_TRUE(IsChild(host, window));
  RECT rect = {};
  GetWindowRect(window, &rect);
  EXPECT_EQ(200, rect.right - rect.left);
  inPlace->Release();
  // Closing destroys the control's window but not the control: grid still holds a reference, so
  // the library must refuse to unload until that is released.
  ole->Close(OLECLOSE_NOSAVE);
  ole->Release();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(S_FALSE, CallExport("DllCanUnloadNow"));
  grid->Release();
  EXPECT_EQ(S_OK, CallExport("DllCanUnloadNow"));
  DestroyWindow(host);

  EXPECT_EQ(S_OK, CallExport("DllUnregisterServer"));
  // The ProgID must no longer resolve once the registration has been removed.
  EXPECT_NE(S_OK, CLSIDFromProgID(winlayer::Utf8ToUtf16(kLatticorProgId).c_str(), &byName));
}

}  // namespace
