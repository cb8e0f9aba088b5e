/*
 * Lets an operator pick a show session and a record, loads the seat map for that record and
 * assigns seats or quantities to it. Picking a session leads straight to picking a record, which
 * starts a map load. Requests go out through two clients, one for maps, pre-checks and assignments
 * and one for seat status, and their replies meet in OnReply, which routes them by tag. The area's
 * field 2 decides between the seat grid and the quantity panel, and so which lists are sent. An
 * answered assignment leads to a reload, so the map shown comes from the server and is not patched
 * locally.
 */
#include "SeatAssignDlg.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "AssignConfirmDlg.h"
#include "AssignProtocol.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "GridMarking.h"
#include "HttpTask.h"
#include "MapWindowFrame.h"
#include "QuintaraApp.h"
#include "RecordQueryDlg.h"
#include "ReferenceData.h"
#include "SaleTexts.h"
#include "SeatLayoutDlg.h"
#include "ServerProtocol.h"
#include "ShellResources.h"
#include "ShowSessionPickDlg.h"
#include "VenueTexts.h"
#include "XmlTextDoc.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CSeatAssignDlg, CDialog)

namespace {

// Grid position in client pixels. ApplyMap places the grid at kGridLeft, while OnSize places it at
// kGridLeftResized; both use kGridTop.
constexpr int kGridLeft = 185;
constexpr int kGridLeftResized = 190;
constexpr int kGridTop = 40;
constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// Disabled while a map loads.
constexpr int kLoadControls[] = {IDC_ASSIGN_PICK_SESSION, IDC_ASSIGN_PICK_RECORD, IDC_ASSIGN_RELOAD, IDC_ASSIGN_CLEAR};
// Hidden while the quantity panel is shown.
constexpr int kMapControls[] = {IDC_ASSIGN_PICK_SESSION, IDC_ASSIGN_PICK_RECORD, IDC_ASSIGN_RELOAD, IDC_ASSIGN_CLEAR,
                                IDC_ASSIGN_BUTTON,       IDC_ASSIGN_GRID,        IDC_ASSIGN_ZOOM_IN, IDC_ASSIGN_ZOOM_OUT};

// A child template, as the dialog lives inside a parent window that FitToParent measures. The
// assign button starts disabled and is enabled by CollectSelection once a seat is selected.
const winlayer::DialogTemplate kTemplate{
    kSeatAssignTemplate, 0, 0, 640, 400, WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0,
    {
        {"Button", IDC_ASSIGN_PICK_SESSION, kPickSessionCaption, 6, 4, 46, 13, kButton},
        {"Button", IDC_ASSIGN_PICK_RECORD, kPickRecordCaption, 55, 4, 46, 13, kButton},
        {"Button", IDC_ASSIGN_RELOAD, kReloadCaption, 104, 4, 34, 13, kButton},
        {"Button", IDC_ASSIGN_CLEAR, kClearSelectionCaption, 141, 4, 40, 13, kButton},
        {"Button", IDC_ASSIGN_ZOOM_IN, kZoomInCaption, 184, 4, 26, 13, kButton},
        {"Button", IDC_ASSIGN_ZOOM_OUT, kZoomOutCaption, 213, 4, 26, 13, kButton},
        {"Button", IDC_ASSIGN_BUTTON, kAssignCaption, 242, 4, 46, 13, kButton | WS_DISABLED},
        {winlayer::kOleControlHostClass, IDC_ASSIGN_GRID, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 109, 21, 520, 370,
         WS_VISIBLE | WS_TABSTOP},
    }};
// Registers the template during static initialisation, before any dialog can be created by its id.
// It has to stay below kTemplate, since objects in one source file are initialised in the order
// they are defined.
winlayer::ResourceRegistration g_template(kTemplate);

// Parameter types for InvokeHelper, which reads its variable arguments by this list. The arguments
// passed with it must match in count and type, hence the -1L, -1L in ClearGridSelection.
const BYTE kTwoLongs[] = VTS_I4 VTS_I4;

long CellNumber(CGridCell& cell, DISPID id) {
  long value = 0;
  cell.InvokeHelper(id, DISPATCH_PROPERTYGET, VT_I4, &value, nullptr);
  return value;
}

// Clears the selection in the control only; m_selection and the assign button are the caller's to
// reset. Does nothing while the grid has no window, because InvokeHelper needs a live control.
void ClearGridSelection(CGridControl& grid) {
  if (!::IsWindow(grid.m_hWnd)) return;
  BOOL done = FALSE;
  grid.InvokeHelper(67, DISPATCH_METHOD, VT_BOOL, &done, kTwoLongs, -1L, -1L);
  grid.InvokeHelper(44, DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr);
}

// The message text of a reply, unescaped as the operator reads it; none when either tag is
// missing.
std::optional<std::string> MessageOf(const std::string& body) {
  std::optional<std::string> raw = CutBetween(body, kMessageOpenTag, kMessageCloseTag);
  if (!raw) return std::nullopt;
  return std::string(CXmlTextDoc::UnescapeText(raw->c_str()));
}

}  // namespace

BEGIN_MESSAGE_MAP(CSeatAssignDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_MESSAGE(WM_ASSIGN_PICK_SESSION, OnPickSessionMessage)
  ON_BN_CLICKED(IDC_ASSIGN_PICK_SESSION, OnPickSessionButton)
  ON_BN_CLICKED(IDC_ASSIGN_PICK_RECORD, OnPickRecordButton)
  ON_BN_CLICKED(IDC_ASSIGN_RELOAD, OnReloadButton)
  ON_BN_CLICKED(IDC_ASSIGN_CLEAR, OnClearButton)
  ON_BN_CLICKED(IDC_ASSIGN_BUTTON, OnAssignButton)
  ON_BN_CLICKED(IDC_ASSIGN_ZOOM_IN, OnZoomInButton)
  ON_BN_CLICKED(IDC_ASSIGN_ZOOM_OUT, OnZoomOutButton)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSeatAssignDlg, CDialog)
  ON_EVENT(CSeatAssignDlg, IDC_ASSIGN_GRID, kGridEventSelChange, OnGridSelChange, VTS_NONE)
END_EVENTSINK_MAP()

CSeatAssignDlg::CSeatAssignDlg() : CDialog(kSeatAssignTemplate, nullptr) {
  RegisterShellResources();
  m_queryTab = 0;
  m_mapClient.Start();
  m_statusClient.Start();
}

CSeatAssignDlg::~CSeatAssignDlg() {
  m_mapClient.Stop();
  m_statusClient.Stop();
  if (m_brush) ::DeleteObject(m_brush);
}

// The first parameter is only there to match the base signature; the template is fixed, whatever
// name is passed.
BOOL CSeatAssignDlg::Create(LPCTSTR, CWnd* pParentWnd) {
  return CDialog::Create(kSeatAssignTemplate, pParentWnd) && ::IsWindow(m_hWnd) ? TRUE : FALSE;
}

void CSeatAssignDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_ASSIGN_GRID, m_grid);
  DDX_Control(pDX, IDC_ASSIGN_PICK_RECORD, m_pickRecord);
  DDX_Control(pDX, IDC_ASSIGN_BUTTON, m_assign);
}

// Address and cookie are read from theApp for each request, so a change there applies from the
// next request on.
std::string CSeatAssignDlg::ServerUrl() const { return theApp.m_serverAddress.m_url; }
std::string CSeatAssignDlg::Cookie() const { return kSessionCookiePrefix + theApp.m_profile.m_sessionCookie; }

BOOL CSeatAssignDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_grid and m_assign to their controls.
  // SetupGrid and EnableWindow below depend on that, so it must come first.
  CDialog::OnInitDialog();
  m_query.clear();
  m_waitPanel.Create(IDD_WAIT_PANEL, this);
  // The panel is kept out of sight by a size of zero; ApplyMap and OnSize shrink it again in the
  // same way.
  if (::IsWindow(m_waitPanel.m_hWnd)) m_waitPanel.MoveWindow(0, 0, 0, 0);
  m_queryTab = 0;
  SetupGrid(1, 1);
  m_assign.EnableWindow(FALSE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------------
void CSeatAssignDlg::PickSession() {
  CShowSessionPickDlg picker;
  picker.m_mode = 1;
  // Cancelling leaves the current session, record and map as they were.
  if (picker.DoModal() != IDOK || !picker.m_picked) return;
  // The remembered search belongs to the previous session, so the record query starts empty and on
  // its first tab.
  m_query.clear();
  m_queryTab = 0;
  SetSession(*picker.m_picked);
}

LRESULT CSeatAssignDlg::OnPickSessionMessage(WPARAM, LPARAM) {
  PickSession();
  return 1;
}

// Drops the legend and pairs of the old map and shrinks the grid to a 1 by 1 placeholder before
// PickRecord opens its modal dialog, so the old map is not left standing behind it.
void CSeatAssignDlg::SetSession(const CShowSession& session) {
  m_session = session;
  m_mapModel.legendList.clear();
  m_mapModel.codePairs.clear();
  m_mapModel.limitTextA.clear();
  m_mapModel.limitTextB.clear();
  SetupGrid(1, 1);
  RedrawGridMargins(this, &m_grid);
  PickRecord();
  RedrawGridMargins(this, &m_grid);
}

void CSeatAssignDlg::PickRecord() {
  if (m_session.field[0].empty()) {
    MessageBox(kMsgPickSessionFirst, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  CRecordQueryDlg query(this);
  query.m_sessionKey = m_session.field[0];
  query.m_query = m_query;
  query.m_tab = m_queryTab;
  bool picked = query.DoModal() == IDOK && query.m_picked;
  // m_picked points into the query dialog's own lists, so the record is copied while that dialog
  // still exists.
  if (picked) m_record = *query.m_picked;
  // The search and tab are kept even after a cancel, so reopening the query returns the operator
  // to where they left off. They are stored before Reload, which may show a message box and return
  // early.
  m_query = query.m_query;
  m_queryTab = query.m_tab;
  if (picked) Reload();
}

void CSeatAssignDlg::ClearSelection() {
  m_selection.clear();
  ClearGridSelection(m_grid);
  m_assign.EnableWindow(FALSE);
  RedrawGridMargins(this, &m_grid);
}

void CSeatAssignDlg::EnableLoadControls(bool enable) {
  for (int id : kLoadControls)
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable);
}

// The single way out for requests on the map client. m_mapClientTag names the request that is out
// until OnReply clears it, and Reload reads it to decide whether it has to wait.
void CSeatAssignDlg::SendMap(const char* path, const char* tag, const std::string& body) {
  m_mapClientTag = tag;
  m_mapClient.Request(ServerUrl() + path, Cookie(), body, m_hWnd, tag);
}

// The selection is cleared before the checks, so it is gone even when the record has no key and
// nothing is loaded. From then until the map reply, the load controls are disabled and
// m_mapLoading makes OnAssign return, also while the load is still waiting its turn.
void CSeatAssignDlg::Reload() {
  ClearSelection();
  if (m_record.field[0].empty()) {
    MessageBox(kMsgNoRecordKey, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  if (m_record.field[1].empty()) {
    MessageBox(kMsgNoRecordSession, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  EnableLoadControls(false);
  m_mapLoading = true;
  // A pre-check or an assignment that is out would never be answered once a newer request took
  // its place: the map load waits for its answer.
  if (m_mapClientTag == kTagAssignCheck || m_mapClientTag == kTagAssign) {
    m_reloadWaiting = true;
    return;
  }
  SendMapLoad();
}

void CSeatAssignDlg::SendMapLoad() {
  m_reloadWaiting = false;
  SendMap(kAssignMapPath, kTagLoadSeatMap,
          kKeySession + FormEncode(m_record.field[1]) + kKeyRecord + FormEncode(m_record.field[0]));
}

// ---------------------------------------------------------------------------------------------
LRESULT CSeatAssignDlg::OnReply(WPARAM wParam, LPARAM) {
  // Takes ownership of the task at once, so every return below frees it.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task) return 1;
  // Told apart by the tag each reply was sent with, never the client's current one: a reply
  // whose request a newer one replaced is not the newer one's.
  const std::string tag = task->m_tag;
  const bool status = tag == kSeatStatusAction;
  // A reply that a newer request has replaced is dropped before it touches any state. The load
  // controls then stay disabled until the newer reply arrives.
  if (!(status ? m_statusClient : m_mapClient).IsLatest(task.get())) return 1;
  // Must happen before the branches below: OnAssignAnswer and the failure branch call Reload,
  // which would otherwise take the answered assignment for one still out and wait for it.
  if (!status) m_mapClientTag.clear();
  if (tag == kTagLoadSeatMap) {
    // Done for any status, so a load that went wrong does not leave the controls disabled.
    m_mapLoading = false;
    EnableLoadControls(true);
  }
  const std::string& body = task->m_request.m_response;
  // A refused value was told by the engine; an exchange that got nothing says so here.
  const bool quiet = !task->m_request.m_refusedCharacter.empty();
  // Only an exchange that ended with kStatusOk but brought no body counts as failed here. Any
  // other status skips all the branches below and shows no message from this dialog.
  const bool failed = task->m_status == kStatusOk && body.empty();
  if (task->m_status != kStatusOk) {
    // Nothing to apply.
  } else if (tag == kTagLoadSeatMap) {
    if (failed) {
      if (!quiet) MessageBox(kMsgMapNotLoaded, kMessageCaption, MB_ICONWARNING);
    } else {
      ApplyMap(body);
      FitToParent();
    }
  } else if (status) {
    if (!failed) ApplyStatus(body);
  } else if (m_reloadWaiting && (tag == kTagAssignCheck || tag == kTagAssign)) {
    // A reload was asked for meanwhile: the selection the answer was about is gone, but what
    // the server did with an assignment is told.
    if (tag == kTagAssign) {
      std::optional<std::string> message = failed ? std::nullopt : MessageOf(body);
      if (message) MessageBox(message->c_str(), kMessageCaption, MB_ICONINFORMATION);
      else if (failed && !quiet) MessageBox(kMsgAssignUnknown, kMessageCaption, MB_ICONWARNING);
    }
  } else if (tag == kTagAssignCheck) {
    if (failed) {
      if (!quiet) MessageBox(kMsgCheckFailed, kMessageCaption, MB_ICONWARNING);
    } else {
      OnCheckAnswer(body);
    }
  } else if (tag == kTagAssign) {
    if (failed) {
      if (!quiet) MessageBox(kMsgAssignUnknown, kMessageCaption, MB_ICONWARNING);
      // With no answer it is unknown whether the server made the assignment, so the map is read
      // again to show the actual state.
      Reload();
    } else {
      OnAssignAnswer(body);
    }
  }
  // The reload that waited for this answer, whatever its status.
  if (m_reloadWaiting && !RequestOut()) SendMapLoad();
  RedrawGridMargins(this, &m_grid);
  EnableWindow(TRUE);
  return 1;
}

void CSeatAssignDlg::ApplyStatus(const std::string& body) {
  if (m_area.field[2] != kFlagOff) {
    // With a seat map, ApplyMap reads no legend, so the painted summary and the lookup in
    // CollectSelection depend on this reply.
    m_mapModel.ParseLegend(body);
  } else {
    // In quantity mode the status is merged into the map's legend by the key in field 1. A record
    // with key K1 takes fields 2 and 4 from the status record K1 and keeps its other fields; a
    // record the status does not list stays unchanged, and a status record without a counterpart
    // is ignored.
    m_statusModel.ParseLegend(body);
    for (LegendRecord& record : m_mapModel.legendList) {
      for (const LegendRecord& now : m_statusModel.legendList) {
        if (now.field[1] != record.field[1]) continue;
        record.field[2] = now.field[2];
        record.field[4] = now.field[4];
      }
    }
    // The quantities typed so far stay with the categories still listed.
    if (m_quantityPanel && ::IsWindow(m_quantityPanel->m_hWnd)) m_quantityPanel->SetItems(&m_mapModel, true);
  }
  // These pairs are the choices Confirm offers. With a seat map they are filled only here; in
  // quantity mode ApplyMap has already filled them once from the map reply.
  m_codePairs.clear();
  LoadPairTableB(m_codePairs, body);
  FitToParent();
  RedrawGridMargins(this, &m_grid);
}

// Only the two known answers have an effect. A reply without a message, or with any other text,
// ends the attempt silently and keeps the selection.
void CSeatAssignDlg::OnCheckAnswer(const std::string& body) {
  std::optional<std::string> answer = MessageOf(body);
  if (!answer) return;
  if (*answer == kCheckAnswerAsk) {
    if (MessageBox(kMsgCheckAsk, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) == IDOK) Confirm();
  } else if (*answer == kCheckAnswerRefused) {
    MessageBox(kMsgCheckRefused, kMessageCaption, MB_ICONINFORMATION);
  }
}

void CSeatAssignDlg::OnAssignAnswer(const std::string& body) {
  if (std::optional<std::string> message = MessageOf(body))
    MessageBox(message->c_str(), kMessageCaption, MB_ICONINFORMATION);
  Reload();
}

// ---------------------------------------------------------------------------------------------
void CSeatAssignDlg::ApplyMap(const std::string& body) {
  const bool hasDocument = CutSpan(body, kMapDocOpen, kMapDocClose).has_value();
  const bool hasArea = body.find(kAreaInfoOpen) != std::string::npos && body.find(kAreaInfoClose) != std::string::npos;
  // A reply that brings neither a map nor an area is the server saying why not, not an empty hall.
  if (!hasDocument && !hasArea) {
    std::optional<std::string> message = MessageOf(body);
    MessageBox(message && !message->empty() ? message->c_str() : kMsgMapNotLoaded, kMessageCaption, MB_ICONWARNING);
    return;
  }
  m_gridDocument = CutSpan(body, kMapDocOpen, kMapDocClose).value_or(std::string()).c_str();
  if (hasArea) {
    size_t from = body.find(kAreaInfoOpen);
    size_t to = body.find(kAreaInfoClose, from);
    // The closing tag is searched from the opening one, so a stray earlier one is not matched. The
    // length covers both tags: with the opening tag at 100 and an 11-character closing tag at 180,
    // it is 180 + 11 - 100 = 91.
    if (to != std::string::npos) ParseAreaInfo(m_area, body.substr(from, to + std::strlen(kAreaInfoClose) - from));
  }
  std::string caption = CutBetween(body, kMapCaptionOpen, kMapCaptionClose).value_or(std::string());
  m_mapCaption = (std::string(CXmlTextDoc::UnescapeText(caption.c_str())) + kMapCaptionSuffix).c_str();
  SwitchMode();
  if (m_area.field[2] == kFlagOn) {
    // atoi gives 0 for an empty or non-numeric field, so such an area reaches SetupGrid with 0
    // rows or columns.
    int rows = std::atoi(m_area.field[3].c_str());
    int columns = std::atoi(m_area.field[4].c_str());
    SetupGrid(rows, columns);
    CSeatLayoutDlg::LoadGridBanner(m_grid, columns, m_area.field[0]);
    m_grid.LoadDocument(m_gridDocument);
    RedrawGridMargins(this, &m_grid);
    EnableWindow(TRUE);
    if (::IsWindow(m_grid.m_hWnd)) {
      RECT parent = {};
      if (CWnd* owner = m_grid.GetParent()) owner->GetClientRect(&parent);
      // The grid takes all the room right of and below its corner: in a client area of 1000 by 700
      // it becomes 815 by 660.
      m_grid.MoveWindow(kGridLeft, kGridTop, parent.right - kGridLeft, parent.bottom - kGridTop);
    }
    if (::IsWindow(m_waitPanel.m_hWnd)) m_waitPanel.MoveWindow(0, 0, 0, 0);
  } else if (m_area.field[2] == kFlagOff) {
    if (body.find(kQuantityBlockOpen) != std::string::npos && body.find(kQuantityBlockClose) != std::string::npos) {
      m_mapModel.ParseLegend2(body);
      if (m_quantityPanel) m_quantityPanel->SetItems(&m_mapModel);
      FitToParent();
    }
    m_codePairs.clear();
    LoadPairTableB(m_codePairs, body);
  }
}

// Shows the quantity panel for any area whose field 2 is not kFlagOn, otherwise the map controls,
// and then requests the seat status for either mode. The panel is created on first use and
// afterwards only hidden; if creation fails the pointer is reset, so the next call tries again.
void CSeatAssignDlg::SwitchMode() {
  if (m_area.field[2] != kFlagOn) {
    if (!m_quantityPanel) {
      m_quantityPanel = std::make_unique<CQuantityAssignDlg>();
      if (!m_quantityPanel->Create(kQuantityAssignTemplate, this)) m_quantityPanel.reset();
    }
    if (m_quantityPanel) {
      RECT client = {};
      GetClientRect(&client);
      m_quantityPanel->MoveWindow(&client);
      m_quantityPanel->ShowWindow(SW_SHOW);
    }
    ShowMapControls(false);
  } else {
    if (m_quantityPanel && ::IsWindow(m_quantityPanel->m_hWnd)) m_quantityPanel->ShowWindow(SW_HIDE);
    ShowMapControls(true);
  }
  m_statusClient.Request(ServerUrl() + kSeatStatusPath, Cookie(), kKeySession + FormEncode(m_record.field[1]), m_hWnd,
                         kSeatStatusAction);
}

void CSeatAssignDlg::ShowMapControls(bool show) {
  m_mapControlsShown = show;
  for (int id : kMapControls)
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

void CSeatAssignDlg::SetupGrid(int rows, int columns) {
  MapGridMetrics metrics;
  metrics.widthMargin = 235;
  metrics.heightMargin = 90;
  metrics.minSize = 10;
  metrics.maxSize = 50;
  metrics.emptyMessage = kMsgAssignGridEmpty;
  SetupMapGrid(m_grid, rows, columns, metrics);
}

// ---------------------------------------------------------------------------------------------
void CSeatAssignDlg::CollectSelection() {
  m_selection.clear();
  CGridCell cell = m_grid.GetFirstSelectedCell();
  m_grid.GetSelectionObject();  // fetched and let go, as the control expects
  while (cell.m_lpDispatch) {
    if (std::string(cell.GetAttribute(kCellAttrKind)) != kFlagOff) {
      CSeatInfo seat;
      seat.field0 = static_cast<LPCTSTR>(cell.GetAttribute(kSeatAttrNames[0]));
      seat.field1 = static_cast<LPCTSTR>(cell.GetAttribute(kSeatAttrNames[1]));
      seat.field2 = static_cast<LPCTSTR>(cell.GetAttribute(kSaleSeatAttrNames[0]));
      seat.field3 = static_cast<LPCTSTR>(cell.GetAttribute(kSaleSeatAttrNames[1]));
      seat.field4 = static_cast<LPCTSTR>(cell.GetAttribute(kSaleSeatAttrNames[2]));
      seat.field5 = static_cast<LPCTSTR>(cell.GetAttribute(kSeatAttrNames[5]));
      seat.field9 = static_cast<LPCTSTR>(cell.GetAttribute(kSeatAttrNames[9]));
      seat.column = static_cast<int>(CellNumber(cell, 2));
      seat.row = static_cast<int>(CellNumber(cell, 1));
      // The first legend record whose field 1 equals the seat's field 9 supplies fields 6 and 7.
      // Without a match the two keep their initial values, and the seat is still selected.
      for (const LegendRecord& record : m_mapModel.legendList) {
        if (record.field[1] != seat.field9) continue;
        seat.field6 = record.field[3];
        seat.field7 = record.field[2];
        break;
      }
      seat.field8 = std::string(cell.GetAttribute(kSeatAttrState)) == kFlagOff ? kSeatStateFree : kSeatStateTaken;
      m_selection.push_back(seat);
    }
    cell = m_grid.GetNextSelectedCell();
  }
  m_assign.EnableWindow(!m_selection.empty());
  // Exactly kMaxAssignSeats seats are accepted. One more discards the whole selection, not just
  // the excess, and disables the button that was enabled above.
  if (m_selection.size() <= kMaxAssignSeats) {
    SortSeatsByPosition(m_selection);
  } else {
    MessageBox(kMsgTooManySeats, kMessageCaption, MB_OK);
    m_selection.clear();
    ClearGridSelection(m_grid);
    m_assign.EnableWindow(FALSE);
  }
  RedrawGridMargins(this, &m_grid);
}

std::string CSeatAssignDlg::SeatKeysPiece() const {
  std::string keys;
  for (const CSeatInfo& seat : m_selection) keys += (keys.empty() ? "" : kPieceSep) + seat.field0;
  return kKeySeatList + FormEncode(keys);
}

// With categories A, B, C and typed texts "", "2", "", the lists sent are just B and 2. Categories
// beyond the end of m_quantityTexts count as not typed.
std::string CSeatAssignDlg::CheckQuantitiesPiece() const {
  // Only the quantities typed go, each with its category's key at the same place, so that the
  // server can tell whose a lone quantity is.
  std::string categories, quantities;
  size_t i = 0;
  for (const LegendRecord& record : m_mapModel.legendList) {
    if (i >= m_quantityTexts.size()) break;
    std::string text = static_cast<LPCTSTR>(m_quantityTexts[i++]);
    if (text.empty()) continue;
    quantities += (quantities.empty() ? "" : kPieceSep) + text;
    categories += (categories.empty() ? "" : kPieceSep) + record.field[1];
  }
  return kKeyCategoryList + FormEncode(categories) + kKeyQuantityList + FormEncode(quantities);
}

// Unlike the pre-check, this sends every category, with kFlagOff in place of a quantity that is
// empty or absent, so both lists have one entry per legend record in the same order.
std::string CSeatAssignDlg::AssignQuantitiesPiece() const {
  std::string categories, quantities;
  size_t i = 0;
  for (const LegendRecord& record : m_mapModel.legendList) {
    std::string text = i < m_quantityTexts.size() ? static_cast<LPCTSTR>(m_quantityTexts[i]) : "";
    // Separators go by position, not by whether the text so far is empty, so an empty category key
    // still keeps its place opposite its quantity.
    if (i > 0) {
      categories += kPieceSep;
      quantities += kPieceSep;
    }
    categories += record.field[1];
    quantities += text.empty() ? kFlagOff : text;
    ++i;
  }
  return kKeyCategoryList + FormEncode(categories) + kKeyQuantityList + FormEncode(quantities);
}

void CSeatAssignDlg::OnAssign() {
  // The map of the record is not there yet: nothing to give.
  if (m_mapLoading) return;
  if (m_selection.empty()) {
    MessageBox(kMsgNoSeatSelected, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // Only a record whose field 8 is kSeatStateTaken goes through the server's pre-check, and
  // Confirm then follows from OnCheckAnswer. Any other record goes to Confirm directly.
  if (m_record.field[8] != kSeatStateTaken) {
    Confirm();
    return;
  }
  const std::string record = kKeyAssignRecord + FormEncode(m_record.field[0]);
  if (m_area.field[2] == kFlagOff) SendMap(kAssignCheckQuantitiesPath, kTagAssignCheck, record + CheckQuantitiesPiece());
  else SendMap(kAssignCheckSeatsPath, kTagAssignCheck, record + SeatKeysPiece());
}

// The confirmation dialog works on copies; only the chosen name comes back, and nothing is sent on
// a cancel.
void CSeatAssignDlg::Confirm() {
  CAssignConfirmDlg confirm(this);
  confirm.m_mapModel = m_mapModel;
  confirm.m_quantityTexts = m_quantityTexts;
  confirm.m_area = m_area;
  confirm.m_record = m_record;
  confirm.m_choices = m_codePairs;
  confirm.m_seats = m_selection;
  if (confirm.DoModal() != IDOK) return;
  m_chosenValue = confirm.m_chosen;
  std::string code;
  // The dialog returns a name but the server is sent a code. With the pairs 7/X and 9/Y, choosing
  // Y sends 9; if a name occurs twice the first code wins, and a name that is not found sends an
  // empty code.
  for (const auto& [pairCode, name] : m_codePairs) {
    if (name != m_chosenValue) continue;
    code = pairCode;
    break;
  }
  const std::string record = kKeyAssignRecord + FormEncode(m_record.field[0]);
  const std::string value = kKeyAssignValue + FormEncode(code);
  if (m_area.field[2] == kFlagOff) SendMap(kAssignQuantitiesPath, kTagAssign, record + AssignQuantitiesPiece() + value);
  else SendMap(kAssignSeatsPath, kTagAssign, record + SeatKeysPiece() + value);
}

// ---------------------------------------------------------------------------------------------
void CSeatAssignDlg::ZoomIn() { ZoomMapGrid(m_grid, 3, this); }
void CSeatAssignDlg::ZoomOut() { ZoomMapGrid(m_grid, -3, this); }

void CSeatAssignDlg::FitToParent() {
  CWnd* parent = GetParent();
  if (!parent) return;
  RECT client = {};
  parent->GetClientRect(&client);
  int lines = static_cast<int>(m_mapModel.legendList.size() + m_mapModel.codePairs.size());
  // Leaves 20 pixels for each legend or pair line plus 240 for the rest, but never less than the
  // parent's height. In a parent 600 high, 15 lines need 540 and the height stays 600; 30 lines
  // need 840 and the dialog grows to that.
  int height = std::max(static_cast<int>(client.bottom - client.top), lines * 20 + 240);
  SetWindowPos(nullptr, 0, 0, client.right - client.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

void CSeatAssignDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // Only a visible panel follows the size here; a hidden one is fitted to the client area by
  // SwitchMode when it is next shown.
  if (m_quantityPanel && ::IsWindow(m_quantityPanel->m_hWnd) && m_quantityPanel->IsWindowVisible()) {
    m_quantityPanel->MoveWindow(0, 0, cx, cy);
    m_quantityPanel->ShowWindow(SW_SHOW);
  }
  // WM_SIZE can arrive while the dialog is still being created, before DoDataExchange has attached
  // the grid.
  if (!::IsWindow(m_grid.m_hWnd)) return;
  PlaceMapGrid(this, m_grid, kGridLeftResized, kGridTop);
  if (::IsWindow(m_waitPanel.m_hWnd)) m_waitPanel.MoveWindow(0, 0, 0, 0);
}

void CSeatAssignDlg::OnPaint() {
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) { DrawLegend(dc, client); });
}

void CSeatAssignDlg::DrawLegend(HDC dc, const RECT& client) {
  SummaryPainting layout;
  layout.client = client;
  // The summary is laid out relative to the assign button. GetWindowRect gives screen coordinates,
  // so they are converted to the client coordinates the drawing uses.
  m_assign.GetWindowRect(&layout.anchor);
  ScreenToClient(&layout.anchor);
  // A null session tells DrawMapSummary that none has been picked yet.
  layout.session = m_session.field[0].empty() ? nullptr : &m_session;
  layout.keyTitle = kKeySectionTitle;
  layout.pairTitle = kSecondListTitle;
  layout.footerTitle = kFooterTitle;
  layout.footerLines = {kLayoutTitlePrefix + std::string(m_mapCaption)};
  DrawMapSummary(dc, layout, m_mapModel, m_selection);
}

// The brush from the base handler is ignored in favour of a white one, and the transparent mode
// lets that white show behind the text of controls. m_brush owns the brush, and the destructor
// deletes the last one.
HBRUSH CSeatAssignDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
