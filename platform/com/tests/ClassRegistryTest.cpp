/*
 * Covers class creation through CoCreateInstance, COM initialisation per thread, and the text form
 * of GUIDs. TestThing is registered as a built-in class during static initialisation, and a
 * provider serves a second class id by handing out the first one's factory. Tests on the ComThread
 * fixture run between CoInitialize and CoUninitialize, after which g_live must show that no
 * TestThing is left. The initialisation test runs on a thread of its own to start from a clean
 * count.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ole2.h"

namespace {

DEFINE_GUID(CLSID_TestThing, 0x1b2c3d4e, 0x5f60, 0x4172, 0x83, 0x94, 0xa5, 0xb6, 0xc7, 0xd8, 0xe9, 0xfa);
DEFINE_GUID(CLSID_ProvidedThing, 0x2b2c3d4e, 0x5f60, 0x4172, 0x83, 0x94, 0xa5, 0xb6, 0xc7, 0xd8, 0xe9, 0xfa);
DEFINE_GUID(CLSID_Nothing, 0x9, 0x9, 0x9, 0, 0, 0, 0, 0, 0, 0, 9);
DEFINE_GUID(IID_ITestThing, 0x3b2c3d4e, 0x5f60, 0x4172, 0x83, 0x94, 0xa5, 0xb6, 0xc7, 0xd8, 0xe9, 0xfa);

std::atomic<int> g_live{0};

struct ITestThing : public IUnknown {
  virtual int STDMETHODCALLTYPE Answer() = 0;
};

class TestThing final : public ITestThing {
 public:
  TestThing() { ++g_live; }
  ~TestThing() { --g_live; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid != IID_IUnknown && riid != IID_ITestThing) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<ITestThing*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (!left) delete this;
    return left;
  }
  int STDMETHODCALLTYPE Answer() override { return 42; }

 private:
  ULONG refs_ = 1;
};

// A new object starts with one reference, QueryInterface adds the caller's, and Release drops the
// first. If the interface is refused, the count falls from 1 to 0 and the object deletes itself,
// so a failure leaks nothing.
HRESULT CreateTestThing(IUnknown* outer, REFIID iid, void** out) {
  if (outer) return CLASS_E_NOAGGREGATION;
  auto* thing = new TestThing;
  HRESULT hr = thing->QueryInterface(iid, out);
  thing->Release();
  return hr;
}

const bool registered = winlayer::RegisterBuiltinClass(CLSID_TestThing, &CreateTestThing);

int g_providerCalls = 0;
// Declines other class ids with REGDB_E_CLASSNOTREG. The counter rises before that check, so it
// records every request that gets as far as this provider.
HRESULT Provider(REFCLSID clsid, DWORD, REFIID iid, void** out) {
  ++g_providerCalls;
  if (clsid != CLSID_ProvidedThing) return REGDB_E_CLASSNOTREG;
  IClassFactory* factory = nullptr;
  // Hands out the built-in factory, as a loaded library's DllGetClassObject would its own.
  HRESULT hr = CoGetClassObject(CLSID_TestThing, CLSCTX_INPROC_SERVER, nullptr, iid, reinterpret_cast<void**>(&factory));
  *out = factory;
  return hr;
}

class ComThread : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(CoInitialize(nullptr), S_OK); }
  void TearDown() override {
    CoUninitialize();
    EXPECT_EQ(g_live, 0);
  }
};

TEST_F(ComThread, CreatesARegisteredClass) {
  ASSERT_TRUE(registered);
  ITestThing* thing = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing,
                             reinterpret_cast<void**>(&thing)),
            S_OK);
  EXPECT_EQ(thing->Answer(), 42);
  thing->Release();
}

TEST_F(ComThread, ReportsClassAndInterfaceFailures) {
  // Starts non-null so that the checks can tell a pointer reset on failure from one left
  // untouched.
  void* out = reinterpret_cast<void*>(1);
  EXPECT_EQ(CoCreateInstance(CLSID_Nothing, nullptr, CLSCTX_ALL, IID_IUnknown, &out), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &out),
            E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // Lives on the stack, so its starting reference must not be released: at zero it would delete
  // itself.
  TestThing outer;
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, &outer, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown, &out),
            REGDB_E_CLASSNOTREG);
}

TEST_F(ComThread, AsksProvidersForClassesNotBuiltIn) {
  // Being static, the provider is added once even if the test is repeated in the same process. The
  // call count is compared with an earlier reading for the same reason.
  static const bool added = winlayer::AddClassObjectProvider(&Provider);
  ASSERT_TRUE(added);
  int before = g_providerCalls;
  ITestThing* thing = nullptr;
  ASSERT_EQ(CoCreateInstance(CLSID_ProvidedThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing,
                             reinterpret_cast<void**>(&thing)),
            S_OK);
  EXPECT_EQ(thing->Answer(), 42);
  thing->Release();
  ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing,
                             reinterpret_cast<void**>(&thing)),
            S_OK);
  thing->Release();
  EXPECT_EQ(g_providerCalls, before + 1) << "built-in classes come first";
}

TEST(ComInit, IsCountedPerThread) {
  std::thread([] {
    void* out = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &out),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // OLE needs a single-threaded apartment, so this fails and adds nothing to the count. The two
    // successful CoInitializeEx calls are then matched by two CoUninitialize calls.
    EXPECT_EQ(OleInitialize(nullptr), RPC_E_CHANGED_MODE);
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE);
    CoUninitialize();
    CoUninitialize();
    EXPECT_EQ(OleInitialize(nullptr), S_OK) << "fully uninitialised, the model may change";
    OleUninitialize();
  }).join();
}

TEST(Guid, TextRoundTrip) {
  OLECHAR text[39];
  // 38 visible characters plus the nul make 39, and the return value counts the nul. A buffer of
  // 38 is too small and gives 0.
  ASSERT_EQ(StringFromGUID2(CLSID_TestThing, text, 39), 39);
  EXPECT_EQ(std::u16string(text), u"{1B2C3D4E-5F60-4172-8394-A5B6C7D8E9FA}");
  EXPECT_EQ(StringFromGUID2(CLSID_TestThing, text, 38), 0);

  CLSID back{};
  ASSERT_EQ(CLSIDFromString(u"{1b2c3d4e-5f60-4172-8394-a5b6c7d8e9fa}", &back), S_OK);
  EXPECT_TRUE(back == CLSID_TestThing);
  // Three malformed texts: one digit short, a plus sign in place of a hyphen, and a G among the
  // hex digits.
  EXPECT_EQ(CLSIDFromString(u"{1B2C3D4E-5F60-4172-8394-A5B6C7D8E9F}", &back), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"{1B2C3D4E+5F60-4172-8394-A5B6C7D8E9FA}", &back), CO_E_CLASSSTRING);
  EXPECT_EQ(CLSIDFromString(u"{1B2C3D4E-5F60-4172-8394-A5B6C7D8E9FG}", &back), CO_E_CLASSSTRING);

  LPOLESTR allocated = nullptr;
  ASSERT_EQ(StringFromCLSID(IID_IClassFactory, &allocated), S_OK);
  EXPECT_EQ(std::u16string(allocated), u"{00000001-0000-0000-C000-000000000046}");
  // StringFromCLSID allocates with the COM task allocator, so the text must go back through
  // CoTaskMemFree.
  CoTaskMemFree(allocated);
}

}  // namespace
