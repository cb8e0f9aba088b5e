/*
 * Turns levelled messages into lines of a log file that is opened when the first line arrives. The
 * print and trace functions drop messages below the threshold, format the rest and pass them to
 * LogWrite, which adds stamp and newline, changes files at the line limit, then fills the optional
 * memory buffer or writes straight to disk. Settings, file and buffer are module state guarded by
 * one recursive mutex. LogSetFileName has to come before the first line, since an empty, undated
 * name opens no file and the line goes to stderr.
 */
#include "DebugLog.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "StartupTexts.h"
#include "windows.h"

namespace {

FILE* g_file = nullptr;
char g_baseName[256] = "";
// Lines counted for the current file; 0 means the next LogWrite has to open one.
unsigned g_lineCount = 0;
unsigned g_maxLines = 0;
unsigned g_threshold = 0;
bool g_timestamps = false;
bool g_datedName = false;
int g_echo = 0;
char* g_buffer = nullptr;
int g_bufferSize = 0;
// While a buffer exists this stays below g_bufferSize, because LogWrite empties the buffer before
// a line would fill it.
int g_bufferUsed = 0;
bool g_flushRegistered = false;

// The request engine's worker threads write lines too.
std::recursive_mutex& LogMutex() {
  // Never deleted, so the exit handler and late destructors can still lock it. It is recursive
  // because holders call back in: LogInit can log, and PrintAtLevel calls LogWrite.
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}
using LogLock = std::lock_guard<std::recursive_mutex>;

constexpr size_t kPrintBufferSize = 64 * 1024;
constexpr size_t kTraceBufferSize = 20 * 1024;

void DateAndTime(char* date, size_t dateSize, char* time, size_t timeSize, unsigned* ms) {
  SYSTEMTIME now;
  GetLocalTime(&now);
  std::snprintf(date, dateSize, "%04u/%02u/%02u", now.wYear, now.wMonth, now.wDay);
  std::snprintf(time, timeSize, "%02u:%02u:%02u", now.wHour, now.wMinute, now.wSecond);
  if (ms) *ms = now.wMilliseconds;
}

void MakeNameSafe(std::string& text) {
  for (char& c : text)
    if (c == '\\' || c == '/' || c == ':') c = '-';
}

bool Exists(const std::string& name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string DatedName() {
  char date[32], time[32];
  DateAndTime(date, sizeof(date), time, sizeof(time), nullptr);
  std::string d = date, t = time;
  MakeNameSafe(d);
  MakeNameSafe(t);
  char name[512];
  std::snprintf(name, sizeof(name), kLogDatedNameFormat, g_baseName, d.c_str(), t.c_str());
  // Files rotated within one second would share a name: the later one gets a number.
  std::string unique = name;
  for (int n = 1; Exists(unique) && n < 1000; ++n) unique = std::string(name) + "." + std::to_string(n);
  return unique;
}

bool OpenLogFile() {
  std::string name = g_baseName;
  if (g_datedName) {
    if (*g_baseName) DeleteFileA(g_baseName);
    name = DatedName();
    std::printf(kLogOpenedFormat, name.c_str());
  }
  g_file = name.empty() ? nullptr : winlayer::OpenFile(name, "wb");
  return g_file != nullptr;
}

void WriteToFile(const char* data, size_t length) {
  if (!g_file || length == 0) return;
  std::fwrite(data, 1, length, g_file);
}

// Buffered lines belong to the file they were written for.
void CloseLogFile() {
  if (g_file && g_buffer) WriteToFile(g_buffer, static_cast<size_t>(g_bufferUsed));
  g_bufferUsed = 0;
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

int PrintAtLevel(unsigned level, const char* format, va_list args) {
  LogLock lock(LogMutex());
  if (g_threshold > level) return 0;
  // Shared by all threads, so the lock has to be held until LogWrite has copied the text. Longer
  // messages are cut to 65535 characters.
  static char text[kPrintBufferSize];
  std::vsnprintf(text, sizeof(text), format, args);
  return LogWrite(text, 0);
}

int TraceAtLevel(const char* a, const char* b, unsigned level, const char* format, va_list args) {
  LogLock lock(LogMutex());
  if (g_threshold > level) return 0;
  static char text[kTraceBufferSize];
  int prefix = std::snprintf(text, sizeof(text), kLogTraceFormat, a ? a : "", b ? b : "");
  if (prefix < 0) prefix = 0;
  // snprintf returns the length it wanted, not the length it wrote. A prefix of 30000 characters
  // is pulled back to 20479, which leaves one byte for the terminator instead of a size that wraps
  // around.
  if (static_cast<size_t>(prefix) >= sizeof(text)) prefix = sizeof(text) - 1;
  std::vsnprintf(text + prefix, sizeof(text) - prefix, format, args);
  return LogWrite(text, 0);
}

}  // namespace

int LogInit(int size) {
  LogLock lock(LogMutex());
  // Lines held in the old buffer go to the file before it is freed; a size of 0 or less then
  // leaves logging unbuffered.
  if (g_file && g_buffer) WriteToFile(g_buffer, static_cast<size_t>(g_bufferUsed));
  std::free(g_buffer);
  g_buffer = nullptr;
  g_bufferSize = 0;
  g_bufferUsed = 0;
  if (size <= 0) return 0;
  g_buffer = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
  if (!g_buffer) {
    LogPrintLevel7("%s", kLogNoBufferText);
    LogTrace(__FILE__, "LogInit", 6, "line %d\n", __LINE__);
    LogFatal(1);
  }
  if (!g_flushRegistered) {
    std::atexit(LogFlushAtExit);
    g_flushRegistered = true;
  }
  g_bufferSize = size;
  return size;
}

// Code 0 would report success to the parent process, so it is replaced by EXIT_FAILURE.
void LogFatal(int code) {
  LogTrace(__FILE__, "LogFatal", 6, kLogFatalFormat, code, __FILE__, __LINE__);
  // exit runs LogFlushAtExit, so the buffered lines reach the file.
  std::exit(code == 0 ? EXIT_FAILURE : code);
}

void LogSetEcho(int flag) {
  LogLock lock(LogMutex()); g_echo = flag & 0xFF; }

void LogReopen(bool dated) {
  LogLock lock(LogMutex());
  CloseLogFile();
  g_lineCount = 0;
  g_datedName = dated;
}

void LogFlushAtExit() {
  LogLock lock(LogMutex());
  // Without a buffer, each line was already flushed when it was written.
  if (g_bufferSize == 0) return;
  std::fprintf(stderr, kLogFlushFormat, g_bufferUsed);
  if (g_file && g_buffer) WriteToFile(g_buffer, static_cast<size_t>(g_bufferUsed));
  g_bufferUsed = 0;
  if (g_file) std::fflush(g_file);
  // Lines logged later during exit find no buffer and go straight to the file.
  std::free(g_buffer);
  g_buffer = nullptr;
  g_bufferSize = 0;
}

void LogSetFileName(const char* name) {
  LogLock lock(LogMutex());
  std::snprintf(g_baseName, sizeof(g_baseName), "%s", name ? name : "");
  // The lines still buffered reach the old file, since closing works on the open handle and not on
  // the new name.
  if (g_lineCount > 0) CloseLogFile();
  g_lineCount = 0;
}

int LogSetMaxLines(unsigned lines) {
  LogLock lock(LogMutex());
  g_maxLines = lines;
  return 0;
}

int LogSetLevel(unsigned level) {
  LogLock lock(LogMutex());
  g_threshold = level;
  return 0;
}

void LogSetTimestamps(bool on) {
  LogLock lock(LogMutex()); g_timestamps = on; }

void LogTimestamp(char* out, int size) {
  if (!out || size <= 0) return;
  char date[32], time[32];
  unsigned ms = 0;
  DateAndTime(date, sizeof(date), time, sizeof(time), &ms);
  std::snprintf(out, static_cast<size_t>(size), kLogTimestampFormat, date, time, ms);
}

int LogWrite(const char* text, int raw) {
  LogLock lock(LogMutex());
  std::string line;
  if (g_timestamps && raw == 0) {
    char stamp[96];
    LogTimestamp(stamp, sizeof(stamp));
    line = stamp;
  }
  line += text ? text : "";
  if (line.empty() || line.back() != '\n') line += '\n';

  if (g_lineCount++ == 0) OpenLogFile();
  // With a limit of 3, the fourth call raises the count to 4, so the file is changed first and
  // that line becomes number 1 of the next. Calls are counted, not newlines inside the text.
  if (g_maxLines != 0 && g_lineCount > g_maxLines) {
    CloseLogFile();
    g_lineCount = 1;
    // An undated name would be opened again and replaced: the full file is kept beside it.
    if (!g_datedName && *g_baseName)
      MoveFileExA(g_baseName, (std::string(g_baseName) + ".old").c_str(), MOVEFILE_REPLACE_EXISTING);
    OpenLogFile();
  }
  if (!g_file) {
    // The next line tries to open a file again instead of every later line being lost.
    g_lineCount = 0;
    std::printf("%s", kLogOpenFailedText);
    std::fputs(line.c_str(), stderr);
    return 0;
  }
  if (g_echo) std::fputs(line.c_str(), stdout);

  int length = static_cast<int>(line.size());
  if (g_buffer) {
    bool wrote = false;
    // With size 100 and 90 used, a line of 10 makes 100: the 90 bytes are written and the line
    // starts the buffer again. A line of 100 or more always passes here first, so writing it
    // directly below keeps the order.
    if (g_bufferUsed + length >= g_bufferSize) {
      WriteToFile(g_buffer, static_cast<size_t>(g_bufferUsed));
      g_bufferUsed = 0;
      wrote = true;
    }
    if (length >= g_bufferSize) {
      WriteToFile(line.data(), line.size());
    } else {
      std::memcpy(g_buffer + g_bufferUsed, line.data(), line.size());
      g_bufferUsed += length;
    }
    if (wrote) std::fflush(g_file);
    return 0;
  }
  WriteToFile(line.data(), line.size());
  std::fflush(g_file);
  return 0;
}

// The result is -1 also when nothing matches the pattern.
int LogPurgeOldFiles(int days, const char* folder) {
  char pattern[MAX_PATH * 2];
  if (folder) std::snprintf(pattern, sizeof(pattern), kLogPurgeFolderPattern, folder);
  else std::snprintf(pattern, sizeof(pattern), "%s", kLogPurgePattern);
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA(pattern, &data);
  if (find == INVALID_HANDLE_VALUE) return -1;
  // Widened before multiplying: 30000 days are 2592000000 seconds, more than a 32-bit int holds.
  long long limit = static_cast<long long>(days) * 86400;
  long long now = static_cast<long long>(std::time(nullptr));
  do {
    // In a do-while loop, continue goes to the FindNextFileA test, so the search still advances.
    if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    unsigned long long stamp =
        (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100 ns steps since 1601.
    long long written = static_cast<long long>(stamp / 10000000ull) - 11644473600ll;
    // With days 1, a file written 86400 seconds ago is deleted and one written 86399 seconds ago
    // is kept.
    if (now - written < limit) continue;
    char path[MAX_PATH * 2];
    // cFileName is a bare name, so the folder has to be put in front again.
    if (folder) std::snprintf(path, sizeof(path), kLogPurgePathFormat, folder, data.cFileName);
    else std::snprintf(path, sizeof(path), "%s", data.cFileName);
    DeleteFileA(path);
  } while (FindNextFileA(find, &data));
  return FindClose(find) ? 0 : -1;
}

// A variadic function cannot pass its arguments on as they are, hence the va_list step. The result
// is 0 even for a dropped message.
#define LOG_PRINT_LEVEL(n)                              \
  int LogPrintLevel##n(const char* format, ...) {       \
    va_list args;                                       \
    va_start(args, format);                             \
    PrintAtLevel(n, format, args);                      \
    va_end(args);                                       \
    return 0;                                           \
  }
LOG_PRINT_LEVEL(0)
LOG_PRINT_LEVEL(1)
LOG_PRINT_LEVEL(2)
LOG_PRINT_LEVEL(3)
LOG_PRINT_LEVEL(4)
LOG_PRINT_LEVEL(5)
LOG_PRINT_LEVEL(6)
LOG_PRINT_LEVEL(7)

int LogTrace(const char* a, const char* b, unsigned level, const char* format, ...) {
  va_list args;
  va_start(args, format);
  TraceAtLevel(a, b, level, format, args);
  va_end(args);
  return 0;
}

#define LOG_TRACE_LEVEL(n)                                            \
  int LogTraceLevel##n(const char* location, const char* format, ...) { \
    va_list args;                                                     \
    va_start(args, format);                                           \
    TraceAtLevel(location, "", n, format, args);                      \
    va_end(args);                                                     \
    return 0;                                                         \
  }
LOG_TRACE_LEVEL(0)
LOG_TRACE_LEVEL(1)
LOG_TRACE_LEVEL(2)
LOG_TRACE_LEVEL(3)
LOG_TRACE_LEVEL(4)
LOG_TRACE_LEVEL(5)
LOG_TRACE_LEVEL(6)
LOG_TRACE_LEVEL(7)
