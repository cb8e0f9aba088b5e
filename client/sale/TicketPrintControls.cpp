/*
 * Passes typed C++ calls on to three ActiveX controls by their dispatch numbers. Each Create
 * starts a control from its class id; the setters go through SetProperty and the other calls
 * through InvokeHelper, which reads its variable arguments by a parameter table. The wrappers keep
 * no state of their own, and answers come back as text.
 */
#include "TicketPrintControls.h"

#include "olectl.h"

namespace {
// Each table holds one VTS code per argument, in call order. The compiler can't check a table
// against the arguments passed with it, so a changed signature needs both edited together.
const BYTE kNoParams[] = VTS_NONE;
const BYTE kOneText[] = VTS_BSTR;
const BYTE kTwoTexts[] = VTS_BSTR VTS_BSTR;
const BYTE kSetupParams[] = VTS_BSTR VTS_I4 VTS_I4 VTS_I4 VTS_I4 VTS_BSTR VTS_BSTR;
constexpr DISPID kKindProperty = 5;
constexpr DISPID kRenderCode = 7;
constexpr DISPID kDeriveCode = 8;
constexpr DISPID kOpenDevice = 0x60030026;
constexpr DISPID kQueryDevice = 0x60030027;
constexpr DISPID kSetupDevice = 0x60030028;
constexpr DISPID kPrintText = 0x60030029;
// The same number as kKindProperty, without conflict: a dispatch number has meaning only within
// one control's interface, and these two go to different controls.
constexpr DISPID kGetPrintTarget = 5;
}  // namespace

IMPLEMENT_DYNCREATE(CTicketDeviceCtrl, CWnd)
IMPLEMENT_DYNCREATE(CHostedControlA, CWnd)
IMPLEMENT_DYNCREATE(CHostedControlB, CWnd)

BOOL CTicketDeviceCtrl::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(kCodeControlClass, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CTicketDeviceCtrl::SetText(LPCTSTR text) { SetProperty(DISPID_TEXT, VT_BSTR, text); }

// A short travels through variable arguments as an int, and VT_I2 is read back from that int.
void CTicketDeviceCtrl::SetKind(short kind) { SetProperty(kKindProperty, VT_I2, static_cast<int>(kind)); }

CString CTicketDeviceCtrl::RenderCode(LPCTSTR form) {
  CString result;
  InvokeHelper(kRenderCode, DISPATCH_METHOD, VT_BSTR, &result, kOneText, form);
  return result;
}

CString CTicketDeviceCtrl::DeriveCode(LPCTSTR base, LPCTSTR key) {
  CString result;
  InvokeHelper(kDeriveCode, DISPATCH_METHOD, VT_BSTR, &result, kTwoTexts, base, key);
  return result;
}

BOOL CHostedControlA::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(kDeviceControlClass, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

CString CHostedControlA::OpenDevice(LPCTSTR setting) {
  CString status;
  InvokeHelper(kOpenDevice, DISPATCH_METHOD, VT_BSTR, &status, kOneText, setting);
  return status;
}

CString CHostedControlA::QueryDevice() {
  CString status;
  InvokeHelper(kQueryDevice, DISPATCH_METHOD, VT_BSTR, &status, kNoParams);
  return status;
}

// The argument order must stay that of kSetupParams: a text, four longs, then two texts.
CString CHostedControlA::SetupDevice(LPCTSTR text, long width, long height, long left, long top, LPCTSTR mode,
                                     LPCTSTR data) {
  CString status;
  InvokeHelper(kSetupDevice, DISPATCH_METHOD, VT_BSTR, &status, kSetupParams, text, width, height, left, top, mode,
               data);
  return status;
}

CString CHostedControlA::PrintText(LPCTSTR text) {
  CString status;
  InvokeHelper(kPrintText, DISPATCH_METHOD, VT_BSTR, &status, kOneText, text);
  return status;
}

BOOL CHostedControlB::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(kTargetControlClass, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

CString CHostedControlB::GetPrintTarget() {
  CString target;
  InvokeHelper(kGetPrintTarget, DISPATCH_METHOD, VT_BSTR, &target, kNoParams);
  return target;
}
