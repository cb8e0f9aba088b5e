/*
 * Adds categories, a summary and an Excel export to the seat map module. A category change is sent
 * for the marked seats, and the values sent are kept so that its reply can be drawn into the same
 * cells. A successful change then requests the summary, so one click can lead to two requests in a
 * row. The export also has two steps: the list is fetched from the server, then written to a
 * workbook through ODBC. Replies reach OnOwnReply, which tells them apart by the action in the
 * path.
 */
#include "SessionSeatMapDlg.h"

#include <cstring>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "MSXMLDoc.h"
#include "MainView.h"
#include "MapProtocol.h"
#include "SeatLayoutDlg.h"
#include "ShellMessages.h"
#include "VenueTexts.h"
#include "afxdb.h"
#include "odbcinst.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CSessionSeatMapDlg, CSeatMapModule)

BEGIN_MESSAGE_MAP(CSessionSeatMapDlg, CSeatMapModule)
  ON_BN_CLICKED(IDC_MAP_ASSIGN, OnAssignButton)
  ON_BN_CLICKED(IDC_MAP_RESET, OnResetButton)
  ON_BN_CLICKED(IDC_MAP_EXPORT, OnExportButton)
END_MESSAGE_MAP()

namespace {

constexpr DWORD kButton = WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;

// The buttons above the map; the category box and its commands on the second row, right of the
// session's title.
const winlayer::DialogTemplate kTemplate{
    kSessionSeatMapTemplate, 0, 0, 640, 400, WS_CHILD | WS_BORDER | WS_CLIPCHILDREN | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_MAP_ANCHOR, kMapAnchorCaption, 4, 4, 34, 11, WS_VISIBLE | SS_LEFT},
        {"Button", IDC_MAP_PICK_AREA, kMapPickAreaCaption, 40, 2, 40, 13, kButton},
        {"Button", IDC_MAP_RELOAD, kMapReloadCaption, 82, 2, 28, 13, kButton},
        {"Button", IDC_MAP_ZOOM_IN, kMapZoomInCaption, 112, 2, 28, 13, kButton},
        {"ComboBox", IDC_MAP_CHOICE, "", 240, 16, 70, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Button", IDC_MAP_ASSIGN, kAssignCategoryCaption, 314, 16, 44, 13, kButton},
        {"Button", IDC_MAP_RESET, kResetCategoryCaption, 360, 16, 44, 13, kButton},
        {"Button", IDC_MAP_EXPORT, kExportCaptionButton, 406, 16, 50, 13, kButton},
        {winlayer::kOleControlHostClass, IDC_MAP_GRID, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 106, 32, 520, 360,
         WS_VISIBLE | WS_TABSTOP},
    }};
// A static object registers the template during start-up, before a window can be created from its
// id.
winlayer::ResourceRegistration g_template(kTemplate);

const BYTE kTwoTexts[] = VTS_BSTR VTS_BSTR;
const BYTE kOneText[] = VTS_BSTR;

// The value of a connection text's braced piece: a closing brace is doubled.
std::string Braced(const std::string& value) {
  // An ODBC connection text ends a braced value at a single closing brace, so a}b becomes a}}b.
  std::string out;
  for (char c : value) out += c == '}' ? std::string("}}") : std::string(1, c);
  return out;
}

std::string Bracketed(const std::string& name) { return "[" + name + "]"; }

// Whether a reply is an export list (an error page is not), whatever it holds.
bool IsExportList(const std::string& body) {
  CMSXMLDoc doc;
  std::string name;
  // Text that is not XML fails at the load, and XML of another kind fails at the missing node.
  return doc.LoadXML(body) && doc.GetNodeName(kExportNodesPath, &name);
}

}  // namespace

CSessionSeatMapDlg::CSessionSeatMapDlg() : CSeatMapModule(kSessionSeatMapTemplate) {}

const char* CSessionSeatMapDlg::LoadPath() const { return kSeatMapLoadPath; }
const char* CSessionSeatMapDlg::LoadAction() const { return kSeatMapLoadAction; }

void CSessionSeatMapDlg::OnAreaPicked() {
  // Only an area whose field 2 is the on flag has a map to load; for others the operator is told
  // and the tab is closed.
  if (m_area.field[2] == kFlagOn) {
    Reload();
    return;
  }
  // The message first: the tab, and this window with it, goes only once the operator has read it.
  MessageBox(kMsgAreaWithoutSeats, kMessageCaption, MB_ICONINFORMATION);
  auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, AfxGetMainWnd());
  CView* active = frame ? frame->GetActiveView() : nullptr;
  // Posted, not sent, so this handler has returned before the tab and this window are taken down.
  // The window handle tells the view which module asked.
  if (auto* view = active ? DYNAMIC_DOWNCAST(CMainView, active) : nullptr)
    view->PostMessage(WM_CLOSE_MODULE_TAB, CLOSE_CURRENT_TAB, reinterpret_cast<LPARAM>(m_hWnd));
}

void CSessionSeatMapDlg::FillLegend(LegendPainting& layout) const {
  // The layout keeps a pointer to these headers after the call, so they are static. The columns
  // are copied, and both arrays must keep four entries to match.
  static const char* const kHeaders[4] = {kLegendNameHeader, kCategoryValueHeader, kLegendCountHeader, kCategoryAmountHeader};
  static const int kColumns[4][2] = {{15, 50}, {49, 95}, {94, 125}, {124, 180}};
  layout.headers = kHeaders;
  std::memcpy(layout.columns, kColumns, sizeof kColumns);
  layout.summaryTable = true;
}

// ---------------------------------------------------------------------------------------------
void CSessionSeatMapDlg::AssignCategory() {
  if (RequestOut()) return;
  if (m_marked.empty()) {
    MessageBox(kMsgNoMarkedSeat, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // Qualified because this class's own ChoiceText for a record hides the base overload without
  // arguments.
  std::string text = CSeatMapModule::ChoiceText();
  // The blank item means taking the category away, which is confirmed first.
  if (text.empty()) {
    if (MessageBox(kMsgConfirmClearCategory, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
    SendCategory(kCategoryClearPiece, "", "");
    return;
  }
  const LegendRecord* record = RecordOfChoice(text);
  // The box shows a composed text, while the server expects the record's code. Without a matching
  // record the text itself serves as both code and key.
  std::string code = record ? record->field[0] : text;
  SendCategory(kKeyCategory + FormEncode(code), code, record ? record->field[1] : text);
}

void CSessionSeatMapDlg::ResetCategory() {
  if (RequestOut()) return;
  if (m_marked.empty()) {
    MessageBox(kMsgNoMarkedSeat, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  if (MessageBox(kMsgConfirmClearCategory, kMessageCaption, MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  SendCategory(kCategoryClearPiece, "", "");
}

void CSessionSeatMapDlg::SendCategory(const std::string& piece, const std::string& code, const std::string& key) {
  // Kept for ApplyCategory, because the box and the marks may have changed by the time the reply
  // comes. The cell list is emptied first since SeatListPiece only appends to it.
  m_sentCode = code;
  m_sentKey = key;
  m_sentCells.clear();
  std::string body = piece + kKeySessionRef + FormEncode(m_session.field[0]) + SeatListPiece(&m_sentCells);
  Send(kCategoryAssignPath, kTagAssignCategory, body);
}

void CSessionSeatMapDlg::RequestSummaryList() {
  Send(kSummaryPath, kTagSummary, kKeySessionRef + FormEncode(m_session.field[0]) + kKeyArea + FormEncode(m_area.field[1]));
}

void CSessionSeatMapDlg::RequestExportList() {
  if (RequestOut()) return;
  Send(kExportListPath, kTagExportList,
       kKeySessionRef + FormEncode(m_session.field[0]) + kKeyArea + FormEncode(m_area.field[1]));
}

void CSessionSeatMapDlg::OnOwnReply(const std::string& path, const std::string& body) {
  if (path.find(kCategoryAssignAction) != std::string::npos) {
    std::optional<std::string> message = CutBetween(body, kMessageOpenTag, kMessageCloseTag);
    // A reply without a message element changes nothing and shows nothing.
    if (!message) return;
    size_t marker = message->find(kSuccessMarker);
    // The marker counts as success only with some text before it; at position 0 it does not.
    if (marker != std::string::npos && marker > 0) {
      ApplyCategory(CutBetween(body, kValueOpenTag, kValueCloseTag).value_or(std::string()));
      // Sent while the first reply is still being handled: RequestOut is true again, so OnReply
      // leaves the window disabled until the summary is in.
      RequestSummaryList();
      ClearMarks();
    }
    MessageBox(message->c_str(), kMessageCaption, MB_ICONINFORMATION);
  } else if (path.find(kSummaryAction) != std::string::npos) {
    m_reply.ParseTableC(body);
  } else if (path.find(kExportListAction) != std::string::npos) {
    m_reply.ParseTableD(body);
    char folder[MAX_PATH] = {};
    DWORD length = ::GetCurrentDirectoryA(sizeof folder, folder);
    // The call returns 0 on failure and the needed size when the buffer is too small, so both ends
    // are tested before the length is used.
    if (length == 0 || length >= sizeof folder) {
      MessageBox(kMsgFolderTooLong, kExportCaption, MB_ICONWARNING | MB_TOPMOST);
      return;
    }
    // The rows are written from m_reply, which is why the list is parsed first; the body is passed
    // only for the checks.
    ExportToExcel(body, std::string(folder, length) + ExportWorkbook, ExportSheet);
  }
}

void CSessionSeatMapDlg::ApplyCategory(std::string value) {
  // The category the request named, not what the box shows now.
  const std::string code = m_sentCode;
  size_t null = value.rfind(kNullText);
  // A cleared category has no value to show, and the null text anywhere after the first character
  // is treated as none too. The style is then just its head and tail.
  if (code.empty() || (null != std::string::npos && null > 0)) value.clear();
  std::string style = kCategoryStyleHead + value + kCategoryStyleTail;
  for (const auto& [row, column] : m_sentCells) {
    CGridCell cell = m_grid.GetCell(row, column);
    // A cell the grid does not return is passed over, and the others are still updated.
    if (!cell.m_lpDispatch) continue;
    BOOL done = FALSE;
    cell.InvokeHelper(66, DISPATCH_METHOD, VT_BOOL, &done, kTwoTexts, kCategoryAttr, code.c_str());
    // The legend counts a seat by this attribute: it follows the category too.
    cell.InvokeHelper(66, DISPATCH_METHOD, VT_BOOL, &done, kTwoTexts, kSeatAttrPriceArea, m_sentKey.c_str());
    cell.InvokeHelper(10, DISPATCH_PROPERTYPUT, VT_EMPTY, nullptr, kOneText, style.c_str());
    Unmark(cell);
  }
  RedrawGridMargins(this, &m_grid);
}

// ---------------------------------------------------------------------------------------------
std::string CSessionSeatMapDlg::FindExcelDriver() {
  char list[kDriverListSize];
  WORD written = 0;
  // The driver names come one after another, each ended by a zero, with an empty name at the end.
  if (!SQLGetInstalledDrivers(list, sizeof list, &written)) return {};
  // Names are read no further than the buffer; a list that did not fit may end in a cut name,
  // which is not taken.
  const size_t end = std::min<size_t>(written, sizeof list - 1);
  const bool cut = written >= sizeof list - 1;
  for (size_t at = 0; at < end;) {
    size_t length = strnlen(list + at, end - at);
    // An empty name is the end of the list. In a cut list, a name that reaches the end of the
    // buffer is incomplete and ends the search too.
    if (length == 0 || (cut && at + length >= end)) break;
    std::string name(list + at, length);
    if (name.find(kExcelDriverName) != std::string::npos) return name;
    // One more than the length steps over the zero: a name of 5 characters at 0 puts the next one
    // at 6.
    at += length + 1;
  }
  return {};
}

std::string CSessionSeatMapDlg::SqlLiteral(const std::string& value) {
  std::string literal = "'";
  // A quote inside the value is doubled so that it does not end the literal: it's becomes 'it''s'.
  for (char c : value) literal += c == '\'' ? std::string("''") : std::string(1, c);
  return literal + "'";
}

std::string CSessionSeatMapDlg::ConnectText(const std::string& driver, const std::string& path) {
  std::string d = Braced(driver), p = Braced(path);
  // The path goes into the format twice, so its length counts twice. The placeholders are counted
  // as well, which leaves the buffer slightly larger than needed.
  std::vector<char> text(sizeof kExportConnectFormat + d.size() + 2 * p.size() + 1);
  std::snprintf(text.data(), text.size(), kExportConnectFormat, d.c_str(), p.c_str(), p.c_str());
  return text.data();
}

void CSessionSeatMapDlg::ExportToExcel(std::string body, std::string path, std::string sheet) {
  if (body.empty()) {
    MessageBox(kMsgExportEmpty, kExportCaption, MB_ICONWARNING | MB_TOPMOST);
    return;
  }
  // An error page is no list: nothing is written and no earlier list goes out as this one.
  if (!IsExportList(body)) {
    MessageBox(kMsgExportNotAList, kExportCaption, MB_ICONWARNING | MB_TOPMOST);
    return;
  }
  // The workbook there stays until the new one replaces it.
  std::string driver = FindExcelDriver();
  if (driver.empty()) {
    MessageBox(kMsgNoExcelDriver, kExportCaption, MB_ICONERROR | MB_TOPMOST);
    return;
  }
  // Two lists are built from the same columns: for A and B, "[A] TEXT, [B] TEXT" creates the table
  // and "[A], [B]" names the targets of the insert.
  std::string columns, names;
  for (const char* column : kExportColumns) {
    columns += (columns.empty() ? "" : ", ") + Bracketed(column) + " TEXT";
    names += (names.empty() ? "" : ", ") + Bracketed(column);
  }
  const std::string insert = "INSERT INTO " + Bracketed(sheet) + " (" + names + ") VALUES (";
  CDatabase db;
  bool done = false;
  try {
    // noOdbcDialog keeps the driver from asking for connection details.
    if (db.OpenEx(ConnectText(driver, path).c_str(), CDatabase::noOdbcDialog)) {
      // All rows or none: a failure leaves the workbook that was there.
      db.BeginTrans();
      db.ExecuteSQL(("CREATE TABLE " + Bracketed(sheet) + " (" + columns + ")").c_str());
      for (const ExportRecord& record : m_reply.exportList) {
        std::string values;
        // The values have no names of their own, so the fields of a record must stand in the order
        // and number of kExportColumns.
        for (const std::string& field : record.field) values += (values.empty() ? "" : ", ") + SqlLiteral(field);
        db.ExecuteSQL((insert + values + ")").c_str());
      }
      db.CommitTrans();
      // The driver writes the workbook beside its place here and puts it there when complete.
      db.Close();
      // Set only after Close has returned, so an error while the workbook is being completed does
      // not end in the success message.
      done = true;
    }
  } catch (CDBException* e) {
    // The rollback has to come before the close. Closing can throw as well; that second exception
    // is caught here so that the first one is still reported and freed.
    if (db.IsOpen()) {
      db.Rollback();
      try {
        db.Close();
      } catch (CDBException* again) {
        again->Delete();
      }
    }
    e->ReportError(MB_ICONERROR);
    e->Delete();
  }
  // Closing a CDatabase that is already closed does nothing, so all paths may pass here.
  db.Close();
  if (!done) return;
  std::vector<char> text(sizeof kMsgExportDone + path.size());
  std::snprintf(text.data(), text.size(), kMsgExportDone, path.c_str());
  MessageBox(text.data(), kExportCaption, MB_ICONINFORMATION | MB_TOPMOST);
}
