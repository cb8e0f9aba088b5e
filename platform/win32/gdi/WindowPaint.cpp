// The window side of GDI: each top-level window owns an image surface of its size; window DCs
// draw into their window's part of it, clipped to the window, its ancestors and, where the styles
// ask, away from children and siblings. BeginPaint narrows that to the update rectangle.
#include <algorithm>

#include "../include/winlayer/Display.h"
#include "../include/winlayer/Painting.h"
#include "../include/winlayer/WindowTable.h"
#include "GdiInternal.h"
#include "WinScrollBars.h"

using namespace winlayer;
using namespace winlayer::gdi;

namespace {

HWND TopLevelOf(HWND window) {
  for (int depth = 0; window && depth < 256; ++depth) {
    auto object = FindWindowObject(window);
    if (!object) return nullptr;
    if (!(object->style & WS_CHILD) || !object->parent) return window;
    window = object->parent;
  }
  return nullptr;
}

std::shared_ptr<WindowSurfaceState> SurfaceOf(HWND top) {
  RECT bounds{};
  if (!GetWindowRect(top, &bounds)) return nullptr;
  int width = std::max<int>(1, bounds.right - bounds.left);
  int height = std::max<int>(1, bounds.bottom - bounds.top);
  auto state = WindowSlotAs<WindowSurfaceState>(top, WindowSlot::Paint);
  if (!state) {
    state = std::make_shared<WindowSurfaceState>();
    SetWindowSlot(top, WindowSlot::Paint, state);
  }
  std::lock_guard<std::mutex> guard(state->lock);
  if (state->surface && state->width == width && state->height == height) return state;
  // A resized window keeps what it showed in the part that remains.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  SetSourceColor(cr, GetSysColor(COLOR_WINDOW));
  cairo_paint(cr);
  if (state->surface) {
    cairo_set_source_surface(cr, state->surface, 0, 0);
    cairo_paint(cr);
    cairo_surface_destroy(state->surface);
  }
  cairo_destroy(cr);
  state->surface = surface;
  state->width = width;
  state->height = height;
  return state;
}

struct WindowFacts {
  HWND parent = nullptr;
  DWORD style = 0;
  std::vector<HWND> children;
};

WindowFacts FactsOf(HWND window) {
  WindowFacts facts;
  auto object = FindWindowObject(window);
  if (!object) return facts;
  std::lock_guard<std::recursive_mutex> lock(WindowTableMutex());
  facts.parent = (object->style & WS_CHILD) ? object->parent : nullptr;
  facts.style = object->style;
  facts.children = object->children;
  return facts;
}

// The window's rectangle in its top-level window's surface.
RECT SurfaceRect(HWND window, POINT topOrigin) {
  RECT r{};
  GetWindowRect(window, &r);
  OffsetRect(&r, -topOrigin.x, -topOrigin.y);
  return r;
}

void SubtractVisible(Region& region, HWND window, POINT topOrigin) {
  if (!(FactsOf(window).style & WS_VISIBLE)) return;
  Region cut(SurfaceRect(window, topOrigin));
  cairo_region_subtract(region.get(), cut.get());
}

// A window's client area in its top-level window's surface: where its children may draw.
RECT SurfaceClientRect(HWND window, POINT topOrigin) {
  RECT r{};
  GetClientRect(window, &r);
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  OffsetRect(&r, origin.x - topOrigin.x, origin.y - topOrigin.y);
  return r;
}

Region VisibleRegion(HWND window, POINT topOrigin) {
  WindowFacts facts = FactsOf(window);
  // A hidden child, or a child of a hidden child, shows nothing. (A hidden top-level window still
  // draws into its own surface, which is only on the screen once it is shown.)
  for (HWND w = window; w;) {
    WindowFacts f = w == window ? facts : FactsOf(w);
    if (!f.parent) break;
    if (!(f.style & WS_VISIBLE)) return Region(RECT{0, 0, 0, 0});
    w = f.parent;
  }
  Region visible(SurfaceRect(window, topOrigin));
  if (facts.style & WS_CLIPCHILDREN) {
    for (HWND child : facts.children) SubtractVisible(visible, child, topOrigin);
  }
  HWND current = window;
  DWORD style = facts.style;
  for (HWND parent = facts.parent; parent; parent = FactsOf(parent).parent) {
    Region inside(SurfaceClientRect(parent, topOrigin));
    cairo_region_intersect(visible.get(), inside.get());
    if (style & WS_CLIPSIBLINGS) {
      // Siblings earlier in the list lie above.
      for (HWND sibling : FactsOf(parent).children) {
        if (sibling == current) break;
        SubtractVisible(visible, sibling, topOrigin);
      }
    }
    current = parent;
    style = FactsOf(parent).style;
  }
  return visible;
}

HDC WindowDc(HWND window) {
  HWND top = TopLevelOf(window);
  if (!top) return nullptr;
  auto surface = SurfaceOf(top);
  if (!surface) return nullptr;
  RECT topRect{};
  GetWindowRect(top, &topRect);
  POINT topOrigin{topRect.left, topRect.top};
  POINT client{0, 0};
  ClientToScreen(window, &client);
  auto dc = std::make_shared<DeviceContext>();
  dc->type = DeviceContext::Type::Window;
  dc->window = window;
  dc->windowSurface = surface;
  dc->origin = {client.x - topOrigin.x, client.y - topOrigin.y};
  dc->visible = VisibleRegion(window, topOrigin);
  InitDefaultObjects(dc->state);
  return RegisterDc(dc);
}

HDC ScreenDc() {
  auto dc = std::make_shared<DeviceContext>();
  dc->type = DeviceContext::Type::Info;
  dc->scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  InitDefaultObjects(dc->state);
  return RegisterDc(dc);
}

// A window whose DC does not clip its children paints over every visible descendant under the
// area (client coordinates): they are invalidated, to be painted after it, even those it had
// painted already (as UpdateWindow or RDW_UPDATENOW on a child does before its parent's turn).
// A child that clips its own children leaves them covered by the painting above: they go too.
void InvalidateOverdrawn(HWND window, const RECT& area) {
  for (HWND child : FactsOf(window).children) {
    WindowFacts facts = FactsOf(child);
    if (!(facts.style & WS_VISIBLE) || !(facts.style & WS_CHILD)) continue;
    RECT placed{};
    GetWindowRect(child, &placed);
    POINT origin{placed.left, placed.top};
    ScreenToClient(window, &origin);
    OffsetRect(&placed, origin.x - placed.left, origin.y - placed.top);
    RECT overlap{};
    if (!IntersectRect(&overlap, &area, &placed)) continue;
    OffsetRect(&overlap, -placed.left, -placed.top);
    InvalidateRect(child, &overlap, TRUE);
    if (facts.style & WS_CLIPCHILDREN) InvalidateOverdrawn(child, overlap);
  }
}

}  // namespace

int GetDeviceCaps(HDC hdc, int index) {
  if (!FindDc(hdc)) return 0;
  int width = GetSystemMetrics(SM_CXSCREEN);
  int height = GetSystemMetrics(SM_CYSCREEN);
  switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case HORZRES: return width;
    case VERTRES: return height;
    case HORZSIZE: return width * 254 / 960;  // millimetres at 96 pixels per inch
    case VERTSIZE: return height * 254 / 960;
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case RASTERCAPS: return RC_BITBLT | RC_STRETCHBLT;
    default: return 0;
  }
}

HDC GetDC(HWND window) {
  if (!window) return ScreenDc();
  return IsWindow(window) ? WindowDc(window) : nullptr;
}

// Windows have no frame of their own here, so the window DC starts at the client origin.
HDC GetWindowDC(HWND window) { return GetDC(window); }

int ReleaseDC(HWND window, HDC hdc) {
  auto dc = FindDc(hdc);
  if (!dc || dc->type == DeviceContext::Type::Memory) return 0;
  HWND drawn = dc->type == DeviceContext::Type::Window ? dc->window : nullptr;
  UnregisterDc(hdc);
  // What was drawn reaches the screen; nothing is painted again for it.
  if (drawn) {
    DisplayBackend* display = CurrentDisplay();
    if (display && display->IsDisplayThread()) {
      if (HWND top = TopLevelOf(drawn)) display->SurfaceChanged(top);
    }
  }
  return 1;
}

HWND WindowFromDC(HDC hdc) {
  auto dc = FindDc(hdc);
  return dc ? dc->window : nullptr;
}

HDC BeginPaint(HWND window, LPPAINTSTRUCT paint) {
  auto object = FindWindowObject(window);
  if (!object || !paint) return nullptr;
  RECT update{};
  bool erase = false;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowTableMutex());
    if (object->updatePending) update = object->updateRect;
    erase = object->eraseBackground;
  }
  ValidateRect(window, nullptr);
  if (!(FactsOf(window).style & WS_CLIPCHILDREN) && !IsRectEmpty(&update)) InvalidateOverdrawn(window, update);
  HDC hdc = GetDC(window);
  auto dc = FindDc(hdc);
  if (!dc) return nullptr;
  dc->paintDc = true;
  RECT area = update;
  OffsetRect(&area, dc->origin.x, dc->origin.y);
  Region updateRegion(area);
  cairo_region_intersect(dc->visible.get(), updateRegion.get());
  bool erased = false;
  if (erase) erased = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) != 0;
  *paint = PAINTSTRUCT{};
  paint->hdc = hdc;
  paint->fErase = erase && !erased;
  paint->rcPaint = update;
  return hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT* paint) {
  if (!paint) return FALSE;
  ReleaseDC(window, paint->hdc);
  return TRUE;
}

namespace winlayer {

LRESULT DefaultEraseBackground(HWND window, HDC hdc) {
  char name[256] = {};
  WNDCLASSA info{};
  if (!GetClassNameA(window, name, sizeof name) || !GetClassInfoA(nullptr, name, &info)) return 0;
  if (!info.hbrBackground) return 0;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(hdc, &client, info.hbrBackground);
  return 1;
}

HBRUSH DefaultCtlColor(HDC hdc, UINT message) {
  SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
  switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
      SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
      return GetSysColorBrush(COLOR_WINDOW);
    case WM_CTLCOLORSCROLLBAR:
      SetBkColor(hdc, GetSysColor(COLOR_WINDOW));
      return GetSysColorBrush(COLOR_SCROLLBAR);
    default:
      SetBkColor(hdc, GetSysColor(COLOR_3DFACE));
      return GetSysColorBrush(COLOR_3DFACE);
  }
}

void DefaultPaint(HWND window) {
  PAINTSTRUCT paint;
  if (BeginPaint(window, &paint)) EndPaint(window, &paint);
}

bool PaintWindowNow(HWND window) {
  auto object = FindWindowObject(window);
  if (!object) return false;
  InvalidateRect(window, nullptr, TRUE);
  SendMessageA(window, WM_PAINT, 0, 0);
  bool stillPending = false;
  {
    std::lock_guard<std::recursive_mutex> lock(WindowTableMutex());
    stillPending = object->updatePending;
  }
  // A handler that never validates must not be asked again by the queue.
  if (stillPending) ValidateRect(window, nullptr);
  std::vector<HWND> children = FactsOf(window).children;
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (IsWindow(*it) && (FactsOf(*it).style & WS_VISIBLE)) PaintWindowNow(*it);
  }
  // The window's own scroll bars lie beside its client area, above its children.
  PaintScrollBars(window);
  return true;
}

cairo_surface_t* WindowSurface(HWND topLevel) {
  if (TopLevelOf(topLevel) != topLevel) return nullptr;
  auto state = SurfaceOf(topLevel);
  if (!state) return nullptr;
  std::lock_guard<std::mutex> guard(state->lock);
  return cairo_surface_reference(state->surface);
}

bool WindowToPng(HWND window, const std::string& path) {
  if (!PaintWindowNow(window)) return false;
  HWND top = TopLevelOf(window);
  cairo_surface_t* surface = top ? WindowSurface(top) : nullptr;
  if (!surface) return false;
  RECT topRect{};
  GetWindowRect(top, &topRect);
  RECT area = SurfaceRect(window, {topRect.left, topRect.top});
  int width = area.right - area.left;
  int height = area.bottom - area.top;
  bool written = false;
  if (width > 0 && height > 0) {
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(image);
    cairo_set_source_surface(cr, surface, -area.left, -area.top);
    cairo_paint(cr);
    cairo_destroy(cr);
    written = cairo_surface_write_to_png(image, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(image);
  }
  cairo_surface_destroy(surface);
  return written;
}

}  // namespace winlayer
