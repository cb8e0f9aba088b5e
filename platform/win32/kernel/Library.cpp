// Libraries through dlopen; the program's and a library's own file names in Windows form.
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"
#include "winlayer/BuiltinModules.h"
#include "winlayer/SystemFolders.h"

namespace {

// A short buffer gets a cut, terminated text and the return value equals size. "C:\a.exe" with
// size 4 writes "C:\", returns 4 and sets ERROR_INSUFFICIENT_BUFFER; the full name needs 9.
DWORD CopyName(const std::string& text, LPSTR buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (text.size() >= size) {
    std::memcpy(buffer, text.c_str(), size - 1);
    buffer[size - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

std::mutex g_overrideLock;
// Empty means that there is no override. Read and written under g_overrideLock.
std::string g_programOverride;

std::string ProgramPath() {
  {
    std::lock_guard<std::mutex> lock(g_overrideLock);
    if (!g_programOverride.empty()) return g_programOverride;
  }
  char path[PATH_MAX];
  // readlink does not terminate its result, so one byte is kept back for the zero written below.
  ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
  if (n <= 0) return {};
  path[n] = '\0';
  return path;
}

}  // namespace

namespace {
// Built-in system libraries are modules of their own: a handle that names the library.
struct BuiltinModuleHandle {
  // The name as LoadLibraryA received it, possibly with a folder in front.
  std::string name;
};
// The mutex and the map below are allocated once and not destroyed, so libraries can still be
// freed while static destructors run.
std::mutex& BuiltinMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
// Each handle is stored under its own address, and that address is the HMODULE callers hold.
// Looking a module up here is what tells a built-in one from a dlopen handle.
std::map<void*, std::unique_ptr<BuiltinModuleHandle>>& BuiltinHandles() {
  static auto* handles = new std::map<void*, std::unique_ptr<BuiltinModuleHandle>>;
  return *handles;
}
// The pointer stays valid after the lock is released, but only until FreeLibrary is called for
// this module.
const BuiltinModuleHandle* FindBuiltinHandle(HMODULE module) {
  std::lock_guard<std::mutex> guard(BuiltinMutex());
  auto it = BuiltinHandles().find(module);
  return it == BuiltinHandles().end() ? nullptr : it->second.get();
}
}  // namespace

HMODULE LoadLibraryA(LPCSTR path) {
  if (!path || !*path) return nullptr;
  // Tested before any path mapping, so a built-in library needs no file on disk. Each load creates
  // a new handle, so loading one twice gives two different modules, each with its own FreeLibrary.
  if (winlayer::IsBuiltinModule(path)) {
    auto handle = std::make_unique<BuiltinModuleHandle>();
    handle->name = path;
    // Taken before the move below, which leaves handle empty.
    void* key = handle.get();
    std::lock_guard<std::mutex> guard(BuiltinMutex());
    BuiltinHandles()[key] = std::move(handle);
    return static_cast<HMODULE>(key);
  }
  std::string mapped = winlayer::MapPath(path);
  // A bare name is looked up the usual way; anything with a folder is taken as a path.
  void* handle = dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

BOOL FreeLibrary(HMODULE module) {
  {
    std::lock_guard<std::mutex> guard(BuiltinMutex());
    // A built-in handle must not reach dlclose, which accepts only handles from dlopen.
    if (BuiltinHandles().erase(module)) return TRUE;
  }
  return module && dlclose(module) == 0 ? TRUE : FALSE;
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  if (!module || !name) return nullptr;
  // The export is found by library and function name, as dlsym knows nothing of these handles.
  if (const BuiltinModuleHandle* builtin = FindBuiltinHandle(module))
    return winlayer::FindBuiltinExport(builtin->name, name, nullptr);
  return reinterpret_cast<FARPROC>(dlsym(module, name));
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return static_cast<HMODULE>(dlopen(nullptr, RTLD_NOW));
  // RTLD_NOLOAD finds a library only if it is already loaded; otherwise the result is null.
  return static_cast<HMODULE>(dlopen(winlayer::MapPath(name).c_str(), RTLD_NOW | RTLD_NOLOAD));
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  std::string path;
  if (!module) {
    path = ProgramPath();
  } else if (const BuiltinModuleHandle* builtin = FindBuiltinHandle(module)) {
    // Not a dlopen handle: the library is named as the system folder's file of that name.
    std::string name = builtin->name;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    path = winlayer::SystemFolder() + "/" + name;
  } else {
    link_map* map = nullptr;
    // The main program's link map has an empty name, so a handle from GetModuleHandleA(nullptr)
    // falls through to ProgramPath.
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) path = map->l_name;
    else path = ProgramPath();
  }
  if (path.empty()) return 0;
  return CopyName(winlayer::ToWindowsPath(path), buffer, size);
}

namespace winlayer {
// An empty path removes the override, and ProgramPath goes back to /proc/self/exe.
void SetProgramFileOverride(const std::string& posixPath) {
  std::lock_guard<std::mutex> lock(g_overrideLock);
  g_programOverride = posixPath;
}
}  // namespace winlayer
