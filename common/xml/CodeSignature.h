// The code-signature check of downloaded and installed files, shared by the client and the launcher.
#pragma once

#include <string>

// True for a readable file that is no program, library or control, and for one whose signature
// WinVerifyTrust (Authenticode policy) accepts; false for a missing file and every other result.
bool PassesSignatureCheck(const std::string& windowsPath);
