// Detached Ed25519 signatures of release files, shared by WinVerifyTrust and the signing tool.
#pragma once

#include <string>

#include "WinTypes.h"

namespace winlayer {

// The signature of "<file>" is the 64-byte file "<file>.sig" beside it.
inline constexpr char kSignatureSuffix[] = ".sig";
// The publisher key (PEM, Ed25519 public key) that an install folder pins.
inline constexpr char kPublisherKeyFileName[] = "publisher.pem";

// Which publisher key WinVerifyTrust trusts: the file set here (tests), else
// $WINLAYER_TRUSTED_PUBLISHER, else kPublisherKeyFileName in the running program's folder.
void SetTrustedPublisherKey(const std::string& posixPemPath);
std::string TrustedPublisherKeyPath();

// Programs, libraries and scripts: an ELF or PE header, or "#!".
bool IsExecutableImage(const std::string& posixPath);

// Writes a new key pair (the private key readable by its owner only).
bool GenerateSigningKey(const std::string& privatePemPath, const std::string& publicPemPath);
// Writes the public key of a private key.
bool WritePublicKey(const std::string& privatePemPath, const std::string& publicPemPath);
// Writes "<file>.sig" with the private key.
bool SignFile(const std::string& privatePemPath, const std::string& posixFile);
// WinVerifyTrust's result for one file against one public key file.
LONG VerifyFileSignature(const std::string& posixFile, const std::string& publicPemPath);

}  // namespace winlayer
