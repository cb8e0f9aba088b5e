/*
 * Builds the shell's dialog templates, pictures and blank HTML pages in code and hands them to the
 * winlayer registries under the numbers and names that the dialogs use. Small helpers produce the
 * data: the Art functions return rows of characters with a palette, Item and Template fill in the
 * dialog descriptions. RegisterShellResources runs them in one pass and has to be called before a
 * dialog is created from one of these templates, as CScrollHostDlg::Attach and the CTopBarDlg
 * constructor do.
 */
#include "ShellResources.h"

#include <mutex>

#include "commctrl.h"
#include "WinCursors.h"
#include "WinControls.h"
#include "ShellTexts.h"
#include "winlayer/Browser.h"
#include "winlayer/Resources.h"

namespace {

using winlayer::DialogItem;
using winlayer::DialogTemplate;
using winlayer::PixelArt;

constexpr uint32_t kWhite = 0xFFFFFFFFu;

// 16 x 16 pictures of the function tree (white is the transparent colour of the list).
PixelArt TreeRootArt() {
  // Each character is one pixel and is looked up in the palette that follows the rows, so a row
  // needs exactly 16 characters and a new letter needs a palette entry.
  return PixelArt{{"................", "................", ".######.........", "#oooooo#........",
                   "#oooooo########.", "#oooooooooooooo#", "#yyyyyyyyyyyyyy#", "#yyyyyyyyyyyyyy#",
                   "#yyyyyyyyyyyyyy#", "#yyyyyyyyyyyyyy#", "#yyyyyyyyyyyyyy#", "#yyyyyyyyyyyyyy#",
                   "#yyyyyyyyyyyyyy#", ".##############.", "................", "................"},
                  {{'.', kWhite}, {'#', 0xFF8A6D1Fu}, {'o', 0xFFF2C94Cu}, {'y', 0xFFF6D776u}}};
}

PixelArt TreeBranchArt() {
  return PixelArt{{"................", "................", ".######.........", "#oooooo#........",
                   "#oooooo#######..", "#oooooooooooo#..", "#oo############.", "#o#yyyyyyyyyyyy#",
                   "#o#yyyyyyyyyyy#.", "##yyyyyyyyyyyy#.", "#yyyyyyyyyyyy#..", "#yyyyyyyyyyyy#..",
                   "##############..", "................", "................", "................"},
                  {{'.', kWhite}, {'#', 0xFF8A6D1Fu}, {'o', 0xFFF2C94Cu}, {'y', 0xFFF9E3A0u}}};
}

PixelArt TreeLeafArt() {
  // The paper colour 'w' is slightly off white on purpose of the mask: pure kWhite would turn
  // transparent in the list along with the '.' background.
  return PixelArt{{"................", "...#########....", "...#wwwwwww##...", "...#wwwwwww#w#..",
                   "...#wwwwwww####.", "...#wbbbbbwwww#.", "...#wwwwwwwwww#.", "...#wbbbbbbbbw#.",
                   "...#wwwwwwwwww#.", "...#wbbbbbbbbw#.", "...#wwwwwwwwww#.", "...#wbbbbbbbbw#.",
                   "...#wwwwwwwwww#.", "...############.", "................", "................"},
                  {{'.', kWhite}, {'#', 0xFF4A6A8Au}, {'w', 0xFFF4F8FCu}, {'b', 0xFF6C8FB5u}}};
}

// The 6 x 50 tree toggle: an arrow pointing where the tree goes.
PixelArt ToggleArt(bool show) {
  PixelArt art;
  art.palette = {{'b', 0xFF2D6FB7u}, {'a', 0xFFFFFFFFu}};
  for (int y = 0; y < 50; ++y) {
    std::string row(6, 'b');
    int d = y - 25;
    if (d >= -3 && d <= 3) {
      // The arrow spans rows 22 to 28. At the middle row (d = 0) reach is 3 and four pixels are
      // set, at d = -3 or 3 just one. For show they start at column 1 and grow to column 4, so the
      // tip points right; otherwise they start at column 4 and the tip points left.
      int reach = 3 - (d < 0 ? -d : d);
      for (int x = 0; x <= reach; ++x) row[show ? 1 + x : 4 - x] = 'a';
    }
    art.rows.push_back(row);
  }
  return art;
}

// The close buttons of the tabs: a cross, red on the current tab, grey on the others.
PixelArt CloseArt(uint32_t cross, uint32_t box) {
  PixelArt art;
  art.palette = {{'x', cross}, {'o', box}};
  for (int y = 0; y < 16; ++y) {
    std::string row(16, ' ');
    if (y >= 2 && y <= 13) {
      for (int x = 2; x <= 13; ++x) row[x] = (y == 2 || y == 13 || x == 2 || x == 13) ? 'o' : ' ';
      for (int x = 5; x <= 10; ++x) {
        // Draws the two diagonals; the next test repeats them one row lower to make the strokes
        // thicker. Row 6 gets columns 6 and 9 here and 5 and 10 there. The cross stays within rows
        // 5 to 11 and so clear of the box lines at 2 and 13.
        if (y == x || y == 15 - x) row[x] = 'x';
        if (y == x + 1 || y == 16 - x) row[x] = 'x';
      }
    }
    art.rows.push_back(row);
  }
  return art;
}

// Adds WS_VISIBLE to the given style, so callers pass just what is special to the control.
DialogItem Item(const char* className, int id, const char* text, int x, int y, int cx, int cy, DWORD style) {
  DialogItem item;
  item.className = className;
  item.id = id;
  item.text = text;
  item.x = x;
  item.y = y;
  item.cx = cx;
  item.cy = cy;
  item.style = style | WS_VISIBLE;
  return item;
}

// Takes the style as it is; unlike Item it does not add WS_VISIBLE.
DialogTemplate Template(int id, int cx, int cy, DWORD style, const char* caption = "") {
  DialogTemplate t;
  t.id = id;
  t.cx = cx;
  t.cy = cy;
  t.style = style;
  t.caption = caption;
  return t;
}

constexpr char kBlankPage[] = "<html><head><title></title></head><body></body></html>";

}  // namespace

void RegisterShellResources() {
  static std::once_flag once;
  // A second caller on another thread waits here until the first has finished, so no one returns
  // with half of the resources registered. If the lambda throws, the next call runs it again from
  // the start.
  std::call_once(once, [] {
    EnsureCommonControls();
    DialogTemplate view = Template(IDD_MAIN_VIEW, 640, 400, WS_CHILD);
    // TVS_SHOWSELALWAYS keeps the selected function marked while the focus is in a page.
    view.items.push_back(Item(WC_TREEVIEWA, IDC_FUNCTION_TREE, "", 4, 30, 96, 300,
                              WS_BORDER | WS_TABSTOP | TVS_HASBUTTONS | TVS_LINESATROOT | TVS_SHOWSELALWAYS));
    // Owner-drawn, so the parent has to paint it in answer to WM_DRAWITEM.
    view.items.push_back(Item("Button", IDC_TREE_TOGGLE, "", 100, 150, 4, 30, BS_OWNERDRAW));
    winlayer::RegisterDialogTemplate(view);

    DialogTemplate bar = Template(IDD_TOP_BAR, 640, 29, WS_CHILD);
    // Without SS_NOTIFY a static control lets mouse clicks through to its parent, and the labels
    // could not act as links. The positions are provisional: CTopBarDlg::RecalcLayout places the
    // labels again.
    bar.items.push_back(Item("Static", IDC_LINK_HOME, kHomeLinkText, 400, 10, 20, 12, SS_NOTIFY));
    bar.items.push_back(Item("Static", IDC_WELCOME, "", 430, 10, 80, 12, SS_NOTIFY));
    bar.items.push_back(Item("Static", IDC_LINK_CLOSE_ALL, kCloseAllLinkText, 520, 10, 40, 12, SS_NOTIFY));
    bar.items.push_back(Item("Static", IDC_LINK_SWITCH_USER, kSwitchUserLinkText, 570, 10, 50, 12, SS_NOTIFY));
    bar.items.push_back(Item("Static", IDC_LINK_EXIT, kExitLinkText, 620, 10, 30, 12, SS_NOTIFY));
    winlayer::RegisterDialogTemplate(bar);

    winlayer::RegisterDialogTemplate(Template(IDD_WEB_PAGE, 400, 300, WS_CHILD));
    // Has no items of its own; the hosted module becomes its child in CScrollHostDlg::Attach.
    winlayer::RegisterDialogTemplate(Template(IDD_SCROLL_HOST, 400, 300, WS_CHILD));
    winlayer::RegisterDialogTemplate(Template(IDD_WAIT_PANEL, 200, 100, WS_CHILD));
    winlayer::RegisterDialogTemplate(
        Template(IDD_WEB_POPUP, 533, 400, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));
    winlayer::browser::RegisterHtmlResource(IDR_WEB_PAGE_HTML, kBlankPage);
    winlayer::browser::RegisterHtmlResource(IDR_WEB_POPUP_HTML, kBlankPage);

    winlayer::RegisterBitmapResource(MAKEINTRESOURCEA(IDB_TREE_ROOT), TreeRootArt());
    winlayer::RegisterBitmapResource(MAKEINTRESOURCEA(IDB_TREE_BRANCH), TreeBranchArt());
    winlayer::RegisterBitmapResource(MAKEINTRESOURCEA(IDB_TREE_LEAF), TreeLeafArt());
    winlayer::RegisterBitmapResource(MAKEINTRESOURCEA(IDB_TREE_SHOW), ToggleArt(true));
    winlayer::RegisterBitmapResource(MAKEINTRESOURCEA(IDB_TREE_HIDE), ToggleArt(false));
    // The icons are registered by name, the bitmaps above by number, so a lookup must use the same
    // kind of key.
    winlayer::RegisterIconResource(kTabCloseIconActive, CloseArt(0xFFC00000u, 0xFFC08080u));
    winlayer::RegisterIconResource(kTabCloseIconInactive, CloseArt(0xFF808080u, 0xFFB0B0B0u));
  });
}
