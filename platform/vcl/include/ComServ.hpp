// The COM server of a library: its type library description, its class factories, the object
// count behind DllCanUnloadNow, and self-registration into the layer's registry.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "objbase.h"
#include "winlayer/ClassRegistry.h"
#include "winlayer/DispatchTable.h"

namespace vcl {

struct TEnumerationInfo {
  GUID guid;
  const char* name;
  std::vector<std::pair<const char*, long>> values;
};

struct TCoClassInfo {
  CLSID clsid;
  const char* name;  // the class name; the ProgID is the library's name, a dot and this
  const char* help;  // the description written for the class
  const winlayer::DispInterfaceInfo* defaultInterface;
  const winlayer::DispInterfaceInfo* defaultSource;  // the event interface, or null
};

// What a binary type library would hold, as tables in the code.
struct TTypeLibraryInfo {
  GUID libid;
  const char* name;
  const char* help;
  WORD majorVersion;
  WORD minorVersion;
  LCID lcid;
  std::vector<TCoClassInfo> coClasses;
  std::vector<const winlayer::DispInterfaceInfo*> interfaces;
  std::vector<TEnumerationInfo> enumerations;
};

enum TThreadingModel { tmSingle, tmApartment, tmFree, tmBoth };

class TComObjectFactory;

class TComServer {
 public:
  void SetTypeLibrary(const TTypeLibraryInfo* typeLibrary) { typeLibrary_ = typeLibrary; }
  const TTypeLibraryInfo* TypeLib() const { return typeLibrary_; }
  const TCoClassInfo* FindCoClass(REFCLSID clsid) const;
  void AddFactory(TComObjectFactory* factory) { factories_.push_back(factory); }

  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** object);
  HRESULT CanUnloadNow() const { return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE; }
  // Writes (or removes) the entries of the type library, its interfaces and every class.
  HRESULT UpdateRegistry(bool registerServer);
  // The library's own file, in Windows form.
  std::string ServerFileName() const;

  void CountObject(bool created) { created ? ++objects_ : --objects_; }
  void CountLock(bool lock) { lock ? ++locks_ : --locks_; }
  int ObjectCount() const { return objects_; }

 private:
  const TTypeLibraryInfo* typeLibrary_ = nullptr;
  std::vector<TComObjectFactory*> factories_;
  std::atomic<int> objects_{0};
  std::atomic<int> locks_{0};
};

// The server of the library this code is linked into.
TComServer& ComServer();

class TComObjectFactory : public IClassFactory {
 public:
  TComObjectFactory(TComServer& server, REFCLSID clsid, TThreadingModel threadingModel);
  virtual ~TComObjectFactory() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  // The factory lives as long as the library; references only keep the server loaded.
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

  const CLSID& ClassID() const { return clsid_; }
  const TCoClassInfo* CoClass() const { return server_.FindCoClass(clsid_); }
  std::string ProgID() const;
  TComServer& Server() const { return server_; }
  // False when a key of the class could not be written.
  virtual bool UpdateRegistry(bool registerServer);

 protected:
  TComServer& server_;
  CLSID clsid_;
  TThreadingModel threadingModel_;
};

// Registry helpers for self-registration, on HKEY_CLASSES_ROOT.
bool CreateRegKey(const std::string& key, const std::string& valueName, const std::string& value);
void DeleteRegKey(const std::string& key);

}  // namespace vcl
