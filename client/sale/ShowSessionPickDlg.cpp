/*
 * Lets the operator search show sessions page by page and hands back the chosen one through
 * m_picked. Opening restores the last criteria from the ini file and sends a first request;
 * replies come back as WM_REQUEST_DONE to OnReply, which fills m_catalog and then the controls
 * from it. The choice boxes show names, and RunSearch turns them back into codes through the same
 * catalog tables, so boxes and tables must change together. List rows point into
 * m_catalog.sessions, so the rows must be rebuilt when that list changes. m_mode picks the server
 * paths and the ini section and has to be set before the window opens.
 */
#include "ShowSessionPickDlg.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "LocalSettings.h"
#include "QuintaraApp.h"
#include "SaleProtocol.h"
#include "SaleTexts.h"
#include "ServerProtocol.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kSearchButton = 3;
constexpr int kResetButton = 1020;
// A year of 365 days after now: the end date of a first search.
constexpr __time64_t kDefaultSpanSeconds = 31536000;
// The result list: column widths and the session field each shows (-1: none).
constexpr int kColumnWidths[9] = {70, 150, 210, 0, 150, 150, 0, 150, 150};
// Screen order differs from field order at the end: column 5 shows field 6, column 7 field 5 and
// column 8 field 7. Columns 3 and 6 have width 0; column 3 still gets its text, column 6 gets
// none.
constexpr int kColumnFields[9] = {0, 1, 2, 3, 4, 6, -1, 5, 7};
constexpr int kFirstColumnFormat = 0x400;

// The ids must agree with DoDataExchange and the message map. Both page buttons start disabled,
// because no page count is known until the first reply.
const winlayer::DialogTemplate kTemplate{
    kShowSessionPickTemplate, 0, 0, 560, 300, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "选择场次", "", 0,
    {
        {"Static", IDC_STATIC, "开始日期", 7, 10, 36, 10, WS_VISIBLE},
        {DATETIMEPICK_CLASSA, 1009, "", 45, 8, 70, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
        {"Static", IDC_STATIC, "结束日期", 125, 10, 36, 10, WS_VISIBLE},
        {DATETIMEPICK_CLASSA, 1013, "", 163, 8, 70, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER},
        {"Static", IDC_STATIC, "关键字", 245, 10, 30, 10, WS_VISIBLE},
        {"Edit", 1012, "", 277, 8, 130, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Button", kSearchButton, "查询", 420, 7, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", kResetButton, "重置", 478, 7, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Static", IDC_STATIC, "演出类型", 7, 30, 36, 10, WS_VISIBLE},
        {"ComboBox", 1010, "", 45, 28, 80, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "剧目", 135, 30, 26, 10, WS_VISIBLE},
        {"ComboBox", 1014, "", 163, 28, 90, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "场馆", 263, 30, 26, 10, WS_VISIBLE},
        {"ComboBox", 1015, "", 291, 28, 90, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "售票状态", 391, 30, 36, 10, WS_VISIBLE},
        {"ComboBox", 1011, "", 429, 28, 80, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {WC_LISTVIEWA, 1016, "", 7, 48, 546, 212,
         WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {"Static", 1019, "", 7, 272, 300, 10, WS_VISIBLE},
        {"Button", 1017, "上一页", 330, 268, 50, 15, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"Button", 1018, "下一页", 385, 268, 50, 15, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"Button", IDOK, "确定", 445, 268, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", IDCANCEL, "取消", 503, 268, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
// Must stay below kTemplate: statics of one source file are constructed in order of definition, so
// the template is complete when it is registered.
winlayer::ResourceRegistration g_template(kTemplate);

std::string Text(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// What a choice box shows: its selected entry's text.
std::string Shown(const CComboBox& box) {
  // GetCurSel gives -1 when nothing is selected, as after OnReset empties the two lower level
  // boxes; that reads as no choice.
  int selection = box.GetCurSel();
  if (selection < 0) return {};
  CString text;
  box.GetLBText(selection, text);
  return static_cast<LPCTSTR>(text);
}

// Empty when the control holds no valid date. RunSearch stores this text in the ini file and
// ParseStoredDate reads it back, so kPickDateFormat and kPickDateScanFormat have to match.
std::string DateText(const CDateTimeCtrl& picker) {
  CTime time;
  if (picker.GetTime(time) != GDT_VALID) return {};
  return static_cast<LPCTSTR>(time.Format(kPickDateFormat));
}

std::string ReadSetting(const CString& path, const CString& section, const char* key) {
  if (path.IsEmpty()) return {};
  // A missing file, section or key reads as empty through the "" default, so callers can't tell it
  // from a stored empty value. Text beyond 4095 characters is cut.
  std::vector<char> value(4096);
  ::GetPrivateProfileStringA(section, key, "", value.data(), static_cast<DWORD>(value.size()), path);
  return value.data();
}

// An empty value is written as an empty entry. A null pointer would delete the key instead, but
// c_str() is never null.
void WriteSetting(const CString& path, const CString& section, const char* key, const std::string& value) {
  if (!path.IsEmpty()) ::WritePrivateProfileStringA(section, key, value.c_str(), path);
}

// The text between open and close, both included; empty when either is missing.
std::string Block(const std::string& text, const char* open, const char* close) {
  // The search for close starts at open, so an earlier close is ignored. With open "<x>" and close
  // "</x>", "ab<x>cd</x>" gives from 2 and to 7, and 7 + 4 - 2 = 9 characters are taken:
  // "<x>cd</x>".
  size_t from = text.find(open);
  if (from == std::string::npos) return {};
  size_t to = text.find(close, from);
  if (to == std::string::npos) return {};
  return text.substr(from, to + std::char_traits<char>::length(close) - from);
}

// Formats twice, first to measure and then into a buffer with one byte more for the terminator.
// The arguments go through C varargs, so pass c_str() and plain numbers, not std::string objects,
// with types that match the format.
template <class... Args>
std::string Printf(const char* format, Args... args) {
  int size = std::snprintf(nullptr, 0, format, args...);
  if (size < 0) return {};
  std::vector<char> text(static_cast<size_t>(size) + 1);
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

}  // namespace

// Entry 0 is a blank that stands for no choice, so the pair at position i becomes entry i + 1:
// code "9" in {"7", "9"} selects entry 2. This needs a box without sorting. An unknown or empty
// code leaves the blank selected. SetCurSel sends no CBN_SELCHANGE, so filling a box doesn't start
// a level request.
void FillChoiceBox(CComboBox& box, const PairList& list, const std::string& code) {
  box.ResetContent();
  box.AddString("");
  box.SetCurSel(0);
  int index = 1;
  for (const CodePair& pair : list) {
    box.AddString(pair.second.c_str());
    if (!code.empty() && pair.first == code) box.SetCurSel(index);
    ++index;
  }
}

BEGIN_MESSAGE_MAP(CShowSessionPickDlg, CDialog)
  ON_BN_CLICKED(kSearchButton, OnSearch)
  ON_BN_CLICKED(kResetButton, OnReset)
  ON_BN_CLICKED(1017, OnPrevPage)
  ON_BN_CLICKED(1018, OnNextPage)
  ON_CBN_SELCHANGE(1010, OnLevel1Changed)
  ON_CBN_SELCHANGE(1014, OnLevel2Changed)
  ON_NOTIFY(NM_DBLCLK, 1016, OnResultsDblClk)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CShowSessionPickDlg::CShowSessionPickDlg() : CDialog(kShowSessionPickTemplate, nullptr) {
  // The template uses list view and date picker classes, which must be registered before the
  // dialog window is created.
  EnsureCommonControls();
  m_client.Start();
  m_levelClient.Start();
}

CShowSessionPickDlg::~CShowSessionPickDlg() {
  m_client.Stop();
  m_levelClient.Stop();
  // OnCtlColor deletes the previous brush each time it runs, so the last one is left for here.
  if (m_brush) ::DeleteObject(m_brush);
}

void CShowSessionPickDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1012, m_keyword);
  DDX_Control(pDX, 1019, m_status);
  DDX_Control(pDX, 1016, m_results);
  DDX_Control(pDX, 1017, m_prevPage);
  DDX_Control(pDX, 1018, m_nextPage);
  DDX_Control(pDX, 1009, m_dateFrom);
  DDX_Control(pDX, 1013, m_dateTo);
  DDX_Control(pDX, 1010, m_level1);
  DDX_Control(pDX, 1014, m_level2);
  DDX_Control(pDX, 1011, m_kind);
  DDX_Control(pDX, 1015, m_level3);
}

std::string CShowSessionPickDlg::ServerUrl() const { return theApp.m_serverAddress.m_url; }
std::string CShowSessionPickDlg::Cookie() const { return kSessionCookiePrefix + theApp.m_profile.m_sessionCookie; }

// Missing means that three numbers could not be read, OutOfRange that they make no usable date.
// *time is written only for Valid, so a default the caller put there survives the other results.
CShowSessionPickDlg::StoredDate CShowSessionPickDlg::ParseStoredDate(const std::string& text, CTime* time) {
  int year = 0, month = 0, day = 0;
  // The scan format's field widths keep every number within an int.
  if (std::sscanf(text.c_str(), kPickDateScanFormat, &year, &month, &day) != 3) return StoredDate::Missing;
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31) return StoredDate::OutOfRange;
  CTime value(year, month, day, 1, 1, 1);
  SYSTEMTIME shown{};
  // A second gate after the plain ranges: -1 is the runtime's mark for a time it can't represent,
  // and the date must also convert to a SYSTEMTIME.
  if (value.GetTime() == -1 || !value.GetAsSystemTime(shown)) return StoredDate::OutOfRange;
  if (time) *time = value;
  return StoredDate::Valid;
}

BOOL CShowSessionPickDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches the control members; they can't be used
  // before it.
  CDialog::OnInitDialog();
  // Each of the two uses has its own section, so their remembered criteria don't overwrite each
  // other.
  m_section = m_mode == 1 ? kPickSectionAssign : kPickSectionSale;
  m_page = 0;
  for (int c = 0; c < 9; ++c) {
    int format = c == 0 ? kFirstColumnFormat : c == 2 ? LVCFMT_CENTER : LVCFMT_LEFT;
    m_results.InsertColumn(c, kPickColumnHeaders[c], format, kColumnWidths[c]);
  }
  m_results.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  LoadCriteria();

  std::string body = Printf(kPickInitFormats[0], FormEncode(DateText(m_dateFrom)).c_str(),
                            FormEncode(DateText(m_dateTo)).c_str());
  const std::string keyword = ReadSetting(m_iniPath, m_section, kPickKeyKeyword);
  // The order is level 1, level 2, kind, level 3, keyword and must follow kPickInitFormats: value
  // i goes behind format i + 1, as format 0 holds the two dates.
  const std::string* values[5] = {&m_remembered[0], &m_remembered[1], &m_remembered[2], &m_remembered[3], &keyword};
  for (int i = 0; i < 5; ++i) body += kPickInitFormats[i + 1] + FormEncode(*values[i]);
  m_keyword.SetWindowText(keyword.c_str());
  m_client.Request(ServerUrl() + (m_mode == 1 ? kPickInitPathAssign : kPickInitPathSale), Cookie(), body, m_hWnd,
                   kTagPickInit);
  return TRUE;
}

void CShowSessionPickDlg::LoadCriteria() {
  m_iniPath = LocalSettingsIniPath().c_str();
  CTime now = CTime::GetCurrentTime();
  struct Remembered {
    const char* key;
    CDateTimeCtrl* picker;
    CTime fallback;
  } dates[2] = {{kPickKeyDateFrom, &m_dateFrom, now}, {kPickKeyDateTo, &m_dateTo, now + CTimeSpan(kDefaultSpanSeconds)}};
  // Each picker starts from its fallback, today or today plus 365 days, and a readable stored date
  // replaces it.
  for (const Remembered& d : dates) {
    std::string text = ReadSetting(m_iniPath, m_section, d.key);
    CTime value = d.fallback;
    // A date that does not read counts as missing; one out of range is told, then the default.
    if (!text.empty() && ParseStoredDate(text, &value) == StoredDate::OutOfRange) {
      value = d.fallback;
      MessageBox(kMsgStoredDateInvalid, kMessageCaption, MB_ICONWARNING);
    }
    d.picker->SetTime(value);
  }
  // Positions in m_remembered are fixed by this order: 0 level 1, 1 level 2, 2 kind, 3 level 3.
  // The codes wait there because the boxes have no entries to select until the first reply.
  const char* keys[4] = {kPickKeyLevel1, kPickKeyLevel2, kPickKeyKind, kPickKeyLevel3};
  for (int i = 0; i < 4; ++i) m_remembered[i] = ReadSetting(m_iniPath, m_section, keys[i]);
}

// m_page counts from 0 and the page count from 1. With a count of 3, m_page 2 turns next off (3 <
// 3 fails) and leaves previous on. Text that is no number counts as 0 pages.
void CShowSessionPickDlg::UpdatePageButtons(const std::string& pageCount) {
  int count = std::atoi(pageCount.c_str());
  // While a search is out the page is about to change: no page move until its reply.
  m_nextPage.EnableWindow(!m_searching && m_page + 1 < count);
  m_prevPage.EnableWindow(!m_searching && m_page + 1 > 1);
}

void CShowSessionPickDlg::EnableSearchControls(bool enable) {
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(enable);
  if (CWnd* search = GetDlgItem(kSearchButton)) search->EnableWindow(enable);
}

// New criteria start at the first page; the page buttons call RunSearch directly to keep their
// m_page.
void CShowSessionPickDlg::OnSearch() {
  m_page = 0;
  RunSearch();
}

void CShowSessionPickDlg::OnPrevPage() {
  UpdatePageButtons(m_catalog.header1);
  if (m_searching || m_page < 1) return;
  m_page -= 1;
  RunSearch();
}

void CShowSessionPickDlg::OnNextPage() {
  UpdatePageButtons(m_catalog.header1);
  // Checked again here because m_page must not pass the last page: with a count of 1, m_page 0
  // gives 1 >= 1 and nothing is sent.
  if (m_searching || m_page + 1 >= std::atoi(m_catalog.header1.c_str())) return;
  m_page += 1;
  RunSearch();
}

// Reads the controls afresh on every call, so a page move also takes up criteria edited since the
// last search.
void CShowSessionPickDlg::RunSearch() {
  const std::string from = DateText(m_dateFrom);
  const std::string to = DateText(m_dateTo);
  // Each box has its own table: level 1 table0, kind table1, level 3 table2, level 2 table3. A
  // name looked up in another table would give a wrong code.
  const std::string level3 = LookupCatalogTable2(m_catalog, Shown(m_level3));
  const std::string kind = FindCodeByName(m_catalog.table1, Shown(m_kind));
  const std::string level1 = LookupCatalogTable0(m_catalog, Shown(m_level1));
  const std::string level2 = LookupCatalogTable3(m_catalog, Shown(m_level2));
  const std::string keyword = Text(m_keyword);

  const std::pair<const char*, const std::string*> remembered[7] = {
      {kPickKeyDateFrom, &from}, {kPickKeyDateTo, &to}, {kPickKeyLevel1, &level1}, {kPickKeyLevel2, &level2},
      {kPickKeyKind, &kind},     {kPickKeyLevel3, &level3}, {kPickKeyKeyword, &keyword}};
  // Saved before the request goes out, so the criteria are remembered even if the search fails.
  // The choices are stored as codes, which is what FillChoiceBox compares.
  for (const auto& [key, value] : remembered) WriteSetting(m_iniPath, m_section, key, *value);

  // The argument order is that of kPickSearchFormat and differs from the list above. The server's
  // pages start at 1, so m_page 0 is sent as 1.
  std::string body = Printf(kPickSearchFormat, FormEncode(from).c_str(), FormEncode(to).c_str(), FormEncode(level3).c_str(),
                            FormEncode(kind).c_str(), FormEncode(keyword).c_str(), FormEncode(level1).c_str(),
                            FormEncode(level2).c_str(), m_page + 1);
  // Set before UpdatePageButtons, which reads it to hold both page buttons off until the reply.
  m_searching = true;
  EnableSearchControls(false);
  UpdatePageButtons(m_catalog.header1);
  m_status.SetWindowText(kMsgSearching);
  m_client.Request(ServerUrl() + (m_mode == 1 ? kPickPathAssign : kPickPathSale), Cookie(), body, m_hWnd, kTagQuery);
}

// Uses m_levelClient so that a level request doesn't replace a search still out on m_client. Level
// 2 and level 3 requests share that client, so the later of them makes the earlier one's reply
// stale.
void CShowSessionPickDlg::OnLevel1Changed() {
  std::string code = LookupCatalogTable0(m_catalog, Shown(m_level1));
  m_levelClient.Request(ServerUrl() + (m_mode == 1 ? kPickLevel2PathAssign : kPickLevel2PathSale), Cookie(),
                        kLevelBodyKey + FormEncode(code), m_hWnd, kTagLevel2);
}

void CShowSessionPickDlg::OnLevel2Changed() {
  std::string code = LookupCatalogTable3(m_catalog, Shown(m_level2));
  m_levelClient.Request(ServerUrl() + (m_mode == 1 ? kPickLevel3PathAssign : kPickLevel3PathSale), Cookie(),
                        kLevelBodyKey + FormEncode(code), m_hWnd, kTagLevel3);
}

void CShowSessionPickDlg::FillResults() {
  m_results.DeleteAllItems();
  int row = 0;
  for (CShowSession& session : m_catalog.sessions) {
    m_results.InsertItem(row, session.field[0].c_str());
    for (int c = 1; c < 9; ++c)
      if (kColumnFields[c] >= 0) m_results.SetItemText(row, c, session.field[kColumnFields[c]].c_str());
    // The row keeps the address of the catalog's own session, not a copy. It holds only while that
    // element stays in m_catalog.sessions.
    m_results.SetItemData(row, reinterpret_cast<DWORD_PTR>(&session));
    ++row;
  }
}

void CShowSessionPickDlg::ShowPageStatus() {
  m_status.SetWindowText(Printf(kPageStatusFormat, m_page + 1, m_catalog.header1.c_str(), m_catalog.header2.c_str()).c_str());
}

LRESULT CShowSessionPickDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message hands over ownership of the task, which is freed on every return path; tag and
  // body are references into it and end with it.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task || task->m_status != kStatusOk) return 0;
  const std::string& tag = task->m_tag;
  const std::string& body = task->m_request.m_response;
  // A reply of a request that a newer one of its client replaced is not looked at.
  bool levels = tag == kTagLevel2 || tag == kTagLevel3;
  // The tag tells which client sent the request, and each client judges only its own.
  if (!(levels ? m_levelClient : m_client).IsLatest(task.get())) return 0;

  if (tag == kTagPickInit) {
    // Destroys the sessions the old rows point to, so FillResults must follow before a row can be
    // picked.
    m_catalog = CSessionCatalog();
    LoadSessionCatalog(m_catalog, body);
    FillResults();
    FillChoiceBox(m_level1, m_catalog.table0, m_remembered[0]);
    // The level 2 and level 3 lists are cut from the same body by their marks; without a mark the
    // loader gets empty text.
    LoadCodeTable(m_catalog.table3, Block(body, kLevel2ListOpen, kLevel2ListClose));
    FillChoiceBox(m_level2, m_catalog.table3, m_remembered[1]);
    LoadCodeTableB(m_catalog.table2, Block(body, kLevel3ListOpen, kLevel3ListClose));
    FillChoiceBox(m_level3, m_catalog.table2, m_remembered[3]);
    FillChoiceBox(m_kind, m_catalog.table1, m_remembered[2]);
    if (body.empty()) m_status.SetWindowText(kStatusSearchFailed);
    else ShowPageStatus();
    UpdatePageButtons(m_catalog.header1);
  } else if (tag == kTagLevel2) {
    // Entries of the former parent must not mix with the new ones. No code is passed to
    // FillChoiceBox, so the box returns to the blank, as the old choice belonged to the old list.
    m_catalog.table3.clear();
    LoadCodeTable(m_catalog.table3, body);
    FillChoiceBox(m_level2, m_catalog.table3);
  } else if (tag == kTagLevel3) {
    m_catalog.table2.clear();
    LoadCodeTableB(m_catalog.table2, body);
    FillChoiceBox(m_level3, m_catalog.table2);
  } else if (tag == kTagQuery) {
    // Cleared first, since UpdatePageButtons would otherwise keep the page buttons off.
    m_searching = false;
    // From here until DeleteAllItems the rows hold dead pointers, so no step between may read a
    // row or run a message loop.
    m_catalog.sessions.clear();
    EnableSearchControls(true);
    m_status.SetWindowText("");
    m_results.DeleteAllItems();
    // An empty body is an exchange that failed (or a reply that is none): the search failed,
    // which is not the same as finding nothing.
    if (!body.empty() && LoadSessionList(m_catalog, body)) {
      FillResults();
      ShowPageStatus();
      UpdatePageButtons(m_catalog.header1);
      // The message box runs its own message loop, so rows, status and buttons are brought up to
      // date before it opens.
      if (m_catalog.sessions.empty()) MessageBox(kMsgNoSessions, kMessageCaption, MB_ICONINFORMATION);
    } else {
      m_status.SetWindowText(kStatusSearchFailed);
      m_page = 0;
      // OnPrevPage and OnNextPage read the count from header1, so the count of the previous result
      // must not remain there.
      m_catalog.header1 = kFlagOff;
      UpdatePageButtons(kFlagOff);
      MessageBox(kMsgSearchFailed, kMessageCaption, MB_ICONWARNING);
    }
  }
  return 0;
}

void CShowSessionPickDlg::OnPick() {
  POSITION pos = m_results.GetFirstSelectedItemPosition();
  if (!pos) return;
  int index = m_results.GetNextSelectedItem(pos);
  // m_picked points into this dialog's m_catalog, so the caller has to use or copy it before the
  // dialog object is destroyed. Without a selection the window stays open.
  m_picked = reinterpret_cast<CShowSession*>(m_results.GetItemData(index));
  if (!m_picked) return;
  EndDialog(IDOK);
}

void CShowSessionPickDlg::OnResultsDblClk(NMHDR*, LRESULT* pResult) {
  OnPick();
  *pResult = 0;
}

// Changes the controls and the page alone: nothing is requested or saved until the next search.
// Levels 2 and 3 are emptied because their entries depend on the level above, and an empty box
// reads as no choice.
void CShowSessionPickDlg::OnReset() {
  CTime now = CTime::GetCurrentTime();
  m_dateFrom.SetTime(now);
  m_dateTo.SetTime(now + CTimeSpan(kDefaultSpanSeconds));
  m_level2.ResetContent();
  m_level3.ResetContent();
  m_level1.SetCurSel(0);
  m_kind.SetCurSel(0);
  m_keyword.SetWindowText("");
  m_results.DeleteAllItems();
  m_page = 0;
}

HBRUSH CShowSessionPickDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Windows doesn't free a brush returned for WM_CTLCOLOR, so the former one is deleted before a
  // new one is made; otherwise each repaint would leak a GDI object.
  if (m_brush) ::DeleteObject(m_brush);
  // The keyword box paints its text on opaque white, while the other controls draw theirs
  // transparently over the white brush.
  if (pWnd && pWnd->m_hWnd == m_keyword.m_hWnd) pDC->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
  else pDC->SetBkMode(TRANSPARENT);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
