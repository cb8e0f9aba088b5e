// Pieces the shell's tests share: a parent window that records the messages the shell's
// windows send it, and a module window of a given size.
#pragma once

#include <string>
#include <vector>

#include "ScrollHostDlg.h"
#include "afxwin.h"

namespace shelltest {

struct Received {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A plain top-level window (a stand-in for the main view) that keeps what it received.
class RecordingParent : public CWnd {
 public:
  bool CreateTopLevel(int width = 900, int height = 600);
  std::vector<Received> received;
  // Answer to WM_TAB_QUERY_NO_CLOSE for each tab index (missing: 0).
  std::vector<LRESULT> noClose;
  std::vector<UINT> Messages() const;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class TestModule : public CWnd, public IHostedModule {
 public:
  TestModule(int width, int height) : m_width(width), m_height(height) {}
  BOOL Create(LPCTSTR lpszWindowName, CWnd* pParentWnd) override;
  int m_width;
  int m_height;
};

// A temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  const std::string& Path() const { return m_path; }
  std::string WindowsPath(const std::string& name) const;

 private:
  std::string m_path;
};

}  // namespace shelltest
