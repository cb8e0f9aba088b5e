// Detached Ed25519 signatures of release files, shared by WinVerifyTrust and the signing tools.
#pragma once

#include <string>

#include "WinTypes.h"

namespace winlayer {

// The signature of "<file>" is the 64-byte file "<file>.sig" beside it.
inline constexpr char kSignatureSuffix[] = ".sig";

// Programs, libraries and scripts: an ELF or PE header, or "#!".
bool IsExecutableImage(const std::string& posixPath);
// A program or library this machine loads: an ELF executable or shared object of this build's
// class, byte order and machine.
bool IsNativeImage(const std::string& posixPath);

// Writes a new key pair (the private key readable by its owner only).
bool GenerateSigningKey(const std::string& privatePemPath, const std::string& publicPemPath);
// Writes the public key of a private key.
bool WritePublicKey(const std::string& privatePemPath, const std::string& publicPemPath);
// Writes "<file>.sig" with the private key.
bool SignFile(const std::string& privatePemPath, const std::string& posixFile);
// WinVerifyTrust's result for one file against one public key, given as a file or as PEM text:
// 0 when "<file>.sig" verifies over the file's bytes.
LONG VerifyFileSignature(const std::string& posixFile, const std::string& publicPemPath);
LONG VerifyFileSignatureWithKey(const std::string& posixFile, const std::string& publicPem);

}  // namespace winlayer
