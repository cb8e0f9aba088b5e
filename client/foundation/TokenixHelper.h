// The USB-key questions: read the key's values, and check that the key is still present.
#pragma once

#include <string>

#include "TokenixCtrl.h"

class CTokenixHelper {
 public:
  CTokenixHelper();
  virtual ~CTokenixHelper();
  virtual bool Verify(CWnd* parent);
  // Fills the three values; true when the key's status is the valid one.
  virtual bool ReadKeyInfo(CWnd* parent);
  // Creates the control once (again when its window or its parent is gone).
  virtual bool Create();

  std::string m_value1;
  std::string m_value2;
  std::string m_value3;
  CTokenixCtrl m_ctrl;
  // Read from the key settings file, with the built-in text as its default.
  std::string m_request;
  CWnd* m_parent = nullptr;
  bool m_created = false;

 private:
  // Empty when there is no living control to ask.
  CString Ask(long number);
};
