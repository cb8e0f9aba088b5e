// Signs release files: every file of a release and its manifest carry a detached signature that
// the launcher and the client check against the publisher key built into them.
//   quintara-sign keygen <private.pem> <public.pem>
//   quintara-sign public <private.pem> <public.pem>   (the public key of a private key)
//   quintara-sign sign <private.pem> <file>...        (writes <file>.sig; any kind of file)
//   quintara-sign sign-images <private.pem> <folder>  (every program, library and control below)
//   quintara-sign verify <public.pem> <file>...
//   quintara-sign manifest <private.pem> <folder> <version> <output> <path>...
//     (an update manifest listing each path below folder at version, with its size, and its
//      signature <output>.sig; the urls are the paths below the stand-in server's download
//      prefix)
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include <dirent.h>
#include <sys/stat.h>

#include "FileInfo.h"
#include "ServerProtocol.h"
#include "winlayer/CodeSigning.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: quintara-sign keygen <private.pem> <public.pem>\n"
               "       quintara-sign public <private.pem> <public.pem>\n"
               "       quintara-sign sign <private.pem> <file>...\n"
               "       quintara-sign sign-images <private.pem> <folder>\n"
               "       quintara-sign verify <public.pem> <file>...\n"
               "       quintara-sign manifest <private.pem> <folder> <version> <output> <path>...\n");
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

int WriteManifest(int argc, char** argv) {
  if (argc < 6) return Usage();
  std::string key = argv[2];
  std::string folder = argv[3];
  std::string version = argv[4];
  std::string output = argv[5];
  std::map<std::string, ManifestRecord> files;
  for (int i = 6; i < argc; ++i) {
    std::string relative = argv[i];
    struct stat info;
    if (stat((folder + "/" + relative).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      std::fprintf(stderr, "quintara-sign: no file %s below %s\n", relative.c_str(), folder.c_str());
      return 1;
    }
    std::string local = relative;
    for (char& c : local) {
      if (c == '/') c = '\\';
    }
    files[local] = {local, std::string(kUpdateDownloadPrefix) + relative, version, std::to_string(info.st_size)};
  }
  std::string text = FormatManifest(files);
  FILE* out = std::fopen(output.c_str(), "wb");
  if (!out || std::fwrite(text.data(), 1, text.size(), out) != text.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "quintara-sign: cannot write %s\n", output.c_str());
    return 1;
  }
  // The client takes no manifest that the publisher did not sign.
  if (!winlayer::SignFile(key, output)) {
    std::fprintf(stderr, "quintara-sign: cannot sign %s with %s\n", output.c_str(), key.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return Usage();
  std::string command = argv[1];
  if (command == "manifest") return WriteManifest(argc, argv);
  std::string key = argv[2];
  if (command == "keygen") {
    if (argc != 4) return Usage();
    if (!winlayer::GenerateSigningKey(key, argv[3])) {
      std::fprintf(stderr, "quintara-sign: cannot write the key pair\n");
      return 1;
    }
    return 0;
  }
  if (command == "public") {
    if (argc != 4) return Usage();
    if (!winlayer::WritePublicKey(key, argv[3])) {
      std::fprintf(stderr, "quintara-sign: cannot read %s or write %s\n", key.c_str(), argv[3]);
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
