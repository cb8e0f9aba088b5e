// Where the layer keeps the Windows folder, the system folder and its own programs (POSIX paths).
#pragma once

#include <string>

namespace winlayer {

// The Windows folder: $WINLAYER_WINDOWS_DIR, else <drive C root>/windows.
// The system folder: $WINLAYER_SYSTEM_DIR, else <Windows folder>/system32.
// Both are created when first asked for.
std::string WindowsFolder();
std::string SystemFolder();
// Overrides for tests; an empty folder restores the default.
void SetWindowsFolder(const std::string& posixFolder);
void SetSystemFolder(const std::string& posixFolder);

// The layer's own programs (regsvr32): $WINLAYER_PROGRAMS, else the folder they were installed
// to. The system folder holds "<name>.exe" links to each of them, so that the system's code
// finds them there by full path, as it would on the original platform.
std::string ProgramsFolder();

}  // namespace winlayer
