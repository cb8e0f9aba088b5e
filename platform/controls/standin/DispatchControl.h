// Stand-ins of outside controls that are created and called by dispatch number only (no window,
// no type information): the IDispatch object, reading a call's arguments and writing its
// result, the class object, and the four exports of the in-process server. Nothing here lets an
// exception out: a call that throws answers E_UNEXPECTED.
#pragma once

#include <atomic>
#include <string>

#include "StandInControl.h"
#include "oaidl.h"

namespace winlayer {

// One call of IDispatch::Invoke.
class ControlCall {
 public:
  ControlCall(WORD flags, DISPPARAMS* params, VARIANT* result) : flags_(flags), params_(params), result_(result) {}

  bool IsPut() const { return (flags_ & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
  bool IsGet() const { return (flags_ & DISPATCH_PROPERTYGET) != 0; }
  bool IsMethod() const { return (flags_ & DISPATCH_METHOD) != 0; }
  // Positional arguments, the first one at index 0; every reader converts a copy, and answers
  // false for a missing argument or one that does not convert.
  UINT Count() const;
  bool Text(UINT index, std::string* value) const;
  bool Long(UINT index, long* value) const;
  // The value of a property put.
  bool PutText(std::string* value) const;
  bool PutLong(long* value) const;
  void ReturnText(const std::string& value);
  void ReturnLong(long value);

 private:
  const VARIANT* Positional(UINT index) const;
  const VARIANT* PutValue() const;

  WORD flags_;
  DISPPARAMS* params_;
  VARIANT* result_;
};

class DispatchControl : public IDispatch {
 public:
  DispatchControl();
  virtual ~DispatchControl();
  DispatchControl(const DispatchControl&) = delete;
  DispatchControl& operator=(const DispatchControl&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO*, UINT*) override;

  // The objects of this library still alive, for DllCanUnloadNow.
  static long Alive();

 protected:
  // DISP_E_MEMBERNOTFOUND for a number the control does not have, DISP_E_BADPARAMCOUNT for
  // missing arguments.
  virtual HRESULT Call(DISPID id, ControlCall& call) = 0;

 private:
  std::atomic<long> refs_{1};
};

using DispatchControlMaker = DispatchControl* (*)();
HRESULT GetDispatchControlClass(const StandInControl& control, DispatchControlMaker make, REFCLSID clsid, REFIID iid,
                                void** object);

// The settings file of a stand-in control: the file the environment variable names, else
// <data folder>/<fileName>. Read afresh on every call.
std::string ControlSettingsFile(const char* variable, const char* fileName);
std::string ControlSetting(const std::string& file, const char* section, const char* key, const char* fallback = "");

}  // namespace winlayer

// The four exports of an in-process server for one dispatch control; make: a function that
// returns a new object of the control (with one reference).
#define WINLAYER_DISPATCH_CONTROL(progId, description, make, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)      \
  namespace {                                                                                             \
  const winlayer::StandInControl kDispatchControl = {progId, description,                                \
                                                     {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}};      \
  }                                                                                                       \
  extern "C" HRESULT DllRegisterServer() {                                                                \
    return winlayer::RegisterStandInControl(kDispatchControl, reinterpret_cast<const void*>(&kDispatchControl)); \
  }                                                                                                       \
  extern "C" HRESULT DllUnregisterServer() { return winlayer::UnregisterStandInControl(kDispatchControl); } \
  extern "C" HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {                      \
    return winlayer::GetDispatchControlClass(kDispatchControl, make, clsid, iid, object);                \
  }                                                                                                       \
  extern "C" HRESULT DllCanUnloadNow() { return winlayer::DispatchControl::Alive() == 0 ? S_OK : S_FALSE; }
