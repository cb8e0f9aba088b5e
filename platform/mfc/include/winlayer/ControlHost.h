// The window that hosts an ActiveX control: a window of class kOleControlHostClass whose text
// names the control (its braced CLSID or its ProgID). On creation it creates the control
// through the registry, activates it in place over its client area, and sinks its events into
// the event sink map of the host's parent, with the host's control id; the host's size, focus
// and destruction carry over to the control. CWnd::CreateControl makes such a window, and a
// dialog template places one as an item of that class.
#pragma once

#include "WinTypes.h"
#include "oaidl.h"

namespace winlayer {

inline constexpr char kOleControlHostClass[] = "OleControlHost";

// Registers the host window class once; true when it is registered.
bool RegisterOleControlHost();
bool IsOleControlHost(HWND window);
// The control of a host window (a new reference, or null when the window hosts none).
IDispatch* HostedControlDispatch(HWND host);
IUnknown* HostedControlUnknown(HWND host);
// The control's own window inside the host, or null.
HWND HostedControlWindow(HWND host);
// Why the last host window of this thread has no control (empty when it has one).
HRESULT LastControlCreationResult();

}  // namespace winlayer
