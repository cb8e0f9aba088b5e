// Fixed texts of the client foundation. Texts shared with the server are in ServerProtocol.h.
#pragma once

#include "ServerProtocol.h"

// Status of a task (CTask::m_status); kStatusOk is the server's success code.
inline constexpr char kStatusRunning[] = "RUNNING";
inline constexpr char kStatusCancelled[] = "STOP";
// Set by CHttpTask::Cancel once it has waited for the task.
inline constexpr char kStatusCancelling[] = "STOPPED";

// The one extra request header line: the bodies are form-encoded, in the server's code page.
inline constexpr char kExtraHeaderLine[] = "Content-Type: application/x-www-form-urlencoded";
// Only gzip is offered: it is the one encoding whose bodies are inflated.
inline constexpr char kAcceptEncodings[] = "gzip";
inline constexpr char kContentEncodingHeader[] = "Content-Encoding";
inline constexpr char kHeaderNameSeparator[] = ":";
inline constexpr char kGzipEncoding[] = "gzip";
// libcurl reports its cookie list in the Netscape cookie-file format: tab-separated fields.
inline constexpr char kCookieFieldSeparator[] = "\t";
// Turned into backslashes before a download folder is created.
inline constexpr char kAltPathSeparator[] = "/";
// A zlib stream header (deflate, 32K window, no dictionary) fed to the inflater after a data error.
inline constexpr unsigned char kZlibRetryHeader[2] = {0x78, 0x01};

// The one caption of the client's message boxes.
inline constexpr char kMessageCaption[] = "提示";

// A request refused before it was sent: the character (as typed) and its code point name.
inline constexpr char kRefusedCharacterFormat[] =
    "输入的文字中有服务器无法接收的字符“%s”（%s），请删去或换成其他文字后再试。";
// Debug log (level 7): the reply's URL, how many byte sequences, the code page's name.
inline constexpr char kLogUnconvertedReplyFormat[] = "reply of %s: %zu byte sequences are not %s, shown as U+FFFD\n";
