// Shared pieces of the window tests: a fixture with the test clock and clean hooks, input as the
// program's message loop delivers it, and a recorder of notifications.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "afxwin.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"
#include "winlayer/Input.h"

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    winlayer::SetClock(&clock_);
    winlayer::EnsureStandardControls();
  }
  void TearDown() override {
    winlayer::SetModalHook(nullptr);
    winlayer::SetMessageBoxHook(nullptr);
    winlayer::ResetKeyboardState();
    winlayer::PumpPending();
    MSG quit;
    while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
    CWnd::DeleteTempMap();
    winlayer::SetClock(nullptr);
  }
  winlayer::TestClock clock_;
};

// A message as the program's loop hands it over: pre-translation (the dialog keyboard
// interface) first, then dispatch.
inline void Deliver(HWND target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  MSG msg{target, message, wParam, lParam, 0, {0, 0}};
  if (!AfxPreTranslateMessage(&msg)) ::DispatchMessageA(&msg);
}

// A key press on the window with the focus.
inline void PressKey(UINT key, bool shift = false) {
  winlayer::SetKeyDown(VK_SHIFT, shift);
  Deliver(::GetFocus(), WM_KEYDOWN, key, 1);
  Deliver(::GetFocus(), WM_KEYUP, key, 1);
  winlayer::SetKeyDown(VK_SHIFT, false);
}

// Types UTF-8 text into the window with the focus, one WM_CHAR per character.
inline void TypeText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned cp = length == 1 ? lead : (lead & (0xFF >> (length + 1)));
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    Deliver(::GetFocus(), WM_CHAR, cp, 1);
    i += static_cast<size_t>(length);
  }
}

inline std::string WindowText(HWND window) {
  char buffer[512] = {0};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

// The rectangle of a child in its parent's client coordinates.
inline RECT ChildRect(HWND child) {
  RECT r;
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<LPPOINT>(&r), 2);
  return r;
}
