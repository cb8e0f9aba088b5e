// The built-in system libraries and their exports.
#include "winlayer/BuiltinModules.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "WinCursors.h"

namespace winlayer {
namespace {

using ExportTable = std::map<std::string, FARPROC>;

// Exports are handed out as the generic procedure type, as GetProcAddress does.
template <class F>
FARPROC AsProc(F* function) {
  // The caller has to cast the pointer back to the function's real signature before calling it.
  return reinterpret_cast<FARPROC>(reinterpret_cast<void*>(function));
}

const std::map<std::string, ExportTable>& Modules() {
  // Built on the first call and never freed, so lookups still work while static objects are being
  // destroyed.
  static const auto* modules = new std::map<std::string, ExportTable>{
      {"user32",
       {{"SetLayeredWindowAttributes", AsProc(&SetLayeredWindowAttributes)},
        {"GetLayeredWindowAttributes", AsProc(&GetLayeredWindowAttributes)}}},
  };
  return *modules;
}

// "C:\Windows\System32\USER32.DLL" -> "user32".
std::string BaseName(const std::string& moduleName) {
  size_t slash = moduleName.find_last_of("\\/");
  std::string name = slash == std::string::npos ? moduleName : moduleName.substr(slash + 1);
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The length test leaves a name that is just ".dll" as it is, instead of making it empty.
  if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
  return name;
}

}  // namespace

bool IsBuiltinModule(const std::string& moduleName) { return Modules().count(BaseName(moduleName)) != 0; }

FARPROC FindBuiltinExport(const std::string& moduleName, const std::string& exportName, bool* known) {
  auto module = Modules().find(BaseName(moduleName));
  // Lets the caller tell an unknown module from a known one without this export, since both return
  // null.
  if (known) *known = module != Modules().end();
  if (module == Modules().end()) return nullptr;
  // Export names are matched by exact case, unlike module names, which BaseName lowers.
  auto it = module->second.find(exportName);
  return it == module->second.end() ? nullptr : it->second;
}

}  // namespace winlayer
