// The launcher's application: runs its one dialog, which applies a pending update, registers
// the controls and starts the client.
#pragma once

#include "afxwin.h"

class CPorticonApp : public CWinApp {
 public:
  CPorticonApp();
  BOOL InitInstance() override;

 private:
  void WaitForRestartingClient();
};

extern CPorticonApp theApp;
