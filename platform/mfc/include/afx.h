// Umbrella header of the class library subset: the Win32 names and the classes built on them.
#pragma once

#include "windows.h"
#include "afxobject.h"
#include "afxstr.h"
#include "afxmt.h"
#include "atltime.h"

// The base of the class library's exceptions. They are thrown as pointers to heap objects
// (throw new ...) and the catcher ends them with Delete.
class CException : public CObject {
 public:
  CException() = default;
  explicit CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
  ~CException() override = default;
  CException(const CException&) = delete;
  CException& operator=(const CException&) = delete;

  // The text of the error; FALSE when there is none.
  virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const;
  // Shows the error text in the application's message box (nMessageID's text when there is none).
  virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);
  void Delete();

 protected:
  BOOL m_bAutoDelete = TRUE;
};
