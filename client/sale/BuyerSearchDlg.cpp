/*
 * Searches the server for known persons and lets the operator pick one. Search sends the filters
 * with m_askedPage and marks a search as out; OnReply accepts the latest reply, makes the asked
 * page the shown one and refills the list. Two page numbers are kept because a page move may fail,
 * and m_page must go on describing the rows on screen. List rows point into m_results, so the
 * results and the rows have to be replaced together.
 */
#include "BuyerSearchDlg.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "BuyerTexts.h"
#include "FormEncode.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "ServerProtocol.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kSearchButton = 1016;
// Buyer fields shown by columns 0 to 11.
constexpr int kColumnFields[12] = {10, 0, 16, 1, 2, 3, 14, 17, 5, 13, 15, 18};

// The search button is the default one, so Enter in a filter starts a search instead of picking a
// person. The paging buttons start disabled until a reply tells how many pages there are.
const winlayer::DialogTemplate kTemplate{
    kBuyerSearchTemplate, 0, 0, 480, 262, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "查找购票人", "", 0,
    {
        {"Static", IDC_STATIC, "姓名", 7, 10, 20, 10, WS_VISIBLE},
        {"Edit", 1012, "", 29, 8, 70, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Static", IDC_STATIC, "证件号码", 107, 10, 36, 10, WS_VISIBLE},
        {"Edit", 1013, "", 145, 8, 90, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Static", IDC_STATIC, "卡号", 243, 10, 20, 10, WS_VISIBLE},
        {"Edit", 1038, "", 265, 8, 70, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Static", IDC_STATIC, "手机", 343, 10, 20, 10, WS_VISIBLE},
        {"Edit", 1039, "", 365, 8, 60, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Button", kSearchButton, "查询", 431, 7, 42, 15, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {WC_LISTVIEWA, 1047, "", 7, 28, 466, 204,
         WS_VISIBLE | WS_TABSTOP | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS},
        {"Static", 1019, "", 7, 242, 200, 10, WS_VISIBLE},
        {"Button", 1017, "上一页", 250, 239, 50, 15, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"Button", 1018, "下一页", 305, 239, 50, 15, WS_VISIBLE | WS_TABSTOP | WS_DISABLED | BS_PUSHBUTTON},
        {"Button", IDOK, "确定", 365, 239, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Button", IDCANCEL, "取消", 423, 239, 50, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

// The text formatted into a buffer of the size it needs: the texts are arguments, never the format.
template <class... Args>
std::string Printf(const char* format, Args... args) {
  // The first pass writes nothing and returns the length without the terminator: a text of 20
  // bytes gets a buffer of 21. A negative result means a formatting error and gives an empty text.
  int size = std::snprintf(nullptr, 0, format, args...);
  if (size < 0) return {};
  std::vector<char> text(static_cast<size_t>(size) + 1);
  std::snprintf(text.data(), text.size(), format, args...);
  return text.data();
}

// atoi without its undefined overflow: a number too large counts as the largest int.
int BoundedNumber(const std::string& text) {
  errno = 0;
  // strtoll stops at its own limits on overflow, so "99999999999" and far longer numbers end as
  // INT_MAX below. An empty text gives 0, which leaves no next page.
  long long value = std::strtoll(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

}  // namespace

BEGIN_MESSAGE_MAP(CBuyerSearchDlg, CDialog)
  ON_BN_CLICKED(kSearchButton, OnSearchButton)
  ON_BN_CLICKED(1017, PrevPage)
  ON_BN_CLICKED(1018, NextPage)
  ON_NOTIFY(NM_DBLCLK, 1047, OnItemDblClk)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBuyerSearchDlg::CBuyerSearchDlg(CWnd* parent) : CDialog(kBuyerSearchTemplate, parent) {
  EnsureCommonControls();
  m_client.Start();
}

CBuyerSearchDlg::~CBuyerSearchDlg() {
  m_client.Stop();
  if (m_brush) ::DeleteObject(m_brush);
}

void CBuyerSearchDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1019, m_pageLabel);
  DDX_Control(pDX, 1017, m_prevPage);
  DDX_Control(pDX, 1018, m_nextPage);
  DDX_Control(pDX, 1012, m_filterName);
  DDX_Control(pDX, 1013, m_filterIdentity);
  DDX_Control(pDX, 1038, m_filterNumber);
  DDX_Control(pDX, 1039, m_filterPhone);
  DDX_Control(pDX, 1047, m_list);
  // The filters are bound both as controls and as strings: OnCtlColor compares the windows, and
  // Search reads the strings after UpdateData.
  DDX_Text(pDX, 1012, m_name);
  DDX_Text(pDX, 1013, m_identity);
  DDX_Text(pDX, 1038, m_number);
  DDX_Text(pDX, 1039, m_phone);
}

BOOL CBuyerSearchDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
  for (int c = 0; c < 12; ++c) m_list.InsertColumn(c, kSearchColumnTitles[c], LVCFMT_LEFT, c == 0 ? 80 : 150);
  m_page = 0;
  m_askedPage = 0;
  // Asks at once, so the dialog opens on the first page for whatever the filters hold, even when
  // they are empty.
  Search();
  return TRUE;
}

void CBuyerSearchDlg::Search() {
  if (!UpdateData(TRUE)) return;
  // Filters are encoded one by one before they enter the body, so a separator typed by the
  // operator cannot start a new parameter. The body counts pages from 1: m_askedPage 0 asks for
  // page 1.
  std::string body = Printf(kBuyerSearchFormat, FormEncode(m_name.GetString()).c_str(),
                            FormEncode(m_identity.GetString()).c_str(), FormEncode(m_number.GetString()).c_str(),
                            FormEncode(m_phone.GetString()).c_str(), m_askedPage + 1);
  // Set before UpdatePaging, which reads it and disables both paging buttons until the reply is
  // in.
  m_searching = true;
  UpdatePaging(m_results.totalPages);
  m_client.Request(theApp.m_serverAddress.m_url + kBuyerSearchPath,
                   kSessionCookiePrefix + theApp.m_profile.m_sessionCookie, body, m_hWnd, kTagBuyerSearch);
}

void CBuyerSearchDlg::OnSearchButton() {
  // A new search starts at the first page, whatever page the last one showed.
  m_askedPage = 0;
  // Not held back by m_searching: a changed filter may be sent while an older search is out, and
  // OnReply drops the older reply through IsLatest.
  Search();
}

void CBuyerSearchDlg::PrevPage() {
  if (m_searching || m_page < 1) return;
  m_askedPage = m_page - 1;
  Search();
}

void CBuyerSearchDlg::NextPage() {
  // With a page count of "3" and m_page 2, the third page is showing, 2 + 1 >= 3 holds and nothing
  // is asked. The test also covers calls that do not come from an enabled button.
  if (m_searching || m_page + 1 >= BoundedNumber(m_results.totalPages)) return;
  m_askedPage = m_page + 1;
  Search();
}

void CBuyerSearchDlg::UpdatePaging(std::string totalPages) {
  m_nextPage.EnableWindow(!m_searching && m_page + 1 < BoundedNumber(totalPages));
  m_prevPage.EnableWindow(!m_searching && m_page + 1 > 1);
}

LRESULT CBuyerSearchDlg::OnReply(WPARAM wParam, LPARAM) {
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  // The task is already owned here, so a stale or foreign reply is freed as well. Such a reply
  // must not clear m_searching, because the latest search is still out.
  if (!task || task->m_tag != kTagBuyerSearch || !m_client.IsLatest(task.get())) return 0;
  m_searching = false;
  if (task->m_status != kStatusOk || !task->m_request.m_refusedCharacter.empty()) {
    // Nothing came (or nothing went: a filter the server's code page cannot carry, which the
    // engine told the operator): the page and the list stay as they were shown.
    UpdatePaging(m_results.totalPages);
    return 0;
  }
  // The asked page becomes the shown one here and nowhere else after opening; a failed move
  // returned above with m_page unchanged.
  m_page = m_askedPage;
  // Parse appends, so the old page has to go first. Until FillList runs, the rows still hold
  // addresses of the erased buyers; nothing that reads row data may come between.
  m_results.buyers.clear();
  m_results.Parse(task->m_request.m_response);
  FillList();
  m_pageLabel.SetWindowText(
      Printf(kBuyerPageFormat, m_page + 1, m_results.totalPages.c_str(), m_results.totalRows.c_str()).c_str());
  UpdatePaging(m_results.totalPages);
  return 0;
}

void CBuyerSearchDlg::FillList() {
  m_list.DeleteAllItems();
  int row = 0;
  for (CBuyerInfo& buyer : m_results.buyers) {
    m_list.InsertItem(row, buyer.field[kColumnFields[0]].c_str());
    // Columns map to fields through kColumnFields: column 2 shows field 16 and column 8 shows
    // field 5.
    for (int c = 1; c < 12; ++c) m_list.SetItemText(row, c, buyer.field[kColumnFields[c]].c_str());
    m_list.SetItemData(row, reinterpret_cast<DWORD_PTR>(&buyer));
    ++row;
  }
}

// Reached from the confirm button and from a double click; both take the selected row. Without a
// selection the dialog stays open.
void CBuyerSearchDlg::OnPick() {
  POSITION pos = m_list.GetFirstSelectedItemPosition();
  if (!pos) return;
  CBuyerInfo* buyer = reinterpret_cast<CBuyerInfo*>(m_list.GetItemData(m_list.GetNextSelectedItem(pos)));
  if (!buyer) return;
  // Points at the record inside m_results, not at a copy, so the caller must take what it needs
  // while this dialog object exists.
  m_picked = buyer;
  EndDialog(IDOK);
}

void CBuyerSearchDlg::OnItemDblClk(NMHDR*, LRESULT* pResult) {
  OnPick();
  *pResult = 0;
}

HBRUSH CBuyerSearchDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (m_brush) ::DeleteObject(m_brush);
  HWND control = pWnd ? pWnd->m_hWnd : nullptr;
  // The four edit fields draw their text on an opaque white background; other controls draw it
  // transparently over the white brush.
  bool filter = control && (control == m_filterName.m_hWnd || control == m_filterIdentity.m_hWnd ||
                            control == m_filterNumber.m_hWnd || control == m_filterPhone.m_hWnd);
  if (filter) pDC->SetBkColor(RGB(0xFF, 0xFF, 0xFF));
  else pDC->SetBkMode(TRANSPARENT);
  m_brush = ::CreateSolidBrush(RGB(0xFF, 0xFF, 0xFF));
  return m_brush;
}
