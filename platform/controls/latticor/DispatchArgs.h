// Reading the arguments of an IDispatch::Invoke and writing its result. Every reader converts a
// copy of the argument, so the caller's variants are never changed, and reports a missing or
// unconvertible argument by returning false.
#pragma once

#include <string>

#include "oaidl.h"

namespace latticor {

class DispatchArgs {
 public:
  explicit DispatchArgs(DISPPARAMS* params) : params_(params) {}

  // Positional arguments, the first one at index 0.
  UINT Count() const;
  bool Long(UINT index, long* value) const;
  bool Text(UINT index, std::string* value) const;
  // The value of a property put (the named DISPID_PROPERTYPUT argument, or the only one).
  bool PutLong(long* value) const;
  bool PutText(std::string* value) const;

 private:
  const VARIANT* Positional(UINT index) const;
  const VARIANT* PutValue() const;

  DISPPARAMS* params_;
};

// Each setter leaves result alone when it is null; a dispatch result not wanted is released.
void ResultLong(VARIANT* result, long value);
void ResultBool(VARIANT* result, bool value);
void ResultText(VARIANT* result, const std::string& value);
void ResultDispatch(VARIANT* result, IDispatch* object);  // takes over the reference

bool WantsGet(WORD flags);
bool WantsPut(WORD flags);
bool WantsMethod(WORD flags);

std::u16string ToWide(const std::string& text);
std::string ToNarrow(BSTR text);

}  // namespace latticor
