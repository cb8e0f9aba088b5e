// Path helpers of the shell's light-weight library.
#pragma once

#include "WinTypes.h"

BOOL PathFileExistsA(LPCSTR path);
#define PathFileExists PathFileExistsA
