// Window scroll bars: range, page and position per bar, the bars' share of the window, their
// painting, and the wheel setting of SystemParametersInfo.
#include <algorithm>
#include <atomic>

#include "../ScrollBarState.h"
#include "WinGdi.h"
#include "winlayer/Hooks.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace {

// Stores range, page and position for a window's two standard scroll bars, decides whether they
// show, and draws them. The public functions find the shared per-window state through BarsOf;
// SetScrollPos and SetScrollRange go through SetScrollInfo, which clamps the values and then calls
// SetVisible. A visibility change updates the window style and sends WM_SIZE, so the window
// procedure can re-enter these functions. PaintScrollBars and ScrollBarInsets read the same state.
// The wheel line count here is one value for the whole process, not per window.
std::atomic<UINT> g_wheelLines{3};

// Returns null for an unknown window, or when no state exists and create is false, so plain reads
// allocate nothing. The lock makes lookup and creation one step, so two threads cannot install
// different states. The returned shared_ptr keeps the state alive after the lock is released.
std::shared_ptr<ScrollBarsState> BarsOf(HWND window, bool create) {
  auto object = FindWindowObject(window);
  if (!object) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(WindowTableMutex());
  auto& slot = object->slots[static_cast<int>(WindowSlot::Scroll)];
  if (!slot && create) slot = std::make_shared<ScrollBarsState>();
  return std::static_pointer_cast<ScrollBarsState>(slot);
}

// A bar is needed when the page does not cover the whole range. For 0..99 the span is 100: page 99
// needs a bar, page 100 does not. Page 0 means no page size is set, so the range alone decides.
bool IsNeeded(const SCROLLINFO& info) {
  int span = info.nMax - info.nMin + 1;
  return info.nMax > info.nMin && (info.nPage == 0 || static_cast<int>(info.nPage) < span);
}

// The last position at which the page still ends at nMax: 0..99 with page 10 gives 90, and with
// page 0 gives 99. A stored page can exceed a range that was shrunk later, so the result is held
// at nMin or above, as std::clamp in ClampPosition requires.
int MaxPosition(const SCROLLINFO& info) {
  int page = info.nPage > 0 ? static_cast<int>(info.nPage) - 1 : 0;
  return std::max(info.nMin, info.nMax - page);
}

void ClampPosition(SCROLLINFO& info) { info.nPos = std::clamp(info.nPos, info.nMin, MaxPosition(info)); }

DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Shows or hides one bar; the client area changes, so the window hears of its new size.
void SetVisible(HWND window, int bar, bool visible) {
  auto state = BarsOf(window, true);
  if (!state || state->bars[bar].visible == visible) return;
  // Stored before WM_SIZE is sent: a size handler that asks for the same visibility again then
  // stops at the check above instead of recursing.
  state->bars[bar].visible = visible;
  LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
  style = visible ? (style | StyleBit(bar)) : (style & ~static_cast<LONG_PTR>(StyleBit(bar)));
  SetWindowLongPtrA(window, GWL_STYLE, style);
  // Read after the style change, so that WM_SIZE carries the client size that goes with the new
  // bar state.
  RECT client{};
  GetClientRect(window, &client);
  SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
  InvalidateRect(window, nullptr, TRUE);
}

void DrawArrow(HDC hdc, const RECT& box, int direction, bool enabled) {
  // direction: 0 left, 1 right, 2 up, 3 down.
  HPEN pen = CreatePen(PS_SOLID, 1, enabled ? RGB(0, 0, 0) : RGB(160, 160, 160));
  HGDIOBJ old = SelectObject(hdc, pen);
  int cx = (box.left + box.right) / 2;
  int cy = (box.top + box.bottom) / 2;
  // Four lines of 1, 3, 5 and 7 pixels build a triangle from its tip. LineTo leaves out its end
  // point, hence the extra 1.
  for (int i = 0; i < 4; ++i) {
    switch (direction) {
      case 0: MoveToEx(hdc, cx - 2 + i, cy - i, nullptr); LineTo(hdc, cx - 2 + i, cy + i + 1); break;
      case 1: MoveToEx(hdc, cx + 1 - i, cy - i, nullptr); LineTo(hdc, cx + 1 - i, cy + i + 1); break;
      case 2: MoveToEx(hdc, cx - i, cy - 2 + i, nullptr); LineTo(hdc, cx + i + 1, cy - 2 + i); break;
      default: MoveToEx(hdc, cx - i, cy + 1 - i, nullptr); LineTo(hdc, cx + i + 1, cy + 1 - i); break;
    }
  }
  // The pen must be out of the DC before it is deleted.
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void DrawButtonBox(HDC hdc, RECT box) {
  FillRect(hdc, &box, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(hdc, &box, EDGE_RAISED, BF_RECT);
}

// Draws square end buttons as long as the bar is thick, then the thumb on the track between them.
// A disabled or unneeded bar gets grey arrows and no thumb.
void PaintBar(HDC hdc, const WindowScrollBar& bar, RECT area, bool horizontal) {
  FillRect(hdc, &area, GetSysColorBrush(COLOR_SCROLLBAR));
  int thickness = horizontal ? area.bottom - area.top : area.right - area.left;
  RECT first = area, second = area;
  if (horizontal) {
    first.right = area.left + thickness;
    second.left = area.right - thickness;
  } else {
    first.bottom = area.top + thickness;
    second.top = area.bottom - thickness;
  }
  bool enabled = bar.enabled && IsNeeded(bar.info);
  DrawButtonBox(hdc, first);
  DrawButtonBox(hdc, second);
  DrawArrow(hdc, first, horizontal ? 0 : 2, enabled);
  DrawArrow(hdc, second, horizontal ? 1 : 3, enabled);
  if (!enabled) return;
  int track = (horizontal ? area.right - area.left : area.bottom - area.top) - 2 * thickness;
  int span = bar.info.nMax - bar.info.nMin + 1;
  // The thumb is at least 8 pixels long, so a track of that length or less leaves it no room to
  // move.
  if (track <= 8 || span <= 0) return;
  int page = bar.info.nPage > 0 ? static_cast<int>(bar.info.nPage) : 1;
  // For a 200 pixel bar 16 thick, the track is 168. With range 0..99 and page 10 the thumb is 16
  // pixels, leaving 152 to move in. Position 45 of the 90 possible gives offset 76, and position
  // 90 gives 152, so the thumb meets the second button exactly.
  int thumb = std::max(8, static_cast<int>(static_cast<long long>(track) * page / span));
  int room = track - thumb;
  int range = span - page;
  int offset = range > 0 ? static_cast<int>(static_cast<long long>(room) * (bar.info.nPos - bar.info.nMin) / range) : 0;
  RECT box = area;
  if (horizontal) {
    box.left = area.left + thickness + offset;
    box.right = box.left + thumb;
  } else {
    box.top = area.top + thickness + offset;
    box.bottom = box.top + thumb;
  }
  DrawButtonBox(hdc, box);
}

}  // namespace

// Gives the space the bars take from the client area: the vertical bar costs width, the horizontal
// one height. It takes the slot itself, so no window lookup happens here, and an empty slot costs
// nothing.
SIZE ScrollBarInsets(const std::shared_ptr<void>& slot) {
  SIZE insets{0, 0};
  auto state = std::static_pointer_cast<ScrollBarsState>(slot);
  if (!state) return insets;
  if (state->bars[SB_VERT].visible) insets.cx = GetSystemMetrics(SM_CXVSCROLL);
  if (state->bars[SB_HORZ].visible) insets.cy = GetSystemMetrics(SM_CYHSCROLL);
  return insets;
}

void PaintScrollBars(HWND window) {
  auto state = BarsOf(window, false);
  if (!state || (!state->bars[SB_HORZ].visible && !state->bars[SB_VERT].visible)) return;
  RECT client{}, outer{};
  GetClientRect(window, &client);
  GetWindowRect(window, &outer);
  int width = outer.right - outer.left;
  int height = outer.bottom - outer.top;
  // The bars lie outside the client area, where a client DC would clip them, so a window DC is
  // used.
  HDC hdc = GetWindowDC(window);
  if (!hdc) return;
  if (state->bars[SB_VERT].visible) PaintBar(hdc, state->bars[SB_VERT], RECT{client.right, 0, width, client.bottom}, false);
  if (state->bars[SB_HORZ].visible) PaintBar(hdc, state->bars[SB_HORZ], RECT{0, client.bottom, client.right, height}, true);
  // With both bars showing, neither covers the square where they meet, so it is filled separately.
  if (state->bars[SB_VERT].visible && state->bars[SB_HORZ].visible) {
    RECT corner{client.right, client.bottom, width, height};
    FillRect(hdc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
  ReleaseDC(window, hdc);
}

// Passes a bar action to the window as WM_HSCROLL or WM_VSCROLL. It leaves nPos alone; the
// window's handler chooses the new position and sets it.
void ClickScrollBar(HWND window, int bar, int code, int trackPos) {
  if (bar != SB_HORZ && bar != SB_VERT) return;
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    // The message holds only 16 bits of the position, so 70000 would arrive as 4464. A handler can
    // read the full value through GetScrollInfo with SIF_TRACKPOS.
    if (auto state = BarsOf(window, true)) state->bars[bar].info.nTrackPos = trackPos;
  }
  WPARAM wParam = MAKEWPARAM(code, (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) ? trackPos : 0);
  SendMessageA(window, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, wParam, 0);
}

}  // namespace winlayer

// Applies the masked fields in the order range, page, position, because the later ones are limited
// by the earlier ones. Returns the position after clamping, or 0 for bad arguments or an unknown
// window.
int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  auto state = winlayer::BarsOf(window, true);
  if (!state) return 0;
  winlayer::WindowScrollBar& target = state->bars[bar];
  if (info->fMask & SIF_RANGE) {
    target.info.nMin = info->nMin;
    // A maximum below the minimum collapses to an empty range, which keeps nMin <= nMax for the
    // clamping.
    target.info.nMax = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) {
    int span = target.info.nMax - target.info.nMin + 1;
    // The page is capped at the span: 150 on a range of 0..99 is stored as 100.
    target.info.nPage = std::min<UINT>(info->nPage, static_cast<UINT>(std::max(span, 0)));
  }
  if (info->fMask & SIF_POS) target.info.nPos = info->nPos;
  // Runs even without SIF_POS, since a new range or page can leave the old position out of bounds.
  winlayer::ClampPosition(target.info);
  // Taken before SetVisible, whose WM_SIZE may lead the window to change the position again.
  int position = target.info.nPos;
  bool needed = winlayer::IsNeeded(target.info);
  bool keep = (info->fMask & SIF_DISABLENOSCROLL) != 0;
  target.enabled = needed;
  // With SIF_DISABLENOSCROLL an unneeded bar stays visible but disabled; otherwise it is hidden.
  winlayer::SetVisible(window, bar, needed || keep);
  if (redraw) InvalidateRect(window, nullptr, FALSE);
  return position;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (!info || (bar != SB_HORZ && bar != SB_VERT) || !IsWindow(window)) return FALSE;
  auto state = winlayer::BarsOf(window, false);
  // A window whose bars were never set reads as zeros, without creating state for it.
  SCROLLINFO current = state ? state->bars[bar].info : SCROLLINFO{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  if (info->fMask & SIF_RANGE) {
    info->nMin = current.nMin;
    info->nMax = current.nMax;
  }
  if (info->fMask & SIF_PAGE) info->nPage = current.nPage;
  if (info->fMask & SIF_POS) info->nPos = current.nPos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = current.nTrackPos;
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  int previous = GetScrollPos(window, bar);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, pos, 0};
  auto state = winlayer::BarsOf(window, false);
  // SetScrollInfo rechecks visibility on every call. This flag stops a mere position change from
  // hiding a bar that is showing but not needed.
  if (state && (bar == SB_HORZ || bar == SB_VERT) && state->bars[bar].visible) info.fMask |= SIF_DISABLENOSCROLL;
  SetScrollInfo(window, bar, &info, redraw);
  return previous;
}

int GetScrollPos(HWND window, int bar) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int minPos, int maxPos, BOOL redraw) {
  // The page is left out of the mask and so survives. An empty range such as 0..0 hides the bar.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, minPos, maxPos, 0, 0, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return IsWindow(window);
}

BOOL GetScrollRange(HWND window, int bar, int* minPos, int* maxPos) {
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(window, bar, &info)) return FALSE;
  if (minPos) *minPos = info.nMin;
  if (maxPos) *maxPos = info.nMax;
  return TRUE;
}

// Changes visibility only; range, page and position stay stored for when the bar returns.
BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  if (!IsWindow(window)) return FALSE;
  if (bar == SB_HORZ || bar == SB_BOTH) winlayer::SetVisible(window, SB_HORZ, show != FALSE);
  if (bar == SB_VERT || bar == SB_BOTH) winlayer::SetVisible(window, SB_VERT, show != FALSE);
  return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  auto state = winlayer::BarsOf(window, true);
  if (!state) return FALSE;
  // Enabling is per bar, not per arrow: any value but ESB_ENABLE_BOTH disables the whole bar. The
  // next successful SetScrollInfo call recomputes this flag from the range and page.
  bool enable = arrows == ESB_ENABLE_BOTH;
  if (bar == SB_HORZ || bar == SB_BOTH) state->bars[SB_HORZ].enabled = enable;
  if (bar == SB_VERT || bar == SB_BOTH) state->bars[SB_VERT].enabled = enable;
  InvalidateRect(window, nullptr, FALSE);
  return TRUE;
}

// Handles the wheel setting and the work area, which is the full screen here; other actions return
// FALSE.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT) {
  switch (action) {
    case SPI_GETWHEELSCROLLLINES:
      if (!pvParam) return FALSE;
      *static_cast<UINT*>(pvParam) = winlayer::g_wheelLines.load();
      return TRUE;
    case SPI_SETWHEELSCROLLLINES: winlayer::g_wheelLines = uiParam; return TRUE;
    case SPI_GETWORKAREA:
      if (!pvParam) return FALSE;
      *static_cast<RECT*>(pvParam) = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      return TRUE;
    default: return FALSE;
  }
}
