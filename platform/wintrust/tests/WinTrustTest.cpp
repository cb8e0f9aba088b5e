/*
 * Signs throw-away files with generated keys and checks what WinVerifyTrust answers for signed,
 * unsigned, altered and foreign-signed ones; a separate test checks which file headers count as a
 * native image. SignedFiles makes a new folder and two key pairs for each test and pins the first
 * public key for the whole process. Verify then fills the Windows structures and runs a verify and
 * close pair on one file. Some tests change the pinned key or the environment halfway, so the
 * order of signing, pinning and verifying matters in them.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PathMap.h"
#include "WinBase.h"
#include "WinNls.h"
#include "softpub.h"
#include "winlayer/CodeSigning.h"
#include "winlayer/TrustedPublisher.h"
#include "wintrust.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder with a throw-away publisher key pinned for the test, and a second, foreign key.
class SignedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/wintrust-XXXXXX";
    root_ = mkdtemp(pattern);
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/release.key", root_ + "/publisher.pem"));
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/other.key", root_ + "/other.pem"));
    winlayer::SetTrustedPublisherKey(root_ + "/publisher.pem");
  }
  void TearDown() override {
    // The override is global state that outlives the fixture; left in place, it would point later
    // tests at a deleted key file.
    winlayer::SetTrustedPublisherKey("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  LONG Verify(const std::string& posixPath, GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2) {
    // Has to stay alive until both calls below are done, because the file structure holds only a
    // pointer into it.
    std::u16string wide = winlayer::Utf8ToUtf16(winlayer::ToWindowsPath(posixPath));
    WINTRUST_FILE_INFO file{};
    file.cbStruct = sizeof(file);
    file.pcwszFilePath = wide.c_str();
    WINTRUST_DATA data{};
    data.cbStruct = sizeof(data);
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &file;
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    LONG result = WinVerifyTrust(nullptr, &action, &data);
    // The second call follows the Windows protocol of closing the state after a verification. Its
    // answer is dropped so that the result stays that of the verification.
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return result;
  }
  std::string root_;
};

// The literal is split after \x7f because E is a hexadecimal digit and would otherwise be read as
// part of the escape. The whole content is 7 + 300 = 307 bytes.
const std::string kElf = std::string("\x7f" "ELF\x01\x01\x01", 7) + std::string(300, 'x');

TEST_F(SignedFiles, AcceptsOnlyFilesSignedByThePinnedPublisher) {
  struct Case {
    const char* name;
    std::string content;
    const char* signWith;  // null: no signature
    std::string tamper;    // appended after signing
    LONG expected;
  } cases[] = {
      {"good.so", kElf, "release.key", "", 0},
      {"pe.exe", "MZ\x90" + std::string(100, '\0'), "release.key", "", 0},
      {"script.exe", "#!/bin/sh\nexit 0\n", "release.key", "", 0},
      {"unsigned.ocx", kElf, nullptr, "", TRUST_E_NOSIGNATURE},
      {"tampered.dll", kElf, "release.key", "!", TRUST_E_BAD_DIGEST},
      {"foreign.dll", kElf, "other.key", "", TRUST_E_BAD_DIGEST},
      // Every kind of file is signed, not only programs.
      {"settings.ini", "[Print]\r\nMode=1\r\n", "release.key", "", 0},
      {"unsigned.ini", "[Print]\r\nMode=1\r\n", nullptr, "", TRUST_E_NOSIGNATURE},
      {"foreign.pem", "-----BEGIN PUBLIC KEY-----\n", "other.key", "", TRUST_E_BAD_DIGEST},
      {"empty.exe", "", nullptr, "", TRUST_E_NOSIGNATURE},
      {"signed-empty.txt", "", "release.key", "", 0},
  };
  for (const auto& c : cases) {
    std::string path = root_ + "/" + c.name;
    WriteBytes(path, c.content);
    // With a null signWith no signature file is made, which is what the TRUST_E_NOSIGNATURE cases
    // rely on.
    if (c.signWith) {
      ASSERT_TRUE(winlayer::SignFile(root_ + "/" + c.signWith, path)) << c.name;
    }
    // Has to come after signing: the signature still covers the old content, so the one added byte
    // of tampered.dll gives TRUST_E_BAD_DIGEST. A foreign key gives that same code.
    if (!c.tamper.empty()) std::ofstream(path, std::ios::binary | std::ios::app) << c.tamper;
    EXPECT_EQ(Verify(path), c.expected) << c.name;
  }
}

TEST_F(SignedFiles, ASignatureOfTheWrongSizeIsNoSignature) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", path));
  // The signature lies beside the file under the added suffix .sig. One extra byte there changes
  // its size, and the answer is then the one for an absent signature, not for a bad digest.
  std::ofstream(path + ".sig", std::ios::binary | std::ios::app) << "x";
  EXPECT_EQ(Verify(path), TRUST_E_NOSIGNATURE);
}

TEST_F(SignedFiles, WithoutAPinnedEd25519KeyNothingIsTrusted) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", path));
  // The file carries a good signature, so only the key can be the cause of the refusal. The
  // missing file yields an empty key, without a fallback to the built-in one.
  winlayer::SetTrustedPublisherKey(root_ + "/missing.pem");
  EXPECT_EQ(Verify(path), CERT_E_UNTRUSTEDROOT);
  // A key of another algorithm is not taken either.
  ASSERT_EQ(std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" + root_ +
                         "/rsa.key' 2>/dev/null && openssl pkey -in '" + root_ + "/rsa.key' -pubout -out '" + root_ +
                         "/rsa.pem' 2>/dev/null").c_str()), 0);
  winlayer::SetTrustedPublisherKey(root_ + "/rsa.pem");
  EXPECT_EQ(Verify(path), CERT_E_UNTRUSTEDROOT);
  // Signing refuses the RSA key as well, so both directions accept no other algorithm here.
  EXPECT_FALSE(winlayer::SignFile(root_ + "/rsa.key", path));
}

TEST_F(SignedFiles, ThePublicKeyOfAPrivateKeyVerifiesItsSignatures) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/other.key", path));
  ASSERT_TRUE(winlayer::WritePublicKey(root_ + "/other.key", root_ + "/derived.pem"));
  // This call names its key file itself. The pinned key is still the one of release.key, which did
  // not sign this file.
  EXPECT_EQ(winlayer::VerifyFileSignature(path, root_ + "/derived.pem"), 0);
  EXPECT_FALSE(winlayer::WritePublicKey(root_ + "/missing.key", root_ + "/x.pem"));
}

TEST_F(SignedFiles, OtherActionsAreUnknown) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", path));
  // The file is properly signed, so the action alone explains the refusal.
  EXPECT_EQ(Verify(path, GUID_NULL), TRUST_E_ACTION_UNKNOWN);
  // A missing file has its own code, distinct from that of an existing file without a signature.
  EXPECT_EQ(Verify(root_ + "/missing.exe"), CRYPT_E_FILE_ERROR);
}

// Without a test key the build's own publisher is trusted; a key file beside the program, or one
// that an update could bring, changes nothing.
TEST_F(SignedFiles, TheBuiltInPublisherIsTrustedAndNoFileOfTheProgramFolder) {
  // SetUp pinned a test key. Without it, and with the environment variable unset, the built-in key
  // is the one in force.
  winlayer::SetTrustedPublisherKey("");
  std::ifstream in(PUBLISHER_KEY_FILE, std::ios::binary);
  EXPECT_EQ(winlayer::TrustedPublisherKey(), std::string(std::istreambuf_iterator<char>(in), {}));
  mkdir((root_ + "/app").c_str(), 0755);
  std::string path = root_ + "/app/Quintara.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/other.key", path));
  ASSERT_TRUE(winlayer::WritePublicKey(root_ + "/other.key", root_ + "/app/publisher.pem"));
  // Makes root_/app count as the program's folder. The publisher.pem in it matches the signature,
  // so a lookup beside the program would wrongly give 0 below.
  winlayer::SetProgramFileOverride(path);
  EXPECT_EQ(Verify(path), TRUST_E_BAD_DIGEST);
  winlayer::SetProgramFileOverride("");
  // A test may still pin a key of its own through the environment.
  setenv("WINLAYER_TRUSTED_PUBLISHER", (root_ + "/app/publisher.pem").c_str(), 1);
  // Neither the file nor its signature has changed since the refusal above; only the key has.
  EXPECT_EQ(Verify(path), 0);
  unsetenv("WINLAYER_TRUSTED_PUBLISHER");
}

TEST(NativeImages, OnlyProgramsAndLibrariesOfThisMachineCount) {
  char pattern[] = "/tmp/native-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string own(64, '\0');
  self.read(own.data(), 64);
  // Copies the header of the running test program with one byte replaced. Each case so differs in
  // a single field from a header known to fit this machine, whatever machine that is.
  auto with = [&](size_t at, char value) {
    std::string head = own;
    head[at] = value;
    return head;
  };
  // The offsets are those of the ELF header: 4 is the class, 5 the byte order, 16 the type and 18
  // the machine. The "short" case keeps bytes 0 to 15 and so ends just before the type.
  struct Case {
    const char* name;
    std::string content;
    bool native;
  } cases[] = {
      {"own", own + "rest of the program", true},
      {"shared object", with(16, 3), true},  // e_type ET_DYN
      {"relocatable", with(16, 1), false},   // an object file loads as nothing
      {"other class", with(4, own[4] == 2 ? 1 : 2), false},
      {"other byte order", with(5, own[5] == 1 ? 2 : 1), false},
      {"other machine", with(18, static_cast<char>(own[18] + 1)), false},
      {"short", own.substr(0, 16), false},
      {"script", "#!/bin/sh\nexec /bin/true\n" + std::string(64, ' '), false},
      {"pe", "MZ" + std::string(100, '\0'), false},
      {"text", "a picture", false},
  };
  for (const auto& c : cases) {
    std::string path = root + "/file";
    // Each round writes the same path. Opening truncates it, so a short case keeps no bytes of a
    // longer one before it.
    WriteBytes(path, c.content);
    EXPECT_EQ(winlayer::IsNativeImage(path), c.native) << c.name;
  }
  EXPECT_FALSE(winlayer::IsNativeImage(root + "/missing"));
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(SignedFiles, ThePrivateKeyIsReadableByItsOwnerOnly) {
  struct stat info;
  ASSERT_EQ(stat((root_ + "/release.key").c_str(), &info), 0);
  // The mask removes the file type bits from st_mode and leaves the permissions.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
