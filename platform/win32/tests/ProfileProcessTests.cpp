/*
 * Checks profile files, the system folders, starting of programs, shell file operations and
 * message boxes on a temporary drive C. Programs are played by small shell scripts that write what
 * they were given to a file, which the test then reads back. Results are compared byte for byte
 * where the layer writes a file, so line ends and the order of entries are part of what is tested.
 * The fixture's folder settings are global to the process and are set anew for each test.
 */
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "io.h"
#include "shellapi.h"
#include "shlwapi.h"
#include "windows.h"
#include "winlayer/SystemFolders.h"

namespace {

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  struct stat info;
  // lstat looks at a link itself, so a link counts as existing even when its target does not.
  return lstat(path.c_str(), &info) == 0;
}

// A temporary drive C with its own Windows and system folders.
class LayerFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/win32-profile-XXXXXX";
    root_ = mkdtemp(pattern);
    winlayer::SetDriveRoot('C', root_);
    // Only the paths are set here; the folders themselves are not created by the fixture.
    winlayer::SetWindowsFolder(root_ + "/win");
    winlayer::SetSystemFolder(root_ + "/win/sys");
  }
  void TearDown() override {
    // These settings outlive the fixture object, so they are changed before the tree they point
    // into is removed.
    winlayer::SetWindowsFolder("");
    winlayer::SetSystemFolder("");
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  // Writes an executable shell script that plays a Windows program and returns its POSIX path. The
  // name may contain a subfolder, but that folder must exist already, since opening the file does
  // not create it.
  std::string Script(const std::string& name, const std::string& body) {
    std::string path = root_ + "/" + name;
    WriteText(path, "#!/bin/sh\n" + body + "\n");
    chmod(path.c_str(), 0755);
    return path;
  }
  // The default fallback is a text that no test stores, so an absent value can be told from a
  // stored one. Results are limited to 63 characters and the NUL.
  std::string Value(const char* section, const char* key, const char* file, const char* fallback = "?") {
    char buffer[64];
    GetPrivateProfileStringA(section, key, fallback, buffer, sizeof(buffer), file);
    return buffer;
  }
  std::string root_;
};

TEST_F(LayerFolders, SystemFoldersAreConfiguredWindowsPaths) {
  char buffer[MAX_PATH];
  UINT n = GetWindowsDirectoryA(buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), "C:\\win");
  // On success the count leaves the NUL out: C:\win has 6 characters. When the buffer is too
  // small, as below, the count includes it.
  EXPECT_EQ(n, 6u);
  GetSystemDirectoryA(buffer, sizeof(buffer));
  EXPECT_EQ(std::string(buffer), "C:\\win\\sys");
  EXPECT_TRUE(Exists(root_ + "/win/sys"));
  char tiny[4];
  EXPECT_EQ(GetSystemDirectoryA(tiny, sizeof(tiny)), 11u);  // the size needed, NUL included
}

TEST_F(LayerFolders, SystemFolderLinksTheLayersPrograms) {
  mkdir((root_ + "/programs").c_str(), 0755);
  std::string program = root_ + "/programs/regsvr32";
  WriteText(program, "#!/bin/sh\nexit 0\n");
  chmod(program.c_str(), 0755);
  WriteText(root_ + "/programs/notes.txt", "not a program");
  // Has to be set before the new system folder is set and asked for, because the links are made in
  // the course of those calls.
  setenv("WINLAYER_PROGRAMS", (root_ + "/programs").c_str(), 1);
  winlayer::SetSystemFolder(root_ + "/sys2");
  char buffer[MAX_PATH];
  GetSystemDirectoryA(buffer, sizeof(buffer));
  unsetenv("WINLAYER_PROGRAMS");
  char target[4096] = {};
  ASSERT_GT(readlink((root_ + "/sys2/regsvr32.exe").c_str(), target, sizeof(target) - 1), 0);
  EXPECT_EQ(std::string(target), program);
  // notes.txt was written without an execute bit, so it does not count as a program.
  EXPECT_FALSE(Exists(root_ + "/sys2/notes.txt.exe"));
}

TEST_F(LayerFolders, PrivateProfileReadsWhatWasWritten) {
  const char* file = "C:\\settings.ini";
  // The settings file does not exist yet, which reads like a missing key and yields the fallback.
  EXPECT_EQ(Value("Print", "Mode", file, "none  "), "none");  // trailing blanks of a default go
  ASSERT_TRUE(WritePrivateProfileStringA("Print", "Mode", "2", file));
  // The quotes are stored in the file as given and taken off when the value is read, so the blank
  // inside the value survives.
  ASSERT_TRUE(WritePrivateProfileStringA("Print", "Device", "\"LPT 1\"", file));
  ASSERT_TRUE(WritePrivateProfileStringA("Other", "Mode", "9", file));
  ASSERT_TRUE(WritePrivateProfileStringA("print", "MODE", "3", file));  // names ignore case
  struct Case {
    const char* section;
    const char* key;
    std::string expected;
  } cases[] = {
      {"Print", "Mode", "3"}, {"PRINT", "mode", "3"}, {"Print", "Device", "LPT 1"},
      {"Other", "Mode", "9"}, {"Print", "Missing", "?"}, {"Missing", "Mode", "?"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.section, c.key, file), c.expected) << c.section << "/" << c.key;
  EXPECT_EQ(GetPrivateProfileIntA("Print", "Mode", -1, file), 3u);
  // The last write replaced the value where it stood and kept the first spelling of section and
  // key, so 2 became 3 under Print and Mode. Lines end in CRLF.
  EXPECT_EQ(ReadText(root_ + "/settings.ini"), "[Print]\r\nMode=3\r\nDevice=\"LPT 1\"\r\n[Other]\r\nMode=9\r\n");
}

TEST_F(LayerFolders, PrivateProfileDeletesKeysAndSections) {
  const char* file = "C:\\s.ini";
  WriteText(root_ + "/s.ini", "; comment\n[A]\nx=1\ny=2\n\n[B]\nz=3\n");
  // A null value deletes one key; a null key, as two lines further down, deletes the whole section
  // with its heading.
  ASSERT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, file));
  ASSERT_TRUE(WritePrivateProfileStringA("A", "w", "0", file));
  ASSERT_TRUE(WritePrivateProfileStringA("B", nullptr, nullptr, file));
  // The new key w goes after the last key of its section and before the blank line. The comment
  // stays, and the LF line ends of the input have become CRLF.
  EXPECT_EQ(ReadText(root_ + "/s.ini"), "; comment\r\n[A]\r\ny=2\r\nw=0\r\n\r\n");
}

TEST_F(LayerFolders, PrivateProfileListsSectionsAndKeys) {
  WriteText(root_ + "/l.ini", "[One]\na=1\nb=2\n[Two]\n");
  char buffer[64];
  DWORD n = GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof(buffer), "C:\\l.ini");
  // The list is a run of NUL-terminated names closed by one more NUL, which the count leaves out.
  // One and Two take 4 bytes each, so n is 8 and n + 1 takes in the closing NUL.
  EXPECT_EQ(std::string(buffer, n + 1), std::string("One\0Two\0\0", 9));
  n = GetPrivateProfileStringA("One", nullptr, "", buffer, sizeof(buffer), "C:\\l.ini");
  EXPECT_EQ(std::string(buffer, n + 1), std::string("a\0b\0\0", 5));
  char small[4];
  // Two bytes hold one character and the NUL, so the value just fits and the count is 1.
  EXPECT_EQ(GetPrivateProfileStringA("One", "a", "", small, 2, "C:\\l.ini"), 1u);
  EXPECT_EQ(std::string(small), "1");
}

TEST_F(LayerFolders, ProfileIntegersParseLikeTheOriginal) {
  // Leading blanks are skipped, reading stops at the first character that is no digit, and 0x
  // starts a hexadecimal number. A value that is present but not a number, such as abc, gives 0
  // and not the default of 99.
  struct Case {
    const char* text;
    UINT expected;
  } cases[] = {{"42", 42}, {" 7 apples", 7}, {"0x1F", 31}, {"abc", 0}, {"-3", static_cast<UINT>(-3)}, {"", 0}};
  for (const auto& c : cases) {
    WritePrivateProfileStringA("N", "v", c.text, "C:\\n.ini");
    EXPECT_EQ(GetPrivateProfileIntA("N", "v", 99, "C:\\n.ini"), c.expected) << c.text;
  }
  EXPECT_EQ(GetPrivateProfileIntA("N", "absent", 99, "C:\\n.ini"), 99u);
}

TEST_F(LayerFolders, WinIniAndBareNamesLiveInTheWindowsFolder) {
  EXPECT_EQ(GetProfileIntA("QNTXR", "Latticor", 0), 0u);
  ASSERT_TRUE(WriteProfileStringA("QNTXR", "Latticor", "1"));
  EXPECT_EQ(GetProfileIntA("QNTXR", "latticor", 0), 1u);
  EXPECT_EQ(ReadText(root_ + "/win/win.ini"), "[QNTXR]\r\nLatticor=1\r\n");
  // A file name without a folder is looked up in the Windows folder, not in the current one.
  ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "bare.ini"));
  EXPECT_TRUE(Exists(root_ + "/win/bare.ini"));
}

TEST(CommandLine, SplitsByTheOriginalRules) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  } cases[] = {
      {"regsvr32 /s \"C:\\a b\\x.ocx\"", {"regsvr32", "/s", "C:\\a b\\x.ocx"}},
      {"\"C:\\Program Files\\p.exe\" a", {"C:\\Program Files\\p.exe", "a"}},
      {"p a\\\\\"b c\" d", {"p", "a\\b c", "d"}},
      {"p \\\"x\\\"  ", {"p", "\"x\""}},
      {"p C:\\dir\\ e", {"p", "C:\\dir\\", "e"}},
      {"  ", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(winlayer::SplitCommandLine(c.line), c.words) << c.line;
}

TEST_F(LayerFolders, CreateProcessRunsAProgramAndReportsItsExitCode) {
  // The script reports its first two words, its working folder and the show command, and writes
  // them to the file named by the third word.
  std::string script = Script("child.sh", "echo \"$1|$2|$(pwd)|$WINLAYER_SHOW_COMMAND\" > \"$3\"\nexit 7");
  mkdir((root_ + "/work").c_str(), 0755);
  // The output path stays in POSIX form because the shell opens it itself, without the layer's
  // path mapping.
  std::string line = "\"" + winlayer::ToWindowsPath(script) + "\" one \"two words\" " + root_ + "/out.txt";
  STARTUPINFOA startup{};
  startup.cb = sizeof(startup);
  // wShowWindow counts only with this flag. SW_SHOWMAXIMIZED is 3, the last field of the expected
  // output.
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWMAXIMIZED;
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, "C:\\work", &startup, &info));
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 7u);
  EXPECT_EQ(ReadText(root_ + "/out.txt"), "one|two words|" + root_ + "/work|3\n");
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

TEST_F(LayerFolders, WaitsTimeOutOnARunningProcessUntilItIsTerminated) {
  // exec puts sleep in the place of the shell, so that terminating the process ends sleep itself
  // and leaves no child running on.
  std::string script = Script("sleeper.sh", "exec sleep 30");
  std::string line = "\"" + script + "\"";
  STARTUPINFOA startup{};
  PROCESS_INFORMATION info{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 50), WAIT_TIMEOUT);
  DWORD code = 0;
  GetExitCodeProcess(info.hProcess, &code);
  // A running process reports STILL_ACTIVE as its exit code, so only the wait can tell for sure
  // that it has ended.
  EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_TRUE(TerminateProcess(info.hProcess, 5));
  ASSERT_EQ(WaitForSingleObject(info.hProcess, 10000), WAIT_OBJECT_0);
  GetExitCodeProcess(info.hProcess, &code);
  EXPECT_EQ(code, 5u);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}

TEST_F(LayerFolders, WinExecFindsProgramsInTheSystemFolderAndReportsMissingOnes) {
  char sys[MAX_PATH];
  // Asking for the system folder makes sure it exists before the script is written into it; the
  // path itself is not used.
  GetSystemDirectoryA(sys, sizeof(sys));
  Script("win/sys/tool.exe", "echo \"$@\" > \"" + root_ + "/tool.txt\"");
  // WinExec reports success as a value above 31 and an error code otherwise.
  EXPECT_GT(WinExec("tool /s \"C:\\x y.ocx\"", SW_HIDE), 31u);  // ".exe" is added to a bare name
  // WinExec gives back no handle to wait on, so the output file is polled, 500 times 10 ms or
  // about five seconds at most.
  for (int i = 0; i < 500 && ReadText(root_ + "/tool.txt").empty(); ++i) Sleep(10);
  EXPECT_EQ(ReadText(root_ + "/tool.txt"), "/s C:\\x y.ocx\n");
  EXPECT_EQ(WinExec("no-such-program-here", SW_HIDE), static_cast<UINT>(ERROR_FILE_NOT_FOUND));
  WriteText(root_ + "/plain.txt", "x");
  // The file exists but is no program, which is told apart from a file that was not found.
  EXPECT_EQ(WinExec("C:\\plain.txt", SW_HIDE), static_cast<UINT>(ERROR_BAD_FORMAT));
}

TEST_F(LayerFolders, AProgramWrittenWithoutItsExecuteBitStillStarts) {
  // As a download or a copy leaves it: content of a program, no execute bit.
  WriteText(root_ + "/fresh.exe", "#!/bin/sh\necho ran > \"" + root_ + "/fresh.txt\"\n");
  chmod((root_ + "/fresh.exe").c_str(), 0644);
  EXPECT_GT(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\fresh.exe", "", "", SW_SHOW)), 32);
  for (int i = 0; i < 500 && ReadText(root_ + "/fresh.txt").empty(); ++i) Sleep(10);
  EXPECT_EQ(ReadText(root_ + "/fresh.txt"), "ran\n");
  struct stat info;
  ASSERT_EQ(stat((root_ + "/fresh.exe").c_str(), &info), 0);
  // Starting the file also changed its mode on disk, from 0644 to 0755.
  EXPECT_EQ(info.st_mode & 0777, 0755u);
}

TEST_F(LayerFolders, ShellExecuteOpensProgramsOnly) {
  std::string script = Script("app.exe", "echo \"$#:$1:$WINLAYER_SHOW_COMMAND\" > \"" + root_ + "/app.txt\"");
  std::string file = winlayer::ToWindowsPath(script);
  auto result = reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", file.c_str(), "", "", SW_SHOWMAXIMIZED));
  EXPECT_GT(result, 32);
  for (int i = 0; i < 500 && ReadText(root_ + "/app.txt").empty(); ++i) Sleep(10);
  EXPECT_EQ(ReadText(root_ + "/app.txt"), "0::3\n");  // no parameters at all, shown maximised
  WriteText(root_ + "/doc.txt", "x");
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\doc.txt", "", "", SW_SHOW)), SE_ERR_NOASSOC);
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "open", "C:\\none.exe", "", "", SW_SHOW)), SE_ERR_FNF);
  // This is the same program that opened above; only the verb differs, so it is the verb that is
  // refused.
  EXPECT_EQ(reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, "print", file.c_str(), "", "", SW_SHOW)), SE_ERR_NOASSOC);
}

TEST_F(LayerFolders, DeleteOperationRemovesTreesWithoutFollowingLinks) {
  std::string outside = root_ + "/keep";
  mkdir(outside.c_str(), 0755);
  WriteText(outside + "/precious.txt", "x");
  std::string tree = root_ + "/temp";
  mkdir(tree.c_str(), 0755);
  mkdir((tree + "/ieClient").c_str(), 0755);
  WriteText(tree + "/ieClient/a.ocx", "a");
  WriteText(tree + "/FileInfo.xml", "m");
  // The link sits inside the tree and points out of it. Deleting has to remove the link itself;
  // following it would destroy precious.txt.
  symlink(outside.c_str(), (tree + "/link").c_str());
  char from[] = "C:\\temp\0";
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from;
  op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT;
  EXPECT_EQ(SHFileOperationA(&op), 0);
  EXPECT_FALSE(Exists(tree));
  EXPECT_TRUE(Exists(outside + "/precious.txt"));
  EXPECT_NE(SHFileOperationA(&op), 0);  // nothing left to delete
  op.wFunc = FO_COPY;
  EXPECT_NE(SHFileOperationA(&op), 0);
}

TEST_F(LayerFolders, DeleteOperationTakesWildcardsAndLists) {
  WriteText(root_ + "/a.tmp", "");
  WriteText(root_ + "/b.tmp", "");
  WriteText(root_ + "/c.txt", "");
  WriteText(root_ + "/d.txt", "");
  // pFrom is a list of NUL-terminated names ended by an empty one. The written \0 closes the last
  // name and the literal's own NUL ends the list.
  char from[] = "C:\\*.tmp\0C:\\d.txt\0";
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_DELETE;
  op.pFrom = from;
  EXPECT_EQ(SHFileOperationA(&op), 0);
  EXPECT_FALSE(Exists(root_ + "/a.tmp"));
  EXPECT_FALSE(Exists(root_ + "/b.tmp"));
  EXPECT_FALSE(Exists(root_ + "/d.txt"));
  EXPECT_TRUE(Exists(root_ + "/c.txt"));
}

TEST_F(LayerFolders, AccessAndPathExistence) {
  WriteText(root_ + "/there.txt", "");
  EXPECT_EQ(_access("C:\\there.txt", 0), 0);
  EXPECT_EQ(_access("C:\\THERE.TXT", 0), 0);
  EXPECT_EQ(_access("C:\\gone.txt", 0), -1);
  EXPECT_TRUE(PathFileExistsA("C:\\there.txt"));
  EXPECT_FALSE(PathFileExistsA("C:\\gone.txt"));
}

}  // namespace

#include "winlayer/Hooks.h"

namespace {

TEST_F(LayerFolders, BoxesWithoutAHookAreJournalledWhenAsked) {
  std::string journal = root_ + "/boxes.txt";
  setenv("WINLAYER_MESSAGE_LOG", journal.c_str(), 1);
  // With no hook set, no one has to answer: the call returns at once with OK, or with Yes for a
  // Yes/No box.
  EXPECT_EQ(MessageBoxA(nullptr, "第一行\n第二行", "提示", MB_OK | MB_ICONINFORMATION), IDOK);
  EXPECT_EQ(MessageBoxA(nullptr, "again", "Caption", MB_YESNO), IDYES);
  unsetenv("WINLAYER_MESSAGE_LOG");
  MessageBoxA(nullptr, "not journalled", "x", MB_OK);
  // Each box takes one line, with a tab between caption and text. The line break inside the first
  // text becomes a blank to keep it so.
  EXPECT_EQ(ReadText(journal), "提示\t第一行 第二行\nCaption\tagain\n");
}

}  // namespace
