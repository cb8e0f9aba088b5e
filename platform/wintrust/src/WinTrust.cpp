// WinVerifyTrust with the Authenticode policy over detached signatures, against the publisher
// key built into the program.
#include "wintrust.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "PathMap.h"
#include "WinNls.h"
#include "softpub.h"
#include "winlayer/CodeSigning.h"
#include "winlayer/TrustedPublisher.h"

namespace winlayer {
namespace {

// Guards g_keyOverride alone; the key file itself is read outside the lock.
std::mutex g_keyMutex;
std::string g_keyOverride;

// A file that cannot be opened gives the same empty text as an empty file. Reading stops at 4096
// bytes: eight full buffers of 512 reach the limit, and a ninth is read but dropped.
std::string ReadKeyFile(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return {};
  std::string text;
  char buffer[512];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0 && text.size() < 4096) text.append(buffer, n);
  std::fclose(file);
  return text;
}

}  // namespace

// Stores the path, not the key, so the file is read anew at each verification. An empty path
// removes the override.
void SetTrustedPublisherKey(const std::string& posixPemPath) {
  std::lock_guard<std::mutex> lock(g_keyMutex);
  g_keyOverride = posixPemPath;
}

// The override wins over the environment variable, and the built-in key is used only when neither
// names a path. A named file that cannot be read gives an empty key, not the built-in one.
std::string TrustedPublisherKey() {
  std::string path;
  {
    std::lock_guard<std::mutex> lock(g_keyMutex);
    path = g_keyOverride;
  }
  if (path.empty()) {
    if (const char* env = std::getenv("WINLAYER_TRUSTED_PUBLISHER"); env && *env) path = env;
  }
  return path.empty() ? std::string(kBuiltInPublisherKey) : ReadKeyFile(path);
}

}  // namespace winlayer

LONG WinVerifyTrust(HWND, GUID* action, LPVOID data) {
  if (!action || *action != WINTRUST_ACTION_GENERIC_VERIFY_V2) return TRUST_E_ACTION_UNKNOWN;
  auto* trust = static_cast<WINTRUST_DATA*>(data);
  if (!trust) return TRUST_E_SUBJECT_FORM_UNKNOWN;
  // Nothing is held between calls, so closing the state has nothing to release.
  if (trust->dwStateAction == WTD_STATEACTION_CLOSE) return 0;
  if (trust->dwUnionChoice != WTD_CHOICE_FILE || !trust->pFile || !trust->pFile->pcwszFilePath) {
    return TRUST_E_SUBJECT_FORM_UNKNOWN;
  }
  std::string path = winlayer::MapPath(winlayer::Utf16ToUtf8(std::u16string(trust->pFile->pcwszFilePath)));
  return winlayer::VerifyFileSignatureWithKey(path, winlayer::TrustedPublisherKey());
}
