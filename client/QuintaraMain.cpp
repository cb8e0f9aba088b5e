// The client program. The class library's main runs the application object theApp.
#include "QuintaraApp.h"

// Names theApp from the program itself, so that the linker takes the application object (and
// everything it uses) out of the foundation library; a global the program exports is kept.
extern CWinApp* g_quintaraApplication;
CWinApp* g_quintaraApplication = &theApp;
