#include "CodeSignature.h"

#include "WinNls.h"
#include "softpub.h"
#include "wintrust.h"

bool PassesSignatureCheck(const std::string& windowsPath) {
  std::u16string wide = winlayer::Utf8ToUtf16(windowsPath);
  WINTRUST_FILE_INFO file{};
  file.cbStruct = sizeof(file);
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
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(nullptr, &action, &data);
  // Only executable images are signed; any other file's form is unknown to the check.
  return result == 0 || result == TRUST_E_SUBJECT_FORM_UNKNOWN;
}
