// WinVerifyTrust: is a file signed by the publisher the program trusts?
#pragma once

#include "guiddef.h"
#include "WinTypes.h"

#define WTD_UI_ALL 1
#define WTD_UI_NONE 2
#define WTD_UI_NOBAD 3
#define WTD_UI_NOGOOD 4
#define WTD_REVOKE_NONE 0x00000000
#define WTD_REVOKE_WHOLECHAIN 0x00000001
#define WTD_CHOICE_FILE 1
#define WTD_STATEACTION_IGNORE 0x00000000
#define WTD_STATEACTION_VERIFY 0x00000001
#define WTD_STATEACTION_CLOSE 0x00000002

#define TRUST_E_PROVIDER_UNKNOWN ((LONG)0x800B0001L)
#define TRUST_E_ACTION_UNKNOWN ((LONG)0x800B0002L)
#define TRUST_E_SUBJECT_FORM_UNKNOWN ((LONG)0x800B0003L)
#define TRUST_E_SUBJECT_NOT_TRUSTED ((LONG)0x800B0004L)
#define TRUST_E_NOSIGNATURE ((LONG)0x800B0100L)
#define CERT_E_UNTRUSTEDROOT ((LONG)0x800B0109L)
#define TRUST_E_BAD_DIGEST ((LONG)0x80096010L)
#define CRYPT_E_FILE_ERROR ((LONG)0x80092003L)

struct WINTRUST_FILE_INFO {
  DWORD cbStruct;
  LPCWSTR pcwszFilePath;
  HANDLE hFile;
  GUID* pgKnownSubject;
};

struct WINTRUST_DATA {
  DWORD cbStruct;
  LPVOID pPolicyCallbackData;
  LPVOID pSIPClientData;
  DWORD dwUIChoice;
  DWORD fdwRevocationChecks;
  DWORD dwUnionChoice;
  union {
    WINTRUST_FILE_INFO* pFile;
    LPVOID pOther;
  };
  DWORD dwStateAction;
  HANDLE hWVTStateData;
  WCHAR* pwszURLReference;
  DWORD dwProvFlags;
  DWORD dwUIContext;
};
typedef WINTRUST_DATA* PWINTRUST_DATA;

// 0 when the file's detached signature "<file>.sig" verifies against the trusted publisher key
// (winlayer/TrustedPublisher.h); any file can be signed, as with a catalog signature. Otherwise:
// TRUST_E_NOSIGNATURE without a signature, TRUST_E_BAD_DIGEST for a signature that does not
// verify, CERT_E_UNTRUSTEDROOT when no usable publisher key is there, CRYPT_E_FILE_ERROR when the
// file cannot be read, TRUST_E_SUBJECT_FORM_UNKNOWN for a request that names no file.
LONG WinVerifyTrust(HWND window, GUID* action, LPVOID data);
