// Window messages between the module windows, the tab control and the main view.
#pragma once

#include "windows.h"

// Module windows post it to the main view with CLOSE_CURRENT_TAB or CLOSE_CURRENT_TAB_SHOW_FIRST
// (lParam: the module's window, so the view closes the sender's own tab); the tab control sends
// it with a tab index after removing that item.
#define WM_CLOSE_MODULE_TAB (WM_USER + 100)
// Same value as WM_REQUEST_DONE: the tab control's item gesture, towards its own parent.
#define WM_TAB_ITEM_CLICK (WM_USER + 101)
#define WM_TAB_QUERY_NO_CLOSE 0x466
#define WM_TAB_SELECTED 0x467
#define WM_WEB_COMMAND (WM_USER + 800)

#define CLOSE_CURRENT_TAB 20090428
#define CLOSE_CURRENT_TAB_SHOW_FIRST 20090512

static_assert(WM_CLOSE_MODULE_TAB == 0x464 && WM_TAB_ITEM_CLICK == 0x465 && WM_WEB_COMMAND == 0x720,
              "message values shared with the module windows");
