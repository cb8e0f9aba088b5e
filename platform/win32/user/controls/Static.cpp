// The Static class: text labels, pictures and frames. Only SS_NOTIFY statics take the mouse.
#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

struct StaticState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

bool Notifies(HWND window) { return (StyleOf(window) & SS_NOTIFY) != 0; }

LRESULT SetImage(HWND window, StaticState& s, UINT type, HANDLE image) {
  HANDLE old = s.image;
  s.image = image;
  s.imageType = type;
  InvalidateRect(window, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

}  // namespace

LRESULT CALLBACK StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    CreateState<StaticState>(window);
    return DefWindowProcA(window, message, wParam, lParam);
  }
  auto s = StateOf<StaticState>(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_NCHITTEST: return Notifies(window) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONDOWN:
      if (Notifies(window)) NotifyParent(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if (Notifies(window)) NotifyParent(window, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if (Notifies(window)) NotifyParent(window, wParam ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case STM_SETIMAGE: return SetImage(window, *s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    case STM_GETIMAGE: return s->imageType == wParam ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETICON: return SetImage(window, *s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON: return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
