// The layer's input from a display (or a test): which keys are down, and the pointer's buttons
// and moves, turned into the messages the original platform makes of them.
#pragma once

#include "../WinUser.h"

namespace winlayer {

void SetKeyDown(int virtualKey, bool down);
// Every key up again.
void ResetKeyboardState();

enum class MouseButton { Left, Right, Middle, X1, X2 };

// Posts the message of a press or release at a point of the target's client area:
// WM_<button>DOWN, or WM_<button>DBLCLK for the second press of the same button on the same
// window within the double-click time and distance when the window's class has CS_DBLCLKS (a
// third press is a plain press again); WM_<button>UP on release. wParam carries the MK_ state
// after the event (and XBUTTON1/XBUTTON2 in its high word for the extra buttons); timeMs is the
// display's event time. Returns the message posted.
UINT PostMouseButton(HWND target, MouseButton button, bool down, POINT client, unsigned long timeMs);

// The pointer moved over the target (a point of its client area): the window that asked for
// WM_MOUSELEAVE and is not the target gets it, then the target gets WM_MOUSEMOVE.
void PostMouseMove(HWND target, POINT client);

// The pointer left the layer's windows (to another screen window, or onto a native view such as
// a web page), last seen at a screen point: the cursor position says so and the window that asked
// for WM_MOUSELEAVE gets it.
void PointerLeft(POINT screen);

// The MK_ flags of the buttons and keys that are down.
WPARAM MouseKeyFlags();

}  // namespace winlayer
