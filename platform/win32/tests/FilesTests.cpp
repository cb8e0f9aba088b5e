/*
 * Exercises the Win32 file calls on real files in a temporary folder. A fixture maps drive C to
 * that folder, so a test can act through a Windows path and check the result through the POSIX
 * path, or the other way round. The drive root, the program file override and the environment
 * variables are state of the whole process, so tests that change the latter two set them back
 * themselves. The remaining tests cover what a module reports as its own path and how the system
 * folder is filled.
 */
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

#include "PathMap.h"
#include "windows.h"
#include "winlayer/SystemFolders.h"

namespace {

class TempFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/win32-files-XXXXXX";
    root_ = mkdtemp(pattern);
    winlayer::SetDriveRoot('C', root_);
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string root_;
};

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

TEST_F(TempFolder, MapsWindowsPathsInOnePlace) {
  // The rows cover a lower-case drive letter, a drive root that loses its trailing slash, Z as the
  // whole POSIX tree, a relative path, a path that is POSIX already and a doubled backslash that
  // collapses to one slash.
  struct Case {
    std::string windows;
    std::string posix;
  } cases[] = {
      {"C:\\Program\\ieClient\\qnSetPrint.ini", root_ + "/Program/ieClient/qnSetPrint.ini"},
      {"c:\\", root_},
      {"Z:\\usr\\lib", "/usr/lib"},
      {"temp\\FileInfo.xml", "temp/FileInfo.xml"},
      {"/already/posix", "/already/posix"},
      {"C:\\a\\\\b", root_ + "/a/b"},
  };
  for (const auto& c : cases) EXPECT_EQ(winlayer::MapPath(c.windows), c.posix) << c.windows;
  // Going back, a path below the root of C gets that drive, and a path outside it falls to Z.
  EXPECT_EQ(winlayer::ToWindowsPath(root_ + "/x/y.txt"), "C:\\x\\y.txt");
  EXPECT_EQ(winlayer::ToWindowsPath("/usr/lib"), "Z:\\usr\\lib");
}

TEST_F(TempFolder, FindsExistingNamesWithoutRegardToCase) {
  CreateDirectoryA("C:\\Install", nullptr);
  WriteText(root_ + "/Install/FileInfo.xml", "x");
  // The answer carries the spelling found on disk, not the one asked for: install becomes Install
  // and fileinfo.XML becomes FileInfo.xml.
  EXPECT_EQ(winlayer::MapPath("C:\\install\\fileinfo.XML"), root_ + "/Install/FileInfo.xml");
  // A name that exists in no case is kept as given, below the resolved folder.
  EXPECT_EQ(winlayer::MapPath("C:\\INSTALL\\New.txt"), root_ + "/Install/New.txt");
}

TEST_F(TempFolder, CreatesCopiesMovesAndDeletes) {
  EXPECT_EQ(GetFileAttributesA("C:\\missing"), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(CreateDirectoryA("C:\\dir", nullptr));
  EXPECT_FALSE(CreateDirectoryA("C:\\dir", nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_EQ(GetFileAttributesA("C:\\dir") & FILE_ATTRIBUTE_DIRECTORY, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));

  WriteText(root_ + "/dir/a.txt", "first");
  EXPECT_TRUE(CopyFileA("C:\\dir\\a.txt", "C:\\dir\\b.txt", TRUE));
  EXPECT_EQ(ReadText(root_ + "/dir/b.txt"), "first");
  // The source changes between the copies, so that a refused copy can be told from one that wrote
  // the same text again.
  WriteText(root_ + "/dir/a.txt", "second");
  EXPECT_FALSE(CopyFileA("C:\\dir\\a.txt", "C:\\dir\\b.txt", TRUE));
  EXPECT_EQ(ReadText(root_ + "/dir/b.txt"), "first");
  EXPECT_TRUE(CopyFileA("C:\\dir\\a.txt", "C:\\dir\\b.txt", FALSE));
  EXPECT_EQ(ReadText(root_ + "/dir/b.txt"), "second");
  EXPECT_FALSE(CopyFileA("C:\\dir\\none.txt", "C:\\dir\\c.txt", FALSE));
  // A copy whose source is missing must not leave an empty target behind.
  EXPECT_EQ(GetFileAttributesA("C:\\dir\\c.txt"), INVALID_FILE_ATTRIBUTES);

  // The move leaves a.txt as the folder's one file. Deleting it then empties the folder, which
  // RemoveDirectoryA needs at the end.
  EXPECT_TRUE(MoveFileExA("C:\\dir\\b.txt", "C:\\dir\\a.txt", MOVEFILE_REPLACE_EXISTING));
  EXPECT_TRUE(DeleteFileA("C:\\dir\\a.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\dir\\a.txt"));
  EXPECT_FALSE(DeleteFileA("C:\\dir"));
  EXPECT_TRUE(RemoveDirectoryA("C:\\dir"));
}

TEST_F(TempFolder, FindFilesByPatternWithoutRegardToCase) {
  CreateDirectoryA("C:\\log", nullptr);
  for (const char* name : {"2026-12-01.LOG", "2026-12-02.log", "notes.txt"}) WriteText(root_ + "/log/" + name, "x");
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA("C:\\log\\*.log", &data);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  // FindFirstFileA has already delivered one match, so the count starts at 1 and the loop adds the
  // second.
  int count = 1;
  while (FindNextFileA(find, &data)) ++count;
  // Read before FindClose, since a later call may change the last error.
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
  FindClose(find);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(FindFirstFileA("C:\\log\\*.xml", &data), INVALID_HANDLE_VALUE);
}

TEST(ModulePath, ReportsTheProgramInWindowsForm) {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  ASSERT_GT(n, 0u);
  std::string text(path, n);
  // find gives the first occurrence, so this holds only when the path ends in the 16-character
  // program name and does not contain it earlier.
  EXPECT_EQ(text.find("win32_core_tests"), text.size() - std::string("win32_core_tests").size());
  EXPECT_NE(text.find('\\'), std::string::npos);
  EXPECT_EQ(GetFileAttributesA(path) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

// A built-in system library is no loaded file: it is named as the system folder's file.
TEST_F(TempFolder, ReportsABuiltInLibraryInTheSystemFolder) {
  setenv("WINLAYER_SYSTEM_DIR", (root_ + "/Windows/system32").c_str(), 1);
  HMODULE user32 = LoadLibraryA("USER32.DLL");
  ASSERT_TRUE(user32);
  char path[MAX_PATH] = {};
  DWORD n = GetModuleFileNameA(user32, path, MAX_PATH);
  // The file name keeps the spelling passed to LoadLibraryA, and the folder need not exist for the
  // path to be reported.
  EXPECT_EQ(std::string(path, n), "C:\\Windows\\system32\\USER32.DLL");
  EXPECT_TRUE(FreeLibrary(user32));
  unsetenv("WINLAYER_SYSTEM_DIR");
}

// The system folder links the layer's programs in, but a file there that is no link is not
// the layer's to replace.
TEST_F(TempFolder, SystemFolderLinksProgramsAndLeavesOtherFilesAlone) {
  std::system(("mkdir -p '" + root_ + "/programs' '" + root_ + "/system32'").c_str());
  WriteText(root_ + "/programs/tool", "#!/bin/sh\n");
  WriteText(root_ + "/programs/other", "#!/bin/sh\n");
  std::system(("chmod 755 '" + root_ + "/programs/tool' '" + root_ + "/programs/other'").c_str());
  // This takes the name that a link to programs/tool would need, while other.exe stays free.
  WriteText(root_ + "/system32/tool.exe", "a program of its own");
  setenv("WINLAYER_PROGRAMS", (root_ + "/programs").c_str(), 1);
  setenv("WINLAYER_SYSTEM_DIR", (root_ + "/system32").c_str(), 1);
  // Called for its effect of making the links; it reads both variables, so they have to be set by
  // now.
  winlayer::SystemFolder();
  unsetenv("WINLAYER_SYSTEM_DIR");
  unsetenv("WINLAYER_PROGRAMS");
  EXPECT_EQ(ReadText(root_ + "/system32/tool.exe"), "a program of its own");
  char target[4096] = {};
  // readlink adds no NUL and returns -1 on failure; the check on n turns a failure into an empty
  // string that does not match.
  ssize_t n = readlink((root_ + "/system32/other.exe").c_str(), target, sizeof(target) - 1);
  EXPECT_EQ(std::string(target, n > 0 ? static_cast<size_t>(n) : 0), root_ + "/programs/other");
}

TEST_F(TempFolder, ReportsAnOverriddenProgramFileUntilRestored) {
  // The file is never created, so the override is reported without a look at the disk.
  winlayer::SetProgramFileOverride(root_ + "/Install/Quintara.exe");
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  EXPECT_EQ(std::string(path, n), "C:\\Install\\Quintara.exe");
  winlayer::SetProgramFileOverride("");
  n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  EXPECT_NE(std::string(path, n).find("win32_core_tests"), std::string::npos);
}
