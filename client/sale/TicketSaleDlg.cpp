/*
 * Runs a sale from the choice of session and area through seat marking, checkout and order to
 * optional printing. The area decides between seat map and quantity panel; Reload then asks for
 * the legend or the price list, and a usable legend starts the map load. Replies arrive in OnReply
 * and are told apart by tag: m_mapClient carries maps, area records, orders and releases,
 * m_dataClient legends and price lists, and a newer request makes an older one on the same client
 * stale. The window is disabled during a map load or an order and enabled again when its reply is
 * handled.
 */
#include "TicketSaleDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "AreaPickerDlg.h"
#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "GridMarking.h"
#include "HttpTask.h"
#include "MapWindowFrame.h"
#include "QuintaraApp.h"
#include "SaleProtocol.h"
#include "SaleTexts.h"
#include "PrintTexts.h"
#include "SeatLayoutDlg.h"
#include "ServerProtocol.h"
#include "ShellResources.h"
#include "ShowSessionPickDlg.h"
#include "TicketPrintDlg.h"
#include "VenueTexts.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CTicketSaleDlg, CDialog)

namespace {

constexpr int kGridLeft = 190;
constexpr int kGridTop = 40;
// The wait panel's place while a map loads.
constexpr RECT kWaitPlace = {235, 40, 235 + 600, 40 + 200};
// Shown and hidden as one group. The progress bar and its label (1053 and 1054) are left out
// because OnPrintProgress controls them.
constexpr int kSeatControls[] = {1008, 1009, 1010, 1011, 1012, 1013, 1000, 1086, 1087};

const winlayer::DialogTemplate kTemplate{
    kTicketSaleTemplate, 0, 0, 640, 400, WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0,
    {
        {"Button", 1008, kPickSessionCaption, 6, 4, 46, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", 1009, kPickAreaCaption, 55, 4, 46, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | WS_DISABLED},
        {"Button", 1010, kReloadCaption, 104, 4, 34, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", 1011, kClearSelectionCaption, 141, 4, 40, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", 1086, kZoomInCaption, 184, 4, 26, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", 1087, kZoomOutCaption, 213, 4, 26, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", 1012, kSellButtonCaption, 242, 4, 40, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", 1013, kSellAndPrintCaption, 285, 4, 51, 13, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {winlayer::kOleControlHostClass, 1000, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 109, 21, 520, 370,
         WS_VISIBLE | WS_TABSTOP},
        {"msctls_progress32", 1053, "", 114, 350, 400, 11, 0},
        {"Static", 1054, "", 114, 338, 400, 11, 0},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

// The sale screen's seat fields: the printed texts of fields 2 to 4 are its own, and the category
// name and price (fields 6 and 7) come from the legend alone.
const SeatFieldNames& SaleSeatFields() {
  static const SeatFieldNames names = {{kSeatAttrNames[0], kSeatAttrNames[1], kSaleSeatAttrNames[0], kSaleSeatAttrNames[1],
                                        kSaleSeatAttrNames[2], kSeatAttrNames[5], nullptr, nullptr, kSeatAttrNames[8],
                                        kSeatAttrNames[9]}};
  return names;
}

// The text between open and close (excluded); empty when either is missing.
std::string Between(const std::string& text, const char* open, const char* close) {
  size_t from = text.find(open);
  if (from == std::string::npos) return {};
  from += std::strlen(open);
  size_t to = text.find(close, from);
  return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

}  // namespace

BEGIN_MESSAGE_MAP(CTicketSaleDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_MESSAGE(WM_AREA_PICKER_READY, OnAreaPickerReady)
  ON_MESSAGE(WM_CHECKOUT_LOAD, OnCheckoutLoad)
  ON_MESSAGE(WM_SALE_PICK_SESSION, OnPickSessionMessage)
  ON_MESSAGE(WM_PRINT_READY, OnPrintReady)
  ON_MESSAGE(WM_PRINT_PROGRESS, OnPrintProgress)
  ON_BN_CLICKED(1008, OnPickSessionButton)
  ON_BN_CLICKED(1009, OnPickAreaButton)
  ON_BN_CLICKED(1010, OnReloadButton)
  ON_BN_CLICKED(1011, OnClearButton)
  ON_BN_CLICKED(1012, OnSell)
  ON_BN_CLICKED(1013, OnSellAndPrint)
  ON_BN_CLICKED(1086, OnZoomInButton)
  ON_BN_CLICKED(1087, OnZoomOutButton)
  ON_WM_SIZE()
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CTicketSaleDlg, CDialog)
  ON_EVENT(CTicketSaleDlg, 1000, kGridEventSelChange, OnGridSelChange, VTS_NONE)
END_EVENTSINK_MAP()

CTicketSaleDlg::CTicketSaleDlg() : CDialog(kTicketSaleTemplate, nullptr) {
  RegisterShellResources();
  m_mapClient.Start();
  m_dataClient.Start();
}

CTicketSaleDlg::~CTicketSaleDlg() {
  m_mapClient.Stop();
  m_dataClient.Stop();
  if (m_brush) ::DeleteObject(m_brush);
}

BOOL CTicketSaleDlg::Create(LPCTSTR, CWnd* pParentWnd) {
  // Succeeds only when the window really exists afterwards, since a window can be destroyed while
  // it is being initialised.
  return CDialog::Create(kTicketSaleTemplate, pParentWnd) && ::IsWindow(m_hWnd) ? TRUE : FALSE;
}

void CTicketSaleDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1013, m_sellAndPrint);
  DDX_Control(pDX, 1009, m_pickArea);
  DDX_Control(pDX, 1000, m_grid);
  DDX_Control(pDX, 1053, m_progress);
  DDX_Control(pDX, 1054, m_progressLabel);
}

std::string CTicketSaleDlg::ServerUrl() const { return theApp.m_serverAddress.m_url; }
std::string CTicketSaleDlg::Cookie() const { return kSessionCookiePrefix + theApp.m_profile.m_sessionCookie; }

BOOL CTicketSaleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_waitPanel.Create(IDD_WAIT_PANEL, this);
  CollapseWaitPanel();
  SetupGrid(1, 1);
  RECT client = {};
  GetClientRect(&client);
  // Leaves 200 pixels on the left and 20 on the right: a client width of 900 gives a bar of 680.
  int width = client.right - client.left - 220;
  m_progress.MoveWindow(client.left + 200, client.bottom - 50, width, 20);
  m_progressLabel.MoveWindow(client.left + 200, client.bottom - 70, width, 20);
  // Nothing is selected yet; UpdateSellButtons enables the two buttons once seats and sale flags
  // allow it.
  GetDlgItem(1012)->EnableWindow(FALSE);
  GetDlgItem(1013)->EnableWindow(FALSE);
  return TRUE;
}

// The wait panel is put away by taking its size, not by hiding it, so whoever shows it again must
// also move it to kWaitPlace.
void CTicketSaleDlg::CollapseWaitPanel() {
  if (::IsWindow(m_waitPanel.m_hWnd)) m_waitPanel.MoveWindow(0, 0, 0, 0);
}

// While a map is on its way, a reply to some other request must not open the screen to input; the
// map's own reply clears the flag first.
void CTicketSaleDlg::EnableUnlessLoading() {
  if (!m_mapLoading) EnableWindow(TRUE);
}

void CTicketSaleDlg::PickSession() {
  CShowSessionPickDlg picker;
  picker.m_mode = 0;
  // SetSession copies the record. That matters because m_picked points into the picker's catalog,
  // which is gone when this method returns.
  if (picker.DoModal() == IDOK && picker.m_picked) SetSession(*picker.m_picked);
}

LRESULT CTicketSaleDlg::OnPickSessionMessage(WPARAM, LPARAM) {
  PickSession();
  return 1;
}

void CTicketSaleDlg::SetSession(const CShowSession& session) {
  m_session = session;
  const std::string& key = m_session.field[0];
  // The two special keys change only the caption of the sell button here.
  bool special = key == kSpecialSessionKeyA || key == kSpecialSessionKeyB;
  GetDlgItem(1012)->SetWindowText(special ? kModeWordSpecial : kSellButtonCaption);
  m_mapModel.legendList.clear();
  m_mapModel.codePairs.clear();
  m_mapModel.limitTextA.clear();
  m_mapModel.limitTextB.clear();
  // Nothing of the previous session's area stays: no area, no sale flags, no selection.
  m_area = CAreaInfo();
  m_saleFlags.clear();
  m_selection.clear();
  m_mapCaption.Empty();
  // With empty flags and no selection, this disables both sell buttons.
  UpdateSellButtons(m_saleFlags);
  SetupGrid(1, 1);
  RedrawGridMargins(this, &m_grid);
  // An empty or non-numeric count becomes 0 and is treated like a single area.
  m_areaCount = std::atoi(m_session.field[9].c_str());
  if (m_areaCount > 1) {
    ShowQuantityPanel(false);
    ShowSeatControls(true);
    m_pickArea.EnableWindow(TRUE);
    PickArea();
  } else {
    // With a single area there is nothing to pick: its record is requested, and the area branch of
    // OnReply carries on from there.
    m_mapClient.Request(ServerUrl() + kAreaInfoPath, Cookie(), kKeySession + FormEncode(key), m_hWnd, kTagAreaInfo);
    m_pickArea.EnableWindow(FALSE);
  }
  RedrawGridMargins(this, &m_grid);
}

void CTicketSaleDlg::PickArea() {
  if (m_session.field[0].empty()) {
    MessageBox(kMsgNoSession, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  CAreaPickerDlg picker(this);
  picker.m_mode = 0;
  picker.m_key = m_session.field[0];
  if (picker.DoModal() == IDOK) {
    m_area = picker.m_area;
    m_saleFlags = picker.m_saleFlags;
    UpdateSellButtons(m_saleFlags);
    SwitchMode();
    // SwitchMode has already asked for the legend on the other client. When that arrives, OnReply
    // calls LoadSeatMap again; the later map request then replaces this one, whose reply is
    // dropped.
    if (m_area.field[2] == kFlagOn) LoadSeatMap();
  } else {
    // Cancelling keeps the area but drops its sale flags, so neither sell button stays enabled.
    m_saleFlags.clear();
    UpdateSellButtons(m_saleFlags);
  }
}

LRESULT CTicketSaleDlg::OnAreaPickerReady(WPARAM wParam, LPARAM) {
  if (auto* picker = reinterpret_cast<CAreaPickerDlg*>(wParam)) picker->ShowAndLoad();
  return 0;
}

void CTicketSaleDlg::SwitchMode() {
  if (m_area.field[2] == kFlagOn) {
    ShowQuantityPanel(false);
    ShowSeatControls(true);
  } else {
    ShowQuantityPanel(true);
    ShowSeatControls(false);
  }
  // Comes last because Reload chooses its request by m_seatMode, which ShowSeatControls has just
  // set.
  Reload();
}

void CTicketSaleDlg::ShowSeatControls(bool show) {
  m_seatMode = show ? 1 : 0;
  for (int id : kSeatControls)
    if (CWnd* control = GetDlgItem(id)) control->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

// The panel lies over the whole client area; it takes the sale flags of the area now shown.
void CTicketSaleDlg::ShowQuantityPanel(bool show) {
  if (!show) {
    // Hiding keeps the panel object for the next quantity area and doesn't create one that was
    // never needed.
    if (m_quantityPanel && ::IsWindow(m_quantityPanel->m_hWnd)) m_quantityPanel->ShowWindow(SW_HIDE);
    return;
  }
  if (!m_quantityPanel) {
    m_quantityPanel = std::make_unique<CQuantitySaleDlg>();
    if (!m_quantityPanel->Create(kQuantitySaleTemplate, this)) {
      // Dropped so that the next call tries again, instead of finding an object without a window.
      m_quantityPanel.reset();
      return;
    }
  }
  // The panel keeps its own copy of the flags, so they are handed over each time it is shown;
  // callers must have set m_saleFlags by then.
  m_quantityPanel->m_saleFlags = m_saleFlags;
  m_quantityPanel->UpdateButtons(m_saleFlags);
  RECT client = {};
  GetClientRect(&client);
  m_quantityPanel->MoveWindow(&client);
  m_quantityPanel->ShowWindow(SW_SHOW);
}

void CTicketSaleDlg::Reload() {
  // Before an area is chosen there is nothing to load.
  if (m_session.field[0].empty() || m_area.field[1].empty()) return;
  std::string session = kKeySession + FormEncode(m_session.field[0]);
  // Seat areas need the legend first and get their map afterwards, from OnReply. Quantity areas go
  // on to the price list request below.
  if (m_seatMode) {
    m_dataClient.Request(ServerUrl() + kLegendPath, Cookie(), session, m_hWnd, kTagLegend);
    return;
  }
  // Emptied before the request goes out, so the old prices don't stand while the new list is
  // awaited.
  m_mapModel.legendList.clear();
  m_mapModel.codePairs.clear();
  m_mapModel.limitTextA.clear();
  m_mapModel.limitTextB.clear();
  // The panel's edits go with the price list they were made for.
  if (m_quantityPanel) m_quantityPanel->SetItems(&m_mapModel);
  m_dataClient.Request(ServerUrl() + kPriceListPath, Cookie(), session + kKeyArea + FormEncode(m_area.field[1]), m_hWnd,
                       kTagPriceList);
}

void CTicketSaleDlg::LoadSeatMap() {
  EnableWindow(FALSE);
  m_waitPanel.MoveWindow(&kWaitPlace);
  m_waitPanel.ShowWindow(SW_SHOW);
  // The grid shrinks to nothing to make room for the wait panel; ApplyMap gives it its size back
  // when the map arrives.
  m_grid.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
  ClearSelection();
  const char* missing = m_session.field[0].empty() ? kMsgNoRecordSession : m_area.field[1].empty() ? kMsgNoArea : nullptr;
  // An area without a seat map leaves here without a message. That is an ordinary case, since the
  // area reply leads here for both kinds of area.
  if (missing || m_area.field[2] != kFlagOn) {
    if (missing) MessageBox(missing, kMessageCaption, MB_ICONINFORMATION);
    CollapseWaitPanel();
    EnableUnlessLoading();
    return;
  }
  RedrawGridMargins(this, &m_grid);
  EnableWindow(FALSE);
  GetDlgItem(1010)->EnableWindow(FALSE);
  // Set only after the checks above, because nothing but the awaited map reply clears it; set
  // earlier, a refused load would leave the screen disabled.
  m_mapLoading = true;
  m_mapClient.Request(ServerUrl() + kSaleSeatMapPath, Cookie(),
                      kKeySession + FormEncode(m_session.field[0]) + kKeyArea + FormEncode(m_area.field[1]), m_hWnd,
                      kTagLoadSeatMap);
}

LRESULT CTicketSaleDlg::OnReply(WPARAM wParam, LPARAM) {
  // Takes ownership of the task from the message, so each early return below frees it.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task) return 1;
  const std::string& tag = task->m_tag;
  // Replies are told apart by the tag each was sent with; a replaced request's reply is dropped.
  bool mapReply = tag == kTagLoadSeatMap || tag == kTagAreaInfo || tag == kTagOrder || tag == kTagRelease;
  // A task must be checked against the client that sent it, and the tag tells which one that was.
  if (!(mapReply ? m_mapClient : m_dataClient).IsLatest(task.get())) {
    // A replaced order never leaves the screen disabled.
    if (tag == kTagOrder) RestoreAfterOrder();
    return 1;
  }
  // Handled before the session and status checks because OnOrderReply deals with failures itself:
  // it has seats to release and a screen to restore.
  if (tag == kTagOrder) {
    OnOrderReply(*task);
    return 1;
  }
  // A replaced map reply has already returned above, so loading ends only with the reply to the
  // latest request.
  if (tag == kTagLoadSeatMap) m_mapLoading = false;
  // A reply about the session shown before the current one is not applied to this one.
  std::string session = kKeySession + FormEncode(m_session.field[0]);
  const std::string& sent = task->m_request.m_body;
  // The text after the key must be the end or an ampersand. Without that test, a reply for session
  // 123 would pass as one for session 12, whose request text is a prefix of it.
  if (sent.compare(0, session.size(), session) != 0 || (sent.size() > session.size() && sent[session.size()] != '&')) {
    if (tag == kTagLoadSeatMap) CollapseWaitPanel();
    EnableUnlessLoading();
    return 1;
  }
  if (task->m_status != kStatusOk) {
    EnableUnlessLoading();
    RedrawGridMargins(this, &m_grid);
    return 1;
  }
  const std::string& body = task->m_request.m_response;
  if (tag == kTagLegend) {
    if (m_areaCount > 1) m_pickArea.EnableWindow(TRUE);
    // A legend that parses but holds no entries counts as failed too, and the operator may ask for
    // it again.
    if (m_mapModel.ParseLegend(body) && !m_mapModel.legendList.empty()) {
      LoadSeatMap();
      // The needed height depends on the number of legend lines, so it is worked out again after
      // each new legend.
      FitToParent();
      RedrawGridMargins(this, &m_grid);
    } else {
      if (MessageBox(kMsgLegendRetry, kMessageCaption, MB_YESNO) == IDYES) Reload();
      FitToParent();
      RedrawGridMargins(this, &m_grid);
    }
  } else if (tag == kTagLoadSeatMap) {
    ApplyMap(body);
    FitToParent();
    EnableWindow(TRUE);
    GetDlgItem(1010)->EnableWindow(TRUE);
  } else if (tag == kTagAreaInfo) {
    // A reply that is no area record changes nothing: the screen stays as it was.
    if (ParseAreaInfo(m_area, body)) {
      // Read before SwitchMode, which passes the flags to the quantity panel. Without both tags
      // the earlier flags stay; an empty pair of tags clears them.
      if (body.find(kSaleFlagsOpen) != std::string::npos && body.find(kSaleFlagsClose) != std::string::npos)
        m_saleFlags = Between(body, kSaleFlagsOpen, kSaleFlagsClose);
      SwitchMode();
      UpdateSellButtons(m_saleFlags);
      RedrawGridMargins(this, &m_grid);
      LoadSeatMap();
    }
  }
  if (tag == kTagPriceList) {
    m_mapModel.ParseLegend2(body);
    // The panel takes its prices from the model, so the reply has to be parsed into it first.
    if (m_quantityPanel) m_quantityPanel->SetItems(&m_mapModel);
    FitToParent();
  }
  RedrawGridMargins(this, &m_grid);
  EnableUnlessLoading();
  return 1;
}

void CTicketSaleDlg::ApplyMap(const std::string& body) {
  m_mapDocument.Empty();
  size_t open = body.find(kMapDocOpen);
  // Looked for only after the opening tag; a missing opening tag counts as no document.
  size_t close = open == std::string::npos ? std::string::npos : body.find(kMapDocClose, open);
  // Both tags are kept, since the grid is given the document with them; hence the closing tag's
  // length is added to the end.
  if (close != std::string::npos) m_mapDocument = body.substr(open, close + std::strlen(kMapDocClose) - open).c_str();
  m_mapCaption = (Between(body, kMapCaptionOpen, kMapCaptionClose) + kMapCaptionSuffix).c_str();
  // A reply without its cells is a map that did not come, not an empty hall.
  if (m_mapDocument.IsEmpty()) {
    MessageBox(kMsgMapNotLoaded, kMessageCaption, MB_ICONWARNING);
    CollapseWaitPanel();
    EnableWindow(TRUE);
    RedrawGridMargins(this, &m_grid);
    return;
  }
  // The dimensions come from the area record, not from the document that is loaded below.
  int rows = std::atoi(m_area.field[3].c_str());
  int columns = std::atoi(m_area.field[4].c_str());
  SetupGrid(rows, columns);
  CSeatLayoutDlg::LoadGridBanner(m_grid, columns, m_area.field[0]);
  m_grid.LoadDocument(m_mapDocument);
  RedrawGridMargins(this, &m_grid);
  EnableWindow(TRUE);
  if (::IsWindow(m_grid.m_hWnd)) {
    RECT parent = {};
    if (CWnd* owner = m_grid.GetParent()) owner->GetClientRect(&parent);
    // Undoes the zero size from LoadSeatMap. A parent client of 1000 by 700 leaves the grid 810 by
    // 660.
    m_grid.MoveWindow(kGridLeft, kGridTop, parent.right - kGridLeft, parent.bottom - kGridTop);
  }
  CollapseWaitPanel();
}

void CTicketSaleDlg::SetupGrid(int rows, int columns) {
  MapGridMetrics metrics;
  metrics.widthMargin = 240;
  metrics.heightMargin = 90;
  metrics.minSize = 10;
  metrics.maxSize = 50;
  metrics.emptyMessage = kMsgEmptyGrid;
  SetupMapGrid(m_grid, rows, columns, metrics);
}

void CTicketSaleDlg::OnGridSelChange() {
  ToggleMapMarks(m_grid, m_mapModel, m_selection, this, SaleSeatFields());
  // A click can add the first seat or remove the last one, so the buttons are worked out anew
  // after each change.
  UpdateSellButtons(m_saleFlags);
}

void CTicketSaleDlg::ClearSelection() {
  ClearMapMarks(m_grid, m_selection, this);
  // Disabled directly, without a look at the flags: with no selection neither button may be used.
  GetDlgItem(1012)->EnableWindow(FALSE);
  GetDlgItem(1013)->EnableWindow(FALSE);
}

void CTicketSaleDlg::OnClearButton() { ClearSelection(); }

void CTicketSaleDlg::UpdateSellButtons(std::string flags) {
  bool any = !m_selection.empty();
  // Plain sale needs kFlagAlt in the flags and sale with printing needs kFlagOn. A text that holds
  // both allows both, but never without a selection.
  GetDlgItem(1012)->EnableWindow(any && flags.find(kFlagAlt) != std::string::npos);
  GetDlgItem(1013)->EnableWindow(any && flags.find(kFlagOn) != std::string::npos);
}

void CTicketSaleDlg::OnSell() {
  if (m_selection.size() > kMaxSaleTickets) {
    MessageBox(kMsgTooManyTickets, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  RunCheckout(0);
}

void CTicketSaleDlg::OnSellAndPrint() {
  if (m_selection.size() > kMaxSaleTickets) {
    MessageBox(kMsgTooManyTickets, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // Only the printing sale insists on a loaded legend; OnSell goes on without one.
  if (m_mapModel.legendList.empty()) {
    MessageBox(kMsgNoPriceList, kMessageCaption, MB_OK);
    return;
  }
  RunCheckout(1);
}

void CTicketSaleDlg::RunCheckout(int mode) {
  // Kept beyond this call, because the order's answer arrives later and OnOrderReply then decides
  // by it whether to print.
  m_mode = static_cast<BYTE>(mode);
  m_buyers.buyers.clear();
  if (m_selection.empty()) {
    MessageBox(kMsgNothingSelected, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  CCheckoutDlg checkout(this);
  checkout.m_mode = static_cast<BYTE>(mode);
  // The checkout works on copies, so nothing it changes reaches this screen until it is copied
  // back below.
  checkout.m_selection = m_selection;
  checkout.m_showSession = m_session;
  checkout.m_seatMapReply = m_mapModel;
  checkout.m_quantityTexts = m_quantityTexts;
  checkout.m_area = m_area;
  // Set only while the modal loop runs; OnCheckoutLoad compares the pointer in its message with
  // this one.
  m_checkout = &checkout;
  INT_PTR result = checkout.DoModal();
  m_checkout = nullptr;
  if (result == IDOK) {
    // The checkout object ends with this method, but the order reply and the printing come later,
    // so what they need is copied into members now.
    m_extrasChecked = checkout.m_extrasChecked;
    m_chosenCategory = checkout.m_chosenCategory;
    m_priceReply = checkout.m_reply;
    m_buyers = checkout.m_buyers;
    m_selection = checkout.m_selection;
    m_priceOptionA = checkout.m_optionsPanel.m_check1027;
    m_priceOptionB = checkout.m_optionsPanel.m_check1026;
    // Blocks further input until RestoreAfterOrder runs, which also removes the wait panel and
    // brings the grid back.
    EnableWindow(FALSE);
    m_waitPanel.MoveWindow(&kWaitPlace);
    m_waitPanel.ShowWindow(SW_SHOW);
    m_grid.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOZORDER);
    SendOrder(checkout.m_orderText);
    return;
  }
  // Taken over after a cancel too, because ReleaseBody reads the hold keys from it.
  m_priceReply = checkout.m_reply;
  m_reloadNeeded = checkout.m_reloadNeeded;
  // In this case the map is fetched afresh and no release is sent from here.
  if (m_reloadNeeded) {
    LoadSeatMap();
    return;
  }
  // The release names the seats as the checkout left them, so this must come before SendRelease.
  m_selection = checkout.m_selection;
  SendRelease();
}

LRESULT CTicketSaleDlg::OnCheckoutLoad(WPARAM wParam, LPARAM) {
  // Only the checkout that runs now: a late message must not reach a dialog that is gone.
  auto* checkout = reinterpret_cast<CCheckoutDlg*>(wParam);
  if (checkout && checkout == m_checkout) checkout->RequestCheckout();
  return 0;
}

bool CTicketSaleDlg::SeatArea() const { return m_area.field[2] == kFlagOn; }

std::string CTicketSaleDlg::OrderBody(const std::string& orderText) const {
  std::string body = orderText + kKeyHoldKeys;
  // Puts the separator between keys only: two keys give first, separator, second, and no key
  // leaves the value empty.
  bool first = true;
  for (const CodePair& hold : m_priceReply.holdKeys) {
    if (!first) body += kRecordSep;
    body += FormEncode(hold.first);
    first = false;
  }
  // Only a quantity order gets the area added here.
  if (!SeatArea()) body += kKeyArea + FormEncode(m_area.field[1]);
  return body;
}

void CTicketSaleDlg::SendOrder(const std::string& orderText) {
  // The order shares its client with map loads and releases. A later request there makes its reply
  // stale, and OnReply then merely restores the screen.
  m_mapClient.Request(ServerUrl() + (SeatArea() ? kOrderPathSeats : kOrderPathQuantity), Cookie(), OrderBody(orderText), m_hWnd,
                      kTagOrder);
}

std::string CTicketSaleDlg::ReleaseBody() const {
  // A quantity area's server reads number signs where its keys hold at signs: each value is
  // rewritten before it is encoded, so the number signs reach it as they are.
  const bool quantity = !SeatArea();
  // Each value passes through here, the session key included, so that all parts of one request
  // treat the mark alike.
  auto value = [quantity](std::string text) {
    if (quantity) std::replace(text.begin(), text.end(), kQuantityKeyMark, kQuantityKeyMarkSent);
    return FormEncode(text);
  };
  std::string body = kKeySession + value(m_session.field[0]) + kKeySeatNames;
  bool first = true;
  for (const CSeatInfo& seat : m_selection) {
    // The lists of a release are joined with kListSep, unlike the hold keys of an order, which
    // take kRecordSep.
    if (!first) body += kListSep;
    body += value(seat.field0);
    first = false;
  }
  body += kKeyHoldKeys;
  first = true;
  for (const CodePair& hold : m_priceReply.holdKeys) {
    if (!first) body += kListSep;
    body += value(hold.first);
    first = false;
  }
  return body;
}

void CTicketSaleDlg::SendRelease() {
  // Nothing waits for this answer: OnReply has no branch for the release tag and just redraws and
  // enables the screen.
  m_mapClient.Request(ServerUrl() + (SeatArea() ? kReleasePathSeats : kReleasePathQuantity), Cookie(), ReleaseBody(), m_hWnd,
                      kTagRelease);
}

void CTicketSaleDlg::OnOrderReply(const CHttpTask& task) {
  const std::string& body = task.m_request.m_response;
  CTagReply reply;
  // The result is ignored because Parse returns true in all cases; success is judged from the
  // values below.
  reply.Parse(body);
  // No reply, no ordered item or, on a seat map, no new map is no order, whatever the reply
  // leaves out: the seats are let go and the map stays as it was.
  bool failed = task.m_status != kStatusOk || !reply.field0.empty() || reply.items.empty() ||
                (SeatArea() && reply.field1.empty());
  if (failed) {
    // Sent before the message box, so the seats don't stay held while the operator reads it.
    ReleaseFailedOrder();
    // A refused request has told the operator already.
    if (task.m_request.m_refusedCharacter.empty())
      AfxMessageBox(reply.field0.empty() ? kMsgOrderFailed : reply.field0.c_str(), MB_OK);
    RestoreAfterOrder();
    return;
  }
  // Kept in reply order for PrintOrder, which matches them to the tickets by position.
  m_orderKeys = reply.items;
  m_mapModel.limitTextA = reply.field2;
  m_mapModel.limitTextB = reply.field3;
  // Printing runs as a modal dialog and builds its tickets from m_selection, so it has to come
  // before ClearSelection below.
  if (m_mode == 1)
    PrintOrder();
  else
    MessageBox(kMsgOrderDone, kMessageCaption, MB_ICONINFORMATION);
  if (!SeatArea()) {
    m_mapModel.ParseLegend2(body);
    // The legend's parse starts from empty limits: the order's own stay.
    m_mapModel.limitTextA = reply.field2;
    m_mapModel.limitTextB = reply.field3;
    if (m_quantityPanel) m_quantityPanel->SetItems(&m_mapModel);
    FitToParent();
  } else {
    // The reply brings the changed map along, so the grid is refreshed without another request.
    m_mapDocument = reply.field1.c_str();
    m_grid.LoadDocument(m_mapDocument);
    ClearSelection();
  }
  RestoreAfterOrder();
}

void CTicketSaleDlg::PrintOrder() {
  CTicketPrintList tickets;
  // Uses the values that RunCheckout kept when the order was sent, not anything read from the
  // order reply.
  BuildTicketPrintList(&tickets, m_selection, m_priceOptionA != 0, m_priceOptionB != 0, m_session, m_buyers,
                       m_chosenCategory, m_priceReply);
  CTicketPrintDlg dialog(this);
  dialog.m_tickets = tickets;
  dialog.m_orderKeys = m_orderKeys;
  dialog.m_areaKey = m_area.field[1];
  dialog.m_areaText = m_area.field[5];
  // IDCANCEL and IDABORT share the path below. Without a print mode no flag is set, so each ticket
  // is listed there.
  if (dialog.DoModal() == IDOK) {
    m_selection.clear();
    MessageBox(kMsgPrintDone, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // Which tickets did not come out: their seats and keys, for the operator to print again.
  std::string message = kMsgPrintNotDone;
  const std::vector<bool>& printed = dialog.Printed();
  std::string lines;
  // Flags, tickets and order keys are stepped together. With three tickets and the flags true,
  // false, true, one line is written: the second ticket with the second key. A ticket without a
  // flag counts as not printed, and one beyond the last key is listed without a key.
  size_t i = 0;
  auto key = m_orderKeys.begin();
  for (const CTicketPrintInfo& ticket : tickets) {
    if (i >= printed.size() || !printed[i]) {
      lines += "\n" + ticket.field[3] + " " + ticket.field[4] + " " + ticket.field[5];
      if (key != m_orderKeys.end()) lines += " " + *key;
    }
    ++i;
    if (key != m_orderKeys.end()) ++key;
  }
  if (!lines.empty()) message += std::string("\n") + kMsgTicketsNotPrinted + lines;
  MessageBox(message.c_str(), kMessageCaption, MB_ICONINFORMATION);
}

// Lets go of the seats after a failed order. It builds the same request as ReleaseBody but leaves
// out the hold keys, and works from m_selection, which is still as the checkout left it.
void CTicketSaleDlg::ReleaseFailedOrder() {
  const bool quantity = !SeatArea();
  auto value = [quantity](std::string text) {
    if (quantity) std::replace(text.begin(), text.end(), kQuantityKeyMark, kQuantityKeyMarkSent);
    return FormEncode(text);
  };
  std::string body = kKeySession + value(m_session.field[0]) + kKeySeatNames;
  bool first = true;
  for (const CSeatInfo& seat : m_selection) {
    if (!first) body += kListSep;
    body += value(seat.field0);
    first = false;
  }
  m_mapClient.Request(ServerUrl() + (quantity ? kReleasePathQuantity : kReleasePathSeats), Cookie(), body, m_hWnd,
                      kTagRelease);
}

void CTicketSaleDlg::RestoreAfterOrder() {
  RedrawGridMargins(this, &m_grid);
  // If a map load is still out, the window stays disabled here and is enabled by that load's
  // reply.
  EnableUnlessLoading();
  if (::IsWindow(m_grid.m_hWnd)) {
    RECT parent = {};
    if (CWnd* owner = m_grid.GetParent()) owner->GetClientRect(&parent);
    // Gives back the size that RunCheckout took from the grid when the order was sent.
    m_grid.MoveWindow(kGridLeft, kGridTop, parent.right - kGridLeft, parent.bottom - kGridTop);
  }
  CollapseWaitPanel();
}

void CTicketSaleDlg::ZoomIn() { ZoomMapGrid(m_grid, 3, this); }
void CTicketSaleDlg::ZoomOut() { ZoomMapGrid(m_grid, -3, this); }

void CTicketSaleDlg::FitToParent() {
  CWnd* parent = GetParent();
  if (!parent) return;
  RECT client = {};
  parent->GetClientRect(&client);
  int lines = static_cast<int>(m_mapModel.legendList.size() + m_mapModel.codePairs.size());
  // Allows 20 pixels a line plus 240: 30 lines need 840, so in a parent 600 high the screen
  // becomes 840 high, while 10 lines need 440 and it fills the 600.
  int height = std::max(static_cast<int>(client.bottom - client.top), lines * 20 + 240);
  SetWindowPos(nullptr, 0, 0, client.right - client.left, height, SWP_NOMOVE | SWP_NOZORDER);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void CTicketSaleDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (m_quantityPanel && ::IsWindow(m_quantityPanel->m_hWnd)) m_quantityPanel->MoveWindow(0, 0, cx, cy);
  // Size messages can arrive before the dialog's data exchange has attached the grid.
  if (!::IsWindow(m_grid.m_hWnd)) return;
  PlaceMapGrid(this, m_grid, kGridLeft, kGridTop);
  CollapseWaitPanel();
}

// Reports the background as erased, because OnPaint draws through a double buffer and an erase
// before it would flicker.
BOOL CTicketSaleDlg::OnEraseBkgnd(CDC*) { return TRUE; }

void CTicketSaleDlg::OnPaint() {
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) { DrawSummary(dc, client); });
}

void CTicketSaleDlg::DrawSummary(HDC dc, const RECT& client) {
  SummaryPainting layout;
  layout.client = client;
  if (CWnd* anchor = GetDlgItem(1013)) {
    anchor->GetWindowRect(&layout.anchor);
    // The button's rectangle comes in screen coordinates, while the drawing uses those of the
    // client area.
    ScreenToClient(&layout.anchor);
  }
  // A null session tells the painter that none has been chosen.
  layout.session = m_session.field[0].empty() ? nullptr : &m_session;
  layout.keyTitle = kKeySectionTitle;
  layout.pairTitle = kSecondListTitle;
  layout.footerTitle = kSaleFooterTitle;
  layout.footerLines = {kLimitALabel + m_mapModel.limitTextA, kLimitBLabel + m_mapModel.limitTextB,
                        kLayoutTitlePrefix + std::string(m_mapCaption)};
  DrawMapSummary(dc, layout, m_mapModel, m_selection);
}

HBRUSH CTicketSaleDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  if (m_brush) ::DeleteObject(m_brush);
  // Windows uses the brush after this returns, so it is kept in a member: the next call replaces
  // it and the destructor deletes the last one.
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}

LRESULT CTicketSaleDlg::OnPrintReady(WPARAM wParam, LPARAM) {
  auto* dialog = reinterpret_cast<CTicketPrintDlg*>(wParam);
  if (!dialog) return 0;
  // Set before the request goes out, so that the flag is in place when the reply starts the
  // printing.
  dialog->m_handOver = m_extrasChecked;
  CTicketPrintDlg::SendPrintRequest(dialog);
  return 0;
}

LRESULT CTicketSaleDlg::OnPrintProgress(WPARAM wParam, LPARAM lParam) {
  const int phase = static_cast<int>(wParam);
  const int step = static_cast<int>(lParam);
  // Counted from the selection, which therefore has to stay unchanged while printing runs.
  const int count = static_cast<int>(m_selection.size());
  auto label = [&](int n) {
    char text[128] = "";
    // Outside 1 to the count the label is emptied, so no impossible ticket number is shown.
    if (n >= 1 && n <= count) std::snprintf(text, sizeof text, kPrintProgressFormat, n, count);
    m_progressLabel.SetWindowText(text);
  };
  // Phase 1 has two uses: with no step it opens the bar, and with a step it sets the position for
  // the first ticket. Later phases add to the position, so 4 tickets of step 250 go 250, 500, 750,
  // 1000.
  if (phase == 1 && step <= 0) {
    m_progress.ShowWindow(SW_SHOW);
    m_progressLabel.ShowWindow(SW_SHOW);
    m_progress.SetRange32(0, 1000);
    m_progress.SetPos(0);
    m_progressLabel.SetWindowText(kPrintStartText);
  } else if (phase == 1) {
    m_progress.SetPos(step);
    label(1);
  } else if (phase == 0) {
    // Phase 0 ends the display and resets the bar, leaving it at 0 for the next run.
    m_progress.ShowWindow(SW_HIDE);
    m_progressLabel.ShowWindow(SW_HIDE);
    m_progress.SetRange32(0, 1000);
    m_progress.SetPos(0);
  } else {
    // The bar keeps within its range when the steps add up to more than 1000.
    m_progress.SetPos(m_progress.GetPos() + step);
    label(phase);
  }
  return 0;
}
