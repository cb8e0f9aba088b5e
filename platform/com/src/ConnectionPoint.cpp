/*
 * Holds the sinks connected for one event interface, keyed by cookie, with one reference on each.
 * Advise and Unadvise change the map under the lock, while the change callback and the releases of
 * removed sinks run after it is dropped, since both may call back into this object. The firing
 * code takes its own referenced list from Sinks.
 */
#include "winlayer/ConnectionPoint.h"

namespace winlayer {

// The container pointer is stored without AddRef: the point lives inside the container, and a
// counted reference would keep both alive forever.
ConnectionPoint::ConnectionPoint(IConnectionPointContainer* container, REFIID iid, bool single,
                                 std::function<void(IUnknown*)> changed)
    : container_(container), iid_(iid), single_(single), changed_(std::move(changed)) {}

ConnectionPoint::~ConnectionPoint() { DisconnectAll(); }

HRESULT ConnectionPoint::QueryInterface(REFIID riid, void** object) {
  if (!object) return E_POINTER;
  if (riid == IID_IUnknown || riid == IID_IConnectionPoint) {
    *object = static_cast<IConnectionPoint*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

// A client that holds only this point therefore keeps the whole container alive.
ULONG ConnectionPoint::AddRef() { return container_->AddRef(); }
ULONG ConnectionPoint::Release() { return container_->Release(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* iid) {
  if (!iid) return E_POINTER;
  *iid = iid_;
  return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** container) {
  if (!container) return E_POINTER;
  *container = container_;
  container_->AddRef();
  return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
  if (!sink || !cookie) return E_POINTER;
  *cookie = 0;
  IUnknown* connected = nullptr;
  // Script sinks often answer only IDispatch for an event dispinterface.
  if (sink->QueryInterface(iid_, reinterpret_cast<void**>(&connected)) != S_OK &&
      sink->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&connected)) != S_OK)
    return CONNECT_E_CANNOTCONNECT;
  {
    std::lock_guard<std::mutex> hold(lock_);
    if (single_ && !sinks_.empty()) {
      // Gives back the reference that QueryInterface added, as this sink is not stored.
      connected->Release();
      return CONNECT_E_ADVISELIMIT;
    }
    *cookie = nextCookie_++;
    // The map takes over that reference. Cookies start at 1, so the 0 set above stands for no
    // connection.
    sinks_[*cookie] = connected;
  }
  if (changed_) changed_(single_ ? connected : nullptr);
  return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
  IUnknown* sink = nullptr;
  {
    std::lock_guard<std::mutex> hold(lock_);
    auto found = sinks_.find(cookie);
    if (found == sinks_.end()) return CONNECT_E_NOCONNECTION;
    sink = found->second;
    sinks_.erase(found);
  }
  if (changed_) changed_(nullptr);
  // The callback has run by now, so the sink outlives it.
  sink->Release();
  return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** enumerator) {
  if (enumerator) *enumerator = nullptr;
  return E_NOTIMPL;
}

std::vector<IUnknown*> ConnectionPoint::Sinks() {
  std::lock_guard<std::mutex> hold(lock_);
  std::vector<IUnknown*> sinks;
  for (auto& [cookie, sink] : sinks_) {
    // The extra reference keeps a sink valid even if it is disconnected while events are being
    // fired.
    sink->AddRef();
    sinks.push_back(sink);
  }
  return sinks;
}

void ConnectionPoint::DisconnectAll() {
  std::map<DWORD, IUnknown*> dropped;
  {
    std::lock_guard<std::mutex> hold(lock_);
    // Swapping empties the map under the lock and leaves the releases for afterwards. The change
    // callback is not called here.
    dropped.swap(sinks_);
  }
  for (auto& [cookie, sink] : dropped) sink->Release();
}

}  // namespace winlayer
