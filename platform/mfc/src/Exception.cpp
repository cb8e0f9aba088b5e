/*
 * Gives exceptions a default of no message text, reports them in a message box using their text, a
 * message ID or an empty string, and deletes auto-delete ones.
 */
#include <cstring>

#include "afxwin.h"

BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) const {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError > 0) *lpszError = '\0';
  return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID) {
  char text[1024];
  if (GetErrorMessage(text, sizeof text)) return AfxMessageBox(text, nType);
  if (nMessageID != 0) return AfxMessageBox(nMessageID, nType);
  return AfxMessageBox("", nType);
}

void CException::Delete() {
  if (m_bAutoDelete) delete this;
}
