/*
 * Wraps the driver's Connection in the class library's database class. OpenEx hands the connection
 * to m_hdbc, a null handle means closed, and Close takes ownership back. Opening, executing and
 * closing turn a DriverError into a thrown CDBException, while the transaction calls report
 * failure only by returning FALSE.
 */
#include <algorithm>
#include <memory>
#include <cstring>
#include <string>

#include "Driver.h"
#include "afxdb.h"
#include "odbcinst.h"
#include "winlayer/OdbcDrivers.h"

// One 21-byte name makes a 23-byte list, counted as 22. A buffer of 23 bytes or more holds it
// whole; one of 22 gets 21 bytes and a single NUL, so the list's end is lost.
BOOL SQLGetInstalledDrivers(LPSTR lpszBuf, WORD cbBufMax, WORD* pcbBufOut) {
  if (!lpszBuf || cbBufMax == 0) return FALSE;
  std::string list;
  for (const winlayer::OdbcDriverEntry& driver : winlayer::InstalledOdbcDrivers()) {
    list += driver.name;
    list += '\0';
  }
  list += '\0';
  // Without the list's own last NUL, as the installer counts.
  size_t length = list.size() - 1;
  if (length >= cbBufMax) length = static_cast<size_t>(cbBufMax) - 1;
  std::memcpy(lpszBuf, list.data(), length);
  lpszBuf[length] = '\0';
  if (pcbBufOut) *pcbBufOut = static_cast<WORD>(length);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNAMIC(CDBException, CException)
IMPLEMENT_DYNAMIC(CDatabase, CObject)

namespace {

constexpr char kOrigin[] = "[winlayer][ODBC]";

using winlayer::odbc::Connection;
using winlayer::odbc::DriverError;

Connection* Of(HDBC handle) { return static_cast<Connection*>(handle); }

[[noreturn]] void Throw(const DriverError& error) { AfxThrowDBException(SQL_ERROR, error.state.c_str(), error.message.c_str()); }

}  // namespace

CDBException::CDBException(RETCODE nRetCode) : m_nRetCode(nRetCode) {}
CDBException::~CDBException() = default;

BOOL CDBException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (!lpszError || nMaxError == 0) return FALSE;
  std::string text = static_cast<LPCTSTR>(m_strError);
  // With "a" followed by a three-byte character and nMaxError 3, the length starts at 2, inside
  // the character, and steps back to 1, leaving "a".
  size_t length = std::min<size_t>(text.size(), nMaxError - 1);
  // A cut message never ends inside a character.
  if (length < text.size())
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  std::memcpy(lpszError, text.data(), length);
  lpszError[length] = '\0';
  return TRUE;
}

void AFXAPI AfxThrowDBException(RETCODE nRetCode, const char* state, const char* message) {
  auto* exception = new CDBException(nRetCode);
  exception->m_strError = std::string(kOrigin) + message + "\n";
  exception->m_strStateNativeOrigin = std::string("State:") + state + ",Native:0,Origin:" + kOrigin + "\n";
  throw exception;
}

CDatabase::CDatabase() = default;

// An exception leaving a destructor would end the program, so a failed close is swallowed here.
// Call Close directly to learn whether the workbook was written.
CDatabase::~CDatabase() {
  if (!IsOpen()) return;
  try {
    Close();
  } catch (CDBException* e) {
    e->Delete();
  }
}

BOOL CDatabase::OpenEx(LPCTSTR lpszConnectString, DWORD) {
  if (IsOpen()) AfxThrowDBException(SQL_ERROR, "HY010", "连接已经打开");
  std::string text = lpszConnectString ? lpszConnectString : "";
  DriverError error;
  std::unique_ptr<Connection> connection = Connection::Open(text, &error);
  if (!connection) Throw(error);
  // Ownership moves to the handle only after the open succeeded, so a throw above leaves the
  // object closed.
  m_hdbc = connection.release();
  m_strConnect = ("ODBC;" + text).c_str();
  return TRUE;
}

void CDatabase::ExecuteSQL(LPCTSTR lpszSQL) {
  if (!IsOpen()) AfxThrowDBException(SQL_ERROR, "08003", "连接没有打开");
  DriverError error;
  if (!Of(m_hdbc)->Execute(lpszSQL ? lpszSQL : "", &error)) Throw(error);
}

BOOL CDatabase::CanUpdate() const { return IsOpen() && !Of(m_hdbc)->ReadOnly(); }
BOOL CDatabase::CanTransact() const { return IsOpen(); }

BOOL CDatabase::BeginTrans() { return IsOpen() && Of(m_hdbc)->Begin(nullptr); }
BOOL CDatabase::CommitTrans() { return IsOpen() && Of(m_hdbc)->Commit(nullptr); }
BOOL CDatabase::Rollback() { return IsOpen() && Of(m_hdbc)->Rollback(nullptr); }

void CDatabase::Close() {
  if (!IsOpen()) return;
  // The connection is owned locally and the handle cleared before the driver closes, so when Throw
  // runs the object is already closed and unwinding frees the connection.
  std::unique_ptr<Connection> connection(Of(m_hdbc));
  m_hdbc = nullptr;
  m_strConnect.Empty();
  DriverError error;
  if (!connection->Close(&error)) Throw(error);
}
