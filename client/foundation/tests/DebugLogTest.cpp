/*
 * Drives the process-wide settings of the debug log against a temporary folder mapped as drive C:
 * and compares the files it leaves. The settings outlive a single test, so SetUp puts them to
 * known values before a test changes its own. The tests then log through the level functions and
 * read the files back through the POSIX path.
 */
#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DebugLog.h"
#include "PathMap.h"
#include "windows.h"

namespace {

class DebugLogFolder : public ::testing::Test {
 protected:
  // A buffer size of zero lets a test read a line right after the call that logged it.
  void SetUp() override {
    char pattern[] = "/tmp/debuglog-XXXXXX";
    root_ = mkdtemp(pattern);
    winlayer::SetDriveRoot('C', root_);
    LogInit(0);
    LogReopen(false);
    LogSetFileName("C:\\debug.log");
    LogSetMaxLines(0);
    LogSetLevel(0);
    LogSetTimestamps(false);
    LogSetEcho(0);
  }
  void TearDown() override {
    LogInit(0);
    LogReopen(false);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  std::string Read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Gives the plain files at the top of the drive and leaves folders out; a failed search yields
  // an empty list.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA("C:\\*", &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.push_back(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
  }
  std::string root_;
};

}  // namespace

TEST_F(DebugLogFolder, WritesOnlyLevelsThatReachTheThreshold) {
  // A level equal to the threshold passes. With 7, the calls at levels 3 and 6 do not even create
  // the file.
  LogSetLevel(7);
  LogTraceLevel3("print", "reply %d", 1);
  LogPrintLevel6("six");
  EXPECT_TRUE(Files().empty());
  LogPrintLevel7("seven %s", "lines");
  LogTrace("login", "OnReply", 7, "done");
  EXPECT_EQ(Read("debug.log"), "seven lines\n[login OnReply] done\n");
}

TEST_F(DebugLogFolder, StartsANewFileAfterTheMaximumAndZeroMeansNoLimit) {
  LogSetMaxLines(2);
  for (int i = 1; i <= 3; ++i) LogPrintLevel0("line %d", i);
  EXPECT_EQ(Read("debug.log.old"), "line 1\nline 2\n");
  EXPECT_EQ(Read("debug.log"), "line 3\n");

  LogReopen(false);
  LogSetMaxLines(0);
  for (int i = 1; i <= 5; ++i) LogPrintLevel0("n%d", i);
  EXPECT_EQ(Read("debug.log"), "n1\nn2\nn3\nn4\nn5\n");
}

TEST_F(DebugLogFolder, DatedNamesCarryNoSeparatorsAndRotationKeepsEveryFile) {
  LogSetFileName("C:\\dated");
  LogReopen(true);
  // One line per file forces a rotation at the second call, most likely within the same second,
  // and the two names must still differ.
  LogSetMaxLines(1);
  LogPrintLevel0("first");
  LogPrintLevel0("second");
  std::vector<std::string> files = Files();
  ASSERT_EQ(files.size(), 2u);
  std::string all;
  for (const auto& name : files) {
    EXPECT_EQ(name.rfind("dated_", 0), 0u) << name;
    EXPECT_EQ(name.find_first_of("\\/:"), std::string::npos) << name;
    all += Read(name);
  }
  EXPECT_NE(all.find("first\n"), std::string::npos);
  EXPECT_NE(all.find("second\n"), std::string::npos);
}

TEST_F(DebugLogFolder, CutsALongBaseNameTo255Characters) {
  // The name has 300 characters. Uncut, its 297-character file part would exceed the 255 bytes
  // that common Linux file systems accept.
  std::string name = "C:\\" + std::string(297, 'n');
  LogSetFileName(name.c_str());
  LogPrintLevel0("x");
  std::vector<std::string> files = Files();
  // The name is cut to 255 characters, drive and backslash included; the file system then
  // accepts the remaining 252-character name.
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size(), 252u);
}

TEST_F(DebugLogFolder, KeepsWritingAfterAFailedOpen) {
  // The first open fails because the folder is missing and that line is lost; the next call must
  // try to open again.
  LogSetFileName("C:\\no folder\\debug.log");
  LogPrintLevel0("lost to the file");
  CreateDirectoryA("C:\\no folder", nullptr);
  LogPrintLevel0("after");
  EXPECT_EQ(Read("no folder/debug.log"), "after\n");
}

TEST_F(DebugLogFolder, FormatsWithABoundAndStampsLines) {
  std::string huge(100000, 'x');
  LogPrintLevel0("%s", huge.c_str());
  LogTrace("a", "b", 0, "%s", huge.c_str());
  std::string text = Read("debug.log");
  size_t first = text.find('\n');
  EXPECT_EQ(first, 64u * 1024 - 1);
  // Everything after the first newline, the bracketed prefix included, comes to 20480 bytes, while
  // the line before it holds 65535 characters.
  EXPECT_EQ(text.size() - first - 1, 20u * 1024);
  LogReopen(false);
  LogSetTimestamps(true);
  LogPrintLevel0("stamped");
  LogWrite("raw", 1);
  text = Read("debug.log");
  EXPECT_EQ(text.front(), '[');
  EXPECT_NE(text.find("] stamped\nraw\n"), std::string::npos);
}

TEST_F(DebugLogFolder, BufferedLinesReachTheFileWhenFullAndAtExit) {
  // The first line takes 8 of 16 bytes with its newline. The second needs 10, which no longer fit,
  // so the first is written out and the second waits. The 30-byte line fits no buffer, so it goes
  // to the file at once, after the waiting line to keep the order.
  LogInit(16);
  LogPrintLevel0("0123456");
  EXPECT_EQ(Read("debug.log"), "");
  LogPrintLevel0("abcdefghi");
  EXPECT_EQ(Read("debug.log"), "0123456\n");
  LogPrintLevel0("a line longer than the buffer");
  EXPECT_EQ(Read("debug.log"), "0123456\nabcdefghi\na line longer than the buffer\n");
  LogPrintLevel0("tail");
  LogFlushAtExit();
  EXPECT_EQ(Read("debug.log"), "0123456\nabcdefghi\na line longer than the buffer\ntail\n");
}

TEST_F(DebugLogFolder, FatalEndsTheProcessAfterFlushing) {
  // The block runs in a child process, so the parent can judge only the exit code and what the
  // child left on disk.
  EXPECT_EXIT(
      {
        LogInit(1024);
        LogPrintLevel0("kept");
        LogFatal(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::string text = Read("debug.log");
  EXPECT_EQ(text.rfind("kept\n", 0), 0u);
  EXPECT_NE(text.find("fatal error 3"), std::string::npos);
}

TEST_F(DebugLogFolder, PurgesOnlyOldLogFiles) {
  CreateDirectoryA("C:\\logs", nullptr);
  CreateDirectoryA("C:\\logs\\folder.log", nullptr);
  for (const char* name : {"old.log", "new.log", "old.txt"}) std::ofstream(root_ + "/logs/" + name) << "x";
  std::time_t tenDaysAgo = std::time(nullptr) - 10 * 86400;
  struct utimbuf times = {tenDaysAgo, tenDaysAgo};
  // Only old.log is both past the seven days and named .log; old.txt fails on the extension and
  // new.log on its age.
  utime((root_ + "/logs/old.log").c_str(), &times);
  utime((root_ + "/logs/old.txt").c_str(), &times);
  EXPECT_EQ(LogPurgeOldFiles(7, "C:\\logs"), 0);
  EXPECT_EQ(GetFileAttributesA("C:\\logs\\old.log"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA("C:\\logs\\new.log"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA("C:\\logs\\old.txt"), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesA("C:\\logs\\folder.log"), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(LogPurgeOldFiles(7, "C:\\empty"), -1);
}
