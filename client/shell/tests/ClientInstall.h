// A temporary install of the client: program folder with its settings and skin picture, a data
// folder for the layer (registry), a network adapter, the stand-in server on a free port, and
// hooks that answer message boxes and drive modal dialogs step by step.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StandInServer.h"
#include "windows.h"

class ClientInstall : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Further services of the stand-in server, added before it starts.
  virtual void AddServices() {}

  std::string ProgramFolder() const { return root_ + "/c/Quintara"; }
  void WriteSettings(const std::string& text);
  std::string ReadProgramFile(const std::string& name) const;
  // The settings file with the stand-in server as current server, and a second one.
  std::string SettingsFor(const std::string& url) const;
  // The lines of today's operator log.
  std::vector<std::string> LogLines() const;

  // A step of a modal dialog's script: true when done, so that the next one may run.
  using Step = std::function<bool(HWND dialog)>;
  // Runs the steps in order on the login dialog's idle passes; gives up (cancelling the dialog)
  // after the time limit.
  void DriveLoginDialog(std::vector<Step> steps, int limitMs = 20000);
  bool ScriptFinished() const { return next_ >= steps_.size(); }

  // Steps.
  static Step TypedMode();
  static Step Type(const std::string& user, const std::string& password);
  static Step PressEnterInPassword();
  static Step ClickLogin();
  static Step Cancel();
  Step WaitForMessageBoxes(size_t count);
  Step WaitForRequests(size_t count);
  static Step WaitUntilIdle();
  static Step Check(std::function<void(HWND dialog)> check);

  static std::string StatusText(HWND dialog);
  static bool IsVisible(HWND dialog, int id);

  std::vector<std::string> MessageBoxTexts();
  // Registers the USB-key control and gives it these [Key] settings.
  void UseKey(const std::string& settings);

  std::string root_;
  std::string previousFolder_;
  standin::StandInServer server_;

 private:
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::chrono::steady_clock::time_point deadline_;
  std::mutex lock_;
  std::vector<std::string> messageBoxes_;
};
