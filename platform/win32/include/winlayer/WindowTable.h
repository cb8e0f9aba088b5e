// The window table, for the layer's own modules (controls, GDI, the display backend).
// System code never includes this: it uses HWND and the Win32 functions.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../WinUser.h"

namespace winlayer {

struct ThreadQueue;

// Per-module state attached to a window, owned by the window and destroyed with it.
enum class WindowSlot { Control = 0, Paint = 1, Display = 2, Scroll = 3, Count = 4 };

struct WindowObject {
  HWND handle = nullptr;
  std::string className;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;  // WS_CHILD windows
  HWND owner = nullptr;   // top-level windows
  LONG_PTR id = 0;
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR dialogResult = 0;  // DWLP_MSGRESULT
  RECT rect{};                // in the parent's client coordinates, or screen coordinates
  RECT normalRect{};          // before maximising
  std::string text;
  DWORD threadId = 0;
  std::shared_ptr<ThreadQueue> queue;
  std::vector<HWND> children;  // creation order: the first is the top of the z-order
  bool destroying = false;
  HFONT font = nullptr;
  bool updatePending = false;
  RECT updateRect{};
  bool eraseBackground = false;
  std::map<std::string, HANDLE> props;
  std::shared_ptr<void> slots[static_cast<int>(WindowSlot::Count)];
};

// Returns the live window, or null. The object stays valid while the pointer is held, even if
// the window is destroyed meanwhile (check destroying).
std::shared_ptr<WindowObject> FindWindowObject(HWND window);
// All live top-level windows (no WS_CHILD), in creation order.
std::vector<HWND> TopLevelWindows();
template <class T>
std::shared_ptr<T> WindowSlotAs(HWND window, WindowSlot slot) {
  auto object = FindWindowObject(window);
  return object ? std::static_pointer_cast<T>(object->slots[static_cast<int>(slot)]) : nullptr;
}
void SetWindowSlot(HWND window, WindowSlot slot, std::shared_ptr<void> state);
// The table's lock, for reading several fields of a WindowObject consistently.
std::recursive_mutex& WindowTableMutex();

}  // namespace winlayer
