/*
 * Turns numbers typed beside a list of price categories into ticket records for the owning pane.
 * SetItems makes one edit per legend record, and from then on position ties everything together:
 * edit i, m_typed[i], m_quantities[i] and record i of the model belong to one category. The assign
 * button runs Apply, which validates the edits, rewrites the owner's selection and hands over the
 * texts, and then the owner's own assign command runs. Painting reads the same model through the
 * kept pointer, so a replaced model has to be passed to SetItems before the next paint.
 */
#include "QuantityAssignDlg.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "FoundationTexts.h"
#include "MapWindowFrame.h"
#include "SaleTexts.h"
#include "SeatAssignDlg.h"
#include "VenueTexts.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CQuantityAssignDlg, CDialog)

BEGIN_MESSAGE_MAP(CQuantityAssignDlg, CDialog)
  ON_BN_CLICKED(IDC_ASSIGN_PICK_SESSION, OnPickSession)
  ON_BN_CLICKED(IDC_ASSIGN_PICK_RECORD, OnPickRecord)
  ON_BN_CLICKED(IDC_ASSIGN_BUTTON, OnAssign)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// These positions are in dialog units and hold until OnInitDialog moves the buttons to fixed
// pixels.
const winlayer::DialogTemplate kTemplate{
    kQuantityAssignTemplate, 0, 0, 640, 400, WS_CHILD | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0,
    {
        {"Button", IDC_ASSIGN_PICK_SESSION, kPickSessionCaption, 6, 4, 46, 13, kButton},
        {"Button", IDC_ASSIGN_PICK_RECORD, kPickRecordCaption, 55, 4, 46, 13, kButton},
        {"Button", IDC_ASSIGN_BUTTON, kAssignCaption, 104, 4, 46, 13, kButton},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

constexpr int kEditLeft = 180;
constexpr int kEditRight = 231;
constexpr int kEditTop = 65;
constexpr int kEditStep = 24;
constexpr int kEditHeight = 19;
constexpr int kButtonTop = 8;
constexpr int kButtonBottom = 34;
constexpr int kButtonWidth = 80;
// Left and right edge of each column. Neighbours overlap by one pixel because Rectangle leaves out
// its right edge: the first cell's last line and the second cell's first line both fall on x 85.
const int kCells[4][2] = {{15, 86}, {85, 133}, {132, 181}, {180, 232}};

RECT EditRect(size_t i) {
  int top = kEditTop + kEditStep * static_cast<int>(i);
  return RECT{kEditLeft, top, kEditRight, top + kEditHeight};
}

// A category's largest quantity, within the int range whatever the server sent; 0 when empty.
int Maximum(const std::string& text) {
  // strtoll stops at its own limits instead of wrapping, and the clamp then fits the value to int.
  // A negative count becomes 0, and since the allowed range starts at 1, a maximum of 0 lets no
  // typed number pass.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  return static_cast<int>(std::clamp<long long>(value, 0, INT_MAX));
}

void Cell(HDC dc, const std::string& text, int left, int top, int right, int bottom) {
  Rectangle(dc, left, top, right, bottom);
  RECT inner = {left + 4, top, right - 2, bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &inner, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty: it would match at each position
  // and the loop would not end.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

CQuantityAssignDlg::CQuantityAssignDlg() : CDialog(kQuantityAssignTemplate) {}

CQuantityAssignDlg::~CQuantityAssignDlg() {
  DeleteEdits();
  if (m_brush) ::DeleteObject(m_brush);
}

void CQuantityAssignDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // Runs from the base class's OnInitDialog, so m_assign is bound before the first paint, where
  // DrawLegend uses it as the anchor of the table.
  DDX_Control(pDX, IDC_ASSIGN_BUTTON, m_assign);
}

BOOL CQuantityAssignDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The cast gives null under a parent of another type; Apply and the two pick commands then do
  // nothing.
  m_owner = dynamic_cast<CSeatAssignDlg*>(GetParent());
  // The buttons in pixels, so that the table under them meets the edits' rows.
  int left = 8;
  // The bottom edge of 34 carries the table: its header runs from 34 + 5 = 39 to 64, and the first
  // row starts at 65 - 2 = 63, on the header's last line. Moving the buttons without moving
  // kEditTop would pull the two apart.
  for (int id : {IDC_ASSIGN_PICK_SESSION, IDC_ASSIGN_PICK_RECORD, IDC_ASSIGN_BUTTON}) {
    if (CWnd* button = GetDlgItem(id)) button->MoveWindow(left, kButtonTop, kButtonWidth, kButtonBottom - kButtonTop);
    left += kButtonWidth + 6;
  }
  return TRUE;
}

void CQuantityAssignDlg::DeleteEdits() {
  for (CEdit* edit : m_edits) {
    // The window may already be gone with its parent, so the handle is checked first. The CEdit
    // object belongs to this panel and is deleted in either case.
    if (::IsWindow(edit->m_hWnd)) edit->DestroyWindow();
    delete edit;
  }
  m_edits.clear();
}

void CQuantityAssignDlg::SetItems(CSeatMapReply* model, bool keepTyped) {
  // What was typed, by category key, for the categories the new list still has.
  std::map<std::string, CString> typed;
  // The typed texts have to be read before DeleteEdits and before m_model changes, because an edit
  // finds its category by its position in the list held so far.
  if (keepTyped && m_model) {
    size_t i = 0;
    for (const LegendRecord& record : m_model->legendList) {
      if (i >= m_edits.size()) break;
      CString text;
      if (::IsWindow(m_edits[i]->m_hWnd)) m_edits[i]->GetWindowText(text);
      // emplace keeps the first text of a key, so if two records share a key, that text fills both
      // of their new rows.
      if (!text.IsEmpty()) typed.emplace(record.field[1], text);
      ++i;
    }
  }
  DeleteEdits();
  m_typed.clear();
  m_model = model;
  size_t n = model ? model->legendList.size() : 0;
  m_typed.assign(n, 0);
  CFont* font = GetFont();
  auto record = model ? model->legendList.begin() : std::list<LegendRecord>::iterator();
  for (size_t i = 0; i < n; ++i, ++record) {
    auto* edit = new CEdit;
    // Stored before Create is tried, so that an edit whose window fails still takes its place and
    // later edits stay level with their records.
    m_edits.push_back(edit);
    if (!edit->Create(WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, EditRect(i), this,
                      kAssignQuantityEditFirstId + static_cast<UINT>(i)))
      continue;
    edit->ModifyStyleEx(0, WS_EX_CLIENTEDGE, SWP_FRAMECHANGED);
    if (font) edit->SetFont(font);
    auto kept = typed.find(record->field[1]);
    if (kept != typed.end()) edit->SetWindowText(kept->second);
  }
  // WS_CLIPCHILDREN keeps the panel's own drawing off the edits, so RDW_ALLCHILDREN is needed to
  // repaint them too.
  RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool CQuantityAssignDlg::ValidateQuantities() {
  // The smaller of the two counts, so that each index below is valid for both lists; without a
  // model it is 0 and the check passes with no quantities.
  const size_t n = m_model ? std::min(m_model->legendList.size(), m_edits.size()) : 0;
  std::vector<int> maximum;
  for (const LegendRecord& record : m_model ? m_model->legendList : std::list<LegendRecord>()) {
    if (maximum.size() == n) break;
    maximum.push_back(Maximum(record.field[6]));
  }
  m_quantities.assign(n, CString());
  m_typed.resize(std::max(m_typed.size(), n), 0);
  // A refused quantity is told by the exchange's prompt and the result; nothing is thrown.
  CDataExchange exchange(this, TRUE);
  for (size_t i = 0; i < n; ++i) {
    // An empty edit means no tickets: its m_quantities entry stays empty and counts as 0 in Apply.
    // m_typed may still hold an earlier number here, so counts are taken from m_quantities.
    if (m_edits[i]->GetWindowTextLength() == 0) continue;
    const int id = kAssignQuantityEditFirstId + static_cast<int>(i);
    DDX_Text(&exchange, id, m_typed[i]);
    if (exchange.m_bFailed) return false;
    DDX_Text(&exchange, id, m_quantities[i]);
    // The check refers to the control exchanged last, so it must follow the DDX_Text calls of the
    // same edit. With 5 available, 1 to 5 pass and 0 or 6 is refused.
    DDV_MinMaxInt(&exchange, m_typed[i], 1, maximum[i]);
    if (exchange.m_bFailed) return false;
  }
  return true;
}

bool CQuantityAssignDlg::Apply() {
  if (!m_owner || !ValidateQuantities()) return false;
  for (CEdit* edit : m_edits) {
    CString text;
    edit->GetWindowText(text);
    std::string typed = static_cast<LPCTSTR>(text);
    // Refuses a sign or a blank, as in "+3", whatever the number exchange made of it. An empty
    // text passes.
    if (typed.find_first_not_of("0123456789") != std::string::npos) {
      MessageBox(kMsgQuantityDigits, kMessageCaption, MB_ICONINFORMATION);
      return false;
    }
  }
  // Each refusal comes before this line; from here on the old selection is gone.
  m_owner->m_selection.clear();
  size_t i = 0;
  // Records and quantities advance together: the texts "2", "" and "1" give two tickets of the
  // first category, none of the second and one of the third.
  for (const LegendRecord& record : m_model->legendList) {
    if (i >= m_quantities.size()) break;
    int quantity = std::atoi(m_quantities[i++]);
    for (int q = 0; q < quantity; ++q) {
      CSeatInfo ticket;
      ticket.field7 = record.field[2];
      ticket.field6 = record.field[3];
      ticket.field9 = record.field[1];
      ticket.field1 = m_owner->m_area.field[0];
      m_owner->m_selection.push_back(ticket);
    }
  }
  m_owner->m_quantityTexts = m_quantities;
  return true;
}

void CQuantityAssignDlg::OnAssign() {
  if (!Apply()) return;
  // Apply also succeeds when all edits are empty, and by then it has cleared the owner's earlier
  // selection.
  if (m_owner->m_selection.empty()) {
    MessageBox(kMsgNoQuantity, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  m_owner->OnAssign();
}

void CQuantityAssignDlg::OnPickSession() {
  if (m_owner) m_owner->PickSession();
}

void CQuantityAssignDlg::OnPickRecord() {
  if (m_owner) m_owner->PickRecord();
}

// ---------------------------------------------------------------------------------------------
void CQuantityAssignDlg::OnPaint() {
  PaintDoubleBuffered(this, [this](HDC dc, const RECT& client) { DrawLegend(dc, client); });
}

void CQuantityAssignDlg::DrawLegend(HDC dc, const RECT& client) {
  // OnEraseBkgnd paints nothing, so the whole client area has to be filled here first.
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (!m_model) return;
  HGDIOBJ oldFont = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  CRect anchor;
  m_assign.GetWindowRect(&anchor);
  ScreenToClient(&anchor);
  const int B = anchor.bottom;
  if (m_model->legendList.empty()) {
    RECT text = {50, B + 20, 500, B + 40};
    DrawTextA(dc, kQuantityEmptyText, -1, &text, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    return;
  }
  if (m_owner) {
    const CShowSession& session = m_owner->m_session;
    char title[512];
    std::snprintf(title, sizeof title, kSessionTitleFormat, session.field[1].c_str(), session.field[2].c_str(),
                  session.field[4].c_str());
    std::string text = Replaced(title, kTitleReplaceFrom, kTitleReplaceTo);
    RECT band = {anchor.right + 5, anchor.top + 7, client.right, anchor.bottom + 7};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &band, DT_SINGLELINE | DT_LEFT | DT_NOPREFIX);
  }
  HPEN pen = CreatePen(PS_INSIDEFRAME, 1, RGB(0xB4, 0xB4, 0xB4));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // With the null brush, Rectangle draws just the outline, and the header's colour band stays
  // visible under its cells.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int top = B + 5, bottom = B + 30;
  HBRUSH band = CreateSolidBrush(RGB(0xDF, 0xEE, 0xF5));  // 0xF5EEDF as a GDI colour value
  RECT header = {kCells[0][0], top, kCells[3][1], bottom};
  FillRect(dc, &header, band);
  DeleteObject(band);
  const char* const headers[4] = {kLegendNameHeader, kQuantityHeaderPrice, kQuantityHeaderValue, kQuantityHeaderCount};
  for (int i = 0; i < 4; ++i) Cell(dc, headers[i], kCells[i][0], top, kCells[i][1], bottom);
  // The rows line up with the edits, which cover the fourth cell.
  size_t row = 0;
  for (const LegendRecord& record : m_model->legendList) {
    // The row is placed from its edit: edit 0 at 65 to 84 gives a row from 63 to 87, and edit 1 at
    // 89 gives one from 87 to 111.
    RECT edit = EditRect(row++);
    top = edit.top - 2;
    bottom = top + kEditStep;
    Cell(dc, record.field[3] + kQuantityNameSuffix, kCells[0][0], top, kCells[0][1], bottom);
    Cell(dc, record.field[2], kCells[1][0], top, kCells[1][1], bottom);
    Cell(dc, record.field[5], kCells[2][0], top, kCells[2][1], bottom);
    Cell(dc, "", kCells[3][0], top, kCells[3][1], bottom);
  }
  // The old objects go back into the DC before the pen is deleted, since a pen must not be deleted
  // while it is selected.
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldFont);
  DeleteObject(pen);
}

HBRUSH CQuantityAssignDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (nCtlColor == CTLCOLOR_EDIT) pDC->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
  else pDC->SetBkMode(TRANSPARENT);
  // The system paints with the returned brush after this call, so a member holds it. The previous
  // one is freed here and the last one in the destructor, so one brush exists at a time.
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
