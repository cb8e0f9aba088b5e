/*
 * Finds in-process COM servers through the registry and maps between ProgIDs and CLSIDs. A
 * provider registered during static initialisation reads the server path for a CLSID, loads the
 * library once and asks its DllGetClassObject for the class object. ProgID lookup tries names
 * registered by the program before the registry. Loaded modules and registered names each sit in a
 * map guarded by its own mutex.
 */
#include "winlayer/InprocServer.h"

#include <map>
#include <mutex>
#include <string>

#include "WinNls.h"
#include "WinReg.h"
#include "objbase.h"
#include "winlayer/ClassRegistry.h"

// Named by the COM library's link options so that every program using COM links this provider.
extern "C" int winlayer_inproc_server_provider;
int winlayer_inproc_server_provider = 0;

namespace {

// The default value of HKEY_CLASSES_ROOT\<path>, or false.
bool ReadDefault(const std::string& path, std::string* value) {
  HKEY key = nullptr;
  if (RegOpenKeyA(HKEY_CLASSES_ROOT, path.c_str(), &key) != ERROR_SUCCESS) return false;
  char buffer[1024];
  DWORD size = sizeof buffer;
  DWORD type = 0;
  LSTATUS status = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(key);
  // size counts the terminator, which the next line drops: 11 stored bytes give 10 characters. A
  // value larger than the buffer fails the query and counts as absent.
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || size == 0) return false;
  value->assign(buffer, size - 1);
  return !value->empty();
}

struct LoadedLibraries {
  std::mutex lock;
  std::map<std::string, HMODULE> byPath;
};

// Created on first use and never destroyed, so it is usable during static initialisation and still
// there while other statics are torn down.
LoadedLibraries& Libraries() {
  static LoadedLibraries* libraries = new LoadedLibraries;
  return *libraries;
}

HMODULE LoadServer(const std::string& path) {
  LoadedLibraries& libraries = Libraries();
  // Held across LoadLibraryA so that two threads asking for the same path share one load. A failed
  // load is not remembered, and the next request tries again.
  std::lock_guard<std::mutex> hold(libraries.lock);
  auto found = libraries.byPath.find(path);
  if (found != libraries.byPath.end()) return found->second;
  HMODULE module = LoadLibraryA(path.c_str());
  if (module) libraries.byPath[path] = module;
  return module;
}

HRESULT ProvideFromRegistry(REFCLSID clsid, DWORD clsContext, REFIID iid, void** object) {
  if (!(clsContext & CLSCTX_INPROC_SERVER)) return REGDB_E_CLASSNOTREG;
  std::string path;
  if (!ReadDefault("CLSID\\" + winlayer::GuidToString(clsid) + "\\InprocServer32", &path)) return REGDB_E_CLASSNOTREG;
  HMODULE module = LoadServer(path);
  if (!module) return CO_E_DLLNOTFOUND;
  auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
  if (!getClassObject) return CO_E_ERRORINDLL;
  return getClassObject(clsid, iid, object);
}

const bool registered = winlayer::AddClassObjectProvider(&ProvideFromRegistry);

struct BuiltinProgIDs {
  std::mutex lock;
  std::map<std::string, CLSID> byName;  // upper case
};

BuiltinProgIDs& ProgIDs() {
  static BuiltinProgIDs* ids = new BuiltinProgIDs;
  return *ids;
}

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

namespace winlayer {
// Names are stored in upper case to make lookup case-insensitive. Registering a name again
// replaces its CLSID.
bool RegisterBuiltinProgID(const char* progId, REFCLSID clsid) {
  if (!progId || !*progId) return false;
  BuiltinProgIDs& ids = ProgIDs();
  std::lock_guard<std::mutex> hold(ids.lock);
  ids.byName[Upper(progId)] = clsid;
  return true;
}
}  // namespace winlayer

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid) {
  if (!progId || !clsid) return E_INVALIDARG;
  std::string name = winlayer::Utf16ToUtf8(std::u16string(progId));
  // A backslash would make the registry path below point at a deeper key than the ProgID itself.
  if (name.empty() || name.find('\\') != std::string::npos) return CO_E_CLASSSTRING;
  {
    // The inner scope releases the lock before the registry is read.
    BuiltinProgIDs& ids = ProgIDs();
    std::lock_guard<std::mutex> hold(ids.lock);
    auto found = ids.byName.find(Upper(name));
    if (found != ids.byName.end()) {
      *clsid = found->second;
      return S_OK;
    }
  }
  std::string text;
  if (!ReadDefault(name + "\\CLSID", &text)) return CO_E_CLASSSTRING;
  return winlayer::GuidFromString(text, clsid) ? S_OK : CO_E_CLASSSTRING;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
  if (!progId) return E_INVALIDARG;
  *progId = nullptr;
  std::string text;
  if (!ReadDefault("CLSID\\" + winlayer::GuidToString(clsid) + "\\ProgID", &text)) return REGDB_E_CLASSNOTREG;
  // The extra character holds the terminator; the caller frees the text with CoTaskMemFree.
  std::u16string wide = winlayer::Utf8ToUtf16(text);
  *progId = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (!*progId) return E_OUTOFMEMORY;
  std::copy(wide.begin(), wide.end(), *progId);
  (*progId)[wide.size()] = 0;
  return S_OK;
}

// A library is unloaded only if it exports DllCanUnloadNow and answers S_OK; one without the
// export stays loaded. Erasing the entry makes a later LoadServer load that path afresh.
void CoFreeUnusedLibraries() {
  LoadedLibraries& libraries = Libraries();
  std::lock_guard<std::mutex> hold(libraries.lock);
  for (auto it = libraries.byPath.begin(); it != libraries.byPath.end();) {
    auto canUnload = reinterpret_cast<LPFNCANUNLOADNOW>(reinterpret_cast<void*>(GetProcAddress(it->second, "DllCanUnloadNow")));
    if (canUnload && canUnload() == S_OK) {
      FreeLibrary(it->second);
      it = libraries.byPath.erase(it);
    } else {
      ++it;
    }
  }
}
