// cmake --install lays out an install folder that works: every file in its place, every
// program signed for the pinned publisher key, a manifest that describes the release, and a
// launcher that registers the controls and starts the client from there.
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "FileInfo.h"
#include "PathMap.h"
#include "objbase.h"
#include "windows.h"
#include "winlayer/CodeSigning.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

bool Exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

long SizeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? static_cast<long>(info.st_size) : -1;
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

class InstallLayout : public ::testing::Test {
 protected:
  void SetUp() override {
    CoInitialize(nullptr);
    char pattern[] = "/tmp/install-layout-XXXXXX";
    root_ = mkdtemp(pattern);
    prefix_ = root_ + "/Quintara";
    mkdir((root_ + "/home").c_str(), 0755);
  }
  void TearDown() override {
    // Whatever an assertion cut short: no program of this install outlives the test.
    for (const char* program : {"/Quintara.exe", "/Tixaro.exe"}) {
      for (pid_t pid : ProcessesOf(prefix_ + program)) kill(pid, SIGKILL);
    }
    for (const char* name : {"WINLAYER_HOME", "WINLAYER_PROGRAMS"}) unsetenv(name);
    std::system(("rm -rf '" + root_ + "'").c_str());
    CoUninitialize();
  }
  std::string root_;
  std::string prefix_;
};

TEST_F(InstallLayout, CmakeInstallLaysOutAWorkingInstallFolder) {
  std::string command = std::string("'") + CMAKE_COMMAND + "' --install '" + BUILD_FOLDER + "' --prefix '" + prefix_ +
                        "' > '" + root_ + "/install.txt' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << Read(root_ + "/install.txt");

  const char* programs[] = {"Tixaro.exe", "Quintara.exe", "ieClient/Latticor.dll", "ieClient/Tokenix.ocx",
                            "ieClient/Webhostor.ocx", "ieClient/Quadmark.ocx", "ieClient/Labelcmd.ocx"};
  // Every file of the release is signed by the key whose public half the programs have built in;
  // that key is no file of the install folder.
  std::string publisher = std::string(BUILD_FOLDER) + "/signing/publisher.pem";
  for (const char* file : programs) {
    EXPECT_EQ(winlayer::VerifyFileSignature(prefix_ + "/" + file, publisher), 0) << file;
  }
  for (const char* file : {"server/update/FileInfo.xml", "ieClient/qnSetPrint.ini", "ieClient/qnSysInfo.ini",
                           "skin/login_bg.png"}) {
    EXPECT_EQ(winlayer::VerifyFileSignature(prefix_ + "/" + file, publisher), 0) << file;
  }
  EXPECT_FALSE(Exists(prefix_ + "/publisher.pem"));
  for (const char* file : {"FileInfo.xml", "ServerSetting.xml", "skin", "ieClient/qnSetPrint.ini",
                           "ieClient/qnSysInfo.ini", "libexec/winlayer/regsvr32", "server/quintara-server"}) {
    EXPECT_TRUE(Exists(prefix_ + "/" + file)) << file;
  }
  // The installed manifest describes the release; the stand-in server holds the same release.
  CFileInfo manifest;
  ASSERT_TRUE(manifest.LoadFile(winlayer::ToWindowsPath(prefix_ + "/FileInfo.xml")));
  for (const char* file : programs) {
    std::string local = file;
    for (char& c : local) {
      if (c == '/') c = '\\';
    }
    ASSERT_EQ(manifest.m_files.count(local), 1u) << file;
    EXPECT_EQ(manifest.m_files[local].filesize, std::to_string(SizeOf(prefix_ + "/" + file))) << file;
    EXPECT_EQ(Read(prefix_ + "/server/update/" + file), Read(prefix_ + "/" + file)) << file;
  }
  EXPECT_EQ(Read(prefix_ + "/server/update/FileInfo.xml"), Read(prefix_ + "/FileInfo.xml"));
  EXPECT_FALSE(Exists(prefix_ + "/FileInfo.xml.sig"));

  // The installed launcher, with a layer data folder of its own and the installed regsvr32.
  setenv("WINLAYER_HOME", (root_ + "/home").c_str(), 1);
  setenv("WINLAYER_PROGRAMS", (prefix_ + "/libexec/winlayer").c_str(), 1);
  std::string launch = "cd '" + root_ + "' && '" + prefix_ + "/Tixaro.exe' > '" + root_ + "/launcher.txt' 2>&1";
  ASSERT_EQ(std::system(launch.c_str()), 0) << Read(root_ + "/launcher.txt");
  for (const char* key : {"Latticor", "TOKENIX", "Webhostor", "Quadmark", "Labelcmd.ocx"}) {
    EXPECT_EQ(GetProfileIntA("QNTXR", key, 0), 1u) << key;
  }
  // The client now waits for its operator at the login; it is closed here.
  std::vector<pid_t> clients;
  for (int i = 0; i < 500 && clients.empty(); ++i) {
    clients = ProcessesOf(prefix_ + "/Quintara.exe");
    if (clients.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(clients.size(), 1u);
  for (pid_t pid : clients) kill(pid, SIGKILL);
}

}  // namespace
