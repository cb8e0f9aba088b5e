// A control that is only registered: DllRegisterServer enters its class (the library's own
// path as in-process server, its ProgID) into the layer's registry, DllUnregisterServer
// removes it. Creating it is not offered.
#pragma once

#include "objbase.h"

namespace winlayer {

struct StandInControl {
  const char* progId;
  const char* description;
  CLSID clsid;
};

// anchor: any address inside the control's own library, which names its file.
HRESULT RegisterStandInControl(const StandInControl& control, const void* anchor);
HRESULT UnregisterStandInControl(const StandInControl& control);

}  // namespace winlayer

// The four exports of an in-process server, for one stand-in control.
#define WINLAYER_STAND_IN_CONTROL(progId, description, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8)        \
  namespace {                                                                                             \
  const winlayer::StandInControl kStandInControl = {progId, description,                                 \
                                                    {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}};       \
  }                                                                                                       \
  extern "C" HRESULT DllRegisterServer() {                                                                \
    return winlayer::RegisterStandInControl(kStandInControl, reinterpret_cast<const void*>(&kStandInControl)); \
  }                                                                                                       \
  extern "C" HRESULT DllUnregisterServer() { return winlayer::UnregisterStandInControl(kStandInControl); } \
  extern "C" HRESULT DllGetClassObject(REFCLSID, REFIID, void** object) {                                 \
    if (object) *object = nullptr;                                                                        \
    return CLASS_E_CLASSNOTAVAILABLE;                                                                     \
  }                                                                                                       \
  extern "C" HRESULT DllCanUnloadNow() { return S_OK; }
