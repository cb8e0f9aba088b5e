// Common controls, window scroll bars, cursors and layered windows: each control is driven by
// its messages and mouse input, and the notifications its parent received are compared with
// the expected sequence.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <commctrl.h>
#include <winlayer/Hooks.h>
#include <winlayer/Painting.h>

namespace {

// One message the parent received, reduced to what the tests compare. For WM_NOTIFY the code is
// the notification's own and the state is 0; for WM_DRAWITEM the code holds the control type.
struct Note {
  UINT message;
  UINT code;
  LPARAM data;  // itemNew.lParam for tree notes, itemID for WM_DRAWITEM
  UINT state;
};
// Filled by ParentProc in order of arrival. Tests clear it after their setup steps, so a
// comparison covers only the action under test.
std::vector<Note> g_notes;
LRESULT g_answer = 0;         // the parent's answer to WM_NOTIFY codes listed in g_refuse
std::vector<UINT> g_refuse;  // codes answered with g_answer
// Width and height from each WM_SIZE. Children created with the parent's class report here too,
// which the scroll bar test uses.
std::vector<std::pair<int, int>> g_sizes;

// Acts as parent for the controls: it writes down notifications and draw requests, and can veto a
// change. Messages outside these cases go to the default procedure, sizes after being noted.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NOTIFY) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    LPARAM data = 0;
    // Only for these codes is lParam read as the larger tree structure; other notifications may
    // carry just the common header. A deletion describes its item in itemOld, the others in
    // itemNew.
    if (header->code == TVN_SELCHANGED || header->code == TVN_SELCHANGING || header->code == TVN_DELETEITEM ||
        header->code == TVN_ITEMEXPANDED) {
      auto* nm = reinterpret_cast<NMTREEVIEW*>(lParam);
      data = header->code == TVN_DELETEITEM ? nm->itemOld.lParam : nm->itemNew.lParam;
    }
    g_notes.push_back({WM_NOTIFY, header->code, data, 0});
    // Runs after the note is stored, so a refused notification still appears in g_notes.
    for (UINT code : g_refuse)
      if (code == header->code) return g_answer;
    return 0;
  }
  if (message == WM_DRAWITEM) {
    auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
    g_notes.push_back({WM_DRAWITEM, dis->CtlType, static_cast<LPARAM>(dis->itemID), dis->itemState});
    return TRUE;
  }
  if (message == WM_SIZE) g_sizes.push_back({LOWORD(lParam), HIWORD(lParam)});
  return DefWindowProcA(window, message, wParam, lParam);
}

class CommonControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX init{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    ASSERT_TRUE(InitCommonControlsEx(&init));
    WNDCLASSA wc{};
    wc.lpfnWndProc = ParentProc;
    wc.lpszClassName = "ControlsTestParent";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    // Runs for each test, and its result is not checked: once the name exists, the call fails and
    // the window below uses the class already registered.
    RegisterClassA(&wc);
    parent_ = CreateWindowExA(0, "ControlsTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(parent_);
    // Cleared after the window is created, so its own WM_SIZE is not counted.
    g_notes.clear();
    g_refuse.clear();
    g_sizes.clear();
    g_answer = 0;
  }
  void TearDown() override {
    // Destroying the parent takes its child controls along, so tests need not destroy them.
    DestroyWindow(parent_);
    winlayer::PumpPending();
  }
  // Reduces the notes to their codes in order of arrival, for tests where the sequence matters and
  // the data does not.
  std::vector<UINT> Codes() const {
    std::vector<UINT> codes;
    for (const Note& n : g_notes) codes.push_back(n.code);
    return codes;
  }
  HWND parent_ = nullptr;
};

// Appends an item as the last child of parent, or at top level for TVI_ROOT. The data value comes
// back in notifications, which is how tests recognise an item there.
HTREEITEM AddItem(HWND tree, HTREEITEM parent, const char* text, LPARAM data) {
  TVINSERTSTRUCTA in{};
  in.hParent = parent;
  in.hInsertAfter = TVI_LAST;
  in.item.mask = TVIF_TEXT | TVIF_PARAM;
  in.item.pszText = const_cast<char*>(text);
  in.item.lParam = data;
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&in)));
}

// Asks the tree for a related item. The root, selection and first visible queries need no starting
// item and are called with null.
HTREEITEM Next(HWND tree, UINT code, HTREEITEM item) {
  return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, code, reinterpret_cast<LPARAM>(item)));
}

std::string ItemText(HWND tree, HTREEITEM item) {
  // Zeroed, so a handle the tree refuses yields an empty string rather than leftover bytes.
  char text[64] = {0};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = text;
  tv.cchTextMax = sizeof(text);
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return text;
}

TEST_F(CommonControlsTest, TreeKeepsOrderAndNavigates) {
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 200,
                              200, parent_, reinterpret_cast<HMENU>(1005), nullptr, nullptr);
  ASSERT_TRUE(tree);
  HTREEITEM sale = AddItem(tree, TVI_ROOT, "sale", 1);
  HTREEITEM venue = AddItem(tree, TVI_ROOT, "venue", 2);
  HTREEITEM seats = AddItem(tree, sale, "seats", 3);
  HTREEITEM orders = AddItem(tree, sale, "orders", 4);
  EXPECT_EQ(4, SendMessageA(tree, TVM_GETCOUNT, 0, 0));
  EXPECT_EQ(sale, Next(tree, TVGN_ROOT, nullptr));
  EXPECT_EQ(venue, Next(tree, TVGN_NEXT, sale));
  EXPECT_EQ(nullptr, Next(tree, TVGN_NEXT, venue));
  EXPECT_EQ(seats, Next(tree, TVGN_CHILD, sale));
  EXPECT_EQ(orders, Next(tree, TVGN_NEXT, seats));
  EXPECT_EQ(sale, Next(tree, TVGN_PARENT, orders));
  EXPECT_EQ("orders", ItemText(tree, orders));
  // Collapsed: the children are not visible rows.
  EXPECT_EQ(venue, Next(tree, TVGN_NEXTVISIBLE, sale));
  // Opening the branch makes its children visible rows, so the next visible item after sale
  // changes from venue to seats.
  EXPECT_TRUE(SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(sale)));
  EXPECT_EQ(seats, Next(tree, TVGN_NEXTVISIBLE, sale));
  EXPECT_FALSE(SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(sale)));  // already open
  // One pair for two expand messages: the second found the branch open and notified nobody.
  EXPECT_EQ((std::vector<UINT>{TVN_ITEMEXPANDING, TVN_ITEMEXPANDED}), Codes());
}

TEST_F(CommonControlsTest, TreeSelectionNotifiesAndCanBeRefused) {
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, parent_,
                              reinterpret_cast<HMENU>(1005), nullptr, nullptr);
  HTREEITEM top = AddItem(tree, TVI_ROOT, "top", 10);
  HTREEITEM inner = AddItem(tree, top, "inner", 11);
  ASSERT_TRUE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(inner)));
  EXPECT_EQ(inner, Next(tree, TVGN_CARET, nullptr));
  // Selecting a hidden item opens its parent.
  EXPECT_EQ(inner, Next(tree, TVGN_NEXTVISIBLE, top));
  // Exactly two notes: opening the parent to reveal the selected item sends no expand
  // notifications.
  ASSERT_EQ(2u, g_notes.size());
  EXPECT_EQ(TVN_SELCHANGING, g_notes[0].code);
  EXPECT_EQ(TVN_SELCHANGED, g_notes[1].code);
  // The parent gets the new item's data value, here that of inner.
  EXPECT_EQ(11, g_notes[1].data);

  g_notes.clear();
  g_refuse = {TVN_SELCHANGING};
  // TRUE in answer to the changing notification forbids the change. The call then reports failure,
  // the old selection stays, and no changed notification follows.
  g_answer = TRUE;
  EXPECT_FALSE(SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(top)));
  EXPECT_EQ(inner, Next(tree, TVGN_CARET, nullptr));
  EXPECT_EQ((std::vector<UINT>{TVN_SELCHANGING}), Codes());
}

TEST_F(CommonControlsTest, TreeMouseSelectsTogglesAndReportsDoubleClicks) {
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 0, 200,
                              200, parent_, reinterpret_cast<HMENU>(1005), nullptr, nullptr);
  HTREEITEM top = AddItem(tree, TVI_ROOT, "top", 1);
  HTREEITEM child = AddItem(tree, top, "child", 2);
  // Click positions are worked out from the row height, so the test does not depend on a fixed
  // font or size.
  int row = static_cast<int>(SendMessageA(tree, TVM_GETITEMHEIGHT, 0, 0));
  RECT label{};
  std::memcpy(&label, &top, sizeof(top));  // TVM_GETITEMRECT takes the item in the rectangle
  // TRUE asks for the label's rectangle instead of the whole row; its left edge is the reference
  // for the clicks below.
  ASSERT_TRUE(SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
  // The button left of the label opens the branch without selecting.
  SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left - 12, row / 2));
  // The child is now a visible row while the selection is still empty: the click was taken as a
  // toggle only.
  EXPECT_EQ(child, Next(tree, TVGN_NEXTVISIBLE, top));
  EXPECT_EQ(nullptr, Next(tree, TVGN_CARET, nullptr));
  g_notes.clear();
  // A click on the child's label selects it; a double-click reports NM_DBLCLK.
  SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(label.left + 30, row + row / 2));
  // row + row / 2 is the middle of the second row, where the child stands now that the branch is
  // open. The 30 pixels allow for its deeper indent.
  SendMessageA(tree, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(label.left + 30, row + row / 2));
  EXPECT_EQ(child, Next(tree, TVGN_CARET, nullptr));
  // The first press gives the two selection notes and then the click. The double click adds only
  // its own note, as the child is already selected.
  EXPECT_EQ((std::vector<UINT>{TVN_SELCHANGING, TVN_SELCHANGED, NM_CLICK, NM_DBLCLK}), Codes());

  TVHITTESTINFO hit{};
  hit.pt = POINT{label.left + 2, row / 2};
  EXPECT_EQ(top, reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit))));
  EXPECT_TRUE(hit.flags & TVHT_ONITEM);
}

TEST_F(CommonControlsTest, TreeDeletionReportsEveryItemAndForgetsHandles) {
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 200, parent_,
                              reinterpret_cast<HMENU>(1005), nullptr, nullptr);
  HTREEITEM top = AddItem(tree, TVI_ROOT, "top", 1);
  HTREEITEM inner = AddItem(tree, top, "inner", 2);
  AddItem(tree, TVI_ROOT, "other", 3);
  SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(inner));
  // Drops the notes from the selection, leaving only those of the deletion.
  g_notes.clear();
  EXPECT_TRUE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(top)));
  // The two notes are for the branch and its child; the unrelated top-level item is not reported.
  ASSERT_EQ(2u, g_notes.size());
  EXPECT_EQ(2, g_notes[0].data);  // children first
  EXPECT_EQ(1, g_notes[1].data);
  // The selected item went with its branch, and no neighbour was selected in its place.
  EXPECT_EQ(nullptr, Next(tree, TVGN_CARET, nullptr));
  EXPECT_EQ(1, SendMessageA(tree, TVM_GETCOUNT, 0, 0));
  // A stale handle is refused, not followed.
  EXPECT_FALSE(SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(inner)));
  // The refused request left the text buffer untouched.
  EXPECT_EQ("", ItemText(tree, inner));
}

TEST_F(CommonControlsTest, TreeGrowsAScrollBarAndFollowsTheWheel) {
  HWND tree = CreateWindowExA(0, WC_TREEVIEWA, "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 90, parent_,
                              reinterpret_cast<HMENU>(1005), nullptr, nullptr);
  // The temporary string lives until the end of the statement, so its pointer is valid while the
  // item is inserted.
  for (int i = 0; i < 20; ++i) AddItem(tree, TVI_ROOT, ("item " + std::to_string(i)).c_str(), i);
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(tree, SB_VERT, &info));
  // The range runs over item indexes, so 20 items end at 19.
  EXPECT_EQ(19, info.nMax);
  EXPECT_EQ(5u, info.nPage);  // 90 pixels of 18-pixel rows
  RECT client{};
  GetClientRect(tree, &client);
  // The scroll bar takes its width out of the client area, so the control's 200 pixels are no
  // longer all usable.
  EXPECT_EQ(200 - GetSystemMetrics(SM_CXVSCROLL), client.right);
  // A negative delta turns the wheel towards the user and scrolls down. One notch moves by the
  // system's wheel setting of 3 lines, so item 3 becomes the first visible one.
  SendMessageA(tree, WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), 0);
  EXPECT_EQ(3, GetScrollPos(tree, SB_VERT));
  HTREEITEM first = Next(tree, TVGN_FIRSTVISIBLE, nullptr);
  EXPECT_EQ("item 3", ItemText(tree, first));
}

// Inserts a tab with only a text and returns the index it got.
int AddTab(HWND tab, int index, const char* text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char*>(text);
  return static_cast<int>(SendMessageA(tab, TCM_INSERTITEMA, index, reinterpret_cast<LPARAM>(&item)));
}

TEST_F(CommonControlsTest, TabClicksChangeTheSelectionUnlessRefused) {
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 380, 20, parent_,
                             reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  ASSERT_TRUE(tab);
  EXPECT_EQ(0, AddTab(tab, 0, "home"));
  EXPECT_EQ(1, AddTab(tab, 1, "orders"));
  // The first tab becomes current by itself. The comparison below shows that inserting it sent no
  // notification.
  EXPECT_EQ(0, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  RECT second{};
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second)));
  // The click position comes from the tab's own rectangle, since a tab's width may depend on its
  // text.
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(second.left + 5, 10));
  EXPECT_EQ(1, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}), Codes());

  g_notes.clear();
  g_refuse = {TCN_SELCHANGING};
  g_answer = TRUE;
  // x = 5 lies in the first tab, so this click would change the selection if the parent allowed
  // it.
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 10));
  EXPECT_EQ(1, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  EXPECT_EQ((std::vector<UINT>{TCN_SELCHANGING}), Codes());

  // TCM_SETCURSEL notifies nobody; deleting the current item leaves no selection.
  g_notes.clear();
  // The return value is the index that was current before, not the new one.
  EXPECT_EQ(1, SendMessageA(tab, TCM_SETCURSEL, 0, 0));
  EXPECT_TRUE(g_notes.empty());
  // Tab 0 is the current one after the line above.
  EXPECT_TRUE(SendMessageA(tab, TCM_DELETEITEM, 0, 0));
  EXPECT_EQ(-1, SendMessageA(tab, TCM_GETCURSEL, 0, 0));
  EXPECT_EQ(1, SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0));
  TCHITTESTINFO hit{{5, 10}, 0};
  // The remaining tab moved up to index 0 and to the left edge.
  EXPECT_EQ(0, SendMessageA(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  // Still inside the 380-pixel control, but to the right of its last tab.
  hit.pt = POINT{370, 10};
  EXPECT_EQ(-1, SendMessageA(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
}

TEST_F(CommonControlsTest, OwnerDrawnTabsAskTheParentToDrawEachItem) {
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | TCS_OWNERDRAWFIXED, 0, 0, 380, 20, parent_,
                             reinterpret_cast<HMENU>(1000), nullptr, nullptr);
  AddTab(tab, 0, "home");
  AddTab(tab, 1, "orders");
  AddTab(tab, 2, "venues");
  SendMessageA(tab, TCM_SETCURSEL, 1, 0);
  // Forgets what creation and selection caused, so the count below is that of a single paint.
  g_notes.clear();
  // Paints within the call, so the draw requests are in g_notes when it returns, without pumping.
  winlayer::PaintWindowNow(tab);
  ASSERT_EQ(3u, g_notes.size());
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(static_cast<UINT>(WM_DRAWITEM), g_notes[i].message);
    EXPECT_EQ(static_cast<UINT>(ODT_TAB), g_notes[i].code);
    EXPECT_EQ(i, g_notes[i].data);
    // Compared for equality: the current tab carries only the selected flag and the others carry
    // none.
    EXPECT_EQ(i == 1 ? static_cast<UINT>(ODS_SELECTED) : 0u, g_notes[i].state);
  }
}

TEST_F(CommonControlsTest, ImageListMasksAColourAndDrawsTransparently) {
  HIMAGELIST list = ImageList_Create(4, 4, ILC_MASK | ILC_COLORDDB, 0, 1);
  ASSERT_TRUE(list);
  // Two images side by side: red with a white corner, then blue.
  HDC screen = GetDC(nullptr);
  // The strip is twice as wide as an image; adding it splits it into two images of 4 by 4.
  HBITMAP strip = CreateCompatibleBitmap(screen, 8, 4);
  HDC memory = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(memory, strip);
  RECT left{0, 0, 4, 4}, right{4, 0, 8, 4}, corner{0, 0, 1, 1};
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(memory, &left, red);
  FillRect(memory, &right, blue);
  FillRect(memory, &corner, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // The strip must leave the device context before the list reads it, as a bitmap can be selected
  // into only one context at a time.
  SelectObject(memory, old);
  // Returns the index of the first image added, so 0 stands for success, while the count shows
  // that both were taken.
  EXPECT_EQ(0, ImageList_AddMasked(list, strip, RGB(255, 255, 255)));
  EXPECT_EQ(2, ImageList_GetImageCount(list));
  IMAGEINFO info{};
  ASSERT_TRUE(ImageList_GetImageInfo(list, 1, &info));
  // Images lie side by side in the list's bitmap: image 1 spans x from 4 to 8.
  EXPECT_EQ(4, info.rcImage.left);
  EXPECT_EQ(8, info.rcImage.right);

  HBITMAP target = CreateCompatibleBitmap(screen, 4, 4);
  old = SelectObject(memory, target);
  RECT all{0, 0, 4, 4};
  HBRUSH green = CreateSolidBrush(RGB(0, 128, 0));
  FillRect(memory, &all, green);
  // Drawn over green, so masked pixels can be told from drawn ones: the corner stays green while
  // (2, 2) turns red.
  ASSERT_TRUE(ImageList_Draw(list, 0, memory, 0, 0, ILD_TRANSPARENT));
  EXPECT_EQ(RGB(0, 128, 0), GetPixel(memory, 0, 0));  // the white corner let the green through
  EXPECT_EQ(RGB(255, 0, 0), GetPixel(memory, 2, 2));
  // Takes the target out of the context first, since a selected bitmap cannot be deleted.
  SelectObject(memory, old);
  for (HGDIOBJ object : {static_cast<HGDIOBJ>(strip), static_cast<HGDIOBJ>(target), static_cast<HGDIOBJ>(red),
                         static_cast<HGDIOBJ>(blue), static_cast<HGDIOBJ>(green)})
    DeleteObject(object);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  EXPECT_TRUE(ImageList_Destroy(list));
  // A second destroy is refused, and the dead handle counts no images.
  EXPECT_FALSE(ImageList_Destroy(list));
  EXPECT_EQ(0, ImageList_GetImageCount(list));
}

TEST_F(CommonControlsTest, ImageListTakesRegisteredIcons) {
  winlayer::RegisterIconResource("CLOSE_TEST", winlayer::PixelArt{{"x.", ".x"}, {{'x', 0xFF000000u}}});
  // Registered in capitals and found in lower case: resource names are matched without regard to
  // case.
  HICON icon = LoadIconA(nullptr, "close_test");
  ASSERT_TRUE(icon);
  HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLOR4, 0, 1);
  EXPECT_EQ(0, ImageList_AddIcon(list, icon));
  // A handle that belongs to no icon is refused with -1 and adds no image, as the count below
  // confirms.
  EXPECT_EQ(-1, ImageList_AddIcon(list, reinterpret_cast<HICON>(0x1234)));
  // Taken just before the destruction and compared as a difference, so icons left by other tests
  // do not matter.
  size_t live = winlayer::LiveIconCount();
  EXPECT_TRUE(DestroyIcon(icon));
  EXPECT_EQ(live - 1, winlayer::LiveIconCount());
  // The list still holds its image after the icon is gone, so callers may destroy an icon once it
  // has been added.
  EXPECT_EQ(1, ImageList_GetImageCount(list));
  ImageList_Destroy(list);
}

TEST_F(CommonControlsTest, ScrollBarsClampKeepTheirPlaceAndShrinkTheClientArea) {
  HWND child = CreateWindowExA(0, "ControlsTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 100, parent_, nullptr,
                               nullptr, nullptr);
  // Forgets the size sent at creation, so the single entry expected below comes from the scroll
  // bar.
  g_sizes.clear();
  SCROLLINFO set{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, 499, 100, 450, 0};
  // Range 0 to 499 with a page of 100: 499 - 100 + 1 = 400, so the requested 450 is cut back and
  // the position really set is returned.
  EXPECT_EQ(400, SetScrollInfo(child, SB_VERT, &set, TRUE));  // at most max - page + 1
  RECT client{};
  GetClientRect(child, &client);
  EXPECT_EQ(200 - GetSystemMetrics(SM_CXVSCROLL), client.right);
  // The window was created without this style; setting a usable range added it.
  EXPECT_TRUE(GetWindowLongPtrA(child, GWL_STYLE) & WS_VSCROLL);
  ASSERT_EQ(1u, g_sizes.size());
  // The window hears of its narrower client area through WM_SIZE, as it would after a real resize.
  EXPECT_EQ(client.right, g_sizes[0].first);
  // Not needed any more: the bar goes, unless SIF_DISABLENOSCROLL keeps it.
  SCROLLINFO small{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, SetScrollInfo(child, SB_VERT, &small, TRUE));
  EXPECT_TRUE(GetWindowLongPtrA(child, GWL_STYLE) & WS_VSCROLL);
  // The same empty range without the flag now removes the bar, and the client area below is back
  // at its full width.
  small.fMask &= ~static_cast<UINT>(SIF_DISABLENOSCROLL);
  SetScrollInfo(child, SB_VERT, &small, TRUE);
  EXPECT_FALSE(GetWindowLongPtrA(child, GWL_STYLE) & WS_VSCROLL);
  GetClientRect(child, &client);
  EXPECT_EQ(200, client.right);
  // The track position handed over by a thumb drag.
  winlayer::ClickScrollBar(child, SB_HORZ, SB_THUMBTRACK, 77);
  // The drag position is read by its own flag, apart from the settled position.
  SCROLLINFO track{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
  GetScrollInfo(child, SB_HORZ, &track);
  EXPECT_EQ(77, track.nTrackPos);
  EXPECT_TRUE(winlayer::PaintWindowNow(child));
}

TEST_F(CommonControlsTest, WheelSettingIsReadAndWritten) {
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  EXPECT_EQ(3u, lines);
  // The value to set travels in the second argument; reading uses the third as the destination.
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, WHEEL_PAGESCROLL, nullptr, 0);
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0);
  EXPECT_EQ(WHEEL_PAGESCROLL, lines);
  // The setting outlives the test, and the tree's wheel test counts on 3 lines.
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, 3, nullptr, 0);
  // Without a destination the read is refused.
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, nullptr, 0));
}

TEST_F(CommonControlsTest, TooltipHoldsOneToolPerWindowAndShowsItsText) {
  HWND button = CreateWindowExA(0, "ControlsTestParent", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent_, nullptr,
                                nullptr, nullptr);
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, button, nullptr, nullptr,
                             nullptr);
  ASSERT_TRUE(tip);
  TOOLINFOA tool{};
  tool.cbSize = sizeof(tool);
  // The first flag says that uId is a window handle, so the whole button is the tool and no
  // rectangle is needed.
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = button;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = const_cast<char*>("show the tree");
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool)));
  tool.lpszText = const_cast<char*>("hide the tree");
  // Finds the tool by its hwnd and uId and replaces its text, so the count stays at one.
  SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
  EXPECT_EQ(1, SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0));
  char text[32] = {0};
  // The same structure now receives text: its pointer is turned to the buffer, whose size goes in
  // wParam.
  tool.lpszText = text;
  SendMessageA(tip, TTM_GETTEXTA, sizeof(text), reinterpret_cast<LPARAM>(&tool));
  EXPECT_STREQ("hide the tree", text);
  // The return value is the previous maximum width; -1 means that none was set.
  EXPECT_EQ(-1, SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 400));

  // A copy of the move the button would have received, relayed by hand. The tip appears at once,
  // with no delay to wait for.
  MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {0, 0}};
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  EXPECT_TRUE(IsWindowVisible(tip));
  char shown[32] = {0};
  // The tip's own window text is the text it shows, so it can be read like a title.
  GetWindowTextA(tip, shown, sizeof(shown));
  EXPECT_STREQ("hide the tree", shown);
  MSG press{button, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5), 0, {0, 0}};
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&press));
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

// The owner relays only what reaches its tool, so the tip itself sees that the pointer left, and
// it goes at its pop time; a popped tip comes back only after the pointer left its tool.
TEST_F(CommonControlsTest, TooltipGoesWhenThePointerLeavesAndAtItsPopTime) {
  winlayer::TestClock clock;
  // The tip's checks and its pop time run on this clock, so the test decides how much time passes.
  winlayer::SetClock(&clock);
  HWND button = CreateWindowExA(0, "ControlsTestParent", "", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, parent_, nullptr,
                                nullptr, nullptr);
  HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, "", WS_POPUP | TTS_ALWAYSTIP, 0, 0, 0, 0, button, nullptr, nullptr,
                             nullptr);
  TOOLINFOA tool{};
  tool.cbSize = sizeof(tool);
  tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  tool.hwnd = button;
  tool.uId = reinterpret_cast<UINT_PTR>(button);
  tool.lpszText = const_cast<char*>("show the tree");
  SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
  // Sets the real pointer position as well as relaying the move, because the tip looks for itself
  // where the pointer is; a relayed move alone would be contradicted by its next check.
  auto hoverAt = [&](int x, int y) {  // the pointer over the button, the move relayed by its owner
    POINT screen{x, y};
    ClientToScreen(button, &screen);
    SetCursorPos(screen.x, screen.y);
    MSG move{button, WM_MOUSEMOVE, 0, MAKELPARAM(x, y), 0, {0, 0}};
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
  };
  // Advancing only makes timers due; the pump is what delivers them to the tip.
  auto wait = [&](uint64_t ms) {
    clock.Advance(ms);
    winlayer::PumpPending();
  };
  // Off the tool onto the parent: nothing is relayed, yet the tip goes within a check.
  hoverAt(5, 5);
  ASSERT_TRUE(IsWindowVisible(tip));
  wait(50);
  EXPECT_TRUE(IsWindowVisible(tip));
  // Moves the pointer without relaying anything, so only the tip's own check can notice.
  SetCursorPos(300, 250);
  wait(100);
  EXPECT_FALSE(IsWindowVisible(tip));
  // Staying on the tool: the tip goes at its pop time and does not come back while the pointer
  // stays, only after it left the tool once.
  hoverAt(5, 5);
  // The pop time lies between the two waits: after 4900 the tip is still there, after 5100 it is
  // gone.
  wait(4900);
  EXPECT_TRUE(IsWindowVisible(tip));
  wait(200);
  EXPECT_FALSE(IsWindowVisible(tip));
  hoverAt(6, 6);
  wait(100);
  EXPECT_FALSE(IsWindowVisible(tip));
  SetCursorPos(300, 250);
  // Time has to pass while the pointer is away, or the tip would not see that it left and the next
  // hover would show nothing.
  wait(100);
  hoverAt(5, 5);
  EXPECT_TRUE(IsWindowVisible(tip));
  // A tool window that hides takes its tip with it; every button hides it.
  ShowWindow(button, SW_HIDE);
  wait(100);
  EXPECT_FALSE(IsWindowVisible(tip));
  ShowWindow(button, SW_SHOW);
  // Each turn ends with the pointer away and a wait, so the next hover can show the tip again
  // before another button hides it.
  for (UINT press : {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN, WM_XBUTTONDOWN}) {
    hoverAt(5, 5);
    MSG msg{button, press, 0, MAKELPARAM(5, 5), 0, {0, 0}};
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
    EXPECT_FALSE(IsWindowVisible(tip)) << press;
    SetCursorPos(300, 250);
    wait(100);
  }
  DestroyWindow(tip);
  // This fixture's TearDown does not reset the clock, and clock is about to go out of scope.
  winlayer::SetClock(nullptr);
}

TEST_F(CommonControlsTest, HandCursorIsStockAndCanBeMissing) {
  HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
  ASSERT_TRUE(hand);
  // The same handle each time: a stock cursor is shared, not loaded anew.
  EXPECT_EQ(hand, LoadCursorA(nullptr, IDC_HAND));
  size_t live = winlayer::LiveIconCount();
  HCURSOR copy = CopyCursor(hand);
  ASSERT_TRUE(copy);
  // A copy is a separate object that counts as live until it is destroyed, unlike the stock
  // cursor.
  EXPECT_EQ(live + 1, winlayer::LiveIconCount());
  EXPECT_TRUE(DestroyCursor(copy));
  EXPECT_EQ(live, winlayer::LiveIconCount());
  EXPECT_TRUE(DestroyCursor(hand));  // stock: still there
  EXPECT_EQ(hand, LoadCursorA(nullptr, IDC_HAND));
  SetCursor(hand);
  EXPECT_EQ(hand, GetCursor());
  // Plays a system without this cursor, so callers can be tested for a null result. The switch is
  // global and is turned back below for later tests.
  winlayer::SetStockCursorMissing(IDC_HAND, true);
  EXPECT_EQ(nullptr, LoadCursorA(nullptr, IDC_HAND));
  winlayer::SetStockCursorMissing(IDC_HAND, false);
  // A number with no registered cursor behind it gives null.
  EXPECT_EQ(nullptr, LoadCursorA(nullptr, MAKEINTRESOURCEA(106)));
}

TEST_F(CommonControlsTest, LayeredOpacityIsFoundAtRunTime) {
  using SetLayered = BOOL (*)(HWND, COLORREF, BYTE, DWORD);
  HMODULE user32 = LoadLibraryA("user32.dll");
  ASSERT_TRUE(user32);
  // The cast goes through void* because the looked-up address has a general function type unlike
  // the one called here.
  auto set = reinterpret_cast<SetLayered>(reinterpret_cast<void*>(GetProcAddress(user32, "SetLayeredWindowAttributes")));
  ASSERT_TRUE(set);
  EXPECT_EQ(nullptr, GetProcAddress(user32, "NoSuchExport"));
  HWND panel = CreateWindowExA(0, "ControlsTestParent", "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent_, nullptr,
                               nullptr, nullptr);
  EXPECT_FALSE(set(panel, 0, 2, LWA_ALPHA));  // not layered yet
  // The exclusive or switches the bit over; it sets it here because the panel starts without it.
  SetWindowLongPtrA(panel, GWL_EXSTYLE, GetWindowLongPtrA(panel, GWL_EXSTYLE) ^ WS_EX_LAYERED);
  EXPECT_TRUE(set(panel, 0, 2, LWA_ALPHA));
  BYTE alpha = 0;
  DWORD flags = 0;
  // The colour is not wanted, and null is accepted in its place. The alpha of 2 is the value the
  // successful call stored.
  ASSERT_TRUE(GetLayeredWindowAttributes(panel, nullptr, &alpha, &flags));
  EXPECT_EQ(2, alpha);
  EXPECT_EQ(static_cast<DWORD>(LWA_ALPHA), flags);
  EXPECT_TRUE(FreeLibrary(user32));
  EXPECT_EQ(nullptr, LoadLibraryA("nosuchsystemlibrary.dll"));
}

}  // namespace
