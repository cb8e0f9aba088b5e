/*
 * Keeps the in-process COM server: one TComServer object holds the class factories and the type
 * library, hands out class objects by CLSID and writes or removes the registry keys. Each factory
 * adds itself to the server when constructed, so factories must exist before a class is asked for
 * or the server is registered. TComServer::UpdateRegistry handles the type library's keys first
 * and then lets every factory handle its own. References to a factory are counted as locks on the
 * server.
 */
#include "ComServ.hpp"

#include <dlfcn.h>

#include "PathMap.h"
#include "WinReg.h"

namespace vcl {

namespace {
// The standard marshalling classes of dual and dispatch interfaces.
const char kDualProxyStub[] = "{00020424-0000-0000-C000-000000000046}";
const char kDispatchProxyStub[] = "{00020420-0000-0000-C000-000000000046}";

std::string VersionText(WORD major, WORD minor) { return std::to_string(major) + "." + std::to_string(minor); }

// "C:\app\ctl.ocx" gives "C:\app"; a path without a backslash comes back unchanged.
std::string FolderOf(const std::string& windowsPath) {
  size_t slash = windowsPath.rfind('\\');
  return slash == std::string::npos ? windowsPath : windowsPath.substr(0, slash);
}
}  // namespace

TComServer& ComServer() {
  // Made on the first call, so factories that are static objects in other source files can use it
  // whatever their order of construction. It is never deleted and so stays valid while static
  // objects are destroyed at exit.
  static TComServer* server = new TComServer;
  return *server;
}

// The result points into the type library's own table, so the caller must not free it. Null means
// no library is set or the class is not in it.
const TCoClassInfo* TComServer::FindCoClass(REFCLSID clsid) const {
  if (!typeLibrary_) return nullptr;
  for (const auto& coClass : typeLibrary_->coClasses) {
    if (coClass.clsid == clsid) return &coClass;
  }
  return nullptr;
}

HRESULT TComServer::GetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  for (TComObjectFactory* factory : factories_) {
    // The factory is itself the class object; its QueryInterface takes the reference that the
    // caller gets.
    if (factory->ClassID() == clsid) return factory->QueryInterface(iid, object);
  }
  return CLASS_E_CLASSNOTAVAILABLE;
}

std::string TComServer::ServerFileName() const {
  Dl_info info{};
  // The address of a function in this module makes dladdr name the file that holds this code, not
  // the host program's.
  if (!dladdr(reinterpret_cast<const void*>(&ComServer), &info) || !info.dli_fname) return "";
  char resolved[4096];
  // Links and relative parts are resolved so that the registered path does not depend on the
  // current folder; if that fails, the loader's name is used as it is.
  const char* path = realpath(info.dli_fname, resolved) ? resolved : info.dli_fname;
  return winlayer::ToWindowsPath(path);
}

HRESULT TComServer::UpdateRegistry(bool registerServer) {
  std::string file = ServerFileName();
  // Without a file name there is nothing to register, and unregistering stops here as well.
  if (file.empty()) return E_FAIL;
  if (typeLibrary_) {
    std::string libid = winlayer::GuidToString(typeLibrary_->libid);
    std::string version = VersionText(typeLibrary_->majorVersion, typeLibrary_->minorVersion);
    std::string libKey = "TypeLib\\" + libid;
    std::string versionKey = libKey + "\\" + version;
    if (registerServer) {
      // The chain stops at the first key that cannot be written, and ok then keeps the loop below
      // from writing more. The 0 before win32 is the neutral language id.
      bool ok = CreateRegKey(versionKey, "", typeLibrary_->help) &&
                CreateRegKey(versionKey + "\\0\\win32", "", file) && CreateRegKey(versionKey + "\\FLAGS", "", "0") &&
                CreateRegKey(versionKey + "\\HELPDIR", "", FolderOf(file));
      for (const auto* intf : typeLibrary_->interfaces) {
        std::string key = "Interface\\" + winlayer::GuidToString(intf->iid);
        ok = ok && CreateRegKey(key, "", intf->name) &&
             CreateRegKey(key + "\\ProxyStubClsid32", "", intf->dual ? kDualProxyStub : kDispatchProxyStub) &&
             CreateRegKey(key + "\\TypeLib", "", libid) && CreateRegKey(key + "\\TypeLib", "Version", version);
      }
      // Leaves before any factory has written its class keys.
      if (!ok) return E_ACCESSDENIED;
    } else {
      for (const auto* intf : typeLibrary_->interfaces) DeleteRegKey("Interface\\" + winlayer::GuidToString(intf->iid));
      DeleteRegKey(versionKey);
      // The library's key goes once no other version is registered under it.
      HKEY key = nullptr;
      if (RegOpenKeyA(HKEY_CLASSES_ROOT, libKey.c_str(), &key) == ERROR_SUCCESS) {
        char name[64];
        // With version 1.0 just deleted and 2.0 still registered, the enumeration finds 2.0 and
        // the library's key stays.
        bool empty = RegEnumKeyA(key, 0, name, sizeof name) != ERROR_SUCCESS;
        RegCloseKey(key);
        if (empty) DeleteRegKey(libKey);
      }
    }
  }
  bool written = true;
  // The call stands left of the && so that every factory gets its turn even after an earlier one
  // failed.
  for (TComObjectFactory* factory : factories_) written = factory->UpdateRegistry(registerServer) && written;
  return written ? S_OK : E_ACCESSDENIED;
}

// Opens the key if it exists, else creates it with any missing parents, and overwrites the value.
// An empty valueName means the key's default value.
bool CreateRegKey(const std::string& key, const std::string& valueName, const std::string& value) {
  HKEY handle = nullptr;
  if (RegCreateKeyA(HKEY_CLASSES_ROOT, key.c_str(), &handle) != ERROR_SUCCESS) return false;
  // A REG_SZ size includes the terminating null, hence the + 1.
  LSTATUS status = RegSetValueExA(handle, valueName.empty() ? nullptr : valueName.c_str(), 0, REG_SZ,
                                  reinterpret_cast<const BYTE*>(value.c_str()), static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return status == ERROR_SUCCESS;
}

// Removes the key with all its subkeys. The result is dropped, so unregistering something that was
// never registered is no error.
void DeleteRegKey(const std::string& key) { RegDeleteTreeA(HKEY_CLASSES_ROOT, key.c_str()); }

TComObjectFactory::TComObjectFactory(TComServer& server, REFCLSID clsid, TThreadingModel threadingModel)
    : server_(server), clsid_(clsid), threadingModel_(threadingModel) {
  // The server finds factories through this pointer, so a factory has to live as long as the
  // server may be used.
  server_.AddFactory(this);
}

HRESULT TComObjectFactory::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IClassFactory) {
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// There is no count per factory: each reference is a server lock, and Release never deletes the
// object. The returned 2 and 1 are fixed values, not real counts.
ULONG TComObjectFactory::AddRef() {
  server_.CountLock(true);
  return 2;
}

ULONG TComObjectFactory::Release() {
  server_.CountLock(false);
  return 1;
}

HRESULT TComObjectFactory::LockServer(BOOL lock) {
  server_.CountLock(lock != FALSE);
  return S_OK;
}

// A library named Lib with a class Ctl gives "Lib.Ctl". The result is empty for a class outside
// the type library, and UpdateRegistry then leaves out the ProgID keys.
std::string TComObjectFactory::ProgID() const {
  const TCoClassInfo* coClass = CoClass();
  const TTypeLibraryInfo* library = server_.TypeLib();
  if (!coClass || !library) return "";
  return std::string(library->name) + "." + coClass->name;
}

bool TComObjectFactory::UpdateRegistry(bool registerServer) {
  // Indexed by threadingModel_, so the order must match the values of TThreadingModel. For
  // tmSingle no ThreadingModel value is written.
  static const char* const kThreadingModels[] = {"", "Apartment", "Free", "Both"};
  const TCoClassInfo* coClass = CoClass();
  std::string classKey = "CLSID\\" + winlayer::GuidToString(clsid_);
  std::string progId = ProgID();
  if (!registerServer) {
    DeleteRegKey(classKey);
    if (!progId.empty()) DeleteRegKey(progId);
    // True even when the keys were not there, since DeleteRegKey reports nothing.
    return true;
  }
  std::string description = coClass ? coClass->help : "";
  bool ok = CreateRegKey(classKey, "", description) &&
            CreateRegKey(classKey + "\\InprocServer32", "", server_.ServerFileName());
  if (ok && threadingModel_ != tmSingle)
    ok = CreateRegKey(classKey + "\\InprocServer32", "ThreadingModel", kThreadingModels[threadingModel_]);
  if (ok && !progId.empty()) {
    // The link is written both ways: from the class to its ProgID, and from the ProgID to the
    // CLSID for lookups by name.
    ok = CreateRegKey(classKey + "\\ProgID", "", progId) && CreateRegKey(progId, "", description) &&
         CreateRegKey(progId + "\\CLSID", "", winlayer::GuidToString(clsid_));
  }
  if (ok) {
    if (const TTypeLibraryInfo* library = server_.TypeLib()) {
      ok = CreateRegKey(classKey + "\\TypeLib", "", winlayer::GuidToString(library->libid)) &&
           CreateRegKey(classKey + "\\Version", "", VersionText(library->majorVersion, library->minorVersion));
    }
  }
  return ok;
}

}  // namespace vcl
