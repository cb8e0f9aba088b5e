// The tab control: a strip of items with text, image, data and state, the current selection,
// hit testing, painting (or WM_DRAWITEM to the parent with TCS_OWNERDRAWFIXED), and the
// notifications TCN_SELCHANGING (a non-zero answer keeps the selection) and TCN_SELCHANGE.
#include <algorithm>
#include <cstring>
#include <vector>

#include "WinGdi.h"
#include "commctrl.h"
#include "winlayer/CommonControlProcs.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace controls {
namespace {

// Lays out, paints and tracks a horizontal strip of tabs. TabControlProc attaches a shared
// TabState to the window at WM_NCCREATE, and the later messages read or change it. No rectangles
// are stored: ItemRects works them out afresh from the items, style and font whenever painting,
// hit testing or a rectangle request needs them, so these agree with each other. Clicks and
// TCM_SETCURFOCUS go through SelectByUser, which asks the parent first, while TCM_SETCURSEL
// changes the selection without notifying.
constexpr int kTabPadding = 6;       // text padding on each side of a tab
constexpr int kOwnerDrawRoom = 20;   // owner-drawn tabs leave room for an icon or a button
constexpr int kDefaultItemHeight = 20;
constexpr int kStripIndent = 2;

struct TabItem {
  std::string text;
  int image = -1;
  LPARAM data = 0;
  DWORD state = 0;
};

// current and focus are indexes into items, with -1 for none, so code that adds or removes items
// has to keep them in step. The image list is only borrowed: it is replaced and handed back, not
// destroyed.
struct TabState {
  std::vector<TabItem> items;
  int current = -1;
  int focus = -1;
  HIMAGELIST images = nullptr;
  SIZE fixedSize{0, 0};  // TCM_SETITEMSIZE
  SIZE padding{kTabPadding, 3};
};

std::shared_ptr<TabState> StateOf(HWND window) { return WindowSlotAs<TabState>(window, WindowSlot::Control); }

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

// A height set by the program wins. Otherwise it is 20, cut to the client height when that is
// smaller: a client 300 high gives 20, one 12 high gives 12, and a client with no height yet gives
// 20.
int ItemHeight(HWND window, const TabState& s) {
  if (s.fixedSize.cy > 0) return s.fixedSize.cy;
  RECT client{};
  GetClientRect(window, &client);
  return client.bottom > 0 ? std::min<int>(client.bottom, kDefaultItemHeight) : kDefaultItemHeight;
}

int ItemWidth(HWND window, const TabState& s, const TabItem& item) {
  // The fixed width counts only with the style and a width above 0; otherwise the tab is sized
  // from its content.
  if ((StyleOf(window) & TCS_FIXEDWIDTH) && s.fixedSize.cx > 0) return s.fixedSize.cx;
  // With the default padding of 6, a 40 pixel text and a 16 pixel image, the tab is 40 + 12 + 16 +
  // 4 = 72 wide. Paint moves the text by the same image width plus 4, so the two sums must change
  // together.
  int width = MeasureText(window, item.text).cx + 2 * s.padding.cx;
  if (s.images && item.image >= 0) {
    int cx = 0, cy = 0;
    ImageList_GetIconSize(s.images, &cx, &cy);
    width += cx + 4;
  }
  if (StyleOf(window) & TCS_OWNERDRAWFIXED) width += kOwnerDrawRoom;
  return width;
}

// Tabs stand side by side without a gap, in item order, and the result has one rectangle for each
// item at the same index. Widths of 50 and 70 give 2 to 52 and 52 to 122.
std::vector<RECT> ItemRects(HWND window, const TabState& s) {
  std::vector<RECT> rects;
  int height = ItemHeight(window, s);
  int x = kStripIndent;
  for (const TabItem& item : s.items) {
    int width = ItemWidth(window, s, item);
    rects.push_back(RECT{x, 0, x + width, height});
    x += width;
  }
  return rects;
}

// Returns the index of the tab that holds the point, or -1. PtInRect leaves out the right and
// bottom edges, so a point on the border of two tabs belongs to the right one.
int HitTest(HWND window, const TabState& s, POINT pt) {
  std::vector<RECT> rects = ItemRects(window, s);
  for (size_t i = 0; i < rects.size(); ++i)
    if (PtInRect(&rects[i], pt)) return static_cast<int>(i);
  return -1;
}

// A user's change of selection: the parent may refuse it.
void SelectByUser(HWND window, int index) {
  auto s = StateOf(window);
  // A hit test miss arrives here as -1 and ends here, as does a click on the tab that is already
  // current, so neither sends a notification.
  if (!s || index < 0 || index >= static_cast<int>(s->items.size()) || index == s->current) return;
  NMHDR nm{};
  if (NotifyParent(window, &nm, TCN_SELCHANGING)) return;
  // The parent runs its own code during the notification and may have destroyed the window or
  // removed tabs, so the state and the index are checked again before use.
  s = StateOf(window);
  if (!s || index >= static_cast<int>(s->items.size())) return;
  // The selection changes before TCN_SELCHANGE goes out, so a parent that asks for TCM_GETCURSEL
  // in its handler gets the new tab.
  s->current = s->focus = index;
  InvalidateRect(window, nullptr, TRUE);
  NMHDR changed{};
  NotifyParent(window, &changed, TCN_SELCHANGE);
}

void DrawTabFrame(HDC hdc, RECT r, bool selected) {
  // The selected tab reaches the top of the strip and the others start two pixels lower, which
  // makes it look raised.
  if (selected) r.top = 0;
  else r.top += 2;
  FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HGDIOBJ old = SelectObject(hdc, light);
  // LineTo does not draw its end point, so the vertical edges run one row further for the selected
  // tab than for the others.
  MoveToEx(hdc, r.left, r.bottom - (selected ? 0 : 1), nullptr);
  LineTo(hdc, r.left, r.top);
  LineTo(hdc, r.right - 1, r.top);
  SelectObject(hdc, dark);
  MoveToEx(hdc, r.right - 1, r.top + 1, nullptr);
  LineTo(hdc, r.right - 1, r.bottom - (selected ? 0 : 1));
  // The old pen goes back in first, because a pen should not be deleted while it is selected into
  // a DC.
  SelectObject(hdc, old);
  DeleteObject(light);
  DeleteObject(dark);
}

void Paint(HWND window) {
  auto s = StateOf(window);
  PAINTSTRUCT ps;
  // BeginPaint comes before the check for state, so the update region is validated even when there
  // is nothing to draw; otherwise WM_PAINT would keep coming.
  HDC hdc = BeginPaint(window, &ps);
  if (!hdc) return;
  RECT client{};
  GetClientRect(window, &client);
  FillRect(hdc, &client, GetSysColorBrush(COLOR_BTNFACE));
  if (!s) {
    EndPaint(window, &ps);
    return;
  }
  std::vector<RECT> rects = ItemRects(window, *s);
  int height = ItemHeight(window, *s);
  // The line under the strip, broken by the selected tab.
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldPen = SelectObject(hdc, light);
  MoveToEx(hdc, 0, height - 1, nullptr);
  LineTo(hdc, client.right, height - 1);
  SelectObject(hdc, oldPen);
  DeleteObject(light);
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  // The same font choice as in MeasureText, so that the text fits the width ItemWidth worked out.
  HGDIOBJ oldFont = SelectObject(hdc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  bool ownerDraw = (StyleOf(window) & TCS_OWNERDRAWFIXED) != 0;
  HWND parent = GetParent(window);
  for (size_t i = 0; i < rects.size(); ++i) {
    bool selected = static_cast<int>(i) == s->current;
    DrawTabFrame(hdc, rects[i], selected);
    RECT inner = rects[i];
    InflateRect(&inner, -1, 0);
    // The frame's top edge lies at 0 for the selected tab and at 2 for the others, so 1 and 3 put
    // the content just below it.
    inner.top += selected ? 1 : 3;
    if (ownerDraw && parent) {
      DRAWITEMSTRUCT dis{};
      dis.CtlType = ODT_TAB;
      dis.CtlID = static_cast<UINT>(GetDlgCtrlID(window));
      dis.itemID = static_cast<UINT>(i);
      dis.itemAction = ODA_DRAWENTIRE;
      dis.itemState = selected ? ODS_SELECTED : 0;
      dis.hwndItem = window;
      dis.hDC = hdc;
      dis.rcItem = inner;
      // The parent gets back the value the program stored with the tab, and itemID tells it the
      // index.
      dis.itemData = static_cast<ULONG_PTR>(s->items[i].data);
      SendMessageA(parent, WM_DRAWITEM, dis.CtlID, reinterpret_cast<LPARAM>(&dis));
      s = StateOf(window);
      if (!s || i + 1 > s->items.size()) break;
      continue;
    }
    int x = inner.left + s->padding.cx;
    if (s->images && s->items[i].image >= 0) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images, &cx, &cy);
      // The image is centred by height: a content area 19 high and a 16 pixel image give (19 - 16)
      // / 2 = 1 pixel above it.
      ImageList_Draw(s->images, s->items[i].image, hdc, x, inner.top + (inner.bottom - inner.top - cy) / 2, ILD_TRANSPARENT);
      x += cx + 4;
    }
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, (s->items[i].state & TCIS_HIGHLIGHTED) ? RGB(0, 0, 0xC0) : GetSysColor(COLOR_BTNTEXT));
    RECT text{x, inner.top, inner.right - s->padding.cx, inner.bottom};
    DrawTextA(hdc, s->items[i].text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
  EndPaint(window, &ps);
}

// Fills only the fields the mask asks for. The text is cut to fit and always ended with a zero:
// with cchTextMax 5, "General" comes out as "Gene". Without a buffer the text is skipped.
void ReadItem(const TabItem& item, TCITEMA* out) {
  if ((out->mask & TCIF_TEXT) && out->pszText && out->cchTextMax > 0) {
    size_t n = std::min<size_t>(item.text.size(), static_cast<size_t>(out->cchTextMax - 1));
    std::memcpy(out->pszText, item.text.data(), n);
    out->pszText[n] = '\0';
  }
  if (out->mask & TCIF_IMAGE) out->iImage = item.image;
  if (out->mask & TCIF_PARAM) out->lParam = item.data;
  if (out->mask & TCIF_STATE) out->dwState = item.state & out->dwStateMask;
}

void WriteItem(TabItem& item, const TCITEMA& in) {
  if ((in.mask & TCIF_TEXT) && in.pszText) item.text = in.pszText;
  if (in.mask & TCIF_IMAGE) item.image = in.iImage;
  if (in.mask & TCIF_PARAM) item.data = in.lParam;
  // Only bits in the mask change: state 3 with mask 2 and new state 0 becomes 1.
  if (in.mask & TCIF_STATE) item.state = (item.state & ~in.dwStateMask) | (in.dwState & in.dwStateMask);
}

}  // namespace

LRESULT CALLBACK TabControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto s = StateOf(window);
  // Past this line s is set for every message except WM_NCCREATE, which creates it.
  if (!s && message != WM_NCCREATE) return DefWindowProcA(window, message, wParam, lParam);
  int count = s ? static_cast<int>(s->items.size()) : 0;
  int index = static_cast<int>(wParam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowSlot(window, WindowSlot::Control, std::make_shared<TabState>());
      return TRUE;
    case WM_PAINT: Paint(window); return 0;
    // Paint fills the whole client area, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      SelectByUser(window, HitTest(window, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}));
      return 0;
    case TCM_GETIMAGELIST: return reinterpret_cast<LRESULT>(s->images);
    case TCM_SETIMAGELIST: {
      HIMAGELIST previous = s->images;
      s->images = reinterpret_cast<HIMAGELIST>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETITEMA:
      if (index < 0 || index >= count || !lParam) return FALSE;
      ReadItem(s->items[index], reinterpret_cast<TCITEMA*>(lParam));
      return TRUE;
    case TCM_SETITEMA:
      if (index < 0 || index >= count || !lParam) return FALSE;
      WriteItem(s->items[index], *reinterpret_cast<const TCITEMA*>(lParam));
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_INSERTITEMA: {
      if (index < 0 || !lParam) return -1;
      // An index past the end appends.
      index = std::min(index, count);
      TabItem item;
      WriteItem(item, *reinterpret_cast<const TCITEMA*>(lParam));
      s->items.insert(s->items.begin() + index, std::move(item));
      // The selection stays on the same tab: with tab 2 current, an insert at 1 moves it to 3.
      if (s->current >= index) ++s->current;
      // The first item of an empty strip becomes the current one, as the system's control does.
      if (count == 0) s->current = 0;
      InvalidateRect(window, nullptr, TRUE);
      return index;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= count) return FALSE;
      s->items.erase(s->items.begin() + index);
      // Deleting the current tab leaves none selected, and no neighbour takes over. Deleting one
      // before it shifts the index down, from 3 to 2.
      if (s->current == index) s->current = -1;
      else if (s->current > index) --s->current;
      if (s->focus >= static_cast<int>(s->items.size())) s->focus = -1;
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_DELETEALLITEMS:
      s->items.clear();
      s->current = s->focus = -1;
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case TCM_GETITEMRECT: {
      if (index < 0 || index >= count || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = ItemRects(window, *s)[index];
      return TRUE;
    }
    case TCM_GETCURSEL: return s->current;
    case TCM_SETCURSEL: {
      // The result is the previous index, so -1 can mean a bad index or that nothing was selected.
      if (index < 0 || index >= count) return -1;
      int previous = s->current;
      s->current = s->focus = index;
      InvalidateRect(window, nullptr, TRUE);
      return previous;
    }
    case TCM_GETCURFOCUS: return s->focus;
    case TCM_SETCURFOCUS:
      if (index >= 0 && index < count) SelectByUser(window, index);
      return 0;
    case TCM_HITTEST: {
      auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
      if (!info) return -1;
      int hit = HitTest(window, *s, info->pt);
      info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEM;
      return hit;
    }
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      int height = ItemHeight(window, *s);
      // A non-zero wParam turns a display area into the window rectangle around it, and zero does
      // the reverse. With height 20, {0, 0, 200, 100} shrinks to {2, 22, 198, 98}, and the other
      // direction gives back the first rectangle.
      if (wParam) {
        rect->top -= height;
        InflateRect(rect, 2, 2);
      } else {
        rect->top += height;
        InflateRect(rect, -2, -2);
      }
      return 0;
    }
    case TCM_SETITEMSIZE: {
      SIZE previous = s->fixedSize;
      // A zero in either half turns that fixed measure off again, since ItemHeight and ItemWidth
      // use only values above 0.
      s->fixedSize = SIZE{LOWORD(lParam), HIWORD(lParam)};
      InvalidateRect(window, nullptr, TRUE);
      return MAKELPARAM(previous.cx, previous.cy);
    }
    case TCM_SETPADDING:
      s->padding = SIZE{LOWORD(lParam), HIWORD(lParam)};
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case TCM_HIGHLIGHTITEM:
      if (index < 0 || index >= count) return FALSE;
      if (LOWORD(lParam)) s->items[index].state |= TCIS_HIGHLIGHTED;
      else s->items[index].state &= ~static_cast<DWORD>(TCIS_HIGHLIGHTED);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
