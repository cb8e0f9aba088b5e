// WinVerifyTrust with the Authenticode policy over detached signatures.
#include "wintrust.h"

#include <string>

#include "PathMap.h"
#include "WinNls.h"
#include "softpub.h"
#include "winlayer/CodeSigning.h"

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
  return winlayer::VerifyFileSignature(path, winlayer::TrustedPublisherKeyPath());
}
