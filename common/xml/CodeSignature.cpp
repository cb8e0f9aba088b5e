/*
 * Judges an update file by its signature first and its image format second, so kNotAProgram
 * implies that the signature passed. The format test applies only when the installed name has a
 * program extension, while the bytes come from windowsPath, which may carry another name.
 */
#include "CodeSignature.h"

#include <strings.h>

#include "PathMap.h"
#include "WinNls.h"
#include "softpub.h"
#include "winlayer/CodeSigning.h"
#include "wintrust.h"

namespace {

const char* const kProgramExtensions[] = {".exe", ".dll", ".ocx"};

}  // namespace

bool PassesSignatureCheck(const std::string& windowsPath) {
  std::u16string wide = winlayer::Utf8ToUtf16(windowsPath);
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof(file);
  // Only the pointer is stored, so wide must outlive both WinVerifyTrust calls.
  file.pcwszFilePath = wide.c_str();
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG result = WinVerifyTrust(nullptr, &action, &data);
  // The verify call leaves state behind in data; this second call releases it, whatever the result
  // was.
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(nullptr, &action, &data);
  return result == 0;
}

bool HasProgramFileName(const std::string& name) {
  for (const char* extension : kProgramExtensions) {
    size_t length = std::char_traits<char>::length(extension);
    // The size test keeps the offset in range: "a.DLL" compares from offset 1 and matches ".dll".
    if (name.size() >= length && strcasecmp(name.c_str() + name.size() - length, extension) == 0) return true;
  }
  return false;
}

UpdateFileCheck CheckUpdateFile(const std::string& windowsPath, const std::string& installedName) {
  if (!PassesSignatureCheck(windowsPath)) return UpdateFileCheck::kSignature;
  if (HasProgramFileName(installedName) && !winlayer::IsNativeImage(winlayer::MapPath(windowsPath))) {
    return UpdateFileCheck::kNotAProgram;
  }
  return UpdateFileCheck::kPasses;
}
