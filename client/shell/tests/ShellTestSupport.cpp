/*
 * Gives the shell tests a parent window that stores the messages it gets, a module window of fixed
 * size and a folder on disk. Messages the parent knows are stored in order of arrival and answered
 * at once; the rest go on to CWnd. Tests read the list afterwards, either whole or as message
 * numbers only.
 */
#include "ShellTestSupport.h"

#include <unistd.h>

#include <filesystem>

#include "ShellMessages.h"

namespace shelltest {

bool RecordingParent::CreateTopLevel(int width, int height) {
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  return CreateEx(0, className, "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, nullptr, nullptr);
}

std::vector<UINT> RecordingParent::Messages() const {
  std::vector<UINT> messages;
  for (const auto& r : received) messages.push_back(r.message);
  return messages;
}

LRESULT RecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CLOSE_MODULE_TAB:
    case WM_TAB_ITEM_CLICK:
    case WM_TAB_SELECTED:
      received.push_back({message, wParam, lParam});
      return 1;
    case WM_TAB_QUERY_NO_CLOSE:
      return wParam < noClose.size() ? noClose[wParam] : 0;
    case WM_WEB_COMMAND:
      received.push_back({message, wParam, 0});
      // The sender hands over a heap string, and the receiver must delete it. The record keeps 0
      // so that no test follows a dead pointer.
      delete reinterpret_cast<std::string*>(lParam);
      return 1;
    default: return CWnd::WindowProc(message, wParam, lParam);
  }
}

BOOL TestModule::Create(LPCTSTR, CWnd* pParentWnd) {
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
  return CWnd::Create(className, "module", WS_CHILD | WS_VISIBLE, CRect(0, 0, m_width, m_height), pParentWnd, 1);
}

TempFolder::TempFolder() {
  // Process id and object address keep apart the folders of parallel runs and of objects alive
  // together.
  m_path = (std::filesystem::temp_directory_path() / ("shell-test-" + std::to_string(getpid()) + "-" +
                                                      std::to_string(reinterpret_cast<uintptr_t>(this))))
               .string();
  std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(m_path, ignored);
}

std::string TempFolder::WindowsPath(const std::string& name) const {
  // For example, /tmp/x with a.txt becomes Z:\tmp\x\a.txt.
  std::string path = "Z:" + m_path + "/" + name;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

}  // namespace shelltest
