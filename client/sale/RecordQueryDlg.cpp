/*
 * Runs the record search: it builds a query text from the visible page, sends it, shows one page
 * of results and hands back the record picked. On opening, a first load brings the choice lists
 * together with the records, and ApplyFirstReply fills both search pages from it. Later searches
 * go through RunQuery and replace just the results. Both kinds share one request client, so a
 * search started during the first load waits for its reply. m_query is kept in step with the
 * request and is read back to restore the controls when the dialog opens with a stored search.
 */
#include "RecordQueryDlg.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "AssignProtocol.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "SaleTexts.h"
#include "ServerProtocol.h"
#include "ShowSessionPickDlg.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CRecordQueryDlg, CDialog)

namespace {

// 30 days before now: where a first search starts.
constexpr __time64_t kFirstSearchSpanSeconds = 2592000;
constexpr int kColumnWidths[6] = {130, 150, 60, 100, 80, 140};
// Column c shows record.field[kColumnFields[c]], so column 2 shows field 4. Fields 1 and 3 have no
// column.
constexpr int kColumnFields[6] = {0, 2, 4, 5, 6, 7};

const winlayer::DialogTemplate kTemplate{
    kRecordQueryTemplate, 0, 0, 440, 290, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, kRecordQueryCaption, "", 0,
    {
        {WC_TABCONTROLA, 1044, "", 7, 7, 426, 112, WS_VISIBLE | WS_TABSTOP},
        {WC_LISTVIEWA, 1053, "", 7, 124, 426, 134,
         WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {"Static", 1019, "", 7, 268, 170, 10, WS_VISIBLE},
        {"Button", 1017, "上一页", 180, 265, 46, 15, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"Button", 1018, "下一页", 230, 265, 46, 15, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"Button", kQuerySearchButton, kQuerySearchCaption, 280, 265, 46, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", IDOK, kQueryPickCaption, 334, 265, 46, 15, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", IDCANCEL, "取消", 387, 265, 46, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

template <class... Args>
std::string Printf(const char* format, Args... args) {
  // The first pass writes nothing and returns the length, the second fills a buffer one byte
  // larger for the terminator. The number 12 under %d gives length 2 and a buffer of 3. Arguments
  // go through C varargs, so strings must be passed as c_str().
  int size = std::snprintf(nullptr, 0, format, args...);
  if (size < 0) return {};
  std::vector<char> text(static_cast<size_t>(size) + 1);
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

std::string Text(const CString& text) { return static_cast<LPCTSTR>(text); }

// The text between open and close (excluded); empty when either is missing.
std::string Between(const std::string& text, const char* open, const char* close) {
  size_t from = text.find(open);
  if (from == std::string::npos) return {};
  from += std::strlen(open);
  // The search for close starts behind open, so an equal mark earlier in the text is not taken. In
  // "xx[1]" with brackets as marks, from is 3, to is 4 and the result is "1".
  size_t to = text.find(close, from);
  return to == std::string::npos ? std::string() : text.substr(from, to - from);
}

// The text from open through the end of close; empty when either is missing.
std::string Block(const std::string& text, const char* open, const char* close) {
  size_t from = text.find(open);
  if (from == std::string::npos) return {};
  size_t to = text.find(close, from);
  // The length counts close as well: in "xx[1]" from is 2 and to is 4, and 4 + 1 - 2 gives the
  // three characters "[1]".
  return to == std::string::npos ? std::string() : text.substr(from, to + std::strlen(close) - from);
}

// A box of a level: an empty entry and the names, the entry of code selected; without names
// the box and its caption are disabled.
void FillLevelBox(CComboBox& box, CWnd* caption, const CCascadeLists& level, const std::string& code) {
  box.ResetContent();
  // Without names the caption is disabled but keeps its former text.
  bool any = !level.list1.empty();
  box.EnableWindow(any);
  if (caption) caption->EnableWindow(any);
  if (!any) return;
  if (caption) caption->SetWindowText(level.caption.c_str());
  FillChoiceBox(box, level.list1, code);
}

}  // namespace

BEGIN_MESSAGE_MAP(CRecordQueryDlg, CDialog)
  ON_NOTIFY(TCN_SELCHANGE, 1044, OnTabChange)
  ON_BN_CLICKED(kQuerySearchButton, OnSearch)
  ON_BN_CLICKED(1017, OnPrevPage)
  ON_BN_CLICKED(1018, OnNextPage)
  ON_NOTIFY(NM_DBLCLK, 1053, OnListDblClick)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_DESTROY()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CRecordQueryDlg::CRecordQueryDlg(CWnd* pParent) : CDialog(kRecordQueryTemplate, pParent) {
  EnsureCommonControls();
  m_client.Start();
}

CRecordQueryDlg::~CRecordQueryDlg() {
  // The client is stopped before the pages are deleted. OnDestroy has already set both page
  // pointers to null when the window was destroyed, and deleting null does nothing.
  m_client.Stop();
  delete m_keywordPage;
  delete m_cascadePage;
}

void CRecordQueryDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1044, m_tabs);
  DDX_Control(pDX, 1053, m_results);
  DDX_Control(pDX, 1017, m_prevPage);
  DDX_Control(pDX, 1018, m_nextPage);
  DDX_Control(pDX, 1019, m_status);
}

std::string CRecordQueryDlg::ServerUrl() const { return theApp.m_serverAddress.m_url; }
std::string CRecordQueryDlg::Cookie() const { return kSessionCookiePrefix + theApp.m_profile.m_sessionCookie; }

bool CRecordQueryDlg::ParseDateTime(const std::string& text, CTime* time) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six numbers must be read; a date without a time is refused. The output is written at the
  // very end, so a refused text leaves the caller's value alone.
  if (std::sscanf(text.c_str(), kQueryDateScanFormat, &year, &month, &day, &hour, &minute, &second) != 6) return false;
  // Tested before CTime is built, because its constructor expects fields in range.
  if (year < 1900 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59 ||
      hour < 0 || minute < 0 || second < 0)
    return false;
  CTime value(year, month, day, hour, minute, second);
  SYSTEMTIME fields{};
  // Catches a date that passes the range test but that CTime cannot represent.
  if (value.GetTime() == -1 || !value.GetAsSystemTime(fields)) return false;
  *time = value;
  return true;
}

// Cuts the value out between its key and the key that follows it in the query, so callers must
// name neighbouring keys in query order. With "a=1&b=2&c=3", "&b=" and "&c=" the value runs from
// index 6 to 7 and is "2". A missing key gives an empty text, the same as an empty value.
std::string CRecordQueryDlg::StoredValue(const std::string& query, const char* key, const char* nextKey) {
  size_t from = query.find(key);
  if (from == std::string::npos) return {};
  from += std::strlen(key);
  size_t to = query.find(nextKey, from);
  if (to == std::string::npos) return {};
  // Decoded after the cut, so a separator the operator typed, still encoded in the query, does not
  // end the value early.
  return FormDecode(query.substr(from, to - from));
}

std::string CRecordQueryDlg::FirstPageOf(const std::string& query) {
  // Searched from the end, because the page number is the last value of the query and everything
  // behind its key is replaced: a stored page 12 becomes 1. A query without the key comes back
  // unchanged.
  size_t at = query.rfind(kQueryKeyPage);
  if (at == std::string::npos) return query;
  return query.substr(0, at + std::strlen(kQueryKeyPage)) + "1";
}

BOOL CRecordQueryDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_tabs.InsertItem(0, kQueryTabKeyword);
  m_tabs.InsertItem(1, kQueryTabCascade);
  m_tabs.SetCurSel(m_tab);

  // Both pages get the server before their windows exist, so no choice can change without an
  // address to ask. They are children of the tab control, which the base OnInitDialog has attached
  // by now.
  QueryServer server{ServerUrl(), theApp.m_profile.m_sessionCookie};
  m_keywordPage = new CQueryKeywordPage;
  m_keywordPage->m_server = server;
  m_keywordPage->Create(kKeywordPageTemplate, &m_tabs);
  m_cascadePage = new CQueryCascadePage;
  m_cascadePage->m_server = server;
  m_cascadePage->Create(kCascadePageTemplate, &m_tabs);
  RECT area = {};
  m_tabs.GetClientRect(&area);
  // Leaves room for the tab headings and the border: a client area of 400 by 200 gives a page from
  // (1, 23) to (397, 197).
  area.left += 1;
  area.top += 23;
  area.right -= 3;
  area.bottom -= 3;
  m_keywordPage->MoveWindow(&area);
  m_cascadePage->MoveWindow(&area);
  m_cascadePage->m_sessionKey = m_sessionKey.c_str();
  m_page = 0;
  ShowTab(m_tab);

  for (int c = 0; c < 6; ++c) m_results.InsertColumn(c, kResultColumnTitles[c], LVCFMT_LEFT, kColumnWidths[c]);
  m_results.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  // Moves the date alone; the start time picker keeps the value it was created with. A stored
  // search may overwrite both below.
  m_keywordPage->m_fromDate.SetTime(CTime::GetCurrentTime() - CTimeSpan(kFirstSearchSpanSeconds));

  if (!m_query.empty()) {
    // Just the times can be restored now. Values that depend on choice lists wait for
    // ApplyFirstReply, because the lists come with the first reply.
    if (m_tab == 0) {
      // A time that does not read leaves its controls as they are.
      CTime time;
      if (ParseDateTime(StoredValue(m_query, kQueryKeyFrom, kQueryKeyTo), &time)) {
        m_keywordPage->m_fromDate.SetTime(time);
        m_keywordPage->m_fromTime.SetTime(time);
      }
      if (ParseDateTime(StoredValue(m_query, kQueryKeyTo, kQueryKeyCode1), &time)) {
        m_keywordPage->m_toDate.SetTime(time);
        m_keywordPage->m_toTime.SetTime(time);
      }
    }
    // Reopened on the first page of the stored search, which says so.
    m_page = 0;
    m_query = FirstPageOf(m_query);
  } else {
    m_page = 0;
    // The choice boxes are still empty here, so the codes are looked up for empty names. m_page
    // counts from 0 and the query from 1, hence the + 1.
    m_query = Printf(kKeywordQueryFormat, FormEncode(m_sessionKey).c_str(), FormEncode(Text(m_keywordPage->KeywordText())).c_str(),
                     FormEncode(Text(m_keywordPage->FromTime())).c_str(), FormEncode(Text(m_keywordPage->ToTime())).c_str(),
                     FormEncode(m_keywordPage->FirstCode(m_lists)).c_str(), FormEncode(m_keywordPage->SecondCode()).c_str(),
                     m_page + 1);
  }
  SendFirstLoad();
  return TRUE;
}

void CRecordQueryDlg::ShowTab(int tab) {
  m_keywordPage->ShowWindow(tab == 1 ? SW_HIDE : SW_SHOW);
  m_cascadePage->ShowWindow(tab == 1 ? SW_SHOW : SW_HIDE);
}

void CRecordQueryDlg::SendFirstLoad() {
  // While this is set, RunQuery holds its search back instead of sending it.
  m_firstLoadOut = true;
  m_client.Request(ServerUrl() + (m_tab == 1 ? kQueryFirstLoadCascadePath : kQueryFirstLoadKeywordPath), Cookie(), m_query,
                   m_hWnd, kTagQueryFirstLoad);
}

void CRecordQueryDlg::SendSearch() {
  m_client.Request(ServerUrl() + (m_tab == 1 ? kCascadeSearchPath : kKeywordSearchPath), Cookie(), m_query, m_hWnd,
                   kTagQuerySearch);
}

void CRecordQueryDlg::EnableSearchControls(bool enable) {
  GetDlgItem(IDOK)->EnableWindow(enable);
  GetDlgItem(kQuerySearchButton)->EnableWindow(enable);
}

void CRecordQueryDlg::RunQuery() {
  // The tab is recorded when a search runs, not when the operator switches pages, so m_tab tells
  // which format m_query has and which path it goes to.
  m_tab = m_tabs.GetCurSel() == 1 ? 1 : 0;
  if (m_tab == 0) {
    CQueryKeywordPage& p = *m_keywordPage;
    m_query = Printf(kKeywordQueryFormat, FormEncode(m_sessionKey).c_str(), FormEncode(Text(p.KeywordText())).c_str(),
                     FormEncode(Text(p.FromTime())).c_str(), FormEncode(Text(p.ToTime())).c_str(),
                     FormEncode(p.FirstCode(m_lists)).c_str(), FormEncode(p.SecondCode()).c_str(), m_page + 1);
  } else {
    CQueryCascadePage& p = *m_cascadePage;
    // StoredValue later reads these values back between neighbouring keys, so the order of the
    // fields in the format and the key pairs in ApplyFirstReply must agree.
    m_query = Printf(kCascadeQueryFormat, FormEncode(m_sessionKey).c_str(), FormEncode(p.Level1Code(m_lists)).c_str(),
                     FormEncode(p.Level2Code()).c_str(), FormEncode(p.Level3Code()).c_str(),
                     FormEncode(p.ItemCode(m_lists)).c_str(), FormEncode(Text(p.FirstText())).c_str(),
                     FormEncode(Text(p.SecondText())).c_str(), m_page + 1);
  }
  EnableSearchControls(false);
  m_searching = true;
  UpdatePageButtons();
  m_status.SetWindowText(kMsgSearching);
  // A request sent now would make the first load no longer the latest, and its reply, with the
  // choice lists, would be dropped. The query is kept in m_query and OnReply sends it afterwards.
  if (m_firstLoadOut) {
    m_searchWaiting = true;
    return;
  }
  SendSearch();
}

void CRecordQueryDlg::OnSearch() {
  // A new search starts on the first page; the page buttons set m_page themselves before calling
  // RunQuery.
  m_page = 0;
  RunQuery();
}

void CRecordQueryDlg::OnNextPage() {
  // header1 holds the number of pages as text. With 3 pages and m_page 2, the last one, 2 + 1 >= 3
  // stops the move; an empty text counts as 0 pages and stops it too.
  if (m_searching || m_page + 1 >= std::atoi(m_lists.result.header1.c_str())) return;
  m_page += 1;
  RunQuery();
}

void CRecordQueryDlg::OnPrevPage() {
  if (m_searching || m_page < 1) return;
  m_page -= 1;
  RunQuery();
}

void CRecordQueryDlg::UpdatePageButtons() {
  int pages = std::atoi(m_lists.result.header1.c_str());
  // While a search is out the page is about to change: no page move until its reply.
  m_nextPage.EnableWindow(!m_searching && m_page + 1 < pages);
  m_prevPage.EnableWindow(!m_searching && m_page + 1 > 1);
}

void CRecordQueryDlg::FillResults() {
  int index = 0;
  // Each row keeps the address of its record in m_lists.result, so the rows have to be deleted
  // whenever the records are replaced. The item is inserted with an empty text and the loop below
  // sets all six columns, the first included.
  for (CQueryRecord& record : m_lists.result.records) {
    m_results.InsertItem(LVIF_TEXT | LVIF_PARAM, index, "", 0, 0, 0, reinterpret_cast<LPARAM>(&record));
    for (int c = 0; c < 6; ++c) m_results.SetItemText(index, c, record.field[kColumnFields[c]].c_str());
    ++index;
  }
}

void CRecordQueryDlg::ShowPageStatus() {
  m_status.SetWindowText(
      Printf(kPageStatusFormat, m_page + 1, m_lists.result.header1.c_str(), m_lists.result.header2.c_str()).c_str());
}

LRESULT CRecordQueryDlg::OnReply(WPARAM wParam, LPARAM) {
  // Takes ownership of the task, so it is freed whichever way the handler ends.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task) return 0;
  // Told apart by the tag each reply was sent with: a search asked for while the first load was
  // out waited for it, so neither reply stands for the other.
  const std::string& tag = task->m_tag;
  const std::string& body = task->m_request.m_response;
  // Means an exchange that ended well but brought no text. Another status is not counted here and
  // shows no message.
  bool failed = task->m_status == kStatusOk && body.empty();
  bool quiet = !task->m_request.m_refusedCharacter.empty();  // the engine has said why
  if (tag == kTagQueryFirstLoad) {
    if (!m_client.IsLatest(task.get())) return 0;
    // Cleared whatever the status was, so a waiting search goes out even when the first load
    // brought nothing.
    m_firstLoadOut = false;
    if (task->m_status == kStatusOk && !body.empty()) ApplyFirstReply(body);
    if (failed) {
      m_status.SetWindowText(kStatusSearchFailed);
      // No message box while a search waits, because that search is about to report its own
      // outcome.
      if (!quiet && !m_searchWaiting) MessageBox(kMsgSearchFailed, kMessageCaption, MB_ICONWARNING);
    }
    if (m_searchWaiting) {
      m_searchWaiting = false;
      m_status.SetWindowText(kMsgSearching);
      // Sends the query as RunQuery built it, from what the controls showed then, not from what
      // ApplyFirstReply has just put into them.
      SendSearch();
    }
    return 0;
  }
  // A reply that is not the latest changes nothing, so the buttons stay disabled for the newer
  // search still out.
  if (tag != kTagQuerySearch || !m_client.IsLatest(task.get())) return 0;
  // A reply of another status leaves the search controls disabled until a later search.
  if (task->m_status != kStatusOk) return 0;
  m_searching = false;
  EnableSearchControls(true);
  m_status.SetWindowText("");
  // The rows are deleted before the result is replaced, because they point at its records.
  m_results.DeleteAllItems();
  m_lists.result = CCodeLists::Result();
  if (failed || !LoadQueryRecordList(m_lists.result, body)) {
    // An exchange that failed is not a search that found nothing.
    m_lists.result = CCodeLists::Result();
    m_keywordPage->m_lists.result = m_lists.result;
    m_status.SetWindowText(kStatusSearchFailed);
    UpdatePageButtons();
    if (!quiet) MessageBox(kMsgSearchFailed, kMessageCaption, MB_ICONWARNING);
    return 0;
  }
  m_keywordPage->m_lists.result = m_lists.result;
  FillResults();
  ShowPageStatus();
  UpdatePageButtons();
  return 0;
}

void CRecordQueryDlg::ApplyFirstReply(const std::string& body) {
  m_lists = CCodeLists();
  m_results.DeleteAllItems();
  LoadQueryRecords(m_lists, body);
  // The pages look codes up in lists of their own and get whole copies. This replaces the keyword
  // page's list3 too, so the second choice is loaded after it.
  m_keywordPage->m_lists = m_lists;
  m_cascadePage->m_lists = m_lists;
  FillResults();
  ShowPageStatus();
  UpdatePageButtons();

  // The entry to select comes from m_query, which still holds the search this reply answers or a
  // search now waiting. A key the query lacks gives an empty code.
  FillChoiceBox(m_keywordPage->m_firstChoice, m_lists.list0, StoredValue(m_query, kQueryKeyCode1, kQueryKeyCode2));
  FillChoiceBox(m_cascadePage->m_level1, m_lists.list1, StoredValue(m_query, kKeyArea, kKeySeatCode1));

  if (m_tab != 1) {
    CQueryKeywordPage& p = *m_keywordPage;
    p.m_secondChoice.ResetContent();
    p.m_lists.list3.clear();
    LoadPairTable(p.m_lists.list3, Block(body, kFirstKeywordListOpen, kFirstKeywordListClose));
    FillChoiceBox(p.m_secondChoice, p.m_lists.list3, StoredValue(m_query, kQueryKeyCode2, kQueryKeyPage));
    p.m_keyword.SetWindowText(StoredValue(m_query, kQueryKeyText, kQueryKeyFrom).c_str());
    return;
  }
  CQueryCascadePage& p = *m_cascadePage;
  // Each level's reply is its block completed by the items part; the items level is the items
  // part alone, completing a message of its own.
  const std::string prologue = body.substr(0, kReplyPrologueLength);
  // Block keeps the marks around the items, while Between drops those around a level. A level
  // missing from the reply therefore leaves the prologue and the items.
  const std::string items = Block(body, kFirstItemsOpen, kFirstItemsClose);
  const std::string texts[3] = {prologue + Between(body, kFirstLevel1Open, kFirstLevel1Close) + items,
                                prologue + Between(body, kFirstLevel2Open, kFirstLevel2Close) + items,
                                prologue + kMessageOpenTag + items};
  // The three texts carry the same items part, so the item can be found by ItemCode whichever
  // level turns out to be the deepest chosen.
  for (int level = 0; level < 3; ++level) {
    p.m_levelLists[level] = CCascadeLists();
    LoadPairTables(p.m_levelLists[level], texts[level]);
  }
  // As on the page itself, the lists at index 0 fill the second box and those at index 1 the
  // third.
  FillLevelBox(p.m_level2, p.GetDlgItem(1056), p.m_levelLists[0], StoredValue(m_query, kKeySeatCode1, kKeySeatCode2));
  FillLevelBox(p.m_level3, p.GetDlgItem(1057), p.m_levelLists[1], StoredValue(m_query, kKeySeatCode2, kKeySeatCode3));
  // The items level lists its items as its choices.
  CCascadeLists leaf = p.m_levelLists[2];
  leaf.list1 = leaf.list2;
  FillLevelBox(p.m_items, p.GetDlgItem(1073), leaf, StoredValue(m_query, kKeySeatCode3, kKeyNumberA));
  p.m_text1.SetWindowText(StoredValue(m_query, kKeyNumberA, kQueryKeySecondText).c_str());
  p.m_text2.SetWindowText(StoredValue(m_query, kQueryKeySecondText, kQueryKeyPage).c_str());
}

void CRecordQueryDlg::OnTabChange(NMHDR*, LRESULT* pResult) {
  // Switching pages sends nothing and leaves m_tab alone until the next search.
  ShowTab(m_tabs.GetCurSel());
  *pResult = 0;
}

void CRecordQueryDlg::OnPick() {
  POSITION pos = m_results.GetFirstSelectedItemPosition();
  // With no row selected the dialog stays open.
  if (!pos) return;
  int index = m_results.GetNextSelectedItem(pos);
  // Points into m_lists.result of this dialog, so the caller has to read or copy it before the
  // dialog object goes or its results are replaced.
  m_picked = reinterpret_cast<CQueryRecord*>(m_results.GetItemData(index));
  if (!m_picked) return;
  CDialog::OnOK();
}

void CRecordQueryDlg::OnListDblClick(NMHDR*, LRESULT* pResult) {
  OnPick();
  *pResult = 0;
}

void CRecordQueryDlg::OnDestroy() {
  // The page windows are destroyed while their objects still exist, so the messages sent during
  // destruction reach live pages. The objects are deleted next and the pointers set to null, which
  // keeps the destructor from deleting them again.
  for (CDialog** page : {reinterpret_cast<CDialog**>(&m_keywordPage), reinterpret_cast<CDialog**>(&m_cascadePage)}) {
    if (*page && ::IsWindow((*page)->m_hWnd)) (*page)->DestroyWindow();
  }
  delete m_keywordPage;
  delete m_cascadePage;
  m_keywordPage = nullptr;
  m_cascadePage = nullptr;
  CDialog::OnDestroy();
}

HBRUSH CRecordQueryDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH brush = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  // Lets the labels show the background behind their text; the brush remains the one the base
  // class chose.
  pDC->SetBkMode(TRANSPARENT);
  return brush;
}
