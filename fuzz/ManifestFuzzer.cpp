// The update manifest as the client reads the server's (converted from GBK) and writes it back.
#include "FileInfo.h"
#include "FuzzSupport.h"
#include "ServerCodePage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitializeCom();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CFileInfo manifest;
  manifest.Parse(ServerBytesToText(fuzz::Text(data, size), ServerCodePage::kGbk));
  // What is written back reads back the same.
  CFileInfo again;
  again.Parse(FormatManifest(manifest.m_files));
  if (again.m_files.size() != manifest.m_files.size()) __builtin_trap();
  for (const auto& [local, record] : manifest.m_files) {
    IsSameLocalPath(local, record.url);
    if (!IsSafeManifestPath(local)) __builtin_trap();
  }
  return 0;
}
