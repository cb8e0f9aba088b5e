// The self-update with real programs and files: the stand-in server serves a manifest and the
// changed files, the client downloads them into temp\ of a temporary install folder, and
// Tixaro.exe applies them, registers the controls and starts the client (a test double here).
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "FileInfo.h"
#include "PathMap.h"
#include "WinReg.h"
#include "windows.h"
#include "winlayer/CodeSigning.h"

// Handed to posix_spawn, so the started programs inherit the WINLAYER_ settings that SetUp puts
// into this process.
extern char** environ;

namespace {

// One message box as the log records it: caption, tab, text, newline. It must match the launcher's
// kUpdateFailedCaption and kUpdateFailedMessage to the byte.
const char kFailureLine[] = "提示\t程序更新失败,请关闭当前打开的应用程序!\n";

struct Control {
  const char* key;
  const char* file;  // below ieClient\, or the system folder for the grid library
  const char* clsid;
};
// The keys repeat the launcher's own kControls table, so a control added there needs an entry
// here, with the class id it registers.
const Control kControls[] = {
    {"Latticor", "Latticor.dll", LATTICOR_CLSID},
    {"TOKENIX", "Tokenix.ocx", TOKENIX_CLSID},
    {"Webhostor", "Webhostor.ocx", "{A4756330-D080-4EF2-A160-1D173710E53E}"},
    {"Quadmark", "Quadmark.ocx", "{2EBD279A-ED3F-4340-ABD4-218F877F78F2}"},
    {"Labelcmd.ocx", "Labelcmd.ocx", "{7FA2EBAB-064C-4E8E-9379-ABD67CE81B45}"},
};

// A missing file reads as an empty string, so comparing with "" accepts both an absent and an
// empty file.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Creates the parent folders first: for /a/b/c.txt it makes /a and /a/b. The search starts at 1 to
// skip the leading slash, and mkdir failing on an existing folder is ignored.
void Write(const std::string& path, const std::string& bytes) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

// Compares file contents without printing them (they are programs).
bool SameBytes(const std::string& path, const std::string& expectedPath) { return Read(path) == Read(expectedPath); }

// lstat does not follow links, so a symbolic link counts as existing even when its target is gone.
bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// Polls every 20 ms. The condition is tested before the deadline, so it is evaluated at least
// once.
bool WaitFor(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// A program started in a folder of its own, its output in a file; killed when still running.
class Program {
 public:
  Program(const std::string& path, const std::vector<std::string>& arguments, const std::string& folder,
          const std::string& output) {
    std::vector<std::string> words = {path};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must be complete before this loop and stay
    // unchanged until the spawn.
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Error output goes to the same file as standard output, so a failed assertion can print both.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // After a failed spawn pid_ is 0: started() is false, Wait returns -1 and Kill does nothing.
    if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() { Kill(); }
  bool started() const { return pid_ > 0; }
  // The exit code, or -1 when the program did not end in time.
  int Wait(int seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        // The process is reaped here and its id may be reused, so it is cleared to keep the
        // destructor from killing a stranger.
        pid_ = 0;
        // A death by signal becomes 128 plus the signal number, for example 137 for SIGKILL (9),
        // and so cannot pass for exit code 0.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      // The program keeps running after a timeout; the destructor ends it.
      if (std::chrono::steady_clock::now() > deadline) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  pid_t pid_ = 0;
};

// The map puts the entries in path order and keeps the last of two with the same local path.
std::string Manifest(const std::vector<ManifestRecord>& entries) {
  std::map<std::string, ManifestRecord> files;
  for (const auto& entry : entries) files[entry.local] = entry;
  return FormatManifest(files);
}

// Builds a complete installation under one temporary root for each test: app is the program
// folder, server/update what the server offers, win the Windows folder. The settings are
// process-wide environment variables, so two of these tests cannot run at once in one process.
class LiveInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a string constant.
    char pattern[] = "/tmp/live-install-XXXXXX";
    root_ = mkdtemp(pattern);
    app_ = root_ + "/app";
    update_ = root_ + "/server/update";
    for (const char* folder : {"/app", "/app/ieClient", "/home", "/programs", "/run", "/server", "/server/update",
                               "/win", "/win/system32"}) {
      mkdir((root_ + folder).c_str(), 0755);
    }
    // Set before any program starts, because a child gets its copy of the environment at the
    // spawn. The test's own profile and registry reads go through the same settings and so see
    // what the launcher wrote.
    setenv("WINLAYER_HOME", (root_ + "/home").c_str(), 1);
    setenv("WINLAYER_WINDOWS_DIR", (root_ + "/win").c_str(), 1);
    setenv("WINLAYER_SYSTEM_DIR", (root_ + "/win/system32").c_str(), 1);
    setenv("WINLAYER_PROGRAMS", (root_ + "/programs").c_str(), 1);
    setenv("WINLAYER_MESSAGE_LOG", (root_ + "/boxes.txt").c_str(), 1);
    symlink(REGSVR32_FILE, (root_ + "/programs/regsvr32").c_str());
    // A release key of the test's own, pinned through the layer's test setting.
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/release.key", root_ + "/publisher.pem"));
    setenv("WINLAYER_TRUSTED_PUBLISHER", (root_ + "/publisher.pem").c_str(), 1);

    // The installed system, at version 1.
    Install("Tixaro.exe", Read(LAUNCHER_FILE));
    Install("Quintara.exe", Read(CLIENT_FILE));
    Install("ieClient/qnSetPrint.ini", "[Print]\r\nMode=1\r\n");
    Install("ieClient/qnSysInfo.ini", "[System]\r\nSite=demo\r\n");
    Install("ieClient/Latticor.dll", Read(LATTICOR_FILE));
    Install("ieClient/Tokenix.ocx", Read(TOKENIX_FILE));
    // The literal is split because \x7f would otherwise swallow the hexadecimal digit E. This
    // control cannot be registered, so a test that expects all five registered has to replace it
    // first.
    Install("ieClient/Webhostor.ocx", std::string("\x7f" "ELF", 4) + "an old build that no longer loads");
    Install("ieClient/Quadmark.ocx", Read(QUADMARK_FILE));
    Install("ieClient/Labelcmd.ocx", Read(LABELCMD_FILE));
    // Entry reads each file's size, so the files must be installed before this line.
    installed_ = {Entry("Quintara.exe", "1"), Entry("ieClient/Webhostor.ocx", "1"), Entry("ieClient/Quadmark.ocx", "1")};
    Write(app_ + "/FileInfo.xml", Manifest(installed_));
    // A recognisable text, so that a test can tell whether the launcher has taken a new backup.
    Write(app_ + "/ieClient/FileInfo.xml", "a backup of an earlier update");
  }
  void TearDown() override {
    // The server is stopped before its data folder and output file are removed.
    server_.reset();
    for (const char* name : {"WINLAYER_HOME", "WINLAYER_WINDOWS_DIR", "WINLAYER_SYSTEM_DIR", "WINLAYER_PROGRAMS",
                             "WINLAYER_MESSAGE_LOG", "WINLAYER_TRUSTED_PUBLISHER"}) {
      unsetenv(name);
    }
    std::system(("rm -rf '" + root_ + "'").c_str());
  }

  void Install(const std::string& relative, const std::string& bytes) { Publish(app_ + "/" + relative, bytes); }
  // Signs last, because the signature must cover the final bytes; a change made afterwards
  // invalidates it. The mode makes the programs runnable.
  void Publish(const std::string& path, const std::string& bytes) {
    Write(path, bytes);
    chmod(path.c_str(), 0755);
    winlayer::SignFile(root_ + "/release.key", path);
  }
  // An entry for the file as it is in the install folder (or on the server when served).
  ManifestRecord Entry(const std::string& relative, const std::string& version) {
    std::string local = relative;
    for (char& c : local) {
      if (c == '/') c = '\\';
    }
    // The server's copy wins, so an update must be published before its entry is built. With
    // ieClient/Webhostor.ocx the local path becomes ieClient\Webhostor.ocx, while the download
    // path keeps its slashes.
    std::string path = Exists(update_ + "/" + relative) ? update_ + "/" + relative : app_ + "/" + relative;
    return {local, "download/" + relative, version, std::to_string(Read(path).size())};
  }

  // Version 2 on the server: the client (its test double) and the web host control.
  void PublishUpdate() {
    Publish(update_ + "/Quintara.exe", Read(CLIENT_DOUBLE_FILE));
    Publish(update_ + "/ieClient/Webhostor.ocx", Read(WEBHOSTOR_FILE));
    // Versions 2 against 1 make the first two entries newer. Quadmark stays at 1 and has no file
    // on the server, so its size comes from the installed one.
    served_ = {Entry("Quintara.exe", "2"), Entry("ieClient/Webhostor.ocx", "2"), Entry("ieClient/Quadmark.ocx", "1")};
    PublishManifest();
  }
  // The server's manifest of served_, signed.
  void PublishManifest() { Publish(update_ + "/FileInfo.xml", Manifest(served_)); }

  void StartServer() {
    std::string output = root_ + "/server.txt";
    // Port 0 lets the system choose a free port, so the address has to be read from the server's
    // output.
    server_ = std::make_unique<Program>(SERVER_FILE, std::vector<std::string>{"--port", "0", "--data", root_ + "/server"},
                                        root_ + "/server", output);
    ASSERT_TRUE(server_->started());
    std::string line;
    // Waits for a whole line, so that the address is not read half written.
    ASSERT_TRUE(WaitFor([&] { return Read(output).find('\n') != std::string::npos; }, 20)) << Read(output);
    line = Read(output);
    size_t at = line.find("http://");
    ASSERT_NE(at, std::string::npos) << line;
    std::string url = line.substr(at, line.find('\n', at) - at);
    // The client's server setting can only be written now that the port is known, so StartServer
    // must come before the client is run.
    Write(app_ + "/ServerSetting.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><ts><activeserver>" + url +
                                           "</activeserver><hostlist><host name=\"test\" url=\"" + url +
                                           "\" location=\"\"/></hostlist></ts>");
  }

  // The client downloads while its login dialog waits; once temp\FileInfo.xml is written, the
  // download run is over and the client is closed.
  void RunClientUntilUpdateIsPending() {
    // The destructor kills the client on return, so it is no longer running when the launcher
    // replaces its program file.
    Program client(app_ + "/Quintara.exe", {}, root_ + "/run", root_ + "/client.txt");
    ASSERT_TRUE(client.started());
    ASSERT_TRUE(WaitFor([&] { return Exists(app_ + "/temp/FileInfo.xml"); }, 60)) << Read(root_ + "/client.txt");
  }

  // Gives 0 for a failed update too, so tests must judge the outcome by the files. The current
  // folder is not the program folder, which makes the launcher locate its files by its own path.
  int RunLauncher() {
    Program launcher(app_ + "/Tixaro.exe", {}, root_ + "/run", root_ + "/launcher.txt");
    return launcher.Wait(120);
  }

  std::string RegisteredServer(const char* clsid) {
    char text[1024] = {};
    LONG size = sizeof(text);
    std::string key = std::string("CLSID\\") + clsid + "\\InprocServer32";
    // The marker keeps a key that was never written apart from one with an empty value.
    if (RegQueryValueA(HKEY_CLASSES_ROOT, key.c_str(), text, &size) != ERROR_SUCCESS) return "<missing>";
    return text;
  }

  void ExpectControlsRegistered() {
    for (const Control& control : kControls) {
      EXPECT_EQ(GetProfileIntA("QNTXR", control.key, 0), 1u) << control.key;
      // The grid library is registered from its copy in the system folder, the others from where
      // they are installed. The registry holds Windows paths, hence the conversion below.
      std::string file = std::string(control.key) == "Latticor" ? root_ + "/win/system32/" + control.file
                                                                : app_ + "/ieClient/" + control.file;
      EXPECT_EQ(RegisteredServer(control.clsid), winlayer::ToWindowsPath(file)) << control.key;
    }
  }

  // The launcher does not wait for the client it starts, so the double's file may appear only
  // after the launcher has ended.
  bool ClientStarted() {
    return WaitFor([&] { return Exists(app_ + "/started.txt"); }, 10);
  }

  std::string root_;
  std::string app_;
  std::string update_;
  std::vector<ManifestRecord> installed_;
  std::vector<ManifestRecord> served_;
  std::unique_ptr<Program> server_;
};

TEST_F(LiveInstall, TheClientDownloadsTwoChangedFilesAndTheLauncherAppliesThem) {
  PublishUpdate();
  StartServer();
  // Two targets exist beforehand and qnSetPrint.ini does not, which covers each copy rule of
  // RegisterControls: keep, replace and create.
  Write(root_ + "/win/system32/qnSysInfo.ini", "the operator's own");
  Write(root_ + "/win/system32/Latticor.dll", "an older grid library");
  std::string installedManifest = Read(app_ + "/FileInfo.xml");

  RunClientUntilUpdateIsPending();
  EXPECT_TRUE(SameBytes(app_ + "/temp/Quintara.exe", CLIENT_DOUBLE_FILE));
  EXPECT_TRUE(SameBytes(app_ + "/temp/ieClient/Webhostor.ocx", WEBHOSTOR_FILE));
  EXPECT_TRUE(Exists(app_ + "/temp/ieClient/Webhostor.ocx.sig"));
  EXPECT_FALSE(Exists(app_ + "/temp/ieClient/Quadmark.ocx"));  // unchanged, not downloaded
  EXPECT_EQ(Read(app_ + "/temp/FileInfo.xml"), Read(update_ + "/FileInfo.xml"));
  // The client must leave the installed manifest alone, since the launcher compares the pending
  // versions with it.
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installedManifest);
  EXPECT_FALSE(Exists(app_ + "/FileInfo.xml.download"));

  EXPECT_EQ(RunLauncher(), 0) << Read(root_ + "/launcher.txt");
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), Read(update_ + "/FileInfo.xml"));
  EXPECT_EQ(Read(app_ + "/ieClient/FileInfo.xml"), installedManifest);
  EXPECT_TRUE(SameBytes(app_ + "/ieClient/Webhostor.ocx", WEBHOSTOR_FILE));
  EXPECT_FALSE(Exists(app_ + "/temp"));
  ExpectControlsRegistered();
  EXPECT_EQ(Read(root_ + "/win/system32/qnSetPrint.ini"), "[Print]\r\nMode=1\r\n");  // absent: copied
  EXPECT_EQ(Read(root_ + "/win/system32/qnSysInfo.ini"), "the operator's own");      // present: kept
  EXPECT_TRUE(SameBytes(root_ + "/win/system32/Latticor.dll", LATTICOR_FILE));  // always replaced
  ASSERT_TRUE(ClientStarted());
  // No arguments, and 3 is SW_SHOWMAXIMIZED. The double appends a line for each start, so a single
  // line also shows a single start.
  EXPECT_EQ(Read(app_ + "/started.txt"), "arguments=0 show=3\n");
  EXPECT_EQ(Read(root_ + "/boxes.txt"), "");
}

TEST_F(LiveInstall, AManifestEntryOutsideTheInstallFolderIsRefused) {
  PublishUpdate();
  Publish(update_ + "/evil.exe", "#!/bin/sh\necho evil\n");
  // Seen from app, this path leads to evil.exe directly below root_. Version 9 makes the entry
  // look new and its size is the real one.
  served_.push_back({"..\\evil.exe", "download/evil.exe", "9", std::to_string(Read(update_ + "/evil.exe").size())});
  served_.push_back({"..\\..\\win\\evil.exe", "download/windir/evil.exe", "9", "20"});
  PublishManifest();
  StartServer();

  RunClientUntilUpdateIsPending();
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_FALSE(Exists(root_ + "/evil.exe"));
  EXPECT_FALSE(Exists(root_ + "/win/evil.exe"));
  EXPECT_FALSE(Exists(app_ + "/evil.exe"));
  EXPECT_TRUE(SameBytes(app_ + "/ieClient/Webhostor.ocx", WEBHOSTOR_FILE));  // the rest is updated
  EXPECT_TRUE(ClientStarted());
}

// A pending update that does not pass the launcher's checks (a wrong size, a tampered program,
// a program without its signature): nothing more is copied, the manifest is restored, the
// operator is told, the client does not start, and temp\ stays for the next start.
TEST_F(LiveInstall, APendingUpdateThatFailsItsChecksIsNotApplied) {
  struct Case {
    const char* name;
    // Empty means the real size; 7 cannot match the control's size.
    std::string size;      // of the pending manifest entry
    bool tamper;           // change the file after signing
    bool dropSignature;
  } cases[] = {
      {"wrong size", "7", false, false},
      {"bad signature", "", true, false},
      {"missing signature", "", false, true},
  };
  std::string installedManifest = Read(app_ + "/FileInfo.xml");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case is a first failed start (the third in a row would discard the update).
    std::system(("rm -rf '" + app_ + "/temp' '" + root_ + "/boxes.txt' '" + app_ + "/started.txt' '" + app_ +
                 "/ieClient/Porticon.ini'").c_str());
    std::string control = Read(WEBHOSTOR_FILE);
    Publish(app_ + "/temp/ieClient/Webhostor.ocx", control);
    // The byte is added before the size is taken for the entry below, so the size check passes and
    // the signature check has to catch the change.
    if (c.tamper) std::ofstream(app_ + "/temp/ieClient/Webhostor.ocx", std::ios::binary | std::ios::app) << "x";
    if (c.dropSignature) unlink((app_ + "/temp/ieClient/Webhostor.ocx.sig").c_str());
    ManifestRecord entry{"ieClient\\Webhostor.ocx", "download/ieClient/Webhostor.ocx", "2",
                         c.size.empty() ? std::to_string(Read(app_ + "/temp/ieClient/Webhostor.ocx").size()) : c.size};
    // Only the middle entry is replaced, so the web host control is the one newer file in this
    // update.
    std::string pending = Manifest({installed_[0], entry, installed_[2]});
    Write(app_ + "/temp/FileInfo.xml", pending);

    // A failed update is still a normal end of the program.
    EXPECT_EQ(RunLauncher(), 0);
    // The pending manifest may be copied before the control is reached, so equality here shows
    // that the backup was put back.
    EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installedManifest);
    // The backup is taken before anything is copied and therefore changes even when the update
    // fails.
    EXPECT_EQ(Read(app_ + "/ieClient/FileInfo.xml"), installedManifest);
    EXPECT_EQ(Read(root_ + "/boxes.txt"), kFailureLine);
    EXPECT_EQ(Read(app_ + "/temp/FileInfo.xml"), pending);
    EXPECT_FALSE(Exists(app_ + "/started.txt"));
    EXPECT_EQ(GetProfileIntA("QNTXR", "Webhostor", 0), 0u);  // no control registered either
  }
}

TEST_F(LiveInstall, WithoutAPendingManifestTheControlsAreRegisteredAndTheClientStarts) {
  // No update brings in the test double or a loadable web host control here, so both are installed
  // directly.
  Install("Quintara.exe", Read(CLIENT_DOUBLE_FILE));
  Install("ieClient/Webhostor.ocx", Read(WEBHOSTOR_FILE));
  // Only temp\FileInfo.xml marks an update as pending; without it the launcher must ignore
  // whatever else lies in temp\.
  Write(app_ + "/temp/stray.txt", "a download that never finished");
  std::string manifest = Read(app_ + "/FileInfo.xml");
  EXPECT_EQ(RunLauncher(), 0);
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), manifest);
  // A backup is taken only for a pending update, so the older one must survive this start.
  EXPECT_EQ(Read(app_ + "/ieClient/FileInfo.xml"), "a backup of an earlier update");
  EXPECT_FALSE(Exists(app_ + "/stray.txt"));
  ExpectControlsRegistered();
  ASSERT_TRUE(ClientStarted());
  EXPECT_EQ(Read(root_ + "/boxes.txt"), "");
}

}  // namespace
