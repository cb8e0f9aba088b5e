// Kernel part of the Win32 subset: handles, threads, synchronisation, time, files and paths.
#pragma once

#include <cstdio>
#include <string>

#include "WinTypes.h"

// Errors (GetLastError).
#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_FILE_EXISTS 80L
#define ERROR_IO_PENDING 997L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_IO_INCOMPLETE 996L
#define ERROR_MORE_DATA 234L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_TIMEOUT 1460L
#define ERROR_UNABLE_TO_MOVE_REPLACEMENT 1176L

DWORD GetLastError();
void SetLastError(DWORD error);

// Handles and waits.
#define WAIT_OBJECT_0 0x00000000u
#define WAIT_ABANDONED 0x00000080u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define MAXIMUM_WAIT_OBJECTS 64
#define STILL_ACTIVE 259

BOOL CloseHandle(HANDLE handle);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds);

struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
typedef SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

// Events.
HANDLE CreateEventA(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
#define CreateEvent CreateEventA
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);

// Critical sections: recursive, as on the original platform.
struct CRITICAL_SECTION {
  void* impl;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;
void InitializeCriticalSection(LPCRITICAL_SECTION section);
BOOL InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount);
void EnterCriticalSection(LPCRITICAL_SECTION section);
BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section);
void LeaveCriticalSection(LPCRITICAL_SECTION section);
void DeleteCriticalSection(LPCRITICAL_SECTION section);

// Threads and processes.
#define CREATE_SUSPENDED 0x00000004
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();
HANDLE GetCurrentProcess();
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);
#define SYNCHRONIZE 0x00100000L
#define PROCESS_QUERY_INFORMATION 0x0400
// A handle to another running process; it is signalled when that process has ended.
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
DWORD ResumeThread(HANDLE thread);
void Sleep(DWORD milliseconds);
// The layer's clock (real, or a test clock that a test steps), in milliseconds.
DWORD GetTickCount();

// Time.
struct SYSTEMTIME {
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};
typedef SYSTEMTIME* LPSYSTEMTIME;
void GetLocalTime(LPSYSTEMTIME time);
void GetSystemTime(LPSYSTEMTIME time);

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

// Files and folders. Every path is a Windows path, mapped to POSIX by winlayer::MapPath.
#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_HIDDEN 0x00000002
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020
#define FILE_ATTRIBUTE_NORMAL 0x00000080
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
#define INVALID_FILE_SIZE ((DWORD)0xFFFFFFFF)

DWORD GetFileAttributesA(LPCSTR path);
#define GetFileAttributes GetFileAttributesA
BOOL SetFileAttributesA(LPCSTR path, DWORD attributes);
BOOL CreateDirectoryA(LPCSTR path, LPSECURITY_ATTRIBUTES attributes);
#define CreateDirectory CreateDirectoryA
BOOL RemoveDirectoryA(LPCSTR path);
BOOL CopyFileA(LPCSTR existing, LPCSTR target, BOOL failIfExists);
#define CopyFile CopyFileA
BOOL DeleteFileA(LPCSTR path);
#define DeleteFile DeleteFileA
BOOL MoveFileA(LPCSTR existing, LPCSTR target);
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
#define MOVEFILE_WRITE_THROUGH 0x00000008
BOOL MoveFileExA(LPCSTR existing, LPCSTR target, DWORD flags);
// The replacement takes the replaced file's place and keeps what made it that file: its mode
// and owner, and, when the replaced name is a symbolic link, the link (the link's target gets
// the new content). The replaced file must exist. No backup file is made (backup must be null);
// flags and the reserved arguments are ignored.
BOOL ReplaceFileA(LPCSTR replaced, LPCSTR replacement, LPCSTR backup, DWORD flags, LPVOID exclude, LPVOID reserved);
#define ReplaceFile ReplaceFileA
DWORD GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer);
#define GetCurrentDirectory GetCurrentDirectoryA
BOOL SetCurrentDirectoryA(LPCSTR path);
// module 0 is the running program; else a handle from LoadLibraryA.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
#define GetModuleFileName GetModuleFileNameA
DWORD GetTempPathA(DWORD bufferLength, LPSTR buffer);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATAA* LPWIN32_FIND_DATAA;
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
// The pattern's last component may hold * and ? (matched without regard to case).
HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);
BOOL FindNextFileA(HANDLE find, LPWIN32_FIND_DATAA data);
BOOL FindClose(HANDLE find);
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA

// Libraries (dlopen): GetProcAddress resolves C-linkage exports.
typedef INT_PTR (*FARPROC)();
HMODULE LoadLibraryA(LPCSTR path);
#define LoadLibrary LoadLibraryA
BOOL FreeLibrary(HMODULE module);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
HMODULE GetModuleHandleA(LPCSTR name);

// C runtime thread start, as the system's code calls it.
typedef unsigned(__stdcall* _beginthreadex_proc_type)(void*);
uintptr_t _beginthreadex(void* security, unsigned stackSize, _beginthreadex_proc_type start, void* argument,
                         unsigned initFlag, unsigned* threadId);

namespace winlayer {
// Opens a file named by a Windows path with fopen's modes.
FILE* OpenFile(const std::string& windowsPath, const char* mode);
// Tests that need a program folder of their own: GetModuleFileNameA(nullptr) then reports this
// POSIX file instead of the running executable (an empty path restores the real one).
void SetProgramFileOverride(const std::string& posixPath);
}  // namespace winlayer
