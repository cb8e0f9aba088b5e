// regsvr32 [/u] [/s] library
//   Loads the library and calls its DllRegisterServer (DllUnregisterServer with /u). Without a
//   desktop the outcome is written to standard error; /s keeps it silent. The exit code tells
//   the outcome as the original tool's does: 0 done, 1 bad arguments, 3 the library did not load,
//   4 it lacks the entry point, 5 the entry point failed.
#include <cstdio>
#include <cstring>
#include <string>

#include "WinBase.h"
#include "objbase.h"

namespace {

enum ExitCode { kDone = 0, kBadArguments = 1, kLoadFailed = 3, kNoEntryPoint = 4, kCallFailed = 5 };

bool IsOption(const char* argument, char letter) {
  return (argument[0] == '/' || argument[0] == '-') && (argument[1] == letter || argument[1] == letter - 'a' + 'A') &&
         argument[2] == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  bool unregister = false;
  bool silent = false;
  std::string library;
  for (int i = 1; i < argc; ++i) {
    if (IsOption(argv[i], 'u')) {
      unregister = true;
    } else if (IsOption(argv[i], 's')) {
      silent = true;
    } else if (argv[i][0] == '/' && std::strlen(argv[i]) == 2) {
      // Other switches of the original tool (/n, /i) have no meaning here.
    } else if (library.empty()) {
      library = argv[i];
    } else {
      library.clear();
      break;
    }
  }
  auto say = [silent](const std::string& text) {
    if (!silent) std::fprintf(stderr, "%s\n", text.c_str());
  };
  if (library.empty()) {
    say("Usage: regsvr32 [/u] [/s] library");
    return kBadArguments;
  }
  const char* entryName = unregister ? "DllUnregisterServer" : "DllRegisterServer";
  CoInitialize(nullptr);
  HMODULE module = LoadLibraryA(library.c_str());
  if (!module) {
    say("The module \"" + library + "\" failed to load.");
    CoUninitialize();
    return kLoadFailed;
  }
  auto entry = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(module, entryName)));
  if (!entry) {
    say(std::string("The module \"") + library + "\" was loaded but the entry-point " + entryName +
        " was not found.");
    FreeLibrary(module);
    CoUninitialize();
    return kNoEntryPoint;
  }
  HRESULT hr = entry();
  FreeLibrary(module);
  CoUninitialize();
  if (FAILED(hr)) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(hr));
    say(std::string("The module \"") + library + "\" was loaded but the call to " + entryName +
        " failed with error code " + code + ".");
    return kCallFailed;
  }
  say(std::string(entryName) + " in " + library + " succeeded.");
  return kDone;
}
