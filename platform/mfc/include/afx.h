// Umbrella header of the class library subset: the Win32 names and the classes built on them.
#pragma once

#include "windows.h"
#include "afxstr.h"
#include "afxmt.h"
#include "atltime.h"
