/*
 * Creates controls through a COM class object and carries IDispatch calls to them.
 * GetDispatchControlClass hands out a ControlClass, whose CreateInstance runs the maker; Invoke
 * then wraps the raw parameters in a ControlCall and passes it to the control's own Call, which
 * reads arguments and sets the result through it. Controls and class objects start with one
 * reference, which is given back after QueryInterface, so a refused interface also deletes the new
 * object. Both share one count of what is alive. The last two functions find and read the settings
 * files.
 */
#include "DispatchControl.h"

#include <cstdlib>
#include <new>

#include "PathMap.h"
#include "WinNls.h"
#include "WinProfile.h"
#include "objbase.h"

namespace winlayer {
namespace {

// Constructors and LockServer(TRUE) raise it, destructors and LockServer(FALSE) lower it, so a
// lock alone keeps the library loaded even when no object is left.
std::atomic<long> g_alive{0};

// Copies the argument first, following a by-reference VARIANT to its value, and converts the copy,
// so the caller's argument stays untouched. The text "12" asked for as VT_I4 gives 12. After true
// the caller owns out and must clear it if its type holds memory; after false there is nothing to
// clear.
bool ConvertTo(const VARIANT* source, VARTYPE type, VARIANT* out) {
  if (!source) return false;
  VARIANT plain;
  VariantInit(&plain);
  if (FAILED(VariantCopyInd(&plain, source))) return false;
  VariantInit(out);
  HRESULT hr = VariantChangeType(out, &plain, 0, type);
  VariantClear(&plain);
  return SUCCEEDED(hr);
}

// Writes value only on success. A null BSTR counts as empty text, and the length comes from the
// BSTR itself, so embedded null characters do not end it early.
bool ReadText(const VARIANT* source, std::string* value) {
  VARIANT v;
  if (!ConvertTo(source, VT_BSTR, &v)) return false;
  *value = v.bstrVal ? Utf16ToUtf8(reinterpret_cast<const char16_t*>(v.bstrVal), SysStringLen(v.bstrVal)) : std::string();
  VariantClear(&v);
  return true;
}

// Needs no VariantClear, because a VT_I4 owns no memory.
bool ReadLong(const VARIANT* source, long* value) {
  VARIANT v;
  if (!ConvertTo(source, VT_I4, &v)) return false;
  *value = v.lVal;
  return true;
}

// The class object of one control; it lives as long as its references.
class ControlClass final : public IClassFactory {
 public:
  ControlClass(DispatchControlMaker make) : make_(make) { ++g_alive; }
  ~ControlClass() { --g_alive; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
      *object = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    long left = --refs_;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
  }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    DispatchControl* control = nullptr;
    // An exception must not cross the COM boundary, so a maker that throws is treated like one
    // that returns null.
    try {
      control = make_();
    } catch (...) {
      control = nullptr;
    }
    if (!control) return E_OUTOFMEMORY;
    HRESULT hr = control->QueryInterface(iid, object);
    // Drops the maker's reference. After a successful query the caller holds the only one; after a
    // failed one this deletes the control.
    control->Release();
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    g_alive += lock ? 1 : -1;
    return S_OK;
  }

 private:
  DispatchControlMaker make_;
  std::atomic<long> refs_{1};
};

}  // namespace

// The array also holds the named arguments, which do not count here: a property put with one index
// has cArgs 2 and cNamedArgs 1, which gives 1. The comparison comes first because the unsigned
// subtraction would otherwise wrap to a huge count.
UINT ControlCall::Count() const {
  if (!params_ || !params_->rgvarg || params_->cArgs < params_->cNamedArgs) return 0;
  return params_->cArgs - params_->cNamedArgs;
}

// With three arguments and none named, index 0 is rgvarg[2]. In a put with one index it is
// rgvarg[1], as slot 0 holds the new value.
const VARIANT* ControlCall::Positional(UINT index) const {
  if (index >= Count()) return nullptr;
  // Positional arguments come last first, after the named ones.
  return &params_->rgvarg[params_->cArgs - 1 - index];
}

// Named arguments come first in the array, so the value of a put is in slot 0. The flags are not
// looked at here: for a method call the same slot is the last argument.
const VARIANT* ControlCall::PutValue() const {
  if (!params_ || !params_->rgvarg || params_->cArgs == 0) return nullptr;
  return &params_->rgvarg[0];
}

bool ControlCall::Text(UINT index, std::string* value) const { return ReadText(Positional(index), value); }
bool ControlCall::Long(UINT index, long* value) const { return ReadLong(Positional(index), value); }
bool ControlCall::PutText(std::string* value) const { return ReadText(PutValue(), value); }
bool ControlCall::PutLong(long* value) const { return ReadLong(PutValue(), value); }

void ControlCall::ReturnText(const std::string& value) {
  // A caller that does not want the result passes null, and the value is then dropped.
  if (!result_) return;
  VariantInit(result_);
  std::u16string wide = Utf8ToUtf16(value);
  result_->vt = VT_BSTR;
  // Allocated by length, so embedded null characters survive. The BSTR passes to the caller along
  // with the result.
  result_->bstrVal = SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()), static_cast<UINT>(wide.size()));
}

void ControlCall::ReturnLong(long value) {
  if (!result_) return;
  VariantInit(result_);
  result_->vt = VT_I4;
  result_->lVal = value;
}

DispatchControl::DispatchControl() { ++g_alive; }
DispatchControl::~DispatchControl() { --g_alive; }
long DispatchControl::Alive() { return g_alive.load(); }

HRESULT DispatchControl::QueryInterface(REFIID iid, void** object) {
  if (!object) return E_POINTER;
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IDispatch)) {
    *object = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG DispatchControl::AddRef() { return static_cast<ULONG>(++refs_); }

ULONG DispatchControl::Release() {
  long left = --refs_;
  if (left == 0) delete this;
  return static_cast<ULONG>(left);
}

HRESULT DispatchControl::GetTypeInfoCount(UINT* count) {
  if (count) *count = 0;
  return S_OK;
}

HRESULT DispatchControl::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info) *info = nullptr;
  return E_NOTIMPL;
}

// Every name is reported as unknown, so callers have to know the dispatch numbers beforehand.
HRESULT DispatchControl::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  for (UINT i = 0; ids && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

HRESULT DispatchControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                                UINT*) {
  // Initialised before the call, so the caller gets a valid empty VARIANT even when Call sets
  // nothing, and the clearing after an exception has a defined value to free.
  if (result) VariantInit(result);
  ControlCall call(flags, params, result);
  try {
    return Call(id, call);
  } catch (...) {
    if (result) VariantClear(result);
    return E_UNEXPECTED;
  }
}

HRESULT GetDispatchControlClass(const StandInControl& control, DispatchControlMaker make, REFCLSID clsid, REFIID iid,
                                void** object) {
  if (!object) return E_POINTER;
  *object = nullptr;
  if (!IsEqualGUID(clsid, control.clsid)) return CLASS_E_CLASSNOTAVAILABLE;
  ControlClass* factory = new (std::nothrow) ControlClass(make);
  if (!factory) return E_OUTOFMEMORY;
  HRESULT hr = factory->QueryInterface(iid, object);
  // Gives up the reference from construction; the caller keeps the one that QueryInterface added.
  factory->Release();
  return hr;
}

std::string ControlSettingsFile(const char* variable, const char* fileName) {
  const char* set = std::getenv(variable);
  // A variable that is set but empty counts as not set.
  if (set && *set) return set;
  return DataFolder() + "/" + fileName;
}

std::string ControlSetting(const std::string& file, const char* section, const char* key, const char* fallback) {
  // Holds 1023 characters and the terminator; a longer setting comes back cut. The fallback stands
  // in for a missing section or key.
  char value[1024] = {};
  GetPrivateProfileStringA(section, key, fallback, value, sizeof(value), file.c_str());
  return value;
}

}  // namespace winlayer
