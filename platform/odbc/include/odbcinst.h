// The ODBC installer's driver list.
#pragma once

#include "windows.h"

// The descriptions of the installed drivers, each ended by a NUL, the list by an empty one. When
// the list does not fit, it is cut to cbBufMax - 1 bytes and one NUL (the last name may be cut
// and the list's own end is then missing). *pcbBufOut: the bytes written without that last NUL.
// FALSE for no buffer.
BOOL SQLGetInstalledDrivers(LPSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut);
