// Stands in for the client in launcher tests: records how it was started in started.txt of its
// own folder (the argument count, the show command, the current folder), then ends.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

int main(int argc, char** argv) {
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (n <= 0) return 1;
  std::string folder(self, static_cast<size_t>(n));
  folder = folder.substr(0, folder.rfind('/'));
  char cwd[4096] = {};
  if (!getcwd(cwd, sizeof(cwd))) cwd[0] = '\0';
  const char* show = std::getenv("WINLAYER_SHOW_COMMAND");
  FILE* out = std::fopen((folder + "/started.txt").c_str(), "a");
  if (!out) return 1;
  std::fprintf(out, "arguments=%d show=%s\n", argc - 1, show ? show : "");
  std::fclose(out);
  (void)argv;
  return 0;
}
