// The class library's socket start-up. Sockets need no start-up on this system.
#pragma once

#include "afxwin.h"

struct WSAData;
inline BOOL AFXAPI AfxSocketInit(WSAData* = nullptr) { return TRUE; }
