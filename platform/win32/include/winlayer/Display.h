// The seam between the windowing layer and a display backend that shows top-level windows on a
// screen. Without a backend everything runs headless, as in the tests.
#pragma once

#include "../WinUser.h"
#include "Hooks.h"

namespace winlayer {

class DisplayBackend {
 public:
  virtual ~DisplayBackend() = default;
  // Top-level windows (no WS_CHILD), on the thread that owns them.
  virtual void WindowCreated(HWND window) = 0;
  virtual void WindowDestroyed(HWND window) = 0;
  virtual void WindowShown(HWND window, bool visible) = 0;
  virtual void WindowMoved(HWND window) = 0;
  virtual void WindowTextChanged(HWND window) = 0;
  // Some window inside this top-level window was invalidated (it will be painted by its queue);
  // native views follow their windows' places from here.
  virtual void Invalidated(HWND topLevel) = 0;
  // Something was drawn into the top-level window's surface: the screen shows it again. Painting
  // never asks for painting; the screen only shows the surface it has.
  virtual void SurfaceChanged(HWND topLevel) = 0;
  // Handles the display's pending events without waiting.
  virtual void PumpEvents() = 0;
  // Sleeps until a display event comes, Wake is called, or timeoutMs passes (-1: no limit); a
  // Wake that came since the last wait ends the next one at once.
  virtual void WaitForEvents(int timeoutMs) = 0;
  // Ends a wait of the display's thread; any thread may call it.
  virtual void Wake() = 0;
  // True on the thread whose windows the backend shows.
  virtual bool IsDisplayThread() const = 0;
  // Shows a native view of the toolkit (a widget) over a child window's rectangle, following its
  // position, size and visibility until it is detached or the window goes.
  virtual bool AttachNativeView(HWND child, void* widget) = 0;
  virtual void DetachNativeView(HWND child) = 0;
};

// Installs the backend (not owned; nullptr removes it) and marks the display present.
void SetDisplayBackend(DisplayBackend* backend);
DisplayBackend* CurrentDisplay();

}  // namespace winlayer
