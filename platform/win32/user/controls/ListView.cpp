// The list view in its report form: columns with widths and format flags under a header, rows
// of texts with item data and a state, single or multiple selection (full-row with
// LVS_EX_FULLROWSELECT), grid lines, scrolling in rows down and in pixels across, column widths
// dragged on the header, and the notifications LVN_ITEMCHANGING/LVN_ITEMCHANGED, LVN_INSERTITEM,
// LVN_DELETEITEM, LVN_DELETEALLITEMS, LVN_COLUMNCLICK, NM_CLICK, NM_DBLCLK and NM_RETURN (the
// last three with NMITEMACTIVATE). Every view style is shown as the report.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ControlCommon.h"
#include "WinScrollBars.h"
#include "commctrl.h"
#include "winlayer/CommonControlProcs.h"

namespace winlayer {
namespace controls {
namespace {

// Draws and runs a report list inside one window, header included, with columns and rows kept in a
// shared state object. ListViewProc creates that object on WM_NCCREATE, and its handlers change it
// and then call Changed or InvalidateRect. Changes of row state pass through SetRowState, which
// asks the parent before and tells it afterwards. Since the parent can delete rows or destroy the
// window while it handles a notification, code that goes on afterwards fetches the state again and
// checks its index. Cells are matched to columns by position, so inserting or deleting a column
// also edits the rows.
struct ListColumn {
  std::string text;
  // Stored widths are not negative. A column of width 0 stays in the list but is skipped when
  // painting and cannot be hit by a click.
  int width = 0;
  int format = LVCFMT_LEFT;  // as given; the justification bits decide the drawing
  // Stored and handed back to callers; the drawing takes the cell text by the column's position
  // instead.
  int subItem = 0;
};

// A row has at least one text, which sorting reads without a check. It can have fewer texts than
// there are columns, so readers compare the size first and treat a missing cell as empty.
struct ListRow {
  std::vector<std::string> texts;  // by column position; the first is the item's label
  LPARAM data = 0;
  // LVIS_ bits. They are changed through SetRowState, which sends the notifications and keeps the
  // focus and single-selection rules.
  UINT state = 0;
  int image = 0;
};

struct ListViewState {
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  DWORD exStyle = 0;
  // Scroll code may push top and scrollX out of range for a moment; UpdateScroll brings them back
  // before the repaint.
  int top = 0;       // first row shown
  int scrollX = 0;   // pixels scrolled across
  int mark = -1;     // the selection mark: where a shift click extends from
  int rowHeight = 18;
  int headerHeight = 20;
  // CLR_DEFAULT stays stored as such and is resolved at the time of use, so the list picks up a
  // later change of the system colours.
  COLORREF background = CLR_DEFAULT;
  COLORREF textColour = CLR_DEFAULT;
  COLORREF textBackground = CLR_DEFAULT;
  int resizing = -1;  // the column whose right edge the mouse drags on the header
  // Mouse position and column width at the start of the drag. Each mouse move computes the width
  // from these two and not from the previous move.
  int resizeStart = 0;
  int resizeWidth = 0;
};

// The returned pointer shares ownership, so a function that holds it can go on reading the object
// even if a notification ends the window. Fetching it again is what shows whether the window still
// has a state.
std::shared_ptr<ListViewState> StateOfList(HWND window) { return StateOf<ListViewState>(window); }

int Count(const ListViewState& s) { return static_cast<int>(s.rows.size()); }
bool Valid(const ListViewState& s, int index) { return index >= 0 && index < Count(s); }

bool HasHeader(HWND window) { return !(StyleOf(window) & LVS_NOCOLUMNHEADER); }
// Gives 0 without a header, so the row arithmetic needs no special case for LVS_NOCOLUMNHEADER.
int HeaderHeight(HWND window, const ListViewState& s) { return HasHeader(window) ? s.headerHeight : 0; }

RECT Client(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return client;
}

// Whole rows below the header: a client height of 200 with a header of 22 and rows of 20 gives 178
// / 20 = 8. At least 1, so that paging and clamping still work in a tiny window.
int RowsPerPage(HWND window, const ListViewState& s) {
  RECT client = Client(window);
  return std::max(1, static_cast<int>((client.bottom - HeaderHeight(window, s)) / std::max(1, s.rowHeight)));
}

int TotalWidth(const ListViewState& s) {
  int total = 0;
  for (const ListColumn& c : s.columns) total += std::max(0, c.width);
  return total;
}

// Client x of a column's left edge, with the scrolling taken off: for widths 100 and 60 and
// scrollX 30, column 1 starts at 70. A column number equal to the column count gives the right
// edge of the last one, which lets ColumnLeft(s, 1) serve as the end of the label.
int ColumnLeft(const ListViewState& s, int column) {
  int x = -s.scrollX;
  for (int i = 0; i < column && i < static_cast<int>(s.columns.size()); ++i) x += std::max(0, s.columns[i].width);
  return x;
}

void UpdateScroll(HWND window, ListViewState& s) {
  if (StyleOf(window) & LVS_NOSCROLL) return;
  int page = RowsPerPage(window, s);
  // The last page stays full: 50 rows with 8 to a page allow top 0 to 42. With fewer rows than a
  // page, top is 0.
  s.top = std::clamp(s.top, 0, std::max(0, Count(s) - page));
  // The range ends at the last row index, not at the last top. With a page given, the scroll bar
  // stops at 49 - 8 + 1 = 42, the same limit as the clamp above.
  SCROLLINFO vertical{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, Count(s) - 1),
                      static_cast<UINT>(page), s.top, 0};
  SetScrollInfo(window, SB_VERT, &vertical, TRUE);
  RECT client = Client(window);
  int width = std::max(1, static_cast<int>(client.right));
  int total = TotalWidth(s);
  // Same rule in pixels: columns of 500 in a width of 300 allow scrollX 0 to 200.
  s.scrollX = std::clamp(s.scrollX, 0, std::max(0, total - width));
  SCROLLINFO across{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1),
                    static_cast<UINT>(width), s.scrollX, 0};
  SetScrollInfo(window, SB_HORZ, &across, TRUE);
}

// To be called after rows, columns, widths or the scroll position have changed: it corrects the
// position and the bars first and then repaints.
void Changed(HWND window, ListViewState& s) {
  UpdateScroll(window, s);
  InvalidateRect(window, nullptr, TRUE);
}

// Moves top as little as needed: with a page of 8 and top 0, index 10 gives top 3, so rows 3 to 10
// show. An invalid index changes nothing.
void EnsureVisible(HWND window, ListViewState& s, int index) {
  if (!Valid(s, index)) return;
  int page = RowsPerPage(window, s);
  if (index < s.top) s.top = index;
  else if (index >= s.top + page) s.top = index - page + 1;
  Changed(window, s);
}

// Returns the parent's answer, which matters for LVN_ITEMCHANGING and LVN_DELETEALLITEMS. The
// default point of -1, -1 stands for a notification without a mouse position.
LRESULT NotifyList(HWND window, UINT code, int item, int subItem, UINT newState, UINT oldState, UINT changed,
                   LPARAM data, POINT at = POINT{-1, -1}) {
  NMLISTVIEW nm{};
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.uNewState = newState;
  nm.uOldState = oldState;
  nm.uChanged = changed;
  nm.lParam = data;
  nm.ptAction = at;
  return NotifyParent(window, &nm.hdr, code);
}

// Reports a click or Return and changes nothing, so old and new state are the same. For item -1, a
// click beside the rows, state and data stay 0.
LRESULT NotifyActivate(HWND window, UINT code, int item, int subItem, POINT at, UINT keys) {
  auto s = StateOfList(window);
  NMITEMACTIVATE nm{};
  nm.iItem = item;
  nm.iSubItem = subItem;
  nm.ptAction = at;
  nm.uKeyFlags = keys;
  if (s && Valid(*s, item)) {
    nm.uNewState = s->rows[item].state;
    nm.uOldState = s->rows[item].state;
    nm.lParam = s->rows[item].data;
  }
  return NotifyParent(window, &nm.hdr, code);
}

// Changes the state bits of one row, asking the parent first; false when refused or unchanged.
bool SetRowState(HWND window, int index, UINT state, UINT mask) {
  auto s = StateOfList(window);
  if (!s || !Valid(*s, index)) return false;
  UINT old = s->rows[index].state;
  // Bits outside the mask survive: with old = 1 (LVIS_FOCUSED), state = 2 and mask = 2
  // (LVIS_SELECTED), next is 3.
  UINT next = (old & ~mask) | (state & mask);
  // A request that changes nothing counts as done and sends no notification, so repeating a state
  // is cheap and silent.
  if (next == old) return true;
  LPARAM data = s->rows[index].data;
  // A nonzero answer refuses the change, and the row keeps its state.
  if (NotifyList(window, LVN_ITEMCHANGING, index, 0, next, old, LVIF_STATE, data)) return false;
  // The parent may have deleted rows while answering, so both the state and the index are checked
  // anew. The same is done after the loops below, since they notify too.
  s = StateOfList(window);
  if (!s || !Valid(*s, index)) return false;
  // One row holds the focus; a single-selection list holds one selected row.
  if ((next & LVIS_FOCUSED) && !(old & LVIS_FOCUSED)) {
    // Calls itself to take the focus from the old row, with notifications of its own. Those calls
    // clear the bit and so do not enter this branch again.
    for (int i = 0; i < Count(*s); ++i)
      if (i != index && (s->rows[i].state & LVIS_FOCUSED)) SetRowState(window, i, 0, LVIS_FOCUSED);
  }
  s = StateOfList(window);
  if (!s || !Valid(*s, index)) return false;
  // Other rows lose their selection before this row gets its own, so the parent hears of the old
  // row first and does not see two selected rows in a single-selection list.
  if ((next & LVIS_SELECTED) && !(old & LVIS_SELECTED) && (StyleOf(window) & LVS_SINGLESEL)) {
    for (int i = 0; i < Count(*s); ++i)
      if (i != index && (s->rows[i].state & LVIS_SELECTED)) SetRowState(window, i, 0, LVIS_SELECTED);
  }
  s = StateOfList(window);
  if (!s || !Valid(*s, index)) return false;
  // Stored before LVN_ITEMCHANGED goes out, so a parent that asks for the state while handling it
  // gets the new one.
  s->rows[index].state = next;
  InvalidateRect(window, nullptr, FALSE);
  NotifyList(window, LVN_ITEMCHANGED, index, 0, next, old, LVIF_STATE, s->rows[index].data);
  return true;
}

// Index -1 applies the state to every row.
bool SetState(HWND window, int index, UINT state, UINT mask) {
  auto s = StateOfList(window);
  if (!s) return false;
  if (index != -1) return SetRowState(window, index, state, mask);
  bool all = true;
  // The call stands to the left of && on purpose: the other way round, the first refusal would
  // keep the remaining rows from being changed.
  for (int i = 0; i < Count(*s); ++i) all = SetRowState(window, i, state, mask) && all;
  return all;
}

int Insert(HWND window, ListViewState& s, const LVITEMA& item) {
  // A row is created through its main item; the texts of the other columns follow with
  // LVM_SETITEMTEXTA or LVM_SETITEMA.
  if (item.iSubItem != 0) return -1;
  ListRow row;
  // LPSTR_TEXTCALLBACKA is a marker and not an address, so it must not be read as a string. The
  // row gets an empty text then.
  std::string text = (item.mask & LVIF_TEXT) && item.pszText && item.pszText != LPSTR_TEXTCALLBACKA ? item.pszText : "";
  row.texts.assign(std::max<size_t>(1, s.columns.size()), std::string());
  row.texts[0] = text;
  if (item.mask & LVIF_PARAM) row.data = item.lParam;
  if (item.mask & LVIF_IMAGE) row.image = item.iImage;
  // Held back and not written into the row: it is applied after the insertion through SetRowState,
  // so that the focus and single-selection rules hold for new rows too.
  UINT state = (item.mask & LVIF_STATE) ? (item.state & item.stateMask) : 0;
  // A position beyond the end appends, which lets callers pass a very large number; a negative one
  // inserts at the front.
  int at = std::clamp(item.iItem, 0, Count(s));
  DWORD style = StyleOf(window);
  // With a sort style the requested position is ignored. If both styles are set, the order is
  // descending.
  if (style & (LVS_SORTASCENDING | LVS_SORTDESCENDING)) {
    bool down = (style & LVS_SORTDESCENDING) != 0;
    at = 0;
    // Steps over equal texts too, so they keep the order of insertion: adding "b" to "a", "b", "c"
    // gives position 2. The scan is linear and expects the rows to be in order already.
    while (at < Count(s) && (down ? CompareNoCase(s.rows[at].texts[0], text) >= 0 : CompareNoCase(s.rows[at].texts[0], text) <= 0))
      ++at;
  }
  s.rows.insert(s.rows.begin() + at, std::move(row));
  // Keeps the mark on its row: mark 4 becomes 5 after an insertion at 2. With no mark, -1 is below
  // every position and stays.
  if (s.mark >= at) ++s.mark;
  Changed(window, s);
  // The reference s is not used from here on, because the parent may change the list now;
  // SetRowState looks the state up again.
  NotifyList(window, LVN_INSERTITEM, at, 0, 0, 0, 0, item.mask & LVIF_PARAM ? item.lParam : 0);
  if (state) SetRowState(window, at, state, item.stateMask);
  return at;
}

bool DeleteRow(HWND window, int index) {
  auto s = StateOfList(window);
  if (!s || !Valid(*s, index)) return false;
  // Sent while the row still exists, so the parent can read the item and release what its data
  // refers to.
  NotifyList(window, LVN_DELETEITEM, index, 0, 0, 0, 0, s->rows[index].data);
  s = StateOfList(window);
  if (!s || !Valid(*s, index)) return false;
  s->rows.erase(s->rows.begin() + index);
  // The mark goes with its row, or moves up by one when an earlier row is deleted.
  if (s->mark == index) s->mark = -1;
  else if (s->mark > index) --s->mark;
  Changed(window, *s);
  return true;
}

bool DeleteAll(HWND window) {
  auto s = StateOfList(window);
  if (!s) return false;
  // A parent that answers TRUE wants no LVN_DELETEITEM for each row.
  bool quiet = NotifyList(window, LVN_DELETEALLITEMS, -1, 0, 0, 0, 0, 0) != 0;
  s = StateOfList(window);
  if (!s) return false;
  if (!quiet) {
    // The rows stay in place while the parent is told of them, so the indexes it receives are
    // valid. They are removed together after the loop.
    for (int i = 0; i < Count(*s); ++i) {
      NotifyList(window, LVN_DELETEITEM, i, 0, 0, 0, 0, s->rows[i].data);
      s = StateOfList(window);
      if (!s) return false;
    }
  }
  s->rows.clear();
  s->top = 0;
  s->mark = -1;
  Changed(window, *s);
  return true;
}

// Copies text into an item's buffer (cut to its size, always terminated).
void CopyOut(const std::string& text, LPSTR buffer, int size) {
  // Without room for even the terminating zero, the buffer is left untouched.
  if (!buffer || size <= 0) return;
  size_t n = std::min<size_t>(text.size(), static_cast<size_t>(size - 1));
  // Never half a UTF-8 character at the cut.
  while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

// Fills the fields named in the mask and leaves the others as the caller had them. For text, the
// caller must have set pszText and cchTextMax; for state, stateMask chooses the bits returned.
LRESULT GetItem(ListViewState& s, LVITEMA* item) {
  if (!item || !Valid(s, item->iItem)) return FALSE;
  const ListRow& row = s.rows[item->iItem];
  // A list without columns still has the label, so subitem 0 is accepted there.
  if (item->iSubItem < 0 || item->iSubItem >= static_cast<int>(std::max<size_t>(1, s.columns.size()))) return FALSE;
  if (item->mask & LVIF_TEXT) {
    size_t column = static_cast<size_t>(item->iSubItem);
    CopyOut(column < row.texts.size() ? row.texts[column] : std::string(), item->pszText, item->cchTextMax);
  }
  if (item->mask & LVIF_PARAM) item->lParam = row.data;
  if (item->mask & LVIF_IMAGE) item->iImage = row.image;
  if (item->mask & LVIF_STATE) item->state = row.state & item->stateMask;
  return TRUE;
}

LRESULT SetItem(HWND window, ListViewState& s, const LVITEMA* item) {
  if (!item || !Valid(s, item->iItem)) return FALSE;
  if (item->iSubItem < 0 || item->iSubItem >= static_cast<int>(std::max<size_t>(1, s.columns.size()))) return FALSE;
  ListRow& row = s.rows[item->iItem];
  // The callback marker leaves the cell as it is, while a null text empties it.
  if ((item->mask & LVIF_TEXT) && item->pszText != LPSTR_TEXTCALLBACKA) {
    size_t column = static_cast<size_t>(item->iSubItem);
    // Rows can be shorter than the column list, so the row grows up to the cell that is written.
    if (row.texts.size() <= column) row.texts.resize(column + 1);
    row.texts[column] = item->pszText ? item->pszText : "";
  }
  // Data, image and state belong to the whole row, so a request for another column does not touch
  // them.
  if (item->iSubItem == 0) {
    if (item->mask & LVIF_PARAM) row.data = item->lParam;
    if (item->mask & LVIF_IMAGE) row.image = item->iImage;
  }
  InvalidateRect(window, nullptr, FALSE);
  // Comes last because it notifies the parent, which may delete the row that "row" refers to. If
  // the parent refuses the state, the result is FALSE although text and data have been stored.
  if ((item->mask & LVIF_STATE) && item->iSubItem == 0) return SetRowState(window, item->iItem, item->state, item->stateMask);
  return TRUE;
}

// Without LVCF_WIDTH the new column has width 0 and stays invisible until it gets a width.
int InsertColumn(HWND window, ListViewState& s, int index, const LVCOLUMNA& in) {
  ListColumn column;
  if ((in.mask & LVCF_TEXT) && in.pszText) column.text = in.pszText;
  if (in.mask & LVCF_WIDTH) column.width = std::max(0, in.cx);
  if (in.mask & LVCF_FMT) column.format = in.fmt;
  // A position beyond the last column appends, and a negative one inserts at the front.
  int at = std::clamp(index, 0, static_cast<int>(s.columns.size()));
  column.subItem = (in.mask & LVCF_SUBITEM) ? in.iSubItem : at;
  s.columns.insert(s.columns.begin() + at, column);
  // Texts are kept by column position; the first column shows the labels the rows already have.
  size_t others = s.columns.size() - 1;
  for (ListRow& row : s.rows) {
    // The very first column takes over the label a row already has, so nothing is inserted;
    // surplus texts are dropped.
    if (others == 0) {
      row.texts.resize(1);
      continue;
    }
    // Pads short rows first, since inserting at "at" needs that many texts in front. A row "x",
    // "y" becomes "x", "", "y" for a new column 1.
    row.texts.resize(std::max(row.texts.size(), others));
    row.texts.insert(row.texts.begin() + at, std::string());
  }
  Changed(window, s);
  return at;
}

LRESULT GetColumn(const ListViewState& s, int index, LVCOLUMNA* out) {
  if (!out || index < 0 || index >= static_cast<int>(s.columns.size())) return FALSE;
  const ListColumn& column = s.columns[index];
  if (out->mask & LVCF_TEXT) CopyOut(column.text, out->pszText, out->cchTextMax);
  if (out->mask & LVCF_WIDTH) out->cx = column.width;
  if (out->mask & LVCF_FMT) out->fmt = column.format;
  if (out->mask & LVCF_SUBITEM) out->iSubItem = column.subItem;
  return TRUE;
}

// Finds the widest text of the column by measuring every row, so the cost grows with the list. The
// extra 12 pixels match the 6-pixel margins on both sides in the painting: a text of 50 gives 62.
// The result is at least 8, so an empty column can still be seen.
int AutoWidth(HWND window, const ListViewState& s, int column, bool withHeader) {
  int width = withHeader ? MeasureText(window, s.columns[column].text).cx + 12 : 0;
  for (const ListRow& row : s.rows) {
    const std::string& text = static_cast<size_t>(column) < row.texts.size() ? row.texts[column] : std::string();
    width = std::max(width, static_cast<int>(MeasureText(window, text).cx) + 12);
  }
  return std::max(width, 8);
}

// Which row and column a point falls on (client coordinates).
void HitTest(HWND window, const ListViewState& s, LVHITTESTINFO& info) {
  // Outside the row area the flags can combine, such as above and to the left, and the item stays
  // -1. The header counts as above.
  info.flags = 0;
  info.iItem = -1;
  info.iSubItem = 0;
  RECT client = Client(window);
  int header = HeaderHeight(window, s);
  POINT pt = info.pt;
  if (pt.x < 0) info.flags |= LVHT_TOLEFT;
  if (pt.x >= client.right) info.flags |= LVHT_TORIGHT;
  if (pt.y < header) info.flags |= LVHT_ABOVE;
  if (pt.y >= client.bottom) info.flags |= LVHT_BELOW;
  if (info.flags) return;
  // With top 3, a header of 22 and rows of 20, y = 75 gives 3 + 53 / 20 = 5. The tests before
  // ensure that y is not above the header, so the division sees no negative number.
  int index = s.top + (pt.y - header) / std::max(1, s.rowHeight);
  int column = -1;
  for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
    int left = ColumnLeft(s, c);
    if (pt.x >= left && pt.x < left + s.columns[c].width) column = c;
  }
  // Without columns the row alone decides, and the subitem becomes 0.
  if (!Valid(s, index) || (column < 0 && !s.columns.empty())) {
    info.flags = LVHT_NOWHERE;
    return;
  }
  // Row and column are filled in even if the flags below say LVHT_NOWHERE; LVM_SUBITEMHITTEST
  // depends on that.
  info.iItem = index;
  info.iSubItem = std::max(0, column);
  // Only the label (first column) is the item unless the whole row is selectable.
  info.flags = column <= 0 || (s.exStyle & LVS_EX_FULLROWSELECT) ? LVHT_ONITEMLABEL : LVHT_NOWHERE;
}

// Spans the columns or the client width, whichever reaches further right. Rows above top get a
// position above the row area, so callers must not take the result as visible.
RECT RowRect(HWND window, const ListViewState& s, int index) {
  RECT client = Client(window);
  int y = HeaderHeight(window, s) + (index - s.top) * s.rowHeight;
  return RECT{-s.scrollX, y, std::max(static_cast<int>(client.right), TotalWidth(s) - s.scrollX), y + s.rowHeight};
}

// The header's column whose right edge is within 3 pixels of x, or -1.
int DividerAt(const ListViewState& s, int x) {
  // Goes from right to left so that a column of width 0 is found before its left neighbour, whose
  // edge lies at the same x. That lets the user drag a closed column open again.
  for (int c = static_cast<int>(s.columns.size()) - 1; c >= 0; --c) {
    int right = ColumnLeft(s, c) + s.columns[c].width;
    if (std::abs(x - right) <= 3) return c;
  }
  return -1;
}

// Resolves a stored colour: CLR_DEFAULT and CLR_NONE give the system colour with the index passed
// in.
COLORREF Or(COLORREF colour, int system) { return colour == CLR_DEFAULT || colour == CLR_NONE ? GetSysColor(system) : colour; }

// Uses the font and the transparent background mode that PaintList has set in hdc, so it has to be
// called before the font is put back.
void PaintHeader(HWND window, const ListViewState& s, HDC hdc, const RECT& client) {
  RECT band{0, 0, client.right, s.headerHeight};
  FillRect(hdc, &band, GetSysColorBrush(COLOR_BTNFACE));
  HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  HGDIOBJ oldPen = SelectObject(hdc, shadow);
  MoveToEx(hdc, 0, s.headerHeight - 1, nullptr);
  LineTo(hdc, client.right, s.headerHeight - 1);
  SetTextColor(hdc, GetSysColor(COLOR_BTNTEXT));
  for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
    const ListColumn& column = s.columns[c];
    if (column.width <= 0) continue;
    int left = ColumnLeft(s, c);
    int right = left + column.width;
    if (right <= 0 || left >= client.right) continue;
    // A light line on the left and a dark one on the right give each column the look of a raised
    // button.
    SelectObject(hdc, light);
    MoveToEx(hdc, left, 0, nullptr);
    LineTo(hdc, left, s.headerHeight - 1);
    SelectObject(hdc, shadow);
    MoveToEx(hdc, right - 1, 2, nullptr);
    LineTo(hdc, right - 1, s.headerHeight - 2);
    RECT text{left + 6, 0, right - 6, s.headerHeight - 1};
    UINT align = (column.format & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                 : (column.format & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                          : DT_LEFT;
    DrawTextA(hdc, column.text.c_str(), static_cast<int>(column.text.size()), &text,
              align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // A pen must not be deleted while it is selected in a device context, so the old one goes back
  // first.
  SelectObject(hdc, oldPen);
  DeleteObject(shadow);
  DeleteObject(light);
}

void PaintList(HWND window, const ListViewState& s, HDC hdc) {
  RECT client = Client(window);
  HBRUSH back = CreateSolidBrush(Or(s.background, COLOR_WINDOW));
  FillRect(hdc, &client, back);
  DeleteObject(back);
  HGDIOBJ oldFont = SelectObject(hdc, ControlFont(window));
  SetBkMode(hdc, TRANSPARENT);
  int header = HeaderHeight(window, s);
  bool focused = GetFocus() == window;
  // Without the focus the selection is hidden unless LVS_SHOWSELALWAYS is set; then it is painted
  // in the button colour instead of the highlight colour.
  bool showSelection = focused || (StyleOf(window) & LVS_SHOWSELALWAYS);
  bool fullRow = (s.exStyle & LVS_EX_FULLROWSELECT) != 0;
  bool enabled = IsWindowEnabled(window) != FALSE;
  COLORREF text = enabled ? Or(s.textColour, COLOR_WINDOWTEXT) : GetSysColor(COLOR_GRAYTEXT);
  int total = TotalWidth(s);
  HPEN grid = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNFACE));
  for (int i = s.top; i < Count(s); ++i) {
    RECT row = RowRect(window, s, i);
    // Stops at the first row wholly below the window; a partly visible one is still painted.
    if (row.top >= client.bottom) break;
    const ListRow& entry = s.rows[i];
    bool selected = (entry.state & LVIS_SELECTED) && showSelection;
    // Owned by the system, so unlike the brush and pen created here it is not deleted.
    HBRUSH highlight = GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE);
    COLORREF selectedText = focused ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text;
    if (selected && fullRow) {
      // Ends with the last column, or at the window's edge if that comes first, although the row
      // rectangle itself can be wider.
      RECT band{row.left, row.top, std::min(row.left + total, static_cast<int>(client.right)), row.bottom};
      FillRect(hdc, &band, highlight);
    }
    for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
      const ListColumn& column = s.columns[c];
      if (column.width <= 0) continue;
      int left = ColumnLeft(s, c);
      int right = left + column.width;
      if (right <= 0 || left >= client.right) continue;
      const std::string& cell = static_cast<size_t>(c) < entry.texts.size() ? entry.texts[c] : std::string();
      RECT box{left + 6, row.top, right - 6, row.bottom};
      UINT align = (column.format & LVCFMT_JUSTIFYMASK) == LVCFMT_RIGHT    ? DT_RIGHT
                   : (column.format & LVCFMT_JUSTIFYMASK) == LVCFMT_CENTER ? DT_CENTER
                                                                            : DT_LEFT;
      bool labelSelected = selected && c == 0 && !fullRow;
      if (labelSelected) {
        // Without full-row selection the highlight hugs the text with 4 pixels on both sides: for
        // left 0 and a text of 40, drawn from 6 to 46, it runs from 2 to 50. It does not go past
        // the column's edge.
        RECT label{left + 2, row.top, std::min(right, left + 10 + static_cast<int>(MeasureText(window, cell).cx)), row.bottom};
        FillRect(hdc, &label, highlight);
      }
      SetTextColor(hdc, selected && (fullRow || c == 0) ? selectedText : text);
      DrawTextA(hdc, cell.c_str(), static_cast<int>(cell.size()), &box,
                align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    if (s.exStyle & LVS_EX_GRIDLINES) {
      HGDIOBJ old = SelectObject(hdc, grid);
      MoveToEx(hdc, row.left, row.bottom - 1, nullptr);
      LineTo(hdc, row.left + total, row.bottom - 1);
      SelectObject(hdc, old);
    }
    if (focused && (entry.state & LVIS_FOCUSED)) {
      // The focus frame covers the same area the selection can take: the full width of the
      // columns, or just the first column.
      RECT ring{row.left, row.top, fullRow ? row.left + total : ColumnLeft(s, 1), row.bottom};
      DrawFocusRect(hdc, &ring);
    }
  }
  if (s.exStyle & LVS_EX_GRIDLINES) {
    HGDIOBJ old = SelectObject(hdc, grid);
    // The vertical lines end with the last row: a header of 22 and 3 rows of 20 give 82, cut at
    // the window's lower edge.
    int bottom = std::min(static_cast<int>(client.bottom), header + (Count(s) - s.top) * s.rowHeight);
    for (int c = 0; c < static_cast<int>(s.columns.size()); ++c) {
      if (s.columns[c].width <= 0) continue;
      int right = ColumnLeft(s, c) + s.columns[c].width - 1;
      MoveToEx(hdc, right, header, nullptr);
      LineTo(hdc, right, bottom);
    }
    SelectObject(hdc, old);
  }
  DeleteObject(grid);
  if (HasHeader(window)) PaintHeader(window, s, hdc, client);
  SelectObject(hdc, oldFont);
}

// A click on a row: the selection follows the modifier keys, as in the original control.
void ClickRow(HWND window, int index, WPARAM keys) {
  auto s = StateOfList(window);
  if (!s) return;
  bool single = (StyleOf(window) & LVS_SINGLESEL) != 0;
  // A plain click beside the rows clears the selection; with Ctrl or Shift held it is kept. Focus
  // and mark stay in both cases.
  if (!Valid(*s, index)) {
    if (!(keys & (MK_CONTROL | MK_SHIFT))) SetState(window, -1, 0, LVIS_SELECTED);
    return;
  }
  // Ctrl flips this row and leaves the others alone. The row gets the focus even when it is being
  // deselected, and it becomes the new mark.
  if (!single && (keys & MK_CONTROL)) {
    UINT selected = s->rows[index].state & LVIS_SELECTED;
    SetRowState(window, index, (selected ? 0 : LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  } else if (!single && (keys & MK_SHIFT) && Valid(*s, s->mark)) {
    // Shift replaces the selection with the range between mark and click. This branch returns
    // without moving the mark, so the range can be turned round: with mark 3, a click on 6 selects
    // 3 to 6, and a following one on 1 selects 1 to 3.
    int from = std::min(s->mark, index), to = std::max(s->mark, index);
    for (int i = 0; i < Count(*s); ++i) {
      SetRowState(window, i, i >= from && i <= to ? LVIS_SELECTED : 0, LVIS_SELECTED);
      s = StateOfList(window);
      if (!s) return;
    }
    SetRowState(window, index, LVIS_FOCUSED, LVIS_FOCUSED);
    return;
  } else {
    // A plain click, a single-selection list and Shift without a valid mark end up here: the other
    // rows are cleared first, and then this one is selected and focused.
    for (int i = 0; i < Count(*s); ++i) {
      if (i != index) SetRowState(window, i, 0, LVIS_SELECTED);
      s = StateOfList(window);
      if (!s) return;
    }
    SetRowState(window, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  s = StateOfList(window);
  if (s) s->mark = index;
}

void OnButtonDown(HWND window, WPARAM keys, LPARAM lParam, bool twice) {
  auto s = StateOfList(window);
  if (!s) return;
  // Changing the focus sends messages to other windows at once, and their handlers may end this
  // one; hence the second lookup.
  SetFocus(window);
  s = StateOfList(window);
  if (!s) return;
  POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (HasHeader(window) && pt.y >= 0 && pt.y < s->headerHeight) {
    int divider = DividerAt(*s, pt.x);
    // The divider is tested before the column click, so a press near an edge resizes and does not
    // sort. The capture keeps mouse moves coming when the pointer leaves the window, until
    // WM_LBUTTONUP releases it.
    if (divider >= 0 && !twice) {
      s->resizing = divider;
      s->resizeStart = pt.x;
      s->resizeWidth = s->columns[divider].width;
      SetCapture(window);
      return;
    }
    for (int c = 0; c < static_cast<int>(s->columns.size()); ++c) {
      int left = ColumnLeft(*s, c);
      if (!twice && pt.x >= left && pt.x < left + s->columns[c].width && !(StyleOf(window) & LVS_NOSORTHEADER)) {
        // Goes out on the press, without waiting for the button to come up. The column is given by
        // its position, and the item is -1.
        NotifyList(window, LVN_COLUMNCLICK, -1, c, 0, 0, 0, 0, pt);
        return;
      }
    }
    return;
  }
  LVHITTESTINFO info{};
  info.pt = pt;
  HitTest(window, *s, info);
  // A hit in a later column without full-row selection has a row number but no item flag, so it is
  // treated like a click beside the rows.
  int index = (info.flags & LVHT_ONITEM) ? info.iItem : -1;
  // The selection changes before NM_CLICK, so the parent sees the new state. The second press of a
  // double click skips this, because the first one has already selected the row.
  if (!twice) ClickRow(window, index, keys);
  NotifyActivate(window, twice ? NM_DBLCLK : NM_CLICK, index, info.iSubItem, pt, static_cast<UINT>(keys));
}

void OnKeyDown(HWND window, WPARAM key) {
  auto s = StateOfList(window);
  if (!s) return;
  // Return is reported even for an empty list or one without a focused row; the item is -1 then.
  if (key == VK_RETURN) {
    int focused = -1;
    for (int i = 0; i < Count(*s); ++i)
      if (s->rows[i].state & LVIS_FOCUSED) focused = i;
    NotifyActivate(window, NM_RETURN, focused, 0, POINT{-1, -1}, 0);
    return;
  }
  if (Count(*s) == 0) return;
  // Without a focused row both Up and Down lead to row 0.
  int from = -1;
  for (int i = 0; i < Count(*s); ++i)
    if (s->rows[i].state & LVIS_FOCUSED) from = i;
  int page = RowsPerPage(window, *s);
  int to = from;
  switch (key) {
    case VK_UP: to = from < 0 ? 0 : from - 1; break;
    case VK_DOWN: to = from + 1; break;
    // One row of the old page stays in view: with a page of 8, Page Down goes from row 0 to row 7.
    case VK_PRIOR: to = from - page + 1; break;
    case VK_NEXT: to = from + page - 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(*s) - 1; break;
    default: return;
  }
  to = std::clamp(to, 0, Count(*s) - 1);
  // Passes no modifier keys, so moving with the keyboard selects just the target row and moves the
  // mark to it.
  ClickRow(window, to, 0);
  s = StateOfList(window);
  if (s) EnsureVisible(window, *s, to);
}

// Takes any distance, since Changed pulls the result back: top 2 and -8 rows give -6 and then 0.
void ScrollRows(HWND window, ListViewState& s, int rows) {
  s.top += rows;
  Changed(window, s);
}

void ScrollAcross(HWND window, ListViewState& s, int pixels) {
  s.scrollX += pixels;
  Changed(window, s);
}

}  // namespace

LRESULT CALLBACK ListViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto s = CreateState<ListViewState>(window);
    SIZE metrics = CharMetrics();
    // Leaves 4 pixels more than the text height: 16 gives rows of 20 and a header of 22.
    s->rowHeight = std::max(17, static_cast<int>(metrics.cy) + 4);
    s->headerHeight = s->rowHeight + 2;
    return DefWindowProcA(window, message, wParam, lParam);
  }
  auto s = StateOfList(window);
  if (!s) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_DESTROY:
      // The parent is going too: the rows go without notifications.
      s->rows.clear();
      return 0;
    // A larger window can leave top or scrollX too far along for the new page size; this corrects
    // them along with the bars.
    case WM_SIZE: UpdateScroll(window, *s); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    // Highlight, focus frame and text colour depend on the focus and the enabled state, so a
    // change of either needs a repaint.
    case WM_ENABLE: InvalidateRect(window, nullptr, FALSE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_PAINT:
    case WM_PRINTCLIENT:
      return PaintControl(window, message == WM_PRINTCLIENT ? wParam : 0, [&](HDC hdc) { PaintList(window, *s, hdc); });
    case WM_LBUTTONDOWN: OnButtonDown(window, wParam, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: OnButtonDown(window, wParam, lParam, true); return 0;
    case WM_MOUSEMOVE:
      // The column may have been deleted since the drag began, so its index is checked on each
      // move.
      if (s->resizing >= 0 && s->resizing < static_cast<int>(s->columns.size())) {
        // A column of 80 grabbed at x = 200 is 110 wide when the pointer is at 230. Pulling it
        // past 0 and back restores the width, because the start values do not change.
        s->columns[s->resizing].width = std::max(0, s->resizeWidth + GET_X_LPARAM(lParam) - s->resizeStart);
        Changed(window, *s);
      }
      return 0;
    case WM_LBUTTONUP:
      if (s->resizing >= 0) {
        s->resizing = -1;
        ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN: OnKeyDown(window, wParam); return 0;
    case WM_VSCROLL: {
      int page = RowsPerPage(window, *s);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollRows(window, *s, -1); break;
        case SB_LINEDOWN: ScrollRows(window, *s, 1); break;
        case SB_PAGEUP: ScrollRows(window, *s, -page); break;
        case SB_PAGEDOWN: ScrollRows(window, *s, page); break;
        case SB_THUMBTRACK:
        // The thumb gives an absolute position, which becomes a distance for ScrollRows: 30 with
        // top 12 scrolls by 18.
        case SB_THUMBPOSITION: ScrollRows(window, *s, static_cast<short>(HIWORD(wParam)) - s->top); break;
        default: break;
      }
      return 0;
    }
    case WM_HSCROLL: {
      int width = std::max(1, static_cast<int>(Client(window).right));
      switch (LOWORD(wParam)) {
        case SB_LINELEFT: ScrollAcross(window, *s, -20); break;
        case SB_LINERIGHT: ScrollAcross(window, *s, 20); break;
        case SB_PAGELEFT: ScrollAcross(window, *s, -width); break;
        case SB_PAGERIGHT: ScrollAcross(window, *s, width); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollAcross(window, *s, static_cast<short>(HIWORD(wParam)) - s->scrollX); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // Stays in force if the system setting cannot be read.
      UINT lines = 3;
      SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      int page = RowsPerPage(window, *s);
      // Turning the wheel away from the user gives a positive delta and must lower top, hence the
      // minus: one notch of 120 with 3 lines scrolls by -3.
      ScrollRows(window, *s, lines == WHEEL_PAGESCROLL ? -notches * page : -notches * static_cast<int>(lines));
      return 0;
    }
    case LVM_GETBKCOLOR: return static_cast<LRESULT>(Or(s->background, COLOR_WINDOW));
    case LVM_SETBKCOLOR:
      s->background = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTCOLOR: return static_cast<LRESULT>(Or(s->textColour, COLOR_WINDOWTEXT));
    case LVM_SETTEXTCOLOR:
      s->textColour = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case LVM_GETTEXTBKCOLOR: return static_cast<LRESULT>(Or(s->textBackground, COLOR_WINDOW));
    case LVM_SETTEXTBKCOLOR:
      s->textBackground = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return TRUE;
    case LVM_GETITEMCOUNT: return Count(*s);
    case LVM_INSERTITEMA: return lParam ? Insert(window, *s, *reinterpret_cast<const LVITEMA*>(lParam)) : -1;
    case LVM_GETITEMA: return GetItem(*s, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA: return SetItem(window, *s, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item) return 0;
      item->iItem = static_cast<int>(wParam);
      // GetItem obeys the mask, so it is set to text alone for the call and then put back; the
      // caller's structure comes back with its own mask.
      UINT mask = item->mask;
      item->mask = LVIF_TEXT;
      LRESULT ok = GetItem(*s, item);
      item->mask = mask;
      return ok && item->pszText ? static_cast<LRESULT>(std::strlen(item->pszText)) : 0;
    }
    case LVM_SETITEMTEXTA: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item) return FALSE;
      // Works on a copy, because this message must not alter the caller's structure.
      LVITEMA copy = *item;
      copy.iItem = static_cast<int>(wParam);
      copy.mask = LVIF_TEXT;
      return SetItem(window, *s, &copy);
    }
    case LVM_SETITEMSTATE: {
      auto* item = reinterpret_cast<LVITEMA*>(lParam);
      if (!item) return FALSE;
      // The row number can be -1 here, which SetState takes as the whole list.
      return SetState(window, static_cast<int>(static_cast<INT_PTR>(wParam)), item->state, item->stateMask) ? TRUE : FALSE;
    }
    case LVM_GETITEMSTATE:
      return Valid(*s, static_cast<int>(wParam)) ? static_cast<LRESULT>(s->rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_DELETEITEM: return DeleteRow(window, static_cast<int>(wParam)) ? TRUE : FALSE;
    case LVM_DELETEALLITEMS: return DeleteAll(window) ? TRUE : FALSE;
    case LVM_GETNEXTITEM: {
      int start = static_cast<int>(static_cast<INT_PTR>(wParam));
      UINT flags = LOWORD(lParam);
      // The bits asked for must be present together. With neither flag given, "want" is 0 and the
      // next row matches.
      UINT want = (flags & LVNI_SELECTED ? LVIS_SELECTED : 0) | (flags & LVNI_FOCUSED ? LVIS_FOCUSED : 0);
      // The start row itself is left out, so callers walk through the selection by passing the
      // last result back in, beginning with -1.
      for (int i = std::max(0, start + 1); i < Count(*s); ++i)
        if ((s->rows[i].state & want) == want) return i;
      return -1;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(s->rows.begin(), s->rows.end(), [](const ListRow& r) { return (r.state & LVIS_SELECTED) != 0; });
    case LVM_GETSELECTIONMARK: return s->mark;
    case LVM_SETSELECTIONMARK: {
      int previous = s->mark;
      s->mark = Valid(*s, static_cast<int>(lParam)) ? static_cast<int>(lParam) : -1;
      return previous;
    }
    case LVM_GETITEMRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      int index = static_cast<int>(wParam);
      if (!rect || !Valid(*s, index)) return FALSE;
      // The caller passes the wanted part in the left field of the rectangle, so it has to be read
      // before the result overwrites it.
      int code = rect->left;
      RECT row = RowRect(window, *s, index);
      if (code == LVIR_ICON) row.right = row.left;
      else if (code == LVIR_LABEL) row.right = ColumnLeft(*s, 1);
      *rect = row;
      return TRUE;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST: {
      auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
      if (!info) return -1;
      HitTest(window, *s, *info);
      // This message accepts a hit in every column, so a row found by HitTest counts even without
      // full-row selection.
      if (message == LVM_SUBITEMHITTEST && info->iItem >= 0 && info->flags == LVHT_NOWHERE) info->flags = LVHT_ONITEMLABEL;
      return (info->flags & LVHT_ONITEM) ? info->iItem : -1;
    }
    case LVM_ENSUREVISIBLE: EnsureVisible(window, *s, static_cast<int>(wParam)); return Valid(*s, static_cast<int>(wParam));
    case LVM_SCROLL:
      s->scrollX += static_cast<int>(wParam);
      // The vertical distance comes in pixels but the list scrolls by rows: 50 pixels with rows of
      // 20 move it by 2.
      s->top += static_cast<int>(lParam) / std::max(1, s->rowHeight);
      Changed(window, *s);
      return TRUE;
    case LVM_GETTOPINDEX: return s->top;
    case LVM_GETCOUNTPERPAGE: return RowsPerPage(window, *s);
    case LVM_INSERTCOLUMNA:
      return lParam ? InsertColumn(window, *s, static_cast<int>(wParam), *reinterpret_cast<const LVCOLUMNA*>(lParam)) : -1;
    case LVM_GETCOLUMNA: return GetColumn(*s, static_cast<int>(wParam), reinterpret_cast<LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNA: {
      auto* in = reinterpret_cast<const LVCOLUMNA*>(lParam);
      int index = static_cast<int>(wParam);
      if (!in || index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
      ListColumn& column = s->columns[index];
      if ((in->mask & LVCF_TEXT) && in->pszText) column.text = in->pszText;
      if (in->mask & LVCF_WIDTH) column.width = std::max(0, in->cx);
      if (in->mask & LVCF_FMT) column.format = in->fmt;
      if (in->mask & LVCF_SUBITEM) column.subItem = in->iSubItem;
      Changed(window, *s);
      return TRUE;
    }
    case LVM_DELETECOLUMN: {
      int index = static_cast<int>(wParam);
      if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
      s->columns.erase(s->columns.begin() + index);
      for (ListRow& row : s->rows)
        if (static_cast<size_t>(index) < row.texts.size() && row.texts.size() > 1) row.texts.erase(row.texts.begin() + index);
      Changed(window, *s);
      return TRUE;
    }
    case LVM_GETCOLUMNWIDTH: {
      int index = static_cast<int>(wParam);
      return index >= 0 && index < static_cast<int>(s->columns.size()) ? s->columns[index].width : 0;
    }
    case LVM_SETCOLUMNWIDTH: {
      int index = static_cast<int>(wParam);
      if (index < 0 || index >= static_cast<int>(s->columns.size())) return FALSE;
      // The two automatic widths are negative codes, so the 16-bit value has to be extended with
      // its sign before the comparison.
      int width = static_cast<int>(static_cast<short>(LOWORD(lParam)));
      if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        width = AutoWidth(window, *s, index, width == LVSCW_AUTOSIZE_USEHEADER);
      s->columns[index].width = std::max(0, width);
      Changed(window, *s);
      return TRUE;
    }
    case LVM_GETHEADER: return 0;  // the header is drawn by the list itself
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
      DWORD previous = s->exStyle;
      // A mask of 0 means all bits, so the new value replaces the old one. Otherwise bits outside
      // the mask stay: 0x21 with mask 0x20 and value 0 becomes 0x01.
      DWORD mask = wParam ? static_cast<DWORD>(wParam) : ~0u;
      s->exStyle = (s->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
      InvalidateRect(window, nullptr, TRUE);
      return static_cast<LRESULT>(previous);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE: return static_cast<LRESULT>(s->exStyle);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace controls
}  // namespace winlayer
