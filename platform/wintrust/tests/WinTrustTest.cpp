#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "PathMap.h"
#include "WinNls.h"
#include "softpub.h"
#include "winlayer/CodeSigning.h"
#include "wintrust.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// A folder with a throw-away publisher key pinned for the test, and a second, foreign key.
class SignedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wintrust-XXXXXX";
    root_ = mkdtemp(pattern);
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/release.key", root_ + "/publisher.pem"));
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/other.key", root_ + "/other.pem"));
    winlayer::SetTrustedPublisherKey(root_ + "/publisher.pem");
  }
  void TearDown() override {
    winlayer::SetTrustedPublisherKey("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  LONG Verify(const std::string& posixPath, GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2) {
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
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(nullptr, &action, &data);
    return result;
  }
  std::string root_;
};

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
      {"settings.ini", "[Print]\r\nMode=1\r\n", nullptr, "", TRUST_E_SUBJECT_FORM_UNKNOWN},
      {"empty.exe", "", nullptr, "", TRUST_E_SUBJECT_FORM_UNKNOWN},
  };
  for (const auto& c : cases) {
    std::string path = root_ + "/" + c.name;
    WriteBytes(path, c.content);
    if (c.signWith) {
      ASSERT_TRUE(winlayer::SignFile(root_ + "/" + c.signWith, path)) << c.name;
    }
    if (!c.tamper.empty()) std::ofstream(path, std::ios::binary | std::ios::app) << c.tamper;
    EXPECT_EQ(Verify(path), c.expected) << c.name;
  }
}

TEST_F(SignedFiles, ASignatureOfTheWrongSizeIsNoSignature) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", path));
  std::ofstream(path + ".sig", std::ios::binary | std::ios::app) << "x";
  EXPECT_EQ(Verify(path), TRUST_E_NOSIGNATURE);
}

TEST_F(SignedFiles, WithoutAPinnedEd25519KeyNothingIsTrusted) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", path));
  winlayer::SetTrustedPublisherKey(root_ + "/missing.pem");
  EXPECT_EQ(Verify(path), CERT_E_UNTRUSTEDROOT);
  // A key of another algorithm is not taken either.
  ASSERT_EQ(std::system(("openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out '" + root_ +
                         "/rsa.key' 2>/dev/null && openssl pkey -in '" + root_ + "/rsa.key' -pubout -out '" + root_ +
                         "/rsa.pem' 2>/dev/null").c_str()), 0);
  winlayer::SetTrustedPublisherKey(root_ + "/rsa.pem");
  EXPECT_EQ(Verify(path), CERT_E_UNTRUSTEDROOT);
  EXPECT_FALSE(winlayer::SignFile(root_ + "/rsa.key", path));
}

TEST_F(SignedFiles, ThePublicKeyOfAPrivateKeyVerifiesItsSignatures) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/other.key", path));
  ASSERT_TRUE(winlayer::WritePublicKey(root_ + "/other.key", root_ + "/derived.pem"));
  EXPECT_EQ(winlayer::VerifyFileSignature(path, root_ + "/derived.pem"), 0);
  EXPECT_FALSE(winlayer::WritePublicKey(root_ + "/missing.key", root_ + "/x.pem"));
}

TEST_F(SignedFiles, OtherActionsAreUnknown) {
  std::string path = root_ + "/a.exe";
  WriteBytes(path, kElf);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", path));
  EXPECT_EQ(Verify(path, GUID_NULL), TRUST_E_ACTION_UNKNOWN);
  EXPECT_EQ(Verify(root_ + "/missing.exe"), CRYPT_E_FILE_ERROR);
}

TEST_F(SignedFiles, ThePrivateKeyIsReadableByItsOwnerOnly) {
  struct stat info;
  ASSERT_EQ(stat((root_ + "/release.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

}  // namespace
