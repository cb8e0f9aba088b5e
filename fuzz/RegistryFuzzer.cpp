// The layer's registry file: a file of any content read by every call, its keys and values
// walked, and a change written back.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "WinReg.h"
#include "windows.h"

namespace {

std::string g_file;
// Every call reads the file afresh: the walk is kept to a few hundred calls an input.
int g_budget = 0;

void Walk(HKEY key, int depth) {
  if (--g_budget < 0) return;
  char name[512];
  BYTE value[1024];
  // The default value and names the system's code reads.
  for (const char* valueName : {"", "ThreadingModel"}) {
    DWORD size = sizeof(value), type = 0;
    RegQueryValueExA(key, valueName, nullptr, &type, value, &size);
    size = 0;
    RegQueryValueExA(key, valueName, nullptr, &type, nullptr, &size);
  }
  for (DWORD i = 0; i < 8 && depth < 6 && g_budget > 0; ++i) {
    DWORD nameLength = sizeof(name);
    if (RegEnumKeyExA(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    HKEY child = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ, &child) == ERROR_SUCCESS) {
      Walk(child, depth + 1);
      RegCloseKey(child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // A data folder of its own, in memory where there is one.
  char pattern[] = "/dev/shm/fuzz-registry-XXXXXX";
  char fallback[] = "/tmp/fuzz-registry-XXXXXX";
  const char* folder = mkdtemp(pattern);
  if (!folder) folder = mkdtemp(fallback);
  if (!folder) std::abort();
  setenv("WINLAYER_HOME", folder, 1);
  g_file = std::string(folder) + "/registry.reg";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(g_file.c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  g_budget = 12;
  for (HKEY root : {HKEY_CURRENT_USER, HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE}) Walk(root, 0);
  HKEY key = nullptr;
  if (RegCreateKeyA(HKEY_CURRENT_USER, "Software\\Fuzz", &key) == ERROR_SUCCESS) {
    const char text[] = "value \"quoted\" \\ 票";
    RegSetValueExA(key, "text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
    DWORD number = 7;
    RegSetValueExA(key, "number", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof(number));
    RegCloseKey(key);
  }
  g_budget = 4;
  Walk(HKEY_CURRENT_USER, 0);
  return 0;
}
