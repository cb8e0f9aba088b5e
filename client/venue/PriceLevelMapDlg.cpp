/*
 * Lets an operator give the marked seats of an area a price level and shows the result in the
 * grid. SubmitPriceLevel records what it sends in the m_sent members and posts it; OnOwnReply
 * reads the server's message and, on success, has ApplyPriceLevel write the recorded values into
 * the recorded cells. The loading, the choice box and the marks come from the base class, which
 * this class steers through its overrides.
 */
#include "PriceLevelMapDlg.h"

#include <cstring>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "MapProtocol.h"
#include "QuintaraApp.h"
#include "SeatLayoutDlg.h"
#include "VenueTexts.h"
#include "WebPageDlg.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CPriceLevelMapDlg, CSeatMapModule)

BEGIN_MESSAGE_MAP(CPriceLevelMapDlg, CSeatMapModule)
  ON_BN_CLICKED(IDC_MAP_ASSIGN, OnAssignButton)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

const winlayer::DialogTemplate kTemplate{
    kPriceLevelMapTemplate, 0, 0, 640, 400, WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_MAP_ANCHOR, kMapAnchorCaption, 4, 4, 34, 11, WS_VISIBLE | SS_LEFT},
        {"Button", IDC_MAP_PICK_AREA, kMapPickAreaCaption, 40, 2, 40, 13, kButton},
        {"Button", IDC_MAP_RELOAD, kMapReloadCaption, 82, 2, 28, 13, kButton},
        {"Button", IDC_MAP_ZOOM_IN, kMapZoomInCaption, 112, 2, 28, 13, kButton},
        {"Button", IDC_MAP_ZOOM_OUT, kMapZoomOutCaption, 142, 2, 28, 13, kButton},
        {"ComboBox", IDC_MAP_CHOICE, "", 240, 16, 80, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Button", IDC_MAP_ASSIGN, kAssignLevelCaption, 324, 16, 56, 13, kButton},
        {winlayer::kOleControlHostClass, IDC_MAP_GRID, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 106, 32, 520, 360,
         WS_VISIBLE | WS_TABSTOP},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

const BYTE kTwoTexts[] = VTS_BSTR VTS_BSTR;
const BYTE kOneText[] = VTS_BSTR;

}  // namespace

CPriceLevelMapDlg::CPriceLevelMapDlg() : CSeatMapModule(kPriceLevelMapTemplate) {}

const char* CPriceLevelMapDlg::LoadPath() const { return kPriceMapLoadPath; }
const char* CPriceLevelMapDlg::LoadAction() const { return kPriceMapLoadAction; }

std::string CPriceLevelMapDlg::ChoiceText(const LegendRecord& record) const {
  return record.field[3] + kLevelItemSep1 + record.field[2] + kLevelItemSep2;
}

// The copy takes the byte size of kColumns, so both tables must stay four pairs of int.
void CPriceLevelMapDlg::FillLegend(LegendPainting& layout) const {
  static const int kColumns[4][2] = {{15, 50}, {49, 100}, {99, 130}, {129, 180}};
  std::memcpy(layout.columns, kColumns, sizeof kColumns);
  layout.codeLines = true;
}

std::string CPriceLevelMapDlg::PriceLevelPageUrl() const {
  return theApp.m_serverAddress.m_url + kPriceLevelPagePath + FormEncode(m_session.field[0]) + kKeyArea +
         FormEncode(m_area.field[1]) + kKeyAreaKind + FormEncode(m_area.field[2]) + kKeyLayout + FormEncode(m_fourthKey);
}

// The kind flag in field 2 of the area decides: any value but kFlagOff takes the base class's map
// load, and kFlagOff opens the modal page.
void CPriceLevelMapDlg::LoadMap() {
  if (m_area.field[2] != kFlagOff) {
    CSeatMapModule::LoadMap();
    return;
  }
  // An area sold by quantity has no map: its levels are the server's page, every time.
  CWebPopupDlg page(this);
  page.m_title = kPriceLevelPageTitle;
  page.m_url = PriceLevelPageUrl().c_str();
  page.DoModal();
  // If a request is out when the page closes, this line leaves the window's enabled state alone.
  if (!RequestOut()) EnableWindow(TRUE);
}

void CPriceLevelMapDlg::SubmitPriceLevel() {
  if (RequestOut()) return;
  if (m_marked.empty()) {
    MessageBox(kMsgNoMarkedSeat, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // The base class is named because this class's ChoiceText, which takes a record, hides the one
  // without arguments.
  std::string text = CSeatMapModule::ChoiceText();
  if (text.empty()) {
    MessageBox(kMsgNoPriceLevel, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  const LegendRecord* record = RecordOfChoice(text);
  // These copies, not the choice box, feed ApplyPriceLevel when the reply comes. Without a
  // matching record the chosen text itself serves as the code and the colour stays empty.
  m_sentCode = record ? record->field[1] : text;
  m_sentItem = text;
  m_sentColour = record ? record->field[4] : std::string();
  // Emptied first, so that no cell of an earlier request is written again by ApplyPriceLevel.
  m_sentCells.clear();
  std::string body = kKeyPriceLevel + FormEncode(m_sentCode) + kKeySessionRef + FormEncode(m_session.field[0]) +
                     SeatListPiece(&m_sentCells);
  Send(kPriceLevelAssignPath, kTagAssignPriceLevel, body);
}

void CPriceLevelMapDlg::OnOwnReply(const std::string& path, const std::string& body) {
  if (path.find(kPriceLevelAssignAction) == std::string::npos) return;
  std::optional<std::string> message = CutBetween(body, kMessageOpenTag, kMessageCloseTag);
  if (!message) return;
  // The marker has to stand after at least one other character to count as success. In every other
  // case the message is still shown, but cells and marks stay as they are, so the operator can try
  // again with the same seats.
  size_t marker = message->find(kSuccessMarker);
  if (marker != std::string::npos && marker > 0) {
    // The values go in before the marks are cleared; ApplyPriceLevel works from m_sentCells and
    // does not need the list of marks.
    ApplyPriceLevel();
    ClearMarks();
  }
  MessageBox(message->c_str(), kMessageCaption, MB_ICONINFORMATION);
}

void CPriceLevelMapDlg::ApplyPriceLevel() {
  std::string style = kLevelStyleHead + m_sentColour + kLevelStyleTail;
  for (const auto& [row, column] : m_sentCells) {
    CGridCell cell = m_grid.GetCell(row, column);
    // A position for which the grid gives no cell object is skipped, and the other seats are still
    // written.
    if (!cell.m_lpDispatch) continue;
    std::string data = static_cast<LPCTSTR>(cell.GetData());
    size_t separator = data.find(kLevelDataSep);
    // The part of the cell's text up to and including the first character of the separator is
    // kept, and the new item replaces the rest. A text without a separator is replaced whole.
    std::string head = separator == std::string::npos ? std::string() : data.substr(0, separator + 1);
    BOOL done = FALSE;
    cell.InvokeHelper(70, DISPATCH_METHOD, VT_BOOL, &done, kTwoTexts, (head + m_sentItem).c_str(), "");
    cell.InvokeHelper(66, DISPATCH_METHOD, VT_BOOL, &done, kTwoTexts, kSeatAttrNames[9], m_sentCode.c_str());
    cell.InvokeHelper(10, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneText, style.c_str());
    Unmark(cell);
  }
  // One repaint after the loop serves all the changed cells.
  RedrawGridMargins(this, &m_grid);
}
