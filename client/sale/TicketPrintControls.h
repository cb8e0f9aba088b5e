// Wrappers of the three outside controls of the ticket print dialog, called by dispatch number:
// the ticket code control (renders ticket codes for the grid and derives their tails), the
// ticket device (device mode) and the print-target control (grid mode's printer). Each answers
// the empty text when its control is missing.
#pragma once

#include "afxdisp.h"

// The controls' classes, as their set-up registers them.
inline constexpr char kCodeControlClass[] = "{4B1E7C2A-9D35-4F08-A6E1-3C7D2B90F514}";
inline constexpr char kDeviceControlClass[] = "{8E03A5D1-2F6C-4B7A-9E14-D5C2B8A07F36}";
inline constexpr char kTargetControlClass[] = "{C27F9B40-61D8-4E3A-B5F2-0A9E47D318C6}";

class CTicketDeviceCtrl : public CWnd {
  DECLARE_DYNCREATE(CTicketDeviceCtrl)

 public:
  BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetText(LPCTSTR text);
  void SetKind(short kind);  // property 5
  CString RenderCode(LPCTSTR form);
  CString DeriveCode(LPCTSTR base, LPCTSTR key);
};

class CHostedControlA : public CWnd {
  DECLARE_DYNCREATE(CHostedControlA)

 public:
  BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CString OpenDevice(LPCTSTR setting);
  CString QueryDevice();
  CString SetupDevice(LPCTSTR text, long width, long height, long left, long top, LPCTSTR mode, LPCTSTR data);
  CString PrintText(LPCTSTR text);
};

class CHostedControlB : public CWnd {
  DECLARE_DYNCREATE(CHostedControlB)

 public:
  BOOL Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  CString GetPrintTarget();
};
