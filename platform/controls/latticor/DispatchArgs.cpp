/*
 * Unpacks the arguments of a dispatch call into longs and UTF-8 strings and packs results back
 * into VARIANTs. A getter first picks a VARIANT, by call position or as the put value, and then
 * hands it to a shared reader. A missing argument travels as a null pointer into that reader and
 * comes out as false, so callers have one result to test.
 */
#include "DispatchArgs.h"

#include "WinNls.h"

namespace latticor {
namespace {

// VariantCopyInd follows by-reference arguments, as scripts pass variables, before the type is
// changed. On success the caller owns out and must clear it when the type holds memory, as VT_BSTR
// does.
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

// No VariantClear is needed here, because a VT_I4 owns nothing. On failure value keeps what it
// had.
bool ReadLong(const VARIANT* source, long* value) {
  VARIANT v;
  if (!ConvertTo(source, VT_I4, &v)) return false;
  *value = v.lVal;
  return true;
}

bool ReadText(const VARIANT* source, std::string* value) {
  // Text as text is read where it is: a document of megabytes is not copied twice first.
  if (source && (source->vt == VT_BSTR || source->vt == (VT_BSTR | VT_BYREF))) {
    // A by-reference string whose pointer is null reads as a null BSTR, which gives the empty text
    // and still counts as success.
    BSTR text = source->vt == VT_BSTR ? source->bstrVal : (source->pbstrVal ? *source->pbstrVal : nullptr);
    *value = ToNarrow(text);
    return true;
  }
  // Numbers, dates and the like are turned into a new string, which belongs to this function and
  // is freed below.
  VARIANT v;
  if (!ConvertTo(source, VT_BSTR, &v)) return false;
  *value = ToNarrow(v.bstrVal);
  VariantClear(&v);
  return true;
}

}  // namespace

std::u16string ToWide(const std::string& text) { return winlayer::Utf8ToUtf16(text); }

std::string ToNarrow(BSTR text) {
  if (!text) return {};
  // The stored length is used instead of a search for the terminator, so text with embedded null
  // characters is kept whole.
  return winlayer::Utf16ToUtf8(text, SysStringLen(text));
}

UINT DispatchArgs::Count() const {
  // With more named than total arguments the unsigned subtraction below would wrap to a huge
  // count.
  if (!params_ || !params_->rgvarg || params_->cArgs < params_->cNamedArgs) return 0;
  return params_->cArgs - params_->cNamedArgs;
}

// With cArgs 3 and one named argument, index 0 gives rgvarg[2], index 1 gives rgvarg[1], and index
// 2 is refused before it can reach the named one.
const VARIANT* DispatchArgs::Positional(UINT index) const {
  UINT count = Count();
  if (index >= count) return nullptr;
  // Positional arguments follow the named ones, in reverse order.
  return &params_->rgvarg[params_->cArgs - 1 - index];
}

const VARIANT* DispatchArgs::PutValue() const {
  if (!params_ || !params_->rgvarg || params_->cArgs == 0) return nullptr;
  return &params_->rgvarg[0];
}

bool DispatchArgs::Long(UINT index, long* value) const { return ReadLong(Positional(index), value); }
bool DispatchArgs::Text(UINT index, std::string* value) const { return ReadText(Positional(index), value); }
bool DispatchArgs::PutLong(long* value) const { return ReadLong(PutValue(), value); }
bool DispatchArgs::PutText(std::string* value) const { return ReadText(PutValue(), value); }

void ResultLong(VARIANT* result, long value) {
  if (!result) return;
  VariantInit(result);
  result->vt = VT_I4;
  result->lVal = value;
}

void ResultBool(VARIANT* result, bool value) {
  if (!result) return;
  VariantInit(result);
  result->vt = VT_BOOL;
  result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

void ResultText(VARIANT* result, const std::string& value) {
  if (!result) return;
  VariantInit(result);
  std::u16string wide = ToWide(value);
  result->vt = VT_BSTR;
  result->bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

void ResultDispatch(VARIANT* result, IDispatch* object) {
  if (!result) {
    if (object) object->Release();
    return;
  }
  VariantInit(result);
  result->vt = VT_DISPATCH;
  result->pdispVal = object;
}

bool WantsGet(WORD flags) { return (flags & DISPATCH_PROPERTYGET) != 0; }
bool WantsPut(WORD flags) { return (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0; }
// A get counts as a method call too, since script engines may set both flags when they can't tell
// the two apart.
bool WantsMethod(WORD flags) { return (flags & (DISPATCH_METHOD | DISPATCH_PROPERTYGET)) != 0; }

}  // namespace latticor
