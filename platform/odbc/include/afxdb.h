// The class library's ODBC database class and its exception, over the layer's driver manager.
// As in the class library, failures are thrown as heap CDBException objects that the catcher
// reports or reads and then ends with Delete.
#pragma once

#include "afx.h"
#include "afxwin.h"

typedef short RETCODE;
typedef void* HDBC;
typedef void* HSTMT;
#define SQL_SUCCESS 0
#define SQL_SUCCESS_WITH_INFO 1
#define SQL_ERROR (-1)
#define SQL_INVALID_HANDLE (-2)
#define AFX_SQL_ERROR 1000

class CDatabase;

class CDBException : public CException {
  DECLARE_DYNAMIC(CDBException)

 public:
  explicit CDBException(RETCODE nRetCode = SQL_SUCCESS);
  ~CDBException() override;

  BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) const override;

  RETCODE m_nRetCode;
  // The driver's message, ending with a line break.
  CString m_strError;
  // "State:xxxxx,Native:n,Origin:[...]" and a line break.
  CString m_strStateNativeOrigin;
};

// Throws a CDBException with the driver's state and message.
[[noreturn]] void AFXAPI AfxThrowDBException(RETCODE nRetCode, const char* state, const char* message);

class CDatabase : public CObject {
  DECLARE_DYNAMIC(CDatabase)

 public:
  enum DbOpenOptions {
    openExclusive = 0x0001,
    openReadOnly = 0x0002,
    useCursorLib = 0x0004,
    noOdbcDialog = 0x0008,
    forceOdbcDialog = 0x0010,
  };

  CDatabase();
  ~CDatabase() override;
  CDatabase(const CDatabase&) = delete;
  CDatabase& operator=(const CDatabase&) = delete;

  // Connects with an ODBC connection text. The layer has no connection dialog: a text that does
  // not connect throws, with or without noOdbcDialog. TRUE once connected.
  virtual BOOL OpenEx(LPCTSTR lpszConnectString, DWORD dwOptions = 0);
  BOOL IsOpen() const { return m_hdbc != nullptr; }
  CString GetConnect() const { return m_strConnect; }
  // Runs one statement; throws when the driver refuses it.
  void ExecuteSQL(LPCTSTR lpszSQL);
  BOOL CanUpdate() const;
  BOOL CanTransact() const;
  // Changes after BeginTrans stay pending until CommitTrans; Rollback drops them.
  BOOL BeginTrans();
  BOOL CommitTrans();
  BOOL Rollback();
  // Ends the connection; the driver finishes its work here (the spreadsheet driver writes its
  // workbook) and throws when it cannot. Closed afterwards in any case; nothing when not open.
  virtual void Close();

  HDBC m_hdbc = nullptr;

 protected:
  CString m_strConnect;
};
