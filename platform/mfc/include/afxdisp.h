// Automation in the class library: dispatch drivers (COleDispatchDriver), the parameter type
// strings of InvokeHelper (VTS_...), and event sink maps that route the events of hosted
// ActiveX controls to handlers of their parent window:
//
//   BEGIN_EVENTSINK_MAP(CSaleDlg, CDialog)
//     ON_EVENT(CSaleDlg, 1000, 1, OnGridSelChange, VTS_NONE)
//   END_EVENTSINK_MAP()
//
// Arguments given through "..." follow their type string: VTS_I2, VTS_I4 and VTS_BOOL are read
// as 32-bit int (pass int or long), VTS_BSTR as a narrow C string (LPCTSTR, UTF-8; pass
// (LPCTSTR)text for a CString), VTS_R4/VTS_R8/VTS_DATE as double, VTS_DISPATCH/VTS_UNKNOWN as
// interface pointers, VTS_VARIANT as const VARIANT*. Results: VT_I4 long*, VT_I2 short*,
// VT_BOOL BOOL*, VT_BSTR CString*, VT_R8/VT_DATE double*, VT_R4 float*, VT_DISPATCH LPDISPATCH*
// (a reference the caller owns), VT_UNKNOWN LPUNKNOWN*, VT_VARIANT VARIANT*. A call that cannot
// be made, or fails, leaves an empty result (0, empty text, null); nothing throws.
#pragma once

#include <cstdarg>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "afxwin.h"
#include "oaidl.h"
#include "objbase.h"

// Parameter type strings: one character per argument, in order.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_CY "\x06"
#define VTS_DATE "\x07"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_SCODE "\x0A"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"
#define VTS_PI2 "\x42"
#define VTS_PI4 "\x43"
#define VTS_PR4 "\x44"
#define VTS_PR8 "\x45"
#define VTS_PBSTR "\x48"
#define VTS_PBOOL "\x4B"
#define VTS_PVARIANT "\x4C"

// Registers the window class that hosts ActiveX controls (also placed by dialog templates: an
// item of class winlayer::kOleControlHostClass whose text is the braced CLSID or the ProgID).
void AFXAPI AfxEnableControlContainer();
BOOL AFXAPI AfxOleInit();

// The shared core of every InvokeHelper: a null dispatch leaves an empty result.
void AFXAPI AfxInvokeDispatchV(IDispatch* dispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                               const BYTE* pbParamInfo, va_list argList);

class COleDispatchDriver {
 public:
  LPDISPATCH m_lpDispatch = nullptr;
  BOOL m_bAutoRelease = TRUE;

  COleDispatchDriver() = default;
  explicit COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
  // A copy holds a reference of its own.
  COleDispatchDriver(const COleDispatchDriver& dispatchSrc);
  const COleDispatchDriver& operator=(const COleDispatchDriver& dispatchSrc);
  const COleDispatchDriver& operator=(LPDISPATCH lpDispatch);
  virtual ~COleDispatchDriver();

  BOOL CreateDispatch(REFCLSID clsid);
  BOOL CreateDispatch(LPCTSTR lpszProgId);
  // Takes over the caller's reference (released later when bAutoRelease).
  void AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease = TRUE);
  LPDISPATCH DetachDispatch();
  void ReleaseDispatch();
  operator LPDISPATCH() const { return m_lpDispatch; }

  void AFX_CDECL InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
  void InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                     va_list argList);
  void AFX_CDECL SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);
  void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
};

// ---------------------------------------------------------------------------------------------
// Event sink maps.

typedef BOOL (*AFX_EVENTTHUNK)(CCmdTarget* target, DISPPARAMS* params);

struct AFX_EVENTSINKMAP_ENTRY {
  UINT nCtrlID;
  DISPID dispid;
  const char* pbParamInfo;
  AFX_EVENTTHUNK pfn;
};

struct AFX_EVENTSINKMAP {
  const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
  const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

// Runs the handler of the target's event sink map (or its base maps) for the event of the
// control with that id; false when no entry takes it.
BOOL AFXAPI AfxDispatchControlEvent(CCmdTarget* target, UINT nCtrlID, DISPID dispid, DISPPARAMS* params);

namespace afx_event_detail {

// The event's argument i (first argument first), or null when the event has fewer.
inline VARIANT* ArgumentAt(DISPPARAMS* params, size_t i) {
  if (!params || !params->rgvarg || i >= params->cArgs) return nullptr;
  return &params->rgvarg[params->cArgs - 1 - i];
}

// Converts one event argument to a handler's parameter type, keeping what the value needs.
template <class T, class Enable = void>
struct Argument;

template <class T>
struct Argument<T, std::enable_if_t<std::is_arithmetic_v<T>>> {
  T value{};
  void Load(VARIANT* v) {
    if (!v) return;
    VARIANT out;
    VariantInit(&out);
    VARTYPE type = std::is_floating_point_v<T> ? VT_R8 : VT_I4;
    if (SUCCEEDED(VariantChangeType(&out, v, 0, type))) {
      value = type == VT_R8 ? static_cast<T>(out.dblVal) : static_cast<T>(out.lVal);
    }
  }
  T Get() { return value; }
};

template <>
struct Argument<const char*> {
  std::string text;
  void Load(VARIANT* v);
  const char* Get() { return text.c_str(); }
};

template <class T>
struct Argument<T*, std::enable_if_t<std::is_base_of_v<IUnknown, T>>> {
  T* value = nullptr;
  void Load(VARIANT* v) {
    if (v && (v->vt == VT_DISPATCH || v->vt == VT_UNKNOWN)) value = reinterpret_cast<T*>(v->punkVal);
  }
  T* Get() { return value; }  // borrowed for the call, as the control keeps it alive
};

template <>
struct Argument<VARIANT*> {
  VARIANT* value = nullptr;
  VARIANT empty{};
  void Load(VARIANT* v) { value = v; }
  VARIANT* Get() { return value ? value : &empty; }
};

template <class M>
struct Handler;
template <class C, class R, class... A>
struct Handler<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<Argument<std::decay_t<A>>...>;
  static constexpr size_t kCount = sizeof...(A);
};

template <auto Fn, size_t... I>
BOOL CallHandler(CCmdTarget* target, DISPPARAMS* params, std::index_sequence<I...>) {
  using H = Handler<decltype(Fn)>;
  typename H::Args args;
  (void)params;  // a handler without arguments reads none
  (std::get<I>(args).Load(ArgumentAt(params, I)), ...);
  auto* object = static_cast<typename H::Class*>(target);
  if constexpr (std::is_void_v<typename H::Result>) {
    (object->*Fn)(std::get<I>(args).Get()...);
    return TRUE;
  } else {
    return (object->*Fn)(std::get<I>(args).Get()...) ? TRUE : FALSE;
  }
}

template <auto Fn>
BOOL Thunk(CCmdTarget* target, DISPPARAMS* params) {
  return CallHandler<Fn>(target, params, std::make_index_sequence<Handler<decltype(Fn)>::kCount>{});
}

}  // namespace afx_event_detail

#define DECLARE_EVENTSINK_MAP()                                      \
 public:                                                             \
  static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();      \
  const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                              \
  const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
  const AFX_EVENTSINKMAP* PASCAL theClass::GetThisEventSinkMap() {                            \
    typedef baseClass TheBaseClass;                                                           \
    static const AFX_EVENTSINKMAP_ENTRY afxEventEntries_[] = {

// The handler may be named alone (OnSelChange) or with its class (CSaleDlg::OnSelChange).
#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams)                          \
  {static_cast<UINT>(id), static_cast<DISPID>(dispid), vtsParams,                      \
   &afx_event_detail::Thunk<&theClass::pfnHandler>},

#define END_EVENTSINK_MAP()                                                                        \
  {0, 0, nullptr, nullptr}                                                                         \
  }                                                                                                \
  ;                                                                                                \
  static const AFX_EVENTSINKMAP afxEventSinkMap_ = {&TheBaseClass::GetThisEventSinkMap, &afxEventEntries_[0]}; \
  return &afxEventSinkMap_;                                                                        \
  }
