#include "LocalSettings.h"

#include "windows.h"

std::string LocalSettingsIniPath() {
  char folder[kLocalSettingsFolderBuffer] = {};
  DWORD length = ::GetCurrentDirectoryA(sizeof folder, folder);
  // A result as large as the buffer is the size it would need: the folder did not fit.
  if (length == 0 || length >= sizeof folder) return {};
  return std::string(folder, length) + kLocalSettingsFileName;
}

int ReadLocalSetting(const std::string& path, const char* section, const char* key, int fallback) {
  if (path.empty()) return fallback;
  return static_cast<int>(::GetPrivateProfileIntA(section, key, fallback, path.c_str()));
}

bool WriteLocalSetting(const std::string& path, const char* section, const char* key, const std::string& value) {
  if (path.empty()) return false;
  return ::WritePrivateProfileStringA(section, key, value.c_str(), path.c_str()) != FALSE;
}
