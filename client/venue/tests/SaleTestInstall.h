// What the picker and sale-screen tests run against: the stand-in server on loopback with the
// sale and venue services and a fresh database, an operator logged in through the client's own
// engine (theApp holds the server address and the session cookie, as after a real login), the
// grid control registered, a layer data folder (the Windows folder with its picture folder) and
// a current folder of their own (LocalSettingsIni); and a script that drives modal dialogs from
// the layer's modal hook.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StandInServer.h"
#include "afxdisp.h"
#include "windows.h"

class SaleTestInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // Starts (again) the stand-in server on the data folder and logs in.
  void StartServer();
  void StopServer();
  // A login through the engine; the session cookie goes into theApp's profile.
  bool Login();

  std::string WindowsFolder() const;  // POSIX
  std::string PictureFolder() const;  // POSIX
  std::string CurrentFolder() const { return root_ + "/work"; }
  std::string SettingsFile() const { return CurrentFolder() + "/qnLocSet.ini"; }
  // Runs SQL on the server's database (the server is paused meanwhile only by its own lock).
  void Sql(const std::string& statement);

  std::vector<std::string> messages_;  // message box texts, in order
  int messageAnswer_ = IDOK;           // what every message box answers
  std::string root_;
  std::string previousFolder_;
  std::unique_ptr<standin::StandInServer> server_;
  // Run on a new server before its services are added: a handler given here answers its path
  // in place of the service's.
  std::function<void(standin::StandInServer&)> serverSetup_;
  static std::string* home_;
};

// Drives modal windows from the modal hook: each step runs on the idle passes of the current
// modal loop until it answers true, then the next one takes over. After the time limit the modal
// window is cancelled and the script counts as failed.
class ModalScript {
 public:
  using Step = std::function<bool(HWND modal)>;
  explicit ModalScript(std::vector<Step> steps, unsigned limitMs = 30000);
  ~ModalScript();
  bool Finished() const { return next_ >= steps_.size(); }
  bool TimedOut() const { return timedOut_; }
  size_t StepsDone() const { return next_; }
  // The class of the modal window (a dialog object made by the class library).
  template <class Dialog>
  static Dialog* As(HWND modal) {
    return dynamic_cast<Dialog*>(CWnd::FromHandlePermanent(modal));
  }

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  bool timedOut_ = false;
  std::chrono::steady_clock::time_point deadline_;
};

// A press and release of the left button on a child window's client point, as the operator
// makes it; with a move between them when the end differs (a drag).
void ClickAt(HWND window, int x, int y, int toX = -1, int toY = -1);
// The grid control's own window inside its host.
HWND GridWindowOf(CWnd& host);
// Grid members through the dispatch interface.
long GridCall(CWnd& grid, DISPID id);
std::string GridText(CWnd& grid, DISPID id);
// Writes a window's picture to <build>/screenshots/<name>.
void Snapshot(HWND window, const std::string& name);
// What the window's client area shows now, as it is on the surface (nothing is painted), row by
// row; `area` in client coordinates limits it.
std::vector<COLORREF> ShownPixels(HWND window, const RECT& area);
