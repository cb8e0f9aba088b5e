// The library's application object: nothing of its own, it only gives the class library an
// application to belong to.
#pragma once

#include <afxwin.h>

class CMagvaneApp : public CWinApp {
 public:
  CMagvaneApp() = default;
  DECLARE_MESSAGE_MAP()
};
