/*
 * Runs WriteDailyLog inside a throwaway working folder and reads back the file named after today's
 * date under logs. The current folder belongs to the whole process, so TearDown returns to the
 * previous one before the tree is deleted.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "DailyLog.h"
#include "StartupTexts.h"

namespace {

class CurrentFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/dailylog-XXXXXX";
    root_ = mkdtemp(pattern);
    char cwd[4096];
    previous_ = getcwd(cwd, sizeof(cwd));
    ASSERT_EQ(chdir(root_.c_str()), 0);
  }
  void TearDown() override {
    (void)chdir(previous_.c_str());
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  // The name follows local time at the moment of the call, in the form 2024-03-05.log, so it must
  // be asked for on the same day as the write.
  std::string TodaysFile() {
    std::time_t now = std::time(nullptr);
    std::tm local;
    localtime_r(&now, &local);
    char name[64];
    std::strftime(name, sizeof(name), "%Y-%m-%d.log", &local);
    return root_ + "/logs/" + name;
  }
  std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string root_, previous_;
};

}  // namespace

TEST_F(CurrentFolder, AppendsLinesOfOneDayToOneFileCreatingTheFolder) {
  WriteDailyLog(kLogCategoryInfo, std::string("张敏") + kLogNameSeparator + "1001" + kLogLoginSuffix);
  WriteDailyLog(kLogCategoryWarning, "second");
  std::string text = Read(TodaysFile());
  size_t first = text.find("] 张敏/1001 登录系统\n");
  size_t second = text.find(std::string(" [") + kLogCategoryWarning + "] second\n");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
  // Each line starts with its time stamp: "YYYY-MM-DD HH:MM:SS [".
  EXPECT_EQ(text.substr(19, 2), " [");
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(CurrentFolder, AFolderThatCannotBeMadeWritesNothingAndSaysNothing) {
  // A regular file takes the name logs, so no folder can be made there; its unchanged content
  // shows that the line was not written into it.
  std::ofstream(root_ + "/logs") << "a file in the folder's place";
  WriteDailyLog(kLogCategoryInfo, "lost");
  EXPECT_EQ(Read(root_ + "/logs"), "a file in the folder's place");
}
