// Small parts of the user interface the core leaves out: keyboard state, carets, menu handles.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "WinControls.h"
#include "winlayer/Input.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

// Holds input state that has no place in the window table: which keys are down, the one caret, and
// the menu handle of each window. SetKeyDown feeds the key table, and GetKeyState reads it without
// a lock because each entry is atomic. The caret and the menus share one mutex, which is held
// while IsWindow takes the window table's lock, so code holding the table's lock must not call in
// here.
std::atomic_bool g_keys[256];

struct CaretState {
  HWND owner = nullptr;
  POINT position{0, 0};
  SIZE size{0, 0};
  // Hidden while above zero. A new caret starts at 1, so it takes one ShowCaret to bring it out.
  int hideCount = 1;
};

std::mutex& StateMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

CaretState& Caret() {
  static CaretState caret;
  return caret;
}

std::unordered_map<uintptr_t, HMENU>& Menus() {
  static auto* menus = new std::unordered_map<uintptr_t, HMENU>;
  return *menus;
}

}  // namespace

void SetKeyDown(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) g_keys[virtualKey] = down;
}

void ResetKeyboardState() {
  for (auto& key : g_keys) key = false;
}

}  // namespace winlayer

SHORT GetKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  // As a SHORT this is negative, so callers may test either the sign or the 0x8000 bit. The toggle
  // bit is not reported.
  return winlayer::g_keys[virtualKey] ? static_cast<SHORT>(0x8000) : 0;
}

SHORT GetAsyncKeyState(int virtualKey) { return GetKeyState(virtualKey); }

BOOL SetMenu(HWND window, HMENU menu) {
  if (!IsWindow(window)) return FALSE;
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  if (menu) winlayer::Menus()[reinterpret_cast<uintptr_t>(window)] = menu;
  else winlayer::Menus().erase(reinterpret_cast<uintptr_t>(window));
  return TRUE;
}

HMENU GetMenu(HWND window) {
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  auto it = winlayer::Menus().find(reinterpret_cast<uintptr_t>(window));
  // The window is checked as well as the entry, so a handle that is no longer live has no menu.
  return it == winlayer::Menus().end() || !IsWindow(window) ? nullptr : it->second;
}

BOOL DrawMenuBar(HWND window) { return IsWindow(window); }

BOOL CreateCaret(HWND window, HBITMAP, int width, int height) {
  if (!IsWindow(window)) return FALSE;
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  // Replaces whatever caret existed, whichever window owned it; position and hide count start
  // over.
  winlayer::Caret() = winlayer::CaretState{window, {0, 0}, {width, height}, 1};
  return TRUE;
}

BOOL DestroyCaret() {
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  winlayer::Caret() = winlayer::CaretState{};
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  if (!winlayer::Caret().owner) return FALSE;
  winlayer::Caret().position = {x, y};
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  if (!point) return FALSE;
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  *point = winlayer::Caret().position;
  return TRUE;
}

BOOL ShowCaret(HWND window) {
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  auto& caret = winlayer::Caret();
  if (!caret.owner || (window && window != caret.owner)) return FALSE;
  // Stops at zero, so extra shows are not saved up. After HideCaret twice (0, 1, 2) two ShowCaret
  // calls are needed.
  if (caret.hideCount > 0) --caret.hideCount;
  return TRUE;
}

BOOL HideCaret(HWND window) {
  std::lock_guard<std::mutex> lock(winlayer::StateMutex());
  auto& caret = winlayer::Caret();
  if (!caret.owner || (window && window != caret.owner)) return FALSE;
  ++caret.hideCount;
  return TRUE;
}
