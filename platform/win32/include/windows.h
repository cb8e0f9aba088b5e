// Umbrella header of the Win32 subset.
#pragma once

#include "WinTypes.h"
#include "WinBase.h"
#include "WinNls.h"
#include "WinUser.h"
#include "WinComm.h"
#include "WinGdi.h"
#include "WinProfile.h"
#include "WinProcess.h"
#include "WinReg.h"
#include "WinControls.h"
#include "WinScrollBars.h"
#include "WinCursors.h"
