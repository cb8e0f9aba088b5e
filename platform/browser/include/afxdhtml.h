// CDHtmlDialog: a dialog whose client area is a browser control. Navigations pass the
// before-navigate event (which may cancel them); the top-level document's completion is
// reported with the browser's dispatch pointer.
#pragma once

#include <memory>
#include <string>

#include "afxwin.h"
#include "oaidl.h"

#define DISPID_HTMLELEMENTEVENTS_ONCLICK (-600)
#define DISPID_HTMLELEMENTEVENTS_ONKEYPRESS (-603)
#define DISPID_HTMLELEMENTEVENTS_ONCHANGE 1001

#define DOCHOSTUIFLAG_DIALOG 0x00000001
#define DOCHOSTUIFLAG_DISABLE_HELP_MENU 0x00000002
#define DOCHOSTUIFLAG_NO3DBORDER 0x00000004
#define DOCHOSTUIFLAG_SCROLL_NO 0x00000008
#define DOCHOSTUIFLAG_OPENNEWWIN 0x00000020
#define DOCHOSTUIFLAG_FLAT_SCROLLBAR 0x00000080
#define DOCHOSTUIFLAG_THEME 0x00040000

// One element of a page, as an event handler receives it.
struct IHTMLElement {
  std::string id;
  std::string tagName;
  std::string href;  // for links
};

// The document on display.
struct IHTMLDocument2 {
  std::string url;
  std::string html;
  std::string title;
};

// The browser control: the operations the system's code calls on it.
struct IWebBrowser2 : public IDispatch {
  virtual HRESULT STDMETHODCALLTYPE Refresh() = 0;
  virtual HRESULT STDMETHODCALLTYPE Stop() = 0;
  virtual HRESULT STDMETHODCALLTYPE GoBack() = 0;
};

class CDHtmlDialog;
typedef HRESULT (*DHEVTFUNC)(CDHtmlDialog* dialog, IHTMLElement* element);

enum DHtmlEventMapEntryType { DHTMLEVENTMAPENTRY_NAME, DHTMLEVENTMAPENTRY_CLASS, DHTMLEVENTMAPENTRY_TAG,
                              DHTMLEVENTMAPENTRY_ELEMENT, DHTMLEVENTMAPENTRY_CONTROL, DHTMLEVENTMAPENTRY_END };

struct DHtmlEventMapEntry {
  DHtmlEventMapEntryType nType;
  long dispId;
  const char* szName;  // the element's id
  DHEVTFUNC pfnEventFunc;
};

#define DECLARE_DHTML_EVENT_MAP() \
 protected:                       \
  const DHtmlEventMapEntry* GetDHtmlEventMap() override;

#define BEGIN_DHTML_EVENT_MAP(className)                          \
  const DHtmlEventMapEntry* className::GetDHtmlEventMap() {        \
    typedef className ThisClass;                                   \
    static const DHtmlEventMapEntry afxDHtmlEntries_[] = {

#define DHTML_EVENT(dispid, elemName, memberFxn)                                          \
  {DHTMLEVENTMAPENTRY_ELEMENT, dispid, elemName, [](CDHtmlDialog* d, IHTMLElement* e) -> HRESULT { \
     return static_cast<ThisClass*>(d)->memberFxn(e);                                      \
   }},

#define DHTML_EVENT_ONCLICK(elemName, memberFxn) DHTML_EVENT(DISPID_HTMLELEMENTEVENTS_ONCLICK, elemName, memberFxn)

#define END_DHTML_EVENT_MAP()                        \
  {DHTMLEVENTMAPENTRY_END, 0, nullptr, nullptr}};    \
  return afxDHtmlEntries_;                           \
  }

namespace winlayer {
namespace browser {
class BrowserControl;
}
}  // namespace winlayer

class CDHtmlDialog : public CDialog {
  DECLARE_DYNAMIC(CDHtmlDialog)

 public:
  CDHtmlDialog();
  explicit CDHtmlDialog(UINT nIDTemplate, UINT nHtmlResID = 0, CWnd* pParentWnd = nullptr);
  ~CDHtmlDialog() override;

  BOOL OnInitDialog() override;
  // Starts a navigation to the address (through the before-navigate event); with post data, a
  // form post of that body with the header lines given.
  void Navigate(LPCTSTR lpszURL, DWORD dwFlags = 0, LPCTSTR lpszTargetFrameName = nullptr, LPCTSTR lpszHeaders = nullptr,
                LPVOID lpvPostData = nullptr, DWORD dwPostDataLen = 0);
  void SetHostFlags(DWORD dwFlags) { m_dwHostFlags = dwFlags; }
  DWORD GetHostFlags() const { return m_dwHostFlags; }
  void GetCurrentUrl(CString& szUrl) const { szUrl = m_strCurrentUrl; }
  HRESULT GetDHtmlDocument(IHTMLDocument2** pphtmlDoc);

  // Browser events. The before-navigate event comes whole first: the browser's or a frame's
  // dispatch, the address, the target frame's name (empty: where the navigation starts), the
  // body of a form post (empty for any other navigation) and the post's header lines. By default
  // it runs the handler with the cancel flag, which runs the two-argument one; the navigation
  // goes ahead unless the flag is set.
  virtual void OnBeforeNavigate2(LPDISPATCH pDisp, LPCTSTR szUrl, LPCTSTR szTargetFrameName, const std::string& postData,
                                 LPCTSTR szHeaders, BOOL* pbCancel);
  virtual void OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl);
  virtual void OnBeforeNavigate(LPDISPATCH pDisp, LPCTSTR szUrl, BOOL* pbCancel);
  virtual void OnNavigateComplete(LPDISPATCH pDisp, LPCTSTR szUrl);
  virtual void OnDocumentComplete(LPDISPATCH pDisp, LPCTSTR szUrl);

  // Browser-host operations answered by the dialog.
  virtual HRESULT ShowContextMenu(DWORD dwID, POINT* ppt, IUnknown* pcmdtReserved, IDispatch* pdispReserved);
  virtual HRESULT TranslateAccelerator(LPMSG lpMsg, const GUID* pguidCmdGroup, DWORD nCmdID);
  virtual HRESULT GetHostInfo(DWORD* pdwFlags);
  virtual HRESULT OnDocWindowActivate(BOOL fActivate);

  // The page's event-map entry for an element (dispid -600: a click); FALSE when none.
  BOOL FireElementEvent(const char* elementId, long dispId);

  IWebBrowser2* m_pBrowserApp = nullptr;
  IHTMLDocument2* m_spHtmlDoc = nullptr;
  CString m_strCurrentUrl;
  UINT m_nHtmlResID = 0;
  DWORD m_dwHostFlags = DOCHOSTUIFLAG_NO3DBORDER;

 protected:
  virtual const DHtmlEventMapEntry* GetDHtmlEventMap();
  HWND GetBrowserWindow() const;

  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnDestroy();

  DECLARE_MESSAGE_MAP()

 private:
  friend class winlayer::browser::BrowserControl;
  void ReleaseBrowser();
  std::unique_ptr<IHTMLDocument2> m_document;
};
