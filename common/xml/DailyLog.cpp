/*
 * Appends one line per call and closes the file again, so no state lasts between calls. A single
 * clock reading gives both file name and stamp, which keeps them on the same date around midnight.
 */
#include "DailyLog.h"

#include <cstdio>
#include <ctime>

#include "DailyLogTexts.h"
#include "windows.h"

void WriteDailyLog(std::string category, std::string text) {
  char folder[MAX_PATH] = {};
  DWORD n = GetCurrentDirectoryA(MAX_PATH, folder);
  if (n == 0 || n >= MAX_PATH) return;
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char path[MAX_PATH * 2];
  std::snprintf(path, sizeof(path), kDailyLogPathFormat, folder, local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);

  FILE* file = winlayer::OpenFile(path, "r+b");
  if (!file) file = winlayer::OpenFile(path, "ab");
  if (!file) {
    CreateDirectoryA((std::string(folder) + kDailyLogFolder).c_str(), nullptr);
    file = winlayer::OpenFile(path, "ab");
  }
  if (!file) return;
  char stamp[64];
  std::strftime(stamp, sizeof(stamp), kDailyLogTimeFormat, &local);
  // "r+b" starts at offset 0; without this seek the line would overwrite the oldest entries.
  std::fseek(file, 0, SEEK_END);
  std::fprintf(file, kDailyLogLineFormat, stamp, category.c_str(), text.c_str());
  std::fclose(file);
}
