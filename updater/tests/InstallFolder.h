// A temporary install folder C:\app\ with its own Windows and system folders, a throw-away
// publisher key (pinned for the test, outside the install folder) and a stand-in regsvr32 that
// logs what it was asked to register.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "PathMap.h"
#include "WinBase.h"
#include "winlayer/CodeSigning.h"
#include "winlayer/TrustedPublisher.h"
#include "winlayer/SystemFolders.h"

class InstallFolder {
 public:
  InstallFolder() {
    char pattern[] = "/tmp/porticon-XXXXXX";
    root = mkdtemp(pattern);
    app = root + "/app";
    for (const char* folder : {"/app", "/app/ieClient", "/programs", "/win", "/home"}) mkdir((root + folder).c_str(), 0755);
    // Through the environment, so that the programs the tests start see the same folders.
    setenv("WINLAYER_DRIVE_C", root.c_str(), 1);
    setenv("WINLAYER_WINDOWS_DIR", (root + "/win").c_str(), 1);
    setenv("WINLAYER_SYSTEM_DIR", (root + "/win/system32").c_str(), 1);
    setenv("WINLAYER_HOME", (root + "/home").c_str(), 1);
    winlayer::SetProgramFileOverride(app + "/Tixaro.exe");
    setenv("WINLAYER_PROGRAMS", (root + "/programs").c_str(), 1);
    winlayer::GenerateSigningKey(root + "/release.key", root + "/publisher.pem");
    winlayer::SetTrustedPublisherKey(root + "/publisher.pem");
    SetRegsvr32("printf '%s\\n' \"$*\" >> '" + root + "/regsvr32.log'");
    // The operator log goes below the current folder.
    char cwd[4096];
    previousFolder = getcwd(cwd, sizeof(cwd)) ? cwd : "/";
    if (chdir(root.c_str()) != 0) previousFolder.clear();
  }
  ~InstallFolder() {
    if (!previousFolder.empty() && chdir(previousFolder.c_str()) != 0) previousFolder.clear();
    winlayer::SetTrustedPublisherKey("");
    winlayer::SetProgramFileOverride("");
    for (const char* name : {"WINLAYER_PROGRAMS", "WINLAYER_DRIVE_C", "WINLAYER_WINDOWS_DIR", "WINLAYER_SYSTEM_DIR",
                             "WINLAYER_HOME"}) {
      unsetenv(name);
    }
    std::system(("rm -rf '" + root + "'").c_str());
  }
  void SetRegsvr32(const std::string& body) { Script(root + "/programs/regsvr32", body); }
  static void Script(const std::string& path, const std::string& body) {
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body << "\n";
    chmod(path.c_str(), 0755);
  }
  // A file below the install folder; folders are made as needed.
  void Put(const std::string& relative, const std::string& bytes) {
    std::string path = app + "/" + relative;
    for (size_t slash = path.find('/', app.size() + 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
      mkdir(path.substr(0, slash).c_str(), 0755);
    }
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void PutSigned(const std::string& relative, const std::string& bytes) {
    Put(relative, bytes);
    winlayer::SignFile(root + "/release.key", app + "/" + relative);
  }
  std::string Get(const std::string& posixPath) const {
    std::ifstream in(posixPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  std::string App(const std::string& relative) const { return Get(app + "/" + relative); }
  bool Exists(const std::string& posixPath) const {
    struct stat info;
    return lstat(posixPath.c_str(), &info) == 0;
  }
  // A program of this machine (the test program's own header) followed by content.
  static std::string Image(const std::string& content) {
    std::ifstream self("/proc/self/exe", std::ios::binary);
    std::string head(64, '\0');
    self.read(head.data(), static_cast<std::streamsize>(head.size()));
    return head + content;
  }
  static std::string Manifest(const std::string& entries) {
    return "<?xml version=\"1.0\"?><AutoUpdata>" + entries + "</AutoUpdata>";
  }
  static std::string Entry(const std::string& local, const std::string& version, size_t size) {
    return "<file local=\"" + local + "\" url=\"download/" + local + "\" version=\"" + version + "\" filesize=\"" +
           std::to_string(size) + "\"/>";
  }

  std::string root;
  std::string app;
  std::string previousFolder;
  const char* dir = "C:\\app\\";
};
