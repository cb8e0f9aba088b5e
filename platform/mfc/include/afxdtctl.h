// CDateTimeCtrl: the class library's date and time picker.
#pragma once

#include "afxwin.h"
#include "commctrl.h"

class CDateTimeCtrl : public CWnd {
  DECLARE_DYNAMIC(CDateTimeCtrl)

 public:
  CDateTimeCtrl() = default;
  ~CDateTimeCtrl() override;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);

  // GDT_VALID with the value, GDT_NONE when the picker shows no date.
  DWORD GetTime(CTime& timeDest) const;
  DWORD GetTime(LPSYSTEMTIME pTimeDest) const;
  // False when the time has no calendar fields or the picker refuses it.
  BOOL SetTime(const CTime& timeNew);
  BOOL SetTime(const CTime* pTimeNew);
  BOOL SetTime(LPSYSTEMTIME pTimeNew = nullptr);
  BOOL SetFormat(LPCTSTR pstrFormat) {
    return static_cast<BOOL>(SendMessage(DTM_SETFORMATA, 0, reinterpret_cast<LPARAM>(pstrFormat)));
  }
  BOOL SetRange(const CTime* pMinRange, const CTime* pMaxRange);
};
