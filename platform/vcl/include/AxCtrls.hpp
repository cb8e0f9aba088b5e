// The ActiveX control framework: a control object wraps a windowed control, answers its dual
// interface from the type library's table, fires events through a single-sink connection point,
// and takes its place from the host through IOleInPlaceObject.
#pragma once

#include <atomic>
#include <functional>

#include "ComServ.hpp"
#include "Controls.hpp"
#include "SysUtils.hpp"
#include "winlayer/ConnectionPoint.h"

namespace vcl {

class TActiveXControlFactory;

// An error that carries its own HRESULT back to the caller.
class EOleSysError : public Exception {
 public:
  EOleSysError(const std::string& message, HRESULT code) : Exception(message), ErrorCode(code) {}
  HRESULT ErrorCode;
};

// Runs the body of an interface method: an error that escapes it becomes a failing HRESULT
// (E_UNEXPECTED unless it carries its own), never an exception across the interface.
template <class Body>
HRESULT SafeCall(Body&& body) {
  try {
    body();
    return S_OK;
  } catch (const EOleSysError& error) {
    return error.ErrorCode;
  } catch (...) {
    return E_UNEXPECTED;
  }
}

class TActiveXControlBase : public IConnectionPointContainer, public IOleInPlaceObject {
 public:
  virtual ~TActiveXControlBase();
  // The factory's way of making a control object of class T (one reference).
  template <class T>
  static TActiveXControlBase* Make(TActiveXControlFactory& factory) {
    T* object = new T(factory);
    try {
      object->Initialize();
    } catch (...) {
      object->Release();
      throw;
    }
    return object;
  }
  TWinControl* Control() const { return control_; }
  TActiveXControlFactory& Factory() const { return factory_; }

  // IConnectionPointContainer
  HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** enumerator) override;
  HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** point) override;
  // IOleWindow, IOleInPlaceObject
  HRESULT STDMETHODCALLTYPE GetWindow(HWND* window) override;
  HRESULT STDMETHODCALLTYPE ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InPlaceDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE UIDeactivate() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SetObjectRects(LPCRECT position, LPCRECT clip) override;
  HRESULT STDMETHODCALLTYPE ReactivateAndUndo() override { return E_NOTIMPL; }

 protected:
  explicit TActiveXControlBase(TActiveXControlFactory& factory);
  // Makes the wrapped control and the event connection point, then runs InitializeControl.
  void Initialize();
  // Called with the newly connected event sink, or null when it was disconnected.
  virtual void EventSinkChanged(IUnknown* eventSink) {}
  // Property pages are offered through define(clsid); none by default.
  virtual void DefinePropertyPages(const std::function<void(REFCLSID)>& define) {}
  virtual void InitializeControl() {}
  HRESULT QueryBaseInterface(REFIID riid, void** object);

 private:
  TActiveXControlFactory& factory_;
  TWinControl* control_ = nullptr;
  winlayer::ConnectionPoint* events_ = nullptr;
};

template <class Intf>
class TActiveXControl : public TActiveXControlBase, public Intf {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (!object) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == Interface().iid) {
      *object = static_cast<Intf*>(this);
      AddRef();
      return S_OK;
    }
    return QueryBaseInterface(riid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override {
    if (!count) return E_POINTER;
    *count = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID, ITypeInfo** info) override {
    if (!info) return E_POINTER;
    *info = nullptr;
    if (index != 0) return DISP_E_BADINDEX;
    return winlayer::CreateTableTypeInfo(Interface(), info);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override {
    return winlayer::DispTableGetIDsOfNames(Interface(), names, count, ids);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* excepInfo, UINT* argErr) override {
    try {
      return winlayer::DispTableInvoke(Interface(), static_cast<Intf*>(this), dispid, flags, params, result, excepInfo,
                                       argErr);
    } catch (...) {
      return E_UNEXPECTED;
    }
  }

 protected:
  explicit TActiveXControl(TActiveXControlFactory& factory) : TActiveXControlBase(factory) {}
  const winlayer::DispInterfaceInfo& Interface() const;

 private:
  std::atomic<ULONG> refs_{1};
};

class TActiveXControlFactory : public TComObjectFactory {
 public:
  using CreateObject = TActiveXControlBase* (*)(TActiveXControlFactory& factory);
  using CreateControl = TWinControl* (*)();
  TActiveXControlFactory(TComServer& server, CreateObject createObject, CreateControl createControl, REFCLSID clsid,
                         int toolboxBitmapId, const std::string& licenseString, int miscStatus,
                         TThreadingModel threadingModel = tmApartment);

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
  bool UpdateRegistry(bool registerServer) override;

  TWinControl* MakeControl() const { return createControl_(); }
  int MiscStatus() const { return miscStatus_; }
  const winlayer::DispInterfaceInfo& Interface() const;
  const winlayer::DispInterfaceInfo* EventInterface() const;

 private:
  CreateObject createObject_;
  CreateControl createControl_;
  int toolboxBitmapId_;
  std::string licenseString_;
  int miscStatus_;
};

template <class Intf>
const winlayer::DispInterfaceInfo& TActiveXControl<Intf>::Interface() const {
  return Factory().Interface();
}

}  // namespace vcl
