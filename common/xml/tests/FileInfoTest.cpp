/*
 * Tests how a manifest text becomes a map of entries, which paths are taken, left out or cause a
 * refusal, and how an update file is checked before use. The manifest tests feed small XML texts
 * to Parse and compare the resulting keys, with one large file going through LoadFile and one text
 * made by FormatManifest. The signature test makes its own keys and files in a temporary folder
 * and runs both checks on each of them. Several tests read entries with operator[], which adds a
 * missing key, so they compare the keys or their number beforehand.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileInfo.h"
#include "PathMap.h"
#include "objbase.h"

namespace {

// Initialises COM around each test, since a DOM document made through CoCreateInstance needs it on
// the calling thread.
class ManifestTest : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
  // The keys come in the map's byte order, so expected lists have to be sorted that way, with
  // capitals before small letters.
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
  // Five elements give three entries: the comment is skipped, the repeated program name counts
  // once, and the element called "anything" is taken because element names do not matter.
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
    // A fresh object for each text, so entries from one cannot hide or fake the result of another.
    CFileInfo info;
    info.Parse(text);
    EXPECT_TRUE(info.m_files.empty()) << text;
  }
}

TEST_F(ManifestTest, RefusesLocalsThatLeaveTheProgramFolder) {
  // Dots inside a name are harmless, as in "a..b", while a part made of dots is not. Windows drops
  // trailing dots and spaces from names, so "..." and ".. " are refused along with "..". A colon
  // is refused anywhere, which covers drives as well as streams such as "file.txt:stream".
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
    // Each text holds a single entry, so the count is 1 when its path is accepted and 0 otherwise.
    EXPECT_EQ(info.m_files.size(), c.safe ? 1u : 0u) << c.local;
  }
}

// A manifest that no program folder can hold would fail at every start: it is refused whole.
TEST_F(ManifestTest, AManifestWhosePathsClashIsRefusedWhole) {
  // The refusal quotes the locals as the manifest spells them, slash or letter case included,
  // while the accepted list holds normalised paths: ".\ieClient\.\x.ocx" is expected as
  // "ieClient\x.ocx". "ieClient.txt" next to it is no clash, because sharing the first letters of
  // a folder's name does not put a file inside it.
  struct Case {
    std::vector<std::string> locals;
    std::string refusal;  // empty: taken, with the normalised locals below
    std::vector<std::string> taken;
  } cases[] = {
      {{"ieClient\\note.txt", "ieClient/note.txt"}, "\"ieClient\\note.txt\" and \"ieClient/note.txt\" name one file", {}},
      {{"Skin\\top.png", "skin\\TOP.png"}, "\"Skin\\top.png\" and \"skin\\TOP.png\" name one file", {}},
      {{"Quintara.exe", "Quintara.exe\\x.txt"}, "\"Quintara.exe\\x.txt\" lies inside the file \"Quintara.exe\"", {}},
      {{"ieClient", "IECLIENT\\Tokenix.ocx"}, "\"IECLIENT\\Tokenix.ocx\" lies inside the file \"ieClient\"", {}},
      {{"a.txt", "."}, "an entry has an empty path", {}},
      {{".\\", "a.txt"}, "an entry has an empty path", {}},
      {{""}, "an entry has an empty path", {}},
      {{"Quintara.exe", "Quintara.exe.SIG"}, "\"Quintara.exe.SIG\" is the path of a signature", {}},
      // What is not a clash: one spelling twice (the later wins), "." and doubled separators.
      {{"a.txt", "a.txt"}, "", {"a.txt"}},
      {{".\\ieClient\\.\\x.ocx", "images//top.png", "ieClient.txt"}, "", {"ieClient.txt", "ieClient\\x.ocx", "images\\top.png"}},
  };
  for (const auto& c : cases) {
    std::string text = "<AutoUpdata>";
    for (const auto& local : c.locals) text += "<file local=\"" + local + "\" version=\"1\"/>";
    CFileInfo info;
    // This entry tells the two outcomes apart: an accepted manifest adds to what is there, a
    // refused one clears the map, earlier entries included.
    info.m_files["kept"] = {"kept", "", "1", "1"};  // what an earlier read left
    info.Parse(text + "</AutoUpdata>");
    EXPECT_EQ(info.m_refusal, c.refusal) << text;
    if (c.refusal.empty()) {
      std::vector<std::string> expected = c.taken;
      expected.push_back("kept");
      // "kept" was appended at the end, but the map lists its keys in order: "ieClient\x.ocx"
      // comes before "images\top.png", and "kept" after both.
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Locals(info), expected) << text;
    } else {
      EXPECT_TRUE(info.m_files.empty()) << text;
    }
  }
}

TEST_F(ManifestTest, EntriesAreFoundWithoutRegardToCaseOrSeparator) {
  CFileInfo info;
  info.Parse("<AutoUpdata><file local=\"ieClient\\Tokenix.ocx\" version=\"4\"/></AutoUpdata>");
  const ManifestRecord* found = FindManifestEntry(info.m_files, "IECLIENT/tokenix.ocx");
  // An assertion that stops the test, because the next line dereferences the pointer.
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->version, "4");
  // The bare file name does not match an entry that lies in a folder; the whole relative path has
  // to agree.
  EXPECT_EQ(FindManifestEntry(info.m_files, "Tokenix.ocx"), nullptr);
}

TEST_F(ManifestTest, ALargeManifestIsReadWhole) {
  char pattern[] = "/tmp/manifest-XXXXXX";
  std::string root = mkdtemp(pattern);
  std::string text = "<AutoUpdata>";
  // 3000 pictures and the last library make the 3001 entries expected below.
  for (int i = 0; i < 3000; ++i) {
    text += "<file local=\"images\\picture" + std::to_string(i) + ".png\" url=\"download/images/picture" +
            std::to_string(i) + ".png\" version=\"1\" filesize=\"100\"/>";
  }
  text += "<file local=\"zz-last.dll\" version=\"7\"/></AutoUpdata>";
  // Guards the test's own premise: with a shorter text, a size limit in the reading could go
  // unnoticed.
  ASSERT_GT(text.size(), 200000u);
  std::ofstream(root + "/FileInfo.xml", std::ios::binary) << text;
  CFileInfo info;
  EXPECT_TRUE(info.LoadFile(winlayer::ToWindowsPath(root + "/FileInfo.xml")));
  EXPECT_EQ(info.m_files.size(), 3001u);
  // This entry stands at the very end of the text, so it is the first to be lost if the file is
  // cut.
  EXPECT_EQ(info.m_files["zz-last.dll"].version, "7");
  std::system(("rm -rf '" + root + "'").c_str());
}

TEST_F(ManifestTest, FormattedManifestReadsBackTheSameEntries) {
  // The paths and the URL contain &, <, > and quotes, which would break the XML or change the
  // values if they were written without escaping.
  std::map<std::string, ManifestRecord> files = {
      {"a&b.txt", {"a&b.txt", "download/a&b.txt?x=\"1\"", "2", "10"}},
      {"ieClient\\<x>.ocx", {"ieClient\\<x>.ocx", "download/x.ocx", "", "0"}},
  };
  CFileInfo info;
  info.Parse(FormatManifest(files));
  // The count has to hold before the loop, where operator[] would quietly create an entry for a
  // key that was not read back.
  ASSERT_EQ(info.m_files.size(), 2u);
  for (const auto& [local, record] : files) {
    const ManifestRecord& read = info.m_files[local];
    EXPECT_EQ(read.url, record.url);
    EXPECT_EQ(read.version, record.version);
    EXPECT_EQ(read.filesize, record.filesize);
  }
}

TEST(LocalPaths, CompareWithoutRegardToCaseOrSeparator) {
  // The folder stands on either side in turn, so a match on the file name alone fails whichever
  // path is longer. The last row does the same for a comparison that stops at the end of the
  // shorter path.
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
#include "winlayer/TrustedPublisher.h"

namespace {

// Every file of an update needs the publisher's signature; beyond that, a file named as a program,
// library or control must be a program of this machine, whatever its first bytes say.
TEST(SignatureCheck, EveryFileNeedsThePublishersSignatureAndProgramsMustBeProgramsByName) {
  char pattern[] = "/tmp/signature-XXXXXX";
  std::string root = mkdtemp(pattern);
  // Two key pairs are made, but the public half of the first is the one set as trusted; files
  // signed with the second carry a signature that must still be refused.
  ASSERT_TRUE(winlayer::GenerateSigningKey(root + "/k.pem", root + "/trusted.pem"));
  ASSERT_TRUE(winlayer::GenerateSigningKey(root + "/other.pem", root + "/other-public.pem"));
  winlayer::SetTrustedPublisherKey(root + "/trusted.pem");
  // The start of the running test program serves as a sample of a native program, so the test
  // needs no fixed file for each machine type.
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string native(256, '\0');
  self.read(native.data(), 256);
  // The literal is split after \x7f because E is a hexadecimal digit and would otherwise become
  // part of the escape.
  std::string foreignElf = std::string("\x7f" "ELF", 4) + std::string(64, '\1');
  // The rows combine three things: the name, the content and the signing key. Signature failures
  // are expected for unsigned and foreign files whatever their content. Correctly signed files
  // fail as kNotAProgram when the name ends in exe, dll or ocx, in either letter case, and the
  // bytes are a script, a foreign header or a bare "MZ".
  struct Case {
    const char* name;
    std::string content;
    const char* key;  // null: unsigned
    UpdateFileCheck expected;
  } cases[] = {
      {"signed.dll", native, "k.pem", UpdateFileCheck::kPasses},
      {"unsigned.dll", native, nullptr, UpdateFileCheck::kSignature},
      {"foreign.ocx", native, "other.pem", UpdateFileCheck::kSignature},
      {"qnSetPrint.ini", "[Print]\r\n", "k.pem", UpdateFileCheck::kPasses},
      {"unsigned.ini", "[Print]\r\n", nullptr, UpdateFileCheck::kSignature},
      {"publisher.pem", "-----BEGIN PUBLIC KEY-----\n", "other.pem", UpdateFileCheck::kSignature},
      {"Tixaro.exe", "#!/bin/sh\necho replaced > /tmp/x\n", "k.pem", UpdateFileCheck::kNotAProgram},
      {"Grid.DLL", foreignElf, "k.pem", UpdateFileCheck::kNotAProgram},
      {"Tokenix.ocx", "MZ" + std::string(64, '\0'), "k.pem", UpdateFileCheck::kNotAProgram},
      {"picture.png", native, "k.pem", UpdateFileCheck::kPasses},  // a program's bytes under another name
      {"missing.ini", "", nullptr, UpdateFileCheck::kSignature},
  };
  for (const auto& c : cases) {
    std::string path = root + "/" + c.name;
    // missing.ini is never created, so its row shows that an absent file is reported as a
    // signature failure.
    if (std::string(c.name) != "missing.ini") std::ofstream(path, std::ios::binary) << c.content;
    if (c.key) {
      // Signing comes after the content is written, since the signature has to cover the bytes
      // that are checked.
      ASSERT_TRUE(winlayer::SignFile(root + "/" + c.key, path)) << c.name;
    }
    EXPECT_EQ(CheckUpdateFile(winlayer::ToWindowsPath(path), c.name), c.expected) << c.name;
    // This check looks at the signature alone: the signed script named Tixaro.exe passes here
    // although CheckUpdateFile turns it down.
    EXPECT_EQ(PassesSignatureCheck(winlayer::ToWindowsPath(path)), c.key && std::string(c.key) == "k.pem") << c.name;
  }
  // The name it is installed under decides, not the name it was downloaded under.
  EXPECT_EQ(CheckUpdateFile(winlayer::ToWindowsPath(root + "/Tixaro.exe"), "readme.txt"), UpdateFileCheck::kPasses);
  winlayer::SetTrustedPublisherKey("");
  std::system(("rm -rf '" + root + "'").c_str());
}

}  // namespace
