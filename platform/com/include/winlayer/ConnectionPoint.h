// A connection point for one outgoing interface, kept inside the object that fires the events
// (its container): it lives as long as the container and counts its references there.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "../ocidl.h"

namespace winlayer {

class ConnectionPoint final : public IConnectionPoint {
 public:
  // single: at most one sink at a time (a second Advise answers CONNECT_E_ADVISELIMIT).
  // changed is called after every Advise and Unadvise with the sink now connected (single) or
  // null.
  ConnectionPoint(IConnectionPointContainer* container, REFIID iid, bool single,
                  std::function<void(IUnknown* sink)> changed);
  ~ConnectionPoint();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override;
  HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** container) override;
  HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override;
  HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override;
  HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections** enumerator) override;

  const IID& Iid() const { return iid_; }
  // The connected sinks, each with a reference the caller releases.
  std::vector<IUnknown*> Sinks();
  // Drops every connection (the container is going away).
  void DisconnectAll();

 private:
  IConnectionPointContainer* container_;
  IID iid_;
  bool single_;
  std::function<void(IUnknown*)> changed_;
  std::mutex lock_;
  std::map<DWORD, IUnknown*> sinks_;
  DWORD nextCookie_ = 1;
};

}  // namespace winlayer
