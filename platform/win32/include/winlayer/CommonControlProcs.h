// Window procedures of the common controls, for the layer's registration and tests.
#pragma once

#include <string>

#include "../commctrl.h"

namespace winlayer {
namespace controls {

LRESULT CALLBACK TreeViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK TabControlProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ToolTipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK ListViewProc(HWND, UINT, WPARAM, LPARAM);
LRESULT CALLBACK DateTimePickProc(HWND, UINT, WPARAM, LPARAM);

// Sends WM_NOTIFY with the header filled in (hwndFrom, idFrom, code) to the control's parent.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code);

// The default GUI font's extent of a text, for layouts of the controls.
SIZE MeasureText(HWND control, const std::string& text);

}  // namespace controls
}  // namespace winlayer
