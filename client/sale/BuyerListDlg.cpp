/*
 * Runs the modal collection of named buyers: a record panel for the ticket being served, a list of
 * the buyers taken so far and a form for the next one. The caller fills m_reply and m_tickets
 * before DoModal, since OnInitDialog reads both. A successful add appends the form's record,
 * refreshes the list and moves m_current to the next ticket, so buyer and ticket share one
 * position. A double click in the list arrives at EditBuyer, which turns the next press of the add
 * button into a save over that row. After IDOK the caller reads m_buyers.
 */
#include "BuyerListDlg.h"

#include <memory>

#include "BuyerTexts.h"
#include "CheckoutTexts.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "ReplyTexts.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CBuyerListPanel, CDialog)
IMPLEMENT_DYNAMIC(CBuyerListDlg, CDialog)

namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr int kPanelMargin = 5;
// With one buyer per ticket the record panel shows the current ticket down to this line.
constexpr int kRecordPanelBottom = 100;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 30;
// Client x of the two buttons: 300 plus the width of 80 ends at 380, which leaves 20 pixels before
// the close button.
constexpr int kAddX = 300;
constexpr int kCloseX = 400;
constexpr int kButtonGap = 10;

const winlayer::DialogTemplate kPanelTemplate{
    kBuyerListPanelTemplate, 0, 0, 457, 70, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {WC_LISTVIEWA, 1043, "", 0, 0, 457, 70, WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
    }};
winlayer::ResourceRegistration g_panelTemplate(kPanelTemplate);

// The control numbers must agree with DoDataExchange and the message map. The button places given
// here last until RecalcLayout moves both below the form.
const winlayer::DialogTemplate kTemplate{
    kBuyerListTemplate, 0, 0, 464, 246, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN, 0,
    kBuyerListTitle, "", 0,
    {
        {"Button", 1032, kCaptionAdd, 171, 220, 46, 17, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", IDCANCEL, kCaptionClose, 229, 220, 46, 17, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

// The child's outer rectangle in the parent's client coordinates. RecalcLayout reads it back after
// Place because a frame's resulting height is known from its window, not from the rectangle passed
// in.
RECT PlaceIn(CWnd& parent, CWnd& child) {
  RECT r = {};
  child.GetWindowRect(&r);
  parent.ScreenToClient(&r);
  return r;
}

HBRUSH WhiteBrush(HBRUSH& brush) {
  if (brush) ::DeleteObject(brush);
  brush = ::CreateSolidBrush(kWhite);
  return brush;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBuyerListPanel, CDialog)
  ON_NOTIFY(NM_DBLCLK, 1043, OnItemDblClk)
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBuyerListPanel::CBuyerListPanel() : CDialog(kBuyerListPanelTemplate, nullptr) {}

CBuyerListPanel::~CBuyerListPanel() {
  if (m_brush) ::DeleteObject(m_brush);
}

void CBuyerListPanel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1043, m_list);
}

BOOL CBuyerListPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
  m_list.InsertColumn(0, kBuyerColumnNumber, LVCFMT_LEFT, 50);
  // Column 0 holds the row number, so title c belongs to column c + 1 and the four titles fill
  // columns 1 to 4.
  for (int c = 0; c < 4; ++c) m_list.InsertColumn(c + 1, kBuyerColumnTitles[c], LVCFMT_LEFT, 100);
  return TRUE;
}

// Rows are rebuilt from scratch in list order, so a row's index is the buyer's position.
// OnItemDblClk hands that index to EditBuyer, and sorting the control would make it open the wrong
// buyer.
void CBuyerListPanel::SetList(CBuyerList* list) {
  m_list.DeleteAllItems();
  m_buyers = list;
  if (!list) return;
  int row = 0;
  for (CBuyerInfo& buyer : list->buyers) {
    m_list.InsertItem(row, std::to_string(row + 1).c_str());
    m_list.SetItemText(row, 1, buyer.field[0].c_str());
    m_list.SetItemText(row, 2, buyer.field[1].c_str());
    m_list.SetItemText(row, 3, buyer.field[11].c_str());
    m_list.SetItemText(row, 4, buyer.field[5].c_str());
    // std::list leaves its elements where they are when others are appended, so this address holds
    // until the buyer itself is erased or the list goes.
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&buyer));
    ++row;
  }
}

void CBuyerListPanel::OnItemDblClk(NMHDR* header, LRESULT* result) {
  *result = 0;
  // iItem is -1 when the double click hits no row; that must not start an edit.
  int index = header ? reinterpret_cast<NMITEMACTIVATE*>(header)->iItem : -1;
  if (index < 0) return;
  // The list panel sits in its collapsible panel inside the buyer-list dialog.
  CWnd* frame = GetParent();
  auto* dialog = frame ? dynamic_cast<CBuyerListDlg*>(frame->GetParent()) : nullptr;
  if (dialog) dialog->EditBuyer(index);
}

void CBuyerListPanel::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  // WM_SIZE can arrive before DDX_Control has attached the list.
  if (::IsWindow(m_list.m_hWnd)) m_list.MoveWindow(0, 0, cx, cy);
}

HBRUSH CBuyerListPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  return WhiteBrush(m_brush);
}

// ---------------------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CBuyerListDlg, CDialog)
  ON_BN_CLICKED(1032, OnAddButton)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_CLOSE()
  ON_WM_SIZE()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBuyerListDlg::CBuyerListDlg(CWnd* parent) : CDialog(kBuyerListTemplate, parent) {
  // m_tickets is still empty here. The caller fills it afterwards, so OnInitDialog has to set this
  // iterator again.
  m_current = m_tickets.end();
  m_client.Start();
}

CBuyerListDlg::~CBuyerListDlg() {
  m_client.Stop();
  if (m_brush) ::DeleteObject(m_brush);
}

void CBuyerListDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1032, m_add);
  DDX_Control(pDX, IDCANCEL, m_close);
}

// Tests for the one exception, so an empty or unfamiliar mode also means one buyer per ticket.
bool CBuyerListDlg::PerTicket() const { return m_reply.buyerMode != kFlagOff; }

BOOL CBuyerListDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateTitle();
  // Taken from the list as the caller left it; with no tickets it equals end() and ShowTickets
  // passes an empty list.
  m_current = m_tickets.begin();
  RECT client = {};
  GetClientRect(&client);
  const int W = client.right - client.left;
  m_recordFrame.Create(kTitleRecordPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_recordPanel, this);
  m_formFrame.Create(kTitleBuyerPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_form, this);
  m_listFrame.Create(kTitleBuyerListPanel, kPanelMargin, kPanelMargin, W - kPanelMargin, &m_listPanel, this);
  if (PerTicket()) ShowTickets();
  else m_recordPanel.Fill(m_tickets);
  m_listPanel.SetList(nullptr);
  // The form gets the reply before Init. The true is what the checkout passes for its own form in
  // a sale with printing.
  m_form.m_reply = m_reply;
  m_form.Init(true);
  RecalcLayout();
  return TRUE;
}

void CBuyerListDlg::ShowTickets() {
  std::list<CSeatInfo> shown;
  if (m_current != m_tickets.end()) shown.push_back(*m_current);
  m_recordPanel.Fill(shown);
}

// Stacks the frames downwards, placing each at the bottom read back from the one above, so that a
// frame which collapses or changes height moves whatever lies below it.
void CBuyerListDlg::RecalcLayout() {
  // m_listFrame is created last, so its window proves that the other two exist; OnSize may call
  // this while they are still being made.
  if (!::IsWindow(m_listFrame.m_hWnd)) return;
  RECT client = {};
  GetClientRect(&client);
  const int W = client.right - client.left;
  m_recordFrame.Place(RECT{kPanelMargin, kPanelMargin, W - kPanelMargin, 0}, FALSE);
  RECT record = PlaceIn(*this, m_recordFrame);
  // An open record panel is cut to 95 pixels, from its top at 5 to the line at 100. A collapsed
  // one keeps its height, and with one buyer for the order the panel is left as Place sized it.
  if (!m_recordFrame.m_collapsed && PerTicket() && record.bottom > kRecordPanelBottom) {
    record.bottom = kRecordPanelBottom;
    m_recordFrame.SetWindowPos(nullptr, 0, 0, record.right - record.left, record.bottom - record.top,
                               SWP_NOMOVE | SWP_NOZORDER);
  }
  m_listFrame.Place(RECT{kPanelMargin, record.bottom, W - kPanelMargin, 0}, FALSE);
  // In this mode the first buyer ends the dialog, so there is nothing to list. A height of 0 makes
  // list.bottom equal record.bottom, and the form moves up into the gap.
  if (m_reply.buyerMode == kFlagOff)
    m_listFrame.SetWindowPos(nullptr, 0, 0, W - 2 * kPanelMargin, 0, SWP_NOMOVE | SWP_NOZORDER);
  RECT list = PlaceIn(*this, m_listFrame);
  m_formFrame.Place(RECT{kPanelMargin, list.bottom, W - kPanelMargin, 0}, FALSE);
  const int y = PlaceIn(*this, m_formFrame).bottom + kButtonGap;
  m_add.MoveWindow(kAddX, y, kButtonWidth, kButtonHeight);
  m_close.MoveWindow(kCloseX, y, kButtonWidth, kButtonHeight);
  // Never a button cut off below the window: the dialog grows to hold them.
  const int needed = y + kButtonHeight + kButtonGap;
  // needed counts client pixels while SetWindowPos takes the outer size, so the difference is
  // added to the outer height: needed 440 with a client height of 380 adds 60. The change sends
  // WM_SIZE and re-enters this method through OnSize; growth ends once the client height reaches
  // needed.
  if (client.bottom < needed) {
    RECT window = {};
    GetWindowRect(&window);
    SetWindowPos(nullptr, 0, 0, window.right - window.left, window.bottom - window.top + needed - client.bottom,
                 SWP_NOMOVE | SWP_NOZORDER);
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CBuyerListDlg::UpdateTitle() {
  std::string title = kBuyerListTitle;
  // With three tickets and one buyer taken the title reads 实名购票（共 3 张票，已登记 1 人）. Other modes keep
  // the plain title.
  if (m_reply.buyerMode == kFlagOn)
    title = std::string(kBuyerListTitleProgress) + kProgressText1 + std::to_string(m_tickets.size()) + kProgressText2 +
            std::to_string(m_addedCount) + kProgressText3;
  SetWindowText(title.c_str());
}

void CBuyerListDlg::ShowCaptions(bool editing) {
  m_add.SetWindowText(editing ? kCaptionSave : kCaptionAdd);
  m_close.SetWindowText(editing ? kCaptionCancelEdit : kCaptionClose);
}

// A refusal, by the form or for a duplicate, returns before Clear, so the operator's input stays
// in the form to be corrected.
void CBuyerListDlg::AddBuyer() {
  if (!m_form.Validate()) return;
  m_form.ReadRecord();
  const CBuyerInfo& record = m_form.m_record;
  if (m_editing) {
    auto edited = m_buyers.buyers.end();
    int i = 0;
    for (auto it = m_buyers.buyers.begin(); it != m_buyers.buyers.end(); ++it, ++i) {
      // The edited row is left out of the comparison, otherwise saving a buyer with an unchanged
      // identity number would count as a duplicate of itself. The loop runs to the end before
      // anything is overwritten, so rows after the edited one are checked too.
      if (i == m_editedIndex) edited = it;
      else if (it->field[5] == record.field[5]) {
        AfxMessageBox(kDuplicateId);
        return;
      }
    }
    if (edited != m_buyers.buyers.end()) *edited = record;
    m_listPanel.SetList(&m_buyers);
  } else {
    for (const CBuyerInfo& listed : m_buyers.buyers) {
      if (listed.field[5] == record.field[5]) {
        AfxMessageBox(kDuplicateId);
        return;
      }
    }
    m_buyers.buyers.push_back(record);
    m_listPanel.SetList(&m_buyers);
    // Moves in step with push_back. With two tickets, the first add leaves m_current on the second
    // ticket and the next add brings it to end(), which ends the dialog below. Saving an edit
    // touches neither m_current nor m_addedCount.
    if (m_current != m_tickets.end()) ++m_current;
    ++m_addedCount;
    UpdateTitle();
    if (m_current == m_tickets.end() || m_reply.buyerMode == kFlagOff) {
      EndDialog(IDOK);
      return;
    }
  }
  m_form.Clear();
  if (PerTicket()) ShowTickets();
  m_editing = 0;
  ShowCaptions(false);
}

// Leaves m_current alone, so that after a save or a cancel ShowTickets returns to the ticket that
// was waiting for its buyer.
void CBuyerListDlg::EditBuyer(int index) {
  if (index < 0 || static_cast<size_t>(index) >= m_buyers.buyers.size()) return;
  m_editedIndex = index;
  m_editing = 1;
  std::list<CSeatInfo> shown;
  // Buyer and ticket at the same index belong together, because buyers are appended in ticket
  // order.
  if (static_cast<size_t>(index) < m_tickets.size()) shown.push_back(*std::next(m_tickets.begin(), index));
  m_recordPanel.Fill(shown);
  m_form.m_record = *std::next(m_buyers.buyers.begin(), index);
  m_form.FillFromRecord();
  ShowCaptions(true);
}

// While a listed buyer is being edited this drops the changes and goes back to adding; a second
// press then ends the dialog. The listed record is untouched, since the form worked on a copy.
void CBuyerListDlg::OnCancelButton() {
  if (!m_editing) {
    EndDialog(IDCANCEL);
    return;
  }
  m_form.Clear();
  if (PerTicket()) ShowTickets();
  m_editing = 0;
  ShowCaptions(false);
}

void CBuyerListDlg::OnClose() {
  // Closed from outside (the checkout's end): cancelled, editing or not.
  EndDialog(IDCANCEL);
}

LRESULT CBuyerListDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message carries ownership of the task, and the unique_ptr frees it on return.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  return 0;
}

void CBuyerListDlg::OnSize(UINT nType, int cx, int cy) {
  CDialog::OnSize(nType, cx, cy);
  if (::IsWindow(m_recordFrame.m_hWnd)) RecalcLayout();
}

HBRUSH CBuyerListDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  pDC->SetBkMode(TRANSPARENT);
  return WhiteBrush(m_brush);
}
