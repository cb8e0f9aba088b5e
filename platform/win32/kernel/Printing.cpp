/*
 * Hands finished PDF files to the system's print command and picks the folder where printed output
 * lands. A submission checks the printer name and the file first, then starts lp directly with an
 * argument vector and blocks until it exits, so the result tells whether the job was accepted, not
 * whether paper came out. The folder comes from an environment variable, with a default under the
 * data folder, and the same variable decides whether printing goes to the folder only.
 */
#include "winlayer/Printing.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "PathMap.h"

extern char** environ;

namespace winlayer {
namespace {

void MakeFolders(const std::string& folder) {
  // For "/a/b" this makes "/a", then "/a/b" when find returns npos; folders that already exist
  // just make mkdir fail, which is ignored.
  for (size_t at = folder.find('/', 1);; at = folder.find('/', at + 1)) {
    mkdir(folder.substr(0, at).c_str(), 0755);
    if (at == std::string::npos) break;
  }
}

}  // namespace

std::string PrintFolder() {
  const char* set = std::getenv("WINLAYER_PRINT_FOLDER");
  std::string folder = set && *set ? set : DataFolder() + "/printed";
  MakeFolders(folder);
  return folder;
}

bool PrintsToFolderOnly() {
  const char* set = std::getenv("WINLAYER_PRINT_FOLDER");
  return set && *set;
}

bool IsPrinterName(const std::string& name) {
  // The name becomes its own lp argument, so a leading '-' is refused to keep it from reading as
  // an option.
  if (name.empty() || name.size() > 127 || name[0] == '-') return false;
  for (unsigned char c : name) {
    if (c <= ' ' || c == 0x7F || c == '/' || c == '#' || c == '\\' || c == '\'' || c == '"') return false;
  }
  return true;
}

bool SubmitPdfToPrinter(const std::string& pdfFile, const std::string& printer, std::string* error) {
  auto fail = [error](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  if (!IsPrinterName(printer)) return fail("not a printer name");
  struct stat info;
  if (pdfFile.empty() || pdfFile[0] != '/' || stat(pdfFile.c_str(), &info) != 0) return fail("no such file");
  // lp is found on PATH; its argument list is built here, never by a shell. The file's path is
  // absolute, so lp cannot take it for an option.
  std::vector<std::string> arguments = {"lp", "-s", "-d", printer, pdfFile};
  std::vector<char*> argv;
  for (std::string& a : arguments) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, "lp", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return fail("no print service (lp)");
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return fail("lp was lost");
  }
  // Status 127 is what a spawned child exits with when the program could not be executed, so it is
  // reported like a failed spawn.
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 127) return fail("no print service (lp)");
  if (WEXITSTATUS(status) != 0) return fail("the print service refused the job for " + printer);
  return true;
}

}  // namespace winlayer
