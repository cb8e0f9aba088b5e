// Layered windows: the opacity and colour key of a WS_EX_LAYERED window. Headless, the values
// are kept for the display backend and for tests.
#include <map>
#include <mutex>

#include "WinCursors.h"

namespace {

struct LayeredAttributes {
  // The defaults describe an opaque window without a colour key, and are also what a layered
  // window reports before anything was set.
  COLORREF key = 0;
  BYTE alpha = 255;
  DWORD flags = 0;
};

std::mutex& LayeredMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::map<HWND, LayeredAttributes>& LayeredTable() {
  static auto* table = new std::map<HWND, LayeredAttributes>;
  return *table;
}

// The caller must hold LayeredMutex. Run on each change, this keeps entries of destroyed windows
// from piling up.
void ForgetDeadWindows() {
  auto& table = LayeredTable();
  for (auto it = table.begin(); it != table.end();) it = IsWindow(it->first) ? std::next(it) : table.erase(it);
}

}  // namespace

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  if (!IsWindow(window) || !(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return FALSE;
  std::lock_guard<std::mutex> guard(LayeredMutex());
  ForgetDeadWindows();
  // Key and alpha are stored whatever the flags say; the flags are kept beside them for the reader
  // to apply.
  LayeredTable()[window] = LayeredAttributes{key, alpha, flags};
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND window, COLORREF* key, BYTE* alpha, DWORD* flags) {
  // A window that lost the layered style fails here even if its entry is still in the table.
  if (!IsWindow(window) || !(GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_LAYERED)) return FALSE;
  std::lock_guard<std::mutex> guard(LayeredMutex());
  auto it = LayeredTable().find(window);
  LayeredAttributes attributes = it == LayeredTable().end() ? LayeredAttributes{} : it->second;
  // Each output is optional.
  if (key) *key = attributes.key;
  if (alpha) *alpha = attributes.alpha;
  if (flags) *flags = attributes.flags;
  return TRUE;
}
