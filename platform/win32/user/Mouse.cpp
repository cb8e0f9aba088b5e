// The pointer's buttons and moves as messages: double clicks by the original platform's rule
// (same button, same window, within the double-click time and distance, a class that asks for
// them), the MK_ state, and WM_MOUSELEAVE for windows that asked with TrackMouseEvent.
#include <cstdlib>
#include <mutex>

#include "WinBase.h"
#include "WinControls.h"
#include "winlayer/Input.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

// Turns button presses and pointer moves into posted window messages. PostMouseButton first
// updates the shared key table through SetKeyDown, then compares a press with the last one kept in
// PointerState and posts the single or double message with MK_ flags read back from that table.
// PostMouseMove and PointerLeft record the cursor position and post WM_MOUSELEAVE to the window
// TrackMouseEvent registered, once the pointer is no longer over it. One lock guards both the
// press record and that registration.
struct ButtonKind {
  UINT down, up, twice;
  int virtualKey;
  WORD xbutton;
};

const ButtonKind& KindOf(MouseButton button) {
  static const ButtonKind kinds[] = {
      {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, VK_LBUTTON, 0},
      {WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, VK_RBUTTON, 0},
      {WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, VK_MBUTTON, 0},
      {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, VK_XBUTTON1, XBUTTON1},
      {WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, VK_XBUTTON2, XBUTTON2},
  };
  // The enum value is used directly as the index, so the rows must follow the numbering of
  // MouseButton.
  return kinds[static_cast<int>(button)];
}

struct PointerState {
  std::mutex lock;
  // The last press, for telling a double click.
  HWND pressWindow = nullptr;
  MouseButton pressButton = MouseButton::Left;
  unsigned long pressTime = 0;
  POINT pressPoint{0, 0};
  bool pressWasDouble = false;
  bool anyPress = false;
  // The window that asked for WM_MOUSELEAVE.
  HWND leaveWanted = nullptr;
};

PointerState& Pointer() {
  // Allocated once and not freed, so a thread still posting input while the process exits finds it
  // alive.
  static auto* state = new PointerState;
  return *state;
}

bool WantsDoubleClicks(HWND window) {
  char name[256] = {};
  WNDCLASSA info{};
  // The style is looked up by class name at each call, so a window whose class has been
  // unregistered since gets plain presses.
  return GetClassNameA(window, name, sizeof name) && GetClassInfoA(nullptr, name, &info) && (info.style & CS_DBLCLKS);
}

// Takes the window that waits for WM_MOUSELEAVE when the pointer is no longer over it.
HWND TakeLeaveWanted(HWND stillOver) {
  auto& p = Pointer();
  std::lock_guard<std::mutex> guard(p.lock);
  HWND window = p.leaveWanted;
  if (!window || window == stillOver) return nullptr;
  // Cleared as it is taken: one request gives one WM_MOUSELEAVE, and the window has to ask again
  // for the next.
  p.leaveWanted = nullptr;
  return window;
}

}  // namespace

WPARAM MouseKeyFlags() {
  WPARAM flags = 0;
  if (GetKeyState(VK_LBUTTON) & 0x8000) flags |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) & 0x8000) flags |= MK_RBUTTON;
  if (GetKeyState(VK_MBUTTON) & 0x8000) flags |= MK_MBUTTON;
  if (GetKeyState(VK_XBUTTON1) & 0x8000) flags |= MK_XBUTTON1;
  if (GetKeyState(VK_XBUTTON2) & 0x8000) flags |= MK_XBUTTON2;
  if (GetKeyState(VK_SHIFT) & 0x8000) flags |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) & 0x8000) flags |= MK_CONTROL;
  return flags;
}

UINT PostMouseButton(HWND target, MouseButton button, bool down, POINT client, unsigned long timeMs) {
  const ButtonKind& kind = KindOf(button);
  // Must come before MouseKeyFlags, so that a press carries its own MK_ flag and a release no
  // longer does.
  SetKeyDown(kind.virtualKey, down);
  UINT message = down ? kind.down : kind.up;
  if (down) {
    POINT screen = client;
    ClientToScreen(target, &screen);
    auto& p = Pointer();
    std::lock_guard<std::mutex> guard(p.lock);
    // Left presses at 1000 and 1400 ms are 400 ms apart, within the 500 allowed, and may differ by
    // 4 / 2 = 2 pixels on each axis. A press that completed a double click cannot start another,
    // so four quick presses give single, double, single, double.
    bool twice = p.anyPress && !p.pressWasDouble && p.pressWindow == target && p.pressButton == button &&
                 timeMs - p.pressTime <= GetDoubleClickTime() &&
                 std::abs(screen.x - p.pressPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
                 std::abs(screen.y - p.pressPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2 && WantsDoubleClicks(target);
    if (twice) message = kind.twice;
    p.anyPress = true;
    p.pressWindow = target;
    p.pressButton = button;
    p.pressTime = timeMs;
    p.pressPoint = screen;
    p.pressWasDouble = twice;
  }
  WPARAM wParam = MouseKeyFlags();
  // Both X buttons share the same messages; the high word tells the receiver which one it was.
  if (kind.xbutton) wParam = MAKEWPARAM(LOWORD(wParam), kind.xbutton);
  PostMessageA(target, message, wParam, MAKELPARAM(client.x, client.y));
  return message;
}

void PostMouseMove(HWND target, POINT client) {
  POINT screen = client;
  ClientToScreen(target, &screen);
  SetCursorPos(screen.x, screen.y);
  // The old window hears that the pointer left before the new one hears of the move.
  if (HWND left = TakeLeaveWanted(target)) PostMessageA(left, WM_MOUSELEAVE, 0, 0);
  PostMessageA(target, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(client.x, client.y));
}

void PointerLeft(POINT screen) {
  SetCursorPos(screen.x, screen.y);
  if (HWND left = TakeLeaveWanted(nullptr)) PostMessageA(left, WM_MOUSELEAVE, 0, 0);
}

}  // namespace winlayer

UINT GetDoubleClickTime() { return 500; }

BOOL TrackMouseEvent(LPTRACKMOUSEEVENT track) {
  if (!track || track->cbSize < sizeof(TRACKMOUSEEVENT)) return FALSE;
  auto& p = winlayer::Pointer();
  if (track->dwFlags & TME_QUERY) {
    std::lock_guard<std::mutex> guard(p.lock);
    track->dwFlags = p.leaveWanted ? TME_LEAVE : 0;
    track->hwndTrack = p.leaveWanted;
    track->dwHoverTime = 0;
    return TRUE;
  }
  if (!IsWindow(track->hwndTrack)) return FALSE;
  if (!(track->dwFlags & TME_LEAVE)) return TRUE;  // hover tracking is not offered
  if (track->dwFlags & TME_CANCEL) {
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.leaveWanted == track->hwndTrack) p.leaveWanted = nullptr;
    return TRUE;
  }
  // A pointer that is not over the window any more makes the message come at once.
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  if (WindowFromPoint(cursor) != track->hwndTrack) {
    PostMessageA(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
    return TRUE;
  }
  HWND previous;
  {
    std::lock_guard<std::mutex> guard(p.lock);
    previous = p.leaveWanted;
    p.leaveWanted = track->hwndTrack;
  }
  // Only one window can be registered at a time, so the one displaced gets its message now instead
  // of being forgotten.
  if (previous && previous != track->hwndTrack) PostMessageA(previous, WM_MOUSELEAVE, 0, 0);
  return TRUE;
}
