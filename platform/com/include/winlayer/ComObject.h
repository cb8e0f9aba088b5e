// The IUnknown part shared by the layer's heap COM objects that expose one interface.
#pragma once

#include <atomic>

#include "unknwn.h"

namespace winlayer {

// Starts with one reference; the Release that drops the last one deletes the object.
template <class Interface>
class RefCountedObject : public Interface {
 public:
  RefCountedObject() = default;
  RefCountedObject(const RefCountedObject&) = delete;
  RefCountedObject& operator=(const RefCountedObject&) = delete;

  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 protected:
  virtual ~RefCountedObject() = default;

  // The QueryInterface answer: IUnknown and each of `accepted` give this object as Interface.
  template <class... Iids>
  HRESULT QueryAmong(REFIID riid, void** object, const Iids&... accepted) {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || ((riid == accepted) || ...)) {
      *object = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace winlayer
