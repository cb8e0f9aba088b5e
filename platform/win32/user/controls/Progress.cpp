// The progress bar class (msctls_progress32): a range, a position and a step.
#include <algorithm>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

// Keeps a progress bar's range, position, step and colours per window and turns PBM_ messages into
// changes of that state. ProgressProc creates the state on WM_NCCREATE and looks it up for later
// messages. Position changes go through SetPos, which clamps and invalidates; PaintProgress later
// draws from the stored values, so setters never draw directly.
struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF barColor = 0xFF000000u;  // the default colour
  COLORREF backColor = 0xFF000000u;
};

LRESULT SetPos(HWND window, ProgressState& s, int pos) {
  int old = s.pos;
  // The limits may arrive reversed, and std::clamp needs low <= high, hence the min and max.
  s.pos = std::clamp(pos, std::min(s.low, s.high), std::max(s.low, s.high));
  if (s.pos != old) InvalidateRect(window, nullptr, FALSE);
  return old;
}

LRESULT SetRange(HWND window, ProgressState& s, int low, int high) {
  LRESULT old = MAKELONG(s.low, s.high);
  s.low = low;
  s.high = high;
  // Clamps the old position into the new range: position 80 becomes 50 when the range shrinks to
  // 0..50.
  SetPos(window, s, s.pos);
  InvalidateRect(window, nullptr, TRUE);
  return old;
}

void PaintProgress(HWND window, const ProgressState& s, HDC hdc) {
  RECT r;
  GetClientRect(window, &r);
  DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  bool defaultBack = s.backColor == 0xFF000000u;
  // System brushes are shared and must not be deleted; only a brush created here is freed after
  // use.
  HBRUSH back = defaultBack ? GetSysColorBrush(COLOR_3DFACE) : CreateSolidBrush(s.backColor);
  FillRect(hdc, &r, back);
  if (!defaultBack) DeleteObject(back);
  int range = s.high - s.low;
  // An empty or reversed range draws no bar, which also keeps the division below away from zero.
  if (range <= 0 || s.pos <= s.low) return;
  bool vertical = (StyleOf(window) & PBS_VERTICAL) != 0;
  long long span = vertical ? r.bottom - r.top : r.right - r.left;
  // The 64-bit span keeps the product from overflowing. With 200 pixels, range 0..100 and position
  // 30, 60 pixels are filled.
  int filled = static_cast<int>(span * (s.pos - s.low) / range);
  RECT bar = vertical ? RECT{r.left, r.bottom - filled, r.right, r.bottom} : RECT{r.left, r.top, r.left + filled, r.bottom};
  bool defaultBar = s.barColor == 0xFF000000u;
  HBRUSH brush = defaultBar ? GetSysColorBrush(COLOR_HIGHLIGHT) : CreateSolidBrush(s.barColor);
  FillRect(hdc, &bar, brush);
  if (!defaultBar) DeleteObject(brush);
}

}  // namespace

LRESULT CALLBACK ProgressProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CreateState<ProgressState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  auto s = StateOf<ProgressState>(window);
  // Messages such as WM_GETMINMAXINFO can arrive before WM_NCCREATE, when no state exists yet.
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    // The short casts keep the sign, so a packed 0xFFF6 is read as -10.
    case PBM_SETRANGE: return SetRange(window, *s, static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    case PBM_SETRANGE32: return SetRange(window, *s, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
      if (lParam) *reinterpret_cast<PBRANGE*>(lParam) = PBRANGE{s->low, s->high};
      return wParam ? s->low : s->high;
    }
    case PBM_SETPOS: return SetPos(window, *s, static_cast<int>(wParam));
    case PBM_GETPOS: return s->pos;
    case PBM_DELTAPOS: return SetPos(window, *s, s->pos + static_cast<int>(wParam));
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Stepping past the end wraps to the start, as on the original platform.
      int old = s->pos;
      int next = s->pos + s->step;
      // The overshoot carries over: in 0..100, 95 plus 10 gives 5, and 5 minus 10 gives 95.
      // Landing exactly on 100 stays there. SetPos clamps what is still outside when the step
      // exceeds the range.
      if (next > s->high) next = s->low + (next - s->high);
      if (next < s->low) next = s->high - (s->low - next);
      SetPos(window, *s, next);
      return old;
    }
    case PBM_SETBARCOLOR: {
      COLORREF old = s->barColor;
      s->barColor = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, FALSE);
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = s->backColor;
      s->backColor = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return old;
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { PaintProgress(window, *s, hdc); });
    case WM_ERASEBKGND:
      // Reports the background as erased, since PaintProgress fills it itself; this avoids
      // flicker.
      return 1;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
