/*
 * Carries a selection of seats from the sale screen to a finished order text. The dialog opens as
 * a small waiting box and tells its owner by WM_CHECKOUT_LOAD; RequestCheckout sends the
 * selection, and OnReply either ends the dialog or lets ShowLoaded open the full form. OnConfirm
 * then checks the inputs and the amount, collects named buyers where a printed sale needs them,
 * and builds m_orderText. It sends no order itself: the caller reads the text after IDOK. m_mode 1
 * is a sale with printing and 0 a reservation, and m_loaded separates the waiting stage from the
 * form.
 */
#include "CheckoutDlg.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>

#include "BuyerSearchDlg.h"
#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "SaleTexts.h"
#include "ServerProtocol.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CCheckoutDlg, CDialog)

namespace {

constexpr int kWaitLabel = 1102;
constexpr int kLoadedWidth = 810;
constexpr int kLoadedHeight = 750;
constexpr int kPanelMargin = 5;
// A sale with printing takes no reservation days: the options panel's last row is cut off.
constexpr int kReserveRowHeight = 30;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;
// The confirm button ends at 300 + 80 = 380, 20 pixels before the cancel button.
constexpr int kConfirmX = 300;
constexpr int kCancelX = 400;

// The size is that of the waiting box; ShowLoaded enlarges it to 810 by 750. Button 1032 has no
// WS_VISIBLE because there is nothing to confirm until RecalcLayout shows it for a loaded
// checkout.
const winlayer::DialogTemplate kTemplate{
    kCheckoutTemplate, 0, 0, 200, 64, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN, 0,
    kCheckoutCaption, "", 0,
    {
        {"Static", kWaitLabel, kCheckoutWaiting, 10, 14, 180, 10, WS_VISIBLE | SS_CENTER},
        {"Button", 1032, kModeWordOrder, 40, 40, 46, 17, WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", IDCANCEL, kCancelCaption, 77, 40, 46, 17, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

bool IsSpecialSession(const std::string& key) { return key == kSpecialSessionKeyA || key == kSpecialSessionKeyB; }

std::string TextOf(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// The limit of an order's amount: atoi of the text, no limit for an empty one.
int LimitOf(const std::string& text) { return text.empty() ? INT_MAX : std::atoi(text.c_str()); }

// Gives a frame's rectangle in the dialog's client coordinates after Place or SetWindowPos, so the
// next frame can start at its real bottom.
RECT PlaceIn(CWnd& parent, CWnd& child) {
  RECT r = {};
  child.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  return r;
}

}  // namespace

BEGIN_MESSAGE_MAP(CCheckoutDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_MESSAGE(WM_SALE_OPTIONS_CHANGED, OnOptionsChanged)
  ON_BN_CLICKED(1032, OnConfirmButton)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCheckoutDlg::CCheckoutDlg(CWnd* owner) : CDialog(kCheckoutTemplate, owner), m_owner(owner) { m_client.Start(); }

CCheckoutDlg::~CCheckoutDlg() {
  m_client.Stop();
  if (m_brush) ::DeleteObject(m_brush);
}

void CCheckoutDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1032, m_confirm);
  DDX_Control(pDX, IDCANCEL, m_cancel);
}

// Any value but kFlagOn selects the quantity request in CheckoutBody and lets ShowLoaded copy in
// the seats the server assigned.
bool CCheckoutDlg::IsSeatArea() const { return m_area.field[2] == kFlagOn; }

std::string CCheckoutDlg::Url(const char* path) const { return theApp.m_serverAddress.m_url + path; }

BOOL CCheckoutDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Until the data comes the dialog shows that it waits, with its cancel button: it is never an
  // invisible modal window.
  RECT client = {};
  GetClientRect(&client);
  const int W = client.right - client.left;
  m_infoFrame.Create(kTitleInfoPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_infoPanel, this);
  m_optionsFrame.Create(kTitleOptionsPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_optionsPanel, this);
  // The record panel gets its reply, quantities and tickets before its frame is created, so they
  // are in place when its window starts.
  m_recordPanel.m_seatMapReply = m_seatMapReply;
  m_recordPanel.m_quantityTexts = m_quantityTexts;
  m_recordPanel.m_quantityMode = m_area.field[2] == kFlagOff ? 1 : 0;
  m_recordPanel.m_tickets = m_selection;
  m_recordFrame.Create(kTitleRecordPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_recordPanel, this);
  m_buyerFrame.Create(kTitleBuyerPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_buyerForm, this);
  // Printing is tested first, so a special session changes the caption of a reservation but not
  // that of a printed sale.
  const char* caption = m_mode == 1 ? kModeWordPrint
                        : IsSpecialSession(m_showSession.field[0]) ? kModeWordSpecial
                                                                   : kModeWordOrder;
  m_confirm.SetWindowText(caption);
  RecalcLayout();
  // Posted, not sent, so the owner acts on it after this method has returned and the panels exist.
  // The message carries this dialog's address.
  if (m_owner) m_owner->PostMessage(WM_CHECKOUT_LOAD, reinterpret_cast<WPARAM>(this), 0);
  return TRUE;
}

// Builds the request body, chooses the path by the kind of area and, as a side effect, stores the
// item count in m_totalText. Seat texts follow the selection's order, while price keys follow the
// map's sorted order.
std::string CCheckoutDlg::CheckoutBody(const char** path) {
  const std::string modeCode = m_mode == 1 ? kFlagOn : kFlagAlt;
  std::string seatTexts;
  std::map<std::string, long> counts;
  bool first = true;
  for (const CSeatInfo& item : m_selection) {
    if (!first) seatTexts += kListSep;
    seatTexts += FormEncode(item.field0);
    first = false;
    ++counts[item.field9];
  }
  std::string keys, countTexts;
  long total = 0;
  first = true;
  // Keys and counts are written in the same pass so that they match by position. Items with field9
  // B, A, B give the keys A and B, the counts 1 and 2 and a total of 3.
  for (const auto& [key, n] : counts) {
    if (!first) {
      keys += kListSep;
      countTexts += kListSep;
    }
    keys += FormEncode(key);
    countTexts += std::to_string(n);
    total += n;
    first = false;
  }
  m_totalText = std::to_string(total);
  std::string body = kKeySession + FormEncode(m_showSession.field[0]) + kKeyMode + FormEncode(modeCode);
  if (IsSeatArea()) {
    *path = kCheckoutSeatPath;
    return body + kKeyPriceKeys + keys + kKeyCounts + countTexts + kKeySeatNames + seatTexts + kKeyTotal + FormEncode(m_totalText);
  }
  *path = kCheckoutQuantityPath;
  std::string pieces;
  size_t i = 0;
  for (auto legend = m_seatMapReply.legendList.begin(); legend != m_seatMapReply.legendList.end() && i < m_quantityTexts.size();
       ++legend, ++i) {
    // Quantities match legends by position, and the loop header advances both even when an empty
    // text is skipped. With the texts "" and "2", the one piece written names the second legend.
    if (m_quantityTexts[i].IsEmpty()) continue;
    if (!pieces.empty()) pieces += kPieceSep;
    pieces += FormEncode(legend->field[1]) + kQuantityJoin + FormEncode(static_cast<LPCTSTR>(m_quantityTexts[i]));
  }
  return body + kKeyArea + FormEncode(m_area.field[1]) + kKeyItemCount + std::to_string(m_selection.size()) + kKeyQuantities + pieces;
}

void CCheckoutDlg::RequestCheckout() {
  const char* path = nullptr;
  std::string body = CheckoutBody(&path);
  m_client.Request(Url(path), kSessionCookiePrefix + theApp.m_profile.m_sessionCookie, body, m_hWnd, kTagCheckout);
}

LRESULT CCheckoutDlg::OnReply(WPARAM wParam, LPARAM) {
  // Takes the task over before any test, so ignored replies are freed as well. After m_loaded a
  // further reply is dropped, since it would fill the panels again over the operator's choices.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task || task->m_request.m_url.find(kTagCheckout) == std::string::npos || !m_client.IsLatest(task.get()) || m_loaded)
    return 1;
  // A value the server's code page cannot carry was refused before anything was sent; the
  // engine has said which.
  if (!task->m_request.m_refusedCharacter.empty()) {
    EndDialog(IDCANCEL);
    return 1;
  }
  // No reply within the exchange's limit, a failed exchange, or a reply that is no checkout
  // data: the checkout cannot go on, and the sale screen releases the seats.
  if (task->m_status != kStatusOk || !task->m_request.m_transferComplete || task->m_request.m_responseCode != 200 ||
      !m_reply.Parse(task->m_request.m_response)) {
    EndFailed();
    return 1;
  }
  // The reply can be well formed and still refuse the checkout. The server's text is shown as it
  // came, and a kReloadMarker inside it sets m_reloadNeeded before the dialog ends, so the caller
  // can read the flag afterwards.
  if (!m_reply.errorText.empty()) {
    AfxMessageBox(m_reply.errorText.c_str(), MB_OK);
    if (m_reply.errorText.find(kReloadMarker) != std::string::npos) m_reloadNeeded = 1;
    EndDialog(IDCANCEL);
    return 1;
  }
  ShowLoaded();
  return 1;
}

void CCheckoutDlg::EndFailed() {
  MessageBox(kMsgCheckoutFailed, kMessageCaption, MB_ICONWARNING);
  EndDialog(IDCANCEL);
}

void CCheckoutDlg::ShowLoaded() {
  // Must come before MoveWindow: resizing reaches RecalcLayout through OnSize, and with the flag
  // unset that would lay out the waiting box again.
  m_loaded = true;
  if (CWnd* wait = GetDlgItem(kWaitLabel)) wait->ShowWindow(SW_HIDE);
  MoveWindow(0, 0, kLoadedWidth, kLoadedHeight);
  CenterWindow();
  ShowWindow(SW_SHOW);
  RecalcLayout();
  m_infoPanel.Show(this);
  m_optionsPanel.Init(this);
  if (!IsSeatArea()) {
    auto seat = m_reply.assignedSeats.begin();
    // Assigned seats are dealt out in order, one to an item, until either list ends; items left
    // over keep their field0. This has to precede Fill, which would otherwise show the old texts.
    for (auto item = m_selection.begin(); item != m_selection.end() && seat != m_reply.assignedSeats.end(); ++item, ++seat)
      item->field0 = seat->first;
  }
  m_recordPanel.Fill(m_selection);
  // The form gets the reply before Init, which is told whether this is a sale with printing.
  m_buyerForm.m_reply = m_reply;
  m_buyerForm.Init(m_mode == 1);
}

// Has two layouts. While waiting, the frames and the confirm button are hidden and the cancel
// button is centred; after loading, the four frames are stacked in array order with the buttons
// below them.
void CCheckoutDlg::RecalcLayout() {
  if (!::IsWindow(m_recordFrame.m_hWnd)) return;
  RECT client = {};
  GetClientRect(&client);
  const int W = client.right - client.left;
  CCollapsiblePanel* frames[4] = {&m_infoFrame, &m_buyerFrame, &m_optionsFrame, &m_recordFrame};
  if (!m_loaded) {
    for (CCollapsiblePanel* frame : frames) frame->ShowWindow(SW_HIDE);
    m_confirm.ShowWindow(SW_HIDE);
    RECT wait = PlaceIn(*this, m_cancel);
    // A client width of 300 puts the button at (300 - 80) / 2 = 110; its height and top stay as
    // the template set them.
    m_cancel.MoveWindow((W - kButtonWidth) / 2, wait.top, kButtonWidth, wait.bottom - wait.top);
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    return;
  }
  int top = kPanelMargin;
  for (CCollapsiblePanel* frame : frames) {
    frame->Place(RECT{kPanelMargin, top, W - kPanelMargin, 0}, FALSE);
    // A printed sale takes its buyers in a separate dialog, so this frame is hidden and flattened.
    // With height 0 its bottom equals its top, and the options panel starts where the buyer panel
    // would have been.
    if (frame == &m_buyerFrame && m_mode == 1) {
      frame->ShowWindow(SW_HIDE);
      frame->SetWindowPos(nullptr, 0, 0, W - 2 * kPanelMargin, 0, SWP_NOMOVE | SWP_NOZORDER);
    }
    if (frame == &m_optionsFrame && m_mode == 1 && !frame->m_collapsed) {
      frame->ShowWindow(SW_HIDE);
      // Takes 30 pixels off the height Place gave: a panel of 200 becomes 170. A collapsed panel
      // is left alone, because its last row is not showing. The frame is hidden meanwhile and
      // SWP_SHOWWINDOW brings it back at its new size.
      RECT r = PlaceIn(*this, *frame);
      frame->SetWindowPos(nullptr, 0, 0, r.right - r.left, r.bottom - r.top - kReserveRowHeight,
                          SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    }
    // Read back from the window, so that the cuts made above count for the next frame and for the
    // buttons.
    top = PlaceIn(*this, *frame).bottom;
  }
  m_confirm.MoveWindow(kConfirmX, top + 10, kButtonWidth, kButtonHeight);
  m_cancel.MoveWindow(kCancelX, top + 10, kButtonWidth, kButtonHeight);
  m_confirm.ShowWindow(SW_SHOW);
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

LRESULT CCheckoutDlg::OnOptionsChanged(WPARAM, LPARAM) {
  // Without a type or an item there is no price category to look up, and front() on an empty list
  // would be undefined.
  if (!m_loaded || m_optionsPanel.m_typeCode.empty() || m_selection.empty()) return 0;
  std::string percent = m_optionsPanel.EffectivePercent();
  m_chosenCategory = m_reply.Lookup(m_optionsPanel.m_typeCode, m_selection.front().field9);
  // The amount shown is the one that will be checked and sent: never one of a percent that
  // will be refused.
  bool percentValid = !m_optionsPanel.m_percentEnabled || IsPercentText(percent);
  m_infoPanel.m_amountLabel.SetWindowText(
      percentValid ? m_reply.FormatAmount(m_optionsPanel.m_typeCode, percent, m_selection).c_str() : kAmountPercentInvalid);
  return 0;
}

std::string CCheckoutDlg::FormatItemLine(const CSeatInfo& item, std::string lineCode) {
  std::string line = FormEncode(item.field0) + kFieldSep + FormEncode(item.field9) + kFieldSep + FormEncode(item.field11);
  // For kFlagAlt a fixed text takes the place of the separator and field10; any other code sends
  // the item's own field10. OnConfirm takes the code from field[7] of the chosen category.
  return line + (lineCode == kFlagAlt ? std::string(kFixedLineField) : kFieldSep + FormEncode(item.field10));
}

// Lines follow the order of the list, with kRecordSep between them and none at the end.
std::string CCheckoutDlg::FormatItemLines(std::list<CSeatInfo> items, std::string lineCode) {
  std::string lines;
  bool first = true;
  for (const CSeatInfo& item : items) {
    if (!first) lines += kRecordSep;
    lines += FormatItemLine(item, lineCode);
    first = false;
  }
  return lines;
}

// Joins the order-wide values by position, and depends on state that OnConfirm prepares: m_proceed
// must be set, or the result is empty, and the amount label must already hold the checked amount.
std::string CCheckoutDlg::BuildSummary() {
  if (!m_proceed) return {};
  const bool print = m_mode == 1;
  const std::string expiry = TextOf(m_optionsPanel.m_expiryLabel);
  std::string summary = FormEncode(m_optionsPanel.m_typeCode);
  // The separator is written even when the percent is off, so an empty value keeps its place and
  // the later ones do not shift.
  summary += kFieldSep + (m_optionsPanel.m_percentEnabled ? FormEncode(m_optionsPanel.EffectivePercent()) : std::string());
  summary += kFieldSep + (print ? std::string() : FormEncode(BuyerField(10)));
  summary += kFieldSep + std::to_string(m_selection.size());
  summary += kFieldSep + FormEncode(TextOf(m_infoPanel.m_amountLabel));
  // Both texts are appended without a kFieldSep of their own, unlike the values around them.
  summary += print ? kFixedLineField : kSummaryCodeReserve;
  summary += kFieldSep + FormEncode(m_optionsPanel.m_optionCode);
  // A printed sale has no expiry and does not use this dialog's buyer form, so those values are
  // sent empty. A reservation writes the expiry twice, before and after the three buyer fields.
  if (print) {
    summary += std::string(kFieldSep) + kFieldSep + kFieldSep + kFixedLineField + kFieldSep;
  } else {
    summary += kFieldSep + FormEncode(expiry) + kFieldSep + FormEncode(BuyerField(6)) + kFieldSep + FormEncode(BuyerField(12)) +
               kFieldSep + FormEncode(BuyerField(8)) + kFieldSep + FormEncode(expiry);
  }
  const std::string firstKey = m_selection.empty() ? std::string() : m_selection.front().field9;
  summary += kFieldSep + FormEncode(m_reply.Lookup(m_optionsPanel.m_typeCode, firstKey).field[7]);
  return summary;
}

// Runs the checks from form to options to amount, and a failed one returns with the dialog still
// open so the operator can correct it. The order text is built after the last question to the
// operator, from values already checked.
void CCheckoutDlg::OnConfirm() {
  if (!m_loaded) return;
  // BuildSummary reads buyer fields from m_record, so the form has to be copied there before the
  // summary is made.
  if (m_mode == 0) {
    if (!BuyerFormValid()) return;
    ReadBuyerRecord();
  }
  // Each check reports its own fault once; the percent is not checked a second time by Read.
  if (!m_optionsPanel.CheckPercent(false) || !m_optionsPanel.Read(false)) return;
  // The stricter limit wins and an empty one does not count: "500" and "" give 500. An amount of
  // exactly 500 passes the comparison below, and 500.5 is refused.
  const int limit = std::min(LimitOf(m_seatMapReply.limitTextA), LimitOf(m_seatMapReply.limitTextB));
  const std::string percent = m_optionsPanel.EffectivePercent();
  const double amount = m_reply.ComputeAmount(m_selection, m_optionsPanel.m_typeCode, percent);
  std::string amountText;
  if (!FormatBoundedAmount(amount, &amountText)) {
    MessageBox(kMsgAmountUnknown, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // The summary carries the amount that was checked, whatever the label showed before.
  m_infoPanel.m_amountLabel.SetWindowText(amountText.c_str());
  if (amount > limit) {
    MessageBox(kAmountTooHigh, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  m_extrasChecked = m_optionsPanel.m_check1081;
  // Reset before the buyers are collected, so a confirm that fails after an earlier try does not
  // leave the flag set.
  m_proceed = 0;
  std::string buyersText;
  // kFlagAlt is the mode in which a printed sale asks for no named buyers; buyersText then stays
  // empty.
  if (m_mode == 1 && m_reply.buyerMode != kFlagAlt) {
    m_proceed = CollectBuyers(&buyersText) ? 1 : 0;
  } else {
    m_proceed = 1;
  }
  // The first item's price key picks the category for the whole order, and that category's
  // field[7] sets the form of each item line.
  const std::string firstKey = m_selection.front().field9;
  m_chosenCategory = m_reply.Lookup(m_optionsPanel.m_typeCode, firstKey);
  if (!m_proceed) return;
  const std::string lineCode = m_chosenCategory.field[7];
  // Evaluated after m_proceed and the amount label are set, as BuildSummary requires.
  std::string order = kKeySession + FormEncode(m_showSession.field[0]) + kKeyOrderItems + FormatItemLines(m_selection, lineCode) +
                      kKeyOrderSummary + BuildSummary();
  if (m_mode == 1) {
    // Both buyer keys are present in either mode. A printed sale leaves kKeyBuyer empty and fills
    // kKeyBuyerList; a reservation does the reverse.
    order += std::string(kOrderTailPrint) + kKeyBuyer + kKeyBuyerList + buyersText;
  } else {
    order += kOrderTailReserve;
    if (!BuyerFormValid()) return;
    ReadBuyerRecord();
    order += kKeyBuyer + BuyerText() + kKeyBuyerList;
  }
  m_orderText = order;
  EndDialog(IDOK);
}

bool CCheckoutDlg::BuyerFormValid() { return m_buyerForm.Validate(); }
void CCheckoutDlg::ReadBuyerRecord() { m_buyerForm.ReadRecord(); }

// One named buyer per ticket (or one for the order): the dialog must end with every buyer taken,
// else nothing is sent and the checkout stays open.
bool CCheckoutDlg::CollectBuyers(std::string* buyersText) {
  // Cleared first, so a cancelled dialog leaves no names from an earlier try in the caller's text.
  buyersText->clear();
  CBuyerListDlg dialog(this);
  // The reply and tickets must be in place before DoModal, because the dialog's OnInitDialog sets
  // its mode, title and first ticket from them.
  dialog.m_reply = m_reply;
  dialog.m_tickets = m_selection;
  dialog.m_recordPanel.m_seatMapReply = m_seatMapReply;
  dialog.m_recordPanel.m_quantityTexts = m_quantityTexts;
  dialog.m_recordPanel.m_quantityMode = m_area.field[2] == kFlagOff ? 1 : 0;
  dialog.m_recordPanel.m_tickets = m_selection;
  // Lets OnClose reach the nested dialog while DoModal runs. It is reset right after the loop,
  // since the object lives on this stack frame and the pointer would otherwise dangle.
  m_buyerListDlg = &dialog;
  INT_PTR result = dialog.DoModal();
  m_buyerListDlg = nullptr;
  if (result != IDOK) return false;
  // Copied out because the dialog and its list are destroyed on return. The joined text is encoded
  // as a whole and becomes one value of the order's body.
  m_buyers = dialog.m_buyers;
  *buyersText = FormEncode(m_buyers.Join());
  return true;
}

std::string CCheckoutDlg::BuyerField(int index) const { return m_buyerForm.m_record.field[index]; }
// The buyer text is one value of the order's body: its separators are encoded with it.
std::string CCheckoutDlg::BuyerText() const { return FormEncode(m_buyerForm.m_record.Format()); }

void CCheckoutDlg::OnClose() {
  // The person search and the named-buyer list close first; the modal loop of each ends before
  // this dialog's own.
  if (m_buyerForm.m_searchDlg && ::IsWindow(m_buyerForm.m_searchDlg->m_hWnd))
    m_buyerForm.m_searchDlg->PostMessage(WM_CLOSE);
  if (m_buyerListDlg) {
    // The search opened from the list's form is the innermost window, so it is asked to close
    // before the list. Posting lets each modal loop handle its own WM_CLOSE and unwind from the
    // inside out.
    if (m_buyerListDlg->m_form.m_searchDlg && ::IsWindow(m_buyerListDlg->m_form.m_searchDlg->m_hWnd))
      m_buyerListDlg->m_form.m_searchDlg->PostMessage(WM_CLOSE);
    if (::IsWindow(m_buyerListDlg->m_hWnd)) m_buyerListDlg->PostMessage(WM_CLOSE);
  }
  CDialog::OnClose();
}

void CCheckoutDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE may arrive before OnInitDialog has created the frames.
  if (::IsWindow(m_recordFrame.m_hWnd)) RecalcLayout();
}

HBRUSH CCheckoutDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
