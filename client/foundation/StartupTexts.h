// Fixed texts of start-up, login, the session, settings files and the logs. Texts shared with
// the server are in ServerProtocol.h.
#pragma once

// Debug log.
// Date, time, milliseconds in front of a line.
inline constexpr char kLogTimestampFormat[] = "[%s %s.%03u] ";
// Base name, date, time of a dated log file.
inline constexpr char kLogDatedNameFormat[] = "%s_%s_%s.log";
inline constexpr char kLogOpenedFormat[] = "debug log: %s\n";
inline constexpr char kLogOpenFailedText[] = "debug log: the log file cannot be opened\n";
inline constexpr char kLogFlushFormat[] = "debug log: flushing %d bytes\n";
inline constexpr char kLogNoBufferText[] = "debug log: no memory for the log buffer\n";
inline constexpr char kLogFatalFormat[] = "fatal error %d at %s:%d\n";
// Location texts a and b in front of a trace line.
inline constexpr char kLogTraceFormat[] = "[%s %s] ";
inline constexpr char kLogPurgePattern[] = "*.log";
inline constexpr char kLogPurgeFolderPattern[] = "%s\\*.log";
inline constexpr char kLogPurgePathFormat[] = "%s\\%s";
