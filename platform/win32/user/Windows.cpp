// Window classes and windows: the table of live windows, creation and destruction, geometry,
// text, focus, and the default window procedure.
#include <algorithm>
#include <cstring>
#include <map>
#include <strings.h>
#include <unordered_map>

#include "MessageQueue.h"
#include "ScrollBarState.h"
#include "WinBase.h"
#include "winlayer/Display.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

// Keeps the process-wide tables of window classes and live windows and carries out the window
// calls on them. CreateWindowExA copies a registered class's procedure into a WindowObject, enters
// it in the table and then sends the creation messages; later calls look the handle up with
// FindWindowObject and hold a shared pointer while they work. The table's recursive lock guards
// the tables and the links between windows, while focus, capture and paint lists live in a
// thread's queue under that queue's lock. Changes are followed by messages, by invalidation
// through InvalidateArea, and by a notice to the display when made on its thread.
struct ClassEntry {
  WNDCLASSA info{};
  std::string name;
  std::string menuName;
};

// Class names are matched without regard to case, so "Button" and "BUTTON" are the same class,
// both when registering and when looking up.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};

// Recursive because code that holds it calls FindWindowObject, IsWindow or GetParent, which lock
// it again. Like the tables below it is not freed, so windows can still be looked up while static
// objects are being destroyed.
std::recursive_mutex& TableMutex() {
  static auto* mutex = new std::recursive_mutex;
  return *mutex;
}

// Owns one reference to each live window. A caller that already holds the shared pointer can go on
// using the object after DestroyWindow has erased the entry.
std::unordered_map<uintptr_t, std::shared_ptr<WindowObject>>& Windows() {
  static auto* windows = new std::unordered_map<uintptr_t, std::shared_ptr<WindowObject>>;
  return *windows;
}

std::vector<HWND>& TopLevelOrder() {
  static auto* order = new std::vector<HWND>;
  return *order;
}

std::map<std::string, ClassEntry, CaseLess>& Classes() {
  static auto* classes = new std::map<std::string, ClassEntry, CaseLess>;
  return *classes;
}

// Advanced under the table's lock. A handle is not given out again after its window dies, so a
// stale handle finds nothing instead of some newer window.
uintptr_t g_nextWindow = 0x20000;
ATOM g_nextAtom = 0xC000;
int g_screenWidth = 1366;
int g_screenHeight = 768;

bool IsChildStyle(DWORD style) { return (style & WS_CHILD) != 0; }
void InvalidateUnder(HWND window);

// Removes every occurrence and does nothing when the window is not listed, so callers need not
// check first.
void Erase(std::vector<HWND>& list, HWND window) {
  list.erase(std::remove(list.begin(), list.end(), window), list.end());
}

// Screen position of a window's client origin.
POINT ClientOrigin(const std::shared_ptr<WindowObject>& object) {
  // A child's rectangle is relative to its parent, so the offsets add up along the chain: a child
  // at (10, 20) in a top-level window at (100, 50) has its origin at (110, 70). The client origin
  // is the window's own top left corner, since no frame is counted.
  POINT origin{object->rect.left, object->rect.top};
  HWND parent = object->parent;
  while (parent) {
    auto p = FindWindowObject(parent);
    if (!p) break;
    origin.x += p->rect.left;
    origin.y += p->rect.top;
    parent = p->parent;
  }
  return origin;
}

// Forwards a change of a top-level window to the display backend, on its thread.
template <class Call>
void TellDisplay(HWND window, Call call) {
  // Called on any other thread, this does nothing, and the notice is not queued for later. Child
  // windows are left out because the backend deals with top-level windows.
  DisplayBackend* display = CurrentDisplay();
  if (!display || !display->IsDisplayThread()) return;
  auto object = FindWindowObject(window);
  if (!object || IsChildStyle(object->style)) return;
  call(*display);
}

void SendSizeAndMove(HWND window, bool moved, bool sized, bool maximized) {
  auto object = FindWindowObject(window);
  if (!object) return;
  // A copy taken before the messages go out, so both describe the same placement even if the
  // WM_SIZE handler moves the window again.
  RECT r = object->rect;
  if (sized) {
    SendMessageA(window, WM_SIZE, maximized ? SIZE_MAXIMIZED : SIZE_RESTORED,
                 MAKELPARAM(r.right - r.left, r.bottom - r.top));
  }
  if (moved) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(r.left, r.top));
}

void InvalidateTree(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  auto object = FindWindowObject(window);
  if (!object) return;
  // Copied so that the lock is not held during the recursion, where InvalidateRect goes on to lock
  // queues.
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    children = object->children;
  }
  for (HWND child : children) InvalidateTree(child);
}

}  // namespace

std::recursive_mutex& WindowTableMutex() { return TableMutex(); }

std::shared_ptr<WindowObject> FindWindowObject(HWND window) {
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  auto it = Windows().find(reinterpret_cast<uintptr_t>(window));
  return it == Windows().end() ? nullptr : it->second;
}

std::vector<HWND> TopLevelWindows() {
  std::lock_guard<std::recursive_mutex> lock(TableMutex());
  // Returns a copy, so a caller can walk it while windows are created or destroyed.
  return TopLevelOrder();
}

void SetWindowSlot(HWND window, WindowSlot slot, std::shared_ptr<void> state) {
  // Declared outside the locked block so that the former state is released after the lock is
  // dropped; its destructor may run code that takes other locks.
  std::shared_ptr<void> old;
  {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    auto it = Windows().find(reinterpret_cast<uintptr_t>(window));
    if (it == Windows().end()) return;
    old = std::move(it->second->slots[static_cast<int>(slot)]);
    it->second->slots[static_cast<int>(slot)] = std::move(state);
  }
}

void SetScreenSize(int width, int height) {
  g_screenWidth = width;
  g_screenHeight = height;
}

LRESULT CallWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The shared pointer keeps the object alive even if the procedure destroys its own window. The
  // table's lock is not held during the call, so other threads can use their windows meanwhile.
  auto object = FindWindowObject(window);
  if (!object || !object->proc) return 0;
  if (message == WM_PAINT) TracePaint("paint", window);
  return object->proc(window, message, wParam, lParam);
}

}  // namespace winlayer

using winlayer::FindWindowObject;
using winlayer::WindowObject;

ATOM RegisterClassA(const WNDCLASSA* windowClass) {
  if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  auto& classes = winlayer::Classes();
  // A second registration under the same name fails and leaves the first in place; the class has
  // to be unregistered before it can change.
  if (classes.count(windowClass->lpszClassName)) {
    SetLastError(1410);  // class already exists
    return 0;
  }
  winlayer::ClassEntry entry;
  entry.info = *windowClass;
  entry.name = windowClass->lpszClassName;
  if (windowClass->lpszMenuName) entry.menuName = windowClass->lpszMenuName;
  // The caller's strings may be gone after this call, so the copied pointers are cleared and the
  // entry keeps strings of its own.
  entry.info.lpszClassName = nullptr;
  entry.info.lpszMenuName = nullptr;
  classes[entry.name] = entry;
  return winlayer::g_nextAtom++;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE) {
  if (!className) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  // Windows of the class live on, because each took its own copy of the procedure when it was
  // created.
  return winlayer::Classes().erase(className) ? TRUE : FALSE;
}

BOOL GetClassInfoA(HINSTANCE, LPCSTR className, WNDCLASSA* windowClass) {
  if (!className || !windowClass) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  auto it = winlayer::Classes().find(className);
  if (it == winlayer::Classes().end()) return FALSE;
  *windowClass = it->second.info;
  // Points into the table's entry. Map nodes do not move when others are added, so it stays valid
  // until the class is unregistered.
  windowClass->lpszClassName = it->second.name.c_str();
  return TRUE;
}

int GetClassNameA(HWND window, LPSTR className, int maxCount) {
  auto object = FindWindowObject(window);
  if (!object || !className || maxCount <= 0) return 0;
  // Copies at most maxCount - 1 characters; strncpy adds no terminator when it cuts a name short,
  // so the next line sets one.
  std::strncpy(className, object->className.c_str(), static_cast<size_t>(maxCount - 1));
  className[maxCount - 1] = '\0';
  return static_cast<int>(std::strlen(className));
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param) {
  WNDCLASSA info{};
  if (!className || !GetClassInfoA(nullptr, className, &info)) {
    SetLastError(1407);  // class does not exist
    return nullptr;
  }
  bool child = winlayer::IsChildStyle(style);
  if (child && !IsWindow(parent)) {
    SetLastError(1406);  // a child needs a parent
    return nullptr;
  }
  // A window that is not a child can do without an owner, so a dead handle here is dropped instead
  // of failing the call.
  if (!child && parent && !IsWindow(parent)) parent = nullptr;
  auto object = std::make_shared<WindowObject>();
  object->className = className;
  object->proc = info.lpfnWndProc;
  // Kept hidden until the creation messages are done, so that the ShowWindow call at the end sees
  // a change from hidden to visible and sends WM_SHOWWINDOW.
  object->style = style & ~WS_VISIBLE;
  object->exStyle = exStyle;
  object->instance = instance;
  object->text = windowName ? windowName : "";
  object->threadId = GetCurrentThreadId();
  // Ties the window to the creating thread: its paint requests and focus are kept in this queue
  // from now on.
  object->queue = winlayer::CurrentQueue();
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    // On the default 1366 x 768 screen this gives 1366 * 3 / 4 = 1024 by 576. A child without a
    // given size starts empty and is expected to be sized by its parent.
    width = child ? 0 : winlayer::g_screenWidth * 3 / 4;
    height = child ? 0 : winlayer::g_screenHeight * 3 / 4;
  }
  object->rect = {x, y, x + width, y + height};
  // Set here because a window created with WS_MAXIMIZE already counts as maximized in ShowWindow,
  // which then does not save the rectangle to restore.
  object->normalRect = object->rect;
  if (child) {
    object->parent = parent;
    // The same argument is a menu for a top-level window and the control's id for a child, the one
    // GetDlgItem searches for.
    object->id = reinterpret_cast<LONG_PTR>(menuOrId);
  } else {
    object->owner = parent;
  }
  HWND window;
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    window = reinterpret_cast<HWND>(winlayer::g_nextWindow);
    winlayer::g_nextWindow += 2;
    object->handle = window;
    // Entered before any message is sent, because the procedure is found through this table and
    // its handlers use the handle straight away.
    winlayer::Windows()[reinterpret_cast<uintptr_t>(window)] = object;
    if (child) {
      if (auto p = FindWindowObject(parent)) p->children.push_back(window);
    } else {
      winlayer::TopLevelOrder().push_back(window);
    }
  }
  CREATESTRUCTA create{param, instance, menuOrId, parent, height, width, y, x, static_cast<LONG>(style),
                       windowName, className, exStyle};
  // A zero answer refuses the window. DefWindowProcA returns TRUE here, so a procedure that
  // handles WM_NCCREATE itself has to return nonzero too.
  if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&create))) {
    DestroyWindow(window);
    return nullptr;
  }
  // Only -1 refuses the window at this stage; 0, which DefWindowProcA returns, lets it through.
  if (SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  // A handler may have destroyed the window while answering WM_CREATE.
  if (!IsWindow(window)) return nullptr;
  // The backend must know the window before SendSizeAndMove and ShowWindow, whose handlers may
  // lead to further notices about it.
  winlayer::TellDisplay(window, [&](winlayer::DisplayBackend& d) { d.WindowCreated(window); });
  winlayer::SendSizeAndMove(window, true, true, false);
  if (style & WS_MAXIMIZE) ShowWindow(window, (style & WS_VISIBLE) ? SW_SHOWMAXIMIZED : SW_MAXIMIZE);
  else if (style & WS_VISIBLE) ShowWindow(window, SW_SHOW);
  return window;
}

BOOL DestroyWindow(HWND window) {
  auto object = FindWindowObject(window);
  if (!object || object->destroying) return FALSE;
  // Guards against re-entry: a handler of the messages below that calls DestroyWindow on the same
  // window gets FALSE instead of starting over.
  object->destroying = true;
  // Owned top-level windows go first, as on the original platform.
  for (HWND top : winlayer::TopLevelWindows()) {
    auto owned = FindWindowObject(top);
    if (owned && owned->owner == window) DestroyWindow(top);
  }
  {
    std::lock_guard<std::mutex> lock(object->queue->mutex);
    // Done before WM_DESTROY, so handlers no longer see the window as focused, active or
    // capturing.
    if (object->queue->focus == window) object->queue->focus = nullptr;
    if (object->queue->active == window) object->queue->active = nullptr;
    if (object->queue->capture == window) object->queue->capture = nullptr;
  }
  if (object->style & WS_VISIBLE) {
    // The bit is cleared first so that the repaint of the parent passes over this window; the
    // window must still be in the table for InvalidateUnder to find its place.
    object->style &= ~WS_VISIBLE;
    winlayer::InvalidateUnder(window);
  }
  // The parent hears WM_DESTROY while its children still exist, then they are destroyed, and
  // WM_NCDESTROY comes last of all.
  SendMessageA(window, WM_DESTROY, 0, 0);
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    // A copy is needed, since each DestroyWindow below removes its window from the parent's list.
    children = object->children;
  }
  for (HWND child : children) DestroyWindow(child);
  SendMessageA(window, WM_NCDESTROY, 0, 0);
  if (!winlayer::IsChildStyle(object->style)) {
    winlayer::DisplayBackend* display = winlayer::CurrentDisplay();
    if (display && display->IsDisplayThread()) display->WindowDestroyed(window);
  }
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    // From here on the handle is dead. The local shared pointer still holds the object, which the
    // lines below need for its parent, slots and queue.
    winlayer::Windows().erase(reinterpret_cast<uintptr_t>(window));
    winlayer::Erase(winlayer::TopLevelOrder(), window);
    if (object->parent) {
      if (auto p = FindWindowObject(object->parent)) winlayer::Erase(p->children, window);
    }
    for (auto& slot : object->slots) slot.reset();
  }
  // Comes after the table entry is gone and outside the table's lock, as it works on the queue.
  winlayer::PurgeWindowFromQueue(*object->queue, window);
  return TRUE;
}

BOOL IsWindow(HWND window) { return window && FindWindowObject(window) ? TRUE : FALSE; }

BOOL IsChild(HWND parent, HWND window) {
  auto object = FindWindowObject(window);
  // Climbs from the window upwards, so a descendant at any depth counts, but a window is not a
  // child of itself and owners are not followed.
  while (object && object->parent) {
    if (object->parent == parent) return TRUE;
    object = FindWindowObject(object->parent);
  }
  return FALSE;
}

HWND GetParent(HWND window) {
  auto object = FindWindowObject(window);
  if (!object) return nullptr;
  // For a window without WS_CHILD this is the owner, which is a different link from the parent
  // used for coordinates and visibility.
  return winlayer::IsChildStyle(object->style) ? object->parent : object->owner;
}

HWND SetParent(HWND child, HWND newParent) {
  auto object = FindWindowObject(child);
  if (!object) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  // Only the links and lists change here. The rectangle keeps its numbers, which now count from
  // the new parent's origin.
  HWND old = object->parent;
  if (old) {
    if (auto p = FindWindowObject(old)) winlayer::Erase(p->children, child);
  } else {
    winlayer::Erase(winlayer::TopLevelOrder(), child);
  }
  auto target = FindWindowObject(newParent);
  if (target) {
    object->parent = newParent;
    target->children.push_back(child);
  } else {
    // A null or dead new parent makes the window a top-level one.
    object->parent = nullptr;
    winlayer::TopLevelOrder().push_back(child);
  }
  return old;
}

HWND GetAncestor(HWND window, UINT flags) {
  auto object = FindWindowObject(window);
  if (!object) return nullptr;
  if (flags == GA_PARENT) return object->parent;
  // Climbs to the top-level window, which is the answer for GA_ROOT; GA_ROOTOWNER goes on from
  // there along the owners.
  while (object->parent) {
    auto p = FindWindowObject(object->parent);
    if (!p) break;
    object = p;
  }
  if (flags == GA_ROOTOWNER) {
    while (object->owner) {
      auto o = FindWindowObject(object->owner);
      if (!o) break;
      object = o;
    }
  }
  return object->handle;
}

HWND GetWindow(HWND window, UINT command) {
  auto object = FindWindowObject(window);
  if (!object) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  if (command == GW_CHILD) return object->children.empty() ? nullptr : object->children.front();
  if (command == GW_OWNER) return object->owner;
  // The neighbours are the parent's children, or the top-level windows when there is no parent.
  const std::vector<HWND>* siblings = &winlayer::TopLevelOrder();
  std::shared_ptr<WindowObject> parent = object->parent ? FindWindowObject(object->parent) : nullptr;
  if (parent) siblings = &parent->children;
  if (siblings->empty()) return nullptr;
  auto it = std::find(siblings->begin(), siblings->end(), window);
  switch (command) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    // The end is tested first: a window missing from the list must not be stepped past.
    case GW_HWNDNEXT: return it == siblings->end() || it + 1 == siblings->end() ? nullptr : *(it + 1);
    case GW_HWNDPREV: return it == siblings->begin() || it == siblings->end() ? nullptr : *(it - 1);
    default: return nullptr;
  }
}

HWND GetTopWindow(HWND window) { return window ? GetWindow(window, GW_CHILD) : nullptr; }
HWND GetDesktopWindow() { return nullptr; }

LONG_PTR GetWindowLongPtrA(HWND window, int index) {
  auto object = FindWindowObject(window);
  if (!object) return 0;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  switch (index) {
    case GWL_STYLE: return static_cast<LONG_PTR>(object->style);
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(object->exStyle);
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(object->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(object->instance);
    case GWLP_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(window));
    case GWLP_ID: return object->id;
    case GWLP_USERDATA: return object->userData;
    case DWLP_MSGRESULT: return object->dialogResult;
    default: return 0;
  }
}

namespace winlayer {
namespace {

// WS_CHILD taken off (or put on) a window moves it between its parent's children and the
// top-level windows: a child that becomes a popup is a top-level window owned by its former
// parent, at the same place on the screen, with a surface and a place on the display of its own;
// a top-level window that becomes a child goes into its owner's client area. Called with the
// table's lock held, after the style changed; the display is told afterwards (TellRerooted).
bool Reroot(const std::shared_ptr<WindowObject>& object, bool wasChild) {
  bool isChild = IsChildStyle(object->style);
  if (isChild == wasChild) return false;
  HWND window = object->handle;
  RECT onScreen{};
  // Taken while the old links are still in place, since the screen position is worked out by
  // climbing the parents.
  GetWindowRect(window, &onScreen);
  if (wasChild) {
    auto p = FindWindowObject(object->parent);
    if (!p) return false;
    Erase(p->children, window);
    object->owner = object->parent;
    object->parent = nullptr;
    // A top-level rectangle is in screen coordinates: a child at (10, 20) in a parent whose origin
    // is (100, 50) ends up at (110, 70).
    object->rect = onScreen;
    TopLevelOrder().push_back(window);
    return true;
  }
  auto p = FindWindowObject(object->owner);
  if (!p) {
    // A child needs a parent: without an owner the window stays where it is.
    object->style &= ~WS_CHILD;
    return false;
  }
  Erase(TopLevelOrder(), window);
  object->parent = object->owner;
  object->owner = nullptr;
  // The way back: the screen position less the owner's origin, so (110, 70) under an origin of
  // (100, 50) becomes (10, 20).
  POINT origin = ClientOrigin(p);
  object->rect = onScreen;
  OffsetRect(&object->rect, -origin.x, -origin.y);
  p->children.push_back(window);
  return true;
}

void TellRerooted(HWND window, HWND formerParent, RECT formerPlace) {
  auto object = FindWindowObject(window);
  if (!object) return;
  bool visible = (object->style & WS_VISIBLE) != 0;
  DisplayBackend* display = CurrentDisplay();
  bool onDisplay = display && display->IsDisplayThread();
  if (!IsChildStyle(object->style)) {
    // What the window covered in its former parent shows again; the window paints on its own.
    if (visible && formerParent) InvalidateRect(formerParent, &formerPlace, TRUE);
    // The backend gets to know the window before it is told to show it.
    if (onDisplay) {
      display->WindowCreated(window);
      if (visible) display->WindowShown(window, true);
    }
  } else {
    // Called directly because TellDisplay passes over windows that have WS_CHILD, which this one
    // has by now.
    if (onDisplay) display->WindowDestroyed(window);
    SetWindowSlot(window, WindowSlot::Paint, nullptr);
  }
  // The children are invalidated along with it, as what they painted before belongs to the former
  // place.
  InvalidateTree(window);
}

}  // namespace
}  // namespace winlayer

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value) {
  auto object = FindWindowObject(window);
  if (!object) return 0;
  // Handled apart from the other values because the display and the repaint must be dealt with
  // after the table's lock is released.
  if (index == GWL_STYLE) {
    LONG_PTR old;
    bool rerooted;
    HWND formerParent;
    RECT formerPlace;
    {
      std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
      // Saved before Reroot, which overwrites both; TellRerooted needs them to repaint the area
      // the window used to cover.
      formerParent = object->parent;
      formerPlace = object->rect;
      old = static_cast<LONG_PTR>(object->style);
      object->style = static_cast<DWORD>(value);
      rerooted = winlayer::Reroot(object, winlayer::IsChildStyle(static_cast<DWORD>(old)));
    }
    if (rerooted) winlayer::TellRerooted(window, formerParent, formerPlace);
    return old;
  }
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  LONG_PTR old = 0;
  switch (index) {
    case GWL_EXSTYLE:
      old = static_cast<LONG_PTR>(object->exStyle);
      object->exStyle = static_cast<DWORD>(value);
      break;
    case GWLP_WNDPROC:
      // The former procedure is returned so that a subclass can pass on messages to it with
      // CallWindowProcA.
      old = reinterpret_cast<LONG_PTR>(object->proc);
      object->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_ID:
      old = object->id;
      object->id = value;
      break;
    case GWLP_USERDATA:
      old = object->userData;
      object->userData = value;
      break;
    case DWLP_MSGRESULT:
      old = object->dialogResult;
      object->dialogResult = value;
      break;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(object->owner);
      // Changes the owner only; the parent link and the lists of children are untouched.
      object->owner = reinterpret_cast<HWND>(value);
      break;
    default: break;
  }
  return old;
}

int GetDlgCtrlID(HWND window) {
  auto object = FindWindowObject(window);
  return object ? static_cast<int>(object->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  auto object = FindWindowObject(dialog);
  if (!object) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  for (HWND child : object->children) {
    auto c = FindWindowObject(child);
    // Looks at direct children only; when several share an id, the first in the list wins.
    if (c && c->id == id) return child;
  }
  return nullptr;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  if (!IsWindow(window)) return FALSE;
  // Goes through the window procedure so that a control can keep its text its own way;
  // DefWindowProcA stores it in the object. A null text counts as an empty one.
  return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

int GetWindowTextA(HWND window, LPSTR text, int maxCount) {
  if (!text || maxCount <= 0) return 0;
  // Makes the buffer a valid empty string in case the window is gone or its procedure writes
  // nothing.
  text[0] = '\0';
  if (!IsWindow(window)) return 0;
  return static_cast<int>(SendMessageA(window, WM_GETTEXT, static_cast<WPARAM>(maxCount), reinterpret_cast<LPARAM>(text)));
}

int GetWindowTextLengthA(HWND window) { return static_cast<int>(SendMessageA(window, WM_GETTEXTLENGTH, 0, 0)); }

// A missing item gives a null handle, for which SetWindowTextA returns FALSE.
BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) { return SetWindowTextA(GetDlgItem(dialog, id), text); }

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR text, int maxCount) {
  return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), text, maxCount));
}

BOOL ShowWindow(HWND window, int command) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  bool wasVisible = (object->style & WS_VISIBLE) != 0;
  // Minimizing is carried out as hiding; any command other than these two shows the window.
  bool show = command != SW_HIDE && command != SW_MINIMIZE;
  bool maximize = command == SW_SHOWMAXIMIZED;
  bool restore = command == SW_RESTORE || command == SW_SHOWNORMAL;
  // Sent before the style changes, so a handler that asks still sees the former visibility.
  if (show != wasVisible) SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    if (show) object->style |= WS_VISIBLE;
    else object->style &= ~WS_VISIBLE;
  }
  if (!show && wasVisible) winlayer::InvalidateUnder(window);
  bool wasMaximized = (object->style & WS_MAXIMIZE) != 0;
  if (maximize) {
    RECT area{0, 0, winlayer::g_screenWidth, winlayer::g_screenHeight};
    // A maximized child fills its parent's client area, a top-level window the whole screen.
    if (object->parent) GetClientRect(object->parent, &area);
    {
      std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
      // Saved only on the first maximize. Otherwise maximizing a 1024 x 576 window twice would
      // store the full 1366 x 768 area, and restoring would have nothing to go back to.
      if (!wasMaximized) object->normalRect = object->rect;
      object->style |= WS_MAXIMIZE;
      object->rect = area;
    }
    winlayer::SendSizeAndMove(window, true, true, true);
  } else if (restore && wasMaximized) {
    {
      std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
      object->style &= ~WS_MAXIMIZE;
      object->rect = object->normalRect;
    }
    winlayer::SendSizeAndMove(window, true, true, false);
  }
  if (show) winlayer::InvalidateTree(window);
  // Maximizing and restoring are reported even for a window that was already visible.
  if (show != wasVisible || maximize || restore) {
    winlayer::TellDisplay(window, [&](winlayer::DisplayBackend& d) { d.WindowShown(window, show); });
  }
  // The result is the former visibility, not success.
  return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window) {
  auto object = FindWindowObject(window);
  while (object) {
    // Each ancestor must be visible too: a child whose own bit is set still counts as hidden
    // inside a hidden parent.
    if (!(object->style & WS_VISIBLE)) return FALSE;
    if (!object->parent) return TRUE;
    object = FindWindowObject(object->parent);
  }
  return FALSE;
}

BOOL IsZoomed(HWND window) {
  auto object = FindWindowObject(window);
  return object && (object->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

BOOL IsIconic(HWND window) {
  auto object = FindWindowObject(window);
  return object && (object->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  bool wasDisabled = (object->style & WS_DISABLED) != 0;
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    if (enable) object->style &= ~WS_DISABLED;
    else object->style |= WS_DISABLED;
  }
  // True only when the state really changes: disabled and now enabled, or enabled and now
  // disabled. Disabling twice sends nothing.
  if (wasDisabled == (enable != FALSE)) {
    // A disabled window gives up the focus before it hears WM_ENABLE.
    if (!enable && GetFocus() == window) SetFocus(nullptr);
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    InvalidateRect(window, nullptr, TRUE);
  }
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  auto object = FindWindowObject(window);
  return object && !(object->style & WS_DISABLED) ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  bool moved = false, sized = false;
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    RECT r = object->rect;
    if (!(flags & SWP_NOMOVE)) {
      moved = r.left != x || r.top != y;
      // Moving keeps the size; the resize below then starts from the new corner, so both can be
      // done in one call.
      r = {x, y, x + (r.right - r.left), y + (r.bottom - r.top)};
    }
    if (!(flags & SWP_NOSIZE)) {
      // A negative size counts as zero, which keeps right and bottom from falling before left and
      // top.
      cx = std::max(cx, 0);
      cy = std::max(cy, 0);
      sized = (r.right - r.left) != cx || (r.bottom - r.top) != cy;
      r.right = r.left + cx;
      r.bottom = r.top + cy;
    }
    object->rect = r;
    if (!(flags & SWP_NOZORDER) && insertAfter != HWND_TOPMOST && insertAfter != HWND_NOTOPMOST) {
      std::vector<HWND>* siblings = &winlayer::TopLevelOrder();
      std::shared_ptr<WindowObject> parent = object->parent ? FindWindowObject(object->parent) : nullptr;
      if (parent) siblings = &parent->children;
      // Taken out first, so that the window is listed once wherever it goes back in.
      winlayer::Erase(*siblings, window);
      if (insertAfter == HWND_TOP) {
        siblings->insert(siblings->begin(), window);
      } else if (insertAfter == HWND_BOTTOM) {
        siblings->push_back(window);
      } else {
        auto it = std::find(siblings->begin(), siblings->end(), insertAfter);
        // Placed right behind insertAfter, or at the end when that window is not among the
        // siblings.
        siblings->insert(it == siblings->end() ? it : it + 1, window);
      }
    }
  }
  if (flags & SWP_SHOWWINDOW) ShowWindow(window, SW_SHOWNA);
  if (flags & SWP_HIDEWINDOW) ShowWindow(window, SW_HIDE);
  // The lock is released by now, as handlers of these messages often call back in to place their
  // own children.
  winlayer::SendSizeAndMove(window, moved, sized, (object->style & WS_MAXIMIZE) != 0);
  if (moved || sized) winlayer::TellDisplay(window, [&](winlayer::DisplayBackend& d) { d.WindowMoved(window); });
  if ((moved || sized) && !(flags & SWP_NOREDRAW)) {
    winlayer::InvalidateTree(window);
    // The whole parent is repainted, which covers the place the window has left as well as the new
    // one.
    if (object->parent) InvalidateRect(object->parent, nullptr, TRUE);
  }
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND window, LPRECT rect) {
  auto object = FindWindowObject(window);
  if (!object || !rect) return FALSE;
  POINT origin = winlayer::ClientOrigin(object);
  *rect = {origin.x, origin.y, origin.x + (object->rect.right - object->rect.left),
           origin.y + (object->rect.bottom - object->rect.top)};
  return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect) {
  auto object = FindWindowObject(window);
  if (!object || !rect) return FALSE;
  *rect = {0, 0, object->rect.right - object->rect.left, object->rect.bottom - object->rect.top};
  // Visible scroll bars of the window take their share beside the client area.
  SIZE bars = winlayer::ScrollBarInsets(object->slots[static_cast<int>(winlayer::WindowSlot::Scroll)]);
  // With a vertical bar that takes 17, a window 200 wide has a client width of 183; one narrower
  // than its bar gets 0, not a negative width.
  rect->right = std::max<LONG>(0, rect->right - bars.cx);
  rect->bottom = std::max<LONG>(0, rect->bottom - bars.cy);
  return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point) {
  auto object = FindWindowObject(window);
  if (!object || !point) return FALSE;
  POINT origin = winlayer::ClientOrigin(object);
  point->x += origin.x;
  point->y += origin.y;
  return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point) {
  auto object = FindWindowObject(window);
  if (!object || !point) return FALSE;
  POINT origin = winlayer::ClientOrigin(object);
  point->x -= origin.x;
  point->y -= origin.y;
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0}, b{0, 0};
  if (from) ClientToScreen(from, &a);
  if (to) ClientToScreen(to, &b);
  // A null window stands for the screen, with origin (0, 0). From an origin of (110, 70) to one of
  // (100, 50) each point moves by (10, 20), and the same offset is returned packed into one value.
  for (UINT i = 0; i < count; ++i) {
    points[i].x += a.x - b.x;
    points[i].y += a.y - b.y;
  }
  return MAKELONG(a.x - b.x, a.y - b.y);
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  auto object = FindWindowObject(parent);
  if (!object) return nullptr;
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    children = object->children;
  }
  for (HWND child : children) {
    auto c = FindWindowObject(child);
    // Children's rectangles are in the parent's client coordinates, as the point must be. Only one
    // level is searched; WindowFromPoint goes deeper by calling again.
    if (c && (c->style & WS_VISIBLE) && PtInRect(&c->rect, point)) return child;
  }
  RECT client;
  GetClientRect(parent, &client);
  return PtInRect(&client, point) ? parent : nullptr;
}

HWND WindowFromPoint(POINT point) {
  auto tops = winlayer::TopLevelWindows();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    RECT r;
    if (!IsWindowVisible(*it) || !GetWindowRect(*it, &r) || !PtInRect(&r, point)) continue;
    HWND found = *it;
    // Goes down one level per turn, converting the screen point for each window. A null answer
    // means the point is on the window but outside its client area, such as on a scroll bar, so
    // the window itself is the result.
    for (;;) {
      POINT local = point;
      ScreenToClient(found, &local);
      HWND child = ChildWindowFromPoint(found, local);
      if (!child || child == found) break;
      found = child;
    }
    return found;
  }
  return nullptr;
}

HWND SetFocus(HWND window) {
  auto queue = winlayer::CurrentQueue();
  HWND old;
  {
    // Released before any message is sent: the queue's mutex is not recursive, and a handler
    // calling GetFocus would lock it again and hang.
    std::lock_guard<std::mutex> lock(queue->mutex);
    old = queue->focus;
  }
  if (window && !IsWindow(window)) return nullptr;
  if (old == window) return old;
  // The focus has not moved yet here, so GetFocus inside the WM_KILLFOCUS handler still returns
  // the old window.
  if (old && IsWindow(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    queue->focus = window;
    // Focusing a child makes its top-level window the active one; no WM_ACTIVATE is sent for this.
    if (window) queue->active = GetAncestor(window, GA_ROOT);
  }
  if (window) SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  auto queue = winlayer::CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  // IsWindow takes the table's lock inside the queue's. The order must be the same everywhere:
  // code holding the table's lock must not lock a queue, or two threads can block each other.
  return IsWindow(queue->focus) ? queue->focus : nullptr;
}

HWND GetActiveWindow() {
  auto queue = winlayer::CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  return IsWindow(queue->active) ? queue->active : nullptr;
}

HWND SetActiveWindow(HWND window) {
  auto queue = winlayer::CurrentQueue();
  HWND old;
  {
    std::lock_guard<std::mutex> lock(queue->mutex);
    old = queue->active;
    // Unlike the focus, the new value is in place before either window is told.
    queue->active = window;
  }
  if (old != window) {
    if (old && IsWindow(old)) SendMessageA(old, WM_ACTIVATE, 0, reinterpret_cast<LPARAM>(window));
    if (window) SendMessageA(window, WM_ACTIVATE, 1, reinterpret_cast<LPARAM>(old));
  }
  return old;
}

BOOL SetForegroundWindow(HWND window) {
  SetActiveWindow(window);
  return IsWindow(window);
}
HWND GetForegroundWindow() { return GetActiveWindow(); }
BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

HWND SetCapture(HWND window) {
  auto queue = winlayer::CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  HWND old = queue->capture;
  // Capture belongs to the calling thread's queue; the change is only recorded and no message is
  // sent.
  queue->capture = window;
  return old;
}

BOOL ReleaseCapture() {
  SetCapture(nullptr);
  return TRUE;
}

HWND GetCapture() {
  auto queue = winlayer::CurrentQueue();
  std::lock_guard<std::mutex> lock(queue->mutex);
  return queue->capture;
}

DWORD GetWindowThreadProcessId(HWND window, LPDWORD processId) {
  auto object = FindWindowObject(window);
  if (!object) return 0;
  if (processId) *processId = GetCurrentProcessId();
  return object->threadId;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  auto object = FindWindowObject(parent);
  if (!object || !proc) return FALSE;
  // Walks a copy, because the callback runs without the lock and may create or destroy windows;
  // those gone by their turn are skipped.
  std::vector<HWND> children;
  {
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    children = object->children;
  }
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    if (!proc(child, param)) return FALSE;
    if (!EnumChildWindows(child, proc, param) && !IsWindow(child)) continue;
  }
  return TRUE;
}

namespace winlayer {
namespace {

// Adds an area (client coordinates) to the window's update region. A window without
// WS_CLIPCHILDREN paints over its children, so the children under the area are invalidated too,
// and every window goes to the end of the paint list: it is painted after its parent. Such a
// paint covers the children's own children as well (covered), whatever their parents' style.
void InvalidateArea(HWND window, RECT area, bool erase, bool covered = false) {
  auto object = FindWindowObject(window);
  if (!object) return;
  std::vector<std::pair<HWND, RECT>> children;
  {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    // The update region is a single rectangle, the bounds of all that was added: (0, 0, 10, 10)
    // and (50, 50, 60, 60) give (0, 0, 60, 60). With nothing pending the old rectangle is stale
    // and is replaced.
    if (object->updatePending) UnionRect(&object->updateRect, &object->updateRect, &area);
    else object->updateRect = area;
    object->updatePending = true;
    // Only ever set here, so a later request without erasing does not cancel an earlier one that
    // asked for it.
    if (erase) object->eraseBackground = true;
    if (covered || !(object->style & WS_CLIPCHILDREN)) {
      for (HWND child : object->children) {
        auto c = FindWindowObject(child);
        if (c && (c->style & WS_VISIBLE)) children.emplace_back(child, c->rect);
      }
    }
  }
  auto& queue = *object->queue;
  {
    std::lock_guard<std::mutex> lock(queue.mutex);
    // Moves the window to the end without listing it twice. The table's lock is already released,
    // which keeps to the lock order.
    Erase(queue.paint, window);
    queue.paint.push_back(window);
  }
  WakeQueue(queue);
  for (auto& [child, placed] : children) {
    RECT overlap;
    if (!IntersectRect(&overlap, &area, &placed)) continue;
    // Into the child's own coordinates: an area of (0, 0, 100, 100) over a child at (80, 80, 180,
    // 120) overlaps in (80, 80, 100, 100), which is (0, 0, 20, 20) for the child.
    OffsetRect(&overlap, -placed.left, -placed.top);
    RECT client;
    GetClientRect(child, &client);
    if (IntersectRect(&overlap, &overlap, &client)) InvalidateArea(child, overlap, erase, true);
  }
}

// A child that goes away or hides uncovers its parent and the siblings under it.
void InvalidateUnder(HWND window) {
  auto object = FindWindowObject(window);
  if (!object || !IsChildStyle(object->style)) return;
  HWND parent = object->parent;
  auto p = FindWindowObject(parent);
  if (!p) return;
  RECT placed = object->rect;
  // Callers have cleared the window's WS_VISIBLE bit by now, so the invalidation does not reach
  // back to it.
  InvalidateRect(parent, &placed, TRUE);
  // Without this style, invalidating the parent has already reached the siblings through
  // InvalidateArea. With it the parent leaves its children out, so the siblings are done one by
  // one below.
  if (!(p->style & WS_CLIPCHILDREN)) return;
  std::vector<std::pair<HWND, RECT>> siblings;
  {
    std::lock_guard<std::recursive_mutex> lock(TableMutex());
    for (HWND sibling : p->children) {
      auto s = FindWindowObject(sibling);
      if (sibling != window && s && (s->style & WS_VISIBLE)) siblings.emplace_back(sibling, s->rect);
    }
  }
  for (auto& [sibling, rect] : siblings) {
    RECT overlap;
    if (!IntersectRect(&overlap, &placed, &rect)) continue;
    OffsetRect(&overlap, -rect.left, -rect.top);
    InvalidateRect(sibling, &overlap, TRUE);
  }
}

}  // namespace
}  // namespace winlayer

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  RECT client;
  GetClientRect(window, &client);
  RECT area = client;
  // Clipped to the client area, so a rectangle reaching outside the window cannot make the update
  // region grow beyond it.
  if (rect) IntersectRect(&area, rect, &client);
  winlayer::InvalidateArea(window, area, erase != FALSE);
  winlayer::DisplayBackend* display = winlayer::CurrentDisplay();
  // The backend is told of the top-level window, whichever descendant was invalidated.
  if (display && display->IsDisplayThread()) display->Invalidated(GetAncestor(window, GA_ROOT));
  return TRUE;
}

BOOL ValidateRect(HWND window, const RECT*) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  {
    // The two locks are taken one after the other, not nested, so the order of queue before table
    // is not reversed.
    std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
    object->updatePending = false;
    object->eraseBackground = false;
    object->updateRect = {};
  }
  std::lock_guard<std::mutex> lock(object->queue->mutex);
  winlayer::Erase(object->queue->paint, window);
  return TRUE;
}

BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
  // Gives an empty rectangle when nothing is pending, not the leftover of an earlier update.
  if (rect) *rect = object->updatePending ? object->updateRect : RECT{};
  return object->updatePending ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND window) {
  auto object = FindWindowObject(window);
  if (!object) return FALSE;
  // Sent straight to the procedure instead of waiting for the queue; a window with nothing pending
  // gets no message.
  if (object->updatePending) SendMessageA(window, WM_PAINT, 0, 0);
  return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto object = FindWindowObject(window);
  if (!object) return 0;
  switch (message) {
    case WM_NCCREATE: return TRUE;
    case WM_SETTEXT: {
      {
        std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
        object->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      }
      winlayer::TellDisplay(window, [&](winlayer::DisplayBackend& d) { d.WindowTextChanged(window); });
      return TRUE;
    }
    case WM_GETTEXT: {
      if (wParam == 0 || !lParam) return 0;
      std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
      // One place is kept for the terminator: "Hello" into a buffer of 4 copies "Hel" and returns
      // 3. A size of 0 was turned away above, since wParam - 1 would wrap round.
      size_t n = std::min<size_t>(object->text.size(), wParam - 1);
      std::memcpy(reinterpret_cast<char*>(lParam), object->text.data(), n);
      reinterpret_cast<char*>(lParam)[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard<std::recursive_mutex> lock(winlayer::TableMutex());
      return static_cast<LRESULT>(object->text.size());
    }
    case WM_SETFONT:
      object->font = reinterpret_cast<HFONT>(wParam);
      // The low word of lParam is the sender's wish to have the window redrawn at once.
      if (LOWORD(lParam)) InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(object->font);
    case WM_CLOSE: DestroyWindow(window); return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are reserved for the system, so they are masked off
      // before comparing: 0xF063 still means SC_CLOSE, 0xF060. Closing goes through WM_CLOSE,
      // which lets the window refuse.
      if ((wParam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      else if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(window, SW_SHOWMAXIMIZED);
      else if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(window, SW_RESTORE);
      else if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(window, SW_MINIMIZE);
      return 0;
    case WM_PAINT: winlayer::DefaultPaint(window); return 0;
    case WM_ERASEBKGND: return winlayer::DefaultEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_MOUSEWHEEL:
      // An unhandled wheel message climbs from parent to parent until some procedure deals with it
      // or the top-level window is reached.
      if (object->parent) return SendMessageA(object->parent, message, wParam, lParam);
      return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: return reinterpret_cast<LRESULT>(winlayer::DefaultCtlColor(reinterpret_cast<HDC>(wParam), message));
    default: return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Calls the given procedure directly, not the window's current one; a subclass that sent the
  // message back to the window would call itself without end.
  return proc ? proc(window, message, wParam, lParam) : 0;
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return winlayer::g_screenWidth;
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return winlayer::g_screenHeight;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return 17;
    case SM_CYCAPTION: return 23;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXDOUBLECLK:
    // The full width of the double-click area; PostMouseButton halves it to 2 pixels either side
    // of the first press.
    case SM_CYDOUBLECLK: return 4;
    default: return 0;
  }
}

// The last position recorded in screen coordinates. PostMouseMove and PointerLeft set it, and
// TrackMouseEvent reads it to see whether the pointer is still over the window.
static POINT g_cursor{0, 0};
BOOL GetCursorPos(LPPOINT point) {
  if (!point) return FALSE;
  *point = g_cursor;
  return TRUE;
}
BOOL SetCursorPos(int x, int y) {
  g_cursor = {x, y};
  return TRUE;
}
