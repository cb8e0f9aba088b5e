/*
 * Edits one seat: its section, row, kind, number and state, chosen from lists that the server
 * sends level by level. Each request carries a tag, and OnReply uses it to fill the boxes, to go
 * one level deeper for a stored seat, or to end a save. For a stored seat Preselect walks down the
 * codes it holds, until the operator changes a level. The touched flags keep late replies from
 * overwriting what the operator has entered. Where m_layoutMode is 1, requests go to the composed
 * paths and also carry the session reference.
 */
#include "SeatEditDlg.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "FormEncode.h"
#include "FoundationTexts.h"
#include "LayoutProtocol.h"
#include "QuintaraApp.h"
#include "VenueResources.h"
#include "VenueTexts.h"

BEGIN_MESSAGE_MAP(CSeatEditDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_CBN_SELCHANGE(IDC_LEVEL1_CHOICE, OnLevel1Changed)
  ON_CBN_SELCHANGE(IDC_LEVEL2_CHOICE, OnLevel2Changed)
  ON_CBN_SELCHANGE(IDC_LEAF_CHOICE, OnLeafChanged)
  ON_EN_CHANGE(IDC_SEAT_NUMBER, OnNumberChanged)
  ON_BN_CLICKED(IDC_SEAT_STATE, OnStateClicked)
END_MESSAGE_MAP()

CSeatEditDlg::CSeatEditDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  RegisterVenueResources();
  // The client runs from construction to destruction, so it is already started when OnInitDialog
  // sends the first request.
  m_client.Start();
}

CSeatEditDlg::~CSeatEditDlg() { m_client.Stop(); }

void CSeatEditDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SEAT_NUMBER, m_number);
  DDX_Control(pDX, IDC_LEVEL1_CHOICE, m_level1Choice);
  DDX_Control(pDX, IDC_LEVEL2_CHOICE, m_level2Choice);
  DDX_Control(pDX, IDC_LEAF_CHOICE, m_leafChoice);
  DDX_Control(pDX, IDC_SEAT_STATE, m_state);
}

BOOL CSeatEditDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_seats.empty()) m_seats.emplace_back();
  SetDlgItemText(IDC_EDIT_TITLE, (std::string(kEditTitlePrefix) + Seat().field1).c_str());
  RequestLevel1();
  // Setting the text of an edit raises EN_CHANGE at once. Without this flag OnNumberChanged would
  // take the program's own text for the operator's, and ShowStoredValues would then leave the
  // stored number out.
  m_settingText = true;
  m_number.SetWindowText(kFlagOn);  // a new seat starts with number 1
  m_settingText = false;
  return TRUE;
}

std::string CSeatEditDlg::Text(CWnd& control) const {
  CString text;
  control.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// Callers pass both paths and the layout mode picks one; the tag comes back with the reply and
// tells OnReply what was asked.
void CSeatEditDlg::SendRequest(const char* path, const char* composedPath, const char* tag, const std::string& body) {
  std::string url = theApp.m_serverAddress.m_url + (m_layoutMode == 1 ? composedPath : path);
  m_client.Request(url, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie, body, m_hWnd, tag);
}

void CSeatEditDlg::RequestLevel1() {
  std::string body = kKeyVenue + FormEncode(Seat().field6);
  if (m_layoutMode == 1) {
    body += kKeySessionRef + FormEncode(Seat().field10) + kKeyHeaderField7 + FormEncode(Seat().field11) + kKeyLayout +
            FormEncode(Seat().field9);
  }
  SendRequest(kSeatListsPath, kComposedSeatListsPath, kTagSeatLists, body);
}

void CSeatEditDlg::RequestLevel2(const std::string& level1Code) {
  std::string body = kKeyLevel1Code + FormEncode(level1Code);
  if (m_layoutMode == 1) body += kKeySessionRef + FormEncode(Seat().field10);
  SendRequest(kSeatLevel2Path, kComposedSeatLevel2Path, kTagSeatLevel2, body);
}

void CSeatEditDlg::RequestLevel3(const std::string& level2Code) {
  std::string body = kKeyLevel2Code + FormEncode(level2Code);
  if (m_layoutMode == 1) body += kKeySessionRef + FormEncode(Seat().field10);
  SendRequest(kSeatLevel3Path, kComposedSeatLevel3Path, kTagSeatLevel3, body);
}

// Compares whole names, so "Row 1" does not select "Row 10" as a prefix search would. An empty
// name or one not in the box leaves the selection as it was.
bool CSeatEditDlg::SelectExactName(CComboBox& box, const std::string& name) {
  if (name.empty()) return false;
  for (int i = 0; i < box.GetCount(); ++i) {
    CString item;
    box.GetLBText(i, item);
    if (name == static_cast<LPCTSTR>(item)) {
      box.SetCurSel(i);
      return true;
    }
  }
  return false;
}

// The empty first entry lets the operator take back a choice of section or row; the change
// handlers treat it as no choice.
void CSeatEditDlg::Fill(CComboBox& box, const PairList& list, bool emptyFirst) {
  box.ResetContent();
  if (emptyFirst) box.AddString("");
  for (const CodePair& pair : list) box.AddString(pair.second.c_str());
}

void CSeatEditDlg::EnableLevel(int label, CComboBox& box, bool enabled) {
  if (CWnd* caption = GetDlgItem(label)) caption->EnableWindow(enabled);
  box.EnableWindow(enabled);
}

void CSeatEditDlg::FillLeaves(const PairList& list) {
  // A kind the operator chose stays chosen while the new list still offers it.
  std::string chosen = m_leafTouched ? Text(m_leafChoice) : std::string();
  m_leafChoice.ResetContent();
  // Save looks up the kind's code through this pointer. It has to point at a list that outlives
  // the call, which the callers ensure by passing lists of the dialog's own members.
  m_leafSource = &list;
  bool any = !list.empty();
  if (any) Fill(m_leafChoice, list, false);
  EnableLevel(IDC_LEAF_LABEL, m_leafChoice, any);
  SelectExactName(m_leafChoice, chosen);
}

namespace {

// The name of the first pair whose code is the stored one; empty when none is.
std::string NameOf(const PairList& list, const std::string& code) {
  for (const CodePair& pair : list)
    if (pair.first == code) return pair.second;
  return {};
}

}  // namespace

LRESULT CSeatEditDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message hands over the task, and the pointer frees it on every way out, including the
  // early returns.
  std::unique_ptr<CHttpTask> reply(reinterpret_cast<CHttpTask*>(wParam));
  // Only the newest request counts: after two quick changes of section, the reply for the first is
  // dropped and cannot fill the boxes with the wrong rows.
  if (!reply || !m_client.IsLatest(reply.get())) return 0;
  const std::string& tag = reply->m_tag;
  if (tag == kTagSaveSeat) {
    // Lifted before the status is looked at, so that a save answered with an error can be tried
    // again.
    m_saving = false;
    if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(TRUE);
  }
  if (reply->m_status != kStatusOk) return 0;
  const std::string& body = reply->m_request.m_response;
  if (tag == kTagSeatLists) {
    // Starts from empty lists, so nothing of an earlier reply is left beside the new pairs.
    m_level1 = CCascadeLists();
    LoadPairTables(m_level1, body);
    m_level1Choice.ResetContent();
    bool sections = !m_level1.list1.empty();
    if (sections) Fill(m_level1Choice, m_level1.list1, true);
    EnableLevel(IDC_LEVEL1_LABEL, m_level1Choice, sections);
    // The rows belong to a section, and after this reply none is chosen yet; the box stays off
    // until a level 2 reply brings rows.
    EnableLevel(IDC_LEVEL2_LABEL, m_level2Choice, false);
    m_level2Choice.ResetContent();
    // Each reply brings the kinds for its own level in list2, and they replace those of the level
    // above.
    FillLeaves(m_level1.list2);
    Preselect(1);
  } else if (tag == kTagSeatLevel2) {
    m_level2 = CCascadeLists();
    LoadPairTables(m_level2, body);
    m_level2Choice.ResetContent();
    bool rows = !m_level2.list1.empty();
    if (rows) Fill(m_level2Choice, m_level2.list1, true);
    EnableLevel(IDC_LEVEL2_LABEL, m_level2Choice, rows);
    FillLeaves(m_level2.list2);
    Preselect(2);
  } else if (tag == kTagSeatLevel3) {
    m_level3 = CCascadeLists();
    LoadPairTables(m_level3, body);
    FillLeaves(m_level3.list2);
    Preselect(3);
  } else if (tag == kTagSaveSeat) {
    if (auto start = body.find(kMessageOpenTag), end = body.find(kMessageCloseTag);
        start != std::string::npos && end != std::string::npos && end >= start + std::char_traits<char>::length(kMessageOpenTag)) {
      // Moves past the opening tag, so that only the text between the tags is shown. The condition
      // above has made sure that the closing tag does not begin before this point.
      start += std::char_traits<char>::length(kMessageOpenTag);
      std::string message = body.substr(start, end - start);
      MessageBox(message.c_str(), kMessageCaption, MB_ICONINFORMATION);
      // A marker at the very start does not count: the server never puts it first.
      size_t marker = message.find(kSuccessMarker);
      if (marker != std::string::npos && marker > 0) EndDialog(IDOK);
    }
  }
  return 0;
}

void CSeatEditDlg::Preselect(int level) {
  // Each level once: a code the lists lack, or a list that did not load, leaves the box
  // unselected and asks nothing more. The operator's own choices are never overridden.
  if (Seat().field0.empty() || m_preselected[level] || m_levelsTouched) return;
  // Set before any request goes out, so a later reply for the same level does not start the walk
  // again.
  m_preselected[level] = true;
  const CCascadeLists& lists = level == 1 ? m_level1 : level == 2 ? m_level2 : m_level3;
  bool walkedDown = false;
  if (level < 3) {
    const std::string& code = level == 1 ? Seat().field2 : Seat().field3;
    CComboBox& box = level == 1 ? m_level1Choice : m_level2Choice;
    if (!code.empty() && code != kNullText) {
      // The stored code is turned into its name, because the box holds names only. A code the list
      // lacks gives an empty name, which selects nothing and ends the walk here.
      if (SelectExactName(box, NameOf(lists.list1, code))) {
        walkedDown = true;
        // Selecting by program raises no CBN_SELCHANGE, so the next level has to be requested
        // here. It also means that m_levelsTouched stays false and the walk can go on.
        if (level == 1) RequestLevel2(code);
        else RequestLevel3(code);
      }
    }
  }
  // The kind is selected at the level where the walk ends: a seat with a section but no row gets
  // it from the level 2 reply.
  if (!walkedDown && !m_leafTouched) SelectExactName(m_leafChoice, NameOf(lists.list2, Seat().field4));
  ShowStoredValues();
}

void CSeatEditDlg::ShowStoredValues() {
  // The stored values are shown once, and not at all after the operator has changed the number or
  // the state.
  if (m_valuesShown || m_valuesTouched) return;
  m_valuesShown = true;
  m_settingText = true;
  m_number.SetWindowText(Seat().field5.c_str());
  m_settingText = false;
  // Needs no guard like the number above, since setting a check by program raises no click.
  m_state.SetCheck(Seat().field8 == kSeatStateTaken ? BST_CHECKED : BST_UNCHECKED);
}

void CSeatEditDlg::OnLevel1Changed() {
  m_levelsTouched = true;
  std::string text = Text(m_level1Choice);
  if (text.empty()) {
    EnableLevel(IDC_LEVEL2_LABEL, m_level2Choice, false);
    m_level2Choice.ResetContent();
    // With no section chosen the kinds must be those of the top level again, so the first lists
    // are asked for anew.
    RequestLevel1();
    return;
  }
  RequestLevel2(FindCodeByName(m_level1.list1, text));
}

void CSeatEditDlg::OnLevel2Changed() {
  m_levelsTouched = true;
  std::string text = Text(m_level2Choice);
  if (!text.empty()) {
    RequestLevel3(FindCodeByName(m_level2.list1, text));
    return;
  }
  // With the row taken back, the section's own lists are loaded again, and their kinds replace
  // those of the row.
  RequestLevel2(FindCodeByName(m_level1.list1, Text(m_level1Choice)));
}

void CSeatEditDlg::OnLeafChanged() { m_leafTouched = true; }

void CSeatEditDlg::OnNumberChanged() {
  if (!m_settingText) m_valuesTouched = true;
}

void CSeatEditDlg::OnStateClicked() { m_valuesTouched = true; }

void CSeatEditDlg::OnOK() { Save(); }

void CSeatEditDlg::Save() {
  if (m_saving) return;  // one save at a time: a double click sends one request
  std::string level1 = Text(m_level1Choice);
  std::string level2 = Text(m_level2Choice);
  std::string number = Text(m_number);
  // A text without leading digits reads as 0 and is refused together with the numbers out of
  // range.
  int value = std::atoi(number.c_str());
  if (number.empty() || value < 1 || value > 999) {
    MessageBox(kMsgBadSeatNumber, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  std::string leaf = Text(m_leafChoice);
  if (leaf.empty()) {
    MessageBox(kMsgNoSeatCode, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // The kind's code is found in the list the box shows, even while a deeper level is on its way.
  const PairList& leaves = m_leafSource ? *m_leafSource
                                        : level1.empty() ? m_level1.list2 : level2.empty() ? m_level2.list2 : m_level3.list2;
  char position[64];
  std::snprintf(position, sizeof position, kSeatPositionFormat, Seat().row, Seat().column);
  // A seat that already has an id in field0 is changed; an empty one means a new seat.
  bool existing = !Seat().field0.empty();
  // Every value form-encoded: a typed "12&x=1" stays one value.
  std::string body = kKeySeatNumber + FormEncode(number);
  body += kKeySeatCode3 + FormEncode(FindCodeByName(leaves, leaf));
  body += kKeySeatCode1 + FormEncode(level1.empty() ? std::string() : FindCodeByName(m_level1.list1, level1));
  body += kKeySeatCode2 + FormEncode(FindCodeByName(m_level2.list1, level2));
  body += kKeyArea + FormEncode(Seat().field6);
  body += kKeyLayout + FormEncode(Seat().field9);
  body += kKeyHeaderField7 + FormEncode(Seat().field11);
  body += kKeyPositions + FormEncode(position);
  body += kKeySeatState + std::string(m_state.GetCheck() == BST_CHECKED ? "1" : "0");
  if (existing) body += kKeySeatList + FormEncode(Seat().field0);
  // In composed mode new and existing seats go to the same path, so this piece marks the new one.
  // Otherwise the path alone tells them apart.
  if (!existing && m_layoutMode == 1) body += kComposedNewSeatPiece;
  if (m_layoutMode == 1) body += kKeySessionRef + FormEncode(Seat().field10);
  // The flag and the disabled button are set before sending, and the reply to the save resets
  // both.
  m_saving = true;
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(FALSE);
  const char* path = m_layoutMode == 1 ? kComposedSaveSeatPath : existing ? kSaveSeatPath : kNewSeatPath;
  // The path is already chosen for the mode, so the same one is passed for both.
  SendRequest(path, path, kTagSaveSeat, body);
}
