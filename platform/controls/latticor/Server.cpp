// The in-process server entry points of Latticor.dll: the class object and self-registration
// into HKEY_CLASSES_ROOT as registration leaves it for the container's lookup.
#include <dlfcn.h>
#include <stdlib.h>

#include <atomic>
#include <new>
#include <string>

#include "GridControl.h"
#include "LatticorIds.h"
#include "PathMap.h"
#include "WinReg.h"
#include "winlayer/ClassRegistry.h"

namespace {

// Gives a host its way into the library: DllGetClassObject hands out a class factory, whose
// CreateInstance passes on to CreateGridControl, and DllCanUnloadNow agrees to unloading once no
// control lives and g_locks is back at zero. LockServer moves that count for the library as a
// whole, not for one factory. DllRegisterServer writes the keys under the class id and the ProgID
// that lead a host to this library's file, and DllUnregisterServer deletes both trees.
std::atomic<long> g_locks{0};
// SELFREG_E_CLASS: the class could not be registered.
constexpr HRESULT kRegistrationFailed = static_cast<HRESULT>(0x80040201L);

class GridClassFactory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    // No control is made as part of an outer object; the caller's pointer is already null by then.
    if (outer) return CLASS_E_NOAGGREGATION;
    return latticor::CreateGridControl(riid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  // Starts at one for the creator's own reference, which DllGetClassObject gives up after its
  // QueryInterface.
  std::atomic<ULONG> refs_{1};
};

// This library's own file, in Windows form, as the registry keeps it.
std::string LibraryPath() {
  Dl_info info = {};
  // dladdr finds the loaded file that holds this function's own address, so the answer is this
  // library and not the host program.
  if (!dladdr(reinterpret_cast<const void*>(&LibraryPath), &info) || !info.dli_fname) return {};
  // A library loaded by a relative name is registered by its full path, so any program finds it.
  char* full = realpath(info.dli_fname, nullptr);
  if (!full) return {};
  std::string path = winlayer::ToWindowsPath(full);
  free(full);
  return path;
}

bool SetDefault(const std::string& key, const std::string& value) {
  return RegSetValueA(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(), static_cast<DWORD>(value.size())) ==
         ERROR_SUCCESS;
}

bool SetNamed(const std::string& keyPath, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, keyPath.c_str(), &key) != ERROR_SUCCESS) return false;
  // The size counts the closing null here, so "Apartment" goes in as 9 + 1 = 10 bytes, while
  // RegSetValueA in SetDefault is given the length without it.
  LSTATUS status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid,
                                                                                      LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (clsid != CLSID_Latticor) return CLASS_E_CLASSNOTAVAILABLE;
  GridClassFactory* factory = new (std::nothrow) GridClassFactory();
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(riid, object);
  // After a successful QueryInterface this leaves the caller's reference as the only one; after a
  // failed one the count drops from 1 to 0 and the factory deletes itself.
  factory->Release();
  return hr;
}

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllCanUnloadNow() {
  return latticor::LiveObjects() == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllRegisterServer() {
  std::string path = LibraryPath();
  if (path.empty()) return kRegistrationFailed;
  std::string clsid = winlayer::GuidToString(CLSID_Latticor);
  std::string classKey = "CLSID\\" + clsid;
  // The chain stops at the first value that cannot be written; values written before it stay in
  // the registry.
  bool ok = SetDefault(classKey, "Latticor Grid Control") && SetDefault(classKey + "\\InprocServer32", path) &&
            SetNamed(classKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
            SetDefault(classKey + "\\ProgID", kLatticorProgId) && SetDefault(classKey + "\\Control", "") &&
            SetDefault(kLatticorProgId, "Latticor Grid Control") &&
            SetDefault(std::string(kLatticorProgId) + "\\CLSID", clsid);
  return ok ? S_OK : kRegistrationFailed;
}

__attribute__((visibility("default"))) HRESULT STDMETHODCALLTYPE DllUnregisterServer() {
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + winlayer::GuidToString(CLSID_Latticor)).c_str());
  RegDeleteTreeA(HKEY_CLASSES_ROOT, kLatticorProgId);
  return S_OK;
}

}  // extern "C"
