// Salted password hashes and random texts for the stand-in server.
#pragma once

#include <string>

namespace standin {

struct PasswordHash {
  std::string salt;  // raw bytes
  std::string hash;  // raw bytes
  int iterations = 0;
};

PasswordHash HashNewPassword(const std::string& password);
std::string DeriveHash(const std::string& password, const std::string& salt, int iterations);
// Compares in constant time.
bool VerifyPassword(const std::string& password, const PasswordHash& stored);
// Lower-case hexadecimal text of count random bytes; empty when no randomness is available.
std::string RandomHex(int count);

}  // namespace standin
