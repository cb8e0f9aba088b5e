// Ed25519 keys, signing and verification of whole files through OpenSSL.
#include "winlayer/CodeSigning.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <elf.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include "wintrust.h"

namespace winlayer {
namespace {

// Signs and verifies whole files with Ed25519, keeping the raw signature in a sibling file, and
// tells program files from others by their first bytes. Signing and verifying both map the file,
// because OpenSSL takes an Ed25519 message in one call and not in pieces. Verification turns each
// failure into a WinVerifyTrust code, and the order of its checks decides which code is reported
// when several things are wrong. Calls share no state in memory, and owning wrappers release keys,
// contexts and mappings on every return path.
constexpr size_t kSignatureSize = 64;

struct KeyDeleter {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;
struct ContextDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// A read-only view of a whole file; empty files have no mapping.
class MappedFile {
 public:
  explicit MappedFile(const std::string& path) {
    fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) return;
    struct stat info;
    // Only regular files pass, since the size of a pipe or device does not describe its content.
    // The destructor still closes the descriptor after this return.
    if (fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return;
    size_ = static_cast<size_t>(info.st_size);
    ok_ = true;
    // mmap refuses a length of 0, so an empty file counts as readable without a mapping, and
    // data() supplies a non-null pointer for it.
    if (size_ == 0) return;
    void* data = mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd_, 0);
    if (data == MAP_FAILED) {
      ok_ = false;
      return;
    }
    data_ = static_cast<const unsigned char*>(data);
  }
  ~MappedFile() {
    if (data_) munmap(const_cast<unsigned char*>(data_), size_);
    if (fd_ >= 0) close(fd_);
  }
  // A copy would unmap the same memory and close the same descriptor twice.
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  bool ok() const { return ok_; }
  const unsigned char* data() const { return data_ ? data_ : reinterpret_cast<const unsigned char*>(""); }
  size_t size() const { return size_; }

 private:
  int fd_ = -1;
  const unsigned char* data_ = nullptr;
  size_t size_ = 0;
  bool ok_ = false;
};

// The limit is inclusive: with a limit of 64, a 65-byte file fails. Reading stops once the limit
// is passed, and out then still holds what was read, so callers must not use it after false.
bool ReadSmallFile(const std::string& path, std::string& out, size_t limit) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  out.clear();
  char buffer[256];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0) {
    out.append(buffer, n);
    if (out.size() > limit) break;
  }
  std::fclose(file);
  return out.size() <= limit;
}

Key ReadPublicKey(const std::string& pem) {
  // The BIO reads straight from pem's memory without copying it, so pem has to outlive the
  // parsing. Empty or malformed text ends in a null key.
  std::unique_ptr<BIO, decltype(&BIO_free)> text(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  if (!text) return nullptr;
  Key key(PEM_read_bio_PUBKEY(text.get(), nullptr, nullptr, nullptr));
  // Only the one algorithm is pinned: any other key type is no publisher of ours.
  if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

Key ReadPrivateKey(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return nullptr;
  Key key(PEM_read_PrivateKey(file, nullptr, nullptr, nullptr));
  std::fclose(file);
  if (key && EVP_PKEY_get_id(key.get()) != EVP_PKEY_ED25519) return nullptr;
  return key;
}

// Writes beside the target and renames over it, so a reader sees the old file or the complete new
// one, never half of it. A short write counts as failure, and the temporary file is removed on
// failure.
bool WriteFileAtomically(const std::string& path, const void* data, size_t size, mode_t mode) {
  std::string temp = path + ".tmp";
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return false;
  bool ok = write(fd, data, size) == static_cast<ssize_t>(size);
  if (close(fd) != 0) ok = false;
  if (ok && rename(temp.c_str(), path.c_str()) != 0) ok = false;
  if (!ok) unlink(temp.c_str());
  return ok;
}

}  // namespace

bool IsExecutableImage(const std::string& posixPath) {
  unsigned char head[4] = {};
  FILE* file = std::fopen(posixPath.c_str(), "rb");
  if (!file) return false;
  size_t n = std::fread(head, 1, sizeof(head), file);
  std::fclose(file);
  // The literal is split because "\x7fE" would be read as one longer hex escape.
  if (n >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) return true;
  if (n >= 2 && head[0] == 'M' && head[1] == 'Z') return true;
  // A script is started as a program too, so it is held to the same rule.
  return n >= 2 && head[0] == '#' && head[1] == '!';
}

bool IsNativeImage(const std::string& posixPath) {
  FILE* file = std::fopen(posixPath.c_str(), "rb");
  if (!file) return false;
  // The 16 identification bytes plus e_type and e_machine, two bytes each; a file shorter than
  // these 20 bytes is rejected.
  unsigned char head[EI_NIDENT + 4] = {};
  size_t n = std::fread(head, 1, sizeof(head), file);
  std::fclose(file);
  if (n < sizeof(head) || std::memcmp(head, ELFMAG, SELFMAG) != 0) return false;
  const unsigned char ownClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  const uint16_t probe = 1;
  // The first byte of a 16-bit 1 in memory is 1 only on a little-endian machine.
  const unsigned char ownOrder = *reinterpret_cast<const unsigned char*>(&probe) == 1 ? ELFDATA2LSB : ELFDATA2MSB;
  // This has to come before the 16-bit fields are decoded, as they are copied without swapping
  // bytes.
  if (head[EI_CLASS] != ownClass || head[EI_DATA] != ownOrder) return false;
  // e_type and e_machine follow the identification bytes, in the file's (our) byte order.
  uint16_t type = 0;
  uint16_t machine = 0;
  std::memcpy(&type, head + EI_NIDENT, sizeof(type));
  std::memcpy(&machine, head + EI_NIDENT + 2, sizeof(machine));
#if defined(__x86_64__)
  const uint16_t ownMachine = EM_X86_64;
#elif defined(__aarch64__)
  const uint16_t ownMachine = EM_AARCH64;
#elif defined(__i386__)
  const uint16_t ownMachine = EM_386;
#elif defined(__arm__)
  const uint16_t ownMachine = EM_ARM;
#elif defined(__riscv)
  const uint16_t ownMachine = EM_RISCV;
#else
#error "the machine type of this build is not known"
#endif
  // ET_DYN covers shared objects and also position-independent executables; object files and core
  // dumps are refused.
  return machine == ownMachine && (type == ET_EXEC || type == ET_DYN);
}

bool GenerateSigningKey(const std::string& privatePemPath, const std::string& publicPemPath) {
  EVP_PKEY* raw = nullptr;
  std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr),
                                                                     EVP_PKEY_CTX_free);
  if (!context || EVP_PKEY_keygen_init(context.get()) <= 0 || EVP_PKEY_keygen(context.get(), &raw) <= 0) return false;
  Key key(raw);
  int fd = open(privatePemPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  // The mode passed to open applies only to a file it creates, so an existing file is narrowed
  // here, before key bytes are written.
  fchmod(fd, 0600);
  // From here the stream owns the descriptor and fclose closes it; only when fdopen fails must it
  // be closed by hand.
  FILE* privateFile = fdopen(fd, "wb");
  if (!privateFile) {
    close(fd);
    return false;
  }
  bool ok = PEM_write_PrivateKey(privateFile, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
  if (std::fclose(privateFile) != 0) ok = false;
  // The public key is written even if writing the private one failed, so a false result can leave
  // both files behind.
  FILE* publicFile = std::fopen(publicPemPath.c_str(), "wb");
  if (!publicFile) return false;
  if (PEM_write_PUBKEY(publicFile, key.get()) != 1) ok = false;
  if (std::fclose(publicFile) != 0) ok = false;
  return ok;
}

bool WritePublicKey(const std::string& privatePemPath, const std::string& publicPemPath) {
  Key key = ReadPrivateKey(privatePemPath);
  if (!key) return false;
  FILE* publicFile = std::fopen(publicPemPath.c_str(), "wb");
  if (!publicFile) return false;
  bool ok = PEM_write_PUBKEY(publicFile, key.get()) == 1;
  if (std::fclose(publicFile) != 0) ok = false;
  return ok;
}

bool SignFile(const std::string& privatePemPath, const std::string& posixFile) {
  Key key = ReadPrivateKey(privatePemPath);
  if (!key) return false;
  MappedFile file(posixFile);
  if (!file.ok()) return false;
  std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
  unsigned char signature[kSignatureSize];
  size_t length = sizeof(signature);
  // The digest argument stays null because Ed25519 does its own hashing. The length goes in as the
  // buffer's capacity and comes back as the bytes written.
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
      EVP_DigestSign(context.get(), signature, &length, file.data(), file.size()) != 1 || length != kSignatureSize) {
    return false;
  }
  return WriteFileAtomically(posixFile + kSignatureSuffix, signature, length, 0644);
}

LONG VerifyFileSignature(const std::string& posixFile, const std::string& publicPemPath) {
  std::string pem;
  // A public key file is a few hundred bytes; anything longer is no key of ours.
  if (!ReadSmallFile(publicPemPath, pem, 4096)) pem.clear();
  // An unreadable or oversized key file becomes empty text, which parses to no key and gives
  // CERT_E_UNTRUSTEDROOT, unless the file or its signature fails first.
  return VerifyFileSignatureWithKey(posixFile, pem);
}

LONG VerifyFileSignatureWithKey(const std::string& posixFile, const std::string& publicPem) {
  // Tested before the signature, so that a missing file is reported as a file error and not as
  // unsigned.
  if (access(posixFile.c_str(), R_OK) != 0) return CRYPT_E_FILE_ERROR;
  // Every file of a release is signed, not only its programs (as a catalog signature covers any file).
  std::string signature;
  if (!ReadSmallFile(posixFile + kSignatureSuffix, signature, kSignatureSize)) return TRUST_E_NOSIGNATURE;
  // Longer files were already refused by the read limit; this catches shorter ones, such as an
  // empty signature file.
  if (signature.size() != kSignatureSize) return TRUST_E_NOSIGNATURE;
  Key key = ReadPublicKey(publicPem);
  if (!key) return CERT_E_UNTRUSTEDROOT;
  MappedFile file(posixFile);
  // A directory can pass the access check above but is refused here, as it is no regular file.
  if (!file.ok()) return CRYPT_E_FILE_ERROR;
  std::unique_ptr<EVP_MD_CTX, ContextDeleter> context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) {
    return TRUST_E_PROVIDER_UNKNOWN;
  }
  int verified = EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                                  signature.size(), file.data(), file.size());
  // OpenSSL returns 0 for a mismatch and may return a negative value for other errors, so only
  // exactly 1 counts as verified.
  return verified == 1 ? 0 : TRUST_E_BAD_DIGEST;
}

}  // namespace winlayer
