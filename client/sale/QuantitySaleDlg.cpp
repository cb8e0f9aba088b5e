/*
 * Sells tickets of an area by typed quantity, without seats being picked. SetItems makes one empty
 * edit per legend record, and edits, numbers, texts and records are matched by position from then
 * on. Either sell button first runs Apply, which checks the edits and the checkout limit and then
 * rebuilds the owner's selection with one record per ticket; after that the owner's checkout or
 * its sell-and-print command takes over. The flag text copied from the owner decides which of the
 * two buttons can be pressed.
 */
#include "QuantitySaleDlg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "FoundationTexts.h"
#include "MapWindowFrame.h"
#include "SaleTexts.h"
#include "TicketSaleDlg.h"
#include "VenueTexts.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CQuantitySaleDlg, CDialog)

BEGIN_MESSAGE_MAP(CQuantitySaleDlg, CDialog)
  ON_BN_CLICKED(1008, OnPickSessionButton)
  ON_BN_CLICKED(1009, OnPickAreaButton)
  ON_BN_CLICKED(1012, OnSell)
  ON_BN_CLICKED(1013, OnSellAndPrint)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The session and area commands and the two sell buttons in a row at the top; the session's title
// is drawn right of the second sell button, and the table under it lines up with the edits.
const winlayer::DialogTemplate kTemplate{
    kQuantitySaleTemplate, 0, 0, 640, 400, WS_CHILD | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0,
    {
        {"Button", 1008, kPickSessionCaption, 6, 0, 46, 9, kButton},
        {"Button", 1009, kPickAreaCaption, 55, 0, 46, 9, kButton},
        {"Button", 1012, kSellButtonCaption, 104, 0, 40, 9, kButton},
        {"Button", 1013, kSellAndPrintCaption, 147, 0, 51, 9, kButton},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

// The edits stand in a column of their own, right of the table that ends at x 232. Their labels
// fill the kLabelOffset pixels before them, from 270 to 350.
constexpr int kEditLeft = 350;
constexpr int kEditRight = 450;
constexpr int kEditTop = 55;
constexpr int kEditStep = 25;
constexpr int kEditHeight = 20;
constexpr int kLabelOffset = 80;
// Left and right edge of each column, overlapping by one pixel so that neighbouring cells share a
// border line: the first ends with its line on x 69, where the second begins.
const int kCells[4][2] = {{15, 70}, {69, 124}, {123, 178}, {177, 232}};

RECT EditRect(size_t i) {
  int top = kEditTop + kEditStep * static_cast<int>(i);
  return RECT{kEditLeft, top, kEditRight, top + kEditHeight};
}

// The tickets left of a category, within the int range whatever the server sent.
int Available(const std::string& text) {
  // Text without a number gives 0, and a value beyond int is cut to the nearest limit. A negative
  // count stays negative; like 0, it leaves no number that fits a range starting at 1.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

void Cell(HDC dc, const std::string& text, int left, int top, int right, int bottom) {
  Rectangle(dc, left, top, right, bottom);
  RECT inner = {left + 5, top, right, bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

}  // namespace

CQuantitySaleDlg::CQuantitySaleDlg() : CDialog(kQuantitySaleTemplate) {}

CQuantitySaleDlg::~CQuantitySaleDlg() {
  DeleteEdits();
  if (m_brush) ::DeleteObject(m_brush);
}

void CQuantitySaleDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The second sell button is the anchor of the drawing: the title starts right of it and the
  // table hangs from its bottom edge.
  DDX_Control(pDX, 1013, m_anchor);
}

BOOL CQuantitySaleDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_owner = dynamic_cast<CTicketSaleDlg*>(GetParent());
  // A copy is taken once at start; painting later goes by this copy and does not ask the owner
  // again.
  if (m_owner) m_saleFlags = m_owner->m_saleFlags;
  UpdateButtons(m_saleFlags);
  return TRUE;
}

void CQuantitySaleDlg::DeleteEdits() {
  for (CEdit* edit : m_edits) {
    // A child window can be destroyed with the dialog before this runs, so the handle is tested;
    // the object itself is deleted in either case.
    if (::IsWindow(edit->m_hWnd)) edit->DestroyWindow();
    delete edit;
  }
  m_edits.clear();
}

void CQuantitySaleDlg::SetItems(CSeatMapReply* items) {
  DeleteEdits();
  m_values.clear();
  // The pointer is kept, not the records: later checks and paints read the list through it, so the
  // model must live until another SetItems call replaces it.
  m_items = items;
  size_t n = items ? items->legendList.size() : 0;
  m_values.assign(n, 0);
  CFont* font = GetFont();
  for (size_t i = 0; i < n; ++i) {
    auto* edit = new CEdit;
    // Added before the window is made, so that a failed Create does not shift the following edits
    // against their records.
    m_edits.push_back(edit);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, EditRect(i), this,
                      kQuantityEditFirstId + static_cast<UINT>(i)))
      continue;
    edit->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    if (font) edit->SetFont(font);
  }
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

bool CQuantitySaleDlg::ValidateQuantities() {
  // Bounds the loop by both lists, since a model whose list has changed since SetItems may no
  // longer have as many records as there are edits.
  const size_t n = m_items ? std::min(m_items->legendList.size(), m_edits.size()) : 0;
  m_texts.assign(n, CString());
  m_values.resize(std::max(m_values.size(), n), 0);
  std::vector<int> available;
  for (const LegendRecord& record : m_items ? m_items->legendList : std::list<LegendRecord>()) {
    if (available.size() == n) break;
    available.push_back(Available(record.field[6]));
  }
  // A refused quantity is told by the exchange's prompt and the result; nothing is thrown.
  CDataExchange exchange(this, TRUE);
  for (size_t i = 0; i < n; ++i) {
    // An edit left empty asks for nothing. Its text in m_texts stays empty and counts as 0, while
    // m_values keeps what it held, so Apply works from the texts.
    if (m_edits[i]->GetWindowTextLength() == 0) continue;
    const int id = kQuantityEditFirstId + static_cast<int>(i);
    DDX_Text(&exchange, id, m_values[i]);
    DDX_Text(&exchange, id, m_texts[i]);
    // Must come right after the exchange of the same control, which is where a refusal puts the
    // focus. With 4 tickets left, 1 to 4 pass; 0 and 5 are refused.
    DDV_MinMaxInt(&exchange, m_values[i], 1, available[i]);
    if (exchange.m_bFailed) return false;
  }
  return true;
}

bool CQuantitySaleDlg::Apply() {
  if (!m_owner || !ValidateQuantities()) return false;
  for (CEdit* edit : m_edits) {
    CString text;
    edit->GetWindowText(text);
    std::string typed = static_cast<LPCTSTR>(text);
    // Stricter than the number exchange: each character has to be a digit, so "+2" or a text with
    // a blank is turned down.
    if (typed.find_first_not_of("0123456789") != std::string::npos) {
      MessageBox(kQtyDigitsOnly, kMessageCaption, MB_OK);
      return false;
    }
  }
  // The limit of one checkout holds for the typed total, before a single unit is made.
  long long total = 0;
  // Summed as long long because each text alone may reach the int limit: two entries of 2000000000
  // give 4000000000, which an int cannot hold.
  for (const CString& text : m_texts) total += std::atoi(text);
  if (total > static_cast<long long>(kMaxSaleTickets)) {
    MessageBox(kMsgTooManyTickets, kMessageCaption, MB_ICONINFORMATION);
    return false;
  }
  // Nothing is refused after this point, so a false result leaves the owner's selection untouched.
  m_owner->m_selection.clear();
  size_t k = 0;
  for (const LegendRecord& record : m_items->legendList) {
    if (k >= m_texts.size()) break;
    // Texts "3" and "" for two categories give three equal units of the first and none of the
    // second.
    int quantity = std::atoi(m_texts[k++]);
    for (int q = 0; q < quantity; ++q) {
      CSeatInfo unit;
      unit.field1 = m_owner->m_area.field[0];
      unit.field6 = record.field[3];
      unit.field7 = record.field[2];
      // The price-area key, by which the checkout finds the unit's price category.
      unit.field9 = record.field[1];
      m_owner->m_selection.push_back(unit);
    }
  }
  // Set together with the selection, so that the owner's texts and its units describe the same
  // input.
  m_owner->m_quantityTexts = m_texts;
  return true;
}

void CQuantitySaleDlg::OnSell() {
  if (!Apply()) return;
  // With all edits empty Apply succeeds and leaves an empty selection, so this case is caught here
  // before a checkout starts.
  if (m_owner->m_selection.empty()) {
    AfxMessageBox(kMsgNoTickets, MB_OK);
    return;
  }
  if (m_owner->m_selection.size() > kMaxSaleTickets) {
    MessageBox(kMsgTooManyTickets, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  m_owner->RunCheckout(0);
}

void CQuantitySaleDlg::OnSellAndPrint() {
  if (!Apply()) return;
  if (m_owner->m_selection.empty()) {
    AfxMessageBox(kMsgNoTickets, MB_OK);
    return;
  }
  m_owner->OnSellAndPrint();
}

void CQuantitySaleDlg::OnPickSessionButton() {
  if (m_owner) m_owner->PickSession();
}

void CQuantitySaleDlg::OnPickAreaButton() {
  if (m_owner) m_owner->PickArea();
}

void CQuantitySaleDlg::UpdateButtons(std::string flags) {
  // Each button depends on its own flag being found anywhere in the text: both flags enable both
  // buttons, and a text with neither disables both.
  if (CWnd* sell = GetDlgItem(1012)) sell->EnableWindow(flags.find(kFlagAlt) != std::string::npos);
  if (CWnd* print = GetDlgItem(1013)) print->EnableWindow(flags.find(kFlagOn) != std::string::npos);
}

// ---------------------------------------------------------------------------------------------
void CQuantitySaleDlg::OnPaint() {
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) { Draw(dc, client); });
  // Repeated after each paint, so a change of m_saleFlags reaches the buttons with the next
  // repaint.
  UpdateButtons(m_saleFlags);
}

void CQuantitySaleDlg::Draw(HDC dc, const RECT& client) {
  // The erase handler leaves the background alone, so this fill is what clears the panel; without
  // a model it stays plain white.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!m_items) return;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  if (m_items->legendList.empty()) {
    RECT text = {10, 50, 500, 70};
    DrawTextA(dc, kQtyNoItemsText, -1, &text, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    return;
  }
  CRect anchor;
  m_anchor.GetWindowRect(&anchor);
  // GetWindowRect answers in screen coordinates, while the drawing below needs client ones.
  ScreenToClient(&anchor);
  if (m_owner) {
    const CShowSession& session = m_owner->m_session;
    char title[512];
    // A title longer than 511 bytes is cut; the terminating zero is written in any case, which the
    // length of -1 in the draw call relies on.
    std::snprintf(title, sizeof title, kSessionTitleFormat, session.field[1].c_str(), session.field[2].c_str(),
                  session.field[4].c_str());
    RECT band = {anchor.right + 5, anchor.top + 5, client.right, anchor.bottom};
    DrawTextA(dc, title, -1, &band, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  }
  const int B = anchor.bottom;
  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0xB4, 0xB4, 0xB4));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // The cells are drawn as outlines without filling, or they would cover the header band painted
  // before them.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int top = B + 15, bottom = B + 40;
  HBRUSH band = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));  // 0xF5EEDF as a GDI colour value
  RECT header = {kCells[0][0], top, kCells[3][1], bottom};
  FillRect(dc, &header, band);
  DeleteObject(band);
  const char* const headers[4] = {kLegendNameHeader, kLegendPriceHeader, kQtyHeader3, kQtyHeader4};
  for (int i = 0; i < 4; ++i) Cell(dc, headers[i], kCells[i][0], top, kCells[i][1], bottom);
  size_t row = 0;
  for (const LegendRecord& record : m_items->legendList) {
    // A row starts on the last line of the one above, so the border between them is drawn in one
    // place: the header ends at B + 40, row 0 runs from B + 39 to B + 64 and row 1 from B + 63 to
    // B + 88.
    top = bottom - 1;
    bottom = top + 25;
    const std::string* values[4] = {&record.field[3], &record.field[2], &record.field[5], &record.field[6]};
    for (int i = 0; i < 4; ++i) Cell(dc, *values[i], kCells[i][0], top, kCells[i][1], bottom);
    // A record without an edit still gets its table row, but no label.
    if (row < m_edits.size()) {
      RECT edit = EditRect(row);
      std::string label = kQtyEditLabel + record.field[3];
      RECT place = {edit.left - kLabelOffset, edit.top, edit.left, edit.bottom};
      DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &place, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
    }
    ++row;
  }
  // Pen, brush and font are put back before the pen is deleted; deleting a pen still selected into
  // a DC is not allowed.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
}

HBRUSH CQuantitySaleDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_EDIT) pDC->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
  else pDC->SetBkMode(TRANSPARENT);
  // The brush must outlive this call because the control is painted with it afterwards. Freeing
  // the previous one here keeps repeated messages from piling up GDI objects.
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
