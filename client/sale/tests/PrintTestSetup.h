// Ticket printing as the sale tests install it: the three printing controls registered from
// their libraries, and qnSetPrint.ini in the test's system folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "PrintTexts.h"
#include "windows.h"

inline HRESULT CallControlExport(const char* file, const char* name) {
  HMODULE library = LoadLibraryA(file);
  auto entry = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return entry ? entry() : E_FAIL;
}

inline bool RegisterPrintControls() {
  for (const char* file : {CODEXEL_FILE, DEVICOR_FILE, TARGETOR_FILE})
    if (CallControlExport(file, "DllRegisterServer") != S_OK) return false;
  return true;
}

// The print mode in <Windows folder>/system32/qnSetPrint.ini; nullptr: no file.
inline void WritePrintMode(const std::string& windowsFolder, const char* mode, const std::string& device = "") {
  std::string folder = windowsFolder + "/system32";
  std::filesystem::create_directories(folder);
  if (!mode) {
    std::filesystem::remove(folder + "/" + kPrintSettingsFileName);
    return;
  }
  std::ofstream(folder + "/" + kPrintSettingsFileName)
      << "[" << kPrintSection << "]\r\n" << kPrintModeKey << "=" << mode << "\r\n" << kPrintDeviceKey << "=" << device << "\r\n";
}
