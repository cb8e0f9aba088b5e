// Starting programs: CreateProcessA and WinExec start real processes.
#pragma once

#include <string>
#include <vector>

#include "WinBase.h"

#define STARTF_USESHOWWINDOW 0x00000001
#define CREATE_NO_WINDOW 0x08000000
#define DETACHED_PROCESS 0x00000008
#define ERROR_BAD_FORMAT 11L
#define ERROR_BAD_EXE_FORMAT 193L

struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
typedef STARTUPINFOA* LPSTARTUPINFOA;
typedef STARTUPINFOA STARTUPINFO;

struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
typedef PROCESS_INFORMATION* LPPROCESS_INFORMATION;

// The program is the application name, or else the first word of the command line, looked up
// in the running program's folder, the current folder, the system folder, the Windows folder
// and PATH (a name without an extension is also tried with ".exe"). The process handle is
// signalled when the process has ended. The show command of STARTUPINFOA reaches the child as
// WINLAYER_SHOW_COMMAND.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES processAttributes,
                    LPSECURITY_ATTRIBUTES threadAttributes, BOOL inheritHandles, DWORD creationFlags,
                    LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation);
#define CreateProcess CreateProcessA
BOOL TerminateProcess(HANDLE process, UINT exitCode);
// Above 31 on success, else an error code (ERROR_FILE_NOT_FOUND, ERROR_BAD_FORMAT).
UINT WinExec(LPCSTR commandLine, UINT showCommand);

namespace winlayer {
// Splits a command line by the original platform's rules (quotes, backslashes before quotes).
std::vector<std::string> SplitCommandLine(const std::string& commandLine);
// The POSIX path of the program a command would start, empty when none is found.
std::string FindProgram(const std::string& name);
}  // namespace winlayer
