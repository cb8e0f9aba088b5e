// LocalSettingsIni: the operator's remembered dialog choices (the session picker, the seat move
// and copy dialogs), a private profile file in the current folder.
#pragma once

#include <string>

// Put straight after the current folder, so it starts with the path separator.
inline constexpr char kLocalSettingsFileName[] = "\\qnLocSet.ini";
static_assert(sizeof(kLocalSettingsFileName) - 1 == 13, "the settings file name is 13 characters");
// The current folder is read into a buffer of this size.
inline constexpr unsigned kLocalSettingsFolderBuffer = 260;

// The current folder followed by kLocalSettingsFileName; empty when the folder cannot be read
// or does not fit the buffer, so that nothing is read from or written to a cut path.
std::string LocalSettingsIniPath();
// A remembered number, or fallback when the path is empty or the key missing.
int ReadLocalSetting(const std::string& path, const char* section, const char* key, int fallback);
// Writes one value; nothing (false) when the path is empty.
bool WriteLocalSetting(const std::string& path, const char* section, const char* key, const std::string& value);
