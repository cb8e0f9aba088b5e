/*
 * Lays out and runs two search pages, turning what their boxes and edits show into the codes and
 * texts a query carries. A change in a parent box sends a tagged request; its answer arrives as
 * WM_REQUEST_DONE, is taken over by TakeReply and refills the boxes that depend on that choice.
 * The lists kept beside the boxes must match what the boxes show, because codes are found by
 * position or by shown name. The owner hands in m_server, m_lists and, for the cascade page,
 * m_sessionKey before a choice changes, since requests are built from them.
 */
#include "QueryPages.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "AssignProtocol.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "SaleTexts.h"
#include "ServerProtocol.h"
#include "VenueProtocol.h"

namespace {

// Page layouts, in dialog units.
const winlayer::DialogTemplate kKeywordTemplate{
    kKeywordPageTemplate, 0, 0, 400, 90, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_STATIC, "开始时间", 6, 8, 40, 8, WS_VISIBLE},
        {DATETIMEPICK_CLASSA, 1046, "", 50, 6, 60, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {DATETIMEPICK_CLASSA, 1047, "", 114, 6, 48, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE | DTS_TIMEFORMAT},
        {"Static", IDC_STATIC, "结束时间", 170, 8, 40, 8, WS_VISIBLE},
        {DATETIMEPICK_CLASSA, 1048, "", 214, 6, 60, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE},
        {DATETIMEPICK_CLASSA, 1049, "", 278, 6, 48, 12, WS_BORDER | WS_TABSTOP | WS_VISIBLE | DTS_TIMEFORMAT},
        {"Static", IDC_STATIC, "关键字", 6, 28, 40, 8, WS_VISIBLE},
        {"Edit", 1050, "", 50, 26, 108, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE},
        {"Static", IDC_STATIC, "渠道", 6, 48, 40, 8, WS_VISIBLE},
        {"ComboBox", 1051, "", 50, 46, 108, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE},
        {"Static", IDC_STATIC, "网点", 170, 48, 40, 8, WS_VISIBLE},
        {"ComboBox", 1052, "", 214, 46, 108, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE},
    }};

// The second and third levels and the item box start disabled together with their captions, and a
// reply with entries enables them. Id 1049 is an edit here and a time picker on the keyword page;
// this works because each page looks ids up among its own children.
const winlayer::DialogTemplate kCascadeTemplate{
    kCascadePageTemplate, 0, 0, 400, 90, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_STATIC, "区域", 6, 8, 40, 8, WS_VISIBLE},
        {"ComboBox", 1051, "", 50, 6, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE},
        {"Static", 1056, kLevel2DefaultCaption, 150, 8, 40, 8, WS_VISIBLE | WS_DISABLED},
        {"ComboBox", 1053, "", 194, 6, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE | WS_DISABLED},
        {"Static", 1057, kLevel3DefaultCaption, 6, 28, 40, 8, WS_VISIBLE | WS_DISABLED},
        {"ComboBox", 1054, "", 50, 26, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE | WS_DISABLED},
        {"Static", 1073, "项目", 150, 28, 40, 8, WS_VISIBLE | WS_DISABLED},
        {"ComboBox", 1052, "", 194, 26, 90, 80, CBS_DROPDOWNLIST | WS_TABSTOP | WS_VSCROLL | WS_VISIBLE | WS_DISABLED},
        {"Static", IDC_STATIC, "购票人", 6, 48, 40, 8, WS_VISIBLE},
        {"Edit", 1049, "", 50, 46, 90, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE},
        {"Static", IDC_STATIC, "电话", 150, 48, 40, 8, WS_VISIBLE},
        {"Edit", 1050, "", 194, 46, 90, 12, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL | WS_VISIBLE},
    }};

winlayer::ResourceRegistration g_keywordTemplate(kKeywordTemplate);
winlayer::ResourceRegistration g_cascadeTemplate(kCascadeTemplate);

CString EditText(const CEdit& edit) {
  CString text;
  edit.GetWindowText(text);
  return text;
}

std::string Text(const CString& text) { return static_cast<LPCTSTR>(text); }

// A picker's value in a format; empty when it holds none.
std::string Formatted(const CDateTimeCtrl& picker, const char* format) {
  // A picker that holds no time answers something other than GDT_VALID, and its part then drops
  // out of the joined text.
  CTime time;
  if (picker.GetTime(time) != GDT_VALID) return {};
  return Text(time.Format(format));
}

// The parts are joined with nothing between them, so a separator can come only from the two
// formats. Each picker holds a full date and time, of which one half is used.
std::string DateAndTime(const CDateTimeCtrl& date, const CDateTimeCtrl& time) {
  return Formatted(date, kPickDateFormat) + Formatted(time, kQueryTimeFormat);
}

// Fills a box from a list; an empty list leaves the box and its caption disabled.
void FillBox(CComboBox& box, const PairList& list, CWnd* caption) {
  box.ResetContent();
  bool any = !list.empty();
  if (caption) caption->EnableWindow(any);
  box.EnableWindow(any);
  if (!any) return;
  // The empty entry takes index 0, so pair i stands at box index i + 1: three pairs make four
  // entries, the second pair at index 2. The boxes have no CBS_SORT style, so AddString keeps the
  // order of the list.
  box.AddString("");
  for (const CodePair& pair : list) box.AddString(pair.second.c_str());
}

// The reply of a page's request, or null when it is not the answer to the latest request.
std::unique_ptr<CHttpTask> TakeReply(WPARAM wParam, const CRequestClient& client) {
  // Takes ownership of the task behind wParam, so it is freed on every path, also when the reply
  // is refused.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task || task->m_status != kStatusOk || !client.IsLatest(task.get())) return nullptr;
  return task;
}

}  // namespace

CString ChoiceText(const CComboBox& box) {
  CString text;
  // The selected entry is read from the list first, because during CBN_SELCHANGE the edit field of
  // an editable box can still hold the former text. Without a selection GetCurSel gives -1.
  int selection = box.GetCurSel();
  if (selection >= 0) box.GetLBText(selection, text);
  else box.GetWindowText(text);
  return text;
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CQueryKeywordPage, CDialog)
  ON_CBN_SELCHANGE(1051, OnFirstChoiceChange)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
END_MESSAGE_MAP()

CQueryKeywordPage::CQueryKeywordPage(CWnd* pParent) : CDialog(kKeywordPageTemplate, pParent) {
  // The date pickers are common controls, whose window class must be registered before the dialog
  // is created from its template.
  EnsureCommonControls();
  m_client.Start();
}

// The body runs before the members are destroyed, so the client is stopped while the whole page
// still exists.
CQueryKeywordPage::~CQueryKeywordPage() { m_client.Stop(); }

void CQueryKeywordPage::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The boxes and pickers have no window until CDialog::OnInitDialog runs this exchange, so their
  // values can be read or set only after Create.
  DDX_Control(pDX, 1046, m_fromDate);
  DDX_Control(pDX, 1047, m_fromTime);
  DDX_Control(pDX, 1048, m_toDate);
  DDX_Control(pDX, 1049, m_toTime);
  DDX_Control(pDX, 1051, m_firstChoice);
  DDX_Control(pDX, 1052, m_secondChoice);
  DDX_Control(pDX, 1050, m_keyword);
}

CString CQueryKeywordPage::KeywordText() const { return EditText(m_keyword); }

CString CQueryKeywordPage::FromTime() const { return DateAndTime(m_fromDate, m_fromTime).c_str(); }

CString CQueryKeywordPage::ToTime() const { return DateAndTime(m_toDate, m_toTime).c_str(); }

// Looks the name up in the caller's lists, while OnFirstChoiceChange uses the page's own copy. The
// two must hold the same first list, or a query and a refill would use different codes for one
// name.
std::string CQueryKeywordPage::FirstCode(const CCodeLists& dialogLists) const {
  return LookupCatalogTable0(dialogLists, Text(ChoiceText(m_firstChoice)));
}

// Uses the page's own lists, because OnReply refills list3 here and nowhere in the dialog's copy.
std::string CQueryKeywordPage::SecondCode() const { return LookupCatalogTable3(m_lists, Text(ChoiceText(m_secondChoice))); }

// Quick changes may leave several requests out. TakeReply accepts just the newest, so after
// choosing A and then B a late answer for A cannot fill the box with A's names.
void CQueryKeywordPage::OnFirstChoiceChange() {
  std::string code = LookupCatalogTable0(m_lists, Text(ChoiceText(m_firstChoice)));
  m_client.Request(m_server.baseUrl + kSecondChoicesPath, kSessionCookiePrefix + m_server.sessionCookie,
                   kKeyFirstChoice + FormEncode(code), m_hWnd, kTagSecondChoices);
}

LRESULT CQueryKeywordPage::OnReply(WPARAM wParam, LPARAM) {
  std::unique_ptr<CHttpTask> task = TakeReply(wParam, m_client);
  if (!task || task->m_tag != kTagSecondChoices) return 0;
  // Box and list are emptied and refilled together, so a name that is shown is one SecondCode can
  // look up.
  m_secondChoice.ResetContent();
  m_lists.list3.clear();
  LoadPairTable(m_lists.list3, task->m_request.m_response);
  // No empty entry here: the first name is a real choice.
  for (const CodePair& pair : m_lists.list3) m_secondChoice.AddString(pair.second.c_str());
  return 0;
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CQueryCascadePage, CDialog)
  ON_CBN_SELCHANGE(1051, OnLevel1Change)
  ON_CBN_SELCHANGE(1053, OnLevel2Change)
  ON_CBN_SELCHANGE(1054, OnLevel3Change)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
END_MESSAGE_MAP()

CQueryCascadePage::CQueryCascadePage(CWnd* pParent) : CDialog(kCascadePageTemplate, pParent) { m_client.Start(); }

CQueryCascadePage::~CQueryCascadePage() { m_client.Stop(); }

void CQueryCascadePage::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1051, m_level1);
  DDX_Control(pDX, 1052, m_items);
  DDX_Control(pDX, 1053, m_level2);
  DDX_Control(pDX, 1054, m_level3);
  DDX_Control(pDX, 1049, m_text1);
  DDX_Control(pDX, 1050, m_text2);
}

// Found by position and not by name, so two entries with the same name keep their own codes. The
// box must list the pairs in the order of the list.
std::string CQueryCascadePage::Level1Code(const CCodeLists& dialogLists) const {
  return GetCodeAt(dialogLists.list1, m_level1.GetCurSel());
}
// The reply of one level lists the choices of the next, so the second box belongs to
// m_levelLists[0] and the third to m_levelLists[1].
std::string CQueryCascadePage::Level2Code() const { return GetCodeAt(m_levelLists[0].list1, m_level2.GetCurSel()); }
std::string CQueryCascadePage::Level3Code() const { return GetCodeAt(m_levelLists[1].list1, m_level3.GetCurSel()); }

std::string CQueryCascadePage::ItemCode(const CCodeLists& dialogLists) const {
  std::string item = Text(ChoiceText(m_items));
  // Tested from the deepest level up. With levels 1 and 2 chosen and level 3 empty, the item is
  // looked up in m_levelLists[1].list2, the list the item box was last filled from.
  if (!Level3Code().empty()) return FindCodeByName(m_levelLists[2].list2, item);
  if (!Level2Code().empty()) return FindCodeByName(m_levelLists[1].list2, item);
  if (!Level1Code(dialogLists).empty()) return FindCodeByName(m_levelLists[0].list2, item);
  return {};
}

CString CQueryCascadePage::FirstText() const { return EditText(m_text1); }
CString CQueryCascadePage::SecondText() const { return EditText(m_text2); }

void CQueryCascadePage::SendLevel(const char* path, const char* key, const std::string& code, const char* tag) {
  // LevelBody builds the same text and OnReply compares the two, so a change to the body here must
  // be made there as well, or replies would be dropped.
  std::string body = kKeySession + FormEncode(Text(m_sessionKey)) + key + FormEncode(code);
  m_client.Request(m_server.baseUrl + path, kSessionCookiePrefix + m_server.sessionCookie, body, m_hWnd, tag);
}

// Level counts from 0, so level 1 pairs kKeySeatCode1 with the code of the second box. If the
// operator picks an entry and then goes back to the empty one, no second request is sent and the
// first reply still counts as the latest; its body holds the old code, this one an empty code, and
// OnReply drops it.
std::string CQueryCascadePage::LevelBody(int level) const {
  const char* keys[3] = {kKeyArea, kKeySeatCode1, kKeySeatCode2};
  std::string codes[3] = {Level1Code(m_lists), Level2Code(), Level3Code()};
  return kKeySession + FormEncode(Text(m_sessionKey)) + keys[level] + FormEncode(codes[level]);
}

void CQueryCascadePage::ClearBelow(int level) {
  // Starts at level itself, because m_levelLists[level] is what the changed box had asked for.
  // ClearBelow(1) keeps m_levelLists[0], clears 1 and 2, empties the third box alone and shows the
  // items of m_levelLists[0].
  for (int below = level; below < 3; ++below) {
    m_levelLists[below].list1.clear();
    m_levelLists[below].list2.clear();
    m_levelLists[below].caption.clear();
  }
  if (level < 1) {
    m_level2.ResetContent();
    m_level2.EnableWindow(FALSE);
    GetDlgItem(1056)->EnableWindow(FALSE);
  }
  if (level < 2) {
    m_level3.ResetContent();
    m_level3.EnableWindow(FALSE);
    GetDlgItem(1057)->EnableWindow(FALSE);
  }
  // With level 0 no parent is left to take items from; the empty list makes FillBox disable the
  // item box and its caption.
  static const PairList kNone;
  FillBox(m_items, level > 0 ? m_levelLists[level - 1].list2 : kNone, GetDlgItem(1073));
}

// A level that changes takes the levels below it with it at once, so that no search sends a
// choice made under a parent that is no longer chosen.
void CQueryCascadePage::OnLevel1Change() {
  ClearBelow(0);
  // Sent whatever the box shows: the empty first entry asks with an empty code.
  SendLevel(kLevel1Path, kKeyArea, GetCodeAt(m_lists.list1, m_level1.GetCurSel()), kTagLevel1);
}

void CQueryCascadePage::OnLevel2Change() {
  // Runs before the test for an empty choice, so taking the level back also clears what hung below
  // it and returns the item box to the first level's items, with no request sent.
  ClearBelow(1);
  if (ChoiceText(m_level2).IsEmpty()) return;
  SendLevel(kLevel2Path, kKeySeatCode1, Level2Code(), kTagLevel2);
}

void CQueryCascadePage::OnLevel3Change() {
  // Just the item list hangs below this level; until the reply comes the box shows the items of
  // the second level.
  ClearBelow(2);
  if (ChoiceText(m_level3).IsEmpty()) return;
  SendLevel(kLevel3Path, kKeySeatCode2, Level3Code(), kTagLevel3);
}

LRESULT CQueryCascadePage::OnReply(WPARAM wParam, LPARAM) {
  std::unique_ptr<CHttpTask> task = TakeReply(wParam, m_client);
  if (!task) return 0;
  const std::string& tag = task->m_tag;
  // The number is both the index of the lists this reply fills and the argument of LevelBody; -1
  // marks a tag that is not one of the three.
  int level = tag == kTagLevel1 ? 0 : tag == kTagLevel2 ? 1 : tag == kTagLevel3 ? 2 : -1;
  if (level < 0) return 0;
  // The answer for a choice the operator has taken back since is not shown under another one.
  if (task->m_request.m_body != LevelBody(level)) return 0;
  CCascadeLists& lists = m_levelLists[level];
  lists.list1.clear();
  lists.list2.clear();
  // Cleared with the lists, so that a reply without a caption brings back the default one instead
  // of keeping the last.
  lists.caption.clear();
  LoadPairTables(lists, task->m_request.m_response);
  CWnd* caption2 = GetDlgItem(1056);
  CWnd* caption3 = GetDlgItem(1057);
  // A new first level also empties the third box, whose parent choice is gone. A reply of level 2
  // enters neither branch and refills the items alone.
  if (level == 0) {
    caption2->SetWindowText(lists.caption.empty() ? kLevel2DefaultCaption : lists.caption.c_str());
    m_level2.ResetContent();
    m_level3.ResetContent();
    bool any = !lists.list1.empty();
    caption2->EnableWindow(any);
    caption3->EnableWindow(FALSE);
    m_level2.EnableWindow(any);
    m_level3.EnableWindow(FALSE);
    if (any) {
      m_level2.AddString("");
      for (const CodePair& pair : lists.list1) m_level2.AddString(pair.second.c_str());
    }
  } else if (level == 1) {
    caption3->SetWindowText(lists.caption.empty() ? kLevel3DefaultCaption : lists.caption.c_str());
    FillBox(m_level3, lists.list1, caption3);
  }
  FillBox(m_items, lists.list2, GetDlgItem(1073));
  return 0;
}
