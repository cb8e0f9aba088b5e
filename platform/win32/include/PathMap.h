// The one place where Windows paths become POSIX paths.
//   "Z:\a\b"  -> "/a/b"              (Z: is the POSIX root, as GetModuleFileNameA reports it)
//   "C:\x"    -> <drive C root>/x    (each drive letter maps to a configured folder)
//   "a\b"     -> "a/b"               (relative paths stay relative)
//   "/a/b"    -> "/a/b"              (a POSIX path is taken as it is)
// Windows file names are case-insensitive: when the exact name is missing, a case-insensitive
// match in the same folder is used, so FileInfo.xml and fileinfo.xml are one file.
#pragma once

#include <string>

namespace winlayer {

std::string MapPath(const std::string& windowsPath);
// The Windows form of a POSIX path: under a drive root it is "C:\...", else "Z:\...".
std::string ToWindowsPath(const std::string& posixPath);

// Drive roots: the environment variable WINLAYER_DRIVE_<LETTER> (a POSIX folder) overrides
// the default, <data folder>/drive_<letter>. The data folder is $WINLAYER_HOME, else
// $XDG_DATA_HOME/winlayer, else $HOME/.local/share/winlayer.
std::string DataFolder();
void SetDriveRoot(char letter, const std::string& posixFolder);
std::string DriveRoot(char letter);

}  // namespace winlayer
