// The program folder and whole-file reading and writing, shared by the client and the launcher.
#pragma once

#include <string>

#include "afxstr.h"

// The program folder with a trailing backslash.
CString GetAppDir();
std::string GetAppDirectory();
// The installed update manifest in the program folder.
std::string GetManifestPath();

// The file's text up to its first NUL byte. False (and an empty text) when the file cannot be
// opened or read; a file of any size is read whole.
bool ReadWholeFile(std::string path, std::string* out);
// Replaces the file's content through a temporary file in the same folder and a rename, so that
// a failed write leaves the old content in place. An existing file keeps its mode, and a name
// that is a symbolic link stays one: its target gets the content. False when the new content is
// not in place.
bool WriteWholeFile(std::string path, const std::string* text);
// The size in bytes (low 32 bits), -1 when the file cannot be found.
int GetFileSizeOf(CString path);

// The folder part of a module path as the program folder: drive and folder with a trailing
// backslash ("C:\prog.exe" gives "C:\").
std::string ProgramFolderOf(const std::string& modulePath);
