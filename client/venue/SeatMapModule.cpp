/*
 * Fills a module window with the seat map of one session's area and keeps that window waiting
 * while a request is out. SetKeys or the area picker stores the keys, Reload checks them and
 * LoadMap posts them through Send. The answer comes back as a window message to OnReply, which
 * hands a map to ApplyMap and other replies to the derived window. m_pendingPath links the two
 * ends: Send sets it, OnReply clears it, and RequestOut reads it to decide whether the window may
 * be used again. The legend beside the grid is painted from the same m_reply, m_session and m_area
 * that the replies fill.
 */
#include "SeatMapModule.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "AreaPickerDlg.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "MapProtocol.h"
#include "QuintaraApp.h"
#include "SeatLayoutDlg.h"
#include "ServerProtocol.h"
#include "ShellResources.h"
#include "VenueTexts.h"
#include "XmlTextDoc.h"

IMPLEMENT_DYNAMIC(CSeatMapModule, CDialog)

BEGIN_MESSAGE_MAP(CSeatMapModule, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_MESSAGE(WM_AREA_PICKER_READY, OnAreaPickerReady)
  ON_BN_CLICKED(IDC_MAP_PICK_AREA, OnPickAreaButton)
  ON_BN_CLICKED(IDC_MAP_RELOAD, OnReloadButton)
  ON_BN_CLICKED(IDC_MAP_ZOOM_IN, OnZoomInButton)
  ON_BN_CLICKED(IDC_MAP_ZOOM_OUT, OnZoomOutButton)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSeatMapModule, CDialog)
  ON_EVENT(CSeatMapModule, IDC_MAP_GRID, kGridEventSelChange, OnGridSelChange, VTS_NONE)
END_EVENTSINK_MAP()

namespace {

// Pixels left free for the legend that OnPaint draws, 185 on the left and 60 on top. ApplyMap and
// OnSize place the grid by the same pair, so a resize does not shift it.
constexpr int kGridLeft = 185;
constexpr int kGridTop = 60;
const BYTE kOneLong[] = VTS_I4;

// The element text between the first open and the first close after it, as the operator should
// read it; none when either is missing.
std::optional<std::string> TextBetween(const std::string& body, const char* open, const char* close) {
  std::optional<std::string> raw = CutBetween(body, open, close);
  if (!raw) return std::nullopt;
  // The markers are searched in the raw reply and the entities are resolved afterwards, so
  // unescaped characters cannot affect where the text is cut.
  return std::string(CXmlTextDoc::UnescapeText(raw->c_str()));
}

}  // namespace

CSeatMapModule::CSeatMapModule(UINT templateId) : CDialog(templateId), m_templateId(templateId) {
  // The resources are registered before Create needs the template, and the client runs for the
  // life of the object: the destructor stops it.
  RegisterShellResources();
  m_client.Start();
}

CSeatMapModule::~CSeatMapModule() { m_client.Stop(); }

BOOL CSeatMapModule::Create(LPCTSTR, CWnd* pParentWnd) {
  return CDialog::Create(m_templateId, pParentWnd) && ::IsWindow(m_hWnd) ? TRUE : FALSE;
}

void CSeatMapModule::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MAP_GRID, m_grid);
  DDX_Control(pDX, IDC_MAP_CHOICE, m_choice);
  DDX_Control(pDX, IDC_MAP_ANCHOR, m_anchor);
}

BOOL CSeatMapModule::OnInitDialog() {
  CDialog::OnInitDialog();
  // One cell stands in the grid until the first map reply brings the real size.
  SetupGrid(1, 1);
  return TRUE;
}

std::vector<int> CSeatMapModule::Commands() const {
  return {IDC_MAP_PICK_AREA, IDC_MAP_RELOAD, IDC_MAP_ZOOM_IN, IDC_MAP_ZOOM_OUT, IDC_MAP_CHOICE,
          IDC_MAP_ASSIGN, IDC_MAP_RESET, IDC_MAP_EXPORT};
}

void CSeatMapModule::EnableCommands(bool enable) {
  // A template may lack some of these controls, so each one is looked up and a missing one is
  // passed over.
  for (int id : Commands())
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
  // The map's own two wait for the map while it loads.
  if (enable && m_mapLoading)
    for (int id : {IDC_MAP_PICK_AREA, IDC_MAP_RELOAD})
      if (CWnd* control = GetDlgItem(id)) control->EnableWindow(FALSE);
}

// ---------------------------------------------------------------------------------------------
void CSeatMapModule::SetKeys(std::string flag, std::string areaKey, std::string sessionKey, std::string fourthKey) {
  // The keys are stored before the flag is looked at, since both Reload and PickArea read them
  // from the records. The flag stays in field 9, where ApplyMap later uses it to choose the source
  // of the grid size.
  m_session.field[9] = flag;
  m_area.field[1] = areaKey;
  m_session.field[0] = sessionKey;
  m_fourthKey = fourthKey;
  if (flag == kFlagOff || flag == kFlagOn) Reload();
  else PickArea();
}

void CSeatMapModule::PickArea() {
  if (m_session.field[0].empty()) {
    MessageBox(kMsgNoSession, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // A cancelled picker leaves the earlier area in place. On OK the whole area record is replaced,
  // not just its key, because LoadMap also sends field 2 and ApplyMap may take the size from
  // fields 3 and 4.
  CAreaPickerDlg picker(this);
  picker.m_mode = 1;
  picker.m_key = m_session.field[0];
  if (picker.DoModal() != IDOK) return;
  m_area = picker.m_area;
  OnAreaPicked();
}

LRESULT CSeatMapModule::OnAreaPickerReady(WPARAM wParam, LPARAM) {
  if (auto* picker = reinterpret_cast<CAreaPickerDlg*>(wParam)) picker->ShowAndLoad();
  return 0;
}

void CSeatMapModule::Reload() {
  // The window is disabled and the grid shrunk to nothing before the keys are checked, so the old
  // map is out of sight while the new one loads. ApplyMap gives the grid its place back.
  EnableWindow(FALSE);
  if (::IsWindow(m_grid.m_hWnd)) m_grid.MoveWindow(0, 0, 0, 0);
  ClearMarks();
  const char* missing = m_session.field[0].empty() ? kMsgNoSession : m_area.field[1].empty() ? kMsgNoArea : nullptr;
  if (missing) {
    MessageBox(missing, kMessageCaption, MB_ICONINFORMATION);
    // A message about a missing key must not unlock a window that still waits for an earlier
    // request; in that case OnReply unlocks it.
    if (!RequestOut()) EnableWindow(TRUE);
    return;
  }
  RedrawGridMargins(this, &m_grid);
  LoadMap();
}

void CSeatMapModule::LoadMap() {
  std::string body = kKeySession + FormEncode(m_session.field[0]) + kKeyArea + FormEncode(m_area.field[1]) + kKeyAreaKind +
                     FormEncode(m_area.field[2]) + kKeyLayout + FormEncode(m_fourthKey);
  m_mapLoading = true;
  Send(LoadPath(), kTagLoadSeatMap, body);
}

void CSeatMapModule::Send(const char* path, const char* tag, const std::string& body) {
  // Set before the request goes out, so RequestOut already holds when the reply is handled. A
  // second Send simply replaces the path, and OnReply then drops the reply of the first.
  m_pendingPath = path;
  EnableWindow(FALSE);
  EnableCommands(false);
  m_client.Request(theApp.m_serverAddress.m_url + path, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie, body,
                   m_hWnd, tag);
}

LRESULT CSeatMapModule::OnReply(WPARAM wParam, LPARAM) {
  // The message carries ownership of the task, so the pointer is wrapped at once and the task is
  // freed on each return, an outdated reply included.
  std::unique_ptr<CHttpTask> reply(reinterpret_cast<CHttpTask*>(wParam));
  if (!reply) return 1;
  // A reply posted before the request that replaced it is not the newer one's.
  if (!m_client.IsLatest(reply.get())) return 1;
  // Cleared before the reply is handled, not after. A handler may send a follow-up request, and
  // the RequestOut test at the end has to see that new path rather than the finished one.
  m_pendingPath.clear();
  m_mapLoading = false;
  // With any other status nothing is applied and the old data stays, but the window is still
  // unlocked below.
  if (reply->m_status == kStatusOk) {
    // Told apart by the path after the base URL, so an action text in the base URL decides nothing.
    std::string path = reply->m_request.m_url;
    const std::string& base = theApp.m_serverAddress.m_url;
    if (path.compare(0, base.size(), base) == 0) path.erase(0, base.size());
    const std::string& body = reply->m_request.m_response;
    if (path.find(LoadAction()) != std::string::npos) {
      ApplyMap(body);
      // The height depends on the number of legend lines, so the window is fitted only after
      // ApplyMap has parsed them.
      FitToParent();
      OnMapApplied();
    } else {
      OnOwnReply(path, body);
    }
  }
  RedrawGridMargins(this, &m_grid);
  // A request sent by the step above keeps the window waiting for its own reply.
  if (!RequestOut()) {
    EnableWindow(TRUE);
    EnableCommands(true);
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
void CSeatMapModule::ApplyMap(const std::string& body) {
  // A reply without a cell document gives an empty text here, not the document of the previous
  // map.
  m_gridDocument = CutSpan(body, kMapDocOpen, kMapDocClose).value_or(std::string()).c_str();
  if (auto caption = TextBetween(body, kMapCaptionOpen, kMapCaptionClose)) m_mapCaption = *caption;
  int rows = 0, columns = 0;
  // With the on flag the size comes from the reply itself; with any other flag it comes from the
  // area record. A missing or non-numeric count reads as 0.
  if (m_session.field[9] == kFlagOn) {
    rows = ClampedAtoi(CutBetween(body, kMapRowsOpen, kMapRowsClose).value_or(std::string()));
    columns = ClampedAtoi(CutBetween(body, kMapColsOpen, kMapColsClose).value_or(std::string()));
    m_area.field[0] = TextBetween(body, kMapAreaOpen, kMapAreaClose).value_or(std::string());
  } else {
    rows = ClampedAtoi(m_area.field[3]);
    columns = ClampedAtoi(m_area.field[4]);
  }
  // The grid gets its rows and columns first, then the document that fills the cells.
  SetupGrid(rows, columns);
  m_grid.LoadDocument(m_gridDocument);
  // Each of the three titles is replaced only when the reply has it; otherwise the earlier text
  // stays.
  if (auto title = TextBetween(body, kMapTitle1Open, kMapTitle1Close)) m_session.field[1] = *title;
  if (auto title = TextBetween(body, kMapTitle4Open, kMapTitle4Close)) m_session.field[4] = *title;
  if (auto title = TextBetween(body, kMapTitle2Open, kMapTitle2Close)) m_session.field[2] = *title;
  size_t legend = body.find(kMapLegendStart);
  // sizeof counts the terminating zero of the marker, hence the minus 1: a marker of 8 characters
  // has size 9, and the legend text starts 8 after its beginning.
  m_reply.ParseLegend(legend == std::string::npos ? std::string() : body.substr(legend + sizeof(kMapLegendStart) - 1));
  m_choice.ResetContent();
  // The blank first item is selected, so a fresh map starts with no choice made.
  m_choice.AddString("");
  m_choice.SetCurSel(0);
  for (const LegendRecord& record : m_reply.legendList) m_choice.AddString(ChoiceText(record).c_str());
  RedrawGridMargins(this, &m_grid);
  if (::IsWindow(m_grid.m_hWnd)) {
    CRect client;
    GetClientRect(&client);
    m_grid.MoveWindow(kGridLeft, kGridTop, client.Width() - kGridLeft, client.Height() - kGridTop);
  }
}

void CSeatMapModule::SetupGrid(int rows, int columns) {
  MapGridMetrics metrics;
  metrics.emptyMessage = kMsgEmptyGrid;
  SetupMapGrid(m_grid, rows, columns, metrics);
}

void CSeatMapModule::ToggleMarks() { ToggleMapMarks(m_grid, m_reply, m_marked, this); }
void CSeatMapModule::ClearMarks() { ClearMapMarks(m_grid, m_marked, this); }
void CSeatMapModule::ZoomIn() { ZoomMapGrid(m_grid, 3, this); }
// The same step as zooming in, with the sign turned.
void CSeatMapModule::ZoomOut() { ZoomMapGrid(m_grid, -3, this); }

void CSeatMapModule::Unmark(CGridCell& cell) {
  // InvokeHelper takes variable arguments and reads them by the type list, so the 1 must be passed
  // as a long.
  for (DISPID id : {32, 35, 36, 34}) cell.InvokeHelper(id, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneLong, 1L);
}

std::string CSeatMapModule::ChoiceText() const {
  CString text;
  m_choice.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

const LegendRecord* CSeatMapModule::RecordOfChoice(const std::string& text) const {
  // The pointer refers into m_reply and holds only until the legend list is next filled. When two
  // records give the same text, the first one is returned.
  for (const LegendRecord& record : m_reply.legendList)
    if (ChoiceText(record) == text) return &record;
  return nullptr;
}

std::string CSeatMapModule::SeatListPiece(std::vector<std::pair<int, int>>* cells) const {
  std::string piece = kKeySeatList;
  for (const CSeatInfo& seat : m_marked) {
    // A seat without a key is left out of both the text and the cells, so the two stay in step:
    // three marked seats with one empty key give two pieces and two cells. Cells are appended, so
    // the caller empties the list first.
    if (seat.field0.empty()) continue;
    piece += kPieceSep + FormEncode(seat.field0);
    if (cells) cells->emplace_back(seat.row, seat.column);
  }
  return piece;
}

// ---------------------------------------------------------------------------------------------
void CSeatMapModule::FitToParent() {
  CWnd* parent = GetParent();
  if (!parent) return;
  CRect client;
  parent->GetClientRect(&client);
  int lines = static_cast<int>(m_reply.legendList.size() + m_reply.codePairs.size());
  // Never less than the legend takes, its summary table and key lines included.
  LegendPainting layout;
  CRect anchor;
  m_anchor.GetWindowRect(&anchor);
  ScreenToClient(&anchor);
  layout.titleBottom = anchor.bottom;
  FillLegend(layout);
  // The largest of three heights wins: the parent's, 20 pixels a line plus 240, and the measured
  // legend plus 20. Ten legend records and five code pairs give 15 * 20 + 240 = 540, so a parent
  // 400 high is exceeded and the host has to scroll.
  int height = std::max({static_cast<int>(client.Height()), lines * 20 + 240, MapLegendBottom(layout, m_reply) + 20});
  SetWindowPos(nullptr, 0, 0, client.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CSeatMapModule::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  PlaceMapGrid(this, m_grid, kGridLeft, kGridTop);
}

HBRUSH CSeatMapModule::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // The base class's brush is dropped and the module's own is returned for the controls and the
  // background.
  return m_brush.Answer(pDC->GetSafeHdc());
}

void CSeatMapModule::OnPaint() {
  // OnEraseBkgnd does nothing, so the whole client area has to be drawn here. The anchor control
  // tells where the title line lies, turned from screen to client coordinates.
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) {
    LegendPainting layout;
    layout.client = client;
    CRect anchor;
    m_anchor.GetWindowRect(&anchor);
    ScreenToClient(&anchor);
    layout.titleTop = anchor.top;
    layout.titleBottom = anchor.bottom;
    layout.titleRight = anchor.right;
    // A null pointer marks a record whose key is not set yet.
    layout.session = m_session.field[0].empty() ? nullptr : &m_session;
    layout.area = m_area.field[1].empty() ? nullptr : &m_area;
    layout.mapCaption = m_mapCaption;
    FillLegend(layout);
    DrawMapLegend(dc, layout, m_reply, m_marked);
  });
}
