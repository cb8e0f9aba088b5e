/*
 * Applies size changes to controls and mirrors them to a window where one exists. A new size
 * passes the permission event, then the constraint event and the limits, is stored, and then
 * announced by OnResize; a windowed control moves its window after that. Windows are created on
 * demand from the stored bounds.
 */
#include "Controls.hpp"

#include <mutex>

#include "ExtCtrls.hpp"
#include "Forms.hpp"
#include "WinUser.h"

namespace vcl {

TControl::TControl(TComponent* owner) : TComponent(owner), font_(new TFont) {}

TControl::~TControl() { delete font_; }

bool TControl::CanResize(int& newWidth, int& newHeight) {
  bool resize = true;
  if (OnCanResize) OnCanResize(this, newWidth, newHeight, resize);
  return resize;
}

void TControl::ConstrainedResize(int& minWidth, int& minHeight, int& maxWidth, int& maxHeight) {
  if (OnConstrainedResize) OnConstrainedResize(this, minWidth, minHeight, maxWidth, maxHeight);
}

void TControl::Resize() {
  if (OnResize) OnResize(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  if (width != width_ || height != height_) {
    // A refusal returns before left_ and top_ are stored, so a combined move and resize is dropped
    // as a whole. A pure move never asks.
    if (!CanResize(width, height)) return;
    int minWidth = Constraints.MinWidth, minHeight = Constraints.MinHeight;
    int maxWidth = Constraints.MaxWidth, maxHeight = Constraints.MaxHeight;
    ConstrainedResize(minWidth, minHeight, maxWidth, maxHeight);
    if (maxWidth > 0 && width > maxWidth) width = maxWidth;
    // The minimum is applied after the maximum and so wins when they conflict: with a maximum of
    // 100 and a minimum of 120, a width of 110 becomes 100, then 120.
    if (minWidth > 0 && width < minWidth) width = minWidth;
    if (maxHeight > 0 && height > maxHeight) height = maxHeight;
    if (minHeight > 0 && height < minHeight) height = minHeight;
  }
  // Compared again because clamping can restore the old size: a control 100 wide with a maximum of
  // 100 that is asked for 150 stays at 100 and fires no OnResize.
  bool sized = width != width_ || height != height_;
  left_ = left;
  top_ = top;
  width_ = width;
  height_ = height;
  if (sized) Resize();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}

namespace {
const char kControlClass[] = "TVclControl";

void RegisterControlClass() {
  static std::once_flag once;
  // Controls may get their first window on different threads; the flag keeps the class
  // registration to one run.
  std::call_once(once, [] {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = kControlClass;
    RegisterClassA(&windowClass);
  });
}
}  // namespace

TWinControl::~TWinControl() {
  // The window may already have been destroyed by other means, hence the IsWindow test.
  if (handle_ && IsWindow(handle_)) DestroyWindow(handle_);
}

HWND TWinControl::Handle() {
  if (!handle_) {
    RegisterControlClass();
    // Caption and bounds are read at this moment. The style lacks WS_VISIBLE, so the window starts
    // hidden. If creation fails, handle_ stays null and the next call tries again.
    handle_ = CreateWindowExA(0, kControlClass, Caption.c_str(), WS_POPUP, Left(), Top(), Width(), Height(), nullptr,
                              nullptr, nullptr, nullptr);
  }
  return handle_;
}

void TWinControl::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  // Uses the stored bounds, not the arguments, because the base class may have refused or clamped
  // them.
  if (handle_) MoveWindow(handle_, Left(), Top(), Width(), Height(), FALSE);
}

TCustomPanel::TCustomPanel(TComponent* owner) : TWinControl(owner) {
  SetBounds(0, 0, 185, 41);
}

TApplication* Application() {
  // Never deleted, so forms owned by the application object are not destroyed by it at process
  // exit.
  static TApplication* application = new TApplication;
  return application;
}

}  // namespace vcl
