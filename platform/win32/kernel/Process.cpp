// Child processes: CreateProcessA, WinExec, waits on process handles, exit codes.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinProcess.h"
#include "WinProfile.h"
#include "winlayer/KernelObjects.h"
#include "winlayer/SystemFolders.h"

extern char** environ;

namespace winlayer {
namespace {

// State of one child, shared by its handles and the thread that waits for it. The fields below pid
// change inside UpdateSignalState callbacks, and finished turns true once and stays so; exitCode
// holds STILL_ACTIVE until then.
class ProcessObject : public KernelObject {
 public:
  bool IsWaitable() const override { return true; }
  bool IsSignaled() const override { return finished; }
  pid_t pid = 0;
  bool finished = false;
  bool terminated = false;
  DWORD exitCode = STILL_ACTIVE;
  DWORD terminateCode = 0;
};

bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A dot counts only after the last separator: "tools.d/run" has no extension, "tools/run.sh" has
// one.
bool HasExtension(const std::string& name) {
  size_t slash = name.find_last_of("\\/");
  size_t dot = name.rfind('.');
  return dot != std::string::npos && (slash == std::string::npos || dot > slash);
}

// The file itself, or the name with ".exe" added when it has no extension.
std::string ExistingVariant(const std::string& posixPath) {
  if (IsFile(posixPath)) return posixPath;
  if (!HasExtension(posixPath) && IsFile(posixPath + ".exe")) return posixPath + ".exe";
  return {};
}

// Windows runs any file whose content is a program; files written through the layer (downloads,
// copies) carry no execute bit, so a program image gets one when it is started.
bool MakeRunnable(const std::string& path) {
  // Files that are already executable pass without a look at their content; the others must start
  // with the ELF magic or "#!" before their mode is changed.
  if (access(path.c_str(), X_OK) == 0) return true;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  unsigned char head[4] = {};
  size_t n = std::fread(head, 1, sizeof(head), file);
  std::fclose(file);
  bool image = (n == 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) || (n >= 2 && head[0] == '#' && head[1] == '!');
  struct stat info;
  if (!image || stat(path.c_str(), &info) != 0) return false;
  mode_t mode = info.st_mode & 07777;
  // Shifting the read bits right by two puts them on the execute bits: 0644 gives 0444 >> 2 = 0111
  // and so 0755, while 0640 becomes 0750 and others stay shut out.
  mode |= (mode & 0444) >> 2;  // execute wherever reading is allowed
  return chmod(path.c_str(), mode) == 0 && access(path.c_str(), X_OK) == 0;
}

std::string ProgramFolder() {
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof(path));
  // A length of zero or one that fills the buffer means failure or a cut path; the empty result is
  // skipped later by FindProgram.
  if (n == 0 || n >= sizeof(path)) return {};
  std::string program = MapPath(path);
  return program.substr(0, program.rfind('/'));
}

// The order is the search order, and FindProgram takes the first match: the program's own folder,
// the current one, the system and Windows folders, then PATH.
std::vector<std::string> SearchFolders() {
  std::vector<std::string> folders;
  folders.push_back(ProgramFolder());
  char cwd[4096];
  if (getcwd(cwd, sizeof(cwd))) folders.push_back(cwd);
  folders.push_back(SystemFolder());
  folders.push_back(WindowsFolder());
  const char* path = std::getenv("PATH");
  std::string rest = path ? path : "";
  size_t pos = 0;
  while (pos <= rest.size() && !rest.empty()) {
    size_t colon = rest.find(':', pos);
    if (colon == std::string::npos) colon = rest.size();
    // Empty PATH entries are dropped. For "/bin::/opt" the loop adds "/bin", skips the empty piece
    // at position 5 and adds "/opt"; pos then passes the end and the loop stops.
    if (colon > pos) folders.push_back(rest.substr(pos, colon - pos));
    pos = colon + 1;
  }
  return folders;
}

// Reaps the child on a detached thread, so it leaves no zombie even when nobody waits on it. The
// lambda holds its own shared_ptr, which keeps the object alive after all handles are closed.
void WatchProcess(std::shared_ptr<ProcessObject> process) {
  std::thread([process] {
    int status = 0;
    while (waitpid(process->pid, &status, 0) < 0 && errno == EINTR) {
    }
    UpdateSignalState([&] {
      // The code given to TerminateProcess wins over the real status, which would just show
      // SIGKILL. Other deaths by signal give 128 plus the signal number, for example 139 for
      // signal 11.
      if (process->terminated) process->exitCode = process->terminateCode;
      else if (WIFEXITED(status)) process->exitCode = static_cast<DWORD>(WEXITSTATUS(status));
      else if (WIFSIGNALED(status)) process->exitCode = 128u + static_cast<DWORD>(WTERMSIG(status));
      else process->exitCode = 1;
      // Set in the same callback as exitCode, so that a waiter woken by the signal finds the final
      // code.
      process->finished = true;
    });
  }).detach();
}

std::vector<std::string> BuildEnvironment(LPVOID block, const STARTUPINFOA* startupInfo) {
  std::vector<std::string> variables;
  if (block) {
    // The block is a run of NUL-terminated "NAME=value" strings closed by an empty one, so the
    // step is the string's length plus its NUL.
    for (const char* p = static_cast<const char*>(block); *p; p += std::strlen(p) + 1) variables.emplace_back(p);
  } else {
    for (char** p = environ; *p; ++p) variables.emplace_back(*p);
  }
  if (startupInfo && (startupInfo->dwFlags & STARTF_USESHOWWINDOW)) {
    for (auto it = variables.begin(); it != variables.end();) {
      // Entries inherited from the parent or the block go first, so the child sees one value for
      // this variable.
      it = it->rfind("WINLAYER_SHOW_COMMAND=", 0) == 0 ? variables.erase(it) : it + 1;
    }
    variables.push_back("WINLAYER_SHOW_COMMAND=" + std::to_string(startupInfo->wShowWindow));
  }
  return variables;
}

// The pointers reach into the given strings, so the vector must outlive the result and stay
// unchanged while it is used. The closing null is the end mark that posix_spawn needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// Splits by the Windows rules: the first word is the program and has simpler quoting than the
// arguments. A line of "C:\My App\a.exe" in quotes followed by x "b c" gives three words, the last
// one being b c. A blank line gives none.
std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> words;
  size_t i = 0;
  size_t n = commandLine.size();
  auto isBlank = [](char c) { return c == ' ' || c == '\t'; };
  while (i < n && isBlank(commandLine[i])) ++i;
  if (i >= n) return words;
  // The program name: quotes group, backslashes are taken as they are.
  std::string program;
  if (commandLine[i] == '"') {
    size_t close = commandLine.find('"', i + 1);
    // With no closing quote the rest of the line is the program name.
    if (close == std::string::npos) close = n;
    program = commandLine.substr(i + 1, close - i - 1);
    i = close < n ? close + 1 : n;
  } else {
    while (i < n && !isBlank(commandLine[i])) program.push_back(commandLine[i++]);
  }
  words.push_back(program);
  for (;;) {
    while (i < n && isBlank(commandLine[i])) ++i;
    if (i >= n) break;
    std::string word;
    bool quoted = false;
    // Each pass takes one run of backslashes and the character after it. Quotes may open and close
    // inside a word, so a"b c"d is the single word ab cd, and a lone "" yields an empty word.
    while (i < n && (quoted || !isBlank(commandLine[i]))) {
      size_t slashes = 0;
      while (i < n && commandLine[i] == '\\') {
        ++slashes;
        ++i;
      }
      if (i < n && commandLine[i] == '"') {
        // Backslashes are special just before a quote: each pair gives one, and an odd one left
        // over makes the quote literal. Three backslashes and a quote give one backslash and a
        // quote character; two give one backslash and toggle quoting.
        word.append(slashes / 2, '\\');
        if (slashes % 2 == 1) {
          word.push_back('"');
        } else if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          word.push_back('"');  // "" inside quotes is a literal quote
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        // Not followed by a quote, so the backslashes stand for themselves and paths such as
        // C:\dir\file survive.
        word.append(slashes, '\\');
        if (i < n && (quoted || !isBlank(commandLine[i]))) word.push_back(commandLine[i++]);
      }
    }
    words.push_back(word);
  }
  return words;
}

std::string FindProgram(const std::string& name) {
  if (name.empty()) return {};
  // A name with a separator or drive colon is taken as a path and is not looked up in the search
  // folders.
  if (name.find_first_of("\\/:") != std::string::npos) return ExistingVariant(MapPath(name));
  for (const auto& folder : SearchFolders()) {
    if (folder.empty()) continue;
    std::string found = ExistingVariant(MapPath(folder + "/" + name));
    if (!found.empty()) return found;
  }
  return {};
}

}  // namespace winlayer

// Resolves the program, makes it runnable, then spawns it with the split command line. The
// security attributes, the inherit flag and the creation flags are unnamed and have no effect.
BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL,
                    DWORD, LPVOID environment, LPCSTR currentDirectory, LPSTARTUPINFOA startupInfo,
                    LPPROCESS_INFORMATION processInformation) {
  std::vector<std::string> words = winlayer::SplitCommandLine(commandLine ? commandLine : "");
  std::string program;
  if (applicationName && *applicationName) {
    // An explicit application name gets the ".exe" attempt but no folder search, unlike a program
    // taken from the command line.
    program = winlayer::ExistingVariant(winlayer::MapPath(applicationName));
    if (words.empty()) words.push_back(applicationName);
  } else if (!words.empty()) {
    program = winlayer::FindProgram(words[0]);
  }
  if (program.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!winlayer::MakeRunnable(program)) {
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return FALSE;
  }
  // words has at least one entry here: it was filled from applicationName if empty, and otherwise
  // a program could be found only through words[0]. The child sees the resolved path as its
  // argv[0].
  words[0] = program;
  std::vector<char*> argv = winlayer::Pointers(words);
  std::vector<std::string> variables = winlayer::BuildEnvironment(environment, startupInfo);
  std::vector<char*> envp = winlayer::Pointers(variables);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (currentDirectory && *currentDirectory) {
    std::string folder = winlayer::MapPath(currentDirectory);
    struct stat info;
    // Checked before the spawn so that a bad folder is reported as ERROR_PATH_NOT_FOUND; a spawn
    // error below would turn into ERROR_FILE_NOT_FOUND.
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
      posix_spawn_file_actions_destroy(&actions);
      SetLastError(ERROR_PATH_NOT_FOUND);
      return FALSE;
    }
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  }
  pid_t pid = 0;
  int error = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    SetLastError(error == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  auto process = std::make_shared<winlayer::ProcessObject>();
  process->pid = pid;
  // Started even when the caller wants no handles, since the child must still be reaped.
  winlayer::WatchProcess(process);
  if (processInformation) {
    // Both handles refer to the same object, so a wait on hThread ends when the process does. Each
    // is registered separately and needs its own CloseHandle.
    processInformation->hProcess = winlayer::RegisterHandle(process);
    processInformation->hThread = winlayer::RegisterHandle(process);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
  }
  return TRUE;
}

BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode) {
  auto object = winlayer::LookupHandleAs<winlayer::ProcessObject>(process);
  if (!object || !exitCode) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // Gives STILL_ACTIVE while the child runs, as exitCode is replaced only when the watcher
  // finishes.
  winlayer::UpdateSignalState([&] { *exitCode = object->exitCode; });
  return TRUE;
}

BOOL TerminateProcess(HANDLE process, UINT exitCode) {
  auto object = winlayer::LookupHandleAs<winlayer::ProcessObject>(process);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  bool running = false;
  winlayer::UpdateSignalState([&] {
    running = !object->finished;
    if (running) {
      // Recorded before the signal is sent, so the watcher finds the requested code when it wakes.
      // A process that has finished keeps its own exit code, and the call still succeeds.
      object->terminated = true;
      object->terminateCode = exitCode;
    }
  });
  if (running) kill(object->pid, SIGKILL);
  return TRUE;
}

UINT WinExec(LPCSTR commandLine, UINT showCommand) {
  if (!commandLine) return ERROR_FILE_NOT_FOUND;
  // CreateProcessA takes a writable command line, hence the copy.
  std::string line = commandLine;
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(showCommand);
  PROCESS_INFORMATION info{};
  if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
    return GetLastError() == ERROR_BAD_EXE_FORMAT ? ERROR_BAD_FORMAT : ERROR_FILE_NOT_FOUND;
  }
  // Closing both handles does not stop the child; the watcher thread goes on waiting for it.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  // WinExec reports success with a value above 31; the error codes returned above are below that.
  return 33;
}
