// Per-thread state shared by the class library's own files.
#pragma once

#include "afxwin.h"

namespace afxstate {

// The window whose controls' notifications are ignored while UpdateData fills them.
extern thread_local HWND t_lockoutNotifyWindow;

// The object whose window is being created: its first message attaches it.
CWnd* SetWindowInit(CWnd* pWnd);
CWnd* TakeWindowInit();

LPCTSTR DefaultWindowClass();
LPCTSTR FrameOrViewClass();

// The handle map of drawing objects: temporary wrapper objects of the requested class.
void DeleteTempGdiObjects();

}  // namespace afxstate
