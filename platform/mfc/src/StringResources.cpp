// CString's string resources, from the layer's string table.
#include "afxstr.h"
#include "winlayer/Resources.h"

BOOL CString::LoadStringA(UINT nID) {
  const std::string* text = winlayer::FindString(nID);
  if (!text) return FALSE;
  *this = *text;
  return TRUE;
}
