/*
 * Tests the whole-file helpers and the config reader's loading step against real files in a
 * temporary folder. The fixture maps drive C: to that folder and names a program file inside it,
 * so the code under test works with Windows paths while the tests place and inspect files through
 * the host's own paths.
 */
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "AppFiles.h"
#include "PathMap.h"
#include "XmlConfigFile.h"
#include "windows.h"

namespace {

class AppFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X characters, so the pattern has to be a writable
    // array.
    char pattern[] = "/tmp/appfiles-XXXXXX";
    root_ = mkdtemp(pattern);
    // After this mapping, C:\Quintara and root_ + "/Quintara" are the same folder, which lets Put
    // and Get bypass the helpers being tested.
    winlayer::SetDriveRoot('C', root_);
    mkdir((root_ + "/Quintara").c_str(), 0755);
    winlayer::SetProgramFileOverride(root_ + "/Quintara/Quintara.exe");
  }
  void TearDown() override {
    winlayer::SetProgramFileOverride("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(root_ + "/Quintara/" + name, std::ios::binary) << bytes;
  }
  std::string Get(const std::string& name) {
    std::ifstream in(root_ + "/Quintara/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_;
};

// Stands in for a real settings reader: it keeps the text it was handed and counts the calls, so a
// test can tell an empty text from no call.
class RecordingReader : public CXmlConfigFile {
 public:
  void Parse(std::string text) override {
    parsed = text;
    ++calls;
  }
  std::string parsed;
  int calls = 0;
};

}  // namespace

TEST(ProgramFolder, KeepsDriveAndFolderWithOneTrailingBackslash) {
  // The rows cover a nested folder, a program directly in the drive's root, and a name with a
  // drive but no backslash, where "C:Quintara.exe" still yields "C:\".
  struct Case {
    const char* module;
    const char* folder;
  } cases[] = {
      {"C:\\Quintara\\Quintara.exe", "C:\\Quintara\\"},
      {"C:\\Quintara.exe", "C:\\"},
      {"Z:\\opt\\box office\\bin\\Quintara.exe", "Z:\\opt\\box office\\bin\\"},
      {"C:Quintara.exe", "C:\\"},
      {"", "\\"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramFolderOf(c.module), c.folder) << c.module;
}

TEST_F(AppFolder, NamesTheProgramFolderAndTheManifest) {
  EXPECT_EQ(std::string(GetAppDir()), "C:\\Quintara\\");
  EXPECT_EQ(GetAppDirectory(), "C:\\Quintara\\");
  EXPECT_EQ(GetManifestPath(), "C:\\Quintara\\FileInfo.xml");
}

TEST_F(AppFolder, ReadsWholeFilesOfAnySizeUpToTheFirstNul) {
  std::string big(300000, 'x');
  // The last byte differs from the rest, so a read that loses the end or repeats a block cannot
  // compare equal.
  big[299999] = 'y';
  Put("big.xml", big);
  // The explicit length of 8 (3 + 1 + 4) keeps the bytes behind the NUL, which a plain C string
  // would drop.
  Put("nul.xml", std::string("<a>\0</a>", 8));
  Put("empty.xml", "");
  std::string text = "stale";
  EXPECT_TRUE(ReadWholeFile(GetAppDirectory() + "big.xml", &text));
  EXPECT_EQ(text, big);
  EXPECT_TRUE(ReadWholeFile(GetAppDirectory() + "nul.xml", &text));
  EXPECT_EQ(text, "<a>");
  EXPECT_TRUE(ReadWholeFile(GetAppDirectory() + "empty.xml", &text));
  EXPECT_EQ(text, "");
  // Refilled so that the next check shows a failed read clearing the text instead of leaving the
  // old content.
  text = "stale";
  EXPECT_FALSE(ReadWholeFile(GetAppDirectory() + "missing.xml", &text));
  EXPECT_EQ(text, "");
  // A folder opens on some systems but cannot be read: that is a failure too.
  EXPECT_FALSE(ReadWholeFile("C:\\Quintara", &text));
}

TEST_F(AppFolder, ReplacesContentAndLeavesNoTemporaryFileBehind) {
  Put("Server.xml", "old content that is longer");
  std::string text = "new";
  // The new text is shorter than the old, so leftover bytes would show in the comparison below.
  EXPECT_TRUE(WriteWholeFile(GetAppDirectory() + "Server.xml", &text));
  EXPECT_EQ(Get("Server.xml"), "new");
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("C:\\Quintara\\*", &data);
  int files = 0;
  if (find != INVALID_HANDLE_VALUE) {
    do {
      // The "." and ".." entries are directories and are not counted, which leaves Server.xml as
      // the single expected file.
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  EXPECT_EQ(files, 1);
}

TEST_F(AppFolder, AFailedWriteReportsFailureAndKeepsTheOldContent) {
  std::string text = "new";
  EXPECT_FALSE(WriteWholeFile("C:\\Quintara\\no such folder\\Server.xml", &text));
  // The target is a folder: the rename fails, the folder stays, no temporary file is left.
  mkdir((root_ + "/Quintara/Busy.xml").c_str(), 0755);
  EXPECT_FALSE(WriteWholeFile(GetAppDirectory() + "Busy.xml", &text));
  EXPECT_EQ(GetFileAttributesA("C:\\Quintara\\Busy.xml") & FILE_ATTRIBUTE_DIRECTORY,
            static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  WIN32_FIND_DATAA data;
  EXPECT_EQ(FindFirstFileA("C:\\Quintara\\Busy.xml.tmp*", &data), INVALID_HANDLE_VALUE);
}

TEST_F(AppFolder, MeasuresFiles) {
  Put("empty.bin", "");
  Put("five.bin", "12345");
  // A missing file gives -1, so it stays distinct from an empty one, which gives 0.
  EXPECT_EQ(GetFileSizeOf("C:\\Quintara\\missing.bin"), -1);
  EXPECT_EQ(GetFileSizeOf("C:\\Quintara\\empty.bin"), 0);
  EXPECT_EQ(GetFileSizeOf(GetAppDir() + "five.bin"), 5);
}

TEST_F(AppFolder, ConfigReaderHandsTheTextWithoutByteOrderMarkToParse) {
  Put("bom.xml", "\xEF\xBB\xBF<servers/>");
  Put("plain.xml", "<servers/>");
  RecordingReader reader;
  EXPECT_TRUE(reader.LoadFile(GetAppDirectory() + "bom.xml"));
  EXPECT_EQ(reader.parsed, "<servers/>");
  EXPECT_TRUE(reader.LoadFile(GetAppDirectory() + "plain.xml"));
  EXPECT_EQ(reader.parsed, "<servers/>");
  EXPECT_FALSE(reader.LoadFile(GetAppDirectory() + "missing.xml"));
  // Two of the three loads reached Parse; the missing file did not.
  EXPECT_EQ(reader.calls, 2);
}
