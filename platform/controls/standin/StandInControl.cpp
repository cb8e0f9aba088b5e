/*
 * Writes and removes the registry entries through which COM finds an in-process server.
 * Registering asks the loader for the library's own file, then links the class identifier to that
 * path and to the ProgID, and the ProgID back to the class; unregistering deletes both trees.
 */
#include "StandInControl.h"

#include <cstdio>
#include <string>

#include <dlfcn.h>

#include "PathMap.h"
#include "WinReg.h"

#ifndef SELFREG_E_CLASS
#define SELFREG_E_CLASS ((HRESULT)0x80040201L)
#endif

namespace winlayer {
namespace {

std::string GuidText(REFCLSID id) {
  // The braced form has 38 characters, so 40 leaves room for the terminator.
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", id.Data1, id.Data2, id.Data3,
                id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
  return text;
}

bool SetString(HKEY root, const std::string& subKey, const char* name, const std::string& value) {
  HKEY key = nullptr;
  if (RegCreateKeyA(root, subKey.c_str(), &key) != ERROR_SUCCESS) return false;
  // The stored size of a REG_SZ includes the terminator, hence the 1. A null name writes the key's
  // default value.
  LSTATUS status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                  static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

}  // namespace

HRESULT RegisterStandInControl(const StandInControl& control, const void* anchor) {
  Dl_info info{};
  // Fails when the anchor does not lie in a loaded library.
  if (!dladdr(anchor, &info) || !info.dli_fname) return SELFREG_E_CLASS;
  std::string path = ToWindowsPath(info.dli_fname);
  std::string clsid = GuidText(control.clsid);
  std::string classKey = "CLSID\\" + clsid;
  // The chain stops at the first entry that cannot be written.
  bool ok = SetString(HKEY_CLASSES_ROOT, classKey, nullptr, control.description) &&
            SetString(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", nullptr, path) &&
            SetString(HKEY_CLASSES_ROOT, classKey + "\\InprocServer32", "ThreadingModel", "Apartment") &&
            SetString(HKEY_CLASSES_ROOT, classKey + "\\ProgID", nullptr, control.progId) &&
            SetString(HKEY_CLASSES_ROOT, control.progId, nullptr, control.description) &&
            SetString(HKEY_CLASSES_ROOT, std::string(control.progId) + "\\CLSID", nullptr, clsid);
  return ok ? S_OK : SELFREG_E_CLASS;
}

HRESULT UnregisterStandInControl(const StandInControl& control) {
  // The results are ignored, so removing a control that was not registered also succeeds.
  RegDeleteTreeA(HKEY_CLASSES_ROOT, ("CLSID\\" + GuidText(control.clsid)).c_str());
  RegDeleteTreeA(HKEY_CLASSES_ROOT, control.progId);
  return S_OK;
}

}  // namespace winlayer
