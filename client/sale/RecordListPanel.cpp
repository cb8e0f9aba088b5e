/*
 * Shows the tickets of a checkout in a report list that fills its window, as seat rows or as
 * category rows with a quantity. m_quantityMode, the tickets and the quantity texts must be set
 * before Create, because OnInitDialog builds columns and rows from them. A seat row keeps a
 * pointer to its ticket inside m_tickets, so rows and tickets have to be replaced together, as
 * Fill does. A double-click copies that ticket into a modal detail dialog, which sends a request
 * when it opens and adds the rows of the reply to its own list.
 */
#include "RecordListPanel.h"

#include <memory>

#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "FormEncode.h"
#include "HttpTask.h"
#include "MSXMLDoc.h"
#include "QuintaraApp.h"
#include "ReplyPrologue.h"
#include "ServerProtocol.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CRecordListPanel, CDialog)
IMPLEMENT_DYNAMIC(CSeatDetailDlg, CDialog)

namespace {

constexpr int kNumberColumnWidth = 50;
// Column 0 is the running number with a width of its own, so entry c here belongs to column c + 1;
// the same holds for the quantity widths.
constexpr int kSeatColumnWidths[8] = {150, 100, 100, 50, 50, 100, 50, 50};
constexpr int kQuantityColumnWidths[3] = {200, 200, 50};
constexpr int kDetailColumnWidths[6] = {80, 140, 80, 140, 80, 120};

const winlayer::DialogTemplate kListTemplate{
    kRecordListTemplate, 0, 0, 457, 130, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {WC_LISTVIEWA, 1031, "", 0, 0, 457, 130, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    }};
winlayer::ResourceRegistration g_listTemplate(kListTemplate);

const winlayer::DialogTemplate kDetailTemplate{
    kSeatDetailTemplate, 0, 0, 370, 200, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, kSeatDetailCaption, "", 0,
    {
        {"Static", 1096, "", 7, 7, 70, 10, WS_VISIBLE},
        {"Static", 1097, "", 80, 7, 70, 10, WS_VISIBLE},
        {"Static", 1098, "", 153, 7, 70, 10, WS_VISIBLE},
        {"Static", 1099, "", 226, 7, 60, 10, WS_VISIBLE},
        {"Static", 1100, "", 289, 7, 74, 10, WS_VISIBLE},
        {WC_LISTVIEWA, 1090, "", 7, 22, 356, 150, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {"Button", IDCANCEL, "关闭", 313, 179, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_detailTemplate(kDetailTemplate);

// The index runs from 0 to 9 and is not checked. The result points into the seat and is valid as
// long as the seat is.
const std::string* SeatFields(const CSeatInfo& seat, int index) {
  const std::string* fields[10] = {&seat.field0, &seat.field1, &seat.field2, &seat.field3, &seat.field4,
                                   &seat.field5, &seat.field6, &seat.field7, &seat.field8, &seat.field9};
  return fields[index];
}

}  // namespace

// Copies member by member, so a field added to CSeatInfo needs a line here too, or the detail
// dialog would not receive it.
void CopySeatFields(const CSeatInfo& from, CSeatInfo& to) {
  to.field0 = from.field0;
  to.field1 = from.field1;
  to.field2 = from.field2;
  to.field3 = from.field3;
  to.field4 = from.field4;
  to.field5 = from.field5;
  to.field6 = from.field6;
  to.field7 = from.field7;
  to.field8 = from.field8;
  to.field9 = from.field9;
  to.column = from.column;
  to.row = from.row;
  to.field10 = from.field10;
  to.field11 = from.field11;
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CRecordListPanel, CDialog)
  ON_NOTIFY(NM_DBLCLK, 1031, OpenSeatDetail)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CRecordListPanel::CRecordListPanel() : CDialog(kRecordListTemplate, nullptr) { EnsureCommonControls(); }

void CRecordListPanel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1031, m_list);
}

BOOL CRecordListPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  // The columns are chosen once here; changing the mode after creation would not change them.
  if (!m_quantityMode) {
    m_list.InsertColumn(0, kRecordSeatColumnTitles[0], LVCFMT_LEFT, kNumberColumnWidth);
    for (int c = 0; c < 8; ++c) m_list.InsertColumn(c + 1, kRecordSeatColumnTitles[c + 1], LVCFMT_LEFT, kSeatColumnWidths[c]);
    AddSeatRows();
    return TRUE;
  }
  m_list.InsertColumn(0, kRecordQuantityColumnTitles[0], LVCFMT_LEFT, kNumberColumnWidth);
  for (int c = 0; c < 3; ++c)
    m_list.InsertColumn(c + 1, kRecordQuantityColumnTitles[c + 1], LVCFMT_LEFT, kQuantityColumnWidths[c]);
  // The area name is the first ticket's; a checkout of no tickets still shows its categories.
  const std::string area = m_tickets.empty() ? std::string() : m_tickets.front().field1;
  // i walks categories and texts side by side, while row counts just the rows shown. Texts "2", ""
  // and "1" give two rows numbered 1 and 2, the second holding the third category.
  int row = 0;
  size_t i = 0;
  for (auto legend = m_seatMapReply.legendList.begin();
       legend != m_seatMapReply.legendList.end() && i < m_quantityTexts.size(); ++legend, ++i) {
    if (m_quantityTexts[i].IsEmpty()) continue;
    std::string quantity = legend->field[3] + kQuantityPrefix + static_cast<LPCTSTR>(m_quantityTexts[i]) + kQuantitySuffix;
    int at = m_list.InsertItem(row, std::to_string(row + 1).c_str());
    m_list.SetItemText(at, 1, area.c_str());
    m_list.SetItemText(at, 2, quantity.c_str());
    m_list.SetItemText(at, 3, legend->field[2].c_str());
    ++row;
  }
  return TRUE;
}

void CRecordListPanel::AddSeatRows() {
  int row = 0;
  for (CSeatInfo& ticket : m_tickets) {
    int at = m_list.InsertItem(row, std::to_string(row + 1).c_str());
    for (int f = 1; f <= 8; ++f) m_list.SetItemText(at, f, SeatFields(ticket, f)->c_str());
    // Elements of a std::list do not move, so this address stays good until the list itself is
    // replaced or the ticket removed.
    m_list.SetItemData(at, reinterpret_cast<DWORD_PTR>(&ticket));
    ++row;
  }
}

void CRecordListPanel::Fill(std::list<CSeatInfo> tickets) {
  if (m_quantityMode) return;
  // The rows go first, since they point at the tickets the next line replaces.
  m_list.DeleteAllItems();
  m_tickets = std::move(tickets);
  AddSeatRows();
}

void CRecordListPanel::OpenSeatDetail(NMHDR*, LRESULT* result) {
  *result = 0;
  // Quantity rows stand for no one seat.
  if (m_sessionKey.empty() || m_quantityMode) return;
  // The list allows a single selection. A double-click beside the rows can leave none, and then
  // the position is null.
  POSITION position = m_list.GetFirstSelectedItemPosition();
  if (!position) return;
  int row = m_list.GetNextSelectedItem(position);
  auto* ticket = reinterpret_cast<const CSeatInfo*>(m_list.GetItemData(row));
  if (!ticket) return;
  // The dialog gets its own copy of the ticket, so it does not depend on m_tickets while its modal
  // loop runs and messages can still reach the panel.
  CSeatDetailDlg detail(this);
  CopySeatFields(*ticket, detail.m_ticket);
  detail.m_sessionKey = m_sessionKey;
  detail.DoModal();
}

void CRecordListPanel::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive while the dialog is being created, before the exchange has attached the
  // list; moving it then would act on no window.
  if (::IsWindow(m_list.m_hWnd)) m_list.MoveWindow(0, 0, cx, cy);
}

HBRUSH CRecordListPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  // Windows paints with the returned brush after this handler has ended, so it must outlive the
  // call. It is deleted when the next colour message replaces it.
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSeatDetailDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_NOTIFY(NM_DBLCLK, 1090, OnItemDblClk)
END_MESSAGE_MAP()

CSeatDetailDlg::CSeatDetailDlg(CWnd* parent) : CDialog(kSeatDetailTemplate, parent) {
  EnsureCommonControls();
  m_client.Start();
}

CSeatDetailDlg::~CSeatDetailDlg() { m_client.Stop(); }

void CSeatDetailDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1090, m_list);
}

BOOL CSeatDetailDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  for (int c = 0; c < 6; ++c) m_list.InsertColumn(c, kSeatDetailColumnTitles[c], LVCFMT_LEFT, kDetailColumnWidths[c]);
  // The five texts go to the consecutive label ids from 1096: field1 to 1096, field5 to 1100.
  // field0 is not shown but names the seat in the request below.
  const std::string* labels[5] = {&m_ticket.field1, &m_ticket.field2, &m_ticket.field3, &m_ticket.field4, &m_ticket.field5};
  for (int i = 0; i < 5; ++i) SetDlgItemText(1096 + i, labels[i]->c_str());
  // Sent last, when the list has its columns and m_hWnd exists to receive the reply.
  m_client.Request(theApp.m_serverAddress.m_url + kSeatDetailPath, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie,
                   kKeySession + FormEncode(m_sessionKey) + kKeySeat + FormEncode(m_ticket.field0), m_hWnd, kTagSeatDetail);
  return TRUE;
}

LRESULT CSeatDetailDlg::OnReply(WPARAM wParam, LPARAM) {
  // Owns the task from here on. A reply that failed or is not the latest leaves the list as it
  // was.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (task && task->m_status == kStatusOk && m_client.IsLatest(task.get())) ParseDetails(task->m_request.m_response);
  return 1;
}

void CSeatDetailDlg::ParseDetails(std::string text) {
  // The reply starts with the prologue; a text too short to hold one is no reply.
  if (text.empty() || IsShorterThanPrologue(text)) return;
  CMSXMLDoc doc;
  if (!doc.LoadXML(StripReplyPrologue(text))) return;
  // New rows go after those already there: with two rows present, the first new one gets index 2.
  // The first attribute is the item's own text, the other five are its subitems.
  int row = m_list.GetItemCount();
  ForEachChild(doc, kSeatDetailListPath, [&](IXMLNode& node) {
    int at = m_list.InsertItem(row++, AttributeOf(node, kSeatDetailAttrNames[0]).c_str());
    for (int c = 1; c < 6; ++c) m_list.SetItemText(at, c, AttributeOf(node, kSeatDetailAttrNames[c]).c_str());
  });
}

void CSeatDetailDlg::OnItemDblClk(NMHDR*, LRESULT* result) {
  // Closes the dialog from a row as well; OpenSeatDetail does not look at the result.
  EndDialog(IDOK);
  *result = 0;
}
