/*
 * Shows one hall layout on a grid control and lets the operator edit, send, move and copy the
 * selected seats through server requests. LoadLayout sends the first request and OnReply receives
 * the answer: the header is parsed into m_header, and from it the grid is sized, filled and
 * captioned. Selection events refill m_selection, which the commands, the button states and the
 * painted legend share. Send, move and copy set m_changePending, which holds back a further one
 * until OnReply clears it. A change answered with a message ends in Reload, so the grid shows the
 * server's state and not a local guess.
 */
#include "SeatLayoutDlg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "GridMarking.h"
#include "LayoutProtocol.h"
#include "MSXMLDoc.h"
#include "MainView.h"
#include "QuintaraApp.h"
#include "SeatCopyDlg.h"
#include "SeatEditDlg.h"
#include "SeatMoveDlg.h"
#include "ShellMessages.h"
#include "ShellResources.h"
#include "VenueResources.h"
#include "VenueTexts.h"
#include "XmlTextDoc.h"

IMPLEMENT_DYNAMIC(CSeatLayoutDlg, CDialog)

BEGIN_MESSAGE_MAP(CSeatLayoutDlg, CDialog)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_BN_CLICKED(IDC_EDIT_SEAT, OnEditSeat)
  ON_BN_CLICKED(IDC_SEND_SEATS, OnSendSeats)
  ON_BN_CLICKED(IDC_MOVE_SEATS, OnMoveSeats)
  ON_BN_CLICKED(IDC_COPY_SEATS, OnCopySeats)
  ON_BN_CLICKED(IDC_LAYOUT_RELOAD, OnReloadClicked)
  ON_BN_CLICKED(IDC_ZOOM_IN, OnZoomIn)
  ON_BN_CLICKED(IDC_ZOOM_OUT, OnZoomOut)
  ON_BN_CLICKED(IDC_LAYOUT_CLOSE, OnCloseClicked)
  ON_BN_CLICKED(IDC_CAPTION_CHOICE, OnCaptionChoice)
  ON_BN_CLICKED(IDC_EDIT_MODE, OnEditModeClicked)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSeatLayoutDlg, CDialog)
  ON_EVENT(CSeatLayoutDlg, IDC_LAYOUT_GRID, kGridEventSelChange, OnGridSelChange, VTS_NONE)
END_EVENTSINK_MAP()

namespace {

// The legend is painted from x 10 to 175, so the grid starts to its right at 185. The two margins
// are the grid's left and top plus 50 each: 185 + 50 = 235 and 40 + 50 = 90.
constexpr int kGridLeft = 185;
constexpr int kGridTop = 40;
constexpr int kMinCellSize = 17;
constexpr int kMaxCellSize = 50;
constexpr int kWidthMargin = 235;
constexpr int kHeightMargin = 90;
const RECT kWaitPanelPlace = {235, 40, 235 + 600, 40 + 200};
// Disabled and enabled as one group by ClearSelection and UpdateActionButtons.
constexpr int kActionButtons[] = {IDC_EDIT_SEAT, IDC_SEND_SEATS, IDC_MOVE_SEATS, IDC_COPY_SEATS};

// InvokeHelper reads its variable arguments by these type strings, and the compiler checks
// nothing: a call with the wrong string, or an int of another width, would read garbage. For
// VTS_BSTR the caller passes a plain LPCTSTR and InvokeHelper makes the BSTR.
const BYTE kNone[] = VTS_NONE;
const BYTE kOneLong[] = VTS_I4;
const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
const BYTE kOneText[] = VTS_BSTR;
const BYTE kLongsAndText[] = VTS_I4 VTS_I4 VTS_BSTR;

long CallLong(CGridControl& grid, DISPID id) {
  long value = 0;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kNone);
  return value;
}

long CallLong(CGridControl& grid, DISPID id, long a) {
  long value = 0;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_I4, &value, kOneLong, a);
  return value;
}

// The control's yes or no is dropped, so a caller can't tell from here whether the call had an
// effect.
void CallBool(CGridControl& grid, DISPID id, long a, long b) {
  BOOL value = FALSE;
  grid.InvokeHelper(id, DISPATCH_METHOD, VT_BOOL, &value, kTwoLongs, a, b);
}

// Asks the control for the number that stands for a named colour; the result goes straight into
// the colour properties. It is a call across the automation border, so SetupGrid makes it before
// its cell loop and not per cell.
long ColourOf(CGridControl& grid, LPCTSTR name) {
  long value = 0;
  grid.InvokeHelper(57, DISPATCH_METHOD, VT_I4, &value, kOneText, name);
  return value;
}

void Put(CGridControl& grid, DISPID id, long value) {
  grid.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, value);
}

void Refresh(CGridControl& grid) { grid.InvokeHelper(44, DISPATCH_METHOD, VT_EMPTY, nullptr, kNone); }

long Get(CGridCell& cell, DISPID id) {
  long value = 0;
  cell.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
  return value;
}

void Put(CGridCell& cell, DISPID id, long value) {
  cell.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, value);
}

void PutText(CGridCell& cell, DISPID id, LPCTSTR text) {
  cell.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneText, text);
}

// Writes the same value to four properties of the cell, which costs four automation calls per
// cell.
void SetMargins(CGridCell& cell, long value) {
  for (DISPID id : {43, 40, 42, 41}) Put(cell, id, value);
}

// The title as element text: markup characters escaped, and the control characters XML cannot
// carry left out, so no title can break the banner document or add to it.
std::string BannerText(const std::string& title) {
  std::string text;
  text.reserve(title.size() + 16);
  for (char c : title) {
    switch (c) {
      case '&': text += "&amp;"; break;
      case '<': text += "&lt;"; break;
      case '>': text += "&gt;"; break;
      case '"': text += "&quot;"; break;
      case '\'': text += "&apos;"; break;
      default:
        // Without the cast a byte from 0x80 up would be negative where char is signed, and every
        // non-ASCII letter of the title would be dropped as a control character.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n' || c == '\r') text += c;
    }
  }
  return text;
}

// One cell's seat values as the dialogs read them.
CSeatInfo SeatOfCell(CGridCell& cell) {
  CSeatInfo seat;
  // The order must match kSeatAttrNames: entry i of the table is filled from attribute i. Entry 8
  // is present just to keep the later indexes in step; its value is worked out after the loop.
  std::string* fields[10] = {&seat.field0, &seat.field1, &seat.field2, &seat.field3, &seat.field4,
                             &seat.field5, &seat.field6, &seat.field7, &seat.field8, &seat.field9};
  for (int i = 0; i < 10; ++i) {
    if (i != 8) *fields[i] = static_cast<LPCTSTR>(cell.GetAttribute(kSeatAttrNames[i]));
  }
  // Only the exact text kFlagOff makes the seat free; any other value of the attribute counts as
  // taken.
  seat.field8 = std::string(cell.GetAttribute(kSeatAttrState)) == kFlagOff ? kSeatStateFree : kSeatStateTaken;
  // The position comes from the cell itself (property 2 the column, property 1 the row), not from
  // an attribute, so it is valid for a cell without a seat too.
  seat.column = static_cast<int>(Get(cell, 2));
  seat.row = static_cast<int>(Get(cell, 1));
  return seat;
}

// An empty result is how the move and copy checks recognise a cell that holds no seat.
std::string SeatId(CGridCell& cell) { return static_cast<LPCTSTR>(cell.GetAttribute(kSeatAttrNames[0])); }

// Row first, then column, both narrowed to int: the format must hold exactly two int conversions
// in that order. Callers check the position against the layout's size before they come here.
std::string Position(const char* format, long long row, long long column) {
  char text[64];
  std::snprintf(text, sizeof text, format, static_cast<int>(row), static_cast<int>(column));
  return text;
}

// A number of the server's texts held to a range no sum below can leave.
long long BoundedNumber(const std::string& text) {
  // Text without a leading number gives 0, and a number too large for long long saturates in
  // strtoll before the clamp: twenty nines become 1000000000000.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  return std::clamp(value, -1000000000000LL, 1000000000000LL);
}

// DT_NOPREFIX keeps an ampersand in a server text as a character; without it DrawText would
// swallow it and underline the next letter.
void DrawLine(HDC dc, const std::string& text, int left, int top, int right, int bottom) {
  RECT box = {left, top, right, bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

// Rectangle also fills with the brush selected in the DC, so the caller must have a null brush
// selected or the background behind the text is painted over.
void Cell(HDC dc, const std::string& text, int left, int top, int right, int bottom, bool outline) {
  if (outline) Rectangle(dc, left, top, right, bottom);
  DrawLine(dc, text, left + 5, top, right, bottom);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
std::optional<std::string> CutSpan(const std::string& text, const char* open, const char* close, size_t skip) {
  // Both markers are searched from the start of the text, and the first hit of each counts. The
  // result keeps the end marker and drops skip characters at the front: from "ab<x>cd</x>" with
  // "<x>" and "</x>", skip 0 gives "<x>cd</x>" and skip 3 gives "cd</x>".
  size_t start = text.find(open);
  size_t end = text.find(close);
  if (start == std::string::npos || end == std::string::npos) return std::nullopt;
  end += std::char_traits<char>::length(close);
  start += skip;
  if (end < start) return std::nullopt;  // the end marker first: nothing, never a negative length
  return text.substr(start, end - start);
}

// Leaves both markers out. "<m></m>" gives an empty string, not nullopt, so a caller can tell an
// empty element from a missing one. The start is moved past the open marker before the comparison,
// so an end marker that lies before or inside it gives nullopt.
std::optional<std::string> CutBetween(const std::string& text, const char* open, const char* close) {
  size_t start = text.find(open);
  size_t end = text.find(close);
  if (start == std::string::npos || end == std::string::npos) return std::nullopt;
  start += std::char_traits<char>::length(open);
  if (end < start) return std::nullopt;
  return text.substr(start, end - start);
}

// Text without a number gives 0, which SetupGrid then refuses as an empty grid; "3000000000" gives
// 2147483647, which it refuses as too large.
int ClampedAtoi(const std::string& text) {
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  // Held to -INT_MAX..INT_MAX, so that its negation is an int too.
  return static_cast<int>(std::clamp<long long>(value, -INT_MAX, INT_MAX));
}

// Path i and field index i of the two tables belong together, so they must be changed in step. A
// document that does not load leaves the header untouched, and a node for which GetNodeText
// returns false keeps the value of the previous load.
bool ParseLayoutHeader(CLayoutHeader& header, std::string xml) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(xml.c_str())) return false;
  for (int i = 0; i < 15; ++i) {
    std::string value;
    if (doc.GetNodeText(kLayoutHeaderPaths[i], &value)) header.field[kLayoutHeaderFields[i]] = value;
  }
  return true;
}

// The centre is half the width at ten units a column: 30 columns give 150. The product is formed
// in long long because the column count may be as large as INT_MAX here.
void CSeatLayoutDlg::LoadGridBanner(CGridControl& grid, int columns, std::string title) {
  long long centre = static_cast<long long>(columns) * 10 / 2;
  std::string document = kBannerHead + std::to_string(centre) + kBannerTitleOpen + BannerText(title) + kBannerTitleClose;
  grid.LoadDocument(document.c_str());
}

// ---------------------------------------------------------------------------------------------
CSeatLayoutDlg::CSeatLayoutDlg() : CDialog(IDD) {
  // The resources are registered in the constructor so that this is done before Create looks up
  // the dialog template. The client is started here as well, so LoadLayout can send as soon as the
  // window exists; the destructor stops it.
  RegisterVenueResources();
  RegisterShellResources();
  m_client.Start();
}

CSeatLayoutDlg::~CSeatLayoutDlg() { m_client.Stop(); }

// The template name passed in is ignored: the dialog is built from its own IDD whatever the caller
// gives.
BOOL CSeatLayoutDlg::Create(LPCTSTR, CWnd* pParentWnd) { return CDialog::Create(IDD, pParentWnd); }

// CDialog::OnInitDialog runs this through UpdateData, so the control members are usable right
// after that base call and not before it.
void CSeatLayoutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LAYOUT_GRID, m_grid);
  DDX_Control(pDX, IDC_LAYOUT_RELOAD, m_reloadButton);
  DDX_Control(pDX, IDC_CAPTION_CHOICE, m_captionChoice);
  DDX_Control(pDX, IDC_EDIT_MODE, m_editMode);
}

BOOL CSeatLayoutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  CRect button;
  m_reloadButton.GetWindowRect(&button);
  ScreenToClient(&button);
  // The check boxes are placed by the reload button's width, leaving room for seven buttons with
  // gaps of 25: a button 75 wide gives 700 for the first box and 790 for the second.
  int x1 = (button.Width() + 25) * 7;
  int y = button.top + 3;
  m_captionChoice.MoveWindow(x1, y, 80, 15);
  m_editMode.MoveWindow(x1 + 90, y, 80, 15);
  for (int id : {IDC_COPY_SEATS, IDC_MOVE_SEATS, IDC_SEND_SEATS, IDC_EDIT_SEAT}) GetDlgItem(id)->EnableWindow(FALSE);
  m_waitPanel.Create(IDD_WAIT_PANEL, this);
  // One cell stands in for the layout until the first reply arrives, so the grid calls made before
  // then have a grid to work on.
  SetupGrid(1, 1);
  // SetCheck sends no click message, so ApplyEditMode does not run here; ApplyLayoutReply calls it
  // once there are cells.
  m_editMode.SetCheck(BST_CHECKED);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
void CSeatLayoutDlg::SendRequest(const char* path, const char* composedPath, const char* tag, const std::string& body) {
  // m_layoutMode picks between the two server paths, so it must be set before the call. The tag
  // comes back with the reply and is what OnReply uses to tell the answers apart: a new kind of
  // request needs a branch there.
  std::string url = theApp.m_serverAddress.m_url + (m_layoutMode == 1 ? composedPath : path);
  m_client.Request(url, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie, body, m_hWnd, tag);
}

std::string CSeatLayoutDlg::SessionPiece() const {
  // Empty for an ordinary layout, so the commands can append it to their bodies without asking for
  // the mode.
  return m_layoutMode == 1 ? kKeySessionRef + FormEncode(m_header.field[15]) : std::string();
}

void CSeatLayoutDlg::LoadLayout(std::string key, std::string layoutKey) {
  // The window stays disabled until OnReply enables it again, which it does on failure as well as
  // on success. The arguments are copies on purpose: Reload passes m_firstKey and m_layoutKey
  // themselves, which are assigned to below.
  EnableWindow(FALSE);
  m_reloadButton.EnableWindow(FALSE);
  // Kept from the first call on, as Reload's way back when no header has arrived yet.
  if (m_firstKey.empty()) m_firstKey = key;
  m_layoutKey = layoutKey;
  // The first eight characters decide; a shorter key never matches them.
  m_layoutMode = m_layoutKey.compare(0, std::char_traits<char>::length(kComposedLayoutPrefix), kComposedLayoutPrefix) == 0 ? 1 : 0;
  // A session's key is a body fragment of the server's own making, sent as it is.
  std::string body = kKeyVenue + FormEncode(key) + (m_layoutMode == 1 ? m_layoutKey : kKeyLayoutCode + FormEncode(m_layoutKey));
  SendRequest(kLayoutLoadPath, kComposedLayoutLoadPath, kTagLoadLayout, body);
}

// The wait panel takes the grid's place until PlaceGrid swaps them back. The selection is dropped
// before the request because its records describe cells that the reply will replace. The last
// layout key is used again, so the mode comes out the same.
void CSeatLayoutDlg::Reload() {
  EnableWindow(FALSE);
  if (::IsWindow(m_waitPanel.m_hWnd)) {
    m_waitPanel.MoveWindow(&kWaitPanelPlace);
    m_waitPanel.ShowWindow(SW_SHOW);
  }
  if (m_grid.GetSafeHwnd()) m_grid.MoveWindow(0, 0, 0, 0);
  ClearSelection();
  // A first load that failed left no area key in the header: the first key is used again.
  LoadLayout(m_header.field[1].empty() ? m_firstKey : m_header.field[1], m_layoutKey);
}

// Undoes the swap made by Reload and gives the grid the rest of the client area: a client of 1000
// by 700 leaves 815 by 660. It may run when the panel was not shown, for instance after the first
// load.
void CSeatLayoutDlg::PlaceGrid() {
  if (::IsWindow(m_waitPanel.m_hWnd)) {
    m_waitPanel.MoveWindow(0, 0, 0, 0);
    m_waitPanel.ShowWindow(SW_HIDE);
  }
  if (!m_grid.GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_grid.MoveWindow(kGridLeft, kGridTop, client.Width() - kGridLeft, client.Height() - kGridTop);
}

LRESULT CSeatLayoutDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message hands over ownership of the task: it is freed on every way out, stale replies
  // included. The tag and body below are references into it and must not outlive this function.
  std::unique_ptr<CHttpTask> reply(reinterpret_cast<CHttpTask*>(wParam));
  if (!reply) return 0;
  // A reply to a request that was replaced since is not the newer one's.
  if (!m_client.IsLatest(reply.get())) return 0;
  const std::string& tag = reply->m_tag;
  bool change = tag == kTagSendSeats || tag == kTagMoveSeats || tag == kTagCopySeats;
  // Cleared before the status is looked at, so a failed change frees the buttons too and the
  // operator can try again.
  if (change) m_changePending = false;
  if (reply->m_status != kStatusOk) {
    // Cancelled or failed: the window comes back as it was, the grid in its place.
    EnableWindow(TRUE);
    m_reloadButton.EnableWindow(TRUE);
    PlaceGrid();
    UpdateActionButtons();
    return 0;
  }
  const std::string& body = reply->m_request.m_response;
  if (tag == kTagLoadLayout) {
    ApplyLayoutReply(body);
  } else if (change) {
    // The server's message is shown as it came, and the layout is loaded again whatever it says.
    if (auto message = CutBetween(body, kMessageOpenTag, kMessageCloseTag)) {
      MessageBox(message->c_str(), kMessageCaption, MB_ICONINFORMATION);
      Reload();
      // Returns without enabling the window: Reload has just disabled it, and it must stay so
      // until the load's own reply arrives.
      return 0;
    }
    // No message in the reply: the grid and selection stay, and the buttons come back now that the
    // pending flag is down.
    UpdateActionButtons();
  }
  EnableWindow(TRUE);
  return 0;
}

// The order matters. The header comes first because ApplyLayout takes rows, columns and title from
// it. ShowCaptions runs before ApplyEditMode, because it writes captions whatever the mode is;
// with edit mode off, ApplyEditMode then blanks them on the seats. Turned round, a reload would
// show captions in a mode that hides them.
void CSeatLayoutDlg::ApplyLayoutReply(const std::string& body) {
  if (auto header = CutSpan(body, kMessageOpenTag, kMessageCloseTag)) ParseLayoutHeader(m_header, *header);
  ApplyLayout(body);
  EnableWindow(TRUE);
  m_reloadButton.EnableWindow(TRUE);
  ShowCaptions();
  ApplyEditMode();
  ClearSelection();
}

void CSeatLayoutDlg::ApplyLayout(const std::string& body) {
  // A reply without both markers gives an empty document rather than an error. kLayoutDocSkip cuts
  // the given number of characters off the front of the span.
  m_cellDocument = CutSpan(body, kLayoutDocStart, kMapDocClose, kLayoutDocSkip).value_or(std::string()).c_str();
  int rows = ClampedAtoi(m_header.field[3]);
  int columns = ClampedAtoi(m_header.field[4]);
  // The grid is set up before the two documents are loaded into it, the banner first and then the
  // cells.
  SetupGrid(rows, columns);
  LoadGridBanner(m_grid, columns, m_header.field[0]);
  m_grid.LoadDocument(m_cellDocument);
  // Without a legend block in the reply, the legend records of the previous load stay in use.
  if (auto legend = CutSpan(body, kLegendBlockStart, kLegendBlockEnd)) m_reply.ParseLegend(*legend);
  std::string title = CutBetween(body, kMapCaptionOpen, kMapCaptionClose).value_or(std::string());
  // The caption is element text of the reply: shown as the operator should read it.
  m_mapTitle = CXmlTextDoc::UnescapeText(title.c_str()) + kMapCaptionSuffix;
  EnableWindow(TRUE);
  PlaceGrid();
  FitToParent();
}

// Shapes the grid for the layout and returns false, after a message, when the numbers can't make
// one. Refusal comes before any call to the control, so the old grid is left as it was.
bool CSeatLayoutDlg::SetupGrid(int rows, int columns) {
  CRect client;
  GetClientRect(&client);
  // The product is formed in long long: 65536 by 65536 in a 32-bit int could wrap to 0. This test
  // also keeps zero out of the two divisions below.
  if (static_cast<long long>(rows) * columns == 0) {
    MessageBox(kMsgEmptyGrid, kMessageCaption, MB_ICONINFORMATION);
    return false;
  }
  // The numbers come from the server: bounded before the loops below run over them.
  if (rows < 0 || columns < 0 || rows > kMaxGridRows || columns > kMaxGridColumns ||
      static_cast<long long>(rows) * columns > kMaxGridCells) {
    MessageBox(kMsgGridTooLarge, kMessageCaption, MB_ICONINFORMATION);
    return false;
  }
  // The largest square cell that fits both ways, held to 17 to 50. A client of 1235 by 790 with 50
  // columns and 40 rows gives min(1000 / 50, 700 / 40) = min(20, 17) = 17. With more cells the
  // size stays at 17 and the grid outgrows the window.
  int size = std::min((client.Width() - kWidthMargin) / columns, (client.Height() - kHeightMargin) / rows);
  size = std::clamp(size, kMinCellSize, kMaxCellSize);
  BOOL created = FALSE;
  // Both counts are passed one higher than the layout's, while the loops below run from 1 to rows
  // and from 1 to columns.
  m_grid.InvokeHelper(137, DISPATCH_METHOD, VT_BOOL, &created, kLongsAndText, rows + 1, columns + 1, kLayoutCellFormat);
  Put(m_grid, 8, 1);
  Put(m_grid, 9, 1);
  long column6 = ColourOf(m_grid, kGuideColourCol6);
  long column1 = ColourOf(m_grid, kGuideColourCol1);
  long row6 = ColourOf(m_grid, kGuideColourRow6);
  long row1 = ColourOf(m_grid, kGuideColourRow1);
  long line = ColourOf(m_grid, kLineColourName);
  // Sizes once per column and per row.
  for (int c = 1; c <= columns; ++c) CallBool(m_grid, 65, c, size);
  for (int r = 1; r <= rows; ++r) CallBool(m_grid, 64, r, size);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      CGridCell cell = m_grid.GetCell(r, c);
      Put(cell, 24, 7);
      long column = Get(cell, 2);
      long row = Get(cell, 1);
      // Coloured guide lines help counting: (column + 4) % 10 is 0 for columns 6, 16, 26, and
      // (column + 9) % 10 is 0 for 1, 11, 21. The other columns get the plain line colour, and
      // rows follow the same rule in the next line.
      Put(cell, 38, (column + 4) % 10 == 0 ? column6 : (column + 9) % 10 == 0 ? column1 : line);
      Put(cell, 37, (row + 4) % 10 == 0 ? row6 : (row + 9) % 10 == 0 ? row1 : line);
    }
  }
  Put(m_grid, 7, 0);
  BOOL done = FALSE;
  m_grid.InvokeHelper(83, DISPATCH_METHOD, VT_BOOL, &done, kOneText, kGridOption83);
  Put(m_grid, 2, ColourOf(m_grid, kGridBackColourName));
  Refresh(m_grid);
  // Tells only whether method 137 reported success; the results of the later calls do not count.
  return created != FALSE;
}

// ---------------------------------------------------------------------------------------------
void CSeatLayoutDlg::CollectSelection() {
  // The list is rebuilt from the control at each selection event. Selected cells without a seat go
  // in as well, with an empty field0: the edit command needs them to create a seat, while send,
  // move and copy pass over them.
  m_selection.clear();
  CGridCell cell = m_grid.GetFirstSelectedCell();
  m_grid.GetSelectionObject();  // fetched and let go, as the control expects
  while (cell.m_lpDispatch) {
    m_selection.push_back(SeatOfCell(cell));
    cell = m_grid.GetNextSelectedCell();
  }
  // The request bodies list the seats in the order this leaves them in.
  SortSeatsByPosition(m_selection);
  UpdateActionButtons();
  // The legend counts the selection.
  RedrawGridMargins(this, &m_grid);
}

// Drops the list and the control's own marking together, so that no command works on seats the
// operator no longer sees marked. The buttons can be disabled without further tests, since an
// empty selection disables them in UpdateActionButtons too.
void CSeatLayoutDlg::ClearSelection() {
  m_selection.clear();
  CallBool(m_grid, 67, -1, -1);
  Refresh(m_grid);
  for (int id : kActionButtons) GetDlgItem(id)->EnableWindow(FALSE);
  RedrawGridMargins(this, &m_grid);
}

// Must be called after a change to the selection, the edit mode or m_changePending, as nothing
// else brings the buttons in line with them.
void CSeatLayoutDlg::UpdateActionButtons() {
  bool enabled = !m_selection.empty() && m_editMode.GetCheck() == BST_CHECKED && !m_changePending;
  for (int id : kActionButtons) GetDlgItem(id)->EnableWindow(enabled);
}

void CSeatLayoutDlg::ShowCaptions() {
  const char* name = kSeatAttrNames[m_captionChoice.GetCheck() == BST_CHECKED ? 6 : 5];
  // The counts are asked of the control and not taken from the header: when SetupGrid has refused
  // a layout, the header's numbers do not describe the grid that is there.
  long rows = CallLong(m_grid, 51);
  long columns = CallLong(m_grid, 52);
  for (long r = 1; r <= rows; ++r) {
    for (long c = 1; c <= columns; ++c) {
      CGridCell cell = m_grid.GetCell(r, c);
      CString value = cell.GetAttribute(name);
      // A cell without the attribute keeps the text it has; it is not cleared.
      if (!value.IsEmpty()) PutText(cell, 5, value);
    }
  }
  Refresh(m_grid);
}

void CSeatLayoutDlg::ApplyEditMode() {
  bool on = m_editMode.GetCheck() == BST_CHECKED;
  m_captionChoice.EnableWindow(on);
  UpdateActionButtons();
  const char* captionName = kSeatAttrNames[m_captionChoice.GetCheck() == BST_CHECKED ? 6 : 5];
  long rows = CallLong(m_grid, 51);
  long columns = CallLong(m_grid, 52);
  for (long r = 1; r <= rows; ++r) {
    for (long c = 1; c <= columns; ++c) {
      CGridCell cell = m_grid.GetCell(r, c);
      // With edit mode on, every cell gets a margin of 1, so empty cells can be told apart and
      // picked. With it off, cells whose attribute 6 is filled lose their caption but keep the
      // margin, and the rest get a margin of 0.
      if (on) {
        CString value = cell.GetAttribute(captionName);
        if (!value.IsEmpty()) PutText(cell, 5, value);
        SetMargins(cell, 1);
      } else if (!cell.GetAttribute(kSeatAttrNames[6]).IsEmpty()) {
        PutText(cell, 5, "");
        SetMargins(cell, 1);
      } else {
        SetMargins(cell, 0);
      }
    }
  }
  Refresh(m_grid);
}

// Returns the place in m_selection counted from 1, so 0 can mean not found. Selected cells without
// a seat are counted in the place but are no match themselves.
int CSeatLayoutDlg::FindSelectedSeat(int row, int column) const {
  int position = 0;
  for (const CSeatInfo& seat : m_selection) {
    ++position;
    if (seat.row == row && seat.column == column && !seat.field0.empty()) return position;
  }
  return 0;
}

// ---------------------------------------------------------------------------------------------
void CSeatLayoutDlg::EditSelectedSeats() {
  if (m_selection.empty()) {
    MessageBox(kMsgNoSelection, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // The dialog handles a single record. The selection is cleared here so the operator starts again
  // with one cell.
  if (m_selection.size() > 1) {
    MessageBox(kMsgOneSeatOnly, kMessageCaption, MB_ICONINFORMATION);
    ClearSelection();
    return;
  }
  CSeatEditDlg dialog(this);
  dialog.m_layoutMode = m_layoutMode;
  // The dialog works on a copy. The header values below overwrite fields that hold the cell's own
  // attributes in m_selection, field9 among them, which the legend counts by; so they must not be
  // written to the selection itself.
  dialog.m_seats = m_selection;
  CSeatInfo& seat = dialog.m_seats.front();
  seat.field1 = m_header.field[0];
  seat.field6 = m_header.field[1];
  seat.field9 = m_header.field[8];
  seat.field11 = m_header.field[7];
  seat.field10 = m_header.field[15];
  if (dialog.DoModal() == IDOK) Reload();
}

void CSeatLayoutDlg::SendSelectedSeats() {
  if (m_changePending) return;
  if (m_selection.empty()) {
    MessageBox(kMsgNoSelection, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  std::string body = kKeySendLayout + FormEncode(m_header.field[8]) + kKeySeatNames;
  for (const CSeatInfo& seat : m_selection) {
    // The separator follows each name, the last one too: two seats give name, separator, name,
    // separator.
    if (!seat.field0.empty()) body += FormEncode(seat.field0) + kIdSeparator;
  }
  body += SessionPiece();
  // Set before UpdateActionButtons, which reads it to grey the buttons until the reply is in.
  m_changePending = true;
  UpdateActionButtons();
  SendRequest(kSendSeatsPath, kComposedSendSeatsPath, kTagSendSeats, body);
}

void CSeatLayoutDlg::MoveSelectedSeats() {
  if (m_changePending) return;
  if (m_selection.empty()) {
    MessageBox(kMsgNoSelection, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  CSeatMoveDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  // Widened to long long, so that adding an offset to a row or column can't overflow before the
  // range test below.
  const long long dRow = dialog.m_rowOffset, dColumn = dialog.m_columnOffset;
  const long long rows = BoundedNumber(m_header.field[3]), columns = BoundedNumber(m_header.field[4]);
  std::string ids = kKeySeatList, targets = kKeyPositions, free = kKeyFreeTargets;
  // All seats are checked while the body is built, and the request goes out after the loop: one
  // seat that can't move stops the whole move with nothing sent.
  for (const CSeatInfo& seat : m_selection) {
    if (seat.field0.empty()) continue;
    long long r = seat.row + dRow, c = seat.column + dColumn;
    // Must come before GetCell: it makes the narrowing casts there harmless and keeps cells
    // outside the layout out of the move.
    if (r < 1 || r > rows || c < 1 || c > columns) {
      MessageBox(kMsgMoveOutOfRange, kMessageCaption, MB_ICONINFORMATION);
      return;
    }
    CGridCell target = m_grid.GetCell(static_cast<long>(r), static_cast<long>(c));
    if (!target.m_lpDispatch) {
      MessageBox(kMsgMoveNoCell, kMessageCaption, MB_ICONINFORMATION);
      return;
    }
    std::string position = Position(kCellPositionFormat, r, c);
    // Targets that hold no seat go into a list of their own as well as into the list of all
    // targets. Seats in columns 5 and 6 moved by 1: column 6 is held by a seat that moves too, so
    // it passes and is not listed as free; column 7 is.
    if (SeatId(target).empty()) {
      free += position;
    } else if (FindSelectedSeat(static_cast<int>(r), static_cast<int>(c)) == 0) {
      // Only a seat that moves away too may stand on a target.
      MessageBox(kMsgMoveTargetTaken, kMessageCaption, MB_ICONINFORMATION);
      return;
    }
    // Names and targets grow in step, so the n-th position belongs to the n-th seat.
    targets += position;
    ids += FormEncode(seat.field0) + kIdSeparator;
  }
  std::string body = kKeyVenue + FormEncode(m_header.field[1]) + ids + targets + free + SessionPiece();
  m_changePending = true;
  UpdateActionButtons();
  SendRequest(kMoveSeatsPath, kComposedMoveSeatsPath, kTagMoveSeats, body);
}

void CSeatLayoutDlg::CopySelectedSeats() {
  if (m_changePending) return;
  if (m_selection.empty()) {
    MessageBox(kMsgNoSelection, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  CSeatCopyDlg dialog(this);
  if (dialog.DoModal() != IDOK) return;
  const long long dRow = dialog.m_rowOffset, dColumn = dialog.m_columnOffset;
  const long long rows = BoundedNumber(m_header.field[3]), columns = BoundedNumber(m_header.field[4]);
  const int option = dialog.m_option;
  // Parallel lists, one per value, each begun with its own key. Each copy adds one piece to every
  // list, so the n-th pieces together describe the n-th copy; leaving one out for some copy would
  // shift the rest.
  std::string area = kKeyVenue, layout = kKeyLayout, hall = kKeyHeaderField7, numberA = kKeyNumberA,
              numberB = kKeyNumberB, positions = kKeyPositions, code3 = kKeySeatCode3, code1 = kKeySeatCode1,
              code2 = kKeySeatCode2, state = kKeySeatState;
  auto piece = [](const std::string& value) { return FormEncode(value) + kPieceSep; };
  for (const CSeatInfo& seat : m_selection) {
    if (seat.field0.empty()) continue;
    // Products of two ints and their sums stay far inside a long long.
    for (long long k = 1; k <= dialog.m_count; ++k) {
      // Copy k lies k offsets from the original: a seat at row 2, column 3 with offsets 0 and 4
      // and a count of 2 gives columns 7 and 11. With an increment of 1 and number 12 they become
      // 13 and 14.
      long long r = seat.row + k * dRow, c = seat.column + k * dColumn;
      long long add = k * dialog.m_increment;
      if (r < 1 || r > rows || c < 1 || c > columns) {
        MessageBox(kMsgCopyOutOfRange, kMessageCaption, MB_ICONINFORMATION);
        return;
      }
      CGridCell target = m_grid.GetCell(static_cast<long>(r), static_cast<long>(c));
      if (!target.m_lpDispatch) {
        MessageBox(kMsgCopyNoCell, kMessageCaption, MB_ICONINFORMATION);
        return;
      }
      // Stricter than the move: a target held by a selected seat is refused too, because the
      // originals stay where they are.
      if (!SeatId(target).empty()) {
        MessageBox(kMsgCopyTargetTaken, kMessageCaption, MB_ICONINFORMATION);
        return;
      }
      // One of the two numbers is counted up and the other is copied unchanged: field5 for option
      // 0, field6 for the other options.
      std::string a = seat.field5, b = seat.field6;
      if (option == 0) {
        long long value = BoundedNumber(seat.field5) + add;
        // A seat number is 1 to 999: a copy that leaves that range is refused here.
        if (value < 1 || value > 999) {
          MessageBox(kMsgCopyNumberTooHigh, kMessageCaption, MB_ICONINFORMATION);
          return;
        }
        a = std::to_string(value);
      } else {
        long long value = BoundedNumber(seat.field6) + add;
        // Here the upper limit is not fixed but comes from the seat's own field7.
        if (value > BoundedNumber(seat.field7) || value < 1) {
          MessageBox(kMsgCopyNumberTooHigh, kMessageCaption, MB_ICONINFORMATION);
          return;
        }
        b = std::to_string(value);
      }
      numberA += piece(a);
      numberB += piece(b);
      code3 += piece(seat.field4);
      code1 += piece(seat.field2);
      code2 += piece(seat.field3);
      area += piece(m_header.field[1]);
      layout += piece(m_header.field[8]);
      hall += piece(m_header.field[7]);
      state += (seat.field8 == kSeatStateFree ? kCopyFlagSet : kCopyFlagClear) + std::string(kPieceSep);
      positions += Position(kCellPositionFormat, r, c);
    }
  }
  // The option is sent once for the whole request, unlike the lists around it. Reaching this line
  // means that every copy passed its checks.
  std::string body = area + layout + hall + kKeyCopyOption + std::to_string(option) + numberA + numberB + positions +
                     code3 + code1 + code2 + state + SessionPiece();
  m_changePending = true;
  UpdateActionButtons();
  SendRequest(kCopySeatsPath, kComposedCopySeatsPath, kTagCopySeats, body);
}

void CSeatLayoutDlg::ZoomIn() { ZoomMapGrid(m_grid, 3, nullptr); }

void CSeatLayoutDlg::ZoomOut() { ZoomMapGrid(m_grid, -3, nullptr); }

// Does nothing when the main frame's active view is not a CMainView, so the window then stays
// open.
void CSeatLayoutDlg::CloseModule() {
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  CView* active = frame ? frame->GetActiveView() : nullptr;
  auto* view = active ? DYNAMIC_DOWNCAST(CMainView, active) : nullptr;
  if (!view) return;
  // The sender goes along, so the view closes this tab whichever tab is current by then.
  view->PostMessage(WM_CLOSE_MODULE_TAB, m_layoutMode == 1 ? CLOSE_CURRENT_TAB_SHOW_FIRST : CLOSE_CURRENT_TAB,
                    reinterpret_cast<LPARAM>(m_hWnd));
  // For a modeless dialog the base OnOK hides the window and does not destroy it. The message
  // above is posted, not sent, so the view handles it after this method has returned.
  CDialog::OnOK();
}

void CSeatLayoutDlg::FitToParent() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect client;
  parent->GetClientRect(&client);
  // The position is left alone and the height is held to at least 20. A changed size brings
  // OnSize, which places the grid again.
  SetWindowPos(nullptr, 0, 0, client.Width(), std::max<int>(client.Height(), 20), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

// ---------------------------------------------------------------------------------------------
void CSeatLayoutDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceMapGrid(this, m_grid, kGridLeft, kGridTop);
}

// OnPaint covers the whole client area itself, so erasing it first would only add flicker.
BOOL CSeatLayoutDlg::OnEraseBkgnd(CDC*) { return TRUE; }

HBRUSH CSeatLayoutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  // The base call is made for its effect on the DC and the controls; the brush it returns is
  // replaced by the one from m_brush.
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  return m_brush.Answer(pDC->GetSafeHdc());
}

void CSeatLayoutDlg::OnPaint() {
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) { DrawLegend(dc, client); });
}

void CSeatLayoutDlg::DrawLegend(HDC dc, const RECT& client) {
  // The drawing runs downwards from the reload button's bottom edge: header band, one row per
  // legend record, the total, then the key lines. The whole area is filled first because
  // OnEraseBkgnd leaves it untouched.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  CRect button;
  m_reloadButton.GetWindowRect(&button);
  ScreenToClient(&button);
  const int B = button.bottom;
  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0xB4, 0xB4, 0xB4));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The null brush lets Rectangle draw outlines without wiping out the header band.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // Neighbouring columns share a pixel (44 to 45, 94 to 95, 124 to 125) so that two borders fall
  // on one line. Rows do the same with top = bottom - 1: a button bottom of 30 gives the header 35
  // to 55 and the first row 54 to 74.
  const int x[4][2] = {{10, 45}, {44, 95}, {94, 125}, {124, 175}};

  int top = B + 5, bottom = B + 25;
  HBRUSH band = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));  // 0xF5EEDF as a GDI colour value
  RECT header = {10, top, 175, bottom};
  FillRect(dc, &header, band);
  DeleteObject(band);
  for (int i = 0; i < 4; ++i) Cell(dc, kLegendHeaders[i], x[i][0], top, x[i][1], bottom, true);

  long total = 0;
  double amount = 0;
  for (const LegendRecord& record : m_reply.legendList) {
    top = bottom - 1;
    bottom = top + 20;
    // A seat belongs to the record whose field[1] equals its field9, both compared as text.
    long count = static_cast<long>(std::count_if(m_selection.begin(), m_selection.end(),
                                                 [&](const CSeatInfo& seat) { return seat.field9 == record.field[1]; }));
    total += count;
    // The price text is turned into a number here: "25.50" with 4 seats adds 102. Text that is no
    // number adds 0.
    amount += std::atof(record.field[2].c_str()) * static_cast<double>(count);
    Rectangle(dc, x[0][0], top, x[0][1], bottom);
    SetTextColor(dc, HtmlColorToRgb(record.field[4]));
    DrawLine(dc, kLegendGlyph, x[0][0] + 5, top, x[0][0] + 20, bottom);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawLine(dc, record.field[3], x[0][0] + 20, top, x[0][1], bottom);
    Cell(dc, record.field[2], x[1][0], top, x[1][1], bottom, true);
    Cell(dc, std::to_string(count), x[2][0], top, x[2][1], bottom, true);
    Cell(dc, LegendAmountText(record.field[2], count), x[3][0], top, x[3][1], bottom, true);
  }
  top = bottom - 1;
  bottom = top + 20;
  Cell(dc, kLegendTotalLabel, x[0][0], top, x[0][1], bottom, true);
  Cell(dc, kLegendTotalFiller, x[1][0], top, x[1][1], bottom, false);
  Cell(dc, std::to_string(total), x[2][0], top, x[2][1], bottom, true);
  Cell(dc, LegendTotalText(amount), x[3][0], top, x[3][1], bottom, true);

  // The key lines: a glyph in a box from 15 to 30 and its caption after it, or a text alone.
  auto line = [&](const char* glyph, COLORREF glyphColour, const std::string& text, COLORREF textColour) {
    // top and bottom are captured by reference and move down one row per call, so the order of the
    // calls below is the order on screen.
    top = bottom - 1;
    bottom = top + 20;
    Rectangle(dc, 10, top, 175, bottom);
    int textLeft = 15;
    if (glyph) {
      SetTextColor(dc, glyphColour);
      DrawLine(dc, glyph, 15, top, 30, bottom);
      textLeft = 30;
    }
    SetTextColor(dc, textColour);
    DrawLine(dc, text, textLeft, top, 175, bottom);
    SetTextColor(dc, RGB(0, 0, 0));
  };
  const COLORREF blue = RGB(0, 0, 0xFF), black = RGB(0, 0, 0);
  line(kSelectedGlyph, blue, kKeyCaptions[0], black);
  line(kLegendGlyph, RGB(0xC8, 0xC8, 0xC8), kKeyCaptions[1], black);
  char text[512];
  if (m_layoutMode == 0) {
    // The selection less the seats matched by the legend: 10 selected and 7 matched leave 3.
    // Selected cells without a seat are part of the 10.
    std::snprintf(text, sizeof text, kUnassignedCountFormat, static_cast<long>(m_selection.size()) - total);
    line(nullptr, 0, text, blue);
  }
  // snprintf cuts a long header text at 511 characters, so it can't run past the buffer.
  std::snprintf(text, sizeof text, kLayoutInfoFormat, m_header.field[6].c_str());
  line(nullptr, 0, text, blue);
  line(nullptr, 0, std::string(kLayoutTitlePrefix) + static_cast<LPCTSTR>(m_mapTitle), black);

  // The old objects go back in before DeleteObject: a pen must not be deleted while it is selected
  // into a DC.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
}

// ---------------------------------------------------------------------------------------------
void CSeatLayoutDlg::OnGridSelChange() { CollectSelection(); }
void CSeatLayoutDlg::OnEditSeat() { EditSelectedSeats(); }
void CSeatLayoutDlg::OnSendSeats() { SendSelectedSeats(); }
void CSeatLayoutDlg::OnMoveSeats() { MoveSelectedSeats(); }
void CSeatLayoutDlg::OnCopySeats() { CopySelectedSeats(); }
void CSeatLayoutDlg::OnReloadClicked() { Reload(); }
void CSeatLayoutDlg::OnZoomIn() { ZoomIn(); }
void CSeatLayoutDlg::OnZoomOut() { ZoomOut(); }
void CSeatLayoutDlg::OnCloseClicked() { CloseModule(); }
// ApplyEditMode disables this check box while edit mode is off, so a click can't bring captions
// back onto seats that were blanked.
void CSeatLayoutDlg::OnCaptionChoice() { ShowCaptions(); }
void CSeatLayoutDlg::OnEditModeClicked() { ApplyEditMode(); }
