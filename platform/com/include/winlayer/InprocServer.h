// In-process servers: classes registered in the layer's registry under
// HKEY_CLASSES_ROOT\CLSID\{...}\InprocServer32 are made by the library named there, loaded with
// LoadLibraryA and entered through its DllGetClassObject. ProgIDs are read from
// HKEY_CLASSES_ROOT\<ProgID>\CLSID.
#pragma once

#include "../oaidl.h"

// The exports an in-process server library offers, by these names.
typedef HRESULT(STDMETHODCALLTYPE* LPFNGETCLASSOBJECT)(REFCLSID, REFIID, LPVOID*);
typedef HRESULT(STDMETHODCALLTYPE* LPFNCANUNLOADNOW)();
typedef HRESULT(STDMETHODCALLTYPE* LPFNREGISTERSERVER)();

HRESULT CLSIDFromProgID(LPCOLESTR progId, LPCLSID clsid);
// The ProgID in task memory (CoTaskMemFree).
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);
namespace winlayer {
// A ProgID of a built-in class, answered by CLSIDFromProgID before the registry is read.
bool RegisterBuiltinProgID(const char* progId, REFCLSID clsid);
}  // namespace winlayer

// Unloads the loaded server libraries whose DllCanUnloadNow answers S_OK.
void CoFreeUnusedLibraries();
