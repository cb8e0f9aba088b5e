// The ListBox class: a list of text items with item data, single or multiple selection.
// Programmatic selection (LB_SETCURSEL) notifies nobody; a selection the user makes with the
// mouse or the keyboard sends LBN_SELCHANGE to the parent when the list has LBS_NOTIFY.
#include <algorithm>
#include <cstring>
#include <vector>

#include "ControlCommon.h"

namespace winlayer {
namespace controls {
namespace {

// Keeps a list box's items, selection and scroll position in one state object per window and turns
// window messages into changes of it. ListBoxProc creates the state on WM_NCCREATE and looks it up
// for later messages, falling back to DefWindowProcA when there is none. Mouse and keyboard input
// is turned into an item index and goes through UserSelect, which can notify the parent; LB_
// messages change the state directly or through SelectOnly and stay silent. Painting reads the
// state without changing it, so a handler that alters something visible has to ask for the
// repaint.
struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

// The selection itself lives in the items' selected flags, so it moves along when items are
// inserted or erased; current is an index and has to be adjusted by hand.
struct ListBoxState {
  std::vector<ListItem> items;
  int current = LB_ERR;  // single selection: the selected item; multiple: the caret item
  // Index of the first row painted: row i starts (i - top) * itemHeight pixels below the upper
  // edge.
  int top = 0;
  int itemHeight = 0;
  bool tracking = false;
};

enum class SelectionMode { Single, Multiple, Extended, None };

// The order of the tests settles combined styles: LBS_NOSEL beats the others, and a list with both
// LBS_EXTENDEDSEL and LBS_MULTIPLESEL is Extended.
SelectionMode ModeOf(HWND window) {
  DWORD style = StyleOf(window);
  if (style & LBS_NOSEL) return SelectionMode::None;
  if (style & LBS_EXTENDEDSEL) return SelectionMode::Extended;
  if (style & LBS_MULTIPLESEL) return SelectionMode::Multiple;
  return SelectionMode::Single;
}

// False for SelectionMode::None too, so a list with LBS_NOSEL takes the single-selection branches
// of the messages.
bool IsMulti(HWND window) {
  SelectionMode mode = ModeOf(window);
  return mode == SelectionMode::Multiple || mode == SelectionMode::Extended;
}

int Count(const ListBoxState& s) { return static_cast<int>(s.items.size()); }
// Takes the pointer-sized value so that an index from wParam is checked before it is narrowed to
// int; -1 arrives as a negative number and fails here.
bool Valid(const ListBoxState& s, INT_PTR index) { return index >= 0 && index < Count(s); }

// Counts whole rows: 100 pixels of height with 16-pixel items give 6. The result is at least 1,
// even without any height, which the paging and scrolling arithmetic relies on.
int VisibleRows(HWND window, const ListBoxState& s) {
  RECT client;
  GetClientRect(window, &client);
  return std::max(1, static_cast<int>(client.bottom - client.top) / std::max(1, s.itemHeight));
}

// Scrolls by the smallest amount that shows the item: with 5 rows and top 0, index 7 gives top 3,
// so rows 3 to 7 show. It changes top without asking for a repaint.
void EnsureVisible(HWND window, ListBoxState& s, int index) {
  if (!Valid(s, index)) return;
  RECT client;
  GetClientRect(window, &client);
  // A list not laid out yet (a combo box's hidden drop-down) scrolls when it gets its size.
  if (client.bottom <= client.top) {
    if (index < s.top) s.top = index;
    return;
  }
  int rows = VisibleRows(window, s);
  if (index < s.top) s.top = index;
  else if (index >= s.top + rows) s.top = index - rows + 1;
}

void NotifySelChange(HWND window) {
  if (StyleOf(window) & LBS_NOTIFY) NotifyParent(window, LBN_SELCHANGE);
}

// An index outside the list, -1 included, appends. The return value is the position really used.
int InsertAt(HWND window, ListBoxState& s, INT_PTR index, const std::string& text) {
  if (index < 0 || index > Count(s)) index = Count(s);
  s.items.insert(s.items.begin() + index, ListItem{text, 0, false});
  // Keeps the single selection on its item: with item 2 selected, an insertion at 1 makes current
  // 3. LB_ERR is negative and therefore stays as it is.
  if (!IsMulti(window) && s.current >= index) ++s.current;
  InvalidateRect(window, nullptr, TRUE);
  return static_cast<int>(index);
}

// Binary search, so the items must already be in CompareNoCase order. The upper bound puts a new
// text behind those that compare equal, which keeps equal texts in the order they were added.
int SortedPosition(const ListBoxState& s, const std::string& text) {
  auto it = std::upper_bound(s.items.begin(), s.items.end(), text, [](const std::string& t, const ListItem& item) {
    return CompareNoCase(t, item.text) < 0;
  });
  return static_cast<int>(it - s.items.begin());
}

// Searches in a circle from the item behind "after", which itself is tried last: with 4 items and
// after = 2 the order is 3, 0, 1, 2. An invalid "after", such as -1, starts at the first item.
int Find(const ListBoxState& s, INT_PTR after, const std::string& text, bool exact) {
  int n = Count(s);
  if (n == 0) return LB_ERR;
  int start = Valid(s, after) ? static_cast<int>(after) + 1 : 0;
  for (int k = 0; k < n; ++k) {
    int i = (start + k) % n;
    const std::string& item = s.items[i].text;
    if (exact ? CompareNoCase(item, text) == 0 : StartsWithNoCase(item, text)) return i;
  }
  return LB_ERR;
}

// Selects one item in a single-selection list (or only that one in a multiple one).
void SelectOnly(HWND window, ListBoxState& s, int index) {
  // Clearing the flags before setting one leaves at most one item selected. An invalid index stops
  // after the clearing, which is how LB_SETCURSEL with -1 removes the selection.
  for (auto& item : s.items) item.selected = false;
  s.current = Valid(s, index) ? index : LB_ERR;
  if (Valid(s, index)) s.items[index].selected = true;
  EnsureVisible(window, s, index);
  InvalidateRect(window, nullptr, FALSE);
}

// The user picked an item: select it and tell the parent when something changed.
void UserSelect(HWND window, ListBoxState& s, int index, bool toggle) {
  // ItemFromPoint gives LB_ERR for a click below the last item, so such a click leaves the
  // selection alone.
  if (!Valid(s, index) || ModeOf(window) == SelectionMode::None) return;
  // Toggling flips one flag and leaves the others; since that is a change by definition, the
  // parent is told without a comparison.
  if (IsMulti(window) && toggle) {
    s.items[index].selected = !s.items[index].selected;
    s.current = index;
    InvalidateRect(window, nullptr, FALSE);
    NotifySelChange(window);
    return;
  }
  // Has to be worked out before SelectOnly overwrites the old state. Picking the item that is
  // already the sole selection sends nothing.
  bool changed = s.current != index || !s.items[index].selected;
  if (IsMulti(window)) {
    // Catches the case where the picked item stays selected but others drop out: with 2 and 5
    // selected and the caret on 5, a plain click on 5 leaves 5 alone, and the count of 2 marks
    // that as a change.
    changed = changed || std::count_if(s.items.begin(), s.items.end(), [](const ListItem& i) { return i.selected; }) != 1;
  }
  SelectOnly(window, s, index);
  // Sent last, so a parent that answers with LB_GETCURSEL already gets the new item.
  if (changed) NotifySelChange(window);
}

int ItemFromPoint(HWND window, const ListBoxState& s, LPARAM lParam) {
  int y = GET_Y_LPARAM(lParam);
  // Division rounds toward zero, so without this test y = -5 would count as the top row.
  // Otherwise, with top 3 and 16-pixel items, y = 40 gives item 3 + 2 = 5.
  if (y < 0) return LB_ERR;
  int index = s.top + y / std::max(1, s.itemHeight);
  return Valid(s, index) ? index : LB_ERR;
}

LRESULT OnKeyDown(HWND window, ListBoxState& s, WPARAM key) {
  if (Count(s) == 0) return 0;
  int from = Valid(s, s.current) ? s.current : 0;
  int rows = VisibleRows(window, s);
  int to = from;
  switch (key) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = Valid(s, s.current) ? from + 1 : 0; break;
    // Pages move by one row less than fits, so one row stays in sight: with 5 rows, Page Down goes
    // from 0 to 4.
    case VK_PRIOR: to = from - rows + 1; break;
    case VK_NEXT: to = from + rows - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(s) - 1; break;
    case VK_SPACE:
      if (ModeOf(window) == SelectionMode::Multiple) UserSelect(window, s, from, true);
      return 0;
    default:
      if (StyleOf(window) & LBS_WANTKEYBOARDINPUT) {
        // The parent may act on the key itself; -2 means it did.
        HWND parent = GetParent(window);
        if (parent) SendMessageA(parent, 0x002E /* WM_VKEYTOITEM */, MAKEWPARAM(key, from), reinterpret_cast<LPARAM>(window));
      }
      return 0;
  }
  // Brings steps past either end back into the list, so Up on item 0 stays there. The move passes
  // toggle = false, so it leaves just the target selected in the multiple modes as well.
  to = std::clamp(to, 0, Count(s) - 1);
  UserSelect(window, s, to, false);
  return 0;
}

// No buffer size comes with the message: the caller must provide room for the text length plus the
// terminating zero, as LB_GETTEXTLEN lets it find out. The returned length leaves the zero out,
// and a null buffer just yields the length.
LRESULT CopyText(const ListBoxState& s, WPARAM index, LPARAM buffer) {
  if (!Valid(s, static_cast<INT_PTR>(index))) return LB_ERR;
  const std::string& text = s.items[index].text;
  if (buffer) {
    std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
  }
  return static_cast<LRESULT>(text.size());
}

void PaintListBox(HWND window, const ListBoxState& s, HDC hdc) {
  RECT r;
  GetClientRect(window, &r);
  // Comes before the text colour is read from hdc below, so that a colour set during this call is
  // the one used for the rows.
  HBRUSH brush = ControlColors(window, hdc, WM_CTLCOLORLISTBOX);
  r = DrawControlBorder(window, hdc, r);
  FillRect(hdc, &r, brush);
  // The last row may be cut off by the lower edge; clipping to the inner rectangle keeps it from
  // painting over the border.
  IntersectClipRect(hdc, r.left, r.top, r.right, r.bottom);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  SetBkMode(hdc, TRANSPARENT);
  bool ownerDraw = (StyleOf(window) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
  bool focused = GetFocus() == window;
  COLORREF textColor = IsWindowEnabled(window) ? GetTextColor(hdc) : GetSysColor(COLOR_GRAYTEXT);
  for (int i = s.top; i < Count(s); ++i) {
    int y = r.top + (i - s.top) * s.itemHeight;
    if (y >= r.bottom) break;
    RECT item{r.left, y, r.right, y + s.itemHeight};
    const ListItem& entry = s.items[i];
    if (ownerDraw) {
      // An owner-drawn row is left entirely to the parent, including highlight and focus mark; the
      // flags and the item data tell it what to show.
      DRAWITEMSTRUCT draw{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID(window)), static_cast<UINT>(i), ODA_DRAWENTIRE,
                          (entry.selected ? static_cast<UINT>(ODS_SELECTED) : 0u) |
                              (focused && i == s.current ? static_cast<UINT>(ODS_FOCUS) : 0u),
                          window, hdc, item, entry.data};
      if (HWND parent = GetParent(window))
        SendMessageA(parent, WM_DRAWITEM, static_cast<WPARAM>(draw.CtlID), reinterpret_cast<LPARAM>(&draw));
      continue;
    }
    if (entry.selected) FillRect(hdc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
    // Set again for each row, because the row before may have left the highlight colour in hdc.
    SetTextColor(hdc, entry.selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : textColor);
    RECT text = item;
    text.left += 2;
    DrawTextA(hdc, entry.text.c_str(), static_cast<int>(entry.text.size()), &text,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The focus mark follows the caret, which in a multiple list can sit on an unselected item.
    if (focused && i == s.current) DrawFocusRect(hdc, &item);
  }
  SetTextColor(hdc, textColor);
  SelectObject(hdc, oldFont);
}

}  // namespace

LRESULT CALLBACK ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto s = CreateState<ListBoxState>(window);
    s->itemHeight = CharMetrics().cy;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  // Windows sends some messages, such as WM_GETMINMAXINFO, before WM_NCCREATE, when there is no
  // state yet.
  auto s = StateOf<ListBoxState>(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  // Meaningful for the messages that pass a string; the other cases must not read through it.
  const char* text = reinterpret_cast<const char*>(lParam);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_ADDSTRING: {
      std::string t = text ? text : "";
      // LBS_SORT is honoured here but not by LB_INSERTSTRING, which puts the text where the caller
      // says.
      int at = (StyleOf(window) & LBS_SORT) ? SortedPosition(*s, t) : Count(*s);
      return InsertAt(window, *s, at, t);
    }
    case LB_INSERTSTRING: return InsertAt(window, *s, static_cast<INT_PTR>(wParam), text ? text : "");
    case LB_DELETESTRING: {
      INT_PTR index = static_cast<INT_PTR>(wParam);
      if (!Valid(*s, index)) return LB_ERR;
      s->items.erase(s->items.begin() + index);
      // Valid looks at the list after the erase. In a multiple list the caret stays at the same
      // index, now the following item, or becomes LB_ERR if the last item went; a single list
      // loses its selection. A later current moves down: 4 becomes 3 when item 1 goes.
      if (s->current == index) s->current = IsMulti(window) && Valid(*s, index) ? static_cast<int>(index) : LB_ERR;
      else if (s->current > index) --s->current;
      s->top = std::min(s->top, std::max(0, Count(*s) - 1));
      InvalidateRect(window, nullptr, TRUE);
      return Count(*s);
    }
    case LB_RESETCONTENT:
      s->items.clear();
      s->current = LB_ERR;
      s->top = 0;
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT: return Count(*s);
    case LB_GETTEXT: return CopyText(*s, wParam, lParam);
    case LB_GETTEXTLEN:
      return Valid(*s, static_cast<INT_PTR>(wParam)) ? static_cast<LRESULT>(s->items[wParam].text.size()) : LB_ERR;
    case LB_GETITEMDATA: return Valid(*s, static_cast<INT_PTR>(wParam)) ? static_cast<LRESULT>(s->items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!Valid(*s, static_cast<INT_PTR>(wParam))) return LB_ERR;
      s->items[wParam].data = static_cast<ULONG_PTR>(lParam);
      return LB_OKAY;
    case LB_GETCURSEL:
      if (IsMulti(window)) return Valid(*s, s->current) ? s->current : LB_ERR;
      // The flag is checked too, because LB_SETCARETINDEX can move current to an item that is not
      // selected.
      return Valid(*s, s->current) && s->items[s->current].selected ? s->current : LB_ERR;
    case LB_SETCURSEL: {
      if (IsMulti(window)) return LB_ERR;
      INT_PTR index = static_cast<INT_PTR>(wParam);
      SelectOnly(window, *s, Valid(*s, index) ? static_cast<int>(index) : LB_ERR);
      return Valid(*s, index) ? index : LB_ERR;
    }
    case LB_GETSEL:
      return Valid(*s, static_cast<INT_PTR>(wParam)) ? (s->items[wParam].selected ? 1 : 0) : LB_ERR;
    case LB_SETSEL: {
      if (!IsMulti(window)) return LB_ERR;
      // The parameters swap roles here: lParam holds the index and wParam the new state. Index -1
      // changes the whole list and leaves the caret where it was.
      INT_PTR index = static_cast<INT_PTR>(lParam);
      if (index == -1) {
        for (auto& item : s->items) item.selected = wParam != 0;
      } else {
        if (!Valid(*s, index)) return LB_ERR;
        s->items[index].selected = wParam != 0;
        s->current = static_cast<int>(index);
      }
      InvalidateRect(window, nullptr, FALSE);
      return LB_OKAY;
    }
    case LB_GETSELCOUNT:
      if (!IsMulti(window)) return LB_ERR;
      return std::count_if(s->items.begin(), s->items.end(), [](const ListItem& i) { return i.selected; });
    case LB_GETSELITEMS: {
      if (!IsMulti(window)) return LB_ERR;
      int* out = reinterpret_cast<int*>(lParam);
      int n = 0;
      for (int i = 0; i < Count(*s) && n < static_cast<int>(wParam); ++i)
        if (s->items[i].selected) out[n++] = i;
      return n;
    }
    case LB_SELITEMRANGE: {
      if (!IsMulti(window)) return LB_ERR;
      int first = std::max(0, static_cast<int>(LOWORD(lParam)));
      // The range includes both ends and is cut to the list: 2 to 9 in a list of 6 items covers 2
      // to 5. An empty range changes nothing and still succeeds.
      int last = std::min(Count(*s) - 1, static_cast<int>(HIWORD(lParam)));
      for (int i = first; i <= last; ++i) s->items[i].selected = wParam != 0;
      InvalidateRect(window, nullptr, FALSE);
      return LB_OKAY;
    }
    case LB_FINDSTRING: return Find(*s, static_cast<INT_PTR>(wParam), text ? text : "", false);
    case LB_FINDSTRINGEXACT: return Find(*s, static_cast<INT_PTR>(wParam), text ? text : "", true);
    case LB_SELECTSTRING: {
      int found = Find(*s, static_cast<INT_PTR>(wParam), text ? text : "", false);
      if (found == LB_ERR) return LB_ERR;
      // In a multiple list the found item joins the selection; in a single list it replaces it.
      if (IsMulti(window)) {
        s->items[found].selected = true;
        s->current = found;
      } else {
        SelectOnly(window, *s, found);
      }
      return found;
    }
    case LB_GETTOPINDEX: return s->top;
    case LB_SETTOPINDEX:
      // Index 0 is accepted for an empty list, although no item has it.
      if (!Valid(*s, static_cast<INT_PTR>(wParam)) && !(wParam == 0 && Count(*s) == 0)) return LB_ERR;
      s->top = static_cast<int>(wParam);
      InvalidateRect(window, nullptr, TRUE);
      return LB_OKAY;
    case LB_GETCARETINDEX: return Valid(*s, s->current) ? s->current : 0;
    case LB_SETCARETINDEX:
      if (!Valid(*s, static_cast<INT_PTR>(wParam))) return LB_ERR;
      s->current = static_cast<int>(wParam);
      EnsureVisible(window, *s, s->current);
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return s->itemHeight;
    case LB_SETITEMHEIGHT:
      if (LOWORD(lParam) == 0) return LB_ERR;
      s->itemHeight = LOWORD(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return LB_OKAY;
    case LB_GETITEMRECT: {
      INT_PTR index = static_cast<INT_PTR>(wParam);
      if (!Valid(*s, index) || !lParam) return LB_ERR;
      RECT client;
      GetClientRect(window, &client);
      // Items above the visible part get negative coordinates: index 1 with top 3 and 16-pixel
      // items starts at -32.
      LONG y = static_cast<LONG>((index - s->top) * s->itemHeight);
      *reinterpret_cast<RECT*>(lParam) = RECT{0, y, client.right, y + s->itemHeight};
      return LB_OKAY;
    }
    case LB_ITEMFROMPOINT: {
      int index = s->top + GET_Y_LPARAM(lParam) / std::max(1, s->itemHeight);
      bool outside = !Valid(*s, index);
      // The low word gets the nearest item and the high word tells whether the point missed: with
      // 5 items of 16 pixels and top 0, y = 200 gives item 4 and 1. An empty list gives 0 and 1.
      index = std::clamp(index, 0, std::max(0, Count(*s) - 1));
      return MAKELONG(index, outside ? 1 : 0);
    }
    case WM_LBUTTONDOWN: {
      // The dropped list of a combo box (a pop-up) leaves the focus with the combo box.
      if (GetFocus() != window && (StyleOf(window) & WS_CHILD)) SetFocus(window);
      int index = ItemFromPoint(window, *s, lParam);
      bool toggle = ModeOf(window) == SelectionMode::Multiple ||
                    (ModeOf(window) == SelectionMode::Extended && (wParam & MK_CONTROL));
      UserSelect(window, *s, index, toggle);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      int index = ItemFromPoint(window, *s, lParam);
      // The first press of the double click has already selected the item through WM_LBUTTONDOWN,
      // so there is just the notification left to send.
      if (index != LB_ERR && (StyleOf(window) & LBS_NOTIFY)) NotifyParent(window, LBN_DBLCLK);
      return 0;
    }
    case WM_KEYDOWN: return OnKeyDown(window, *s, wParam);
    case WM_SIZE: {
      // Never leave rows empty at the end while items are hidden at the top.
      int rows = VisibleRows(window, *s);
      // With 20 items and room for 8, top 15 becomes 12. When all items fit, the difference is
      // negative or zero and top becomes 0.
      s->top = std::max(0, std::min(s->top, Count(*s) - rows));
      EnsureVisible(window, *s, s->current);
      return 0;
    }
    case WM_CHAR: {
      // A typed character selects the next item that starts with it.
      if (wParam < 0x20) return 0;
      // Starting behind the current item makes a repeated letter walk through the matching items
      // and wrap round at the end.
      int found = Find(*s, s->current, EncodeUtf8(static_cast<unsigned>(wParam)), false);
      if (found != LB_ERR) UserSelect(window, *s, found, false);
      return 0;
    }
    case WM_SETFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      if (StyleOf(window) & LBS_NOTIFY) NotifyParent(window, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(window, nullptr, FALSE);
      if (StyleOf(window) & LBS_NOTIFY) NotifyParent(window, LBN_KILLFOCUS);
      return 0;
    case WM_ENABLE: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { PaintListBox(window, *s, hdc); });
    // Claims the background as erased: PaintListBox fills it itself, and erasing first would
    // flicker.
    case WM_ERASEBKGND: return 1;
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
