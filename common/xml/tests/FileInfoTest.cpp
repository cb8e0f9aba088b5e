#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileInfo.h"
#include "PathMap.h"
#include "objbase.h"

namespace {

class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
  std::vector<std::string> Locals(const CFileInfo& info) {
    std::vector<std::string> locals;
    for (const auto& [key, record] : info.m_files) locals.push_back(key);
    return locals;
  }
};

TEST_F(ManifestTest, ReadsEveryChildOfTheRootInPathOrder) {
  CFileInfo info;
  info.Parse(
      "<?xml version=\"1.0\"?>\n<AutoUpdata>\n"
      "  <file local=\"Quintara.exe\" url=\"download/Quintara.exe\" version=\"12\" filesize=\"2048\"/>\n"
      "  <!-- a comment is no entry -->\n"
      "  <anything local=\"ieClient\\Tokenix.ocx\" url=\"download/ieClient/Tokenix.ocx\" version=\"3\"/>\n"
      "  <file local=\"Quintara.exe\" url=\"download/v2/Quintara.exe\" version=\"13\" filesize=\"4096\"/>\n"
      "  <file local=\"FileInfo.xml\" version=\"x\"/>\n"
      "</AutoUpdata>");
  EXPECT_EQ(Locals(info), (std::vector<std::string>{"FileInfo.xml", "Quintara.exe", "ieClient\\Tokenix.ocx"}));
  const ManifestRecord& client = info.m_files["Quintara.exe"];  // the later entry wins
  EXPECT_EQ(client.url, "download/v2/Quintara.exe");
  EXPECT_EQ(client.version, "13");
  EXPECT_EQ(client.filesize, "4096");
  EXPECT_EQ(info.m_files["ieClient\\Tokenix.ocx"].filesize, "");  // a missing attribute is empty
  EXPECT_EQ(info.m_files["FileInfo.xml"].url, "");
}

TEST_F(ManifestTest, AnotherRootOrNoXmlGivesNoEntries) {
  for (const char* text : {"<Other><file local=\"a.dll\"/></Other>", "not xml", ""}) {
    CFileInfo info;
    info.Parse(text);
    EXPECT_TRUE(info.m_files.empty()) << text;
  }
}

TEST_F(ManifestTest, RefusesLocalsThatLeaveTheProgramFolder) {
  struct Case {
    const char* local;
    bool safe;
  } cases[] = {
      {"Quintara.exe", true},         {"ieClient\\Latticor.dll", true}, {"images/skin/top.png", true},
      {".\\a.txt", true},             {"a..b\\c", true},                {"..\\Tixaro.exe", false},
      {"ieClient\\..\\..\\x", false}, {"a/../../x", false},             {"..", false},
      {"\\Windows\\x.dll", false},    {"/etc/passwd", false},           {"\\\\server\\share\\x", false},
      {"C:\\x.dll", false},           {"c:x.dll", false},               {"file.txt:stream", false},
      {"a\\...\\b", false},           {"a\\.. \\b", false},             {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsSafeManifestPath(c.local), c.safe) << c.local;
    CFileInfo info;
    info.Parse(std::string("<AutoUpdata><file local=\"") + c.local + "\" version=\"1\"/></AutoUpdata>");
    EXPECT_EQ(info.m_files.size(), c.safe ? 1u : 0u) << c.local;
  }
}

TEST_F(ManifestTest, ALargeManifestIsReadWhole) {
  char pattern[] = "/tmp/manifest-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::string text = "<AutoUpdata>";
  for (int i = 0; i < 3000; ++i) {
    text += "<file local=\"images\\picture" + std::to_string(i) + ".png\" url=\"download/images/picture" +
            std::to_string(i) + ".png\" version=\"1\" filesize=\"100\"/>";
  }
  text += "<file local=\"zz-last.dll\" version=\"7\"/></AutoUpdata>";
  ASSERT_GT(text.size(), 200000u);
  std::ofstream(root + "/FileInfo.xml", std::ios::binary) << text;
  CFileInfo info;
  EXPECT_TRUE(info.LoadFile(winlayer::ToWindowsPath(root + "/FileInfo.xml")));
  EXPECT_EQ(info.m_files.size(), 3001u);
  EXPECT_EQ(info.m_files["zz-last.dll"].version, "7");
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(ManifestTest, FormattedManifestReadsBackTheSameEntries) {
  std::map<std::string, ManifestRecord> files = {
      {"a&b.txt", {"a&b.txt", "download/a&b.txt?x=\"1\"", "2", "10"}},
      {"ieClient\\<x>.ocx", {"ieClient\\<x>.ocx", "download/x.ocx", "", "0"}},
  };
  CFileInfo info;
  info.Parse(FormatManifest(files));
  ASSERT_EQ(info.m_files.size(), 2u);
  for (const auto& [local, record] : files) {
    const ManifestRecord& read = info.m_files[local];
    EXPECT_EQ(read.url, record.url);
    EXPECT_EQ(read.version, record.version);
    EXPECT_EQ(read.filesize, record.filesize);
  }
}

TEST(LocalPaths, CompareWithoutRegardToCaseOrSeparator) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"ieClient\\Tokenix.ocx", "ieclient/tokenix.OCX", true},
      {"Tokenix.ocx", "ieClient\\Tokenix.ocx", false},
      {"ieClient\\Tokenix.ocx", "Tokenix.ocx", false},
      {"a.dll", "a.dll.sig", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsSameLocalPath(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace

#include "CodeSignature.h"
#include "winlayer/CodeSigning.h"

namespace {

TEST(SignatureCheck, ProgramsNeedThePinnedSignatureOtherFilesPass) {
  char pattern[] = "/tmp/signature-XXXXXX";
  std::string root = mkdtemp(pattern);
  ASSERT_TRUE(winlayer::GenerateSigningKey(root + "/k.pem", root + "/publisher.pem"));
  winlayer::SetTrustedPublisherKey(root + "/publisher.pem");
  std::string elf = std::string("\x7f" "ELF", 4) + std::string(64, '\1');
  std::ofstream(root + "/signed.dll", std::ios::binary) << elf;
  std::ofstream(root + "/unsigned.dll", std::ios::binary) << elf;
  std::ofstream(root + "/qnSetPrint.ini", std::ios::binary) << "[Print]\r\n";
  ASSERT_TRUE(winlayer::SignFile(root + "/k.pem", root + "/signed.dll"));
  struct Case {
    const char* name;
    bool passes;
  } cases[] = {{"signed.dll", true}, {"unsigned.dll", false}, {"qnSetPrint.ini", true}, {"missing.ini", false}};
  for (const auto& c : cases) {
    EXPECT_EQ(PassesSignatureCheck(winlayer::ToWindowsPath(root + "/" + c.name)), c.passes) << c.name;
  }
  winlayer::SetTrustedPublisherKey("");
  std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
