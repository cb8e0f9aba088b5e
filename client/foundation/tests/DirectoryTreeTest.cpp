/*
 * Creates folders through Windows-style paths that map onto a temporary POSIX folder, then checks
 * with stat what exists on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "HttpTransport.h"
#include "support/ReplyWindow.h"

namespace {

bool IsFolder(const std::string& posixPath) {
  struct stat info;
  return stat(posixPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

TEST(MakeDirectoryTree, CreatesEveryMissingFolder) {
  TempFolder temp;
  struct {
    const char* folder;  // under the temporary folder
    const char* expected;
  } cases[] = {
      {"\\a\\b\\c", "/a/b/c"},
      {"\\trailing\\x\\", "/trailing/x"},
      {"\\a\\b\\c\\d", "/a/b/c/d"},  // parents exist already
      {"", ""},                       // the folder itself exists
  };
  // The order matters: the last nested case expects the parents that the first one made.
  for (const auto& c : cases) {
    MakeDirectoryTree(CString(temp.Windows() + c.folder));
    EXPECT_TRUE(IsFolder(temp.Posix() + c.expected)) << c.folder;
  }
}

// For most of these paths, returning at all is the check, since there is no parent left to climb
// to. "single" is relative, so the test moves into the temporary folder first and goes back at the
// end.
TEST(MakeDirectoryTree, EndsForPathsWithoutAParentToCreate) {
  TempFolder temp;
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(temp.Posix().c_str()), 0);
  for (const char* folder : {"", "\\", "C:", "C:\\", "Z:", "Z:\\", "single"}) {
    MakeDirectoryTree(CString(folder));
  }
  EXPECT_TRUE(IsFolder(temp.Posix() + "/single"));
  ASSERT_EQ(chdir(saved), 0);
}

TEST(MakeParentDirectory, CreatesTheFolderOfAFileWhicheverSeparator) {
  TempFolder temp;
  // The last component is a file name and must not become a folder itself.
  MakeParentDirectory(temp.Windows() + "/update/bin\\lib/Quintara.dll");
  EXPECT_TRUE(IsFolder(temp.Posix() + "/update/bin/lib"));
  EXPECT_FALSE(IsFolder(temp.Posix() + "/update/bin/lib/Quintara.dll"));
  MakeParentDirectory("bare-file-name.txt");
}

TEST(MakeDirectoryTree, StopsAtAFileInTheWay) {
  TempFolder temp;
  std::ofstream(temp.Posix() + "/file") << "x";
  // A regular file cannot hold folders, so nothing below it may appear.
  MakeDirectoryTree(CString(temp.Windows() + "\\file\\sub\\deeper"));
  EXPECT_FALSE(IsFolder(temp.Posix() + "/file/sub"));
}

}  // namespace
