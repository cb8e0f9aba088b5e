// Fixed texts of start-up, login, the session, settings files and the logs. Texts shared with
// the server are in ServerProtocol.h.
#pragma once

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
// <hostlist><host name="" url="" location=""/>...</hostlist></ts>, UTF-8.
inline constexpr char ServerSettingsFile[] = "ServerSetting.xml";
inline constexpr char kSettingsGroupElement[] = "ts";
inline constexpr char kServerAddressElement[] = "activeserver";
inline constexpr char kServerAddressPath[] = "/ts/activeserver";
inline constexpr char kServerListPath[] = "/ts/hostlist";
inline constexpr char kServerUrlAttr[] = "url";
inline constexpr char kServerExtraAttr[] = "location";

// Skin pictures, below the program folder.
inline constexpr char kImageFolder[] = "skin\\";
inline constexpr char kLoginImageFile[] = "login_bg.png";
inline constexpr char kTopBarImageFile1[] = "topbar_bg.png";
inline constexpr char kTopBarImageFile2[] = "topbar_logo.png";
inline constexpr char kTopBarImageFile3[] = "topbar_sep.png";
inline constexpr char kTopBarImageFile4[] = "topbar_right.png";
inline constexpr char kHeaderImageFile1[] = "header_left.png";
inline constexpr char kHeaderImageFile2[] = "header_fill.png";
inline constexpr char kPanelImageFile1[] = "panel_left.png";
inline constexpr char kPanelImageFile2[] = "panel_fill.png";
inline constexpr char kPanelImageFile3[] = "panel_right.png";
