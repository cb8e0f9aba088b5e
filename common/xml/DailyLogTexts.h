// Fixed texts of the operator log, written by the client and the launcher.
#pragma once

// One file a day below the current folder. Current folder, year, month, day.
inline constexpr char kDailyLogPathFormat[] = "%s\\logs\\%04d-%02d-%02d.log";
inline constexpr char kDailyLogFolder[] = "\\logs";
inline constexpr char kDailyLogTimeFormat[] = "%Y-%m-%d %H:%M:%S";
// Time, category, text.
inline constexpr char kDailyLogLineFormat[] = "%s [%s] %s\n";
inline constexpr char kLogCategoryInfo[] = "信息";
inline constexpr char kLogCategoryWarning[] = "警告";
