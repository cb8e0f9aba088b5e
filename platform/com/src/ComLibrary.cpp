/*
 * Keeps a per-thread initialisation count and a process-wide, mutex-guarded table of creation
 * functions and providers, and makes COM objects from them. CoCreateInstance goes through
 * CoGetClassObject, which requires an initialised thread, tries the built-in table first and then
 * asks the providers in turn. Lookups copy what they need out of the table, so creation functions
 * and providers run without the lock held. Task memory is plain malloc memory.
 */
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "ole2.h"
#include "winlayer/ComObject.h"

namespace {

struct ThreadComState {
  // The model below has meaning only while this count is above zero.
  int count = 0;
  DWORD model = COINIT_APARTMENTTHREADED;
};
thread_local ThreadComState t_com;

bool IsThreadInitialized() { return t_com.count > 0; }

struct Registry {
  std::mutex lock;
  std::map<CLSID, winlayer::BuiltinCreateFunction> builtins;
  std::vector<winlayer::ClassObjectProvider> providers;
};

// Built on first use: registrations run from other files' static initialisers.
Registry& TheRegistry() {
  // Never deleted, so a class can still be unregistered from a static destructor at exit.
  static Registry* registry = new Registry;
  return *registry;
}

// The class object handed out for a built-in class.
class BuiltinClassFactory final : public winlayer::RefCountedObject<IClassFactory> {
 public:
  explicit BuiltinClassFactory(winlayer::BuiltinCreateFunction create) : create_(create) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryAmong(riid, ppvObject, IID_IClassFactory);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppvObject) override {
    if (!ppvObject) return E_POINTER;
    *ppvObject = nullptr;
    // Aggregation is left to the creation function, which receives the outer object unchanged.
    return create_(pUnkOuter, riid, ppvObject);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  winlayer::BuiltinCreateFunction create_;
};

winlayer::BuiltinCreateFunction FindBuiltin(REFCLSID clsid) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  auto found = registry.builtins.find(clsid);
  return found == registry.builtins.end() ? nullptr : found->second;
}

// Returns a copy, because a provider may itself register a class and std::mutex cannot be locked
// twice by one thread.
std::vector<winlayer::ClassObjectProvider> Providers() {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  return registry.providers;
}

}  // namespace

namespace winlayer {

bool RegisterBuiltinClass(REFCLSID clsid, BuiltinCreateFunction create) {
  // Null is refused because FindBuiltin uses it to mean that the class is unknown.
  if (!create) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.builtins[clsid] = create;
  return true;
}

void UnregisterBuiltinClass(REFCLSID clsid) {
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  registry.builtins.erase(clsid);
}

bool AddClassObjectProvider(ClassObjectProvider provider) {
  if (!provider) return false;
  Registry& registry = TheRegistry();
  std::lock_guard<std::mutex> hold(registry.lock);
  // Duplicates are not filtered: a provider added twice is asked twice.
  registry.providers.push_back(provider);
  return true;
}

}  // namespace winlayer

HRESULT CoInitializeEx(LPVOID, DWORD coInit) {
  DWORD model = (coInit & COINIT_APARTMENTTHREADED) ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
  if (t_com.count > 0) {
    // The count is untouched here, so a caller that gets this failure must not call CoUninitialize
    // for it.
    if (t_com.model != model) return RPC_E_CHANGED_MODE;
    ++t_com.count;
    // S_FALSE is a success that counts: after S_OK and one S_FALSE the count is 2, and two
    // CoUninitialize calls are needed.
    return S_FALSE;
  }
  t_com.model = model;
  t_com.count = 1;
  return S_OK;
}

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() {
  // Surplus calls are ignored, so the count cannot go negative.
  if (t_com.count > 0) --t_com.count;
}

HRESULT OleInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { CoUninitialize(); }

HRESULT CoGetClassObject(REFCLSID clsid, DWORD clsContext, COSERVERINFO*, REFIID iid, LPVOID* object) {
  if (!object) return E_INVALIDARG;
  *object = nullptr;
  if (!IsThreadInitialized()) return CO_E_NOTINITIALIZED;
  // Built-in classes are found only when the caller allows in-process servers; providers are asked
  // whatever the context.
  if (clsContext & CLSCTX_INPROC_SERVER) {
    if (winlayer::BuiltinCreateFunction create = FindBuiltin(clsid)) {
      auto* factory = new (std::nothrow) BuiltinClassFactory(create);
      if (!factory) return E_OUTOFMEMORY;
      HRESULT hr = factory->QueryInterface(iid, object);
      // Drops the creation reference. If the query succeeded the caller holds the one left; if it
      // failed this deletes the factory.
      factory->Release();
      return hr;
    }
  }
  for (winlayer::ClassObjectProvider provider : Providers()) {
    HRESULT hr = provider(clsid, clsContext, iid, object);
    // Success and every failure except an unknown class end the search.
    if (hr != REGDB_E_CLASSNOTREG) return hr;
  }
  return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD clsContext, REFIID iid, LPVOID* object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, clsContext, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  hr = factory->CreateInstance(outer, iid, object);
  factory->Release();
  return hr;
}

// A zero size becomes one byte, so a null result can only mean that memory ran out.
LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size ? size : 1); }

// Without the same rule, realloc to size zero could free the block.
LPVOID CoTaskMemRealloc(LPVOID memory, SIZE_T size) { return std::realloc(memory, size ? size : 1); }

void CoTaskMemFree(LPVOID memory) { std::free(memory); }
