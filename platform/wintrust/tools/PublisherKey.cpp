// Build step: the publisher key that the programs trust, from the release signing key.
//   publisher-key <private.pem> <public.pem> <source.cpp> [make]
// Writes the public half of the private key and a source file that holds it as
// winlayer::kBuiltInPublisherKey. With "make", a missing private key is made first (the
// development key of a build folder); a release key must exist.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <sys/stat.h>

#include "winlayer/CodeSigning.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Quoted(const std::string& text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\n') out += "\\n\"\n    \"";
    else if (c == '"' || c == '\\') out += std::string("\\") + c;
    else out += c;
  }
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4 && argc != 5) {
    std::fprintf(stderr, "usage: publisher-key <private.pem> <public.pem> <source.cpp> [make]\n");
    return 2;
  }
  std::string key = argv[1];
  std::string publicKey = argv[2];
  std::string source = argv[3];
  struct stat info;
  if (stat(key.c_str(), &info) != 0) {
    if (argc != 5 || std::string(argv[4]) != "make" || !winlayer::GenerateSigningKey(key, publicKey)) {
      std::fprintf(stderr, "publisher-key: no signing key %s\n", key.c_str());
      return 1;
    }
  }
  if (!winlayer::WritePublicKey(key, publicKey)) {
    std::fprintf(stderr, "publisher-key: %s is no Ed25519 private key\n", key.c_str());
    return 1;
  }
  std::string text = "// Made by the build from the signing key " + key +
                     ": its public half, the publisher whose signatures the programs accept.\n"
                     "#include \"winlayer/TrustedPublisher.h\"\n\n"
                     "namespace winlayer {\n"
                     "extern const char kBuiltInPublisherKey[] =\n    " +
                     Quoted(Read(publicKey)) + ";\n}  // namespace winlayer\n";
  // Written only when it changes, so that the programs are not linked again for nothing.
  if (Read(source) == text) return 0;
  std::ofstream out(source, std::ios::binary | std::ios::trunc);
  out << text;
  return out.good() ? 0 : 1;
}
