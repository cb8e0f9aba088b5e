// The operator log: one time-stamped line per event in the day's file below the current folder.
#pragma once

#include <string>

// Failures are silent: the log never stops the program.
void WriteDailyLog(std::string category, std::string text);
