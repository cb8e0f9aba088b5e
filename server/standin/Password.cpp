/*
 * Derives salted PBKDF2-HMAC-SHA256 hashes and checks a password against a stored one. New hashes
 * and checks share one derivation, and the salt and iteration count stay beside the hash, so
 * records made with another kPasswordIterations can still be checked. Failures come back as empty
 * values.
 */
#include "Password.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "StandInTexts.h"

namespace standin {

std::string DeriveHash(const std::string& password, const std::string& salt, int iterations) {
  std::string out(kHashBytes, '\0');
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                        reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(&out[0])) != 1)
    return {};
  return out;
}

PasswordHash HashNewPassword(const std::string& password) {
  PasswordHash result;
  result.salt.assign(kSaltBytes, '\0');
  // Without random bytes the whole record comes back empty, and VerifyPassword refuses it by the
  // size of its hash.
  if (RAND_bytes(reinterpret_cast<unsigned char*>(&result.salt[0]), kSaltBytes) != 1) return {};
  result.iterations = kPasswordIterations;
  result.hash = DeriveHash(password, result.salt, result.iterations);
  return result;
}

bool VerifyPassword(const std::string& password, const PasswordHash& stored) {
  if (stored.hash.size() != static_cast<size_t>(kHashBytes) || stored.iterations <= 0) return false;
  std::string derived = DeriveHash(password, stored.salt, stored.iterations);
  // The size test comes first because a failed derivation is empty; CRYPTO_memcmp must not read
  // past it.
  return derived.size() == stored.hash.size() && CRYPTO_memcmp(derived.data(), stored.hash.data(), derived.size()) == 0;
}

std::string RandomHex(int count) {
  std::string bytes(count, '\0');
  if (count <= 0 || RAND_bytes(reinterpret_cast<unsigned char*>(&bytes[0]), count) != 1) return {};
  static const char digits[] = "0123456789abcdef";
  std::string text;
  for (unsigned char b : bytes) {
    // The high half comes first: byte 0x4F gives "4f".
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

}  // namespace standin
