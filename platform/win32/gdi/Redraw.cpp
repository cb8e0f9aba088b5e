// Redrawing and scrolling windows, on top of InvalidateRect, ValidateRect and UpdateWindow.
#include <vector>

#include "../include/winlayer/WindowTable.h"
#include "GdiInternal.h"

namespace {

// Returns a copy of the child list made under the table lock. Callers then loop without the lock,
// and window calls made in the loop cannot disturb the list. An unknown window gives an empty
// list.
std::vector<HWND> ChildrenOf(HWND window) {
  auto object = winlayer::FindWindowObject(window);
  if (!object) return {};
  std::lock_guard<std::recursive_mutex> lock(winlayer::WindowTableMutex());
  return object->children;
}

// The rectangle a region or rectangle argument stands for (null: the whole client area).
bool Area(HWND window, const RECT* rect, HRGN region, RECT& area) {
  if (rect) {
    area = *rect;
    return true;
  }
  // An empty region still counts as an area, of zero size; only ERROR gives false, which callers
  // turn into a null rectangle.
  if (region) return GetRgnBox(region, &area) != ERROR;
  return false;
}

void Invalidate(HWND window, const RECT* area, bool erase, bool children) {
  InvalidateRect(window, area, erase);
  if (!children) return;
  for (HWND child : ChildrenOf(window)) {
    RECT inChild{};
    RECT* part = nullptr;
    if (area) {
      // The area in the child's client coordinates; children outside it are left alone.
      RECT bounds{};
      GetWindowRect(child, &bounds);
      POINT origin{bounds.left, bounds.top};
      ScreenToClient(window, &origin);
      RECT childRect{origin.x, origin.y, origin.x + bounds.right - bounds.left, origin.y + bounds.bottom - bounds.top};
      if (!IntersectRect(&inChild, area, &childRect)) continue;
      // For a child at (30,20) to (80,60) in the parent and an area of (0,0) to (50,50), the
      // overlap (30,20)-(50,50) becomes (0,0)-(20,30) here.
      OffsetRect(&inChild, -origin.x, -origin.y);
      part = &inChild;
    }
    Invalidate(child, part, erase, true);
  }
}

// Paints the window, then its children, wherever an update is pending.
void UpdateNow(HWND window, bool children) {
  UpdateWindow(window);
  if (!children) return;
  std::vector<HWND> list = ChildrenOf(window);
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    // Painting one child runs program code that may destroy its siblings, so each handle from the
    // copied list is tested again before use.
    if (IsWindow(*it) && IsWindowVisible(*it)) UpdateNow(*it, true);
  }
}

void Validate(HWND window, bool children) {
  ValidateRect(window, nullptr);
  if (!children) return;
  for (HWND child : ChildrenOf(window)) Validate(child, true);
}

}  // namespace

// Invalidation and validation come before the update, so the painting sees their result. A null
// window is accepted and does nothing.
BOOL RedrawWindow(HWND window, const RECT* update, HRGN region, UINT flags) {
  if (!window) return TRUE;
  if (!IsWindow(window)) return FALSE;
  RECT area{};
  bool partial = Area(window, update, region, area);
  // Invalidating and validating reach children only on request, whereas the update below reaches
  // them unless RDW_NOCHILDREN is given.
  bool children = (flags & RDW_ALLCHILDREN) && !(flags & RDW_NOCHILDREN);
  if (flags & RDW_INVALIDATE) Invalidate(window, partial ? &area : nullptr, (flags & RDW_ERASE) != 0, children);
  if (flags & RDW_VALIDATE) Validate(window, children);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) UpdateNow(window, !(flags & RDW_NOCHILDREN));
  return TRUE;
}

BOOL InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  RECT area{};
  return InvalidateRect(window, region && Area(window, nullptr, region, area) ? &area : nullptr, erase);
}

BOOL ValidateRgn(HWND window, HRGN) { return ValidateRect(window, nullptr); }

int ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update,
                   LPRECT updateRect, UINT flags) {
  if (!IsWindow(window)) return ERROR;
  RECT client{};
  GetClientRect(window, &client);
  RECT source = scroll ? *scroll : client;
  // Move what is shown, so that the window looks right before it has repainted.
  HDC dc = GetDC(window);
  if (clip) IntersectClipRect(dc, clip->left, clip->top, clip->right, clip->bottom);
  // Pixels moved out of the source area are cut off. With a source 100 high and dy of -20, rows 20
  // to 99 land on 0 to 79, and rows 80 to 99 keep their old pixels until repainted.
  IntersectClipRect(dc, source.left, source.top, source.right, source.bottom);
  BitBlt(dc, source.left + dx, source.top + dy, source.right - source.left, source.bottom - source.top, dc,
         source.left, source.top, SRCCOPY);
  ReleaseDC(window, dc);
  if (flags & SW_SCROLLCHILDREN) {
    for (HWND child : ChildrenOf(window)) {
      RECT bounds{};
      GetWindowRect(child, &bounds);
      POINT origin{bounds.left, bounds.top};
      ScreenToClient(window, &origin);
      // SetWindowPos takes a child's position in the parent's client coordinates, hence the
      // conversion from screen coordinates above.
      SetWindowPos(child, nullptr, origin.x + dx, origin.y + dy, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // The part that scrolled into view needs painting; the whole scrolled area is repainted.
  if (updateRect) *updateRect = source;
  if (update) SetRectRgn(update, source.left, source.top, source.right, source.bottom);
  if (flags & SW_INVALIDATE) InvalidateRect(window, &source, (flags & SW_ERASE) != 0);
  return SIMPLEREGION;
}

BOOL ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // Children move along only when the whole client area scrolls; with a given rectangle they stay
  // where they are.
  UINT flags = SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN);
  return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr, flags) != ERROR;
}
