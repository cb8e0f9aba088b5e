// The seat-layout editor in a scroll host of a top-level window, against the stand-in server on
// loopback (the demo data, operator lihua) or against a loopback server with canned replies;
// the grid control is the real Latticor.dll; modal dialogs are driven step by step from the
// modal hook; message boxes are recorded and answered.
#pragma once

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LoopbackServer.h"
#include "ScrollHostDlg.h"
#include "SeatLayoutDlg.h"
#include "StandInServer.h"

namespace layouttest {

// A step of a modal dialog's script: true when done, so that the next one may run.
using Step = std::function<bool(HWND dialog)>;

Step Do(std::function<void(HWND)> action);
Step Until(std::function<bool(HWND)> condition);
Step SetText(int id, const std::string& text);
Step Click(int id);
Step PressEnter();
// Chooses the item of that name as the operator does (a selection change notified to the dialog).
Step Choose(int id, const std::string& name);
Step WaitForItems(int id, int count);

std::string ControlText(HWND dialog, int id);
std::vector<std::string> Items(HWND dialog, int id);

class LayoutFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  static void TearDownTestSuite();
  void SetUp() override;
  void TearDown() override;

  // The stand-in server with the demo halls, and a login of lihua (venue functions).
  void StartStandIn(const std::string& login = "lihua", const std::string& password = "lh-2024-demo");
  // A loopback server whose replies the test sets; the session cookie is a made-up one.
  void StartLoopback();
  // The editor in its scroll host, sized to fill a top-level window of that size.
  void OpenEditor(int width = 1500, int height = 1000);
  // LoadLayout and wait for its reply.
  bool Load(const std::string& key, const std::string& layoutKey);
  // Waits until a change and the reload after it are answered (count: requests before it).
  bool WaitForReload(size_t before);

  // The script for the next modal dialog(s); steps run one per idle pass.
  void Script(std::vector<Step> steps);
  bool ScriptDone() const { return next_ >= steps_.size(); }
  void ClickEditorButton(int id);

  // Mouse selection on the grid: a press on one cell, a drag to another, the release; a click
  // with the control key adds a cell.
  void Drag(int row1, int column1, int row2, int column2);
  void ControlClick(int row, int column);
  POINT CellPoint(int row, int column);

  std::string Attribute(int row, int column, int index);
  std::vector<std::pair<int, int>> SelectedCells() const;

  // The server's database.
  std::string SeatIdAt(const std::string& layout, int row, int column);
  std::string SeatValue(const std::string& layout, const std::string& id, const char* column);
  std::string LayoutDigest(const std::string& layout);
  int SeatCount(const std::string& layout);
  size_t Requests() const;

  std::vector<std::string> Messages();
  void ClearMessages();

  static std::string* home_;
  std::string data_;
  std::string previousFolder_;
  std::unique_ptr<standin::StandInServer> server_;
  std::unique_ptr<loopback::LoopbackServer> loopback_;
  std::string cookie_;
  CWnd parent_;
  CScrollHostDlg* host_ = nullptr;
  CSeatLayoutDlg* editor_ = nullptr;
  std::vector<std::string> messages_;
  std::vector<Step> steps_;
  size_t next_ = 0;
  std::vector<HWND> dialogs_;  // the modal windows seen, in order
};

}  // namespace layouttest
