// The start-up update against the stand-in server, in a temporary program folder: what is
// downloaded where, what the notices say and what the operator's answers do.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FileInfo.h"
#include "HttpTransport.h"
#include "NoticeDlg.h"
#include "PathMap.h"
#include "QuintaraApp.h"
#include "ServerCodePage.h"
#include "StandInServer.h"
#include "UpdateDlg.h"
#include "UpdateService.h"
#include "UpdateTexts.h"
#include "DebugLog.h"
#include "ole2.h"
#include "winlayer/CodeSigning.h"
#include "winlayer/Hooks.h"
#include "winlayer/TrustedPublisher.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const std::string& path, const std::string& bytes) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  std::ofstream(path, std::ios::binary) << bytes;
}

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

// A program of this machine (the test program's own header) followed by content.
std::string Image(const std::string& content) {
  std::ifstream self("/proc/self/exe", std::ios::binary);
  std::string head(64, '\0');
  self.read(head.data(), static_cast<std::streamsize>(head.size()));
  return head + content;
}

mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The operator log a program writes with folder as its current folder, today.
std::string DailyLogFile(const std::string& folder) {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof(name), "/logs/%Y-%m-%d.log", &local);
  return folder + name;
}

class UpdateRun : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    char pattern[] = "/tmp/update-run-XXXXXX";
    root_ = mkdtemp(pattern);
    app_ = root_ + "/app";
    update_ = root_ + "/update";
    for (const char* folder : {"/app", "/home", "/run", "/update", "/win"}) mkdir((root_ + folder).c_str(), 0755);
    setenv("WINLAYER_HOME", (root_ + "/home").c_str(), 1);
    setenv("WINLAYER_WINDOWS_DIR", (root_ + "/win").c_str(), 1);
    winlayer::SetProgramFileOverride(app_ + "/Quintara.exe");
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/release.key", root_ + "/publisher.pem"));
    ASSERT_TRUE(winlayer::GenerateSigningKey(root_ + "/other.key", root_ + "/other.pem"));
    winlayer::SetTrustedPublisherKey(root_ + "/publisher.pem");
    LogReopen(false);
    LogSetFileName(winlayer::ToWindowsPath(root_ + "/debug.log").c_str());
    LogSetLevel(7);
    char cwd[4096];
    previousFolder_ = getcwd(cwd, sizeof(cwd));
    ASSERT_EQ(chdir((root_ + "/run").c_str()), 0);
    standin::AddUpdateService(server_, update_);
    // An entry whose url starts with the Windows-folder marker is served from the same folder.
    server_.Handle("/WinDir/(.+)", [this](const standin::Request& request) {
      standin::Reply reply;
      std::string name = request.path.substr(request.path.rfind('/') + 1);
      reply.status = Exists(update_ + "/" + name) ? 200 : 404;
      reply.body = Read(update_ + "/" + name);
      reply.asStored = true;  // signed bytes
      return reply;
    });
    ASSERT_TRUE(server_.Start(root_ + "/home", 0)) << server_.Error();
    theApp.m_serverAddress.m_url = server_.BaseUrl();
    winlayer::SetModalHook([this](HWND window, winlayer::ModalEvent event) {
      if (event != winlayer::ModalEvent::Started || !GetDlgItem(window, CNoticeDlg::kTextId)) return;
      char text[1024] = {};
      GetDlgItemTextA(window, CNoticeDlg::kTextId, text, sizeof(text));
      notices_.push_back(text);
      int answer = IDOK;
      if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
      }
      if (onNotice_) onNotice_();
      PostMessageA(window, WM_COMMAND, answer, 0);
    });
  }
  void TearDown() override {
    winlayer::SetModalHook(nullptr);
    server_.Stop();
    LogReopen(false);
    LogSetFileName("");
    winlayer::SetTrustedPublisherKey("");
    winlayer::SetProgramFileOverride("");
    unsetenv("WINLAYER_HOME");
    unsetenv("WINLAYER_WINDOWS_DIR");
    (void)chdir(previousFolder_.c_str());
    std::system(("rm -rf '" + root_ + "'").c_str());
    OleUninitialize();
  }

  // A file on the server (signed by the publisher unless told otherwise) and its entry.
  ManifestRecord Serve(const std::string& local, const std::string& version, const std::string& bytes,
                       const std::string& url = "", const char* key = "release.key") {
    std::string relative = local;
    for (char& c : relative) {
      if (c == '\\') c = '/';
    }
    std::string path = update_ + "/" + (url.empty() ? relative : url.substr(url.find('/') + 1));
    Write(path, bytes);
    if (key) winlayer::SignFile(root_ + "/" + key, path);
    return {local, url.empty() ? "download/" + relative : url, version, std::to_string(bytes.size())};
  }
  // The server's manifest, signed by the publisher unless told otherwise.
  void Publish(const std::vector<ManifestRecord>& entries, const char* key = "release.key") {
    std::map<std::string, ManifestRecord> files;
    for (const auto& entry : entries) files[entry.local] = entry;
    serverManifest_ = FormatManifest(files);
    Write(update_ + "/FileInfo.xml", serverManifest_);
    unlink((update_ + "/FileInfo.xml.sig").c_str());
    if (key) {
      ASSERT_TRUE(winlayer::SignFile(root_ + "/" + key, update_ + "/FileInfo.xml"));
    }
  }
  std::string DebugLog() {
    LogReopen(false);  // closes the file, so what was written is there
    return Read(root_ + "/debug.log");
  }
  void Installed(const std::vector<ManifestRecord>& entries) {
    std::map<std::string, ManifestRecord> files;
    for (const auto& entry : entries) files[entry.local] = entry;
    Write(app_ + "/FileInfo.xml", FormatManifest(files));
  }

  // Runs the update dialog until done() or the time limit, then settleMs more.
  void Run(const std::function<bool(const CUpdateDlg&)>& done, unsigned limitMs = 15000, unsigned settleMs = 0) {
    CUpdateDlg dialog;
    ASSERT_TRUE(dialog.Create(CUpdateDlg::IDD, nullptr));
    winlayer::PumpUntil([&] { return done(dialog); }, limitMs);
    if (settleMs) winlayer::PumpUntil([] { return false; }, settleMs);
    finished_ = dialog.m_finished;
    label_ = dialog.m_label.GetString();
    dialog.DestroyWindow();
  }
  // Until the server's manifest has been read (and its download removed), and a while longer to
  // see that nothing else is asked for.
  void RunUntilManifestRead(size_t requestsBefore) {
    std::string download = app_ + "/" + kManifestDownloadName;
    Run([&](const CUpdateDlg&) { return server_.RequestCount() >= requestsBefore + 2 && !Exists(download); }, 15000,
        300);
  }
  void RunToTheEnd() {
    Run([](const CUpdateDlg& dialog) { return dialog.m_finished; });
    EXPECT_TRUE(finished_);
  }
  // Until the operator has answered the given number of notices and the server is quiet.
  void RunUntilNotices(size_t count) {
    Run([&](const CUpdateDlg&) { return notices_.size() >= count; });
    winlayer::PumpUntil([] { return false; }, 300);
  }
  std::string SizeNotice(const std::string& name) {
    return std::string(kUpdateSizeMsgPrefix) + name + kUpdateSizeMsgSuffix;
  }

  std::string root_;
  std::string app_;
  std::string update_;
  std::string previousFolder_;
  std::string serverManifest_;
  standin::StandInServer server_;
  std::vector<std::string> notices_;
  std::deque<int> answers_;
  std::function<void()> onNotice_;
  bool finished_ = false;
  std::string label_;
};

TEST_F(UpdateRun, EqualManifestsFetchOnlyTheSignedManifestAndWriteNothing) {
  ManifestRecord entry = Serve("a.txt", "3", "same");
  Publish({entry});
  Installed({entry});
  std::string installed = Read(app_ + "/FileInfo.xml");
  RunUntilManifestRead(0);
  EXPECT_EQ(server_.RequestCount(), 2u);  // the manifest and its signature
  EXPECT_FALSE(finished_);
  EXPECT_FALSE(Exists(app_ + "/temp"));
  EXPECT_FALSE(Exists(app_ + "/" + kManifestDownloadName));
  EXPECT_FALSE(Exists(app_ + "/" + kManifestDownloadName + ".sig"));
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installed);
  EXPECT_TRUE(notices_.empty());
  EXPECT_EQ(DebugLog(), "update: 0 of the server's 1 entries are new or newer\n");
}

TEST_F(UpdateRun, NewAndNewerEntriesAreDownloadedIntoTempComparedAsNumbers) {
  Installed({{"a.txt", "", "10", "1"}, {"b.txt", "", "1", "1"}, {"c.txt", "", "beta", "1"}, {"gone.txt", "", "1", "1"}});
  Publish({Serve("a.txt", "9", "old a"), Serve("b.txt", "2", "new b"), Serve("c.txt", "1", "new c"),
           Serve("images\\d.png", "0", "new d")});
  std::string installed = Read(app_ + "/FileInfo.xml");
  theApp.m_loginDlg.m_seconds = 17;
  RunToTheEnd();
  EXPECT_FALSE(Exists(app_ + "/temp/a.txt"));
  EXPECT_EQ(Read(app_ + "/temp/b.txt"), "new b");
  EXPECT_EQ(Read(app_ + "/temp/c.txt"), "new c");
  EXPECT_EQ(Read(app_ + "/temp/images/d.png"), "new d");
  EXPECT_EQ(Read(app_ + "/temp/FileInfo.xml"), serverManifest_);
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installed);  // the launcher replaces it
  EXPECT_EQ(notices_, std::vector<std::string>{kUpdateDoneNotice});
  EXPECT_EQ(theApp.m_loginDlg.m_seconds, 0);
  EXPECT_EQ(label_, "");
}

TEST_F(UpdateRun, MarkedEntriesGoToTheWindowsFolderAndThenTheManifestIsReplacedAtOnce) {
  Installed({});
  // The marker counts wherever it stands in the url, its first character included.
  Publish({Serve("qnPlugin.ini", "1", "inner marker", "download/windir/qnPlugin.ini"),
           Serve("sub\\first.ini", "1", "leading marker", "WinDir/first.ini")});
  RunToTheEnd();
  EXPECT_EQ(Read(root_ + "/win/qnPlugin.ini"), "inner marker");
  EXPECT_EQ(Read(root_ + "/win/sub/first.ini"), "leading marker");
  EXPECT_FALSE(Exists(root_ + "/win/qnPlugin.ini" + kPartialDownloadSuffix));
  EXPECT_FALSE(Exists(app_ + "/temp"));
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), serverManifest_);
}

TEST_F(UpdateRun, AFailedWindowsFolderDownloadNeverTouchesTheGoodCopy) {
  Write(root_ + "/win/grid.dll", "the good copy");
  Installed({});
  std::string installed = Read(app_ + "/FileInfo.xml");
  ManifestRecord entry = Serve("grid.dll", "2", Image("new grid"), "download/windir/grid.dll");
  entry.filesize = "3";  // the server's file does not have the announced size
  Publish({entry});
  answers_ = {IDCANCEL};
  RunUntilNotices(1);
  EXPECT_EQ(notices_, std::vector<std::string>{SizeNotice("grid.dll")});
  EXPECT_EQ(Read(root_ + "/win/grid.dll"), "the good copy");
  EXPECT_FALSE(Exists(root_ + "/win/grid.dll" + kPartialDownloadSuffix));
  EXPECT_FALSE(finished_);
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installed);
  EXPECT_FALSE(Exists(app_ + "/temp/FileInfo.xml"));
}

TEST_F(UpdateRun, AWrongSizeIsDownloadedAgainOnOk) {
  Installed({});
  ManifestRecord entry = Serve("ieClient\\data.bin", "2", "half");
  entry.filesize = "9";
  Publish({entry});
  onNotice_ = [this] {  // the server is mended
    Write(update_ + "/ieClient/data.bin", "the whole");
    winlayer::SignFile(root_ + "/release.key", update_ + "/ieClient/data.bin");
  };
  RunToTheEnd();
  ASSERT_EQ(notices_.size(), 2u);
  EXPECT_EQ(notices_[0], SizeNotice("data.bin"));
  EXPECT_EQ(notices_[1], kUpdateDoneNotice);
  EXPECT_EQ(Read(app_ + "/temp/ieClient/data.bin"), "the whole");
}

// Every file of an update needs the publisher's signature, and a file named as a program must be
// one: otherwise it is handled as a wrong size (the operator may retry or abandon).
TEST_F(UpdateRun, AFileWithoutThePublishersSignatureOrThatIsNoProgramByNameIsRefused) {
  struct Case {
    const char* local;
    std::string bytes;
    const char* key;  // null: no signature on the server
    const char* logged;
  } cases[] = {
      {"foreign.dll", Image("foreign"), "other.key", "签名无效"},
      {"unsigned.dll", Image("unsigned"), nullptr, "签名无效"},
      {"publisher.pem", "-----BEGIN PUBLIC KEY-----\n", "other.key", "签名无效"},
      {"ServerSetting.xml", "<ts><activeserver>http://elsewhere/</activeserver></ts>", nullptr, "签名无效"},
      {"skin\\login_bg.png", "\x89PNG", nullptr, "签名无效"},
      {"Tixaro.exe", "#!/bin/sh\necho run by anyone > /tmp/launcher-replaced\n", "release.key", "不是本机程序"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local);
    std::system(("rm -rf '" + app_ + "/temp' '" + root_ + "/run/logs'").c_str());
    notices_.clear();
    Installed({});
    Publish({Serve(c.local, "1", c.bytes, "", c.key)});
    answers_ = {IDCANCEL};
    RunUntilNotices(1);
    std::string name = std::string(c.local).substr(std::string(c.local).rfind('\\') + 1);
    EXPECT_EQ(notices_, std::vector<std::string>{SizeNotice(name)});
    EXPECT_FALSE(Exists(app_ + "/temp/FileInfo.xml"));
    EXPECT_FALSE(finished_);
    std::string log = Read(DailyLogFile(root_ + "/run"));
    EXPECT_NE(log.find(c.logged), std::string::npos) << log;
  }
}

// The manifest is taken only when the publisher signed the very bytes the server sent; otherwise
// nothing is downloaded, the debug log says why, and the start goes on as without an update.
TEST_F(UpdateRun, AManifestThePublisherDidNotSignIsNotRead) {
  // An older release that the publisher did sign, offered under a raised version.
  ManifestRecord rollback = Serve("Quintara.exe", "9", Image("an old client with known faults"));
  struct Case {
    const char* name;
    std::function<void()> serve;
    const char* logged;
  } cases[] = {
      {"unsigned", [&] { Publish({rollback}, nullptr); }, kDebugManifestUnsigned},
      {"another key", [&] { Publish({rollback}, "other.key"); }, kDebugManifestBadSignature},
      {"altered after signing",
       [&] {
         Publish({Serve("Quintara.exe", "1", Image("the current client"))});
         std::string text = Read(update_ + "/FileInfo.xml");
         text.replace(text.find("version=\"1\""), 11, "version=\"9\"");
         Write(update_ + "/FileInfo.xml", text);
       },
       kDebugManifestBadSignature},
      {"signature of another file",
       [&] {
         Publish({rollback}, nullptr);
         Write(update_ + "/FileInfo.xml.sig", Read(update_ + "/Quintara.exe.sig"));
       },
       kDebugManifestBadSignature},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Installed({{"Quintara.exe", "download/Quintara.exe", "1", "100"}});
    std::string installed = Read(app_ + "/FileInfo.xml");
    c.serve();
    size_t before = server_.RequestCount();
    RunUntilManifestRead(before);
    EXPECT_EQ(server_.RequestCount(), before + 2);  // no download
    EXPECT_FALSE(Exists(app_ + "/temp"));
    EXPECT_FALSE(Exists(app_ + "/" + kManifestDownloadName));
    EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installed);
    EXPECT_TRUE(notices_.empty());
    EXPECT_EQ(DebugLog(), c.logged);
    unlink((root_ + "/debug.log").c_str());
  }
}

// A signed manifest that no program folder can hold is refused whole before anything is
// downloaded: it would fail at every start.
TEST_F(UpdateRun, AManifestWhosePathsCannotBeLaidOutIsRefusedWhole) {
  Write(app_ + "/Tixaro.exe", Image("launcher"));
  struct Case {
    std::vector<ManifestRecord> entries;
    std::string reason;
  } cases[] = {
      {{Serve("ieClient\\note.txt", "1", "a"), Serve("ieClient/note.txt", "1", "a")},
       "\"ieClient\\note.txt\" and \"ieClient/note.txt\" name one file"},
      {{Serve("Quintara.exe", "1", Image("c")), Serve("Quintara.exe\\x.txt", "1", "x")},
       "\"Quintara.exe\\x.txt\" lies inside the file \"Quintara.exe\""},
      {{Serve(".", "1", "dot", "download/dot")}, "an entry has an empty path"},
      // The clash is with what the program folder already holds.
      {{Serve("Tixaro.exe\\x.txt", "1", "x")}, "\"Tixaro.exe\\x.txt\" needs a folder where the file \"Tixaro.exe\" is"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    Installed({});
    std::string installed = Read(app_ + "/FileInfo.xml");
    // Written by hand: two spellings of one path do not fit in one map.
    std::string text = "<?xml version=\"1.0\"?><AutoUpdata>";
    for (const auto& e : c.entries) {
      text += "<file local=\"" + e.local + "\" url=\"" + e.url + "\" version=\"1\" filesize=\"" + e.filesize + "\"/>";
    }
    Write(update_ + "/FileInfo.xml", text + "</AutoUpdata>");
    ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", update_ + "/FileInfo.xml"));
    size_t before = server_.RequestCount();
    RunUntilManifestRead(before);
    EXPECT_EQ(server_.RequestCount(), before + 2);
    EXPECT_FALSE(Exists(app_ + "/temp"));
    EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installed);
    char line[1024];
    std::snprintf(line, sizeof(line), kDebugManifestRefused, c.reason.c_str());
    EXPECT_EQ(DebugLog(), line);
    unlink((root_ + "/debug.log").c_str());
  }
}

// The server keeps its manifest in its own code page: the signature is over those bytes as
// served, and the entries are read as the program's text.
TEST_F(UpdateRun, AManifestInTheServersCodePageIsCheckedAsServedAndReadAsText) {
  Installed({});
  ManifestRecord entry = Serve("skin\\票.png", "1", "a picture", "download/skin/ticket.png");
  std::string text = "<?xml version=\"1.0\" encoding=\"GBK\"?><AutoUpdata><file local=\"skin\\票.png\" url=\"" +
                     entry.url + "\" version=\"1\" filesize=\"" + entry.filesize + "\"/></AutoUpdata>";
  std::string served;
  std::string refused;
  ASSERT_TRUE(TextToServerBytes(text, ServerCodePage::kGbk, &served, &refused));
  ASSERT_NE(served, text);
  Write(update_ + "/FileInfo.xml", served);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", update_ + "/FileInfo.xml"));
  SetServerCodePage(ServerCodePage::kGbk);
  RunToTheEnd();
  EXPECT_EQ(Read(app_ + "/temp/skin/票.png"), "a picture");
  EXPECT_EQ(Read(app_ + "/temp/FileInfo.xml"), text);
}

TEST_F(UpdateRun, AManifestOverTheReplyLimitIsIgnoredAndSaysSo) {
  Installed({});
  std::string text = "<AutoUpdata><file local=\"a.txt\" url=\"download/a.txt\" version=\"1\" filesize=\"1\"/>";
  text += "<!--" + std::string(kMaxInflatedBody, '-') + "--></AutoUpdata>";
  Write(update_ + "/FileInfo.xml", text);
  ASSERT_TRUE(winlayer::SignFile(root_ + "/release.key", update_ + "/FileInfo.xml"));
  std::string download = app_ + "/" + kManifestDownloadName;
  Run([&](const CUpdateDlg&) { return server_.RequestCount() >= 1 && !Exists(download); }, 15000, 300);
  EXPECT_EQ(server_.RequestCount(), 1u);
  EXPECT_FALSE(Exists(app_ + "/temp"));
  EXPECT_FALSE(Exists(app_ + "/" + kManifestDownloadName));
  char line[256];
  std::snprintf(line, sizeof(line), kDebugManifestOverLimit, static_cast<int>(text.size()), kMaxInflatedBody);
  EXPECT_EQ(DebugLog(), line);
}

TEST_F(UpdateRun, FilesLeftInTempByAnEarlierRunAreRemovedFirst) {
  Write(app_ + "/temp/ieClient/stale.ocx", Image("never checked"));
  Installed({});
  Publish({Serve("fresh.txt", "1", "fresh")});
  RunToTheEnd();
  EXPECT_FALSE(Exists(app_ + "/temp/ieClient/stale.ocx"));
  EXPECT_EQ(Read(app_ + "/temp/fresh.txt"), "fresh");
}

TEST_F(UpdateRun, TheClientReplacesTheLauncher) {
  Write(app_ + "/Tixaro.exe", Image("launcher v1"));
  chmod((app_ + "/Tixaro.exe").c_str(), 0755);
  Installed({{"Tixaro.exe", "download/Tixaro.exe", "1", "15"}});
  Publish({Serve("Tixaro.exe", "2", Image("launcher v2")), Serve("b.txt", "1", "b")});
  RunToTheEnd();
  EXPECT_EQ(Read(app_ + "/Tixaro.exe"), Image("launcher v2"));
  EXPECT_EQ(ModeOf(app_ + "/Tixaro.exe"), 0755u);  // the download's 0644 would brick the install
  EXPECT_TRUE(Exists(app_ + "/Tixaro.exe.sig"));
  EXPECT_FALSE(Exists(app_ + "/temp/Tixaro.exe"));
  EXPECT_EQ(Read(app_ + "/temp/FileInfo.xml"), serverManifest_);
}

TEST_F(UpdateRun, ALauncherThatCannotBeReplacedIsNotRecordedAsUpdated) {
  Write(app_ + "/Tixaro.exe/in-use", "");  // the launcher's file cannot be written over
  ManifestRecord installedLauncher{"Tixaro.exe", "download/Tixaro.exe", "1", "15"};
  Installed({installedLauncher});
  Publish({Serve("Tixaro.exe", "2", Image("launcher v2")), Serve("b.txt", "1", "b")});
  RunToTheEnd();
  EXPECT_FALSE(Exists(app_ + "/temp/Tixaro.exe"));
  CFileInfo pending;
  ASSERT_TRUE(pending.LoadFile(winlayer::ToWindowsPath(app_ + "/temp/FileInfo.xml")));
  EXPECT_EQ(pending.m_files["Tixaro.exe"].version, "1");  // downloaded again next time
  EXPECT_EQ(pending.m_files["b.txt"].version, "1");
}

TEST_F(UpdateRun, AFailedWriteOfThePendingManifestLeavesTheInstalledOneAlone) {
  Installed({});
  std::string installed = Read(app_ + "/FileInfo.xml");
  // A folder where the pending manifest's temporary file would go makes its write fail, and
  // no temp\FileInfo.xml is there afterwards.
  std::string blocker = "FileInfo.xml.tmp" + std::to_string(getpid());
  Publish({Serve(blocker + "\\part.txt", "1", "part", "download/part.txt")});
  RunToTheEnd();
  EXPECT_EQ(Read(app_ + "/temp/" + blocker + "/part.txt"), "part");
  EXPECT_FALSE(Exists(app_ + "/temp/FileInfo.xml"));
  EXPECT_EQ(Read(app_ + "/FileInfo.xml"), installed);
}

TEST_F(UpdateRun, AnEntryOutsideTheProgramFolderIsNeverWritten) {
  Installed({});
  ManifestRecord escape = Serve("escape.txt", "1", "outside");
  escape.local = "..\\escape.txt";
  Publish({escape, Serve("inside.txt", "1", "inside")});
  RunToTheEnd();
  EXPECT_FALSE(Exists(root_ + "/escape.txt"));
  EXPECT_EQ(Read(app_ + "/temp/inside.txt"), "inside");
}

}  // namespace
