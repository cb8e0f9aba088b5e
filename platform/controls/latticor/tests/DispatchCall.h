// Raw IDispatch calls for the control's tests: arguments given first to last, as a host passes
// them, and the result as a variant the helper owns.
#pragma once

#include <string>
#include <vector>

#include "WinNls.h"
#include "oaidl.h"

namespace latticor_test {

// Builds the arguments of an IDispatch::Invoke, makes the call and keeps its answer. Arg wraps a
// VARIANT without freeing it; Call takes those variants, passes them in reverse and clears them
// afterwards, so the text in an Arg is good for one call. CallResult then owns the returned value
// and clears it when it goes. Method, Get and Put are Call with the flag filled in.
class Arg {
 public:
  Arg(long value) {
    VariantInit(&v_);
    v_.vt = VT_I4;
    v_.lVal = value;
  }
  Arg(int value) : Arg(static_cast<long>(value)) {}
  Arg(const char* text) : Arg(std::string(text)) {}
  Arg(const std::string& text) {
    VariantInit(&v_);
    std::u16string wide = winlayer::Utf8ToUtf16(text);
    v_.vt = VT_BSTR;
    v_.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  }
  explicit Arg(const VARIANT& v) { v_ = v; }
  VARIANT Take() const { return v_; }

 private:
  VARIANT v_;
};

struct CallResult {
  HRESULT hr = E_FAIL;
  VARIANT value;
  CallResult() { VariantInit(&value); }
  CallResult(const CallResult&) = delete;
  // Leaves the moved-from value empty, so a text or object is freed once and not twice.
  CallResult(CallResult&& other) noexcept : hr(other.hr), value(other.value) { VariantInit(&other.value); }
  ~CallResult() { VariantClear(&value); }

  long Long() const {
    VARIANT v;
    VariantInit(&v);
    // A value that does not convert gives -12345, which stands apart from real answers such as the
    // -1 for an unknown colour.
    if (FAILED(VariantChangeType(&v, &value, 0, VT_I4))) return -12345;
    return v.lVal;
  }
  bool Bool() const { return value.vt == VT_BOOL && value.boolVal != VARIANT_FALSE; }
  std::string Text() const {
    if (value.vt != VT_BSTR || !value.bstrVal) return "<not text>";
    return winlayer::Utf16ToUtf8(value.bstrVal, SysStringLen(value.bstrVal));
  }
  // The dispatch result with a reference of its own (release it), or null.
  IDispatch* Object() const {
    if (value.vt != VT_DISPATCH || !value.pdispVal) return nullptr;
    value.pdispVal->AddRef();
    return value.pdispVal;
  }
};

inline CallResult Call(IDispatch* target, DISPID id, WORD flags, std::vector<Arg> args = {}) {
  // DISPPARAMS holds the last argument first: row 4, column 5 goes out as {5, 4}.
  std::vector<VARIANT> reversed;
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(it->Take());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // By the rules of IDispatch a property put names its new value DISPID_PROPERTYPUT.
  if (flags & DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  CallResult result;
  result.hr = target->Invoke(id, IID_NULL, 0, flags, &params, &result.value, nullptr, nullptr);
  for (VARIANT& v : reversed) VariantClear(&v);
  return result;
}

inline CallResult Method(IDispatch* target, DISPID id, std::vector<Arg> args = {}) {
  return Call(target, id, DISPATCH_METHOD, std::move(args));
}
inline CallResult Get(IDispatch* target, DISPID id) { return Call(target, id, DISPATCH_PROPERTYGET); }
inline HRESULT Put(IDispatch* target, DISPID id, Arg value) {
  return Call(target, id, DISPATCH_PROPERTYPUT, {value}).hr;
}

}  // namespace latticor_test
