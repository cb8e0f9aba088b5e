// WinINet's cookie calls: the browser stand-in sends the cookies stored for a page's host.
#pragma once

#include "windows.h"

// data is "value" or "value; attribute=...; ..." (attributes other than the value are ignored:
// the cookie lives for the process). A null name takes data as "name=value".
BOOL InternetSetCookieA(LPCSTR url, LPCSTR name, LPCSTR data);
#define InternetSetCookie InternetSetCookieA
// "name1=value1; name2=value2" for the URL's host (or the one cookie named). *size is the
// buffer size in, the length needed (terminator included) out; FALSE when nothing is stored
// or the buffer is too small.
BOOL InternetGetCookieA(LPCSTR url, LPCSTR name, LPSTR data, LPDWORD size);
#define InternetGetCookie InternetGetCookieA
