/*
 * Builds a throwaway client installation in a temporary folder, starts a server for it and works
 * the login dialog from a list of steps. SetUp points the home folder, drive C, the program file
 * and the network interfaces into that folder; TearDown removes the hooks and deletes it.
 * DriveLoginDialog only stores the steps and a deadline, so it is called before the dialog opens;
 * the modal hook then runs them. A step returns true when it is done and false to be tried again
 * on a later pass.
 */
#include "ClientInstall.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>

#include "LoginDlg.h"
#include "PathMap.h"
#include "StandInTexts.h"
#include "nb30.h"
#include "ole2.h"
#include "winlayer/Hooks.h"

namespace {

// Copies byte for byte. Nothing is checked: a missing source leaves an empty target.
void Copy(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream(to, std::ios::binary) << in.rdbuf();
}

constexpr UINT_PTR kScriptTimer = 0x5C17;

// The password field and the key check box together mark the login dialog; other modal windows are
// left alone.
bool IsLoginDialog(HWND window) {
  return GetDlgItem(window, CLoginDlg::IDC_PASSWORD) && GetDlgItem(window, CLoginDlg::IDC_KEY_CHECK);
}

}  // namespace

void ClientInstall::SetUp() {
  // As the program's start-up does (AfxOleInit) before any XML is read.
  ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
  char pattern[] = "/tmp/quintara-client-XXXXXX";
  // mkdtemp fills in the pattern and creates a folder of its own for each run, so runs side by
  // side do not collide.
  root_ = mkdtemp(pattern);
  // Parents come before their children, as mkdir creates one level at a time.
  for (const char* sub : {"/home", "/c", "/c/Quintara", "/c/Quintara/skin", "/net", "/net/eth0", "/server"})
    mkdir((root_ + sub).c_str(), 0755);
  setenv("WINLAYER_HOME", (root_ + "/home").c_str(), 1);
  winlayer::SetDriveRoot('C', root_ + "/c");
  winlayer::SetProgramFileOverride(ProgramFolder() + "/Quintara.exe");
  for (const char* picture : {"/login_bg.png", "/login_logo.png"})
    Copy(std::string(QUINTARA_SKIN_DIR) + picture, ProgramFolder() + "/skin" + picture);
  // Imitates the Linux sysfs entry of a network card, where type 1 is Ethernet, so the hardware
  // address is the same on every machine.
  std::ofstream(root_ + "/net/eth0/type") << "1\n";
  std::ofstream(root_ + "/net/eth0/address") << "00:1a:2b:3c:4d:5e\n";
  winlayer::SetNetworkInterfaceFolder(root_ + "/net");
  char cwd[4096];
  // Remembered so that TearDown can leave the temporary folder.
  previousFolder_ = getcwd(cwd, sizeof(cwd));
  ASSERT_EQ(chdir(ProgramFolder().c_str()), 0);

  Copy(STANDIN_DEMO_DATA, root_ + "/server/" + kDemoDataFileName);
  AddServices();
  ASSERT_TRUE(server_.Start(root_ + "/server", 0)) << server_.Error();
  // Written after the start, because the settings contain the running server's address.
  WriteSettings(SettingsFor(server_.BaseUrl()));

  // Message boxes are answered with OK at once, so none blocks a test; their texts are kept for
  // later checks.
  winlayer::SetMessageBoxHook([this](const winlayer::MessageBoxCall& call) {
    std::lock_guard<std::mutex> lock(lock_);
    messageBoxes_.push_back(call.text);
    return IDOK;
  });
  winlayer::SetModalHook([this](HWND window, winlayer::ModalEvent event) {
    if (!IsLoginDialog(window)) return;
    // A tick keeps idle passes coming while a step waits for something that posts nothing.
    if (event == winlayer::ModalEvent::Started) SetTimer(window, kScriptTimer, 100, nullptr);
    if (std::chrono::steady_clock::now() > deadline_ && !ScriptFinished()) {
      ADD_FAILURE() << "the dialog script stopped at step " << next_;
      // Skipping the remaining steps reports the failure once, and the cancel closes the dialog so
      // the test cannot hang.
      next_ = steps_.size();
      PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
      return;
    }
    // One step per idle pass: what a step posted is handled before the next step looks.
    if (next_ < steps_.size() && steps_[next_](window)) {
      ++next_;
      // The empty message wakes the loop, so another idle pass follows without waiting for the
      // timer.
      PostMessageA(window, WM_NULL, 0, 0);
    }
  });
}

void ClientInstall::TearDown() {
  // The hooks hold this object, so they are removed before anything they use is taken down.
  winlayer::SetModalHook(nullptr);
  winlayer::SetMessageBoxHook(nullptr);
  winlayer::SetNetworkInterfaceFolder("");
  winlayer::SetProgramFileOverride("");
  unsetenv("TOKENIX_SETTINGS");
  server_.Stop();
  (void)chdir(previousFolder_.c_str());
  // The working folder has been changed back and the server stopped, so neither still uses what is
  // deleted.
  std::system(("rm -rf '" + root_ + "'").c_str());
  OleUninitialize();
}

void ClientInstall::WriteSettings(const std::string& text) {
  std::ofstream(ProgramFolder() + "/ServerSetting.xml", std::ios::binary) << text;
}

// A missing file reads as an empty string.
std::string ClientInstall::ReadProgramFile(const std::string& name) const {
  std::ifstream in(ProgramFolder() + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The address becomes both the active server and the first host, so the active one is found in the
// list. It is inserted unescaped and must contain no XML markup characters.
std::string ClientInstall::SettingsFor(const std::string& url) const {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ts>\n  <!-- 当前服务器 -->\n"
         "  <activeserver>" + url + "</activeserver>\n  <hostlist>\n"
         "    <host name=\"本机演示服务器\" url=\"" + url + "\" location=\"本机\"/>\n"
         "    <host name=\"备用服务器\" url=\"http://127.0.0.1:1/boxoffice\" location=\"备用\"/>\n"
         "  </hostlist>\n</ts>\n";
}

// Reads the log named after today's local date; without such a file the result is empty.
std::vector<std::string> ClientInstall::LogLines() const {
  std::time_t now = std::time(nullptr);
  std::tm local;
  localtime_r(&now, &local);
  char name[64];
  std::strftime(name, sizeof(name), "/logs/%Y-%m-%d.log", &local);
  std::ifstream in(ProgramFolder() + name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

void ClientInstall::DriveLoginDialog(std::vector<Step> steps, int limitMs) {
  steps_ = std::move(steps);
  next_ = 0;
  // The time runs from this call, not from the opening of the dialog: with a limit of 5000, slow
  // work in between uses up part of the five seconds.
  deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
}

// The assertions leave only this method; a test that must not go on after a failure has to check
// for it.
void ClientInstall::UseKey(const std::string& settings) {
  setenv("TOKENIX_SETTINGS", (root_ + "/key.ini").c_str(), 1);
  std::ofstream(root_ + "/key.ini") << "[Key]\n" << settings;
  HMODULE library = LoadLibraryA(TOKENIX_DLL);
  ASSERT_NE(library, nullptr);
  auto registerServer = reinterpret_cast<HRESULT (*)()>(GetProcAddress(library, "DllRegisterServer"));
  ASSERT_NE(registerServer, nullptr);
  ASSERT_EQ(registerServer(), S_OK);
}

// Returns a copy taken under the lock, so the caller can read it while further boxes are recorded.
std::vector<std::string> ClientInstall::MessageBoxTexts() {
  std::lock_guard<std::mutex> lock(lock_);
  return messageBoxes_;
}

// At most 511 bytes of the text are returned; a missing control gives an empty string.
std::string ClientInstall::StatusText(HWND dialog) {
  char text[512] = {};
  GetDlgItemTextA(dialog, CLoginDlg::IDC_STATUS, text, sizeof(text));
  return text;
}

bool ClientInstall::IsVisible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }

ClientInstall::Step ClientInstall::TypedMode() {
  return [](HWND dialog) {
    HWND check = GetDlgItem(dialog, CLoginDlg::IDC_KEY_CHECK);
    // A click, not a set state, so the dialog's own handler runs as it does for a user. A box
    // already cleared is left alone.
    if (SendMessageA(check, BM_GETCHECK, 0, 0) == BST_CHECKED) SendMessageA(check, BM_CLICK, 0, 0);
    return true;
  };
}

ClientInstall::Step ClientInstall::Type(const std::string& user, const std::string& password) {
  // Captured by value, since the step runs long after the arguments are gone.
  return [user, password](HWND dialog) {
    SetDlgItemTextA(dialog, CLoginDlg::IDC_USER, user.c_str());
    SetDlgItemTextA(dialog, CLoginDlg::IDC_PASSWORD, password.c_str());
    return true;
  };
}

ClientInstall::Step ClientInstall::PressEnterInPassword() {
  return [](HWND dialog) {
    HWND edit = GetDlgItem(dialog, CLoginDlg::IDC_PASSWORD);
    // Posted, so the key passes through the message loop, where a dialog picks up Enter; a sent
    // message would go straight to the field.
    PostMessageA(edit, WM_KEYDOWN, VK_RETURN, 0);
    PostMessageA(edit, WM_KEYUP, VK_RETURN, 0);
    return true;
  };
}

ClientInstall::Step ClientInstall::ClickLogin() {
  return [](HWND dialog) {
    // Sent, so the click has been handled by the time the step is done.
    SendMessageA(GetDlgItem(dialog, CLoginDlg::IDC_LOGIN), BM_CLICK, 0, 0);
    return true;
  };
}

ClientInstall::Step ClientInstall::Cancel() {
  return [](HWND dialog) {
    // Posted, so the dialog ends after the modal hook has returned.
    PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    return true;
  };
}

// Counts from the start of the test, not from this step: after one box, waiting for a second needs
// a count of 2.
ClientInstall::Step ClientInstall::WaitForMessageBoxes(size_t count) {
  return [this, count](HWND) { return MessageBoxTexts().size() >= count; };
}

ClientInstall::Step ClientInstall::WaitForRequests(size_t count) {
  return [this, count](HWND) { return server_.RequestCount() >= count; };
}

ClientInstall::Step ClientInstall::WaitUntilIdle() {
  return [](HWND dialog) {
    // Looks only among windows with a permanent object; with none found, the step is tried again
    // until the deadline.
    CLoginDlg* login = dynamic_cast<CLoginDlg*>(CWnd::FromHandlePermanent(dialog));
    return login && !login->IsWaiting();
  };
}

// Runs the check once and goes on whatever it finds; failures show up only through the test's own
// assertions.
ClientInstall::Step ClientInstall::Check(std::function<void(HWND dialog)> check) {
  return [check](HWND dialog) {
    check(dialog);
    return true;
  };
}
