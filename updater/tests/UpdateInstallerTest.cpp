#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "InstallFolder.h"
#include "UpdateInstaller.h"
#include "objbase.h"
#include "windows.h"

namespace {

// The operator log a program writes with folder as its current folder, today.
std::string DailyLogFile(const std::string& folder) {
  // The day is taken in local time at each call, so the result names the writer's file only while
  // both run on the same local day. The pattern starts with a slash, so folder must come without a
  // trailing one.
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof(name), "/logs/%Y-%m-%d.log", &local);
  return folder + name;
}

// GoogleTest builds a new fixture object for each test, so folder_ exists before SetUp initialises
// COM and is destroyed only after TearDown has released it.
class Installer : public ::testing::Test {
 protected:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
  // Keeps the list's order and duplicates, so comparing the result with a vector checks those as
  // well as the names.
  std::vector<std::string> Locals(const std::list<ManifestRecord>& list) {
    std::vector<std::string> locals;
    for (const auto& entry : list) locals.push_back(entry.local);
    return locals;
  }
  // The regsvr32 scripts append one line per run here; tests take an empty string to mean that no
  // script wrote anything.
  std::string Log() { return folder_.Get(folder_.root + "/regsvr32.log"); }
  InstallFolder folder_;
};

TEST_F(Installer, ModuleDirIsTheProgramFolderWithABackslash) { EXPECT_EQ(GetModuleDir(), "C:\\app\\"); }

TEST_F(Installer, ComparesVersionsAsNumbersAndTakesNewEntries) {
  // Entry takes name, version and size. Compared as text, "9" would beat "10" and a.dll would
  // wrongly be listed. d.dll has version 5 on both sides, and equal versions are not an update.
  // gone.dll exists only in the installed manifest and is not reported either.
  folder_.Put("FileInfo.xml", InstallFolder::Manifest(
                                  InstallFolder::Entry("a.dll", "10", 1) + InstallFolder::Entry("b.dll", "3", 1) +
                                  InstallFolder::Entry("c.dll", "abc", 1) + InstallFolder::Entry("d.dll", "5", 1) +
                                  InstallFolder::Entry("gone.dll", "1", 1)));
  folder_.Put("temp/FileInfo.xml", InstallFolder::Manifest(
                                       InstallFolder::Entry("a.dll", "9", 1) + InstallFolder::Entry("b.dll", "4", 1) +
                                       InstallFolder::Entry("c.dll", "1", 1) + InstallFolder::Entry("d.dll", "5", 1) +
                                       InstallFolder::Entry("new.dll", "0", 1)));
  std::list<ManifestRecord> list;
  CompareManifests(&list, "C:\\app\\FileInfo.xml", "C:\\app\\temp\\FileInfo.xml");
  // 10 > 9 numerically; "abc" counts as 0; an entry the installed manifest lacks is new even at 0.
  EXPECT_EQ(Locals(list), (std::vector<std::string>{"b.dll", "c.dll", "new.dll"}));
}

TEST_F(Installer, CopiesTheWholeTreeCreatingFolders) {
  // The manifest is placed without a signature and is still expected to be copied, unlike the
  // other files of the pending folder.
  folder_.Put("temp/FileInfo.xml", "m");
  folder_.PutSigned("temp/images/skin/top.png", "png");
  folder_.PutSigned("temp/ieClient/Tokenix.ocx", InstallFolder::Image("token"));
  // This file is unsigned, so descending into the hidden folder would not only copy it but also
  // make CopyTree return false.
  folder_.Put("temp/.hidden/skip.txt", "x");
  // Only the control has an entry. top.png has none and is copied all the same: the list supplies
  // expected sizes, not the set of files to copy.
  std::list<ManifestRecord> list = {
      {"ieClient\\Tokenix.ocx", "", "2", std::to_string(InstallFolder::Image("token").size())}};
  EXPECT_TRUE(CopyTree(folder_.dir, "C:\\app\\temp\\", list));
  EXPECT_EQ(folder_.App("FileInfo.xml"), "m");
  EXPECT_EQ(folder_.App("images/skin/top.png"), "png");
  EXPECT_EQ(folder_.App("ieClient/Tokenix.ocx"), InstallFolder::Image("token"));
  EXPECT_TRUE(folder_.Exists(folder_.app + "/ieClient/Tokenix.ocx.sig"));
  EXPECT_FALSE(folder_.Exists(folder_.app + "/.hidden"));
}

TEST_F(Installer, SizeChecksUseTheEntryOfThatVeryFile) {
  folder_.PutSigned("temp/Quintara.txt", "12345");          // 5 bytes
  folder_.PutSigned("temp/ieClient/Quintara.txt", "1234567");  // 7 bytes
  // Entries for other files whose local merely contains the name must not be compared.
  std::list<ManifestRecord> list = {{"Quintara.txt", "", "1", "5"},
                                    {"ieClient\\Quintara.txt", "", "1", "7"},
                                    {"old\\Quintara.txt", "", "1", "99"}};
  EXPECT_TRUE(CopyTree(folder_.dir, "C:\\app\\temp\\", list));
  // The file still has 5 bytes and nothing else changes, so the entry's 6 alone turns success into
  // failure. The second call also relies on the first having left the pending files in place.
  list.front().filesize = "6";
  EXPECT_FALSE(CopyTree(folder_.dir, "C:\\app\\temp\\", list));
}

TEST_F(Installer, AFailureInsideASubfolderFailsTheUpdate) {
  folder_.Put("temp/ieClient/Quadmark.ocx", InstallFolder::Image("wrong size"));
  folder_.Put("temp/zz.txt", "after");
  std::list<ManifestRecord> list = {{"ieClient\\Quadmark.ocx", "", "1", "3"}};
  EXPECT_FALSE(CopyTree(folder_.dir, "C:\\app\\temp\\", list));
}

// Every file of the pending folder is the publisher's, and a program by name is a program.
TEST_F(Installer, EveryFileNeedsAValidSignatureAndProgramsMustBePrograms) {
  // The copies field is the expected value for two things: CopyTree's return value and whether the
  // file is present in the install folder afterwards.
  struct Case {
    const char* name;
    bool signedByPublisher;
    bool image;
    bool copies;
  } cases[] = {
      {"signed.dll", true, true, true},
      {"unsigned.dll", false, true, false},
      {"readme.txt", true, false, true},
      {"unsigned.txt", false, false, false},
      {"publisher.pem", false, false, false},
      {"Tixaro.exe", true, false, false},  // signed, but a text where the launcher goes
  };
  // One file is pending at a time, so the return value can be attributed to it.
  for (const auto& c : cases) {
    // The text variant starts as a shell script, so being runnable on the host is not enough for a
    // name ending in .exe; readme.txt with the same kind of content is accepted.
    std::string content = c.image ? InstallFolder::Image(c.name) : std::string("#!/bin/sh\n") + c.name;
    if (c.signedByPublisher) folder_.PutSigned(std::string("temp/") + c.name, content);
    else folder_.Put(std::string("temp/") + c.name, content);
    EXPECT_EQ(CopyTree(folder_.dir, "C:\\app\\temp\\", {}), c.copies) << c.name;
    EXPECT_EQ(folder_.Exists(folder_.app + "/" + c.name), c.copies) << c.name;
    // A rejected file left in temp would make the next case fail too, whatever its own file is
    // like.
    DeleteTree("C:\\app\\temp\\");
  }
}

// A copy over an installed file keeps that file's mode, and a program named .exe is runnable
// after the copy even when it arrived without an execute bit.
TEST_F(Installer, CopiedFilesKeepTheInstalledModeAndProgramsStayRunnable) {
  folder_.Put("Tixaro.exe", InstallFolder::Image("v1"));
  chmod((folder_.app + "/Tixaro.exe").c_str(), 0755);
  folder_.Put("ieClient/qnSysInfo.ini", "v1");
  chmod((folder_.app + "/ieClient/qnSysInfo.ini").c_str(), 0600);
  folder_.PutSigned("temp/Tixaro.exe", InstallFolder::Image("v2"));
  folder_.PutSigned("temp/Helper.exe", InstallFolder::Image("new"));
  folder_.PutSigned("temp/ieClient/qnSysInfo.ini", "v2");
  for (const char* file : {"temp/Tixaro.exe", "temp/Helper.exe", "temp/ieClient/qnSysInfo.ini"}) {
    chmod((folder_.app + "/" + file).c_str(), 0644);  // as a download arrives
  }
  ASSERT_TRUE(CopyTree(folder_.dir, "C:\\app\\temp\\", {}));
  // The mask drops the file type bits and keeps the permissions. A missing file yields 0, which
  // matches none of the expected modes.
  auto mode = [&](const char* file) {
    struct stat info;
    return stat((folder_.app + "/" + file).c_str(), &info) == 0 ? info.st_mode & 07777 : 0u;
  };
  EXPECT_EQ(mode("Tixaro.exe"), 0755u);
  EXPECT_EQ(mode("Helper.exe"), 0755u);
  EXPECT_EQ(mode("ieClient/qnSysInfo.ini"), 0600u);
  EXPECT_EQ(folder_.App("Tixaro.exe"), InstallFolder::Image("v2"));
}

TEST_F(Installer, ALauncherThatCannotBeReplacedIsSkippedAnyOtherFileFails) {
  // The path turns the installed Tixaro.exe into a folder with a file in it, which cannot be
  // deleted or overwritten as a file.
  folder_.Put("Tixaro.exe/busy", "");  // a file that cannot be deleted
  folder_.PutSigned("temp/Tixaro.exe", InstallFolder::Image("new launcher"));
  EXPECT_TRUE(CopyTree(folder_.dir, "C:\\app\\temp\\", {}));
  // Clears the pending launcher so that the second copy sees only Quintara.exe. The same obstacle
  // under that name must fail the copy, which shows that the tolerance belongs to the launcher's
  // name.
  DeleteTree("C:\\app\\temp\\");
  folder_.Put("Quintara.exe/busy", "");
  folder_.PutSigned("temp/Quintara.exe", InstallFolder::Image("new client"));
  EXPECT_FALSE(CopyTree(folder_.dir, "C:\\app\\temp\\", {}));
}

// The whole install folder, every file's path and content, for comparing before and after.
std::map<std::string, std::string> TreeOf(const std::string& root) {
  // Keyed by path, so the order in which the directory is walked does not matter. Folders get a
  // marker as content, which makes an added or removed empty folder show up as a difference.
  std::map<std::string, std::string> tree;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    std::ifstream in(entry.path(), std::ios::binary);
    tree[entry.path().string()] = entry.is_directory() ? "<folder>" : std::string(std::istreambuf_iterator<char>(in), {});
  }
  return tree;
}

TEST_F(Installer, MissingPendingFolderCopiesNothing) {
  folder_.Put("FileInfo.xml", InstallFolder::Manifest(InstallFolder::Entry("Quintara.exe", "1", 10)));
  folder_.Put("Quintara.exe", InstallFolder::Image("installed"));
  folder_.Put("ieClient/qnSetPrint.ini", "[Print]\r\n");
  const auto before = TreeOf(folder_.app);
  // A missing source folder counts as success with nothing to do, not as an error.
  EXPECT_TRUE(CopyTree(folder_.dir, "C:\\app\\temp\\", {}));
  EXPECT_EQ(TreeOf(folder_.app), before) << "no file written, none made, none removed";
  EXPECT_FALSE(std::filesystem::exists(folder_.app + "/temp"));
}

TEST_F(Installer, RegistersTheFiveControlsThroughTheSystemFoldersRegsvr32) {
  folder_.Put("ieClient/qnSetPrint.ini", "[Print]\r\nMode=2\r\n");
  folder_.Put("ieClient/qnSysInfo.ini", "[Sys]\r\n");
  folder_.Put("ieClient/Latticor.dll", InstallFolder::Image("grid v2"));
  // A planted regsvr32 in the install folder must never run.
  InstallFolder::Script(folder_.app + "/regsvr32.exe", "echo planted >> '" + folder_.root + "/regsvr32.log'");
  InstallFolder::Script(folder_.app + "/regsvr32", "echo planted >> '" + folder_.root + "/regsvr32.log'");
  std::string sys = folder_.root + "/win/system32";
  mkdir(sys.c_str(), 0755);
  // The two files already in the system folder are treated differently: the existing ini is kept
  // because it may hold local settings, while the dll is replaced by the newer one. qnSysInfo.ini
  // is absent there and is therefore copied.
  std::ofstream(sys + "/qnSetPrint.ini") << "operator's settings";
  std::ofstream(sys + "/Latticor.dll") << "grid v1";
  // The stand-in regsvr32 takes its time: the launcher waits for each registration.
  folder_.SetRegsvr32("sleep 0.05; printf '%s\\n' \"$*\" >> '" + folder_.root + "/regsvr32.log'");
  RegisterControls(folder_.dir);
  EXPECT_EQ(folder_.Get(sys + "/qnSetPrint.ini"), "operator's settings");
  EXPECT_EQ(folder_.Get(sys + "/qnSysInfo.ini"), "[Sys]\r\n");
  EXPECT_EQ(folder_.Get(sys + "/Latticor.dll"), InstallFolder::Image("grid v2"));
  // The exact comparison fixes the order and the number of runs, and a single "planted" line would
  // break it. Latticor.dll is registered from the system folder, the four controls from ieClient.
  EXPECT_EQ(Log(),
            "/s C:\\win\\system32\\Latticor.dll\n"
            "/s C:\\app\\ieClient\\Tokenix.ocx\n"
            "/s C:\\app\\ieClient\\Webhostor.ocx\n"
            "/s C:\\app\\ieClient\\Quadmark.ocx\n"
            "/s C:\\app\\ieClient\\Labelcmd.ocx\n");
  // The marks do not follow one pattern: one is in capitals and one carries its extension. The
  // default of 0 stands for a control without a mark.
  for (const char* key : {"Latticor", "TOKENIX", "Webhostor", "Quadmark", "Labelcmd.ocx"}) {
    EXPECT_EQ(GetProfileIntA("QNTXR", key, 0), 1u) << key;
  }
}

TEST_F(Installer, AFailedRegistrationIsNotMarked) {
  folder_.SetRegsvr32("exit 3");
  // The last argument forces a run even if the control is already marked. A non-zero exit code is
  // a failure and leaves no mark, so the unforced call below still runs the program.
  EXPECT_FALSE(RegisterOnce("QNTXR", "Quadmark", "C:\\app\\ieClient\\Quadmark.ocx", true));
  EXPECT_EQ(GetProfileIntA("QNTXR", "Quadmark", 0), 0u);
  folder_.SetRegsvr32("exit 0");
  EXPECT_TRUE(RegisterOnce("QNTXR", "Quadmark", "C:\\app\\ieClient\\Quadmark.ocx", false));
  EXPECT_EQ(GetProfileIntA("QNTXR", "Quadmark", 0), 1u);
  folder_.SetRegsvr32("exit 3");  // marked and not forced: nothing runs
  EXPECT_TRUE(RegisterOnce("QNTXR", "Quadmark", "C:\\app\\ieClient\\Quadmark.ocx", false));
}

// A registration program that is gone or is no program (an update once put a text file where
// the system folder's regsvr32.exe was) is a failed registration: logged, and win.ini no longer
// claims the control, also when an earlier start had registered it.
TEST_F(Installer, ARegistrationThatCannotRunFailsIsLoggedAndUnmarked) {
  std::string sys = folder_.root + "/win/system32";
  mkdir(sys.c_str(), 0755);
  struct Case {
    const char* name;
    std::function<void()> breakIt;
  } cases[] = {
      {"text file", [&] {
         // The link must go first: opening the stream through it would overwrite the script in
         // programs instead of putting a text file in the system folder.
         unlink((sys + "/regsvr32.exe").c_str());
         std::ofstream(sys + "/regsvr32.exe") << "not a program\n";
       }},
      {"missing", [&] { unlink((sys + "/regsvr32.exe").c_str()); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    folder_.SetRegsvr32("exit 0");
    // The previous case left a text file or nothing here. symlink fails if the name exists, so it
    // is removed first; a failure to remove a missing name is harmless.
    unlink((sys + "/regsvr32.exe").c_str());
    ASSERT_EQ(symlink((folder_.root + "/programs/regsvr32").c_str(), (sys + "/regsvr32.exe").c_str()), 0);
    // Sets the mark to 1 first, so that its absence after the broken run proves removal and not
    // merely that it was never written.
    ASSERT_TRUE(RegisterOnce("QNTXR", "Webhostor", "C:\\app\\ieClient\\Webhostor.ocx", true));
    ASSERT_EQ(GetProfileIntA("QNTXR", "Webhostor", 0), 1u);
    c.breakIt();
    EXPECT_FALSE(RegisterOnce("QNTXR", "Webhostor", "C:\\app\\ieClient\\Webhostor.ocx", true));
    // The default of 7 tells a removed key from one set to 0, which would read as 0.
    EXPECT_EQ(GetProfileIntA("QNTXR", "Webhostor", 7), 7u);
    std::string log = folder_.Get(DailyLogFile(folder_.root));
    EXPECT_NE(log.find("控件 Webhostor 未能注册: C:\\app\\ieClient\\Webhostor.ocx"), std::string::npos) << log;
    // Without this the second case could pass on the line logged by the first.
    unlink(DailyLogFile(folder_.root).c_str());
  }
}

TEST_F(Installer, ARegistrationThatHangsIsGivenUpAfterItsTimeLimit) {
  // exec puts sleep in the shell's place, so the process being waited for is the sleeper itself
  // and not a shell with a child.
  folder_.SetRegsvr32("exec sleep 30");
  DWORD start = GetTickCount();
  EXPECT_FALSE(RunRegsvr32("C:\\app\\ieClient\\Quadmark.ocx", 200));
  // Times are in milliseconds. The bound is generous against the limit of 200 but far below the 30
  // seconds of the sleep, and the unsigned difference stays right when the tick counter wraps.
  EXPECT_LT(GetTickCount() - start, 5000u);
}

TEST_F(Installer, APathWithAQuoteIsNotRegistered) {
  // Put between quotes on a command line, this path would close the quote early and become three
  // arguments, with regsvr32's unregister switch /u in the middle.
  EXPECT_FALSE(RunRegsvr32("C:\\app\\x\" /u \"y.ocx"));
  EXPECT_EQ(Log(), "");
}

// The installed manifest lists Quintara.exe at version 1, but the file itself is not created, so
// its presence later means that an update copied it.
class PendingUpdate : public Installer {
 protected:
  void SetUp() override {
    // The override hides the base version, so it must be called for COM to be initialised; the
    // inherited TearDown releases it.
    Installer::SetUp();
    folder_.Put("FileInfo.xml", InstallFolder::Manifest(InstallFolder::Entry("Quintara.exe", "1", 8)));
    // Recognisable content shows whether a backup was taken: it survives when nothing is pending
    // and is overwritten by an applied update.
    folder_.Put("ieClient/FileInfo.xml", "stale backup");
  }
  // The client is signed, so manifestSize decides the outcome: client.size() lets the update
  // through, while 3 fails the size check. The version must be above the installed one, or the
  // file is not listed as changed and its size goes unchecked.
  void Pending(const std::string& client, size_t manifestSize, const std::string& version = "2") {
    folder_.Put("temp/FileInfo.xml", InstallFolder::Manifest(InstallFolder::Entry("Quintara.exe", version, manifestSize)));
    folder_.PutSigned("temp/Quintara.exe", client);
  }
};

TEST_F(PendingUpdate, NothingPendingOnlyRegisters) {
  std::list<ManifestRecord> list;
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kNothingPending);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(folder_.App("ieClient/FileInfo.xml"), "stale backup");
  EXPECT_EQ(GetProfileIntA("QNTXR", "Labelcmd.ocx", 0), 1u);
}

TEST_F(PendingUpdate, AppliedUpdateReplacesFilesAndManifestAndDeletesTemp) {
  std::string client = InstallFolder::Image("v2 client");
  Pending(client, client.size());
  // Both manifests are read before the call, because a successful update overwrites the installed
  // one and deletes the pending one.
  std::string before = folder_.App("FileInfo.xml");
  std::string pending = folder_.App("temp/FileInfo.xml");
  std::list<ManifestRecord> list;
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kApplied);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_EQ(folder_.App("Quintara.exe"), client);
  EXPECT_EQ(folder_.App("FileInfo.xml"), pending);
  EXPECT_EQ(folder_.App("ieClient/FileInfo.xml"), before);
  EXPECT_FALSE(folder_.Exists(folder_.app + "/temp"));
  EXPECT_EQ(GetProfileIntA("QNTXR", "TOKENIX", 0), 1u);
}

TEST_F(PendingUpdate, AFailedUpdateRestoresTheManifestAndKeepsTemp) {
  Pending(InstallFolder::Image("v2 client"), 3);
  std::string before = folder_.App("FileInfo.xml");
  std::list<ManifestRecord> list;
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kFailed);
  EXPECT_EQ(folder_.App("FileInfo.xml"), before);
  EXPECT_TRUE(folder_.Exists(folder_.app + "/temp/FileInfo.xml"));
  // After a failed update no control is registered: neither a mark nor a regsvr32 run is expected.
  EXPECT_EQ(GetProfileIntA("QNTXR", "TOKENIX", 0), 0u);
  EXPECT_EQ(Log(), "");
}

// The client is the only downloader: a pending update that can never be applied must not keep it
// from starting for good. The third failed start in a row discards it.
TEST_F(PendingUpdate, AnUpdateThatKeepsFailingIsDiscardedAtTheThirdStart) {
  Pending(InstallFolder::Image("v2 client"), 3);
  std::string before = folder_.App("FileInfo.xml");
  // The first two failures keep temp for another try; the third deletes it and then goes on to
  // register the controls.
  for (UpdateOutcome expected : {UpdateOutcome::kFailed, UpdateOutcome::kFailed, UpdateOutcome::kDiscarded}) {
    std::list<ManifestRecord> list;
    EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), expected);
    EXPECT_EQ(folder_.App("FileInfo.xml"), before);
  }
  EXPECT_FALSE(folder_.Exists(folder_.app + "/temp"));
  EXPECT_FALSE(folder_.Exists(folder_.app + "/ieClient/Porticon.ini"));  // the count starts afresh
  EXPECT_EQ(GetProfileIntA("QNTXR", "TOKENIX", 0), 1u);  // as a start without an update
  std::string log = folder_.Get(DailyLogFile(folder_.root));
  EXPECT_NE(log.find("程序更新未能应用 (连续第 2 次)"), std::string::npos) << log;
  EXPECT_NE(log.find("程序更新连续 3 次未能应用, 已放弃; 下次启动时重新下载"), std::string::npos) << log;

  // A success in between starts the count again.
  Pending(InstallFolder::Image("v2 client"), 3);
  std::list<ManifestRecord> list;
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kFailed);
  std::string client = InstallFolder::Image("v3 client");
  Pending(client, client.size());
  list.clear();
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kApplied);
  // Version 2 is installed by now, so the next update needs 3 to count as newer.
  Pending(InstallFolder::Image("v4 client"), 3, "3");
  for (UpdateOutcome expected : {UpdateOutcome::kFailed, UpdateOutcome::kFailed}) {
    list.clear();
    EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), expected);
  }
}

TEST_F(PendingUpdate, AFailureWithoutAnInstalledManifestLeavesNone) {
  DeleteFileA("C:\\app\\FileInfo.xml");
  Pending(InstallFolder::Image("v2 client"), 3);
  std::list<ManifestRecord> list;
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kFailed);
  // The pending manifest must not stay behind: it would make both versions equal at the next
  // start, and the client would no longer be seen as outdated. The old backup from SetUp must not
  // be restored in its place either.
  EXPECT_FALSE(folder_.Exists(folder_.app + "/FileInfo.xml"));
}

TEST_F(PendingUpdate, WithoutABackupTheUpdateIsNotStarted) {
  std::string client = InstallFolder::Image("v2 client");
  // Size and signature are in order, so only the impossible backup can stop this update.
  Pending(client, client.size());
  std::system(("rm -rf '" + folder_.app + "/ieClient'").c_str());
  // With a plain file named ieClient, ieClient/FileInfo.xml cannot be created.
  folder_.Put("ieClient", "a file where the backup folder should be");
  std::list<ManifestRecord> list;
  EXPECT_EQ(ApplyPendingUpdate(folder_.dir, &list), UpdateOutcome::kFailed);
  EXPECT_FALSE(folder_.Exists(folder_.app + "/Quintara.exe"));
}

}  // namespace

#include "WinReg.h"

namespace {

// Reads the key's default value, where COM keeps the path of an in-process server. The marker for
// a failed read cannot be confused with a key whose path is empty.
std::string InprocServerOf(const char* clsid) {
  char text[1024] = {};
  LONG size = sizeof(text);
  std::string key = std::string("CLSID\\") + clsid + "\\InprocServer32";
  if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), text, &size) != ERROR_SUCCESS) return "<missing>";
  return text;
}

TEST_F(Installer, TheLayersRegsvr32RegistersARealControl) {
  std::string programs = folder_.root + "/programs";
  // The scripted program is unlinked first because symlink does not replace an existing name.
  unlink((programs + "/regsvr32").c_str());
  ASSERT_EQ(symlink(REGSVR32_FILE, (programs + "/regsvr32").c_str()), 0);
  // A fresh system folder links the real program.
  setenv("WINLAYER_SYSTEM_DIR", (folder_.root + "/sys-real").c_str(), 1);
  folder_.Put("ieClient/Quadmark.ocx", folder_.Get(QUADMARK_FILE));
  folder_.Put("ieClient/Broken.ocx", "not a library");
  EXPECT_TRUE(RunRegsvr32("C:\\app\\ieClient\\Quadmark.ocx"));
  // The return value only reports that the program succeeded. The key is written by the regsvr32
  // process, so finding it here shows that the control really registered itself and that both
  // processes see the same registry.
  EXPECT_EQ(InprocServerOf("{2EBD279A-ED3F-4340-ABD4-218F877F78F2}"), "C:\\app\\ieClient\\Quadmark.ocx");
  // A file that cannot be loaded as a library must come back as a failure from the real program
  // too.
  EXPECT_FALSE(RunRegsvr32("C:\\app\\ieClient\\Broken.ocx"));
}

}  // namespace
