// Shared pieces of the standard controls: state lookup, parent notification, UTF-8 caret steps
// and text measurement. Internal to the layer.
#pragma once

#include <memory>
#include <string>

#include "WinControls.h"
#include "WinGdi.h"
#include "WinCursors.h"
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

// Painting. A control asks its parent for its colours (WM_CTLCOLOR*) and draws with its own
// font (WM_SETFONT), else the default GUI font.
HBRUSH ControlColors(HWND control, HDC hdc, UINT ctlColorMessage);
HFONT ControlFont(HWND control);
// Draws the border the styles ask for (WS_BORDER, WS_EX_CLIENTEDGE, WS_EX_STATICEDGE) inside the
// rectangle, since windows have no frame of their own, and returns what is left inside it.
RECT DrawControlBorder(HWND control, HDC hdc, RECT r);
// The width of that border on each side.
int ControlBorderWidth(HWND control);
// Runs paint(hdc) between BeginPaint and EndPaint, or on the DC of WM_PRINTCLIENT.
template <class Paint>
LRESULT PaintControl(HWND control, WPARAM printDc, Paint paint) {
  if (printDc) {
    paint(reinterpret_cast<HDC>(printDc));
    return 0;
  }
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(control, &ps);
  if (hdc) paint(hdc);
  EndPaint(control, &ps);
  return 0;
}
// Draws a bitmap or an icon at its own size with its top-left corner at (x, y).
void DrawBitmapAt(HDC hdc, HBITMAP bitmap, int x, int y);
SIZE BitmapSize(HBITMAP bitmap);
SIZE IconSize(HICON icon);
// Draws the image (IMAGE_BITMAP or IMAGE_ICON) centred in the rectangle.
void DrawImageCentred(HDC hdc, HANDLE image, UINT type, const RECT& r);

// Window procedures registered by EnsureStandardControls.
LRESULT CALLBACK ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK StaticProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ComboBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ProgressProc(HWND, UINT, WPARAM, LPARAM);

}  // namespace controls
}  // namespace winlayer
