/*
 * Wraps an ActiveX control as an MFC window and turns a call into a dispatch invocation that
 * returns a string.
 */
#include "TokenixCtrl.h"

#include "StartupTexts.h"
#include "afxdisp.h"
#include "objbase.h"

IMPLEMENT_DYNCREATE(CTokenixCtrl, CWnd)

const CLSID& CTokenixCtrl::Clsid() {
  static CLSID clsid = [] {
    CLSID id{};
    std::u16string text;
    // The text is plain ASCII, so widening each character gives the UTF-16 form CLSIDFromString
    // takes.
    for (const char* p = kTokenixClsidText; *p; ++p) text += static_cast<char16_t>(*p);
    CLSIDFromString(reinterpret_cast<LPCOLESTR>(text.c_str()), &id);
    return id;
  }();
  return clsid;
}

BOOL CTokenixCtrl::Create(LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CreateControl(Clsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

CString CTokenixCtrl::Execute(LPCTSTR text, long number) {
  CString result;
  // One type code per argument, in the order text, number.
  static const BYTE params[] = VTS_BSTR VTS_I4;
  InvokeHelper(3, DISPATCH_METHOD, VT_BSTR, &result, params, text, number);
  return result;
}
