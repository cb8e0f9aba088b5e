// The library's exports: the four self-registration functions of an in-process COM server.
#include "ComServ.hpp"

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object) {
  return vcl::ComServer().GetClassObject(clsid, iid, object);
}

STDAPI DllCanUnloadNow() { return vcl::ComServer().CanUnloadNow(); }

STDAPI DllRegisterServer() { return vcl::ComServer().UpdateRegistry(true); }

STDAPI DllUnregisterServer() { return vcl::ComServer().UpdateRegistry(false); }
