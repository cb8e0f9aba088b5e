// The client program. The class library's main runs the application object theApp.
#include "QuintaraApp.h"

// Names theApp so that the linker keeps the application object and everything it uses.
CWinApp* const kQuintaraApplication = &theApp;
