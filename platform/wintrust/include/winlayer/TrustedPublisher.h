// The publisher whose signatures WinVerifyTrust accepts. It is built into the programs (the
// public half of the release signing key), as the original platform's trust store is no file
// that a program or its update can write.
#pragma once

#include <string>

namespace winlayer {

// The built-in publisher key (PEM), made by the build from its signing key.
extern const char kBuiltInPublisherKey[];

// Tests pin a key file of their own here or with $WINLAYER_TRUSTED_PUBLISHER; empty returns to
// the built-in key. No file of the program's folder is ever taken.
void SetTrustedPublisherKey(const std::string& posixPemPath);
// The PEM text of the trusted key; empty when a pinned test key file cannot be read.
std::string TrustedPublisherKey();

}  // namespace winlayer
