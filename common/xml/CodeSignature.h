// The checks of downloaded and pending update files, shared by the client and the launcher.
#pragma once

#include <string>

// True when the file's signature (WinVerifyTrust, Authenticode policy) is the trusted
// publisher's; false for a missing file and every other result. Every file of an update is
// signed, not only its programs.
bool PassesSignatureCheck(const std::string& windowsPath);

// Whether a file's name makes it a program, library or control (".exe", ".dll", ".ocx").
bool HasProgramFileName(const std::string& name);

enum class UpdateFileCheck { kPasses, kSignature, kNotAProgram };
// An update file at windowsPath that will be installed under the name installedName: its
// signature must pass, and a file whose name makes it a program, library or control must be a
// program image of this machine (its first bytes never decide what a file is).
UpdateFileCheck CheckUpdateFile(const std::string& windowsPath, const std::string& installedName);
