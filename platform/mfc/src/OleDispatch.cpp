// Dispatch invocation for COleDispatchDriver and CWnd's hosted controls, control creation,
// and the event sink maps of command targets.
#include <cstring>
#include <vector>

#include "afxdisp.h"
#include "ole2.h"
#include "winlayer/ClassRegistry.h"
#include "winlayer/ControlHost.h"
#include "WinNls.h"

namespace {

// VTS_P...: the type character of a by-reference argument.
constexpr BYTE kByRefFlag = 0x40;

// Null text becomes an empty string. The caller owns the result and must free it, here through
// VariantClear on the argument that holds it.
BSTR NewBstr(const char* text) {
  std::u16string wide = winlayer::Utf8ToUtf16(text ? text : "");
  return SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// A null BSTR stands for an empty string, so it is not an error here.
std::string Narrow(BSTR text) { return text ? winlayer::Utf16ToUtf8(text, SysStringLen(text)) : std::string(); }

// One argument read from the list by its type character; false for a type it does not know.
bool ReadArgument(BYTE code, va_list& list, VARIANT* arg) {
  VariantInit(arg);
  // The flag moves from the type character to the VARTYPE: 0x43 is 0x40 plus VT_I4 (3) and becomes
  // VT_BYREF | VT_I4, 0x4003. The pointer is passed as it is, so the called object writes into the
  // caller's variable.
  if (code & kByRefFlag) {
    arg->vt = static_cast<VARTYPE>((code & ~kByRefFlag) | VT_BYREF);
    arg->byref = va_arg(list, void*);
    return true;
  }
  switch (code) {
    case VT_I2:
      arg->vt = VT_I2;
      // Types smaller than int are promoted when passed through an ellipsis, and float becomes
      // double, so they must be read in the wider type and narrowed here.
      arg->iVal = static_cast<SHORT>(va_arg(list, int));
      return true;
    case VT_I4:
      // Read as int: callers pass int or long, and the low half is the value either way.
      arg->vt = VT_I4;
      arg->lVal = static_cast<LONG>(va_arg(list, int));
      return true;
    case VT_UI1:
      arg->vt = VT_UI1;
      arg->bVal = static_cast<BYTE>(va_arg(list, int));
      return true;
    case VT_BOOL:
      arg->vt = VT_BOOL;
      // Any nonzero value becomes VARIANT_TRUE, which is -1 and not 1.
      arg->boolVal = va_arg(list, int) ? VARIANT_TRUE : VARIANT_FALSE;
      return true;
    case VT_ERROR:
      arg->vt = VT_ERROR;
      arg->scode = static_cast<SCODE>(va_arg(list, int));
      return true;
    case VT_R4:
      arg->vt = VT_R4;
      arg->fltVal = static_cast<FLOAT>(va_arg(list, double));
      return true;
    case VT_R8:
    case VT_DATE:
      arg->vt = code;
      arg->dblVal = va_arg(list, double);
      return true;
    case VT_CY:
      arg->vt = VT_CY;
      arg->cyVal = va_arg(list, CY);
      return true;
    case VT_BSTR:
      arg->vt = VT_BSTR;
      arg->bstrVal = NewBstr(va_arg(list, const char*));
      return true;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      arg->vt = code;
      arg->punkVal = va_arg(list, IUnknown*);
      // This reference balances the VariantClear after the call; the caller keeps its own.
      if (arg->punkVal) arg->punkVal->AddRef();
      return true;
    case VT_VARIANT: {
      const VARIANT* value = va_arg(list, const VARIANT*);
      // A deep copy, so clearing the argument later leaves the caller's VARIANT intact. A null
      // pointer is sent as VT_EMPTY.
      if (value) VariantCopy(arg, value);
      return true;
    }
    default:
      return false;
  }
}

// Gives the caller's variable a defined value before the call, which it keeps if there is no
// object, the call fails or the result cannot be converted. Pointers and VARIANTs are overwritten
// without being released, so they must own nothing on entry.
void SetEmptyResult(VARTYPE vtRet, void* pvRet) {
  if (!pvRet) return;
  switch (vtRet) {
    case VT_I2: *static_cast<short*>(pvRet) = 0; break;
    case VT_I4: *static_cast<long*>(pvRet) = 0; break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = FALSE; break;
    case VT_UI1: *static_cast<BYTE*>(pvRet) = 0; break;
    case VT_R4: *static_cast<float*>(pvRet) = 0; break;
    case VT_R8:
    case VT_DATE: *static_cast<double*>(pvRet) = 0; break;
    case VT_BSTR: static_cast<CString*>(pvRet)->Empty(); break;
    case VT_DISPATCH:
    case VT_UNKNOWN: *static_cast<IUnknown**>(pvRet) = nullptr; break;
    case VT_VARIANT: VariantInit(static_cast<VARIANT*>(pvRet)); break;
    default: break;
  }
}

// Converts the result to the type the caller asked for and writes it out. pvRet must point to the
// C++ type matching vtRet, such as a BOOL for VT_BOOL or a CString for VT_BSTR.
void StoreResult(VARIANT& result, VARTYPE vtRet, void* pvRet) {
  if (!pvRet || vtRet == VT_EMPTY) return;
  if (vtRet == VT_VARIANT) {
    *static_cast<VARIANT*>(pvRet) = result;  // the caller owns it now
    // The bits were moved, so the source is emptied; otherwise the VariantClear in
    // AfxInvokeDispatchV would free what the caller now holds.
    VariantInit(&result);
    return;
  }
  VARIANT value;
  VariantInit(&value);
  // A string result "12" asked for as VT_I4 arrives as 12. If no conversion exists, the empty
  // value set before the call stands.
  if (FAILED(VariantChangeType(&value, &result, 0, vtRet))) return;
  switch (vtRet) {
    case VT_I2: *static_cast<short*>(pvRet) = value.iVal; break;
    case VT_I4: *static_cast<long*>(pvRet) = value.lVal; break;
    // Turns VARIANT_TRUE (-1) into TRUE (1).
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = value.boolVal != VARIANT_FALSE; break;
    case VT_UI1: *static_cast<BYTE*>(pvRet) = value.bVal; break;
    case VT_R4: *static_cast<float*>(pvRet) = value.fltVal; break;
    case VT_R8:
    case VT_DATE: *static_cast<double*>(pvRet) = value.dblVal; break;
    case VT_BSTR: *static_cast<CString*>(pvRet) = Narrow(value.bstrVal).c_str(); break;
    case VT_DISPATCH:
    case VT_UNKNOWN:
      *static_cast<IUnknown**>(pvRet) = value.punkVal;  // the caller's reference
      // Emptied so that the VariantClear below does not release the reference just handed over.
      value.punkVal = nullptr;
      value.vt = VT_EMPTY;
      break;
    default: break;
  }
  VariantClear(&value);
}

}  // namespace

// The one path by which the drivers and the hosted controls call IDispatch::Invoke. pbParamInfo is
// a zero-terminated string of type characters that says how to read argList; null means no
// arguments. Errors are not reported: the caller only sees the empty value in pvRet.
void AFXAPI AfxInvokeDispatchV(IDispatch* dispatch, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                               const BYTE* pbParamInfo, va_list argList) {
  SetEmptyResult(vtRet, pvRet);
  if (!dispatch) return;
  std::vector<VARIANT> args;
  va_list list;
  // Reading from a copy leaves the caller's list untouched, and the caller still ends it with its
  // own va_end.
  va_copy(list, argList);
  for (const BYTE* code = pbParamInfo; code && *code; ++code) {
    VARIANT arg;
    if (!ReadArgument(*code, list, &arg)) break;  // an unknown type ends the list: nothing after it can be read
    args.push_back(arg);
  }
  va_end(list);
  // DISPPARAMS wants the last argument first, so a call with (1, 2) is sent as {2, 1}. The copy is
  // bitwise: both vectors refer to the same strings and interfaces, and only this one may be
  // cleared.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  DISPID named = DISPID_PROPERTYPUT;
  DISPPARAMS params = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  // A property put must name its new value DISPID_PROPERTYPUT. The name applies to the first array
  // element, which after the reversal is the last argument; index arguments before it stay
  // unnamed.
  if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
    params.rgdispidNamedArgs = &named;
    params.cNamedArgs = 1;
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO exception = {};
  UINT argError = 0;
  HRESULT hr = dispatch->Invoke(dwDispID, IID_NULL, 0, wFlags, &params, vtRet == VT_EMPTY ? nullptr : &result,
                                &exception, &argError);
  if (SUCCEEDED(hr)) StoreResult(result, vtRet, pvRet);
  VariantClear(&result);
  // The called object allocates these strings when it raises an exception, and they then belong to
  // the caller. Freeing null does nothing.
  SysFreeString(exception.bstrSource);
  SysFreeString(exception.bstrDescription);
  SysFreeString(exception.bstrHelpFile);
  // Releases the strings, references and copies made by ReadArgument. By-reference arguments are
  // left alone, since their storage is the caller's.
  for (VARIANT& arg : reversed) VariantClear(&arg);
}

void AFXAPI AfxEnableControlContainer() { winlayer::RegisterOleControlHost(); }

BOOL AFXAPI AfxOleInit() {
  AfxEnableControlContainer();
  // A repeated initialisation on the same thread returns S_FALSE, which counts as success.
  return SUCCEEDED(OleInitialize(nullptr)) ? TRUE : FALSE;
}

// ---------------------------------------------------------------------------------------------
COleDispatchDriver::COleDispatchDriver(LPDISPATCH lpDispatch, BOOL bAutoRelease)
    : m_lpDispatch(lpDispatch), m_bAutoRelease(bAutoRelease) {}

// The copy takes a reference of its own, so it releases automatically even if the source does not.
COleDispatchDriver::COleDispatchDriver(const COleDispatchDriver& dispatchSrc)
    : m_lpDispatch(dispatchSrc.m_lpDispatch), m_bAutoRelease(TRUE) {
  if (m_lpDispatch) m_lpDispatch->AddRef();
}

const COleDispatchDriver& COleDispatchDriver::operator=(const COleDispatchDriver& dispatchSrc) {
  if (this == &dispatchSrc) return *this;
  LPDISPATCH other = dispatchSrc.m_lpDispatch;
  // Taken before the old one is released: both drivers may hold the same object, and its last
  // reference must not go in between.
  if (other) other->AddRef();
  ReleaseDispatch();
  m_lpDispatch = other;
  m_bAutoRelease = TRUE;
  return *this;
}

// Takes over the caller's reference without adding one, unlike assignment from another driver.
const COleDispatchDriver& COleDispatchDriver::operator=(LPDISPATCH lpDispatch) {
  AttachDispatch(lpDispatch, TRUE);
  return *this;
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

BOOL COleDispatchDriver::CreateDispatch(REFCLSID clsid) {
  LPDISPATCH dispatch = nullptr;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) {
    return FALSE;
  }
  // CoCreateInstance returned one reference, which the driver now owns and will release.
  AttachDispatch(dispatch, TRUE);
  return TRUE;
}

BOOL COleDispatchDriver::CreateDispatch(LPCTSTR lpszProgId) {
  CLSID clsid = {};
  std::u16string wide = winlayer::Utf8ToUtf16(lpszProgId ? lpszProgId : "");
  if (FAILED(CLSIDFromProgID(wide.c_str(), &clsid))) return FALSE;
  return CreateDispatch(clsid);
}

void COleDispatchDriver::AttachDispatch(LPDISPATCH lpDispatch, BOOL bAutoRelease) {
  if (lpDispatch == m_lpDispatch) {
    // The same object again: the caller's extra reference is not kept twice.
    if (lpDispatch && m_bAutoRelease && bAutoRelease) lpDispatch->Release();
    // If the object was only borrowed before and comes with a reference now, the driver keeps that
    // one and releases it later.
    m_bAutoRelease = m_bAutoRelease || bAutoRelease;
    return;
  }
  ReleaseDispatch();
  m_lpDispatch = lpDispatch;
  m_bAutoRelease = bAutoRelease;
}

// Nothing is released: a reference the driver owned passes to the caller.
LPDISPATCH COleDispatchDriver::DetachDispatch() {
  LPDISPATCH dispatch = m_lpDispatch;
  m_lpDispatch = nullptr;
  return dispatch;
}

// A borrowed pointer is only forgotten. The flag keeps its value, so each attach has to set it
// anew.
void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch && m_bAutoRelease) m_lpDispatch->Release();
  m_lpDispatch = nullptr;
}

void AFX_CDECL COleDispatchDriver::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                                const BYTE* pbParamInfo, ...) {
  va_list list;
  va_start(list, pbParamInfo);
  AfxInvokeDispatchV(m_lpDispatch, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, list);
  va_end(list);
}

void COleDispatchDriver::InvokeHelperV(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet,
                                       const BYTE* pbParamInfo, va_list argList) {
  AfxInvokeDispatchV(m_lpDispatch, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, argList);
}

void AFX_CDECL COleDispatchDriver::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...) {
  // A parameter string of one type character and its terminator, so exactly one argument is read:
  // the new value.
  BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
  va_list list;
  va_start(list, vtProp);
  AfxInvokeDispatchV(m_lpDispatch, dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, list);
  va_end(list);
}

namespace {
// The ellipsis exists only to obtain a va_list for AfxInvokeDispatchV. With null parameter info
// nothing is read from it, and callers pass no extra arguments.
void GetPropertyOf(IDispatch* dispatch, DISPID dwDispID, VARTYPE vtProp, void* pvProp, ...) {
  va_list list;
  va_start(list, pvProp);
  AfxInvokeDispatchV(dispatch, dwDispID, DISPATCH_PROPERTYGET, vtProp, pvProp, nullptr, list);
  va_end(list);
}
}  // namespace

void COleDispatchDriver::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const {
  GetPropertyOf(m_lpDispatch, dwDispID, vtProp, pvProp);
}

// ---------------------------------------------------------------------------------------------
BOOL CWnd::CreateControl(REFCLSID clsid, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  // CreateEx below needs the host's window class to exist.
  if (!winlayer::RegisterOleControlHost()) return FALSE;
  // The class id travels as the window text of the host, where HostProc reads it on WM_CREATE and
  // creates the control. This is why the caller's window name is not used.
  std::string name = winlayer::GuidToString(clsid);
  if (!CreateEx(0, winlayer::kOleControlHostClass, name.c_str(), dwStyle | WS_CHILD, rect, pParentWnd, nID)) {
    return FALSE;
  }
  // The window is created even when the control is not, so success has to be asked for separately.
  // The reference obtained is only for this test.
  IUnknown* control = winlayer::HostedControlUnknown(m_hWnd);
  if (control) {
    control->Release();
    return TRUE;
  }
  // No such control (not registered, or its library does not load): no host is left behind.
  DestroyWindow();
  return FALSE;
}

BOOL CWnd::CreateControl(LPCTSTR lpszProgId, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                         CWnd* pParentWnd, UINT nID) {
  CLSID clsid = {};
  std::u16string wide = winlayer::Utf8ToUtf16(lpszProgId ? lpszProgId : "");
  // Accepts a class id in braces as well as a ProgID, by the same test on the first character that
  // ClassOf makes.
  HRESULT hr = lpszProgId && lpszProgId[0] == '{' ? CLSIDFromString(wide.c_str(), &clsid)
                                                 : CLSIDFromProgID(wide.c_str(), &clsid);
  if (FAILED(hr)) return FALSE;
  return CreateControl(clsid, lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void AFX_CDECL CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                                  ...) {
  // Holds a reference through the call, so the object survives even if the call destroys the host
  // window. Without a control this is null, and the result is just set to its empty value.
  IDispatch* dispatch = winlayer::HostedControlDispatch(GetSafeHwnd());
  va_list list;
  va_start(list, pbParamInfo);
  AfxInvokeDispatchV(dispatch, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, list);
  va_end(list);
  if (dispatch) dispatch->Release();
}

void AFX_CDECL CWnd::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...) {
  IDispatch* dispatch = winlayer::HostedControlDispatch(GetSafeHwnd());
  BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
  va_list list;
  va_start(list, vtProp);
  AfxInvokeDispatchV(dispatch, dwDispID, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, info, list);
  va_end(list);
  if (dispatch) dispatch->Release();
}

void CWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const {
  IDispatch* dispatch = winlayer::HostedControlDispatch(GetSafeHwnd());
  GetPropertyOf(dispatch, dwDispID, vtProp, pvProp);
  if (dispatch) dispatch->Release();
}

LPUNKNOWN CWnd::GetControlUnknown() {
  // Borrowed, as on the original platform: the host keeps the control while its window lives.
  IUnknown* control = winlayer::HostedControlUnknown(GetSafeHwnd());
  if (control) control->Release();
  return control;
}

// ---------------------------------------------------------------------------------------------
void afx_event_detail::Argument<const char*>::Load(VARIANT* v) {
  if (!v) return;
  VARIANT out;
  VariantInit(&out);
  // Numbers and other convertible types arrive as text too. The converted string is copied into
  // the member, because out is cleared right after; if the conversion fails, the member keeps its
  // previous value.
  if (SUCCEEDED(VariantChangeType(&out, v, 0, VT_BSTR))) text = Narrow(out.bstrVal);
  VariantClear(&out);
}
