// The levelled debug log: plain functions over module state, used from the user-interface
// thread and the request engine's workers (under one lock). A message is written when the
// threshold is at most its level (0 to 7).
#pragma once

#if defined(__GNUC__)
#define LOG_PRINTF_FORMAT(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define LOG_PRINTF_FORMAT(fmt, args)
#endif

int LogInit(int size);
[[noreturn]] void LogFatal(int code);
void LogSetEcho(int flag);
void LogReopen(bool dated);
void LogFlushAtExit();
void LogSetFileName(const char* name);
// 0 lines means no limit.
int LogSetMaxLines(unsigned lines);
int LogSetLevel(unsigned level);
void LogSetTimestamps(bool on);
// Deletes the log files of the folder (or of the current folder) last written at least days ago.
int LogPurgeOldFiles(int days, const char* folder);
int LogWrite(const char* text, int raw);
void LogTimestamp(char* out, int size);

int LogPrintLevel0(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel1(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel2(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel3(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel4(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel5(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel6(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);
int LogPrintLevel7(const char* format, ...) LOG_PRINTF_FORMAT(1, 2);

// a and b name the place (module channel, function); the line starts with them.
int LogTrace(const char* a, const char* b, unsigned level, const char* format, ...) LOG_PRINTF_FORMAT(4, 5);
int LogTraceLevel7(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel6(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel5(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel4(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel3(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel2(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel1(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
int LogTraceLevel0(const char* location, const char* format, ...) LOG_PRINTF_FORMAT(2, 3);
