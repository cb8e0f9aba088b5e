// Shared pieces of the standard controls: state lookup, parent notification, UTF-8 caret steps
// and text measurement. Internal to the layer.
#pragma once

#include <memory>
#include <string>

#include "WinControls.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace controls {

// Each control's state lives in the window's Control slot and dies with the window. Callers hold
// the shared pointer while they work, so a window destroyed meanwhile cannot free it under them.
template <class State>
std::shared_ptr<State> StateOf(HWND window) {
  return WindowSlotAs<State>(window, WindowSlot::Control);
}

template <class State>
std::shared_ptr<State> CreateState(HWND window) {
  auto state = std::make_shared<State>();
  SetWindowSlot(window, WindowSlot::Control, state);
  return state;
}

DWORD StyleOf(HWND window);
void SetStyleBits(HWND window, DWORD bits, bool on);

// WM_COMMAND with the control's id and the code, sent to the parent.
void NotifyParent(HWND control, UINT code);

// Byte offsets that never split a UTF-8 sequence.
size_t NextCharBoundary(const std::string& text, size_t offset);
size_t PreviousCharBoundary(const std::string& text, size_t offset);
size_t ClampToBoundary(const std::string& text, size_t offset);
std::string EncodeUtf8(unsigned codePoint);
size_t CountChars(const std::string& text);

// Average character metrics of the default dialog font; wide (CJK) characters count double.
SIZE CharMetrics();
int TextWidth(const std::string& text);
// Byte offset of the character boundary nearest to x pixels from the text's start.
size_t OffsetFromX(const std::string& text, int x);

// Case-insensitive comparisons used for sorting and searching items.
int CompareNoCase(const std::string& a, const std::string& b);
bool StartsWithNoCase(const std::string& text, const std::string& prefix);

// Window procedures registered by EnsureStandardControls.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace controls
}  // namespace winlayer
