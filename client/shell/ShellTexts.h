// Fixed texts of the main window shell. Texts shared with the server are in ShellProtocol.h.
#pragma once

#include "ShellProtocol.h"

// Main view.
inline constexpr char kMainWindowTitle[] = "Quintara 票务售票系统";
inline constexpr char kTreeShowTip[] = "显示功能菜单";
inline constexpr char kTreeHideTip[] = "隐藏功能菜单";
inline constexpr char kFooterText[] = "Quintara 票务售票系统  版权所有";
inline constexpr char kSaleScreenTitle[] = "选座售票";
inline constexpr char kSeatLayoutTarget[] = "SeatLayout";
inline constexpr char kSeatLayoutTitle[] = "座位图编辑";
// Tab names and titles of the price-level map and the session seat map (web commands 5 and 6).
inline constexpr char kPriceLevelMapTarget[] = "PriceLevelMap";
inline constexpr char kPriceLevelMapTitle[] = "票价等级";
inline constexpr char kSessionSeatMapTarget[] = "SessionSeatMap";
inline constexpr char kSessionSeatMapTitle[] = "场次座位图";
// A target that begins with this is already an absolute address.
inline constexpr char kHttpScheme[] = "http:";
static_assert(sizeof(kHttpScheme) - 1 == 5, "the scheme test compares five characters");
inline constexpr char kHomePageTitle[] = "首页";
// End of the logout and user-switch operator log line (9 characters).
inline constexpr char kLogLogoutSuffix[] = " 注销：已退出系统";
inline constexpr char kRestartProgramFile[] = "Tixaro.exe";
inline constexpr char kOpenVerb[] = "open";
// Given to the launcher that the user switch starts: it waits for this process to end before it
// applies a pending update and starts the client again. Followed by the process id.
inline constexpr char kRestartWaitParameter[] = "/waitpid:";

// Toolbar strip and link label.
inline constexpr char kWelcomePrefix[] = "欢迎您，";
inline constexpr char kTopBarIcon1[] = "topbar_exit.png";
inline constexpr char kTopBarIcon2[] = "topbar_closeall.png";
inline constexpr char kTopBarIcon3[] = "topbar_home.png";
inline constexpr char kTopBarIcon4[] = "topbar_switch.png";
// A module of the Windows folder that holds a hand cursor as cursor resource 106 (13 characters).
inline constexpr char kHandCursorModuleFile[] = "\\winhlp32.exe";
static_assert(sizeof(kHandCursorModuleFile) - 1 == 13, "the cursor module's name has 13 characters");
// The command links of the toolbar strip.
inline constexpr char kHomeLinkText[] = "首页";
inline constexpr char kCloseAllLinkText[] = "关闭全部";
inline constexpr char kSwitchUserLinkText[] = "切换用户";
inline constexpr char kExitLinkText[] = "退出";

// Tab control.
inline constexpr char kTabCloseIconActive[] = "TAB_CLOSE_ACTIVE";
inline constexpr char kTabCloseIconInactive[] = "TAB_CLOSE_INACTIVE";

// The debug log's lines about command addresses that do nothing.
inline constexpr char kWebCommandLogChannel[] = "web command";
inline constexpr char kWebCommandRefusedFormat[] = "refused, %s: %s";
inline constexpr char kWebCommandPassedFormat[] = "not taken, the navigation goes on, %s: %s";
inline constexpr char kWebCommandIgnoredFormat[] = "ignored, %s: %s";
inline constexpr char kWebCommandTakenFormat[] = "taken, code %d: %s";
inline constexpr char kWebCommandFromFrame[] = "sent by a frame of the page";
inline constexpr char kWebCommandFromOtherOrigin[] = "sent by a page of another origin";
inline constexpr char kWebCommandWithDocumentType[] = "it declares a document type or an entity";
inline constexpr char kWebCommandNotXml[] = "not XML";
inline constexpr char kWebCommandNoCode[] = "no code";
inline constexpr char kWebCommandNoMainView[] = "no main view is active";
inline constexpr char kWebCommandUnknownCode[] = "unknown code";

// Server page windows.
inline constexpr char kWaitPageFile[] = "wait.html";
inline constexpr char kLayeredApiModule[] = "user32.dll";
inline constexpr char kLayeredApiName[] = "SetLayeredWindowAttributes";
inline constexpr char kWaitPanelOkElement[] = "waitDone";
inline constexpr char kWaitPanelCancelElement[] = "waitCancel";
