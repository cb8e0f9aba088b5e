// The Static class: text labels, pictures and frames. Only SS_NOTIFY statics take the mouse.
#include <string>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

// Keeps an image handle per window and draws a static control as text, a picture, a plain
// rectangle or an etched line. StaticProc creates the state at WM_NCCREATE and looks it up for
// later messages; without it, messages go to the default procedure. The label itself is not in the
// state: TextOf asks DefWindowProcA for it at paint time. Changes to text, image or enabled state
// invalidate the window, and PaintStatic then picks the drawing path from the style bits.
struct StaticState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_BITMAP;
};

bool Notifies(HWND window) { return (StyleOf(window) & SS_NOTIFY) != 0; }

// Swaps the handle and gives the old one back to the sender. Nothing here destroys either image,
// so ownership stays outside the control.
LRESULT SetImage(HWND window, StaticState& s, UINT type, HANDLE image) {
  HANDLE old = s.image;
  s.image = image;
  s.imageType = type;
  InvalidateRect(window, nullptr, TRUE);
  return reinterpret_cast<LRESULT>(old);
}

std::string TextOf(HWND window) {
  char text[1024] = {0};
  // The zeroed buffer limits a label to 1023 characters and leaves an empty string if nothing is
  // copied.
  DefWindowProcA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return text;
}

void PaintText(HWND window, HDC hdc, RECT r, DWORD style) {
  std::string text = TextOf(window);
  if (text.empty()) return;
  // The low style bits hold one type number, not separate flags, so they are masked off and
  // compared with ==.
  UINT type = style & SS_TYPEMASK;
  UINT format = type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT;
  format |= (type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP) ? DT_SINGLELINE : DT_WORDBREAK;
  // DrawText honours DT_VCENTER only together with DT_SINGLELINE, so word breaking has to be
  // dropped here.
  if (style & SS_CENTERIMAGE) format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_ENDELLIPSIS) format |= DT_END_ELLIPSIS;
  if (!IsWindowEnabled(window)) SetTextColor(hdc, GetSysColor(COLOR_GRAYTEXT));
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  DrawTextA(hdc, text.c_str(), static_cast<int>(text.size()), &r, format);
  SelectObject(hdc, oldFont);
}

// SS_CENTERIMAGE is tested first, so it covers icons and bitmaps alike; otherwise the image sits
// at the top left corner of r.
void PaintImage(HDC hdc, RECT r, const StaticState& s, DWORD style) {
  if (!s.image) return;
  if (style & SS_CENTERIMAGE) {
    DrawImageCentred(hdc, s.image, s.imageType, r);
  } else if (s.imageType == IMAGE_ICON) {
    DrawIcon(hdc, r.left, r.top, static_cast<HICON>(s.image));
  } else {
    DrawBitmapAt(hdc, static_cast<HBITMAP>(s.image), r.left, r.top);
  }
}

// The kinds of static that are only a filled or framed rectangle, by their system colour.
struct RectangleKind {
  UINT type;
  int color;
  bool filled;
};
const RectangleKind kRectangles[] = {
    {SS_BLACKRECT, COLOR_WINDOWFRAME, true}, {SS_GRAYRECT, COLOR_BTNSHADOW, true},
    {SS_WHITERECT, COLOR_WINDOW, true},      {SS_BLACKFRAME, COLOR_WINDOWFRAME, false},
    {SS_GRAYFRAME, COLOR_BTNSHADOW, false},  {SS_WHITEFRAME, COLOR_WINDOW, false},
};

void PaintStatic(HWND window, const StaticState& s, HDC hdc) {
  RECT r;
  GetClientRect(window, &r);
  DWORD style = StyleOf(window);
  UINT type = style & SS_TYPEMASK;
  if (type == SS_OWNERDRAW) {
    // The parent gets the whole client area to draw and the same DC, and nothing of the control's
    // own is drawn afterwards. Without a parent the control stays blank.
    DRAWITEMSTRUCT item{ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(window)), 0, ODA_DRAWENTIRE,
                        IsWindowEnabled(window) ? 0u : static_cast<UINT>(ODS_DISABLED), window, hdc, r, 0};
    if (HWND parent = GetParent(window))
      SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(item.CtlID), reinterpret_cast<LPARAM>(&item));
    return;
  }
  for (const RectangleKind& kind : kRectangles) {
    if (kind.type != type) continue;
    // System colour brushes belong to the system, so this one is not deleted.
    HBRUSH brush = GetSysColorBrush(kind.color);
    if (kind.filled) FillRect(hdc, &r, brush);
    else FrameRect(hdc, &r, brush);
    return;
  }
  if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
    UINT sides = type == SS_ETCHEDHORZ ? BF_TOP | BF_BOTTOM : type == SS_ETCHEDVERT ? BF_LEFT | BF_RIGHT : BF_RECT;
    DrawEdge(hdc, &r, EDGE_ETCHED, sides);
    return;
  }
  // The parent's colours: a hollow brush (as a transparent label asks) leaves the background.
  HBRUSH brush = ControlColors(window, hdc, WM_CTLCOLORSTATIC);
  // BF_ADJUST shrinks r by the edge just drawn, and DrawControlBorder hands back the rectangle to
  // use next, so the fill and the content stay inside both.
  if (style & SS_SUNKEN) DrawEdge(hdc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  r = DrawControlBorder(window, hdc, r);
  if (brush != GetStockObject(NULL_BRUSH)) FillRect(hdc, &r, brush);
  if (type == SS_BITMAP || type == SS_ICON) PaintImage(hdc, r, s, style);
  else PaintText(window, hdc, r, style);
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
    // HTTRANSPARENT passes the mouse on to a window of the same thread underneath, which lets
    // clicks go through a label without SS_NOTIFY.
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
      // The default procedure stores the text first; the repaint reads it back through TextOf.
      LRESULT result = DefWindowProcA(window, message, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return result;
    }
    case WM_PAINT:
    case WM_PRINTCLIENT:
      // For WM_PRINTCLIENT wParam is the DC to draw into; for WM_PAINT a 0 is passed instead.
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { PaintStatic(window, *s, hdc); });
    case WM_ERASEBKGND:
      // Claims the erase as done, since PaintStatic fills the background itself.
      return 1;
    case STM_SETIMAGE: return SetImage(window, *s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam));
    // A request for the other image type gets 0 even though an image is set.
    case STM_GETIMAGE: return s->imageType == wParam ? reinterpret_cast<LRESULT>(s->image) : 0;
    case STM_SETICON: return SetImage(window, *s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam));
    case STM_GETICON: return s->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s->image) : 0;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
