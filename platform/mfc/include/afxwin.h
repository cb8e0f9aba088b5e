// The class library's window layer: command targets and message maps, windows, dialogs with
// data exchange, the application object, frames, documents and views, the standard controls
// and the drawing-object wrappers.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "afx.h"
#include "afxobject.h"
#include "afxres.h"
#include "atltypes.h"
#include "windows.h"
#include "winlayer/Resources.h"
#include "oaidl.h"

// Declares the layer that turns Win32 windows and messages into C++ objects. Message-map macros
// build per-class tables, chained to the base class, which CCmdTarget searches to find the handler
// for a message, notification or command. CWnd holds the window handle, forwards much of its
// interface straight to Win32, and turns returned handles back into objects through FromHandle.
// Dialogs, controls, frames and views derive from it, while CDataExchange carries values between
// controls and variables. Document templates tie a document, frame and view class together, and
// CWinApp holds the templates and runs the message loop.
class CCmdTarget;
struct AFX_EVENTSINKMAP;
class CWnd;
class CDC;
class CMenu;
class CFont;
class CBitmap;
class CScrollBar;
class CDataExchange;
class CWinApp;
class CFrameWnd;
class CView;
class CDocument;
class CDocTemplate;
struct CCreateContext;

// Private messages of the class library.
#define WM_REFLECT_BASE 0xBC00
// These numbers lie below WM_USER (0x0400), so they cannot collide with the messages window
// classes number from WM_USER upwards.
#define WM_SIZEPARENT 0x0361
#define WM_IDLEUPDATECMDUI 0x0363
#define WM_INITIALUPDATE 0x0364
#define WM_KICKIDLE 0x036A

// Frame window styles beyond the window styles.
#define FWS_ADDTOTITLE 0x00008000L
// The FWS_ bits sit in the low word of the style, while the general WS_ styles use the high word.
// That is why LoadFrame can combine FWS_ADDTOTITLE with WS_OVERLAPPEDWINDOW in one DWORD.
#define FWS_PREFIXTITLE 0x00004000L
#define FWS_SNAPTOBARS 0x00002000L

#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)
#define AFX_IDW_PANE_FIRST 0xE900

// CWnd flags.
#define WF_TOOLTIPS 0x0001
// Each flag has a bit of its own, so several can be held in one UINT: WF_MODALLOOP with
// WF_CONTINUEMODAL is 0x0018.
#define WF_TEMPHIDE 0x0002
#define WF_STAYDISABLED 0x0004
#define WF_MODALLOOP 0x0008
#define WF_CONTINUEMODAL 0x0010

// The colour request of a child, as the message map hands it to OnCtlColor.
struct AFX_CTLCOLOR {
  HWND hWnd;
  HDC hDC;
  UINT nCtlType;
};
// The codes follow the order of the WM_CTLCOLOR messages, so the type is the message minus
// WM_CTLCOLORMSGBOX: for WM_CTLCOLORSTATIC, 0x0138 - 0x0132 = 6.
#define CTLCOLOR_MSGBOX 0
#define CTLCOLOR_EDIT 1
#define CTLCOLOR_LISTBOX 2
#define CTLCOLOR_BTN 3
#define CTLCOLOR_DLG 4
#define CTLCOLOR_SCROLLBAR 5
#define CTLCOLOR_STATIC 6

// A WM_NOTIFY as OnCmdMsg receives it (nCode is MAKELONG(code, WM_NOTIFY)).
struct AFX_NOTIFY {
  // The handler leaves here the value that goes back to the control that sent the notification.
  LRESULT* pResult;
  NMHDR* pNMHDR;
};

// One signature for every entry, so handlers with different parameter lists can share a table. The
// thunk unpacks wParam and lParam for its handler; its bool says whether the message was taken, so
// a search can go on after a refusal.
typedef bool (*AFX_PMSGTHUNK)(CCmdTarget* target, WPARAM wParam, LPARAM lParam, LRESULT* result);

// One row of a message map. The id range includes both ends, so a row for a single control has nID
// equal to nLastID. Rows are tried in table order, which matters when two of them match the same
// message.
struct AFX_MSGMAP_ENTRY {
  UINT nMessage;  // the window message (WM_COMMAND, WM_NOTIFY, or a reflected one)
  UINT nCode;     // the control notification code
  UINT nID;       // the first control id
  UINT nLastID;   // the last control id of a range
  AFX_PMSGTHUNK pfn;
};

// Links a class's rows to its base class. The base is held as a function, not as a pointer to its
// map, because each map is a static inside its accessor; the link therefore does not depend on the
// order in which source files are initialised.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*pfnGetBaseMap)();
  const AFX_MSGMAP_ENTRY* lpEntries;
};

// The macro switches to protected access, so members written after it are protected until another
// label. GetThisMessageMap is static and names this class's own map; the virtual GetMessageMap
// gives the map of the object's actual class.
#define DECLARE_MESSAGE_MAP()                                \
 protected:                                                  \
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();       \
  const AFX_MSGMAP* GetMessageMap() const override;

// Opens the accessor's body and its table, and END_MESSAGE_MAP must follow to close both. The base
// link needs the static accessor: the virtual one, asked on a derived object, would return the
// derived map again and the walk up the chain would not end.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                          \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }     \
  const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() {                              \
    using ThisClass [[maybe_unused]] = theClass;                                        \
    using TheBaseClass = baseClass;                                                     \
    static const AFX_MSGMAP_ENTRY afxMessageEntries_[] = {

// The all-zero row with a null thunk marks the end of the table, and also keeps the array from
// being empty when a class lists no handlers. A base without a map of its own is skipped by normal
// name lookup: for a class derived from CStatic, the link resolves to CWnd's accessor.
#define END_MESSAGE_MAP()                                                              \
  {0, 0, 0, 0, nullptr}                                                                \
  }                                                                                    \
  ;                                                                                    \
  static const AFX_MSGMAP afxMessageMap_ = {&TheBaseClass::GetThisMessageMap, &afxMessageEntries_[0]}; \
  return &afxMessageMap_;                                                              \
  }

#include "afxmsg_.h"

// ---------------------------------------------------------------------------------------------
class CCmdTarget : public CObject {
  DECLARE_DYNAMIC(CCmdTarget)

 public:
  CCmdTarget() = default;
  // Looks the command or notification up in the message map and calls its handler.
  virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo);
  // The three wait-cursor calls have empty bodies, so they need no pairing and the cursor stays as
  // it is.
  void BeginWaitCursor() {}
  void EndWaitCursor() {}
  void RestoreWaitCursor() {}

  // The entry for a message in a map or its base maps, or null.
  static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* map, UINT message, UINT code, UINT id);

  // Events of hosted ActiveX controls (afxdisp.h): this class's event sink map, chained to its
  // base class's; none by default.
  static const AFX_EVENTSINKMAP* PASCAL GetThisEventSinkMap();
  // The same static and virtual pair as for message maps: the virtual one picks the map of the
  // object's actual class, the static one supplies the base link.
  virtual const AFX_EVENTSINKMAP* GetEventSinkMap() const;

 protected:
  // Declared by hand because DECLARE_MESSAGE_MAP marks GetMessageMap as override, and this class
  // is where that virtual is introduced.
  static const AFX_MSGMAP* PASCAL GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;
  // Runs the first entry of the map that matches and takes the message.
  bool DispatchEntry(UINT message, UINT code, UINT id, WPARAM wParam, LPARAM lParam, LRESULT* result);
};

#include "afxgdi.h"

// ---------------------------------------------------------------------------------------------
class CWnd : public CCmdTarget {
  DECLARE_DYNCREATE(CWnd)

 public:
  // Null while no window is attached. The inline members pass it to Win32 unchecked, and some
  // functions give null a meaning of their own: InvalidateRect, for instance, then repaints every
  // window.
  HWND m_hWnd = nullptr;
  // These objects stand for the HWND_TOP family of pseudo-handles, not for real windows. They
  // exist to be passed to SetWindowPos, which reads their m_hWnd.
  static const CWnd wndTop;
  static const CWnd wndBottom;
  static const CWnd wndTopMost;
  static const CWnd wndNoTopMost;

  CWnd();
  explicit CWnd(HWND special);  // the wndTop... markers
  ~CWnd() override;

  // Safe on a null object, as the system's code relies on.
  operator HWND() const;
  HWND GetSafeHwnd() const;
  // Static, so the pointer is an ordinary argument that can be tested before the member is read.
  // The wrappers use it wherever a null window argument has a meaning to Win32.
  static HWND PASCAL HandleOf(const CWnd* pWnd) { return pWnd ? pWnd->m_hWnd : nullptr; }
  // Compares handles, not addresses: a temporary and a permanent object for the same window are
  // equal, and so are two objects without a window.
  bool operator==(const CWnd& other) const { return other.m_hWnd == m_hWnd; }
  bool operator!=(const CWnd& other) const { return other.m_hWnd != m_hWnd; }

  // The handle map: the window object of a handle (a temporary one for windows the class
  // library did not create, freed at the next idle pass), and the permanent one only.
  static CWnd* PASCAL FromHandle(HWND hWnd);
  // Suits code that needs the program's own object and its members, since a temporary object from
  // FromHandle is a plain wrapper without the derived class's state.
  static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
  static void PASCAL DeleteTempMap();
  BOOL Attach(HWND hWndNew);
  HWND Detach();
  // Attach just ties an object to a handle; subclassing also brings the window's messages to this
  // object, with the former window procedure kept for default processing. UnsubclassWindow takes
  // this back.
  BOOL SubclassWindow(HWND hWnd);
  BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
  HWND UnsubclassWindow();

  // ActiveX controls (afxdisp.h): the window becomes the control's host, found by class
  // identifier or ProgID through the registry. A call on a missing or gone control leaves an
  // empty result and never throws.
  BOOL CreateControl(REFCLSID clsid, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID);
  BOOL CreateControl(LPCTSTR lpszProgId, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                     UINT nID);
  // pbParamInfo is a string of type bytes describing the variable arguments that follow. The
  // compiler cannot check them, so their number, order and types must agree with it, and pvRet
  // must point to storage of the type vtRet names.
  void AFX_CDECL InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...);
  void AFX_CDECL SetProperty(DISPID dwDispID, VARTYPE vtProp, ...);
  void GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const;
  LPUNKNOWN GetControlUnknown();

  // Creation.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                      UINT nID, CCreateContext* pContext = nullptr);
  // nIDorHMenu follows the CreateWindowEx rule: for a WS_CHILD window it carries the control id,
  // for others a menu handle.
  virtual BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                        int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
  BOOL CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                CWnd* pParentWnd, UINT nID, LPVOID lpParam = nullptr);
  virtual BOOL DestroyWindow();
  // Runs before the window exists, so changes to cs decide its class, style and size. Returning
  // FALSE abandons the creation.
  virtual BOOL PreCreateWindow(CREATESTRUCT& cs);

  // Styles and identity.
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }
  DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE)); }
  BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
  static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
  int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
  // Returns the previous id. Zero is ambiguous, as it stands for failure as well as for an old id
  // of zero.
  int SetDlgCtrlID(int nID) { return static_cast<int>(::SetWindowLongPtrA(m_hWnd, GWLP_ID, nID)); }
  BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
  BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
  // The result is the earlier state, not success: nonzero means the window was disabled before.
  // ShowWindow likewise reports whether the window was visible before the call.
  BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
  BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
  BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, HandleOf(pWnd)); }

  // Text.
  void SetWindowText(LPCTSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
  // nMaxCount includes the terminating null, so a 10-character buffer receives at most 9
  // characters and longer text is cut.
  int GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const { return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount); }
  void GetWindowText(CString& rString) const;
  int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
  void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
  CFont* GetFont() const;

  // Geometry.
  void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint);
  }
  // Converts edges to a size, with right and bottom lying just outside the window: {10, 20, 110,
  // 70} gives position (10, 20) and size 100 x 50. The pointer is read directly and must not be
  // null.
  void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE) {
    MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint);
  }
  BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags) {
    // A null pWndInsertAfter becomes a null handle, which is the value of HWND_TOP. Callers who
    // want to keep the stacking order must therefore pass SWP_NOZORDER.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter ? pWndInsertAfter->m_hWnd : nullptr, x, y, cx, cy, nFlags);
  }
  void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
  void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
  void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
  void ClientToScreen(LPRECT lpRect) const;
  void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
  void ScreenToClient(LPRECT lpRect) const;
  // A null pwndTo stands for the desktop, so the points come out in screen coordinates.
  void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const {
    ::MapWindowPoints(m_hWnd, HandleOf(pwndTo), lpPoint, nCount);
  }
  // A RECT is four LONGs laid out like two POINTs, so both corners are converted in one call with
  // a count of 2. With that count Win32 also keeps left below right when one of the windows is
  // mirrored.
  void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const {
    ::MapWindowPoints(m_hWnd, HandleOf(pwndTo), reinterpret_cast<LPPOINT>(lpRect), 2);
  }
  void CenterWindow(CWnd* pAlternateOwner = nullptr);
  void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }

  // Painting.
  void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
  // Only marks the area; the painting comes with a later WM_PAINT, or at once if UpdateWindow
  // follows. A null rectangle means the whole client area.
  void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
  void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
  void UpdateWindow() { ::UpdateWindow(m_hWnd); }
  BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, void* prgnUpdate = nullptr, UINT flags = 0);
  // A device context from GetDC or GetWindowDC is borrowed and must go back through ReleaseDC on
  // the same window when drawing is done.
  CDC* GetDC();
  CDC* GetWindowDC();
  int ReleaseDC(CDC* pDC);

  // Relatives.
  CWnd* GetParent() const { return CWnd::FromHandle(::GetParent(m_hWnd)); }
  // Returns the former parent. As with the other relatives, the object may be a temporary one that
  // the next idle pass frees, so keep its handle rather than the pointer.
  CWnd* SetParent(CWnd* pWndNewParent) { return CWnd::FromHandle(::SetParent(m_hWnd, HandleOf(pWndNewParent))); }
  CWnd* GetOwner() const;
  // For a top-level window this index sets the owner, which keeps the window above its owner and
  // ties their lifetimes. The parent of a child window is changed with SetParent instead.
  void SetOwner(CWnd* pOwnerWnd) { ::SetWindowLongPtrA(m_hWnd, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(HandleOf(pOwnerWnd))); }
  CWnd* GetTopLevelParent() const;
  CWnd* GetTopLevelOwner() const;
  CFrameWnd* GetParentFrame() const;
  CFrameWnd* GetTopLevelFrame() const;
  CWnd* GetWindow(UINT nCmd) const { return CWnd::FromHandle(::GetWindow(m_hWnd, nCmd)); }
  CWnd* GetTopWindow() const { return CWnd::FromHandle(::GetTopWindow(m_hWnd)); }
  CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return CWnd::FromHandle(::GetWindow(m_hWnd, nFlag)); }
  CWnd* GetDlgItem(int nID) const { return CWnd::FromHandle(::GetDlgItem(m_hWnd, nID)); }
  // Yields the bare handle and so skips the handle map, with no temporary object made. phWnd is
  // written unconditionally and must not be null.
  void GetDlgItem(int nID, HWND* phWnd) const { *phWnd = ::GetDlgItem(m_hWnd, nID); }
  void SetDlgItemText(int nID, LPCTSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
  int GetDlgItemText(int nID, LPTSTR lpStr, int nMaxCount) const {
    return static_cast<int>(::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount));
  }
  int GetDlgItemText(int nID, CString& rString) const;
  void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
  // Zero may be the field's value or a failed conversion; lpTrans tells them apart. A signed value
  // comes back in a UINT, so -5 reads as 4294967291 until it is cast to int.
  UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const {
    return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned);
  }
  void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
  UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
  void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck) { ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck); }
  int GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const;
  // If there is no control with this id, the message goes to a null handle and the result is 0,
  // which looks the same as a control's own answer of 0.
  LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(::GetDlgItem(m_hWnd, nID), message, wParam, lParam);
  }
  CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
    return CWnd::FromHandle(::GetNextDlgTabItem(m_hWnd, HandleOf(pWndCtl), bPrevious));
  }
  CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const {
    return CWnd::FromHandle(::GetNextDlgGroupItem(m_hWnd, HandleOf(pWndCtl), bPrevious));
  }
  void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0, BOOL bDeep = TRUE, BOOL bOnlyPerm = FALSE);

  // Focus, capture and activation.
  CWnd* SetFocus() { return CWnd::FromHandle(::SetFocus(m_hWnd)); }
  // Sees the calling thread's input queue only, so it finds nothing while another program has the
  // focus. GetActiveWindow has the same limit, whereas GetForegroundWindow looks across the
  // system.
  static CWnd* PASCAL GetFocus() { return CWnd::FromHandle(::GetFocus()); }
  CWnd* SetCapture() { return CWnd::FromHandle(::SetCapture(m_hWnd)); }
  static CWnd* PASCAL GetCapture() { return CWnd::FromHandle(::GetCapture()); }
  CWnd* SetActiveWindow() { return CWnd::FromHandle(::SetActiveWindow(m_hWnd)); }
  static CWnd* PASCAL GetActiveWindow() { return CWnd::FromHandle(::GetActiveWindow()); }
  BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
  static CWnd* PASCAL GetForegroundWindow() { return CWnd::FromHandle(::GetForegroundWindow()); }
  static CWnd* PASCAL GetDesktopWindow() { return CWnd::FromHandle(::GetDesktopWindow()); }
  static CWnd* PASCAL WindowFromPoint(POINT point) { return CWnd::FromHandle(::WindowFromPoint(point)); }

  // Messages and timers.
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
  }
  // Returns once the message is queued. Whatever a pointer in lParam refers to must still exist
  // when the message is handled later; SendMessage, by contrast, waits for the handler to finish.
  BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
  }
  // Without a callback the ticks arrive as WM_TIMER, with nIDEvent telling timers apart in
  // OnTimer. Setting the same id again on this window replaces the running timer instead of adding
  // one.
  UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, void(CALLBACK* lpfnTimer)(HWND, UINT, UINT_PTR, DWORD) = nullptr) {
    return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer);
  }
  BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }
  int MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption = nullptr, UINT nType = MB_OK);

  // Menus and icons.
  CMenu* GetMenu() const;
  BOOL SetMenu(CMenu* pMenu);
  CMenu* GetSystemMenu(BOOL bRevert) const;
  void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
  HICON SetIcon(HICON hIcon, BOOL bBigIcon);
  HICON GetIcon(BOOL bBigIcon) const;
  // Does nothing, so a window is not made a drop target by calling it.
  void DragAcceptFiles(BOOL = TRUE) {}

  // Scrolling of the client area, and the window's own scroll bars.
  void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr);
  // The caller fills in cbSize and fMask, unlike with GetScrollInfo. The system call's result, the
  // thumb position, is dropped: TRUE means just that a structure was passed.
  BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE) {
    if (!lpScrollInfo) return FALSE;
    ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw);
    return TRUE;
  }
  BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL) {
    if (!lpScrollInfo) return FALSE;
    // Win32 checks cbSize before it writes anything, so it is set here for the caller. Whatever
    // fMask held is replaced by nMask.
    lpScrollInfo->cbSize = sizeof(SCROLLINFO);
    lpScrollInfo->fMask = nMask;
    return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo);
  }
  int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
  // Returns the position before the change. Win32 limits nPos to the scroll range.
  int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
  void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const {
    ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos);
  }
  void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE) {
    ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw);
  }
  void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(nBar), bShow); }
  BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH) {
    return ::EnableScrollBar(m_hWnd, static_cast<UINT>(nSBFlags), nArrowFlags);
  }
  // The highest position the thumb can reach. The thumb covers a page, so with nMax 99 and a page
  // of 10 the limit is 99 - 9 = 90; with page 0 it is nMax itself. A failed query gives 0.
  int GetScrollLimit(int nBar) {
    SCROLLINFO info{};
    if (!GetScrollInfo(nBar, &info, SIF_RANGE | SIF_PAGE)) return 0;
    return info.nMax - (info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0);
  }

  // Data exchange.
  BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
  // Lists the DDX and DDV calls of a window and serves both directions, chosen by
  // pDX->m_bSaveAndValidate. It is meant to be run through UpdateData, which supplies the exchange
  // object and reports failure.
  virtual void DoDataExchange(CDataExchange* pDX);

  // The message being handled, and its default processing.
  static const MSG* PASCAL GetCurrentMessage();
  // Takes no parameters because it works from the message being handled. A handler that alters its
  // own arguments therefore does not change what the default processing sees.
  LRESULT Default();

  // Routing.
  virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // TRUE means the message was handled and *pResult holds the answer; FALSE lets WindowProc pass
  // it on to DefWindowProc.
  virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
  // Sees a message before it is translated and dispatched. TRUE consumes it, so it does not reach
  // its target window.
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
  virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  // Lets a control answer a message that Windows sent to its parent, such as WM_COMMAND, WM_NOTIFY
  // or WM_DRAWITEM. TRUE tells the parent that the control has dealt with it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
  static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
  BOOL SendChildNotifyLastMsg(LRESULT* pResult = nullptr);
  // Runs the PreTranslateMessage of every window from the message's target up to hWndStop.
  static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
  BOOL PreTranslateInput(LPMSG lpMsg);
  // Reads nothing and reports success, so initial list contents have to be filled in by code.
  BOOL ExecuteDlgInit(LPCTSTR) { return TRUE; }

  // Modal loops.
  int RunModalLoop(DWORD dwFlags = 0);
  virtual BOOL ContinueModal();
  // Ends the loop through its stored state and result; the loop notices when ContinueModal is next
  // asked, so code after this call still runs.
  virtual void EndModalLoop(int nResult);

  // Handlers with the default processing, for derived classes to call.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  // Child windows still exist at this point, so it is the place to read from them one last time.
  // By OnNcDestroy they are gone.
  afx_msg void OnDestroy();
  afx_msg void OnNcDestroy();
  afx_msg void OnClose();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnMove(int x, int y);
  afx_msg void OnPaint();
  afx_msg void OnNcPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);
  afx_msg void OnTimer(UINT_PTR nIDEvent);
  // The control paints its background with the returned brush, and the system does not delete it.
  // Return a brush that outlives the call, not one made anew for each request.
  afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
  // The system uses the low four bits of nID itself, so mask them before comparing: 0xF012 &
  // 0xFFF0 gives 0xF010, which is SC_MOVE.
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  // Sent in place of the second button-down, so a double click arrives as down, up, double click,
  // up. The window class needs CS_DBLCLKS for it.
  afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnRButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnRButtonDblClk(UINT nFlags, CPoint point);
  afx_msg void OnMButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnMButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  // zDelta counts in units of 120 per notch, positive when turned away from the user. Unlike the
  // point of the button and move handlers, pt is in screen coordinates.
  afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
  // Arrives only after a request with TrackMouseEvent, and that request is used up by the one
  // message.
  afx_msg void OnMouseLeave();
  // nPos has meaning for the thumb codes alone and carries 16 bits. For longer ranges read the
  // position with GetScrollInfo. A null pScrollBar means the window's own bar and not a control.
  afx_msg void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
  afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
  // nChar is a virtual-key code here but a translated character in OnChar: the A key gives 0x41
  // here whether the character is 'a' or 'A'.
  afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg void OnKillFocus(CWnd* pNewWnd);
  afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
  afx_msg void OnEnable(BOOL bEnable);
  afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
  afx_msg HCURSOR OnQueryDragIcon();
  afx_msg void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
  afx_msg void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);
  afx_msg void OnSysColorChange();
  // pos is in screen coordinates, and is (-1, -1) when the menu was asked for from the keyboard,
  // so a handler has to choose a place itself.
  afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
  afx_msg LRESULT OnNcHitTest(CPoint point);
  // WM_SIZE and WM_MOVE are produced by the default processing of this message. An override that
  // does not call the base handler stops OnSize and OnMove from running.
  afx_msg void OnWindowPosChanged(WINDOWPOS* lpwndpos);
  // Runs before the change, so edits to the structure alter the position or size about to be
  // applied.
  afx_msg void OnWindowPosChanging(WINDOWPOS* lpwndpos);
  afx_msg void OnCaptureChanged(CWnd* pWnd);
  afx_msg UINT OnGetDlgCode();

 protected:
  WNDPROC m_pfnSuper = nullptr;  // the window procedure this object subclassed
  UINT m_nFlags = 0;
  // Starts at -1, the value DoModal also uses for a dialog that did not run to a proper end.
  int m_nModalResult = -1;

  virtual void PreSubclassWindow() {}
  // Called when the window is gone and no further message can reach the object, which makes it the
  // point where an object that owns itself may be deleted. CFrameWnd and CView override it.
  virtual void PostNcDestroy() {}
  // Hands out the address rather than the value, so one virtual serves both to read and to replace
  // the saved procedure.
  virtual WNDPROC* GetSuperWndProcAddr() { return &m_pfnSuper; }

  friend LRESULT CALLBACK AfxWndProc(HWND, UINT, WPARAM, LPARAM);
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  friend class CDialog;

  DECLARE_MESSAGE_MAP()
};

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Follows the dialog-procedure convention: the result says whether the message was handled, not
// what the answer is, unlike AfxWndProc's LRESULT.
INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// A class name registered with the class library's window procedure.
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                                   HICON hIcon = nullptr);
// Pre-translation as the application's message loop does it (WalkPreTranslateTree from the
// main window, then the application's own PreTranslateMessage).
BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);

// ---------------------------------------------------------------------------------------------
// Dialog data exchange. A failed conversion does not throw: it shows its message, puts the
// focus on the control and makes UpdateData return FALSE.
class CDataExchange {
 public:
  // TRUE moves values from the controls into the variables and checks them; FALSE fills the
  // controls from the variables.
  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  // Remembered so that Fail knows where to put the focus. A check that finds a bad value has no
  // control id of its own and depends on the exchange call made just before it.
  HWND m_hWndLastControl = nullptr;
  BOOL m_bEditLastControl = FALSE;
  // Stands in for an exception. Since nothing is thrown, a DoDataExchange override keeps running
  // after a failure and must not treat later values as valid merely because it got there.
  BOOL m_bFailed = FALSE;

  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC);
  // Marks the exchange as failed and puts the focus on the last control.
  void Fail();
};

// Ties rControl to the dialog's control instead of copying a value, so later calls on the object
// act on the real window.
void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value);
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// Works on a whole group: nIDC is its first button, which needs WS_GROUP, and value is the
// zero-based index of the checked one, or -1 for none. With the third button checked, value is 2.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// The index is -1 when nothing is selected.
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value);
// DDX_LBString accepts an item that starts with the value, so "ab" may select "abc"; this one asks
// for the whole string. Neither form is case-sensitive. The combo box pair differs in the same
// way.
void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value);
void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value);
// A check belongs directly after the DDX call for the same value, because a failure sends the
// focus to the control prepared last.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars);
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);

// ---------------------------------------------------------------------------------------------
class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)

 public:
  CDialog();
  explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  explicit CDialog(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  ~CDialog() override;

  // Modeless: the dialog window from the template, a child of the parent or owned by it.
  virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  virtual BOOL Create(LPCTSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(const winlayer::DialogTemplate* dialogTemplate, CWnd* pParentWnd = nullptr);
  // Modal: runs the dialog in a nested message loop and returns the EndDialog result (-1 when
  // the dialog could not be created or the loop ended on WM_QUIT).
  virtual INT_PTR DoModal();
  // Records the result and ends the modal loop. The window is not destroyed at once, so the rest
  // of the calling handler still runs with valid controls.
  void EndDialog(int nResult);

  // Runs when the controls exist but the dialog is not yet shown. Return TRUE to let the system
  // focus the first control, FALSE when the override has set the focus itself.
  virtual BOOL OnInitDialog();
  virtual void OnSetFont(CFont*) {}
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

  DWORD GetDefID() const;
  void SetDefID(UINT nID) { ::SendMessageA(m_hWnd, DM_SETDEFID, nID, 0); }
  // WM_NEXTDLGCTL has two forms. With lParam 0, wParam picks the direction, 0 for next and 1 for
  // previous; with lParam 1, as in GotoDlgCtrl, wParam is the handle of the control to focus.
  void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void PrevDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 1, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl) { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(HandleOf(pWndCtrl)), 1); }
  // Converts dialog units to pixels in place, using the dialog's font, so the same input gives
  // different sizes in different dialogs.
  void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
  UINT GetTemplateId() const { return m_nIDHelp; }

 protected:
  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  const winlayer::DialogTemplate* m_lpDialogTemplate = nullptr;
  CWnd* m_pParentWnd = nullptr;

  // Handles IDOK, which also arrives when Enter is pressed; Escape leads to OnCancel. A modeless
  // dialog should override both and call DestroyWindow, as EndDialog is meant for modal ones.
  virtual void OnOK();
  virtual void OnCancel();
  virtual void PreInitDialog() {}
  afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
  afx_msg LRESULT HandleSetFont(WPARAM wParam, LPARAM lParam);
  BOOL CreateDlgIndirect(const winlayer::DialogTemplate* dialogTemplate, CWnd* pParentWnd, HINSTANCE hInst);
  const winlayer::DialogTemplate* FindTemplate() const;
  HWND PreModal();

  DECLARE_MESSAGE_MAP()
};

// ---------------------------------------------------------------------------------------------
// Standard controls.
class CStatic : public CWnd {
  DECLARE_DYNAMIC(CStatic)

 public:
  CStatic() = default;
  // The default id is the 16-bit form of -1, the customary id of labels. Several may share it, so
  // pass a unique id if the control must be found again with GetDlgItem.
  BOOL Create(LPCTSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID = 0xFFFF);
  // Returns the bitmap shown before. The caller stays responsible for both, so the old one should
  // be deleted if nobody else uses it.
  HBITMAP SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(STM_GETIMAGE, IMAGE_BITMAP, 0)); }
  // This message carries the icon in wParam, whereas STM_SETIMAGE takes its handle in lParam. The
  // declaration also hides CWnd::SetIcon, which takes a size flag as well.
  HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(STM_SETICON, reinterpret_cast<WPARAM>(hIcon), 0)); }
  HICON GetIcon() const { return reinterpret_cast<HICON>(SendMessage(STM_GETICON, 0, 0)); }
};

class CButton : public CWnd {
  DECLARE_DYNAMIC(CButton)

 public:
  CButton() = default;
  BOOL Create(LPCTSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCheck() const { return static_cast<int>(SendMessage(BM_GETCHECK)); }
  // 0 is unchecked, 1 checked and 2 the grey middle state of three-state buttons. The parent gets
  // no BN_CLICKED for a change made this way.
  void SetCheck(int nCheck) { SendMessage(BM_SETCHECK, static_cast<WPARAM>(nCheck)); }
  UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
  // Changes the pressed look alone; it neither checks the button nor counts as a click.
  void SetState(BOOL bHighlight) { SendMessage(BM_SETSTATE, static_cast<WPARAM>(bHighlight)); }
  // The button's type and its BS_ options are in the low word of the style: 0x50010009 yields
  // 0x0009, an automatic radio button.
  UINT GetButtonStyle() const { return static_cast<UINT>(GetStyle() & 0xFFFF); }
  void SetButtonStyle(UINT nStyle, BOOL bRedraw = TRUE) { SendMessage(BM_SETSTYLE, nStyle, bRedraw); }
  HBITMAP SetBitmap(HBITMAP hBitmap) {
    return reinterpret_cast<HBITMAP>(SendMessage(BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(hBitmap)));
  }
  HBITMAP GetBitmap() const { return reinterpret_cast<HBITMAP>(SendMessage(BM_GETIMAGE, IMAGE_BITMAP, 0)); }
  HICON SetIcon(HICON hIcon) { return reinterpret_cast<HICON>(SendMessage(BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(hIcon))); }
  // Acts like a user's press and release, so the parent receives BN_CLICKED.
  void Click() { SendMessage(BM_CLICK); }
  // Owner-drawn buttons draw themselves here (the parent reflects WM_DRAWITEM).
  virtual void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct);
  // The way to DrawItem: the parent sends WM_DRAWITEM back to the button, and this override picks
  // it out.
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CEdit : public CWnd {
  DECLARE_DYNAMIC(CEdit)

 public:
  CEdit() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void GetSel(int& nStartChar, int& nEndChar) const;
  // Packs start in the low word and end in the high word: characters 3 to 8 give 0x00080003.
  // Positions past 65535 do not fit, so use the other overload for long text.
  DWORD GetSel() const { return static_cast<DWORD>(SendMessage(EM_GETSEL)); }
  void SetSel(int nStartChar, int nEndChar, BOOL bNoScroll = FALSE) {
    // (0, -1) selects everything, and a start of -1 removes the selection. EM_SETSEL does not
    // scroll, which is why the caret is brought into view separately.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(nStartChar), nEndChar);
    if (!bNoScroll) SendMessage(EM_SCROLLCARET);
  }
  void SetSel(DWORD dwSelection, BOOL bNoScroll = FALSE) {
    // The casts to short keep -1 intact: 0xFFFF0000 becomes (0, -1) and selects everything. This
    // form suits positions up to 32767.
    SetSel(static_cast<short>(LOWORD(dwSelection)), static_cast<short>(HIWORD(dwSelection)), bNoScroll);
  }
  void ReplaceSel(LPCTSTR lpszNewText, BOOL bCanUndo = FALSE) {
    SendMessage(EM_REPLACESEL, bCanUndo, reinterpret_cast<LPARAM>(lpszNewText));
  }
  // Restricts what the user can type or paste; text set by the program may be longer. Zero asks
  // for the control's largest limit.
  void LimitText(int nChars = 0) { SendMessage(EM_LIMITTEXT, static_cast<WPARAM>(nChars)); }
  void SetLimitText(UINT nMax) { SendMessage(EM_SETLIMITTEXT, nMax); }
  UINT GetLimitText() const { return static_cast<UINT>(SendMessage(EM_GETLIMITTEXT)); }
  BOOL SetReadOnly(BOOL bReadOnly = TRUE) { return static_cast<BOOL>(SendMessage(EM_SETREADONLY, bReadOnly)); }
  // Goes through unsigned char so that a character above 127 is not sign-extended: '\xB7' is sent
  // as 0xB7. Zero shows the typed text again.
  void SetPasswordChar(TCHAR ch) { SendMessage(EM_SETPASSWORDCHAR, static_cast<unsigned char>(ch)); }
  TCHAR GetPasswordChar() const { return static_cast<TCHAR>(SendMessage(EM_GETPASSWORDCHAR)); }
  BOOL GetModify() const { return static_cast<BOOL>(SendMessage(EM_GETMODIFY)); }
  void SetModify(BOOL bModified = TRUE) { SendMessage(EM_SETMODIFY, bModified); }
  int GetLineCount() const { return static_cast<int>(SendMessage(EM_GETLINECOUNT)); }
  // -1 means the line with the caret. A line number past the end returns -1.
  int LineIndex(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINEINDEX, static_cast<WPARAM>(nLine))); }
  // Despite the parameter's name, EM_LINELENGTH expects the index of a character in the line. For
  // line n pass LineIndex(n).
  int LineLength(int nLine = -1) const { return static_cast<int>(SendMessage(EM_LINELENGTH, static_cast<WPARAM>(nLine))); }
  int LineFromChar(int nIndex = -1) const { return static_cast<int>(SendMessage(EM_LINEFROMCHAR, static_cast<WPARAM>(nIndex))); }
  BOOL CanUndo() const { return static_cast<BOOL>(SendMessage(EM_CANUNDO)); }
  BOOL Undo() { return static_cast<BOOL>(SendMessage(EM_UNDO)); }
  void EmptyUndoBuffer() { SendMessage(EM_EMPTYUNDOBUFFER); }
  void Clear() { SendMessage(WM_CLEAR); }
  void Copy() { SendMessage(WM_COPY); }
  void Cut() { SendMessage(WM_CUT); }
  void Paste() { SendMessage(WM_PASTE); }
};

class CListBox : public CWnd {
  DECLARE_DYNAMIC(CListBox)

 public:
  CListBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  // For single-selection lists, with -1 when nothing is selected. Multiple-selection lists use
  // GetSelCount and GetSelItems.
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  // Passing -1 clears the selection and returns -1 as well, which is no error in that case.
  int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
  int GetSel(int nIndex) const { return static_cast<int>(SendMessage(LB_GETSEL, static_cast<WPARAM>(nIndex))); }
  // The flag goes in wParam and the index in lParam, the reverse of the neighbouring calls. It is
  // for multiple-selection lists, where index -1 applies to all items.
  int SetSel(int nIndex, BOOL bSelect = TRUE) { return static_cast<int>(SendMessage(LB_SETSEL, bSelect, nIndex)); }
  int GetSelCount() const { return static_cast<int>(SendMessage(LB_GETSELCOUNT)); }
  int GetSelItems(int nMaxItems, LPINT rgIndex) const {
    return static_cast<int>(SendMessage(LB_GETSELITEMS, static_cast<WPARAM>(nMaxItems), reinterpret_cast<LPARAM>(rgIndex)));
  }
  // Use the returned index for SetItemData, because a sorted list may place the string anywhere.
  // InsertString does not sort, and index -1 appends. Negative results are errors.
  int AddString(LPCTSTR lpszItem) { return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszItem))); }
  int InsertString(int nIndex, LPCTSTR lpszItem) {
    return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszItem)));
  }
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(LB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  // The buffer must hold GetTextLen(nIndex) + 1 characters, as the control is not told its size.
  int GetText(int nIndex, LPTSTR lpszBuffer) const {
    return static_cast<int>(SendMessage(LB_GETTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszBuffer)));
  }
  void GetText(int nIndex, CString& rString) const;
  int GetTextLen(int nIndex) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, static_cast<WPARAM>(nIndex))); }
  // An error is reported as -1, the same as a stored value of -1.
  DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  // The list keeps the bare pointer. DeleteString and ResetContent do not free what it points to,
  // so the owner must do that first.
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  // Matches the beginning of items regardless of case. The search starts after nStartAfter and
  // wraps round to the top; -1 searches from the first item.
  int FindString(int nStartAfter, LPCTSTR lpszItem) const {
    return static_cast<int>(SendMessage(LB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem)));
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return static_cast<int>(SendMessage(LB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
  }
  int SelectString(int nStartAfter, LPCTSTR lpszItem) {
    return static_cast<int>(SendMessage(LB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszItem)));
  }
  int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
  int SetTopIndex(int nIndex) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(nIndex))); }
  int GetItemHeight(int nIndex) const { return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    // The height goes in the low word. In a list whose items share one height, nIndex should be 0.
    return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELPARAM(cyItemHeight, 0)));
  }
  int GetItemRect(int nIndex, LPRECT lpRect) const {
    return static_cast<int>(SendMessage(LB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)));
  }
  // Empty, so an owner-drawn list shows no items until a derived class overrides it, along with
  // MeasureItem where sizes are needed.
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CComboBox : public CWnd {
  DECLARE_DYNAMIC(CComboBox)

 public:
  CComboBox() = default;
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCount() const { return static_cast<int>(SendMessage(CB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(CB_GETCURSEL)); }
  // -1 clears the selection and empties the edit field. The parent gets no CBN_SELCHANGE for a
  // change made by the program.
  int SetCurSel(int nSelect) { return static_cast<int>(SendMessage(CB_SETCURSEL, static_cast<WPARAM>(nSelect))); }
  int AddString(LPCTSTR lpszString) { return static_cast<int>(SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(lpszString))); }
  int InsertString(int nIndex, LPCTSTR lpszString) {
    return static_cast<int>(SendMessage(CB_INSERTSTRING, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszString)));
  }
  int DeleteString(UINT nIndex) { return static_cast<int>(SendMessage(CB_DELETESTRING, nIndex)); }
  void ResetContent() { SendMessage(CB_RESETCONTENT); }
  // The buffer needs room for GetLBTextLen(nIndex) + 1 characters.
  int GetLBText(int nIndex, LPTSTR lpszText) const {
    return static_cast<int>(SendMessage(CB_GETLBTEXT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpszText)));
  }
  void GetLBText(int nIndex, CString& rString) const;
  int GetLBTextLen(int nIndex) const { return static_cast<int>(SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(nIndex))); }
  DWORD_PTR GetItemData(int nIndex) const { return static_cast<DWORD_PTR>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(nIndex))); }
  int SetItemData(int nIndex, DWORD_PTR dwItemData) {
    return static_cast<int>(SendMessage(CB_SETITEMDATA, static_cast<WPARAM>(nIndex), static_cast<LPARAM>(dwItemData)));
  }
  void* GetItemDataPtr(int nIndex) const { return reinterpret_cast<void*>(GetItemData(nIndex)); }
  int SetItemDataPtr(int nIndex, void* pData) { return SetItemData(nIndex, reinterpret_cast<DWORD_PTR>(pData)); }
  int FindString(int nStartAfter, LPCTSTR lpszString) const {
    return static_cast<int>(SendMessage(CB_FINDSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString)));
  }
  int FindStringExact(int nIndexStart, LPCTSTR lpszFind) const {
    return static_cast<int>(SendMessage(CB_FINDSTRINGEXACT, static_cast<WPARAM>(nIndexStart), reinterpret_cast<LPARAM>(lpszFind)));
  }
  int SelectString(int nStartAfter, LPCTSTR lpszString) {
    return static_cast<int>(SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(nStartAfter), reinterpret_cast<LPARAM>(lpszString)));
  }
  void ShowDropDown(BOOL bShowIt = TRUE) { SendMessage(CB_SHOWDROPDOWN, bShowIt); }
  BOOL GetDroppedState() const { return static_cast<BOOL>(SendMessage(CB_GETDROPPEDSTATE)); }
  BOOL LimitText(int nMaxChars) { return static_cast<BOOL>(SendMessage(CB_LIMITTEXT, static_cast<WPARAM>(nMaxChars))); }
  DWORD GetEditSel() const { return static_cast<DWORD>(SendMessage(CB_GETEDITSEL)); }
  BOOL SetEditSel(int nStartChar, int nEndChar) {
    // Start goes in the low word and end in the high word, and an end of -1 selects up to the last
    // character: (0, -1) is sent as 0xFFFF0000.
    return static_cast<BOOL>(SendMessage(CB_SETEDITSEL, 0, MAKELPARAM(nStartChar, nEndChar)));
  }
  // Index -1 addresses the selection field and 0 the list items, unless the items are owner-drawn
  // with varying heights.
  int GetItemHeight(int nIndex) const { return static_cast<int>(SendMessage(CB_GETITEMHEIGHT, static_cast<WPARAM>(nIndex))); }
  int SetItemHeight(int nIndex, UINT cyItemHeight) {
    return static_cast<int>(SendMessage(CB_SETITEMHEIGHT, static_cast<WPARAM>(nIndex), MAKELPARAM(cyItemHeight, 0)));
  }
  int SetDroppedWidth(UINT nWidth) { return static_cast<int>(SendMessage(CB_SETDROPPEDWIDTH, nWidth)); }
  // The rectangle is in screen coordinates and describes the list when dropped down.
  void GetDroppedControlRect(LPRECT lprect) const { SendMessage(CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(lprect)); }
  virtual void DrawItem(LPDRAWITEMSTRUCT) {}
  virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// Adds no operations of its own. It gives scroll bar controls a type for OnHScroll and OnVScroll,
// and is driven through CWnd's scroll functions with SB_CTL.
class CScrollBar : public CWnd {
  DECLARE_DYNAMIC(CScrollBar)

 public:
  CScrollBar() = default;
};

// ---------------------------------------------------------------------------------------------
class CMenu : public CObject {
  DECLARE_DYNAMIC(CMenu)

 public:
  HMENU m_hMenu = nullptr;
  CMenu() = default;
  operator HMENU() const;
  HMENU GetSafeHmenu() const;
  static CMenu* PASCAL FromHandle(HMENU hMenu);
  BOOL Attach(HMENU hMenu) {
    // Replaces the stored handle without destroying the former one. A null handle is stored too,
    // with FALSE as the answer.
    m_hMenu = hMenu;
    return hMenu != nullptr;
  }
  HMENU Detach() {
    HMENU old = m_hMenu;
    // Cleared so that the caller alone holds the handle from now on.
    m_hMenu = nullptr;
    return old;
  }
  // Menus are not shown by this layer; items are accepted and counted.
  BOOL AppendMenu(UINT nFlags, UINT_PTR nIDNewItem = 0, LPCTSTR lpszNewItem = nullptr);
  // Read from this object's own counter and not from the menu behind m_hMenu.
  UINT GetMenuItemCount() const { return m_count; }
  BOOL DestroyMenu() {
    // Just forgets the handle; no system call is made.
    m_hMenu = nullptr;
    return TRUE;
  }

 private:
  UINT m_count = 0;
};
// MF_STRING and MF_BYCOMMAND are zero, so they are the defaults and cannot be tested for with a
// bit mask.
#define MF_STRING 0x00000000L
#define MF_SEPARATOR 0x00000800L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_CHECKED 0x00000008L
#define MF_POPUP 0x00000010L

// ---------------------------------------------------------------------------------------------
// Applications, threads and their message loop.
class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

  CWinThread() = default;
  virtual BOOL InitInstance();
  virtual int ExitInstance();
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  // lCount rises with each call in one idle period. Return TRUE to be called again, FALSE to let
  // the loop wait for the next message.
  virtual BOOL OnIdle(LONG lCount);
  // Handles one message and returns FALSE when it was WM_QUIT, which ends the loop.
  virtual BOOL PumpMessage();
  // FALSE for messages that should not start a new idle period, such as repeated mouse moves;
  // otherwise idle work would run after each of them.
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }
};

// Carries the parsed command line: CWinApp::ParseCommandLine feeds arguments to ParseParam, and
// ProcessShellCommand then acts on the outcome. The default command is FileNew, so a start without
// arguments asks for a new document; set FileNothing in between to prevent it.
class CCommandLineInfo : public CObject {
 public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppRegister, AppUnregister, FileNothing = -1 } m_nShellCommand =
      FileNew;
  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  CString m_strFileName;
  CCommandLineInfo() = default;
  ~CCommandLineInfo() override = default;
  // bFlag tells a switch from a plain argument such as a file name, and bLast marks the final one.
  // An override adds its own switches and passes the rest to this version.
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  HINSTANCE m_hInstance = nullptr;
  LPTSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  LPCTSTR m_pszAppName = nullptr;
  LPCTSTR m_pszRegistryKey = nullptr;
  LPCTSTR m_pszProfileName = nullptr;
  LPCTSTR m_pszExeName = nullptr;
  UINT m_nMaxMRU = 0;

  explicit CWinApp(LPCTSTR lpszAppName = nullptr);
  ~CWinApp() override;

  BOOL InitInstance() override;
  int ExitInstance() override;
  virtual BOOL InitApplication() { return TRUE; }
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  virtual int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);

  void SetRegistryKey(LPCTSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  // Records the count alone; no list of recent files is read.
  void LoadStdProfileSettings(UINT nMaxMRU = 4) { m_nMaxMRU = nMaxMRU; }
  void EnableHtmlHelp() {}
  void SetDialogBkColor(COLORREF = 0, COLORREF = 0) {}

  // Document templates and shell commands.
  void AddDocTemplate(CDocTemplate* pTemplate);
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
  void CloseAllDocuments(BOOL bEndSession);
  // Answers TRUE without asking the documents, so unsaved changes do not hold up a caller.
  BOOL SaveAllModified() { return TRUE; }
  afx_msg void OnFileNew();
  afx_msg void OnAppExit();

  HICON LoadIcon(UINT nIDResource) const;
  HICON LoadIcon(LPCTSTR lpszResourceName) const;
  HICON LoadStandardIcon(LPCTSTR lpszIconName) const;
  HCURSOR LoadCursor(UINT nIDResource) const;
  HCURSOR LoadCursor(LPCTSTR lpszResourceName) const;
  HCURSOR LoadStandardCursor(LPCTSTR lpszCursorName) const;

 protected:
  std::list<CDocTemplate*> m_templates;
  std::string m_appName;
  std::string m_registryKey;
  std::string m_exeName;

  DECLARE_MESSAGE_MAP()
};

CWinApp* AFXAPI AfxGetApp();
CWinThread* AFXAPI AfxGetThread();
CWnd* AFXAPI AfxGetMainWnd();
HINSTANCE AFXAPI AfxGetInstanceHandle();
HINSTANCE AFXAPI AfxGetResourceHandle();
void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
LPCTSTR AFXAPI AfxGetAppName();
BOOL AFXAPI AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
// The program's life: InitInstance, then the message loop when it returned TRUE, ExitInstance.
int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPTSTR lpCmdLine, int nCmdShow);
void AFXAPI AfxPostQuitMessage(int nExitCode);
BOOL AFXAPI AfxPumpMessage();
int AFXAPI AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
// The default help id of -1 stands for "use the prompt's id".
int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = static_cast<UINT>(-1));
// iSubString counts from zero: from "a\nb\nc", index 1 gives "b". FALSE means there are not that
// many parts, so a loop can run until it fails.
BOOL AFXAPI AfxExtractSubString(CString& rString, LPCTSTR lpszFullString, int iSubString, TCHAR chSep = '\n');
// The command line arguments as the program's main received them.
void AFXAPI AfxSetCommandLine(int argc, char** argv);

// ---------------------------------------------------------------------------------------------
// Frames, documents and views.
struct CCreateContext {
  // The view is made from this runtime class without naming its type, so the view class needs
  // DECLARE_DYNCREATE.
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)

 public:
  CDocument() = default;
  ~CDocument() override;
  BOOL m_bAutoDelete = TRUE;

  virtual BOOL OnNewDocument();
  virtual BOOL OnOpenDocument(LPCTSTR lpszPathName);
  virtual void OnCloseDocument();
  // Empty here. A document class that can be reused for another file overrides it to drop its old
  // data.
  virtual void DeleteContents() {}
  virtual void SetTitle(LPCTSTR lpszTitle);
  const CString& GetTitle() const { return m_strTitle; }
  const CString& GetPathName() const { return m_strPathName; }
  // The second parameter has no name and is ignored; the path is stored and nothing else happens.
  virtual void SetPathName(LPCTSTR lpszPathName, BOOL = TRUE) { m_strPathName = lpszPathName; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }
  // TRUE allows closing to go ahead. This version does not look at m_bModified, so a document that
  // wants to ask the user must override it.
  virtual BOOL SaveModified() { return TRUE; }
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }

  void AddView(CView* pView);
  void RemoveView(CView* pView);
  POSITION GetFirstViewPosition() const;
  // Returns the view at rPosition and moves the position on; it becomes null after the last view.
  // Start from GetFirstViewPosition and do not call this with a null position.
  CView* GetNextView(POSITION& rPosition) const;
  // Calls OnUpdate on the attached views except pSender, which is expected to have updated itself.
  // Pass null to include every view. The hints reach OnUpdate unchanged.
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

 protected:
  // The templates need access to m_pDocTemplate, which AddDocument and RemoveDocument write
  // directly.
  friend class CDocTemplate;
  friend class CSingleDocTemplate;
  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  // Plain pointers to views that live as windows of their own, so a view must be removed from here
  // before it is deleted.
  std::vector<CView*> m_viewList;
  BOOL m_bModified = FALSE;
  virtual void OnChangedViewList();
};

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  // The order is that of the parts in the template's resource string, separated by newlines and
  // counted from zero: filterExt is 4, the fifth part. Do not reorder the names.
  enum DocStringIndex { windowTitle, docName, fileNewName, filterName, filterExt, regFileTypeId, regFileTypeName };
  ~CDocTemplate() override = default;
  virtual CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void CloseAllDocuments(BOOL bEndSession) = 0;
  virtual CDocument* CreateNewDocument();
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
  // Sets the document's link back to its template and is undone by RemoveDocument. No list is kept
  // here; derived templates add that. pDoc must not be null.
  virtual void AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
  virtual void RemoveDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = nullptr; }
  UINT GetResourceId() const { return m_nIDResource; }

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  UINT m_nIDResource;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
};

// The template for programs with one open document at a time. It overrides AddDocument and
// RemoveDocument to keep track of that document, which is null when none is open.
class CSingleDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CSingleDocTemplate)

 public:
  CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass);
  ~CSingleDocTemplate() override;
  CDocument* OpenDocumentFile(LPCTSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  void CloseAllDocuments(BOOL bEndSession) override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  CDocument* GetOnlyDocument() const { return m_pOnlyDoc; }

 protected:
  CDocument* m_pOnlyDoc = nullptr;
};

class CFrameWnd : public CWnd {
  DECLARE_DYNCREATE(CFrameWnd)

 public:
  static const CRect rectDefault;
  CFrameWnd();
  ~CFrameWnd() override;

  virtual BOOL LoadFrame(UINT nIDResource, DWORD dwDefaultStyle = WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE,
                         CWnd* pParentWnd = nullptr, CCreateContext* pContext = nullptr);
  // Its parameters differ from CWnd::Create, so this is a new virtual that hides the other and
  // does not override it. A call through a CWnd pointer reaches CWnd's version.
  virtual BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                      const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCTSTR lpszMenuName = nullptr,
                      DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  virtual void RecalcLayout(BOOL bNotify = TRUE);
  // -1 leaves the choice of show command to the frame; other values are SW_ codes.
  virtual void ActivateFrame(int nCmdShow = -1);
  virtual void InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible);
  virtual void OnUpdateFrameTitle(BOOL bAddToTitle);
  // Null while no view is active, so check it before use. The frame keeps a plain pointer.
  CView* GetActiveView() const { return m_pViewActive; }
  void SetActiveView(CView* pViewNew, BOOL bNotify = TRUE);
  virtual CDocument* GetActiveDocument();
  // A plain frame is its own active frame. A frame that contains others can override this.
  virtual CFrameWnd* GetActiveFrame() { return this; }
  CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);
  void SetTitle(LPCTSTR lpszTitle) { m_strTitle = lpszTitle; }
  CString GetTitle() const { return m_strTitle; }
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;

  // These handlers are not virtual. They hide those of CWnd and are reached through the message
  // map, so a derived class needs a map entry besides the function, and calls the base version by
  // name.
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnClose();
  afx_msg void OnDestroy();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnSysCommand(UINT nID, LPARAM lParam);
  afx_msg void OnSetFocus(CWnd* pOldWnd);
  afx_msg BOOL OnEraseBkgnd(CDC* pDC);

 protected:
  CView* m_pViewActive = nullptr;
  CString m_strTitle;
  UINT m_nIDHelp = 0;
  virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  int OnCreateHelper(LPCREATESTRUCT lpcs, CCreateContext* pContext);
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()
};

class CView : public CWnd {
  DECLARE_DYNAMIC(CView)

 public:
  CView() = default;
  ~CView() override;
  CDocument* GetDocument() const { return m_pDocument; }
  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, void* pHandlerInfo) override;
  // Called after the view is attached to its document and before the frame is first shown, so
  // GetDocument can be used here, unlike in the constructor.
  virtual void OnInitialUpdate();
  virtual void OnUpdate(CView* pSender, LPARAM lHint, CObject* pHint);
  // Draws nothing until overridden. Painting comes here from OnPaint, so an override should draw
  // from the document's current state.
  virtual void OnDraw(CDC* pDC) {}
  virtual void OnActivateView(BOOL, CView*, CView*) {}

  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
  afx_msg void OnDestroy();
  afx_msg void OnPaint();
  afx_msg LRESULT HandleInitialUpdate(WPARAM wParam, LPARAM lParam);

 protected:
  // Lets the document set m_pDocument as views are added and removed.
  friend class CDocument;
  // Null until the view has been added to a document.
  CDocument* m_pDocument = nullptr;
  void PostNcDestroy() override;

  DECLARE_MESSAGE_MAP()
};

#define MM_TEXT 1
class CScrollView : public CView {
  DECLARE_DYNAMIC(CScrollView)

 public:
  CScrollView() = default;
  // The defaults are temporaries that end with the call, so the sizes have to be copied if they
  // are needed later.
  void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = CSize(0, 0), const SIZE& sizeLine = CSize(0, 0));
  CSize GetTotalSize() const { return m_totalLog; }
  CPoint GetScrollPosition() const { return m_scrollPos; }
  // Stores the point as given, without limiting it to the total size. It neither moves the
  // window's contents nor repaints them.
  void ScrollToPosition(POINT pt) { m_scrollPos = pt; }

 protected:
  // 0 means that no mode has been chosen yet, as MM_TEXT is 1.
  int m_nMapMode = 0;
  CSize m_totalLog;
  CPoint m_scrollPos;
};

// A view made from a dialog template: a child dialog that fills the frame's client area.
class CFormView : public CScrollView {
  DECLARE_DYNAMIC(CFormView)

 public:
  explicit CFormView(UINT nIDTemplate);
  explicit CFormView(LPCTSTR lpszTemplateName);
  // Keeps CWnd::Create's parameters exactly, so a frame creating a view through the base type gets
  // this version, which builds the window from the dialog template.
  BOOL Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
              CCreateContext* pContext = nullptr) override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void OnInitialUpdate() override;

 protected:
  UINT m_nIDHelp = 0;
  LPCTSTR m_lpszTemplateName = nullptr;
  // Holds the context during Create for OnCreate to use, because a window made from a dialog
  // template does not get it through its creation parameters.
  CCreateContext* m_pCreateContext = nullptr;
  afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);

  DECLARE_MESSAGE_MAP()
};
