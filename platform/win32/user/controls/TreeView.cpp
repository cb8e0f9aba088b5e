// The tree view: items with text, images and data in a tree, the caret (selected) item,
// expansion, hit testing, painting in rows, vertical scrolling, and the notifications
// TVN_SELCHANGING/TVN_SELCHANGED, TVN_ITEMEXPANDING/TVN_ITEMEXPANDED, NM_CLICK, NM_DBLCLK.
#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "WinGdi.h"
#include "WinScrollBars.h"
#include "commctrl.h"
#include "winlayer/CommonControlProcs.h"
#include "winlayer/WindowTable.h"

namespace winlayer {
namespace controls {
namespace {

// Keeps a tree of items in a map from id to node and shows the open part of it as a list of rows.
// An item handle is simply the id, so handles are looked up rather than followed as pointers.
// VisibleRows flattens the tree, and painting, hit testing, scrolling and keys work on that list.
// Select, Expand and Delete notify the parent and fetch the state again afterwards, since the
// parent's handler may change or destroy it. Most changes to the tree or its layout end in
// Changed, which adjusts the scroll bar and repaints.
struct TreeNode {
  uintptr_t parent = 0;  // 0: a top-level item
  std::vector<uintptr_t> children;
  std::string text;
  int image = 0;
  int selectedImage = 0;
  LPARAM data = 0;
  UINT state = 0;
  int childrenFlag = 0;  // cChildren as set (1: show a button even without children)
};

// Each id in roots or in a children list must have an entry in nodes, because much of the code
// reads nodes with [], which would silently add an empty entry for a missing id. Ids only count
// up, so the handle of a deleted item does not come to mean a new one. An id of 0 stands for no
// item.
struct TreeState {
  std::map<uintptr_t, TreeNode> nodes;
  std::vector<uintptr_t> roots;
  uintptr_t nextId = 0x1000;
  uintptr_t caret = 0;
  HIMAGELIST images = nullptr;
  HIMAGELIST stateImages = nullptr;
  int itemHeight = 18;
  int indent = 19;
  int topRow = 0;  // first visible row
  COLORREF background = CLR_NONE;
  COLORREF textColor = CLR_NONE;
};

std::shared_ptr<TreeState> StateOf(HWND window) { return WindowSlotAs<TreeState>(window, WindowSlot::Control); }

HTREEITEM ToHandle(uintptr_t id) { return reinterpret_cast<HTREEITEM>(id); }
uintptr_t ToId(HTREEITEM item) { return reinterpret_cast<uintptr_t>(item); }

// The lookup for handles that come from outside: an unknown one gives null and adds nothing to the
// map.
TreeNode* NodeOf(TreeState& s, HTREEITEM item) {
  auto it = s.nodes.find(ToId(item));
  return it == s.nodes.end() ? nullptr : &it->second;
}

// The parent must be 0 or an existing id. The reference points into the state, so it ends with the
// parent node.
std::vector<uintptr_t>& SiblingsOf(TreeState& s, uintptr_t parent) {
  return parent ? s.nodes[parent].children : s.roots;
}

bool HasButton(const TreeNode& node) { return !node.children.empty() || node.childrenFlag > 0; }

struct Row {
  uintptr_t id;
  int depth;
};

// Walks depth first and lists an item before its children. If A is open and holds B and C, with D
// after it, the rows are A at 0, B and C at 1, and D at 0. Branches under a closed item are
// skipped, even if they are marked open themselves.
void CollectRows(TreeState& s, const std::vector<uintptr_t>& level, int depth, std::vector<Row>& rows) {
  for (uintptr_t id : level) {
    rows.push_back({id, depth});
    const TreeNode& node = s.nodes[id];
    if (node.state & TVIS_EXPANDED) CollectRows(s, node.children, depth + 1, rows);
  }
}

std::vector<Row> VisibleRows(TreeState& s) {
  std::vector<Row> rows;
  CollectRows(s, s.roots, 0, rows);
  return rows;
}

// Gives -1 for an item that sits in a closed branch, as well as for an unknown id.
int RowOf(const std::vector<Row>& rows, uintptr_t id) {
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].id == id) return static_cast<int>(i);
  return -1;
}

DWORD StyleOf(HWND window) { return static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)); }

// Left edge of a row's image (or text when there is no image list).
int ContentLeft(HWND window, const TreeState& s, int depth) {
  // With either style each level has one more indent in front of it, which leaves room for the
  // button of top-level items. At indent 19 and depth 2 the content starts at 2 + 38 + 19 = 59,
  // and without the styles at 40.
  int lead = (StyleOf(window) & (TVS_LINESATROOT | TVS_HASBUTTONS)) ? s.indent : 0;
  return 2 + depth * s.indent + lead;
}

int ImageWidth(const TreeState& s) {
  int cx = 0, cy = 0;
  // The 3 pixels are the gap before the text. Paint adds the same gap, so hit testing and drawing
  // agree.
  return s.images && ImageList_GetIconSize(s.images, &cx, &cy) ? cx + 3 : 0;
}

int VisibleRowCount(HWND window, const TreeState& s) {
  RECT client{};
  GetClientRect(window, &client);
  // Counts whole rows only: 100 pixels at 18 a row give 5. The minimum of 1 keeps paging moving in
  // a very small window. The division relies on itemHeight being above 0, which TVM_SETITEMHEIGHT
  // ensures.
  return std::max(1, static_cast<int>(client.bottom / s.itemHeight));
}

void UpdateScroll(HWND window, TreeState& s) {
  int total = static_cast<int>(VisibleRows(s).size());
  int page = VisibleRowCount(window, s);
  // Keeps the last page full where there are enough rows: with 30 rows and a page of 5, topRow
  // goes no higher than 25. Callers may therefore set topRow out of range and leave the correction
  // to this line.
  s.topRow = std::clamp(s.topRow, 0, std::max(0, total - page));
  // The range ends at the last row index, 29 for 30 rows. The system takes the page off itself, so
  // the thumb stops at 25, the same limit as the clamp.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, total - 1),
                  static_cast<UINT>(page), s.topRow, 0};
  SetScrollInfo(window, SB_VERT, &info, TRUE);
}

void Changed(HWND window, TreeState& s) {
  UpdateScroll(window, s);
  InvalidateRect(window, nullptr, TRUE);
}

// Describes an item for a notification. An id of 0 leaves the handle null and the other fields
// zero; any other id must exist. The text is not filled in, and the mask says so.
void FillItem(TreeState& s, uintptr_t id, TVITEMA& item) {
  item = TVITEMA{};
  item.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
  item.hItem = ToHandle(id);
  if (!id) return;
  const TreeNode& node = s.nodes[id];
  item.lParam = node.data;
  // Selection is not stored in the node. It is derived from caret, so there is one place to change
  // and at most one selected item.
  item.state = node.state | (id == s.caret ? TVIS_SELECTED : 0);
  item.iImage = node.image;
  item.iSelectedImage = node.selectedImage;
}

// Returns the parent's answer, which the callers read as a refusal when it is not 0.
LRESULT NotifyTree(HWND window, UINT code, UINT action, uintptr_t oldId, uintptr_t newId) {
  auto s = StateOf(window);
  NMTREEVIEWA nm{};
  nm.action = action;
  if (s) {
    FillItem(*s, oldId, nm.itemOld);
    FillItem(*s, newId, nm.itemNew);
  }
  return NotifyParent(window, &nm.hdr, code);
}

// Moves the caret, or clears it when id is 0. An unknown id is refused. Choosing the present caret
// succeeds at once and sends no notifications.
bool Select(HWND window, uintptr_t id, UINT action) {
  auto s = StateOf(window);
  if (!s || (id && !s->nodes.count(id))) return false;
  if (s->caret == id) return true;
  uintptr_t old = s->caret;
  // Asked before anything changes, so a refusal leaves the tree as it was.
  if (NotifyTree(window, TVN_SELCHANGINGA, action, old, id)) return false;
  s = StateOf(window);
  if (!s) return false;
  s->caret = id;
  // The new caret item is made visible: its ancestors open.
  for (uintptr_t p = id ? s->nodes[id].parent : 0; p; p = s->nodes[p].parent) s->nodes[p].state |= TVIS_EXPANDED;
  Changed(window, *s);
  NotifyTree(window, TVN_SELCHANGEDA, action, old, id);
  return true;
}

bool Expand(HWND window, uintptr_t id, UINT code) {
  auto s = StateOf(window);
  if (!s || !s->nodes.count(id)) return false;
  TreeNode& node = s->nodes[id];
  bool open = (node.state & TVIS_EXPANDED) != 0;
  // Any code other than expand and collapse acts as a toggle.
  bool want = code == TVE_EXPAND ? true : code == TVE_COLLAPSE ? false : !open;
  // False means that nothing changed. OnKey relies on this to move on to the parent when the item
  // is already closed.
  if (want == open) return false;
  if (node.children.empty() && want) {
    node.state |= TVIS_EXPANDEDONCE;
    return false;
  }
  UINT action = want ? TVE_EXPAND : TVE_COLLAPSE;
  if (NotifyTree(window, TVN_ITEMEXPANDINGA, action, 0, id)) return false;
  // The handler may have destroyed the control or deleted this item, so both are looked up again
  // and the earlier node reference is not used any more.
  s = StateOf(window);
  if (!s || !s->nodes.count(id)) return false;
  TreeNode& target = s->nodes[id];
  if (want) target.state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
  else target.state &= ~static_cast<UINT>(TVIS_EXPANDED);
  // A collapsed branch cannot hold the caret.
  if (!want) {
    // The walk starts at the caret's parent, so a caret on the collapsed item itself stays. If the
    // caret lies anywhere below, the walk up meets id and the caret moves there.
    for (uintptr_t p = s->caret ? s->nodes[s->caret].parent : 0; p; p = s->nodes[p].parent) {
      if (p == id) {
        s->caret = id;
        break;
      }
    }
  }
  Changed(window, *s);
  NotifyTree(window, TVN_ITEMEXPANDEDA, action, 0, id);
  return true;
}

uintptr_t Insert(HWND window, TreeState& s, const TVINSERTSTRUCTA& in) {
  uintptr_t parent = (in.hParent == TVI_ROOT || !in.hParent) ? 0 : ToId(in.hParent);
  // An unknown parent makes the insert fail with 0, before an id is used up.
  if (parent && !s.nodes.count(parent)) return 0;
  uintptr_t id = s.nextId++;
  TreeNode node;
  node.parent = parent;
  const TVITEMA& item = in.item;
  // A text pointer of -1 is the callback marker, not an address, and must not be read; the text
  // stays empty.
  if ((item.mask & TVIF_TEXT) && item.pszText && item.pszText != reinterpret_cast<LPSTR>(-1)) node.text = item.pszText;
  if (item.mask & TVIF_IMAGE) node.image = item.iImage;
  if (item.mask & TVIF_SELECTEDIMAGE) node.selectedImage = item.iSelectedImage;
  if (item.mask & TVIF_PARAM) node.data = item.lParam;
  // The selected bit is dropped, because selection is kept in caret alone.
  if (item.mask & TVIF_STATE) node.state = item.state & item.stateMask & ~static_cast<UINT>(TVIS_SELECTED);
  if (item.mask & TVIF_CHILDREN) node.childrenFlag = item.cChildren;
  // Copied before the node is moved into the map, since the sort below still needs the text.
  std::string text = node.text;
  s.nodes[id] = std::move(node);
  auto& siblings = SiblingsOf(s, parent);
  // The end is the starting choice, so it also serves TVI_LAST, a null value and a sibling that is
  // not found under this parent.
  auto position = siblings.end();
  if (in.hInsertAfter == TVI_FIRST) {
    position = siblings.begin();
  } else if (in.hInsertAfter == TVI_SORT) {
    // Goes in front of the first sibling with a greater text, so equal texts keep their order of
    // insertion: "b" added to a, b, c lands at index 2. The comparison is by character code, and
    // it gives a sorted list only if the siblings were in order already.
    position = std::find_if(siblings.begin(), siblings.end(), [&](uintptr_t other) { return s.nodes[other].text > text; });
  } else if (in.hInsertAfter != TVI_LAST && in.hInsertAfter) {
    auto after = std::find(siblings.begin(), siblings.end(), ToId(in.hInsertAfter));
    if (after != siblings.end()) position = after + 1;
  }
  siblings.insert(position, id);
  Changed(window, s);
  return id;
}

// Lists children before their parent. Delete depends on this order, because it needs the parent's
// node to take a child out of its list.
void CollectSubtree(TreeState& s, uintptr_t id, std::vector<uintptr_t>& out) {
  for (uintptr_t child : s.nodes[id].children) CollectSubtree(s, child, out);
  out.push_back(id);
}

bool Delete(HWND window, HTREEITEM item) {
  auto s = StateOf(window);
  if (!s) return false;
  std::vector<uintptr_t> doomed;
  // TVI_ROOT and a null handle both empty the whole tree.
  if (item == TVI_ROOT || !item) {
    for (uintptr_t root : std::vector<uintptr_t>(s->roots)) CollectSubtree(*s, root, doomed);
  } else {
    if (!s->nodes.count(ToId(item))) return false;
    CollectSubtree(*s, ToId(item), doomed);
  }
  // Notifications go out in a first pass while the tree is still whole, so the parent can still
  // ask about the item named in itemOld. If the control disappears meanwhile, there is nothing
  // left to remove.
  for (uintptr_t id : doomed) {
    NotifyTree(window, TVN_DELETEITEMA, 0, id, 0);
    s = StateOf(window);
    if (!s) return true;
  }
  for (uintptr_t id : doomed) {
    auto it = s->nodes.find(id);
    // An item may already be gone if the parent's handler deleted it during the first pass.
    if (it == s->nodes.end()) continue;
    auto& siblings = SiblingsOf(*s, it->second.parent);
    siblings.erase(std::remove(siblings.begin(), siblings.end(), id), siblings.end());
    s->nodes.erase(id);
    // Removing the caret item leaves no selection.
    if (s->caret == id) s->caret = 0;
  }
  Changed(window, *s);
  return true;
}

// Answers the TVGN_ relations, with 0 where there is no such item. Visible here means that the
// ancestors are open, so a row scrolled out of the window still counts for the next, previous and
// last visible item; only TVGN_FIRSTVISIBLE depends on the scroll position.
uintptr_t NextItem(TreeState& s, UINT code, uintptr_t id) {
  auto sibling = [&](int step) -> uintptr_t {
    if (!s.nodes.count(id)) return 0;
    auto& siblings = SiblingsOf(s, s.nodes[id].parent);
    auto it = std::find(siblings.begin(), siblings.end(), id);
    // The signed index lets a step back from the first sibling become -1, which the range check
    // turns into 0.
    long index = (it - siblings.begin()) + step;
    return index >= 0 && index < static_cast<long>(siblings.size()) ? siblings[index] : 0;
  };
  std::vector<Row> rows;
  switch (code) {
    case TVGN_ROOT: return s.roots.empty() ? 0 : s.roots.front();
    case TVGN_NEXT: return sibling(1);
    case TVGN_PREVIOUS: return sibling(-1);
    case TVGN_PARENT: return s.nodes.count(id) ? s.nodes[id].parent : 0;
    case TVGN_CHILD:
      if (!id) return s.roots.empty() ? 0 : s.roots.front();
      return s.nodes.count(id) && !s.nodes[id].children.empty() ? s.nodes[id].children.front() : 0;
    case TVGN_CARET: return s.caret;
    case TVGN_FIRSTVISIBLE:
      rows = VisibleRows(s);
      return s.topRow < static_cast<int>(rows.size()) ? rows[s.topRow].id : 0;
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      rows = VisibleRows(s);
      int row = RowOf(rows, id);
      // An item in a closed branch has no row, so it has no visible neighbours either.
      int next = row < 0 ? -1 : row + (code == TVGN_NEXTVISIBLE ? 1 : -1);
      return next >= 0 && next < static_cast<int>(rows.size()) ? rows[next].id : 0;
    }
    case TVGN_LASTVISIBLE:
      rows = VisibleRows(s);
      return rows.empty() ? 0 : rows.back().id;
    default: return 0;
  }
}

uintptr_t HitTest(HWND window, TreeState& s, POINT pt, UINT* flags) {
  std::vector<Row> rows = VisibleRows(s);
  RECT client{};
  GetClientRect(window, &client);
  // At 18 pixels a row and topRow 3, y = 40 falls in row 2 + 3 = 5.
  int row = pt.y >= 0 ? pt.y / s.itemHeight + s.topRow : -1;
  if (pt.y < 0 || pt.y >= client.bottom || pt.x < 0 || pt.x >= client.right || row >= static_cast<int>(rows.size())) {
    if (flags) *flags = TVHT_NOWHERE;
    return 0;
  }
  const Row& r = rows[row];
  const TreeNode& node = s.nodes[r.id];
  // The zones are tested from left to right. At depth 1 with indent 19, buttons and 16 pixel
  // images, left is 40 and the text starts at 59: up to 20 is indent, 21 to 39 button, 40 to 58
  // icon, then the label for its width, and the rest is to the right of the item.
  int left = ContentLeft(window, s, r.depth);
  int textLeft = left + ImageWidth(s);
  int textRight = textLeft + MeasureText(window, node.text).cx + 4;
  UINT f = TVHT_ONITEMRIGHT;
  if (pt.x < left - s.indent) f = TVHT_ONITEMINDENT;
  else if (pt.x < left) f = HasButton(node) && (StyleOf(window) & TVS_HASBUTTONS) ? TVHT_ONITEMBUTTON : TVHT_ONITEMINDENT;
  else if (pt.x < textLeft) f = TVHT_ONITEMICON;
  else if (pt.x < textRight) f = TVHT_ONITEMLABEL;
  if (flags) *flags = f;
  return r.id;
}

void DrawButton(HDC hdc, int cx, int cy, bool open) {
  // FillRect and FrameRect leave out the right and bottom edges, so this box is 9 by 9 pixels with
  // cx, cy in its middle.
  RECT box{cx - 4, cy - 4, cx + 5, cy + 5};
  FillRect(hdc, &box, GetSysColorBrush(COLOR_WINDOW));
  FrameRect(hdc, &box, GetSysColorBrush(COLOR_BTNSHADOW));
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(hdc, pen);
  MoveToEx(hdc, cx - 2, cy, nullptr);
  // LineTo stops short of its end point, so the bar runs from cx - 2 to cx + 2 and is centred.
  LineTo(hdc, cx + 3, cy);
  // The second bar turns the minus of an open item into the plus of a closed one.
  if (!open) {
    MoveToEx(hdc, cx, cy - 2, nullptr);
    LineTo(hdc, cx, cy + 3);
  }
  SelectObject(hdc, old);
  DeleteObject(pen);
}

void Paint(HWND window) {
  auto s = StateOf(window);
  PAINTSTRUCT ps;
  HDC hdc = BeginPaint(window, &ps);
  if (!hdc) return;
  RECT client{};
  GetClientRect(window, &client);
  // A brush is created only for a colour set by the program and deleted after the fill; the system
  // brush is not ours to delete.
  HBRUSH back = s && s->background != CLR_NONE ? CreateSolidBrush(s->background) : nullptr;
  FillRect(hdc, &client, back ? back : GetSysColorBrush(COLOR_WINDOW));
  if (back) DeleteObject(back);
  if (!s) {
    EndPaint(window, &ps);
    return;
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessageA(window, WM_GETFONT, 0, 0));
  HGDIOBJ oldFont = SelectObject(hdc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(hdc, TRANSPARENT);
  // TVS_SHOWSELALWAYS gives the selection its full colours without the focus; otherwise it turns
  // to the button face colour.
  bool focused = GetFocus() == window || (StyleOf(window) & TVS_SHOWSELALWAYS);
  std::vector<Row> rows = VisibleRows(*s);
  for (int i = s->topRow; i < static_cast<int>(rows.size()); ++i) {
    int top = (i - s->topRow) * s->itemHeight;
    // Rows further down cannot be seen. A partly visible last row is still drawn, though
    // VisibleRowCount does not count it.
    if (top >= client.bottom) break;
    const TreeNode& node = s->nodes[rows[i].id];
    bool selected = rows[i].id == s->caret;
    int left = ContentLeft(window, *s, rows[i].depth);
    if (HasButton(node) && (StyleOf(window) & TVS_HASBUTTONS) && (rows[i].depth > 0 || (StyleOf(window) & TVS_LINESATROOT)))
      DrawButton(hdc, left - s->indent / 2 - 1, top + s->itemHeight / 2, (node.state & TVIS_EXPANDED) != 0);
    int textLeft = left;
    if (s->images) {
      int cx = 0, cy = 0;
      ImageList_GetIconSize(s->images, &cx, &cy);
      ImageList_Draw(s->images, selected ? node.selectedImage : node.image, hdc, left, top + (s->itemHeight - cy) / 2,
                     ILD_TRANSPARENT);
      textLeft += cx + 3;
    }
    SIZE extent = MeasureText(window, node.text);
    // The same width as in HitTest and ItemRect, the text plus 4, so the highlight matches the
    // area that reacts to clicks.
    RECT label{textLeft, top + 1, textLeft + extent.cx + 4, top + s->itemHeight - 1};
    COLORREF textColor = s->textColor != CLR_NONE ? s->textColor : GetSysColor(COLOR_WINDOWTEXT);
    if (selected) {
      FillRect(hdc, &label, GetSysColorBrush(focused ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
      if (focused) textColor = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    SetTextColor(hdc, textColor);
    RECT textBox{label.left + 2, top, label.right, top + s->itemHeight};
    DrawTextA(hdc, node.text.c_str(), -1, &textBox, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  }
  SelectObject(hdc, oldFont);
  EndPaint(window, &ps);
}

void ScrollRows(HWND window, int rows) {
  auto s = StateOf(window);
  if (!s) return;
  // May go out of range here; Changed brings it back.
  s->topRow += rows;
  Changed(window, *s);
}

LRESULT GetItem(TreeState& s, TVITEMA* item) {
  if (!item) return FALSE;
  TreeNode* node = NodeOf(s, item->hItem);
  if (!node) return FALSE;
  if (item->mask & TVIF_TEXT && item->pszText && item->cchTextMax > 0) {
    // Room is kept for the terminating zero: cchTextMax 4 copies at most three characters.
    size_t n = std::min<size_t>(node->text.size(), static_cast<size_t>(item->cchTextMax - 1));
    std::memcpy(item->pszText, node->text.data(), n);
    item->pszText[n] = '\0';
  }
  if (item->mask & TVIF_IMAGE) item->iImage = node->image;
  if (item->mask & TVIF_SELECTEDIMAGE) item->iSelectedImage = node->selectedImage;
  if (item->mask & TVIF_PARAM) item->lParam = node->data;
  if (item->mask & TVIF_STATE)
    item->state = (node->state | (ToId(item->hItem) == s.caret ? TVIS_SELECTED : 0)) & (item->stateMask ? item->stateMask : ~0u);
  // Real children outrank the flag the program set, which counts only while the item has none.
  if (item->mask & TVIF_CHILDREN) item->cChildren = node->children.empty() ? node->childrenFlag : 1;
  return TRUE;
}

LRESULT SetItem(HWND window, TreeState& s, const TVITEMA* item) {
  if (!item) return FALSE;
  TreeNode* node = NodeOf(s, item->hItem);
  if (!node) return FALSE;
  if ((item->mask & TVIF_TEXT) && item->pszText && item->pszText != reinterpret_cast<LPSTR>(-1)) node->text = item->pszText;
  if (item->mask & TVIF_IMAGE) node->image = item->iImage;
  if (item->mask & TVIF_SELECTEDIMAGE) node->selectedImage = item->iSelectedImage;
  if (item->mask & TVIF_PARAM) node->data = item->lParam;
  if (item->mask & TVIF_STATE) {
    // The selected bit cannot be set this way; it follows the caret, which changes through Select.
    UINT mask = item->stateMask & ~static_cast<UINT>(TVIS_SELECTED);
    node->state = (node->state & ~mask) | (item->state & mask);
  }
  if (item->mask & TVIF_CHILDREN) node->childrenFlag = item->cChildren;
  InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}

LRESULT ItemRect(HWND window, TreeState& s, BOOL textOnly, RECT* rect) {
  if (!rect) return FALSE;
  HTREEITEM item = nullptr;
  // The caller passes the item handle in the first bytes of the rectangle that receives the
  // result. It must be read before the rectangle is written, and copying the bytes avoids reading
  // a RECT through a pointer of another type.
  std::memcpy(&item, rect, sizeof(item));
  std::vector<Row> rows = VisibleRows(s);
  int row = RowOf(rows, ToId(item));
  // An item in a closed branch has no rectangle. One that is merely scrolled away does: row 4 with
  // topRow 6 starts at -36.
  if (row < 0) return FALSE;
  RECT client{};
  GetClientRect(window, &client);
  int top = (row - s.topRow) * s.itemHeight;
  *rect = RECT{0, top, client.right, top + s.itemHeight};
  if (textOnly) {
    rect->left = ContentLeft(window, s, rows[row].depth) + ImageWidth(s);
    rect->right = rect->left + MeasureText(window, s.nodes[ToId(item)].text).cx + 4;
  }
  return TRUE;
}

void OnClick(HWND window, LPARAM lParam, bool twice) {
  auto s = StateOf(window);
  if (!s) return;
  // Takes the focus so that the arrow keys reach OnKey from now on.
  SetFocus(window);
  UINT flags = 0;
  uintptr_t id = HitTest(window, *s, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, &flags);
  if (!twice) {
    // A click on the button opens or closes the item, leaves the selection alone as far as Select
    // is concerned, and sends no NM_CLICK.
    if (id && flags == TVHT_ONITEMBUTTON) {
      Expand(window, id, TVE_TOGGLE);
      return;
    }
    // TVHT_ONITEM covers the icon and the label, so a click on the indent or to the right of the
    // text selects nothing but is still reported.
    if (id && (flags & TVHT_ONITEM)) Select(window, id, TVC_BYMOUSE);
    NMHDR nm{};
    NotifyParent(window, &nm, NM_CLICK);
    return;
  }
  NMHDR nm{};
  // A non-zero answer means the parent has dealt with the double-click, and the item is not
  // toggled. Expand checks the id again, since the handler may have deleted the item.
  if (NotifyParent(window, &nm, NM_DBLCLK)) return;
  if (id && (flags & TVHT_ONITEM)) Expand(window, id, TVE_TOGGLE);
}

void OnKey(HWND window, WPARAM key) {
  auto s = StateOf(window);
  if (!s) return;
  std::vector<Row> rows = VisibleRows(*s);
  // Without a caret the row is -1, so Down goes to row 0 and Up does nothing.
  int row = RowOf(rows, s->caret);
  switch (key) {
    case VK_UP:
      if (row > 0) Select(window, rows[row - 1].id, TVC_BYKEYBOARD);
      break;
    case VK_DOWN:
      if (row + 1 < static_cast<int>(rows.size())) Select(window, rows[row + 1].id, TVC_BYKEYBOARD);
      else if (row < 0 && !rows.empty()) Select(window, rows.front().id, TVC_BYKEYBOARD);
      break;
    case VK_LEFT:
      // Left first closes an open item. On one that is closed or has no children Expand returns
      // false, and the caret goes to the parent, if there is one.
      if (s->caret && !Expand(window, s->caret, TVE_COLLAPSE) && s->nodes[s->caret].parent)
        Select(window, s->nodes[s->caret].parent, TVC_BYKEYBOARD);
      break;
    case VK_RIGHT:
      if (s->caret) Expand(window, s->caret, TVE_EXPAND);
      break;
    case VK_RETURN: {
      NMHDR nm{};
      NotifyParent(window, &nm, NM_RETURN);
      break;
    }
    default: break;
  }
}

}  // namespace

LRESULT CALLBACK TreeViewProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto s = StateOf(window);
  // The two creation messages may arrive without state, and their cases do not use s.
  if (!s && message != WM_NCCREATE && message != WM_CREATE) return DefWindowProcA(window, message, wParam, lParam);
  switch (message) {
    case WM_NCCREATE:
      SetWindowSlot(window, WindowSlot::Control, std::make_shared<TreeState>());
      return TRUE;
    case WM_CREATE: return 0;
    // Deletes the items one by one, so that the parent gets TVN_DELETEITEM for each and can
    // release what it stored in lParam.
    case WM_DESTROY: Delete(window, TVI_ROOT); return 0;
    case WM_PAINT: Paint(window); return 0;
    case WM_ERASEBKGND: return 1;
    // A taller window may leave room below the last row, so topRow has to be clamped again.
    case WM_SIZE: UpdateScroll(window, *s); return 0;
    case WM_GETDLGCODE: return 0x0001 | 0x0004;  // DLGC_WANTARROWS | DLGC_WANTCHARS
    case WM_SETFOCUS:
    case WM_KILLFOCUS: InvalidateRect(window, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN: OnClick(window, lParam, false); return 0;
    case WM_LBUTTONDBLCLK: OnClick(window, lParam, true); return 0;
    case WM_KEYDOWN: OnKey(window, wParam); return 0;
    case WM_VSCROLL: {
      int page = VisibleRowCount(window, *s);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: ScrollRows(window, -1); break;
        case SB_LINEDOWN: ScrollRows(window, 1); break;
        case SB_PAGEUP: ScrollRows(window, -page); break;
        case SB_PAGEDOWN: ScrollRows(window, page); break;
        case SB_THUMBTRACK:
        // The thumb gives an absolute row, while ScrollRows takes a distance, so the present
        // topRow is subtracted.
        case SB_THUMBPOSITION: ScrollRows(window, static_cast<short>(HIWORD(wParam)) - s->topRow); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL: {
      // The value used if the system setting cannot be read.
      UINT lines = 3;
      SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
      int notches = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
      // Turning the wheel forward gives a positive delta and must lower topRow, hence the minus: a
      // delta of -240 at 3 lines a notch is -2 notches and scrolls 6 rows down.
      ScrollRows(window, lines == WHEEL_PAGESCROLL ? -notches * VisibleRowCount(window, *s) : -notches * static_cast<int>(lines));
      return 0;
    }
    case TVM_INSERTITEMA:
      return lParam ? static_cast<LRESULT>(Insert(window, *s, *reinterpret_cast<const TVINSERTSTRUCTA*>(lParam))) : 0;
    case TVM_DELETEITEM: return Delete(window, reinterpret_cast<HTREEITEM>(lParam)) ? TRUE : FALSE;
    // Only the two low bits, which tell collapse, expand and toggle apart, are passed on.
    case TVM_EXPAND: return Expand(window, ToId(reinterpret_cast<HTREEITEM>(lParam)), static_cast<UINT>(wParam) & 3) ? TRUE : FALSE;
    case TVM_GETITEMRECT: return ItemRect(window, *s, static_cast<BOOL>(wParam), reinterpret_cast<RECT*>(lParam));
    case TVM_GETCOUNT: return static_cast<LRESULT>(s->nodes.size());
    case TVM_GETINDENT: return s->indent;
    case TVM_SETINDENT:
      s->indent = std::max(0, static_cast<int>(wParam));
      Changed(window, *s);
      return 0;
    case TVM_GETIMAGELIST: return reinterpret_cast<LRESULT>(wParam == TVSIL_STATE ? s->stateImages : s->images);
    case TVM_SETIMAGELIST: {
      // A reference, so the exchange below works on whichever list wParam names. The old list goes
      // back to the caller and is not destroyed here.
      HIMAGELIST& slot = wParam == TVSIL_STATE ? s->stateImages : s->images;
      HIMAGELIST previous = slot;
      slot = reinterpret_cast<HIMAGELIST>(lParam);
      Changed(window, *s);
      return reinterpret_cast<LRESULT>(previous);
    }
    case TVM_GETNEXTITEM: return static_cast<LRESULT>(NextItem(*s, static_cast<UINT>(wParam), ToId(reinterpret_cast<HTREEITEM>(lParam))));
    case TVM_SELECTITEM:
      if (wParam == TVGN_CARET) return Select(window, ToId(reinterpret_cast<HTREEITEM>(lParam)), TVC_UNKNOWN) ? TRUE : FALSE;
      return wParam == TVGN_FIRSTVISIBLE || wParam == TVGN_DROPHILITE ? TRUE : FALSE;
    case TVM_GETITEMA: return GetItem(*s, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA: return SetItem(window, *s, reinterpret_cast<const TVITEMA*>(lParam));
    case TVM_HITTEST: {
      auto* info = reinterpret_cast<TVHITTESTINFO*>(lParam);
      if (!info) return 0;
      info->hItem = ToHandle(HitTest(window, *s, info->pt, &info->flags));
      return reinterpret_cast<LRESULT>(info->hItem);
    }
    case TVM_ENSUREVISIBLE: {
      uintptr_t id = ToId(reinterpret_cast<HTREEITEM>(lParam));
      if (!s->nodes.count(id)) return FALSE;
      // Opens the ancestors directly, without asking or telling the parent. After this the item is
      // sure to have a row.
      for (uintptr_t p = s->nodes[id].parent; p; p = s->nodes[p].parent) s->nodes[p].state |= TVIS_EXPANDED;
      std::vector<Row> rows = VisibleRows(*s);
      int row = RowOf(rows, id);
      int page = VisibleRowCount(window, *s);
      // Scrolls as little as needed: with a page of 5 and topRow 0, row 12 gives topRow 8, which
      // makes it the last full row. A row already in view moves nothing.
      if (row < s->topRow) s->topRow = row;
      else if (row >= s->topRow + page) s->topRow = row - page + 1;
      Changed(window, *s);
      return TRUE;
    }
    case TVM_SETITEMHEIGHT: {
      int previous = s->itemHeight;
      // Zero or less goes back to 18, which also keeps the divisions by itemHeight valid.
      s->itemHeight = static_cast<int>(wParam) > 0 ? static_cast<int>(wParam) : 18;
      Changed(window, *s);
      return previous;
    }
    case TVM_GETITEMHEIGHT: return s->itemHeight;
    case TVM_SETBKCOLOR: {
      COLORREF previous = s->background;
      // CLR_NONE makes Paint use the system's window colour again.
      s->background = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return static_cast<LRESULT>(previous);
    }
    case TVM_SETTEXTCOLOR: {
      COLORREF previous = s->textColor;
      s->textColor = static_cast<COLORREF>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return static_cast<LRESULT>(previous);
    }
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}

// Completes the header and sends it to the parent, for the tab control too. The header must be the
// first member of any larger structure, as in NMTREEVIEWA, since the parent gets only its address.
// Without a parent the result is 0, which the callers take as consent.
LRESULT NotifyParent(HWND control, NMHDR* header, UINT code) {
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  return parent ? SendMessageA(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header)) : 0;
}

// Measures in the control's font, or the default GUI font if it has none, on a temporary memory
// DC, so it works outside painting. The painting code must pick the same font, or widths and hit
// areas would be off. If no DC can be made the size is 0 by 0.
SIZE MeasureText(HWND control, const std::string& text) {
  SIZE size{0, 0};
  HDC hdc = CreateCompatibleDC(nullptr);
  if (!hdc) return size;
  HFONT font = control ? reinterpret_cast<HFONT>(SendMessageA(control, WM_GETFONT, 0, 0)) : nullptr;
  HGDIOBJ old = SelectObject(hdc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT));
  GetTextExtentPoint32A(hdc, text.c_str(), static_cast<int>(text.size()), &size);
  // The DC gets its first font back before it is deleted; the control's font is not ours to
  // destroy.
  SelectObject(hdc, old);
  DeleteDC(hdc);
  return size;
}

}  // namespace controls
}  // namespace winlayer
