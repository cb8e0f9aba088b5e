// CWnd: the handle map, the class library's window procedure, message routing (message maps,
// commands, notifications and their reflection to the controls), creation and subclassing.
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <strings.h>
#include <unordered_map>
#include <vector>

#include "afxcmn.h"
#include "afxwin.h"
#include "winlayer/Dialogs.h"
#include "MfcState.h"

namespace {

// Allocated once and never deleted, so window objects with static storage can still look up and
// detach handles while the process exits. Each use of PermanentMap holds this mutex. It is not
// recursive, so code that already holds it must not call FromHandlePermanent.
std::mutex& PermanentMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

// Permanent objects are found from any thread (worker threads post to windows by handle).
std::unordered_map<HWND, CWnd*>& PermanentMap() {
  static auto* map = new std::unordered_map<HWND, CWnd*>;
  return *map;
}

// Temporary objects for windows the class library did not create; they forget their handle
// before they are deleted, so deleting them never destroys a window.
struct TempWindowMap {
  std::unordered_map<HWND, CWnd*> windows;
  // The map is moved out before the deletes, so a lookup made while an object is being destroyed
  // works on a fresh, empty map and cannot disturb this iteration.
  void Clear() {
    auto taken = std::move(windows);
    windows.clear();
    for (auto& entry : taken) {
      entry.second->m_hWnd = nullptr;
      delete entry.second;
    }
  }
  ~TempWindowMap() { Clear(); }
};

// The thread's message stack and temporary objects. Windows still attached to static objects are
// destroyed after the main thread's thread-local objects are gone (at exit), so a thread whose
// state is gone falls back to one that is never destroyed.
struct WindowThreadState {
  TempWindowMap temps;
  std::vector<MSG> messages;
  ~WindowThreadState();
};

thread_local bool t_stateGone = false;  // trivially destructible: still readable at exit

// The body runs before the members are destroyed, so the flag is already set while temps deletes
// its objects, and a ThreadState call from their destructors gets the fallback state.
WindowThreadState::~WindowThreadState() { t_stateGone = true; }

WindowThreadState& ThreadState() {
  thread_local WindowThreadState state;
  if (!t_stateGone) return state;
  static auto* late = new WindowThreadState;
  return *late;
}

// The object whose window is being created on this thread. CreateEx sets it around CreateWindowExA
// and AfxWndProc takes it on the first message for an unknown handle. Being thread-local, it keeps
// creations on different threads apart.
thread_local CWnd* t_pWndInit = nullptr;

// A temporary object of the class that matches the window's class, so that the usual casts of
// GetDlgItem's result to the control class hold.
CWnd* NewTemporaryFor(HWND hWnd) {
  char name[64] = {0};
  ::GetClassNameA(hWnd, name, sizeof name);
  struct Entry {
    const char* className;
    CWnd* (*make)();
  };
  static const Entry kinds[] = {
      {WC_BUTTONA, [] { return static_cast<CWnd*>(new CButton); }},
      {WC_EDITA, [] { return static_cast<CWnd*>(new CEdit); }},
      {WC_STATICA, [] { return static_cast<CWnd*>(new CStatic); }},
      {WC_LISTBOXA, [] { return static_cast<CWnd*>(new CListBox); }},
      {WC_COMBOBOXA, [] { return static_cast<CWnd*>(new CComboBox); }},
      {PROGRESS_CLASSA, [] { return static_cast<CWnd*>(new CProgressCtrl); }},
      {WC_LISTVIEWA, [] { return static_cast<CWnd*>(new CListCtrl); }},
      {DATETIMEPICK_CLASSA, [] { return static_cast<CWnd*>(new CDateTimeCtrl); }},
      {WC_TREEVIEWA, [] { return static_cast<CWnd*>(new CTreeCtrl); }},
  };
  // Window class names are case-insensitive, hence strcasecmp. A class that is not in the table
  // gets a plain CWnd, so casting such a temporary to a control class does not hold.
  for (const auto& kind : kinds)
    if (strcasecmp(name, kind.className) == 0) return kind.make();
  return new CWnd;
}

// Stands in when no message is being processed, so callers of GetCurrentMessage need no null
// check. Its message number is 0, which is WM_NULL.
const MSG& EmptyMessage() {
  static const MSG empty{};
  return empty;
}

// Keeps one message on the thread's stack for as long as its handler runs. When a handler sends
// another message, the inner one is pushed on top, and its removal makes the outer one current
// again. The destructor also pops when the handler leaves by an exception.
struct CurrentMessageScope {
  CurrentMessageScope(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    ThreadState().messages.push_back(MSG{hWnd, message, wParam, lParam, 0, {0, 0}});
  }
  ~CurrentMessageScope() { ThreadState().messages.pop_back(); }
};

}  // namespace

namespace afxstate {

// The window whose UpdateData is running on this thread, or null. OnCommand and OnNotify compare
// it with their own handle and swallow control notifications on a match.
thread_local HWND t_lockoutNotifyWindow = nullptr;

// Taking also clears the pointer, so just the first unknown window claims the object. Windows
// created later, for example children made in a creation handler, cannot attach to it by mistake.
CWnd* TakeWindowInit() {
  CWnd* pending = t_pWndInit;
  t_pWndInit = nullptr;
  return pending;
}

// Returns the old value so that CreateEx can put it back, which keeps nested creations correct.
CWnd* SetWindowInit(CWnd* pWnd) {
  CWnd* previous = t_pWndInit;
  t_pWndInit = pWnd;
  return previous;
}

}  // namespace afxstate

// ---------------------------------------------------------------------------------------------
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

// The WM_NCDESTROY entry is what detaches the object at the end of a window's life. The other
// entries give a child control the first chance at messages its parent receives. A derived handler
// that does not call the base version loses that behaviour.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
  ON_WM_NCDESTROY()
  ON_WM_CTLCOLOR()
  ON_WM_DRAWITEM()
  ON_WM_MEASUREITEM()
  ON_WM_HSCROLL()
  ON_WM_VSCROLL()
END_MESSAGE_MAP()

CWnd::CWnd() = default;

// Holds a special handle value without entering it in the permanent map, so the destructor finds
// no match and makes no attempt to destroy a window.
CWnd::CWnd(HWND special) : m_hWnd(special) {}

// Destroys the window only if the map names this very object as the owner of the handle; a
// borrowed handle is left alone. By now the derived part is gone, so virtual calls made during
// this destruction reach the CWnd versions, and overrides such as PostNcDestroy do not run.
CWnd::~CWnd() {
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) {
    // The object goes first: its window goes with it, as on the original platform.
    DestroyWindow();
  }
  // Normally OnNcDestroy has already detached the object. If the handle is still registered, the
  // entry must go now, or the map would keep a pointer to a dead object.
  if (m_hWnd && FromHandlePermanent(m_hWnd) == this) Detach();
}

CWnd::operator HWND() const { return this ? m_hWnd : nullptr; }
HWND CWnd::GetSafeHwnd() const { return this ? m_hWnd : nullptr; }

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd) {
  if (!hWnd) return nullptr;
  std::lock_guard<std::mutex> lock(PermanentMutex());
  auto it = PermanentMap().find(hWnd);
  return it == PermanentMap().end() ? nullptr : it->second;
}

// Looks for a permanent object first, then for this thread's temporary one, and creates a
// temporary only if both are absent. Repeated calls therefore return the same pointer until
// DeleteTempMap runs. Do not store a temporary result beyond that, or hand it to another thread.
CWnd* PASCAL CWnd::FromHandle(HWND hWnd) {
  if (!hWnd) return nullptr;
  if (CWnd* permanent = FromHandlePermanent(hWnd)) return permanent;
  auto it = ThreadState().temps.windows.find(hWnd);
  if (it != ThreadState().temps.windows.end()) return it->second;
  CWnd* temp = NewTemporaryFor(hWnd);
  temp->m_hWnd = hWnd;
  ThreadState().temps.windows[hWnd] = temp;
  return temp;
}

// Invalidates the temporary pointers that FromHandle returned on this thread. Permanent objects
// are unaffected.
void PASCAL CWnd::DeleteTempMap() { ThreadState().temps.Clear(); }

// One handle belongs to at most one permanent object: a second object is refused, while attaching
// the same object again succeeds. Call Detach first if the object holds a different handle, since
// only Detach removes the old entry. The lookup is written out here because the mutex is already
// held.
BOOL CWnd::Attach(HWND hWndNew) {
  if (!hWndNew) return FALSE;
  std::lock_guard<std::mutex> lock(PermanentMutex());
  auto it = PermanentMap().find(hWndNew);
  if (it != PermanentMap().end() && it->second != this) return FALSE;
  PermanentMap()[hWndNew] = this;
  m_hWnd = hWndNew;
  return TRUE;
}

HWND CWnd::Detach() {
  HWND hWnd = m_hWnd;
  if (hWnd) {
    std::lock_guard<std::mutex> lock(PermanentMutex());
    auto it = PermanentMap().find(hWnd);
    // The entry is erased only if it is this object's own, so detaching an object that merely
    // borrowed the handle leaves the real owner registered. The window itself lives on.
    if (it != PermanentMap().end() && it->second == this) PermanentMap().erase(it);
  }
  m_hWnd = nullptr;
  return hWnd;
}

// The object is attached before the procedure is swapped, so the first message that reaches
// AfxWndProc already finds it. PreSubclassWindow runs in between, while the window still uses its
// old procedure.
BOOL CWnd::SubclassWindow(HWND hWnd) {
  if (!::IsWindow(hWnd) || !Attach(hWnd)) return FALSE;
  PreSubclassWindow();
  auto old = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
  // A window that already uses AfxWndProc must not record it as the previous procedure:
  // DefWindowProc would then call AfxWndProc, which would come back to the same object without
  // end.
  if (old != &AfxWndProc) m_pfnSuper = old;
  return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent) {
  HWND control = ::GetDlgItem(HandleOf(pParent), static_cast<int>(nID));
  return control ? SubclassWindow(control) : FALSE;
}

// The old procedure is put back before Detach, because Detach clears m_hWnd. With no saved
// procedure the window's procedure is left as it is and only the object lets go.
HWND CWnd::UnsubclassWindow() {
  if (m_pfnSuper) ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  m_pfnSuper = nullptr;
  return Detach();
}

// ---------------------------------------------------------------------------------------------
// The window procedure of every window the class library owns.
LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  if (!pWnd) {
    // The first message of a window that CWnd::CreateEx is creating.
    pWnd = afxstate::TakeWindowInit();
    // Neither a registered nor a pending object: the window gets plain default processing. This
    // also covers messages that arrive after the object has been detached.
    if (!pWnd) return ::DefWindowProcA(hWnd, message, wParam, lParam);
    // Attaching on the very first message means the creation messages already reach the object's
    // handlers with m_hWnd set.
    pWnd->Attach(hWnd);
    // A class registered with AfxWndProc has no earlier procedure to fall back on, so unhandled
    // messages go to the system default. A value set beforehand is kept.
    if (!pWnd->m_pfnSuper) pWnd->m_pfnSuper = &::DefWindowProcA;
    pWnd->PreSubclassWindow();
  }
  // The scope touches only thread state, not the window object, so a handler may delete the object
  // during WindowProc and the pop still works.
  CurrentMessageScope scope(hWnd, message, wParam, lParam);
  return pWnd->WindowProc(message, wParam, lParam);
}

// Never returns null. The pointer leads into a vector that grows with nested messages, so copy the
// fields you need before sending anything.
const MSG* PASCAL CWnd::GetCurrentMessage() {
  auto& messages = ThreadState().messages;
  return messages.empty() ? &EmptyMessage() : &messages.back();
}

// Replays the current message with its original parameters. Changes a handler made to its own
// arguments have no effect on what the default processing sees.
LRESULT CWnd::Default() {
  const MSG* msg = GetCurrentMessage();
  return DefWindowProc(msg->message, msg->wParam, msg->lParam);
}

// For a subclassed control m_pfnSuper is the control's own procedure, so this is where its
// built-in behaviour runs.
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (m_pfnSuper) return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
  return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
  return result;
}

// Chooses the key under which the message map is searched: commands and notifications take their
// own routes, the colour messages share one entry, and reflected ones are matched by notification
// code. *pResult is written only when a handler was found, so the caller can otherwise use the
// default result.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT result = 0;
  bool handled = false;
  if (message == WM_COMMAND) {
    handled = OnCommand(wParam, lParam) != FALSE;
    result = 1;
  } else if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    handled = header && OnNotify(wParam, lParam, &result);
  } else if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
    // The seven colour messages are consecutive, so the difference gives the control type:
    // WM_CTLCOLOREDIT is 0x133 and WM_CTLCOLORMSGBOX is 0x132, which gives 1, the value of
    // CTLCOLOR_EDIT. The structure is on the stack and valid only during the dispatch.
    AFX_CTLCOLOR color{reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
    handled = DispatchEntry(WM_CTLCOLOR, 0, 0, wParam, reinterpret_cast<LPARAM>(&color), &result);
  } else if (message == WM_REFLECT_BASE + WM_COMMAND) {
    // Serves reflected commands that arrive as real messages. ReflectChildNotify does not come
    // through here; it calls DispatchEntry on the control directly.
    handled = DispatchEntry(message, HIWORD(wParam), 0, wParam, lParam, &result);
  } else if (message == WM_REFLECT_BASE + WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    handled = header && DispatchEntry(message, header->code, 0, wParam, lParam, &result);
  } else {
    handled = DispatchEntry(message, 0, 0, wParam, lParam, &result);
  }
  if (handled && pResult) *pResult = result;
  return handled ? TRUE : FALSE;
}

// A command from a menu or accelerator has no control handle and goes straight to OnCmdMsg. One
// from a control passes two gates first: the UpdateData lockout, then the control itself. If the
// control handles it, the parent's message map is not consulted.
BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  UINT id = LOWORD(wParam);
  int code = HIWORD(wParam);
  HWND control = reinterpret_cast<HWND>(lParam);
  if (control) {
    // Notifications are not input while UpdateData fills the controls.
    if (afxstate::t_lockoutNotifyWindow == m_hWnd) return TRUE;
    if (ReflectLastMsg(control)) return TRUE;
  }
  return OnCmdMsg(id, code, nullptr, nullptr);
}

// Requires a non-null lParam, which OnWndMsg checks. As in OnCommand, the lockout comes first,
// then the control, then the routing by identifier; a header without a window handle skips the
// first two.
BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult) {
  auto* header = reinterpret_cast<NMHDR*>(lParam);
  if (header->hwndFrom && afxstate::t_lockoutNotifyWindow == m_hWnd) return TRUE;
  if (header->hwndFrom && ReflectLastMsg(header->hwndFrom, pResult)) return TRUE;
  AFX_NOTIFY notify{pResult, header};
  UINT id = static_cast<UINT>(header->idFrom);
  // Packs both values into one int so that the routing can tell a notification from a command
  // code. NM_CLICK is -2, so its low word is 0xFFFE, and with WM_NOTIFY (0x4E) in the high word
  // the result is 0x004EFFFE.
  return OnCmdMsg(id, static_cast<int>(MAKELONG(header->code, WM_NOTIFY)), &notify, nullptr);
}

// Only a control with a permanent object can take its message back. For others the result is FALSE
// and the parent goes on handling it.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult) {
  CWnd* child = FromHandlePermanent(hWndChild);
  return child ? child->SendChildNotifyLastMsg(pResult) : FALSE;
}

// Runs on the child but reads the message its parent is processing, which is still on top of the
// thread's stack. Call it only from within the parent's handling; otherwise it sees another
// message or the empty one.
BOOL CWnd::SendChildNotifyLastMsg(LRESULT* pResult) {
  const MSG* msg = GetCurrentMessage();
  return OnChildNotify(msg->message, msg->wParam, msg->lParam, pResult);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  return ReflectChildNotify(message, wParam, lParam, pResult);
}

// Adds WM_REFLECT_BASE to the message number, so the control's map can tell a message meant for
// its parent from one sent to the control itself. The local result lets callers such as OnCommand
// pass no result pointer.
BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  LRESULT local = 0;
  LRESULT* result = pResult ? pResult : &local;
  switch (message) {
    case WM_COMMAND:
      return DispatchEntry(WM_REFLECT_BASE + WM_COMMAND, HIWORD(wParam), 0, wParam, lParam, result) ? TRUE : FALSE;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lParam);
      return header && DispatchEntry(WM_REFLECT_BASE + WM_NOTIFY, header->code, 0, wParam, lParam, result) ? TRUE : FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      return DispatchEntry(WM_REFLECT_BASE + message, 0, 0, wParam, lParam, result) ? TRUE : FALSE;
    default:
      if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // Here this object is the control, so its own handle goes into the structure, where
        // OnWndMsg on the parent's side takes it from lParam.
        AFX_CTLCOLOR color{m_hWnd, reinterpret_cast<HDC>(wParam), message - WM_CTLCOLORMSGBOX};
        return DispatchEntry(WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0, wParam, reinterpret_cast<LPARAM>(&color), result)
                   ? TRUE
                   : FALSE;
      }
      return FALSE;
  }
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

// Offers the message to the target window, then to each ancestor, until one accepts it. hWndStop
// is compared after its object has had its turn, so that window is included. A null hWndStop lets
// the walk run to the top, and a message without a window returns FALSE at once.
BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg) {
  for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
    CWnd* pWnd = FromHandlePermanent(hWnd);
    if (pWnd && pWnd->PreTranslateMessage(pMsg)) return TRUE;
    if (hWnd == hWndStop) break;
  }
  return FALSE;
}

// IsDialogMessageA dispatches the messages it accepts, so after TRUE the caller must not translate
// or dispatch the message again. Messages other than keyboard and mouse input are turned away
// first.
BOOL CWnd::PreTranslateInput(LPMSG lpMsg) {
  bool key = lpMsg->message >= WM_KEYFIRST && lpMsg->message <= WM_KEYLAST;
  bool mouse = lpMsg->message >= WM_MOUSEFIRST && lpMsg->message <= WM_MOUSELAST;
  if (!key && !mouse) return FALSE;
  return ::IsDialogMessageA(m_hWnd, lpMsg);
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg) {
  CWinThread* thread = AfxGetThread();
  if (thread) return thread->PreTranslateMessage(pMsg);
  return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

// ---------------------------------------------------------------------------------------------
LPCTSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon) {
  // Class names are cached for the life of the process and never freed. Set nodes do not move on
  // insertion, so the returned pointers stay valid, and equal arguments yield the same pointer.
  static std::mutex mutex;
  static auto* names = new std::set<std::string>;
  char name[128];
  std::snprintf(name, sizeof name, "Afx:%x:%p:%p:%p", nClassStyle, static_cast<void*>(hCursor),
                static_cast<void*>(hbrBackground), static_cast<void*>(hIcon));
  // Held from the lookup to the insertion, so two threads asking for the same class cannot both
  // try to register it.
  std::lock_guard<std::mutex> lock(mutex);
  auto it = names->find(name);
  if (it != names->end()) return it->c_str();
  WNDCLASSA wc{};
  wc.style = nClassStyle;
  // Besides routing the messages, this value is how CreateEx recognises a class whose windows
  // attach themselves.
  wc.lpfnWndProc = &AfxWndProc;
  wc.hCursor = hCursor;
  wc.hbrBackground = hbrBackground;
  wc.hIcon = hIcon;
  wc.lpszClassName = name;
  WNDCLASSA existing;
  // A class already registered under this name counts as success. After a failed registration
  // nothing is cached, so a later call tries again.
  if (!::GetClassInfoA(nullptr, name, &existing) && !::RegisterClassA(&wc)) return nullptr;
  return names->insert(name).first->c_str();
}

namespace afxstate {

LPCTSTR DefaultWindowClass() { return AfxRegisterWndClass(CS_DBLCLKS); }
// The two redraw styles repaint the whole client area when its width or height changes. With
// CS_DBLCLKS the style is 8 | 2 | 1 = 0xb, so the generated name starts with "Afx:b:".
LPCTSTR FrameOrViewClass() { return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW); }

}  // namespace afxstate

// Overrides may change any creation parameter here, and returning FALSE cancels the creation. This
// version fills in a class only if the caller gave none.
BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs) {
  if (!cs.lpszClass) cs.lpszClass = afxstate::DefaultWindowClass();
  return TRUE;
}

BOOL CWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                  UINT nID, CCreateContext* pContext) {
  // Turns the edges into a position and size: left 10, top 20, right 110, bottom 50 becomes x 10,
  // y 20, width 100, height 30. For a child window the menu parameter carries the control
  // identifier.
  return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, HandleOf(pParentWnd), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
                  pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                    CWnd* pParentWnd, UINT nID, LPVOID lpParam) {
  return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, rect.right - rect.left,
                  rect.bottom - rect.top, HandleOf(pParentWnd), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(nID)),
                  lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam) {
  // An object represents one window at a time, so one that already holds a handle cannot create
  // another.
  if (m_hWnd) return FALSE;
  winlayer::EnsureStandardControls();
  // The initialisers follow the member order of CREATESTRUCT, which puts height before width and y
  // before x.
  CREATESTRUCT cs{lpParam, AfxGetInstanceHandle(), nIDorHMenu, hWndParent, nHeight, nWidth, y, x,
                  static_cast<LONG>(dwStyle), lpszWindowName, lpszClassName, dwExStyle};
  if (!PreCreateWindow(cs)) {
    // Gives the object the same final call as a destroyed window. An override may delete the
    // object there, so no member is touched afterwards.
    PostNcDestroy();
    return FALSE;
  }
  WNDCLASSA wc{};
  bool ours = cs.lpszClass && ::GetClassInfoA(cs.hInstance, cs.lpszClass, &wc) && wc.lpfnWndProc == &AfxWndProc;
  // For a foreign class null is stored on purpose: it hides an object still pending from an outer
  // creation, which a window created inside this call could otherwise claim.
  CWnd* previous = afxstate::SetWindowInit(ours ? this : nullptr);
  HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx,
                                cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
  // Restores the outer creation's object and also drops this one if the creation failed before any
  // message took it.
  afxstate::SetWindowInit(previous);
  if (!hWnd) return FALSE;
  // A window of a class the library does not own (a standard control) is subclassed after it
  // is created: its own procedure has already handled its creation messages.
  if (!ours && m_hWnd != hWnd) SubclassWindow(hWnd);
  return m_hWnd == hWnd;
}

BOOL CWnd::DestroyWindow() {
  if (!m_hWnd) return FALSE;
  HWND hWnd = m_hWnd;
  // Read before the call, because destroying the window detaches the object and PostNcDestroy may
  // even delete it. For a permanent object the test after the call stops at this local variable,
  // so no member is read.
  bool permanent = FromHandlePermanent(hWnd) == this;
  BOOL result = ::DestroyWindow(hWnd);
  // A window this object only borrowed is gone either way.
  if (!permanent && m_hWnd == hWnd) m_hWnd = nullptr;
  return result;
}

void CWnd::OnNcDestroy() {
  CWinThread* thread = AfxGetThread();
  // Losing the main window ends the application's message loop. The pointer is cleared as well, so
  // the thread does not keep an object that may soon be deleted.
  if (thread && thread->m_pMainWnd == this) {
    thread->m_pMainWnd = nullptr;
    AfxPostQuitMessage(0);
  }
  if (thread && thread->m_pActiveWnd == this) thread->m_pActiveWnd = nullptr;
  // Remembered because Default may run a procedure that replaces the window's procedure. The saved
  // one is put back only if nobody changed it meanwhile.
  LONG_PTR proc = ::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC);
  Default();
  if (::GetWindowLongPtrA(m_hWnd, GWLP_WNDPROC) == proc && m_pfnSuper)
    ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
  // Detach comes before PostNcDestroy: an override may delete the object, and with m_hWnd null the
  // destructor will not try to destroy the window again. PostNcDestroy must stay the last step for
  // the same reason.
  Detach();
  PostNcDestroy();
}

// ---------------------------------------------------------------------------------------------
BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_STYLE));
  // Bits are removed before others are added, so a bit named in both ends up set: style 5, remove
  // 4, add 2 gives 3.
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLongPtrA(hWnd, GWL_STYLE, static_cast<LONG_PTR>(newStyle));
  // Position, size and order stay as they are. The call serves to apply extra flags such as
  // SWP_FRAMECHANGED; with nFlags 0 it is skipped.
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  DWORD style = static_cast<DWORD>(::GetWindowLongPtrA(hWnd, GWL_EXSTYLE));
  DWORD newStyle = (style & ~dwRemove) | dwAdd;
  if (style == newStyle) return FALSE;
  ::SetWindowLongPtrA(hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(newStyle));
  if (nFlags) ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
  return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags) { return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags); }
BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags) {
  return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

void CWnd::GetWindowText(CString& rString) const {
  int length = ::GetWindowTextLengthA(m_hWnd);
  // One extra byte leaves room for the terminator. The string is then cut to the count actually
  // copied, because the reported length may be larger than the text.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = ::GetWindowTextA(m_hWnd, &text[0], length + 1);
  text.resize(static_cast<size_t>(got));
  rString = text;
}

// A missing control gives an empty string and 0, the same answer as a control without text.
int CWnd::GetDlgItemText(int nID, CString& rString) const {
  CWnd* item = GetDlgItem(nID);
  if (!item) {
    rString.Empty();
    return 0;
  }
  item->GetWindowText(rString);
  return rString.GetLength();
}

// Both ends of the range are included and the first checked button wins. 0 means that none is
// checked.
int CWnd::GetCheckedRadioButton(int nIDFirstButton, int nIDLastButton) const {
  for (int id = nIDFirstButton; id <= nIDLastButton; ++id)
    if (::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED) return id;
  return 0;
}

// A null font makes the control return to the system font. The control does not take ownership, so
// the font must outlive its use there.
void CWnd::SetFont(CFont* pFont, BOOL bRedraw) {
  ::SendMessageA(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(pFont ? pFont->m_hObject : nullptr), bRedraw);
}

CFont* CWnd::GetFont() const {
  auto font = reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
  return CFont::FromHandle(static_cast<HFONT>(font));
}

// A RECT is laid out as two consecutive points, so the first call converts left and top and the
// second right and bottom.
void CWnd::ClientToScreen(LPRECT lpRect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ClientToScreen(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect));
  ::ScreenToClient(m_hWnd, reinterpret_cast<LPPOINT>(lpRect) + 1);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner) {
  bool child = (GetStyle() & WS_CHILD) != 0;
  HWND center = HandleOf(pAlternateOwner);
  if (!center) center = child ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
  // The whole screen is the fallback area for a top-level window, used when there is no owner or
  // the owner is hidden or minimised.
  RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  if (child) {
    ::GetClientRect(::GetParent(m_hWnd), &area);
    // A child is positioned in its parent's client coordinates. If it is centred on some other
    // window, that window's screen rectangle is mapped into the same coordinates, as two points.
    if (center && center != ::GetParent(m_hWnd)) {
      ::GetWindowRect(center, &area);
      ::MapWindowPoints(nullptr, ::GetParent(m_hWnd), reinterpret_cast<LPPOINT>(&area), 2);
    }
  } else if (center && ::IsWindowVisible(center) && !::IsIconic(center)) {
    ::GetWindowRect(center, &area);
  }
  RECT mine;
  ::GetWindowRect(m_hWnd, &mine);
  int w = mine.right - mine.left, h = mine.bottom - mine.top;
  // Centre of the area minus half the window: an area from 0 to 1920 and a width of 400 give 960 -
  // 200 = 760.
  int x = (area.left + area.right) / 2 - w / 2;
  int y = (area.top + area.bottom) / 2 - h / 2;
  ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, void*, UINT flags) {
  return ::RedrawWindow(m_hWnd, lpRectUpdate, nullptr, flags ? flags : (RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE));
}

void CWnd::ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect, LPCRECT lpClipRect) {
  ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect);
}

// A window without an owner, such as a child, reports its parent instead. The result may be a
// temporary object.
CWnd* CWnd::GetOwner() const {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return FromHandle(owner ? owner : ::GetParent(m_hWnd));
}

CWnd* CWnd::GetTopLevelParent() const {
  if (!m_hWnd) return nullptr;
  return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

// Unlike GetTopLevelParent, which climbs parents alone, GA_ROOTOWNER also follows owners, so a
// dialog leads to the window that owns it.
CWnd* CWnd::GetTopLevelOwner() const {
  if (!m_hWnd) return nullptr;
  return FromHandle(::GetAncestor(m_hWnd, GA_ROOTOWNER));
}

CFrameWnd* CWnd::GetParentFrame() const {
  // The search starts at the parent, so a frame does not find itself. Only permanent objects are
  // considered, since the temporaries made by FromHandle are never frames.
  for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
    CWnd* w = FromHandlePermanent(h);
    if (w && w->IsKindOf(RUNTIME_CLASS(CFrameWnd))) return static_cast<CFrameWnd*>(w);
  }
  return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const {
  CFrameWnd* frame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? const_cast<CFrameWnd*>(static_cast<const CFrameWnd*>(this))
                                                          : GetParentFrame();
  // Climbs from frame to enclosing frame; the last one without an outer frame is the answer, or
  // null if there was none to begin with.
  while (frame) {
    CFrameWnd* outer = frame->GetParentFrame();
    if (!outer) break;
    frame = outer;
  }
  return frame;
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm) {
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!bOnlyPerm) {
      ::SendMessageA(child, message, wParam, lParam);
    } else if (CWnd* w = FromHandlePermanent(child)) {
      // Calling WindowProc directly bypasses AfxWndProc, so the message must be pushed here for
      // Default and reflection to see it.
      CurrentMessageScope scope(child, message, wParam, lParam);
      w->WindowProc(message, wParam, lParam);
    }
    // The handler may have destroyed the child, hence the IsWindow check before going deeper.
    if (bDeep && ::IsWindow(child) && ::GetWindow(child, GW_CHILD)) {
      // The child may have no object of its own, so a local one borrows the handle just to
      // recurse. It is never entered in the map, so its destructor leaves the window alone.
      CWnd temp;
      temp.m_hWnd = child;
      temp.SendMessageToDescendants(message, wParam, lParam, bDeep, bOnlyPerm);
      temp.m_hWnd = nullptr;
    }
  }
}

int CWnd::MessageBox(LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) {
  return ::MessageBoxA(m_hWnd, lpszText, lpszCaption ? lpszCaption : AfxGetAppName(), nType);
}

CMenu* CWnd::GetMenu() const { return CMenu::FromHandle(::GetMenu(m_hWnd)); }

BOOL CWnd::SetMenu(CMenu* pMenu) { return ::SetMenu(m_hWnd, pMenu ? pMenu->m_hMenu : nullptr); }

// Complementing the bits maps each window handle to a different value, so two windows do not share
// a menu handle and repeated calls agree. Asking to revert yields null.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const {
  if (bRevert || !m_hWnd) return nullptr;
  // The system menu is never shown; a stable handle per window lets callers append to it.
  return CMenu::FromHandle(reinterpret_cast<HMENU>(~reinterpret_cast<uintptr_t>(m_hWnd)));
}

HICON CWnd::SetIcon(HICON hIcon, BOOL bBigIcon) {
  return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_SETICON, bBigIcon ? ICON_BIG : ICON_SMALL,
                                                reinterpret_cast<LPARAM>(hIcon)));
}

HICON CWnd::GetIcon(BOOL bBigIcon) const {
  return reinterpret_cast<HICON>(::SendMessageA(m_hWnd, WM_GETICON, bBigIcon ? ICON_BIG : ICON_SMALL, 0));
}

CDC* CWnd::GetDC() { return CDC::FromHandle(::GetDC(m_hWnd)); }
CDC* CWnd::GetWindowDC() { return CDC::FromHandle(::GetWindowDC(m_hWnd)); }
// Pairs with GetDC and GetWindowDC and must be called on the same window, whose handle is passed
// along. A null pointer returns 0.
int CWnd::ReleaseDC(CDC* pDC) { return pDC ? ::ReleaseDC(m_hWnd, pDC->m_hDC) : 0; }

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  // The previous value is restored afterwards, so an UpdateData call nested inside another
  // window's exchange does not lift the outer lockout.
  HWND previous = afxstate::t_lockoutNotifyWindow;
  afxstate::t_lockoutNotifyWindow = m_hWnd;
  DoDataExchange(&dx);
  afxstate::t_lockoutNotifyWindow = previous;
  return dx.m_bFailed ? FALSE : TRUE;
}

void CWnd::DoDataExchange(CDataExchange*) {}

// ---------------------------------------------------------------------------------------------
int CWnd::RunModalLoop(DWORD) {
  // Both flags must be set before the loop starts, because its end condition asks ContinueModal.
  m_nFlags |= WF_MODALLOOP | WF_CONTINUEMODAL;
  // A copy is needed because m_hWnd becomes null when the window is destroyed; IsWindow on the
  // copy then ends the loop. Members are still used after the loop, so the object must not delete
  // itself along with its window.
  HWND hWnd = m_hWnd;
  winlayer::RunFilteredModalLoop(
      hWnd, [this, hWnd] { return !::IsWindow(hWnd) || !ContinueModal(); },
      [](MSG& msg) { return AfxPreTranslateMessage(&msg) != FALSE; });
  m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
  return m_nModalResult;
}

BOOL CWnd::ContinueModal() { return (m_nFlags & WF_CONTINUEMODAL) ? TRUE : FALSE; }

// Does not destroy the window; it stores the result and clears the flag. The empty message wakes a
// loop that is waiting for input so that it checks its end condition. A second call replaces the
// result but posts nothing more.
void CWnd::EndModalLoop(int nResult) {
  m_nModalResult = nResult;
  if (m_nFlags & WF_CONTINUEMODAL) {
    m_nFlags &= ~WF_CONTINUEMODAL;
    ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Default processing of the handlers derived classes call as their base.
int CWnd::OnCreate(LPCREATESTRUCT) { return static_cast<int>(Default()); }
// These handlers ignore their arguments because Default replays the message now on the thread's
// stack. Called outside the handling of their own message, they would repeat whichever message is
// current.
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return static_cast<BOOL>(Default()); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return static_cast<BOOL>(Default()); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return static_cast<BOOL>(Default()); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
HCURSOR CWnd::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }
void CWnd::OnSysColorChange() { Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
UINT CWnd::OnGetDlgCode() { return static_cast<UINT>(Default()); }

// Colour requests, owner drawing and scroll-bar messages go to the control first.
HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT) {
  // Receives the brush chosen by the control, which becomes the answer to the colour message. The
  // call goes to pWnd directly, not through ReflectLastMsg, so an object outside the permanent map
  // can answer too.
  LRESULT result = 0;
  if (pWnd && pWnd->SendChildNotifyLastMsg(&result)) return reinterpret_cast<HBRUSH>(result);
  return reinterpret_cast<HBRUSH>(Default());
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct) {
  if (lpDrawItemStruct && ReflectLastMsg(lpDrawItemStruct->hwndItem)) return;
  Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT) {
  // This message carries the control's identifier and no window handle, so the control has to be
  // looked up. One that is not yet subclassed has no permanent object, and the default processing
  // applies.
  if (HWND control = ::GetDlgItem(m_hWnd, nIDCtl)) {
    if (ReflectLastMsg(control)) return;
  }
  Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // The pointer is null when the message comes from the window's own scroll bar, in which case
  // there is no control to ask.
  if (pScrollBar && ReflectLastMsg(pScrollBar->m_hWnd)) return;
  Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar) {
  // Same order as in OnHScroll: the scroll-bar control first, then the default processing.
  if (pScrollBar && ReflectLastMsg(pScrollBar->m_hWnd)) return;
  Default();
}
