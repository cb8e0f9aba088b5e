/*
 * Wraps the date and time picker and converts between CTime and the SYSTEMTIME its messages use;
 * the CTime overloads end in the SYSTEMTIME ones, and a null time stands for "no date".
 */
#include "afxdtctl.h"

IMPLEMENT_DYNAMIC(CDateTimeCtrl, CWnd)

CDateTimeCtrl::~CDateTimeCtrl() { DestroyWindow(); }

BOOL CDateTimeCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // The picker belongs to the common controls, whose window classes must be registered before
  // creation.
  EnsureCommonControls();
  return CWnd::Create(DATETIMEPICK_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

DWORD CDateTimeCtrl::GetTime(LPSYSTEMTIME pTimeDest) const {
  return static_cast<DWORD>(SendMessage(DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(pTimeDest)));
}

DWORD CDateTimeCtrl::GetTime(CTime& timeDest) const {
  SYSTEMTIME time{};
  DWORD result = GetTime(&time);
  // Without a valid date timeDest keeps its old value, so callers must check the result.
  if (result == GDT_VALID) timeDest = CTime(time);
  return result;
}

BOOL CDateTimeCtrl::SetTime(LPSYSTEMTIME pTimeNew) {
  return static_cast<BOOL>(
      SendMessage(DTM_SETSYSTEMTIME, pTimeNew ? GDT_VALID : GDT_NONE, reinterpret_cast<LPARAM>(pTimeNew)));
}

BOOL CDateTimeCtrl::SetTime(const CTime& timeNew) {
  SYSTEMTIME time{};
  if (!timeNew.GetAsSystemTime(time)) return FALSE;
  return SetTime(&time);
}

BOOL CDateTimeCtrl::SetTime(const CTime* pTimeNew) {
  // The cast picks the SYSTEMTIME overload; a bare nullptr would also match the CTime pointer.
  if (!pTimeNew) return SetTime(static_cast<LPSYSTEMTIME>(nullptr));
  return SetTime(*pTimeNew);
}

BOOL CDateTimeCtrl::SetRange(const CTime* pMinRange, const CTime* pMaxRange) {
  SYSTEMTIME range[2] = {};
  WPARAM flags = 0;
  // A bound that is null or does not convert leaves its flag unset.
  if (pMinRange && pMinRange->GetAsSystemTime(range[0])) flags |= GDTR_MIN;
  if (pMaxRange && pMaxRange->GetAsSystemTime(range[1])) flags |= GDTR_MAX;
  return static_cast<BOOL>(SendMessage(DTM_SETRANGE, flags, reinterpret_cast<LPARAM>(range)));
}
