// The layer's class registry: where CoGetClassObject finds the object that makes a class.
//
// Built-in classes are registered by the module that implements them, from a static
// initialiser in the .cpp that also defines the class's CLSID (declared extern in the module's
// header), so that any program naming the CLSID links that object file and its registration:
//
//   extern const CLSID CLSID_Thing = {...};
//   static const bool registered = winlayer::RegisterBuiltinClass(CLSID_Thing, &CreateThing);
//
// Classes not built in are looked up by the providers added with AddClassObjectProvider, in the
// order they were added. That is the seat of in-process servers: a provider that reads
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 from the layer's registry, loads the library and
// calls its DllGetClassObject.
#pragma once

#include <string>

#include "guiddef.h"
#include "unknwn.h"

namespace winlayer {

// Makes a new object of the class and queries it for iid; outer is the aggregating object or
// null (a class that cannot be aggregated answers CLASS_E_NOAGGREGATION).
typedef HRESULT (*BuiltinCreateFunction)(IUnknown* outer, REFIID iid, void** object);

// Returns true so that it can initialise a static; a second registration of a CLSID replaces
// the first.
bool RegisterBuiltinClass(REFCLSID clsid, BuiltinCreateFunction create);
void UnregisterBuiltinClass(REFCLSID clsid);

// Answers with the class object (queried for iid) and S_OK, or REGDB_E_CLASSNOTREG when it does
// not know the class (the next provider is then asked), or another failure that ends the lookup.
typedef HRESULT (*ClassObjectProvider)(REFCLSID clsid, DWORD clsContext, REFIID iid, void** object);
bool AddClassObjectProvider(ClassObjectProvider provider);

// The braced capital form, as the registry's key names have it, and back (false when malformed).
std::string GuidToString(REFGUID guid);
bool GuidFromString(const std::string& text, GUID* guid);

}  // namespace winlayer
