// Signs release files: every program, library and control of an install folder carries a
// detached signature that the launcher and the client check against the pinned publisher key.
//   quintara-sign keygen <private.pem> <public.pem>
//   quintara-sign sign <private.pem> <file>...        (writes <file>.sig)
//   quintara-sign sign-images <private.pem> <folder>  (every program, library and control below)
//   quintara-sign verify <public.pem> <file>...
#include <cstdio>
#include <cstring>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "winlayer/CodeSigning.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quintara-sign keygen <private.pem> <public.pem>\n"
               "       quintara-sign sign <private.pem> <file>...\n"
               "       quintara-sign sign-images <private.pem> <folder>\n"
               "       quintara-sign verify <public.pem> <file>...\n");
  return 2;
}

bool SignImagesBelow(const std::string& key, const std::string& folder, int& count) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return false;
  bool ok = true;
  while (dirent* entry = readdir(dir)) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || S_ISLNK(info.st_mode)) continue;
    if (S_ISDIR(info.st_mode)) {
      if (!SignImagesBelow(key, path, count)) ok = false;
    } else if (S_ISREG(info.st_mode) && winlayer::IsExecutableImage(path)) {
      if (winlayer::SignFile(key, path)) {
        ++count;
      } else {
        std::fprintf(stderr, "quintara-sign: cannot sign %s\n", path.c_str());
        ok = false;
      }
    }
  }
  closedir(dir);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  std::string key = argv[2];
  if (command == "keygen") {
    if (argc != 4) return Usage();
    if (!winlayer::GenerateSigningKey(key, argv[3])) {
      std::fprintf(stderr, "quintara-sign: cannot write the key pair\n");
      return 1;
    }
    return 0;
  }
  if (argc < 4) return Usage();
  if (command == "sign-images") {
    int count = 0;
    bool ok = SignImagesBelow(key, argv[3], count);
    std::printf("signed %d file(s) below %s\n", count, argv[3]);
    return ok ? 0 : 1;
  }
  int failures = 0;
  for (int i = 3; i < argc; ++i) {
    if (command == "sign") {
      if (!winlayer::SignFile(key, argv[i])) {
        std::fprintf(stderr, "quintara-sign: cannot sign %s\n", argv[i]);
        ++failures;
      }
    } else if (command == "verify") {
      LONG result = winlayer::VerifyFileSignature(argv[i], key);
      std::printf("%s: %s\n", argv[i], result == 0 ? "valid" : "NOT VALID");
      if (result != 0) ++failures;
    } else {
      return Usage();
    }
  }
  return failures == 0 ? 0 : 1;
}
