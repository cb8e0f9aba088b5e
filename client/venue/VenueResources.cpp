/*
 * Describes four dialogs as in-memory data and hands them to winlayer, so that windows can be made
 * from them by number. Small builders turn positions and styles into control records, and one
 * function per dialog appends these to its template's item list. The order of appending matters,
 * because dialogs take their tab order and radio-button groups from it. Nothing is registered
 * until RegisterVenueResources runs.
 */
#include "VenueResources.h"

#include <mutex>

#include "VenueTexts.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"
#include "windows.h"

namespace {

using winlayer::DialogItem;
using winlayer::DialogTemplate;

// The grid control's class, as the template names the control.
constexpr char kGridClassText[] = "{165A9F98-619E-4664-A0D5-4842904B2DB0}";

// Each control passes through here and gets WS_VISIBLE. WS_TABSTOP is not added, so a control the
// keyboard should reach must bring it in its style.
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

// A style passed in replaces the default whole, so callers that pass one must repeat WS_TABSTOP.
DialogItem Button(int id, const char* text, int x, int y, int cx, DWORD style = BS_PUSHBUTTON | WS_TABSTOP) {
  return Item("Button", id, text, x, y, cx, 14, style);
}

// Two units lower and 10 high, the text is centred beside a 14-high edit field given the same y:
// at y 86 the label covers 88 to 98, the field 86 to 100. The default id -1 suits labels that are
// never addressed.
DialogItem Label(const char* text, int x, int y, int cx, int id = -1) { return Item("Static", id, text, x, y + 2, cx, 10, SS_LEFT); }

DialogItem Edit(int id, int x, int y, int cx) {
  return Item("Edit", id, "", x, y, cx, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
}

// The first button opens the group and is its tab stop; the arrow keys reach the others. The group
// runs until the next control with WS_GROUP, so whatever follows the last radio button must set
// it.
DialogItem Radio(int id, const char* text, int x, int y, bool first) {
  return Item("Button", id, text, x, y, 40, 12, BS_AUTORADIOBUTTON | (first ? WS_GROUP | WS_TABSTOP : 0));
}

DialogTemplate Modal(int id, int cx, int cy, const char* caption) {
  DialogTemplate t;
  t.id = id;
  t.cx = cx;
  t.cy = cy;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.caption = caption;
  return t;
}

// The editor: the buttons in a row over the grid, the legend below the reload button. The two
// check boxes are placed by the window itself.
DialogTemplate LayoutTemplate() {
  DialogTemplate t;
  t.id = IDD_SEAT_LAYOUT;
  t.cx = 572;
  t.cy = 374;
  t.style = WS_CHILD | WS_BORDER;
  const struct {
    int id;
    const char* text;
  } buttons[] = {{IDC_LAYOUT_RELOAD, "刷新"},   {IDC_EDIT_SEAT, "编辑座位"}, {IDC_SEND_SEATS, "删除座位"},
                 {IDC_MOVE_SEATS, "移动座位"},  {IDC_COPY_SEATS, "复制座位"}, {IDC_ZOOM_IN, "放大"},
                 {IDC_ZOOM_OUT, "缩小"},        {IDC_LAYOUT_CLOSE, "关闭"}};
  // Eight buttons, 34 wide in steps of 36, start at 6, 42 and so on to 258. The last ends at 292,
  // clear of the check box at 340.
  int x = 6;
  for (const auto& b : buttons) {
    t.items.push_back(Button(b.id, b.text, x, 4, 34));
    x += 36;
  }
  t.items.push_back(Item("Button", IDC_CAPTION_CHOICE, "显示编号B", 340, 6, 46, 9, BS_AUTOCHECKBOX | WS_TABSTOP));
  t.items.push_back(Item("Button", IDC_EDIT_MODE, "编辑模式", 392, 6, 46, 9, BS_AUTOCHECKBOX | WS_TABSTOP));
  // The host control takes the class to create from its text. The grid reaches the template's
  // right and bottom edges: 106 + 466 = 572 and 21 + 353 = 374.
  t.items.push_back(Item(winlayer::kOleControlHostClass, IDC_LAYOUT_GRID, kGridClassText, 106, 21, 466, 353, WS_TABSTOP));
  return t;
}

DialogTemplate EditTemplate() {
  DialogTemplate t = Modal(IDD_SEAT_EDIT, 220, 150, "座位设置");
  // SS_NOPREFIX draws an ampersand in the title as itself instead of underlining the next letter.
  t.items.push_back(Item("Static", IDC_EDIT_TITLE, "", 10, 8, 200, 10, SS_LEFT | SS_NOPREFIX));
  t.items.push_back(Label("区段：", 10, 26, 50, IDC_LEVEL1_LABEL));
  // For a drop-down list the height of 120 includes the opened list, so it may overlap the rows
  // below.
  t.items.push_back(Item("ComboBox", IDC_LEVEL1_CHOICE, "", 64, 26, 146, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
  t.items.push_back(Label("排：", 10, 46, 50, IDC_LEVEL2_LABEL));
  t.items.push_back(Item("ComboBox", IDC_LEVEL2_CHOICE, "", 64, 46, 146, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
  t.items.push_back(Label("座位类型：", 10, 66, 50, IDC_LEAF_LABEL));
  t.items.push_back(Item("ComboBox", IDC_LEAF_CHOICE, "", 64, 66, 146, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP));
  t.items.push_back(Label("座位号：", 10, 86, 50));
  t.items.push_back(Edit(IDC_SEAT_NUMBER, 64, 86, 60));
  t.items.push_back(Item("Button", IDC_SEAT_STATE, "暂停销售", 64, 106, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP));
  t.items.push_back(Button(IDOK, "保存", 100, 128, 50, BS_DEFPUSHBUTTON | WS_TABSTOP));
  t.items.push_back(Button(IDCANCEL, "取消", 160, 128, 50));
  return t;
}

// Appends one complete radio group. The caller must start a new group afterwards, or the following
// buttons join this one.
void AddDirections(DialogTemplate& t, int y) {
  t.items.push_back(Label("方向：", 10, y, 40));
  t.items.push_back(Radio(IDC_DIRECTION_UP, "向上", 54, y, true));
  t.items.push_back(Radio(IDC_DIRECTION_DOWN, "向下", 98, y, false));
  t.items.push_back(Radio(IDC_DIRECTION_LEFT, "向左", 142, y, false));
  t.items.push_back(Radio(IDC_DIRECTION_RIGHT, "向右", 186, y, false));
}

// The distance comes first in the tab order: the operator types it at once.
DialogTemplate MoveTemplate() {
  DialogTemplate t = Modal(IDD_SEAT_MOVE, 236, 80, "移动座位");
  t.items.push_back(Label("移动距离：", 10, 10, 44));
  t.items.push_back(Edit(IDC_MOVE_DISTANCE, 54, 10, 50));
  t.items.push_back(Label("行或列", 108, 10, 40));
  AddDirections(t, 32);
  // WS_GROUP ends the direction group here, so the arrow keys stay within the four directions.
  t.items.push_back(Button(IDOK, "确定", 120, 58, 50, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP));
  t.items.push_back(Button(IDCANCEL, "取消", 176, 58, 50));
  return t;
}

DialogTemplate CopyTemplate() {
  DialogTemplate t = Modal(IDD_SEAT_COPY, 236, 136, "复制座位");
  t.items.push_back(Label("复制间隔：", 10, 10, 44));
  t.items.push_back(Edit(IDC_COPY_STEP, 54, 10, 50));
  t.items.push_back(Label("复制份数：", 118, 10, 44));
  t.items.push_back(Edit(IDC_COPY_COUNT, 162, 10, 50));
  t.items.push_back(Label("编号增量：", 10, 30, 44));
  t.items.push_back(Edit(IDC_COPY_INCREMENT, 54, 30, 50));
  AddDirections(t, 52);
  t.items.push_back(Label("增加：", 10, 74, 40));
  // A second group keeps this choice independent: without WS_GROUP, picking a number to raise
  // would clear the chosen direction.
  t.items.push_back(Item("Button", IDC_RAISE_NUMBER_A, "座位号", 54, 74, 60, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP));
  t.items.push_back(Item("Button", IDC_RAISE_NUMBER_B, "编号B", 118, 74, 60, 12, BS_AUTORADIOBUTTON));
  t.items.push_back(Button(IDOK, "确定", 120, 112, 50, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP));
  t.items.push_back(Button(IDCANCEL, "取消", 176, 112, 50));
  return t;
}

}  // namespace

// Repeated or simultaneous calls register the templates once. If a registration throws, the flag
// stays unset and the next call starts again with the first template.
void RegisterVenueResources() {
  static std::once_flag once;
  std::call_once(once, [] {
    winlayer::RegisterDialogTemplate(LayoutTemplate());
    winlayer::RegisterDialogTemplate(EditTemplate());
    winlayer::RegisterDialogTemplate(MoveTemplate());
    winlayer::RegisterDialogTemplate(CopyTemplate());
  });
}
