/*
 * Serves a temporary update folder over loopback HTTP and checks which requests get a file and
 * which get an empty 404. SetUp attaches the update service to the server before starting it. The
 * service is given update_, while secret.txt lies one level up in root_, so a download that
 * returned its text would have left the folder.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "UpdateService.h"

namespace {

class UpdateServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/standin-update-XXXXXX";
    root_ = mkdtemp(pattern);
    update_ = root_ + "/update";
    mkdir(update_.c_str(), 0755);
    mkdir((update_ + "/ieClient").c_str(), 0755);
    std::ofstream(root_ + "/secret.txt") << "not for download";
    // The link's own path is plain and lies inside the folder; only following it shows that the
    // target is outside.
    symlink((root_ + "/secret.txt").c_str(), (update_ + "/leak.txt").c_str());
    standin::AddUpdateService(server_, update_);
    ASSERT_TRUE(server_.Start(root_, 0)) << server_.Error();
  }
  void TearDown() override {
    server_.Stop();
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  httplib::Result Post(const std::string& subPath) {
    httplib::Client client("127.0.0.1", server_.Port());
    return client.Post(std::string(kServerBasePath) + subPath, "", "application/x-www-form-urlencoded");
  }
  std::string root_;
  std::string update_;
  standin::StandInServer server_;
};

// The manifest is written while the server runs and is found by the next request, so the service
// must look at the disk per request.
TEST_F(UpdateServiceTest, AnswersTheManifestRequestFromItsFolder) {
  auto missing = Post(kManifestRequestPath);
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->status, 404);
  EXPECT_EQ(missing->body, "");
  std::string manifest = "<AutoUpdata><file local=\"a.dll\" url=\"download/a.dll\" version=\"1\"/></AutoUpdata>";
  std::ofstream(update_ + "/FileInfo.xml") << manifest;
  auto result = Post(kManifestRequestPath);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 200);
  EXPECT_EQ(result->body, manifest);
}

TEST_F(UpdateServiceTest, ServesFilesBelowTheFolderOnly) {
  // The literal is split because \x would take the E of "ELF" as another hex digit. The length 8
  // keeps the zero bytes, at which a C string would end.
  std::string binary("\x7f" "ELF\0\1\2\0", 8);
  std::ofstream(update_ + "/ieClient/Quadmark.ocx", std::ios::binary) << binary;
  std::ofstream(update_ + "/ieClient/Quadmark.ocx.sig", std::ios::binary) << std::string(64, '\3');
  struct Case {
    std::string url;
    int status;
    std::string body;
  } cases[] = {
      {"download/ieClient/Quadmark.ocx", 200, binary},
      {"download/ieClient/Quadmark.ocx.sig", 200, std::string(64, '\3')},
      {"download/ieClient", 404, ""},
      {"download/missing.dll", 404, ""},
      {"download/../secret.txt", 404, ""},
      {"download/ieClient/../../secret.txt", 404, ""},
      {"download/leak.txt", 404, ""},
  };
  for (const auto& c : cases) {
    auto result = Post(kUpdateUrlSeparator + c.url);
    ASSERT_TRUE(result) << c.url;
    EXPECT_EQ(result->status, c.status) << c.url;
    EXPECT_EQ(result->body, c.body) << c.url;
  }
}

// Refusal is an empty result. "a/../b" is refused although it would stay below the folder: any
// ".." part counts, wherever it leads.
TEST(UpdateDownloads, ResolvesOnlyPlainRelativePaths) {
  for (const char* path : {"", "/etc/passwd", "..", "a/../b", "a\\b"}) {
    EXPECT_EQ(standin::ResolveDownload("/tmp", path), "") << path;
  }
}

}  // namespace
