// Dispatch interfaces described by tables in the code, in place of binary type libraries: each
// member has its dispatch identifier, name, kind, vtable slot, parameters (with the defaults of
// optional ones) and a thunk that calls the interface's own virtual method. IDispatch::Invoke,
// GetIDsOfNames and ITypeInfo are served from such a table.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "../oaidl.h"
#include "../olectl.h"

namespace winlayer {

// A declared default: a number (VT_I4, VT_INT, VT_BOOL...) or a text (VT_BSTR).
struct DispDefault {
  bool present = false;
  long number = 0;
  const char16_t* text = nullptr;
};
inline DispDefault DefaultNumber(long n) { return {true, n, nullptr}; }
inline DispDefault DefaultText(const char16_t* t) { return {true, 0, t}; }

struct DispParam {
  const char* name;
  VARTYPE vt;  // the declared type; VT_BYREF marks in/out parameters of events
  DispDefault defaultValue = {};
};

// Calls the member on the interface pointer with the arguments already converted to the declared
// types (first parameter first); resultVt says how to return the retval, VT_EMPTY for none.
using DispThunk = HRESULT (*)(void* self, VARIANT* args, VARTYPE resultVt, VARIANT* result);

struct DispMember {
  DISPID dispid;
  const char* name;
  INVOKEKIND kind;
  short slot;  // vtable slot of the dual interface; -1 for a dispinterface method
  VARTYPE resultVt;  // VT_EMPTY: no return value
  std::vector<DispParam> params;
  DispThunk thunk = nullptr;
  const char* help = "";
};

struct DispInterfaceInfo {
  IID iid;
  const char* name;
  const char* help;
  bool dual;
  WORD majorVersion;
  WORD minorVersion;
  std::vector<DispMember> members;
};

// IDispatch served from the table for the object at self (the interface pointer the thunks get).
HRESULT DispTableGetIDsOfNames(const DispInterfaceInfo& info, LPOLESTR* names, UINT count, DISPID* ids);
HRESULT DispTableInvoke(const DispInterfaceInfo& info, void* self, DISPID dispid, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr);
// A type information object over the table (the table must outlive it).
HRESULT CreateTableTypeInfo(const DispInterfaceInfo& info, ITypeInfo** typeInfo);

// Calls a method of a sink's dispatch interface; args are given first parameter first.
HRESULT InvokeDispatchMethod(IDispatch* sink, DISPID dispid, std::vector<VARIANT>& args);

// --- thunks built from the interface's member functions ---------------------------------------

namespace dispatch_detail {

template <class T>
T ArgFrom(VARIANT& v) {
  if constexpr (std::is_same_v<T, BSTR>) {
    return v.bstrVal;
  } else if constexpr (std::is_same_v<T, VARIANT>) {
    return v;  // a shallow view: the caller keeps ownership
  } else if constexpr (std::is_pointer_v<T>) {
    // Interface parameters arrive as IDispatch or IUnknown; the thunk's caller holds the reference.
    return reinterpret_cast<T>(v.punkVal);
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<T>(v.lVal);
  } else if constexpr (sizeof(T) == 2) {
    return static_cast<T>(v.iVal);
  } else if constexpr (sizeof(T) == 1) {
    return static_cast<T>(v.bVal);
  } else {
    return static_cast<T>(v.lVal);
  }
}

// Moves a returned value into the result variant with the declared type.
template <class T>
void ResultTo(T& value, VARTYPE vt, VARIANT* result) {
  VariantInit(result);
  if constexpr (std::is_same_v<T, VARIANT>) {
    *result = value;
  } else if constexpr (std::is_same_v<T, BSTR>) {
    result->vt = VT_BSTR;
    result->bstrVal = value;
  } else if constexpr (std::is_pointer_v<T>) {
    result->vt = vt;
    result->punkVal = reinterpret_cast<IUnknown*>(value);
  } else if constexpr (std::is_enum_v<T>) {
    result->vt = vt;
    result->lVal = static_cast<LONG>(value);
  } else {
    result->vt = vt;
    if (vt == VT_BOOL || vt == VT_I2) result->iVal = static_cast<SHORT>(value);
    else result->lVal = static_cast<LONG>(value);
  }
}

template <class T>
void Discard(T& value) {
  if constexpr (std::is_same_v<T, VARIANT>) {
    VariantClear(&value);
  } else if constexpr (std::is_same_v<T, BSTR>) {
    SysFreeString(value);
  } else if constexpr (std::is_pointer_v<T>) {
    if (value) reinterpret_cast<IUnknown*>(value)->Release();
  }
}

template <class M>
struct MethodTraits;
template <class C, class... A>
struct MethodTraits<HRESULT (STDMETHODCALLTYPE C::*)(A...)> {
  using Class = C;
  using Args = std::tuple<A...>;
  static constexpr size_t kCount = sizeof...(A);
};

template <auto M, size_t... I>
HRESULT CallPlain(void* self, VARIANT* args, std::index_sequence<I...>) {
  using Traits = MethodTraits<decltype(M)>;
  auto* object = static_cast<typename Traits::Class*>(self);
  return (object->*M)(ArgFrom<std::tuple_element_t<I, typename Traits::Args>>(args[I])...);
}

template <auto M, size_t... I>
HRESULT CallWithResult(void* self, VARIANT* args, VARTYPE resultVt, VARIANT* result, std::index_sequence<I...>) {
  using Traits = MethodTraits<decltype(M)>;
  using Out = std::remove_pointer_t<std::tuple_element_t<Traits::kCount - 1, typename Traits::Args>>;
  auto* object = static_cast<typename Traits::Class*>(self);
  Out out{};
  if constexpr (std::is_same_v<Out, VARIANT>) VariantInit(&out);
  HRESULT hr = (object->*M)(ArgFrom<std::tuple_element_t<I, typename Traits::Args>>(args[I])..., &out);
  if (FAILED(hr)) return hr;
  if (result) ResultTo(out, resultVt, result);
  else Discard(out);
  return hr;
}

}  // namespace dispatch_detail

// The thunk of a member without a return value.
template <auto M>
HRESULT DispCall(void* self, VARIANT* args, VARTYPE, VARIANT*) {
  using Traits = dispatch_detail::MethodTraits<decltype(M)>;
  return dispatch_detail::CallPlain<M>(self, args, std::make_index_sequence<Traits::kCount>{});
}

// The thunk of a member whose last parameter is its return value.
template <auto M>
HRESULT DispCallRet(void* self, VARIANT* args, VARTYPE resultVt, VARIANT* result) {
  using Traits = dispatch_detail::MethodTraits<decltype(M)>;
  return dispatch_detail::CallWithResult<M>(self, args, resultVt, result,
                                            std::make_index_sequence<Traits::kCount - 1>{});
}

}  // namespace winlayer
