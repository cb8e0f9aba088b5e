// The address of the first network adapter that answers, as text; empty when none can be read.
#pragma once

#include "afxstr.h"

void GetAdapterMac(CString& out);
