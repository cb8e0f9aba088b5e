#include "UpdateService.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include "ServerProtocol.h"
#include "StandInTexts.h"

namespace standin {
namespace {

constexpr char kManifestFileName[] = "FileInfo.xml";
// Signed bytes go out without a charset: no conversion may touch them.
constexpr char kSignedXmlContentType[] = "application/xml";
constexpr char kBinaryContentType[] = "application/octet-stream";

bool ReadFile(const std::string& path, std::string& out) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) out.append(buffer, n);
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

std::string RealPath(const std::string& path) {
  char resolved[PATH_MAX];
  return realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

Reply NotFound() {
  Reply reply;
  reply.status = 404;
  return reply;
}

}  // namespace

std::string ResolveDownload(const std::string& folder, const std::string& relative) {
  if (relative.empty() || relative[0] == '/' || relative.find('\\') != std::string::npos ||
      relative.find('\0') != std::string::npos) {
    return {};
  }
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0 && end - start == 2) return {};
    start = end + 1;
  }
  std::string root = RealPath(folder);
  std::string file = RealPath(folder + "/" + relative);
  if (root.empty() || file.empty() || file.compare(0, root.size() + 1, root + "/") != 0) return {};
  struct stat info;
  if (stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  return file;
}

void AddUpdateService(StandInServer& server, const std::string& updateFolder) {
  // The manifest is served byte for byte: its signature covers the file as it is.
  server.Handle(kManifestRequestPath, [updateFolder](const Request&) {
    Reply reply;
    // Its bytes are in the server's code page, as stored.
    if (!ReadFile(updateFolder + "/" + kManifestFileName, reply.body)) return NotFound();
    reply.contentType = kSignedXmlContentType;
    reply.asStored = true;
    return reply;
  });
  server.Handle(kManifestSignatureRequestPath, [updateFolder](const Request&) {
    Reply reply;
    if (!ReadFile(updateFolder + "/" + kManifestFileName + kUpdateSignatureSuffix, reply.body)) return NotFound();
    reply.contentType = kBinaryContentType;
    reply.asStored = true;
    return reply;
  });
  // The handler path is a pattern: everything after the download prefix is the file's path.
  std::string prefix = std::string(kUpdateUrlSeparator) + kUpdateDownloadPrefix;
  server.Handle(prefix + "(.+)", [updateFolder, prefix](const Request& request) {
    std::string lead = std::string(kServerBasePath) + prefix;
    if (request.path.compare(0, lead.size(), lead) != 0) return NotFound();
    // The request path arrives decoded already.
    std::string file = ResolveDownload(updateFolder, request.path.substr(lead.size()));
    Reply reply;
    if (file.empty() || !ReadFile(file, reply.body)) return NotFound();
    reply.contentType = kBinaryContentType;
    reply.asStored = true;
    return reply;
  });
}

}  // namespace standin
