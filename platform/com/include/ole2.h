// Umbrella header of the COM basics; OLE initialisation.
#pragma once

#include "guiddef.h"
#include "objbase.h"
#include "oleauto.h"
#include "unknwn.h"
#include "winerror.h"
#include "wtypes.h"
#include "winlayer/ClassRegistry.h"

// CoInitializeEx with the apartment model, counted the same way.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();
