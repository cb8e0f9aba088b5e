// Fixed texts of start-up, login, the session, settings files and the logs. Texts shared with
// the server are in ServerProtocol.h.
#pragma once

#include "DailyLogTexts.h"

// Debug log.
// Date, time, milliseconds in front of a line.
inline constexpr char kLogTimestampFormat[] = "[%s %s.%03u] ";
// Base name, date, time of a dated log file.
inline constexpr char kLogDatedNameFormat[] = "%s_%s_%s.log";
inline constexpr char kLogOpenedFormat[] = "debug log: %s\n";
inline constexpr char kLogOpenFailedText[] = "debug log: the log file cannot be opened\n";
inline constexpr char kLogFlushFormat[] = "debug log: flushing %d bytes\n";
inline constexpr char kLogNoBufferText[] = "debug log: no memory for the log buffer\n";
inline constexpr char kLogFatalFormat[] = "fatal error %d at %s:%d\n";
// Location texts a and b in front of a trace line.
inline constexpr char kLogTraceFormat[] = "[%s %s] ";
inline constexpr char kLogPurgePattern[] = "*.log";
inline constexpr char kLogPurgeFolderPattern[] = "%s\\*.log";
inline constexpr char kLogPurgePathFormat[] = "%s\\%s";

// XML text document.
// Compared with the encoding of a file's XML declaration.
inline constexpr char kUtf8Name[] = "UTF-8";
// Result text of a successful read or write: the byte count.
inline constexpr char kFileResultFormat[] = "%d bytes";
inline constexpr char kXmlErrEmpty[] = "Empty document";
inline constexpr char kXmlErrNoRoot[] = "No root element";
inline constexpr char kXmlErrManyRoots[] = "Root element has sibling";
inline constexpr char kXmlErrSeparator[] = "; ";
// End tag, name of the element it was found in.
inline constexpr char kXmlErrMismatch[] = "End tag </%s> does not match <%s>";
// Name, offset of an element closed by the end tag of an outer one.
inline constexpr char kXmlErrUnclosed[] = "Element <%s> at offset %d is not closed";
// Name, start tag of an element still open at the end of the text.
inline constexpr char kXmlErrUnclosedAtEnd[] = "Element <%s> is not closed at the end of the document: %s";

// Server settings file in the program folder: <ts><activeserver>URL</activeserver>
// <codepage>GBK</codepage><hostlist><host name="" url="" location=""/>...</hostlist></ts>, UTF-8.
// The code page is the server's (kCodePageNameGbk or kCodePageNameUtf8); GBK when it is missing.
inline constexpr char ServerSettingsFile[] = "ServerSetting.xml";
inline constexpr char kSettingsGroupElement[] = "ts";
inline constexpr char kServerAddressElement[] = "activeserver";
inline constexpr char kServerAddressPath[] = "/ts/activeserver";
inline constexpr char kServerListPath[] = "/ts/hostlist";
inline constexpr char kServerCodePagePath[] = "/ts/codepage";
inline constexpr char kServerUrlAttr[] = "url";
inline constexpr char kServerExtraAttr[] = "location";

// Skin pictures, below the program folder.
inline constexpr char kImageFolder[] = "skin\\";
inline constexpr char kLoginImageFile[] = "login_bg.png";
// The login dialog's logo button (its bitmap 163).
inline constexpr char kLoginLogoFile[] = "login_logo.png";
// The toolbar strip: band, left corner, right corner, logo.
inline constexpr char kTopBarImageFile1[] = "topbar_band.png";
inline constexpr char kTopBarImageFile2[] = "topbar_left.png";
inline constexpr char kTopBarImageFile3[] = "topbar_right.png";
inline constexpr char kTopBarImageFile4[] = "topbar_logo.png";
// The main view's footer, left and right.
inline constexpr char kHeaderImageFile1[] = "footer_left.png";
inline constexpr char kHeaderImageFile2[] = "footer_right.png";
// The collapsible panel: header band, button of a collapsed panel, button of an open one.
inline constexpr char kPanelImageFile1[] = "panel_header.png";
inline constexpr char kPanelImageFile2[] = "panel_collapsed.png";
inline constexpr char kPanelImageFile3[] = "panel_expanded.png";

// Operator log: the file, the line and the categories are shared with the launcher.
inline constexpr char kLogNameSeparator[] = "/";
inline constexpr char kLogLoginSuffix[] = " 登录系统";
inline constexpr char kLogExitSuffix[] = " 退出系统: 操作员已确认关闭程序";

// Start-up and the main frame.
inline constexpr char kRegistryKeyName[] = "Quintara";
inline constexpr char kExitQuestion[] = "确定要退出售票系统吗？";

// Browser zone map entries that put the server into the trusted zone (documented names).
inline constexpr char kTrustedRangeKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Ranges\\Range100";
inline constexpr char kTrustedDomainsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\ZoneMap\\Domains\\";
inline constexpr char kZoneSchemeValue[] = "http";
inline constexpr char kZoneRangeValue[] = ":Range";
inline constexpr char kTrustedZoneSettingsKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\2";
// URL actions of the trusted zone that the server's pages need: ActiveX download, run, script.
inline constexpr const char* kTrustedZoneActions[7] = {"1001", "1004", "1200", "1201", "1208", "1209", "1405"};
inline constexpr char kZoneExtraKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings\\Zones\\2";
inline constexpr char kZoneExtraValue[] = "Flags";
// A number: digits and points (at most 259 characters).
inline constexpr char kNumberScanSet[] = "%259[0123456789.]";
inline constexpr char kDecimalPoint[] = ".";

// The six bytes of the network adapter's address, as the login request carries them.
inline constexpr char kMacFormat[] = "%02X-%02X-%02X-%02X-%02X-%02X";

// Login dialog: status line 1050.
inline constexpr char kLoginMsgNoKey[] = "未检测到USB钥匙，请插入钥匙或改用用户名登录";
inline constexpr char kLoginMsgKeyIncomplete[] = "USB钥匙中的登录信息不完整";
inline constexpr char kLoginMsgNoUser[] = "请输入用户名";
inline constexpr char kLoginMsgNoPassword[] = "请输入密码";
inline constexpr char kLoginMsgTypedMode[] = "请输入用户名和密码";
// Seconds waited.
inline constexpr char kLoginTimerFormat[] = "正在登录，已等待 %d 秒";
// Download label of the start-up update, seconds waited.
inline constexpr char kLoginTimerUpdateFormat[] = "%s  正在登录，已等待 %d 秒";
// Message boxes of the login dialog.
inline constexpr char kLoginMsgFailed[] = "登录失败，请检查网络连接和服务器设置";
inline constexpr char kServerSaveMsgLoad[] = "无法读取服务器配置文件";
inline constexpr char kServerSaveMsgSet[] = "无法修改服务器配置";
inline constexpr char kServerSaveMsgWrite[] = "无法保存服务器配置文件";
// Texts of the login dialog's template.
inline constexpr char kLoginCaption[] = "售票系统登录";
inline constexpr char kLoginUserLabel[] = "用户名：";
inline constexpr char kLoginPasswordLabel[] = "密  码：";
inline constexpr char kLoginKeyCheckText[] = "使用USB钥匙登录";
inline constexpr char kLoginButtonText[] = "登  录";
inline constexpr char kLoginCancelText[] = "取  消";
inline constexpr char kLoginServerButtonText[] = "选择服务器";

// USB-key control and its answers.
// {6E0F2B7C-3A41-4D5E-9C18-2B7A64D0E913}
inline constexpr char kTokenixClsidText[] = "{6E0F2B7C-3A41-4D5E-9C18-2B7A64D0E913}";
// The request text every question passes to the control (a setting; this is its default).
inline constexpr char kKeyRequestText[] = "9F2C4A7E1B3D5F60718293A4B5C6D7E8";
inline constexpr char kKeyPresentAnswer[] = "1";
inline constexpr char kKeyStatusOk[] = "0";
inline constexpr char kKeyStatusMarker[] = "|";
inline constexpr char kKeyValueSeparator[] = "##";
// Where the request text setting lives: an ini file in the program folder.
inline constexpr char kKeySettingsFile[] = "qnKey.ini";
inline constexpr char kKeySettingsSection[] = "USBKey";
inline constexpr char kKeyRequestSetting[] = "RequestText";
