// Resource numbers of the main window shell and the registration of its resources (dialog
// templates, bitmaps, icons and HTML pages are data registered at start-up).
#pragma once

#define IDD_MAIN_VIEW 101
#define IDD_WEB_PAGE 105
#define IDR_WEB_PAGE_HTML 106
#define IDD_TOP_BAR 111
#define IDD_SCROLL_HOST 123
#define IDD_WAIT_PANEL 126
#define IDD_WEB_POPUP 156
#define IDR_WEB_POPUP_HTML 158
#define IDB_TREE_ROOT 130
#define IDB_TREE_BRANCH 131
#define IDB_TREE_LEAF 133
#define IDB_TREE_SHOW 150
#define IDB_TREE_HIDE 151

#define IDC_TAB_STRIP 1000
#define IDC_FUNCTION_TREE 1005
#define IDC_TREE_TOGGLE 1032
#define IDC_LINK_HOME 1007
#define IDC_WELCOME 1008
#define IDC_LINK_CLOSE_ALL 1009
#define IDC_LINK_SWITCH_USER 1010
#define IDC_LINK_EXIT 1011

// Registers every resource of the shell once; safe to call again.
void RegisterShellResources();
