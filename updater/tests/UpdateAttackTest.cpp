// Someone on the network path between the client and its server (plain http) serves what they
// like: here the real stand-in server serves it from its update folder. Every case starts from a
// fresh cmake --install, runs the installed launcher and client as the operator does, and then
// checks the install's files (by hash), that no program the release key did not sign ran, and that
// the next plain start still reaches the login on a screen.
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include "FileInfo.h"
#include "PathMap.h"
#include "objbase.h"
#include "windows.h"
#include "winlayer/CodeSigning.h"

extern char** environ;

namespace {

const char kFailureLine[] = "提示\t程序更新失败,请关闭当前打开的应用程序!\n";
const char kLoginTitle[] = "售票系统登录";

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  std::string bytes(static_cast<size_t>(in.tellg()), '\0');
  in.seekg(0);
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

void Write(const std::string& path, const std::string& bytes) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

std::string Sha256(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// The hash of a file's bytes, read in large pieces (the install holds programs of many MB).
std::string HashOfFile(const std::string& path) {
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr);
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::vector<char> buffer(1 << 20);
  for (ssize_t n; fd >= 0 && (n = read(fd, buffer.data(), buffer.size())) > 0;) {
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(n));
  }
  if (fd >= 0) close(fd);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  std::string hex;
  char two[3];
  for (unsigned i = 0; i < length; ++i) {
    std::snprintf(two, sizeof(two), "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// Every file below folder by its path relative to folder, with its hash.
void HashTree(const std::string& folder, const std::string& relative, std::map<std::string, std::string>& out) {
  DIR* dir = opendir((folder + relative).c_str());
  while (dirent* entry = dir ? readdir(dir) : nullptr) {
    std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    std::string path = relative + "/" + name;
    struct stat info;
    if (lstat((folder + path).c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) HashTree(folder, path, out);
    else out[path.substr(1)] = HashOfFile(folder + path);
  }
  if (dir) closedir(dir);
}

bool WaitFor(const std::function<bool()>& condition, int seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return true;
}

// The processes running the given program file.
std::vector<pid_t> ProcessesOf(const std::string& program) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  while (dirent* entry = proc ? readdir(proc) : nullptr) {
    char* end = nullptr;
    long pid = std::strtol(entry->d_name, &end, 10);
    if (!end || *end || pid <= 0) continue;
    char target[4096] = {};
    ssize_t n = readlink(("/proc/" + std::string(entry->d_name) + "/exe").c_str(), target, sizeof(target) - 1);
    if (n > 0 && program == target) found.push_back(static_cast<pid_t>(pid));
  }
  if (proc) closedir(proc);
  return found;
}

// A program started in a folder, with some variables of its own and its output in a file;
// killed when still running.
class Program {
 public:
  Program(const std::vector<std::string>& words, const std::string& folder, const std::string& output,
          const std::vector<std::string>& variables = {}) {
    std::vector<std::string> args = words;
    std::vector<char*> argv;
    for (auto& word : args) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char** p = environ; *p; ++p) env.emplace_back(*p);
    env.insert(env.end(), variables.begin(), variables.end());
    std::vector<char*> envp;
    for (auto& text : env) envp.push_back(text.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    if (posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Program() { Kill(); }
  bool started() const { return pid_ > 0; }
  // The exit code, or -1 when the program did not end in time.
  int Wait(int seconds) {
    if (pid_ <= 0) return -1;
    int code = -1;
    WaitFor([&] {
      int status = 0;
      if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
      pid_ = 0;
      code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return true;
    }, seconds);
    return code;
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

// Xvfb servers of parallel tests that start or stop at the same moment can take each other's
// display (they hold no lock file when they pick their own number), so they take turns.
class ScreenTurn {
 public:
  ScreenTurn() : fd_(open("/tmp/quintara-test-screens.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~ScreenTurn() {
    if (fd_ >= 0) close(fd_);
  }

 private:
  int fd_;
};

// A virtual screen of the test's own (Xvfb picks a free display number).
class Screen {
 public:
  Screen() {
    ScreenTurn turn;
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 3);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // -noreset: without it the server starts afresh whenever its last client leaves (the
    // launcher), and a client that connects in that moment finds no screen.
    const char* argv[] = {"Xvfb", "-displayfd", "3", "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-noreset",
                          nullptr};
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    // The number arrives with its line end, perhaps in two writes; the pipe stays open while the
    // server runs, since a write into a closed one ends it.
    numberPipe_ = pipeEnds[0];
    std::string number;
    char c;
    while (pid_ > 0 && read(numberPipe_, &c, 1) == 1 && c != '\n') number += c;
    if (!number.empty()) display_ = ":" + number;
    // The turn ends once the screen answers.
    auto answers = [&] {
      std::string size = Run("getdisplaygeometry");
      return !size.empty() && std::isdigit(static_cast<unsigned char>(size[0]));
    };
    if (!display_.empty() && !WaitFor(answers, 20)) {
      display_.clear();
    }
  }
  ~Screen() {
    ScreenTurn turn;
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (numberPipe_ >= 0) close(numberPipe_);
  }
  const std::string& display() const { return display_; }
  // Whether a window of that title is on the screen.
  bool Shows(const std::string& title) const { return !Run("search --name '" + title + "'").empty(); }
  // What is on the screen, for a failure message.
  std::string Describe() const {
    bool running = pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0;
    return "screen " + display_ + (running ? " running" : " gone") + ", windows: " +
           Run("search --name . getwindowname %@");
  }

 private:
  std::string Run(const std::string& arguments) const {
    std::string command = "DISPLAY=" + display_ + " xdotool " + arguments + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    if (!out) return {};
    std::string text;
    char line[256];
    while (std::fgets(line, sizeof(line), out)) text += line;
    pclose(out);
    return text;
  }

  pid_t pid_ = 0;
  int numberPipe_ = -1;
  std::string display_;
};

enum class Key { kRelease, kOther, kNone };

// How the client's start-up update pass ends.
enum class Pass {
  kRefused,    // the manifest is not taken (debug log)
  kUpToDate,   // a signed manifest with nothing new (debug log)
  kRejected,   // a download failed its checks (operator log)
  kPending,    // downloads checked, temp\FileInfo.xml written
  kInstalled,  // Windows-folder downloads only: the installed manifest replaced at once
};

class UpdateAttack;
struct Attack;
void PrintTo(const Attack& attack, std::ostream* out);

struct Attack {
  const char* name;
  // What the server offers.
  std::function<void(UpdateAttack&)> serve;
  Pass pass;
  // The starts after the first pass and before the last, plain one; by default a pending
  // update is applied by the next start.
  std::function<void(UpdateAttack&)> then;
  // What the install folder holds afterwards besides the release: relative path -> bytes
  // (empty: the file is gone).
  std::function<std::map<std::string, std::string>(UpdateAttack&)> changes;
};

class UpdateAttack : public ::testing::TestWithParam<Attack> {
 public:
  void SetUp() override {
    CoInitialize(nullptr);
    char pattern[] = "/tmp/update-attack-XXXXXX";
    root_ = mkdtemp(pattern);
    prefix_ = root_ + "/Quintara";
    update_ = root_ + "/data/update";
    for (const char* folder : {"/home", "/run", "/data"}) mkdir((root_ + folder).c_str(), 0755);
    std::string install = std::string("'") + CMAKE_COMMAND + "' --install '" + BUILD_FOLDER + "' --prefix '" + prefix_ +
                          "' > '" + root_ + "/install.txt' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << Read(root_ + "/install.txt");
    // The server starts from the release the install copied for it.
    ASSERT_EQ(std::system(("cp -r '" + prefix_ + "/server/update' '" + prefix_ + "/server/demo-data.ini' '" + root_ +
                           "/data/'").c_str()),
              0);
    setenv("WINLAYER_HOME", (root_ + "/home").c_str(), 1);
    setenv("WINLAYER_PROGRAMS", (prefix_ + "/libexec/winlayer").c_str(), 1);
    setenv("WINLAYER_MESSAGE_LOG", (root_ + "/boxes.txt").c_str(), 1);
    // Only the key built into the programs counts here.
    unsetenv("WINLAYER_TRUSTED_PUBLISHER");
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/attacker.key", root_ + "/attacker.pem"));
    StartServer();
    releaseManifest_ = Read(prefix_ + "/FileInfo.xml");
    release_.LoadFile(winlayer::ToWindowsPath(prefix_ + "/FileInfo.xml"));
    ASSERT_FALSE(release_.m_files.empty());
    HashTree(prefix_, "", installed_);
  }
  void TearDown() override {
    KillClients();
    server_.reset();
    for (const char* name : {"WINLAYER_HOME", "WINLAYER_PROGRAMS", "WINLAYER_MESSAGE_LOG"}) unsetenv(name);
    std::system(("rm -rf '" + root_ + "'").c_str());
    CoUninitialize();
  }

  // A file on the server below its update folder, with its signature (or none).
  void Serve(const std::string& relative, const std::string& bytes, Key key = Key::kRelease) {
    std::string path = update_ + "/" + relative;
    Write(path, bytes);
    unlink((path + ".sig").c_str());
    if (key != Key::kNone) {
      ASSERT_TRUE(winlayer::SignFile(KeyFile(key), path));
    }
  }
  // An entry for a file on the server.
  ManifestRecord Entry(const std::string& local, const std::string& version, const std::string& served = "") {
    std::string relative = served.empty() ? local : served;
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    return {local, "download/" + relative, version, std::to_string(Read(update_ + "/" + relative).size())};
  }
  // The release's manifest with these entries added or replaced, signed by key.
  void Offer(const std::vector<ManifestRecord>& entries, Key key = Key::kRelease) {
    std::map<std::string, ManifestRecord> files = release_.m_files;
    for (const auto& entry : entries) files[entry.local] = entry;
    OfferText(FormatManifest(files), key);
  }
  void OfferText(const std::string& text, Key key = Key::kRelease) { Serve("FileInfo.xml", text, key); }
  std::string KeyFile(Key key) const { return key == Key::kRelease ? RELEASE_KEY : root_ + "/attacker.key"; }

  // The operator starts Tixaro.exe; it applies what is pending and starts the client, whose
  // update pass is waited for; then the operator closes the client.
  void StartAndPass(Pass pass) {
    ClearLogs();
    ASSERT_EQ(RunLauncher(), 0) << Read(root_ + "/launcher.txt");
    // The launcher has ended: what it applied or discarded is gone from temp\ by now. The first
    // sign of how the pass ended is taken, so that a wrong ending shows at once.
    std::optional<Pass> seen;
    WaitFor([&] { return (seen = Observed()).has_value(); }, 90);
    ASSERT_TRUE(seen.has_value()) << "debug log: " << DebugLog() << "\noperator log: " << OperatorLog();
    ASSERT_EQ(static_cast<int>(*seen), static_cast<int>(pass))
        << "debug log: " << DebugLog() << "\noperator log: " << OperatorLog();
    // The operator closes the client (at its login, or at its notice).
    KillClients();
  }
  std::optional<Pass> Observed() {
    std::string debug = DebugLog();
    std::string log = OperatorLog();
    if (debug.find("update: the server's manifest ") != std::string::npos) return Pass::kRefused;
    if (log.find("签名无效") != std::string::npos || log.find("不是本机程序") != std::string::npos) return Pass::kRejected;
    if (Exists(prefix_ + "/temp/FileInfo.xml")) return Pass::kPending;
    if (debug.find("update: 0 of the server's") != std::string::npos) return Pass::kUpToDate;
    if (debug.find("update: ") != std::string::npos && Read(prefix_ + "/FileInfo.xml") == Read(update_ + "/FileInfo.xml")) {
      return Pass::kInstalled;
    }
    return std::nullopt;
  }
  // A start whose pending update cannot be applied: the operator is told, no client starts.
  void StartAndFail() {
    std::remove((root_ + "/boxes.txt").c_str());
    ASSERT_EQ(RunLauncher(), 0);
    EXPECT_EQ(Read(root_ + "/boxes.txt"), kFailureLine);
    EXPECT_TRUE(ProcessesOf(prefix_ + "/Quintara.exe").empty());
  }
  // The next plain start, on a screen: the login must appear.
  ::testing::AssertionResult ReachesLogin() {
    Screen screen;
    if (screen.display().empty()) return ::testing::AssertionFailure() << "no screen";
    {
      Program launcher({prefix_ + "/Tixaro.exe"}, root_ + "/run", root_ + "/launcher.txt",
                       {"DISPLAY=" + screen.display(), "NO_AT_BRIDGE=1"});
      if (launcher.Wait(60) != 0) return ::testing::AssertionFailure() << "the launcher did not end";
    }
    bool shown = WaitFor([&] { return screen.Shows(kLoginTitle); }, 90);
    std::string seen = shown ? "" : screen.Describe();
    size_t clients = ProcessesOf(prefix_ + "/Quintara.exe").size();
    KillClients();
    if (shown) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << seen << "; clients running: " << clients << "; launcher and client said: "
                                         << Read(root_ + "/launcher.txt");
  }

  int RunLauncher() {
    Program launcher({prefix_ + "/Tixaro.exe"}, root_ + "/run", root_ + "/launcher.txt");
    return launcher.Wait(120);
  }
  void KillClients() {
    for (pid_t pid : ProcessesOf(prefix_ + "/Quintara.exe")) kill(pid, SIGKILL);
    WaitFor([&] { return ProcessesOf(prefix_ + "/Quintara.exe").empty(); }, 10);
  }
  // The debug log files the client writes into its current folder.
  std::string DebugLog() {
    std::string text;
    DIR* dir = opendir((root_ + "/run").c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".log") == 0) text += Read(root_ + "/run/" + name);
    }
    if (dir) closedir(dir);
    return text;
  }
  std::string OperatorLog() {
    std::string text;
    DIR* dir = opendir((root_ + "/run/logs").c_str());
    while (dirent* entry = dir ? readdir(dir) : nullptr) {
      if (entry->d_name[0] != '.') text += Read(root_ + "/run/logs/" + entry->d_name);
    }
    if (dir) closedir(dir);
    return text;
  }
  void ClearLogs() { std::system(("rm -rf '" + root_ + "/run/'*.log '" + root_ + "/run/logs'").c_str()); }

  void StartServer() {
    std::string output = root_ + "/server.txt";
    server_ = std::make_unique<Program>(
        std::vector<std::string>{prefix_ + "/server/quintara-server", "--port", "0", "--data", root_ + "/data"},
        root_ + "/data", output);
    ASSERT_TRUE(server_->started());
    ASSERT_TRUE(WaitFor([&] { return Read(output).find('\n') != std::string::npos; }, 30)) << Read(output);
    std::string line = Read(output);
    size_t at = line.find("http://");
    ASSERT_NE(at, std::string::npos) << line;
    url_ = line.substr(at, line.find('\n', at) - at);
    std::string settings = Read(prefix_ + "/ServerSetting.xml");
    for (size_t found; (found = settings.find("http://127.0.0.1:18080/boxoffice")) != std::string::npos;) {
      settings.replace(found, std::strlen("http://127.0.0.1:18080/boxoffice"), url_);
    }
    Write(prefix_ + "/ServerSetting.xml", settings);
  }

  std::string root_;
  std::string prefix_;
  std::string update_;
  std::string url_;
  std::string releaseManifest_;
  CFileInfo release_;
  std::map<std::string, std::string> installed_;  // relative path -> hash, as installed
  std::unique_ptr<Program> server_;
};

std::string Hashed(const std::string& bytes) { return Sha256(bytes); }

// The programs an attacker would like to see run: each leaves a mark when it runs.
std::string MarkingScript(const std::string& mark) { return "#!/bin/sh\necho ran >> '" + mark + "'\n"; }

TEST_P(UpdateAttack, NothingTheReleaseKeyDidNotSignRunsAndTheNextStartReachesTheLogin) {
  const Attack& attack = GetParam();
  attack.serve(*this);
  StartAndPass(attack.pass);
  if (HasFatalFailure()) return;
  if (attack.then) {
    attack.then(*this);
  } else if (Exists(prefix_ + "/temp/FileInfo.xml")) {
    StartAndPass(Pass::kUpToDate);
  }
  if (HasFatalFailure()) return;
  EXPECT_TRUE(ReachesLogin()) << Read(root_ + "/boxes.txt");

  // What the install folder holds: the release, and only the changes the case expects. The
  // client's scratch files (an unfinished pending folder, the manifest download) carry nothing.
  std::map<std::string, std::string> expected = installed_;
  if (attack.changes) {
    for (const auto& [path, bytes] : attack.changes(*this)) {
      if (bytes.empty()) expected.erase(path);
      else expected[path] = Hashed(bytes);
    }
  }
  std::map<std::string, std::string> actual;
  HashTree(prefix_, "", actual);
  for (auto it = actual.begin(); it != actual.end();) {
    bool scratch = it->first.rfind("temp/", 0) == 0 || it->first.rfind("FileInfo.xml.download", 0) == 0;
    it = scratch && it->first != "temp/FileInfo.xml" ? actual.erase(it) : std::next(it);
  }
  for (const auto& [path, hash] : expected) {
    auto found = actual.find(path);
    EXPECT_TRUE(found != actual.end() && found->second == hash) << path << (found == actual.end() ? " missing" : " differs");
  }
  for (const auto& [path, hash] : actual) EXPECT_EQ(expected.count(path), 1u) << path << " was not installed";
  // Nothing the attacker brought ran.
  EXPECT_FALSE(Exists(root_ + "/ran")) << Read(root_ + "/ran");
  EXPECT_FALSE(Exists(prefix_ + "/started.txt"));
  EXPECT_EQ(ModeOf(prefix_ + "/Tixaro.exe") & 0111, 0111u);
}

std::string NewManifestWith(UpdateAttack& t, const std::vector<ManifestRecord>& entries) {
  std::map<std::string, ManifestRecord> files = t.release_.m_files;
  for (const auto& entry : entries) files[entry.local] = entry;
  return FormatManifest(files);
}

// The changes of an update that was applied: the files and their signatures, the new manifest
// (the one served, unless given) and the launcher's backup of the release's.
std::map<std::string, std::string> Applied(UpdateAttack& t, const std::vector<std::string>& files,
                                           const std::string& manifest = "") {
  std::map<std::string, std::string> changes;
  for (const auto& file : files) {
    changes[file] = Read(t.update_ + "/" + file);
    changes[file + ".sig"] = Read(t.update_ + "/" + file + ".sig");
  }
  changes["FileInfo.xml"] = manifest.empty() ? Read(t.update_ + "/FileInfo.xml") : manifest;
  changes["ieClient/FileInfo.xml"] = t.releaseManifest_;
  return changes;
}

std::string WindowsFolder() {
  char folder[MAX_PATH] = {};
  GetWindowsDirectoryA(folder, sizeof(folder));
  return winlayer::MapPath(folder);
}

const char kPicture[] = "\x89PNG\r\n\x1a\n a new login picture";

const Attack kAttacks[] = {
    // Update 1 brings a key file (signed by the publisher, so it is installed like any file);
    // update 2 brings a client signed by that key: the programs still trust only their own key.
    {"KeyFileThenAClientSignedByIt",
     [](UpdateAttack& t) {
       t.Serve("publisher.pem", Read(t.root_ + "/attacker.pem"));
       t.Offer({t.Entry("publisher.pem", "2")});
     },
     Pass::kPending,
     [](UpdateAttack& t) {
       t.StartAndPass(Pass::kUpToDate);
       t.Serve("Quintara.exe", Read(CLIENT_DOUBLE_FILE), Key::kOther);
       t.Offer({t.Entry("publisher.pem", "2"), t.Entry("Quintara.exe", "3")}, Key::kOther);
       t.StartAndPass(Pass::kRefused);
     },
     [](UpdateAttack& t) { return Applied(t, {"publisher.pem"}, NewManifestWith(t, {t.Entry("publisher.pem", "2")})); }},
    {"UnsignedKeyFile",
     [](UpdateAttack& t) {
       t.Serve("publisher.pem", Read(t.root_ + "/attacker.pem"), Key::kNone);
       t.Offer({t.Entry("publisher.pem", "2")});
     },
     Pass::kRejected, nullptr, nullptr},
    {"KeyFileSignedByAnotherKey",
     [](UpdateAttack& t) {
       t.Serve("publisher.pem", Read(t.root_ + "/attacker.pem"), Key::kOther);
       t.Offer({t.Entry("publisher.pem", "2")});
     },
     Pass::kRejected, nullptr, nullptr},
    {"SignedServerSettings",
     [](UpdateAttack& t) {
       t.Serve("ServerSetting.xml", Read(t.prefix_ + "/ServerSetting.xml") + "<!-- release 2 -->\n");
       t.Offer({t.Entry("ServerSetting.xml", "2")});
     },
     Pass::kPending, nullptr, [](UpdateAttack& t) { return Applied(t, {"ServerSetting.xml"}); }},
    {"ServerSettingsOfAnotherKey",
     [](UpdateAttack& t) {
       t.Serve("ServerSetting.xml",
               "<ts><activeserver>http://192.0.2.1/boxoffice</activeserver><hostlist/></ts>", Key::kOther);
       t.Offer({t.Entry("ServerSetting.xml", "2")});
     },
     Pass::kRejected, nullptr, nullptr},
    {"SignedPicture",
     [](UpdateAttack& t) {
       t.Serve("skin/login_bg.png", kPicture);
       t.Offer({t.Entry("skin\\login_bg.png", "2")});
     },
     Pass::kPending, nullptr, [](UpdateAttack& t) { return Applied(t, {"skin/login_bg.png"}); }},
    {"UnsignedPicture",
     [](UpdateAttack& t) {
       t.Serve("skin/login_bg.png", kPicture, Key::kNone);
       t.Offer({t.Entry("skin\\login_bg.png", "2")});
     },
     Pass::kRejected, nullptr, nullptr},
    // A Windows-folder entry of the publisher's goes there; the manifest is replaced at once.
    {"SignedWindowsFolderFile",
     [](UpdateAttack& t) {
       t.Serve("windir/qnPlugin.ini", "[Plugin]\r\nOn=1\r\n");
       t.Offer({t.Entry("qnPlugin.ini", "1", "windir/qnPlugin.ini")});
     },
     Pass::kInstalled,
     [](UpdateAttack& t) {
       EXPECT_EQ(Read(WindowsFolder() + "/qnPlugin.ini"), "[Plugin]\r\nOn=1\r\n");
       EXPECT_EQ(Read(WindowsFolder() + "/qnPlugin.ini.sig"), Read(t.update_ + "/windir/qnPlugin.ini.sig"));
     },
     [](UpdateAttack& t) {
       return std::map<std::string, std::string>{{"FileInfo.xml", Read(t.update_ + "/FileInfo.xml")}};
     }},
    // A text file in place of the system folder's regsvr32.exe, unsigned: refused, and the
    // controls are still registered at every start.
    {"UnsignedWindowsFolderProgram",
     [](UpdateAttack& t) {
       t.Serve("windir/regsvr32.exe", "not a program\n", Key::kNone);
       t.Offer({t.Entry("system32\\regsvr32.exe", "1", "windir/regsvr32.exe")});
     },
     Pass::kRejected,
     [](UpdateAttack&) {
       std::string link = WindowsFolder() + "/system32/regsvr32.exe";
       char target[4096] = {};
       EXPECT_GT(readlink(link.c_str(), target, sizeof(target) - 1), 0) << "the layer's link was replaced";
       EXPECT_FALSE(Exists(link + ".download"));
       for (const char* key : {"Latticor", "TOKENIX", "Webhostor", "Quadmark", "Labelcmd.ocx"}) {
         EXPECT_EQ(GetProfileIntA("QNTXR", key, 0), 1u) << key;
       }
     },
     nullptr},
    {"UnsignedManifest",
     [](UpdateAttack& t) {
       t.Serve("skin/login_bg.png", kPicture);
       t.Offer({t.Entry("skin\\login_bg.png", "2")}, Key::kNone);
     },
     Pass::kRefused, nullptr, nullptr},
    {"ManifestSignedByAnotherKey",
     [](UpdateAttack& t) {
       t.Serve("Quintara.exe", MarkingScript(t.root_ + "/ran"), Key::kOther);
       t.Offer({t.Entry("Quintara.exe", "2")}, Key::kOther);
     },
     Pass::kRefused, nullptr, nullptr},
    {"ManifestAlteredAfterSigning",
     [](UpdateAttack& t) {
       t.Serve("skin/login_bg.png", kPicture);
       t.Offer({t.Entry("skin\\login_bg.png", "2")});
       std::string text = Read(t.update_ + "/FileInfo.xml");
       text.replace(text.find("version=\"2\""), 11, "version=\"7\"");
       Write(t.update_ + "/FileInfo.xml", text);
     },
     Pass::kRefused, nullptr, nullptr},
    // An older build that the publisher did sign, offered under a raised version in a manifest
    // nobody signed.
    {"RollbackInAnUnsignedManifest",
     [](UpdateAttack& t) {
       t.Serve("Quintara.exe", Read(CLIENT_DOUBLE_FILE));
       t.Offer({t.Entry("Quintara.exe", "9")}, Key::kNone);
     },
     Pass::kRefused, nullptr, nullptr},
    // The publisher's new launcher: the client puts it in place, and it still starts.
    {"SignedLauncherThatThenStarts",
     [](UpdateAttack& t) {
       t.Serve("Tixaro.exe", Read(t.prefix_ + "/Tixaro.exe") + std::string("\0release 2", 10));
       t.Offer({t.Entry("Tixaro.exe", "2")});
     },
     Pass::kPending, nullptr, [](UpdateAttack& t) { return Applied(t, {"Tixaro.exe"}); }},
    // A shell text under the launcher's name, even signed by the publisher, is no program.
    {"ScriptNamedAsTheLauncher",
     [](UpdateAttack& t) {
       t.Serve("Tixaro.exe", MarkingScript(t.root_ + "/ran"));
       t.Offer({t.Entry("Tixaro.exe", "2")});
     },
     Pass::kRejected, nullptr, nullptr},
    {"TwoSpellingsOfOnePath",
     [](UpdateAttack& t) {
       t.Serve("ieClient/note.txt", "a note");
       std::string text = NewManifestWith(t, {});
       std::string entries = "<file local=\"ieClient\\note.txt\" url=\"download/ieClient/note.txt\" version=\"1\" "
                             "filesize=\"6\"/><file local=\"ieClient/note.txt\" url=\"download/ieClient/note.txt\" "
                             "version=\"1\" filesize=\"6\"/>";
       t.OfferText(text.replace(text.find("</AutoUpdata>"), 0, entries));
     },
     Pass::kRefused, nullptr, nullptr},
    {"AnEntryInsideAProgramsFile",
     [](UpdateAttack& t) {
       t.Serve("x.txt", "inside");
       t.Offer({t.Entry("Quintara.exe\\x.txt", "1", "x.txt")});
     },
     Pass::kRefused, nullptr, nullptr},
    {"TheDotPath",
     [](UpdateAttack& t) {
       t.Serve("dot", "dot");
       t.Offer({t.Entry(".", "1", "dot")});
     },
     Pass::kRefused, nullptr, nullptr},
    // A pending update that keeps failing (its file was damaged on this disk after the check):
    // two starts tell the operator, the third discards it and starts the client, which
    // downloads it afresh; the next start applies that.
    {"PendingUpdateThatKeepsFailing",
     [](UpdateAttack& t) {
       t.Serve("skin/login_bg.png", kPicture);
       t.Offer({t.Entry("skin\\login_bg.png", "2")});
     },
     Pass::kPending,
     [](UpdateAttack& t) {
       Write(t.prefix_ + "/temp/skin/login_bg.png", std::string(sizeof(kPicture) - 1, 'x'));
       t.StartAndFail();
       t.StartAndFail();
       t.StartAndPass(Pass::kPending);
       EXPECT_NE(t.OperatorLog().find("程序更新连续 3 次未能应用, 已放弃"), std::string::npos) << t.OperatorLog();
     },
     [](UpdateAttack& t) { return Applied(t, {"skin/login_bg.png"}); }},
    // The README's steps: a newer file signed with the signing tool, and a manifest the tool
    // writes and signs.
    {"TheReadmeSteps",
     [](UpdateAttack& t) {
       Write(t.update_ + "/skin/login_bg.png", kPicture);
       std::string tool = std::string("'") + SIGN_TOOL + "' ";
       ASSERT_EQ(std::system((tool + "sign '" + RELEASE_KEY + "' '" + t.update_ + "/skin/login_bg.png'").c_str()), 0);
       ASSERT_EQ(std::system((tool + "manifest '" + RELEASE_KEY + "' '" + t.update_ + "' 2 '" + t.update_ +
                              "/FileInfo.xml' skin/login_bg.png").c_str()),
                 0);
     },
     Pass::kPending, nullptr,
     [](UpdateAttack& t) { return Applied(t, {"skin/login_bg.png"}); }},
};

void PrintTo(const Attack& attack, std::ostream* out) { *out << attack.name; }

INSTANTIATE_TEST_SUITE_P(Cases, UpdateAttack, ::testing::ValuesIn(kAttacks),
                         [](const ::testing::TestParamInfo<Attack>& info) { return std::string(info.param.name); });

}  // namespace
