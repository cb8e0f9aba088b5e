// System libraries that the layer itself provides: LoadLibraryA of their names gives a module
// whose exports GetProcAddress finds in the layer, so code that looks a function up at run time
// works as on the original platform.
#pragma once

#include <string>

#include "../WinBase.h"

namespace winlayer {

// The export of a built-in module by its file name (case-insensitive, with or without a folder
// and the ".dll" ending), or null. *known tells whether the module is built in at all.
FARPROC FindBuiltinExport(const std::string& moduleName, const std::string& exportName, bool* known);
bool IsBuiltinModule(const std::string& moduleName);

}  // namespace winlayer
