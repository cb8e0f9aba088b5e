/*
 * Carries one buyer between the form's controls and m_record. Init comes first, once m_reply is
 * filled, because it shapes the form for its mode and loads the combos from the reply's code
 * lists. On the way out Validate pulls the edit texts into the string members and checks them, and
 * ReadRecord then copies those members, the combos and the check box into the record; without the
 * first step it would copy old text. FillFromRecord goes the other way, and PickBuyer uses it to
 * show a person found by the search dialog.
 */
#include "BuyerForm.h"

#include "BuyerSearchDlg.h"
#include "BuyerTexts.h"
#include "FoundationTexts.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CBuyerForm, CDialog)

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
// The last row (payment and note) is a reservation's only: inside the buyer-list dialog the form
// is this much shorter.
constexpr int kReservationRowHeight = 30;

constexpr DWORD kEdit = WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kCombo = WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;

// WS_CHILD with DS_CONTROL makes this a part of another window, with the tab key moving through
// its controls along with the parent's. The row at height 54 to 56 is the one Init cuts off in
// mode 1.
const winlayer::DialogTemplate kTemplate{
    kBuyerFormTemplate, 0, 0, 457, 70, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_STATIC, "姓名", 6, 8, 30, 10, WS_VISIBLE},
        {"Edit", 1012, "", 38, 6, 70, 13, kEdit},
        {"Static", 1045, "*", 110, 8, 6, 10, WS_VISIBLE},
        {"Button", 1042, kBuyerCitizenCaption, 122, 7, 52, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"Static", IDC_STATIC, "证件类型", 178, 8, 36, 10, WS_VISIBLE},
        {"ComboBox", 1035, "", 216, 6, 60, 120, kCombo},
        {"Static", IDC_STATIC, "证件号码", 282, 8, 36, 10, WS_VISIBLE},
        {"Edit", 1040, "", 320, 6, 80, 13, kEdit},
        {"Static", 1046, "*", 402, 8, 6, 10, WS_VISIBLE},
        {"Button", 1032, kBuyerSearchCaption, 410, 5, 44, 15, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
        {"Static", IDC_STATIC, "手机", 6, 24, 30, 10, WS_VISIBLE},
        {"Edit", 1039, "", 38, 22, 70, 13, kEdit},
        {"Static", 1048, "*", 110, 24, 6, 10, WS_VISIBLE},
        {"Static", IDC_STATIC, "联系地址", 122, 24, 36, 10, WS_VISIBLE},
        {"Edit", 1036, "", 160, 22, 240, 13, kEdit},
        {"Static", 1047, "*", 402, 24, 6, 10, WS_VISIBLE},
        {"Static", IDC_STATIC, "购票人类型", 6, 40, 42, 10, WS_VISIBLE},
        {"ComboBox", 1034, "", 50, 38, 58, 120, kCombo},
        {"Static", IDC_STATIC, "卡号", 122, 40, 30, 10, WS_VISIBLE},
        {"Edit", 1038, "", 160, 38, 80, 13, kEdit},
        {"Static", IDC_STATIC, kBuyerFormHint, 246, 40, 208, 10, WS_VISIBLE},
        {"Static", IDC_STATIC, "付款方式", 6, 56, 42, 10, WS_VISIBLE},
        {"ComboBox", 1037, "", 50, 54, 58, 120, kCombo},
        {"Static", IDC_STATIC, "备注", 122, 56, 30, 10, WS_VISIBLE},
        {"Edit", 1041, "", 160, 54, 240, 13, kEdit},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

void FillCombo(CComboBox& combo, const PairList& pairs) {
  combo.ResetContent();
  int i = 0;
  for (const CodePair& pair : pairs) {
    int at = combo.AddString(pair.second.c_str());
    // Each entry remembers the index of its pair, since AddString returns the place where the text
    // landed, which in a sorting combo need not be the order of the list. Chosen and SelectCode go
    // through this index and not through the position.
    combo.SetItemData(at, static_cast<DWORD_PTR>(i++));
  }
  combo.SetCurSel(0);
}

// The code and name of the combo's selection; false when nothing is selected.
bool Chosen(const CComboBox& combo, const PairList& pairs, std::string* code, std::string* name) {
  int sel = combo.GetCurSel();
  // On false the outputs are left untouched, so the caller's previous code and name remain.
  if (sel < 0) return false;
  size_t index = static_cast<size_t>(combo.GetItemData(sel));
  // Guards the walk below against an index beyond the list, for instance when the list was
  // replaced by a shorter one after the combo was filled.
  if (index >= pairs.size()) return false;
  auto pair = std::next(pairs.begin(), static_cast<long>(index));
  *code = pair->first;
  *name = pair->second;
  return true;
}

// Selects the first entry whose code is the given one; the selection stays when none is.
void SelectCode(CComboBox& combo, const PairList& pairs, const std::string& code) {
  for (int i = 0; i < combo.GetCount(); ++i) {
    size_t index = static_cast<size_t>(combo.GetItemData(i));
    if (index < pairs.size() && std::next(pairs.begin(), static_cast<long>(index))->first == code) {
      combo.SetCurSel(i);
      return;
    }
  }
}

bool AllDigits(const CString& text) {
  std::string s = text.GetString();
  // An empty text counts as all digits, so an optional number may stay blank; "12a" fails.
  return s.find_first_not_of("0123456789") == std::string::npos;
}

}  // namespace

BEGIN_MESSAGE_MAP(CBuyerForm, CDialog)
  ON_BN_CLICKED(1032, OnSearchButton)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CBuyerForm::CBuyerForm() : CDialog(kBuyerFormTemplate, nullptr) {}

CBuyerForm::~CBuyerForm() {
  // The form owns the brush last returned by OnCtlColor.
  if (m_brush) ::DeleteObject(m_brush);
}

void CBuyerForm::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1012, m_nameEdit);
  DDX_Control(pDX, 1036, m_text13Edit);
  DDX_Control(pDX, 1038, m_number2Edit);
  DDX_Control(pDX, 1039, m_phoneEdit);
  DDX_Control(pDX, 1040, m_identityEdit);
  DDX_Control(pDX, 1041, m_text12Edit);
  DDX_Control(pDX, 1034, m_combo1034);
  DDX_Control(pDX, 1035, m_combo1035);
  DDX_Control(pDX, 1037, m_combo1037);
  DDX_Control(pDX, 1045, m_marker1045);
  DDX_Control(pDX, 1046, m_marker1046);
  DDX_Control(pDX, 1047, m_marker1047);
  DDX_Control(pDX, 1048, m_marker1048);
  DDX_Control(pDX, 1042, m_citizen);
  DDX_Control(pDX, 1032, m_search);
  // The limits count characters as the operator sees them, whatever their bytes.
  DDX_Text(pDX, 1012, m_name);
  // Each length check directly follows the transfer of its own field, because a failed check puts
  // the focus on the control exchanged last.
  DDV_MaxChars(pDX, m_name, 20);
  DDX_Text(pDX, 1036, m_text13);
  DDV_MaxChars(pDX, m_text13, 100);
  DDX_Text(pDX, 1038, m_number2);
  DDV_MaxChars(pDX, m_number2, 20);
  // The phone has no length limit here; Validate demands exactly 11 digits instead.
  DDX_Text(pDX, 1039, m_phone);
  DDX_Text(pDX, 1040, m_identity);
  DDV_MaxChars(pDX, m_identity, 18);
  DDX_Text(pDX, 1041, m_text12);
  DDV_MaxChars(pDX, m_text12, 50);
}

void CBuyerForm::Init(bool mode) {
  m_mode = mode ? 1 : 0;
  if (m_mode == 1) {
    CRect r;
    GetWindowRect(&r);
    // The height is reduced from the current one, so every call in mode 1 takes off another 30
    // pixels; the form is meant to be initialised once.
    SetWindowPos(nullptr, 0, 0, r.Width(), r.Height() - kReservationRowHeight, SWP_NOMOVE | SWP_NOZORDER);
    // The asterisks mark what Validate requires. Mode 1 needs the identity number but neither
    // address nor phone, so the last two lose theirs; mode 0 is the reverse and hides the
    // identity's.
    m_marker1047.ShowWindow(SW_HIDE);
    m_marker1048.ShowWindow(SW_HIDE);
  } else {
    m_search.ShowWindow(SW_SHOW);
    m_marker1046.ShowWindow(SW_HIDE);
  }
  FillCombo(m_combo1035, m_reply.codeListA);
  FillCombo(m_combo1034, m_reply.codeListB);
  FillCombo(m_combo1037, m_reply.codeListC);
  m_citizen.SetCheck(BST_CHECKED);
}

bool CBuyerForm::Validate() {
  // False means that a length limit in DoDataExchange was exceeded; the exchange has already told
  // the operator, so no second message follows.
  if (!UpdateData(TRUE)) return false;
  // The chain stops at the first fault, so one message is shown at a time. Missing fields come
  // before malformed ones: in mode 1 an empty phone passes, but one of 10 digits is refused.
  const char* fault = nullptr;
  if (m_name.IsEmpty()) fault = kBuyerNameMissing;
  else if (m_mode == 0 && m_text13.IsEmpty()) fault = kBuyerText13Missing;
  else if (m_mode == 0 && m_phone.IsEmpty()) fault = kBuyerPhoneMissing;
  else if (m_mode == 1 && m_identity.IsEmpty()) fault = kBuyerIdMissing;
  else if (!m_phone.IsEmpty() && (m_phone.GetLength() != 11 || !AllDigits(m_phone))) fault = kBuyerPhoneInvalid;
  else if (!AllDigits(m_number2)) fault = kBuyerNumberInvalid;
  if (fault) {
    MessageBox(fault, kMessageCaption, MB_OK);
    return false;
  }
  return true;
}

void CBuyerForm::ReadRecord() {
  // The three combos deliver code and name together, so both fields always come from the same
  // pair. A combo without a selection leaves its two fields as they were.
  Chosen(m_combo1034, m_reply.codeListB, &m_record.field[8], &m_record.field[9]);
  Chosen(m_combo1035, m_reply.codeListA, &m_record.field[4], &m_record.field[11]);
  Chosen(m_combo1037, m_reply.codeListC, &m_record.field[6], &m_record.field[7]);
  m_record.field[1] = m_citizen.GetCheck() == BST_CHECKED ? kBuyerCodeA : kBuyerCodeB;
  m_record.field[0] = m_name.GetString();
  m_record.field[13] = m_text13.GetString();
  m_record.field[2] = m_number2.GetString();
  m_record.field[3] = m_phone.GetString();
  m_record.field[5] = m_identity.GetString();
  m_record.field[12] = m_text12.GetString();
}

void CBuyerForm::FillFromRecord() {
  m_name = m_record.field[0].c_str();
  m_text13 = m_record.field[13].c_str();
  m_number2 = m_record.field[2].c_str();
  m_phone = m_record.field[3].c_str();
  m_identity = m_record.field[5].c_str();
  m_text12 = m_record.field[12].c_str();
  // Only the code is looked up; the name kept in the record plays no part. A code missing from the
  // current list leaves the combo's present selection standing.
  SelectCode(m_combo1034, m_reply.codeListB, m_record.field[8]);
  SelectCode(m_combo1035, m_reply.codeListA, m_record.field[4]);
  SelectCode(m_combo1037, m_reply.codeListC, m_record.field[6]);
  // The two-valued code comes along with the person: a foreign buyer stays one when picked or
  // edited again.
  if (m_record.field[1] == kBuyerCodeA) m_citizen.SetCheck(BST_CHECKED);
  else if (m_record.field[1] == kBuyerCodeB) m_citizen.SetCheck(BST_UNCHECKED);
  // Moves the string members into the edits. The combos and the check box were set directly above,
  // as the exchange carries no values for them.
  UpdateData(FALSE);
}

void CBuyerForm::Clear() {
  // The edits are emptied directly; the string members keep their old text until the next Validate
  // reads the controls again.
  for (CEdit* edit : {&m_nameEdit, &m_text13Edit, &m_number2Edit, &m_phoneEdit, &m_identityEdit, &m_text12Edit})
    edit->SetWindowText("");
  for (CComboBox* combo : {&m_combo1034, &m_combo1035, &m_combo1037}) combo->SetCurSel(0);
  m_record.Clear();
}

void CBuyerForm::PickBuyer() {
  CBuyerSearchDlg search(this);
  // The pointer refers to a local dialog, so it is valid only while DoModal runs and is reset
  // before the function returns.
  m_searchDlg = &search;
  if (search.DoModal() == IDOK && search.m_picked) {
    // The person is copied, as the search dialog and what it holds end with this function.
    m_record = *search.m_picked;
    FillFromRecord();
  }
  m_searchDlg = nullptr;
}

HBRUSH CBuyerForm::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  HWND control = pWnd ? pWnd->m_hWnd : nullptr;
  bool marker = control && (control == m_marker1045.m_hWnd || control == m_marker1046.m_hWnd ||
                            control == m_marker1047.m_hWnd || control == m_marker1048.m_hWnd);
  bool edit = control && (control == m_nameEdit.m_hWnd || control == m_text13Edit.m_hWnd ||
                          control == m_number2Edit.m_hWnd || control == m_phoneEdit.m_hWnd ||
                          control == m_identityEdit.m_hWnd || control == m_text12Edit.m_hWnd);
  if (marker) pDC->SetTextColor(kRed);
  // Edits paint their text on white; labels, markers and the check box draw it without a
  // background of its own.
  if (edit) pDC->SetBkColor(kWhite);
  else pDC->SetBkMode(TRANSPARENT);
  // The system paints with the returned brush after this handler has ended, so it is held in the
  // member. Each call frees the previous brush first, which leaves one for the destructor.
  if (m_brush) ::DeleteObject(m_brush);
  m_brush = ::CreateSolidBrush(kWhite);
  return m_brush;
}
