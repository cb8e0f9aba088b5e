/*
 * Drives two child panels of the checkout dialog: one counts down the hold time and ends the
 * checkout at zero, the other turns the operator's sale choices into fields. Both work from the
 * owner's reply, so Show and Init must run after that reply has arrived and the panel windows
 * exist. On the options panel a change goes through Read, which looks up the price category of the
 * chosen type, checks percent and days and refreshes the expiry. The owner then learns of it by a
 * posted message and has to fetch the values itself. The background brush, the number check and
 * the server time parser are shared helpers.
 */
#include "CheckoutPanels.h"

#include <cstdio>
#include <cstdlib>

#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "FoundationTexts.h"
#include "atltime.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CCheckoutInfoPanel, CDialog)
IMPLEMENT_DYNAMIC(CSaleOptionsPanel, CDialog)

namespace {

constexpr UINT_PTR kCountdownTimer = 1;
constexpr UINT kCountdownPeriodMs = 1000;
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
constexpr long long kDaySeconds = 86400;

const winlayer::DialogTemplate kInfoTemplate{
    kCheckoutInfoTemplate, 0, 0, 457, 48, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_STATIC, kInfoShowLabel, 6, 6, 28, 10, WS_VISIBLE},
        {"Static", 1021, "", 34, 6, 150, 10, WS_VISIBLE | SS_LEFTNOWORDWRAP},
        {"Static", IDC_STATIC, kInfoHallLabel, 190, 6, 28, 10, WS_VISIBLE},
        {"Static", 1022, "", 218, 6, 100, 10, WS_VISIBLE | SS_LEFTNOWORDWRAP},
        {"Static", IDC_STATIC, kInfoDateLabel, 324, 6, 28, 10, WS_VISIBLE},
        {"Static", 1023, "", 352, 6, 100, 10, WS_VISIBLE | SS_LEFTNOWORDWRAP},
        {"Static", IDC_STATIC, kInfoCountLabel, 6, 20, 28, 10, WS_VISIBLE},
        {"Static", 1024, "", 34, 20, 60, 10, WS_VISIBLE},
        {"Static", IDC_STATIC, kInfoTimeLabel, 100, 20, 52, 10, WS_VISIBLE},
        {"Static", 1025, "", 152, 20, 90, 10, WS_VISIBLE},
        {"Static", IDC_STATIC, kInfoAmountLabel, 250, 20, 28, 10, WS_VISIBLE},
        {"Static", 1026, "", 278, 20, 174, 10, WS_VISIBLE | SS_LEFTNOWORDWRAP},
        {"Static", 1044, "", 6, 34, 446, 10, WS_VISIBLE},
    }};
winlayer::ResourceRegistration g_infoTemplate(kInfoTemplate);

// The last 16 dialog units (30 pixels) hold the reservation days, which a sale with printing
// does not show.
const winlayer::DialogTemplate kOptionsTemplate{
    kSaleOptionsTemplate, 0, 0, 457, 64, WS_CHILD | DS_CONTROL, 0, "", "", 0,
    {
        {"Static", IDC_STATIC, "票类：", 6, 8, 26, 10, WS_VISIBLE},
        {"ComboBox", 1028, "", 32, 6, 110, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "渠道：", 152, 8, 26, 10, WS_VISIBLE},
        {"ComboBox", 1029, "", 178, 6, 110, 120, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Static", IDC_STATIC, "折扣：", 298, 8, 26, 10, WS_VISIBLE},
        {"Edit", 1030, "", 324, 6, 30, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Static", IDC_STATIC, "%", 357, 8, 10, 10, WS_VISIBLE},
        {"Button", 1027, "打印实收价", 6, 28, 80, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"Button", 1026, "打印票面价", 94, 28, 80, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"Button", 1081, "不打印票价", 182, 28, 80, 12, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX},
        {"Static", IDC_STATIC, "预留天数：", 6, 50, 42, 10, WS_VISIBLE},
        {"Edit", 1031, "", 48, 48, 30, 13, WS_VISIBLE | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL},
        {"Static", IDC_STATIC, "天，保留至：", 82, 50, 52, 10, WS_VISIBLE},
        {"Static", 1048, "", 134, 50, 120, 10, WS_VISIBLE},
    }};
winlayer::ResourceRegistration g_optionsTemplate(kOptionsTemplate);

// The panel owns the brush through its member: the former one is deleted before a new one takes
// its place, and the destructor frees the last. Callers must not delete or keep the returned
// handle.
HBRUSH WhiteBrush(HBRUSH& brush) {
  if (brush) ::DeleteObject(brush);
  brush = ::CreateSolidBrush(kWhite);
  return brush;
}

bool IsSpecialSession(const std::string& key) { return key == kSpecialSessionKeyA || key == kSpecialSessionKeyB; }

// Passing LPCTSTR to std::string compiles only in a narrow-character build, so the text stays in
// the ANSI code page.
std::string TextOf(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// One to digits decimal digits.
bool IsNumber(const std::string& text, size_t digits) {
  // The length limit also keeps the later atoi calls within int range. Signs, spaces and decimal
  // points are refused, so "-5" and "5 " are no numbers.
  if (text.empty() || text.size() > digits) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// The server time "year-month-day hour:minute:second" as a local time; false for any other text.
bool ParseServerTime(const std::string& text, CTime* time) {
  const char* separators[5] = {kDateSep, kDateSep, kDateTimeSep, kTimeSep, kTimeSep};
  int parts[6] = {};
  size_t at = 0;
  for (int i = 0; i < 6; ++i) {
    // The first five parts end at their separator, the sixth takes the rest of the text. For
    // "2024-5-1 9:05:00" the parts are 2024, 5, 1, 9, 5 and 0; trailing text after the seconds
    // makes the last part fail IsNumber.
    size_t end = i < 5 ? text.find(separators[i], at) : text.size();
    if (end == std::string::npos) return false;
    std::string part = text.substr(at, end - at);
    if (!IsNumber(part, i == 0 ? 4 : 2)) return false;
    parts[i] = std::atoi(part.c_str());
    // Steps over the separator by its full length, so a separator may be longer than one
    // character.
    at = end + (i < 5 ? std::char_traits<char>::length(separators[i]) : 0);
  }
  if (parts[0] < 1970 || parts[1] < 1 || parts[1] > 12 || parts[2] < 1 || parts[2] > 31 || parts[3] > 23 || parts[4] > 59 ||
      parts[5] > 59)
    return false;
  CTime value(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
  // -1 is how a time that cannot be represented shows itself. The caller's value is written only
  // after this last check, so it stays untouched on failure.
  if (value.GetTime() == -1) return false;
  *time = value;
  return true;
}

}  // namespace

// Accepts whole numbers from 0 to 100: "100" and "007" pass, "101", "12.5" and the empty text do
// not.
bool IsPercentText(const std::string& text) { return IsNumber(text, 3) && std::atoi(text.c_str()) < 101; }

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CCheckoutInfoPanel, CDialog)
  ON_WM_TIMER()
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CCheckoutInfoPanel::CCheckoutInfoPanel() : CDialog(kCheckoutInfoTemplate, nullptr) {}

CCheckoutInfoPanel::~CCheckoutInfoPanel() {
  if (m_brush) ::DeleteObject(m_brush);
}

void CCheckoutInfoPanel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1021, m_showLabel);
  DDX_Control(pDX, 1022, m_hallLabel);
  DDX_Control(pDX, 1023, m_dateLabel);
  DDX_Control(pDX, 1024, m_countLabel);
  DDX_Control(pDX, 1025, m_timeLabel);
  DDX_Control(pDX, 1026, m_amountLabel);
  DDX_Control(pDX, 1044, m_countdown);
}

// Needs the panel's window, because the timer and the labels hang on it. A hold time that is empty
// or not numeric becomes 0 through atoi, which ends the checkout at the first tick, one second
// later. Calling it again restarts the same timer with the new hold time.
void CCheckoutInfoPanel::Show(CCheckoutDlg* owner) {
  m_owner = owner;
  m_seconds = std::atoi(owner->m_reply.holdSeconds.c_str());
  SetTimer(kCountdownTimer, kCountdownPeriodMs, nullptr);
  m_showLabel.SetWindowText(owner->m_showSession.field[1].c_str());
  m_hallLabel.SetWindowText(owner->m_showSession.field[2].c_str());
  m_dateLabel.SetWindowText(owner->m_showSession.field[4].c_str());
  m_countLabel.SetWindowText(owner->m_totalText.c_str());
  m_timeLabel.SetWindowText(owner->m_reply.serverTime.c_str());
}

// Each tick shows the remaining seconds and then takes one off. With a hold time of 3 the ticks
// show 3, 2 and 1, and the fourth finds 0 and asks the owner to close. The close is posted, not
// called, so this handler returns before the dialog goes away.
void CCheckoutInfoPanel::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kCountdownTimer && m_owner) {
    // Run out, or never given (a hold time of 0 or below): the checkout ends.
    if (m_seconds <= 0) ::PostMessageA(m_owner->m_hWnd, WM_CLOSE, 0, 0);
    const char* word = m_owner->m_mode == 1 ? kModeWordPrint : kModeWordOrder;
    bool special = m_owner->m_mode == 0 && IsSpecialSession(m_owner->m_showSession.field[0]);
    char text[256];
    std::snprintf(text, sizeof text, special ? kCountdownFormatSpecial : kCountdownFormat, word, m_seconds);
    --m_seconds;
    // The count and the closing go on even when the text is not shown, that is in a mode other
    // than 0 without the alternative buyer mode.
    if (m_owner->m_mode == 0 || m_owner->m_reply.buyerMode == kFlagAlt) m_countdown.SetWindowText(text);
  }
  CDialog::OnTimer(nIDEvent);
}

// The base class's brush is dropped in favour of the white one; transparent text mode lets that
// background show behind the label text.
HBRUSH CCheckoutInfoPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  if (pWnd && pWnd->GetDlgCtrlID() == 1044) pDC->SetTextColor(kRed);
  pDC->SetBkMode(TRANSPARENT);
  return WhiteBrush(m_brush);
}

// ---------------------------------------------------------------------------------------------
BEGIN_MESSAGE_MAP(CSaleOptionsPanel, CDialog)
  ON_CBN_SELCHANGE(1028, OnTypeChanged)
  ON_CBN_SELCHANGE(1029, OnOptionChanged)
  ON_BN_CLICKED(1026, OnOptionChanged)
  ON_BN_CLICKED(1027, OnOptionChanged)
  ON_BN_CLICKED(1081, OnExtrasClicked)
  ON_EN_CHANGE(1030, NotifyOwner)
  ON_EN_CHANGE(1031, OnDaysChanged)
  ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

CSaleOptionsPanel::CSaleOptionsPanel() : CDialog(kSaleOptionsTemplate, nullptr) {}

CSaleOptionsPanel::~CSaleOptionsPanel() {
  if (m_brush) ::DeleteObject(m_brush);
}

void CSaleOptionsPanel::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1028, m_typeCombo);
  DDX_Control(pDX, 1029, m_optionCombo);
  DDX_Control(pDX, 1030, m_percentEdit);
  // The info panel uses the number 1026 too, for its amount label. The two do not clash because a
  // control id is looked up within its own dialog.
  DDX_Control(pDX, 1026, m_box1026);
  DDX_Control(pDX, 1048, m_expiryLabel);
  DDX_Control(pDX, 1031, m_daysEdit);
  DDX_Text(pDX, 1030, m_percentText);
  DDX_Text(pDX, 1031, m_days);
  // Must stay directly behind the DDX_Text of the days: MFC reports a range error on the control
  // exchanged last. On failure UpdateData shows the message and returns FALSE.
  DDV_MinMaxInt(pDX, m_days, kMinReserveDays, kMaxReserveDays);
}

BOOL CSaleOptionsPanel::OnInitDialog() {
  CDialog::OnInitDialog();
  return TRUE;
}

// False until Init has set the owner.
bool CSaleOptionsPanel::SpecialSession() const { return m_owner && IsSpecialSession(m_owner->m_showSession.field[0]); }

// The panel sits in a collapsible frame, so the checkout dialog is the parent's parent. Posting
// lets the current handler finish first, and several quick changes may queue several messages.
// Without either parent nothing is sent.
void CSaleOptionsPanel::NotifyOwner() {
  if (CWnd* panel = GetParent())
    if (CWnd* checkout = panel->GetParent()) checkout->PostMessage(WM_SALE_OPTIONS_CHANGED, 0, 0);
}

// The combo items carry pointers to the code strings inside the owner's reply, not copies. The
// reply's lists must therefore stay alive and unchanged while the combos are filled; after a new
// reply, call this again before anything reads the selection.
void CSaleOptionsPanel::Init(CCheckoutDlg* owner) {
  m_owner = owner;
  m_typeCombo.ResetContent();
  for (const CodePair& pair : owner->m_reply.categoryTypes) {
    int index = m_typeCombo.AddString(pair.second.c_str());
    m_typeCombo.SetItemDataPtr(index, const_cast<std::string*>(&pair.first));
  }
  m_optionCombo.ResetContent();
  for (const CodePair& pair : owner->m_reply.optionCodes) {
    int index = m_optionCombo.AddString(pair.second.c_str());
    m_optionCombo.SetItemDataPtr(index, const_cast<std::string*>(&pair.first));
  }
  m_typeCombo.SetCurSel(0);
  m_optionCombo.SetCurSel(0);
  // SetCurSel sends no selection message, so the handler is called by hand to apply the first
  // type's settings.
  OnTypeChanged();
  UpdateExpiry();
}

// Copies the controls into the members and returns whether the input is usable. The type's codes
// and flags are set before the checks that can fail, so they are current even after most false
// returns; with no categories at all nothing is changed. With quiet set, the percent text is not
// checked.
bool CSaleOptionsPanel::Read(bool quiet) {
  if (!m_owner || m_owner->m_reply.categoriesByType.empty()) return false;
  int type = m_typeCombo.GetCurSel();
  auto* typeCode = type < 0 ? nullptr : static_cast<const std::string*>(m_typeCombo.GetItemDataPtr(type));
  m_typeCode = typeCode ? *typeCode : std::string();
  auto found = m_owner->m_reply.categoriesByType.find(m_typeCode);
  // A type code without a category gets a default-constructed record instead of ending the read.
  CPriceCategory record = found == m_owner->m_reply.categoriesByType.end() ? CPriceCategory() : found->second;
  m_extrasText = record.field[6];
  m_boxCode = record.field[10];
  m_extrasEnabled = record.field[6] == kFlagOn;
  m_percentEnabled = record.field[1] == kFlagOn;
  int option = m_optionCombo.GetCurSel();
  auto* optionCode = option < 0 ? nullptr : static_cast<const std::string*>(m_optionCombo.GetItemDataPtr(option));
  m_optionCode = optionCode ? *optionCode : std::string();
  m_check1027 = IsDlgButtonChecked(1027) == BST_CHECKED;
  m_check1026 = IsDlgButtonChecked(1026) == BST_CHECKED;
  // Has to come after m_percentEnabled is set, since CheckPercent decides by it.
  if (!CheckPercent(quiet)) {
    m_percentText = kDefaultPercent;
    return false;
  }
  if (!UpdateData(TRUE)) return false;
  m_check1081 = IsDlgButtonChecked(1081) == BST_CHECKED;
  // The fixed number of days replaces the typed one after UpdateData has run, so m_days still
  // holds the earlier value here. UpdateExpiry at the end exchanges the data again and brings it
  // into line.
  if (SpecialSession()) {
    m_daysEdit.SetWindowText(kSpecialDays);
    m_daysEdit.EnableWindow(FALSE);
  }
  std::string days = TextOf(m_daysEdit);
  int value = std::atoi(days.c_str());
  if (!days.empty() && (value < kMinReserveDays || value > kMaxReserveDays)) {
    MessageBox(kDaysOutOfRange, kMessageCaption, MB_ICONINFORMATION);
    return false;
  }
  // The days that go with the order, the special sessions' included, are the ones the expiry shows.
  UpdateExpiry();
  return true;
}

// When the type allows a percentage, an empty field counts as the default, and a bad one is
// selected for overtyping before the message appears. When it does not, leftover text is cleared
// so that EffectivePercent falls back to the default.
bool CSaleOptionsPanel::CheckPercent(bool quiet) {
  if (m_percentEnabled) {
    if (quiet) return true;
    std::string text = TextOf(m_percentEdit);
    if (text.empty()) text = kDefaultPercent;
    if (IsPercentText(text)) return true;
    m_percentEdit.SetSel(0, -1);
    m_percentEdit.SendMessage(EM_SCROLLCARET);
    AfxMessageBox(kPercentInvalid);
    return false;
  }
  if (!TextOf(m_percentEdit).empty()) m_percentEdit.SetWindowText("");
  return true;
}

// Can be called before the edit control exists and then gives the default. The text is returned as
// typed, without a range check; that is CheckPercent's part.
std::string CSaleOptionsPanel::EffectivePercent() const {
  std::string text = ::IsWindow(m_percentEdit.m_hWnd) ? TextOf(m_percentEdit) : std::string();
  return text.empty() ? std::string(kDefaultPercent) : text;
}

void CSaleOptionsPanel::OnTypeChanged() {
  // Quiet, because the percent text still belongs to the previous type and is replaced below. The
  // result is not needed: the three settings used here are set before the checks.
  Read(true);
  for (int id : {1026, 1027, 1081})
    if (CWnd* box = GetDlgItem(id)) box->EnableWindow(m_extrasEnabled ? TRUE : FALSE);
  // The category's code picks the starting marks: off clears both boxes, on ticks 1027, and any
  // other value ticks 1026. CheckDlgButton sends no click message, so m_check1026 and m_check1027
  // take up the new marks at the next Read.
  if (m_boxCode == kFlagOff) {
    CheckDlgButton(1026, BST_UNCHECKED);
    CheckDlgButton(1027, BST_UNCHECKED);
  } else if (m_boxCode == kFlagOn) {
    CheckDlgButton(1027, BST_CHECKED);
    CheckDlgButton(1026, BST_UNCHECKED);
  } else {
    CheckDlgButton(1026, BST_CHECKED);
    CheckDlgButton(1027, BST_UNCHECKED);
  }
  if (m_percentEnabled) {
    m_percentEdit.SetWindowText(kDefaultPercent);
    m_percentEdit.EnableWindow(TRUE);
  } else {
    // The field was already emptied by CheckPercent during the Read above.
    m_percentEdit.EnableWindow(FALSE);
  }
  NotifyOwner();
}

// The owner is notified even when Read refuses the input, so its handler cannot take the message
// as a sign of valid values.
void CSaleOptionsPanel::OnOptionChanged() {
  Read(false);
  NotifyOwner();
}

// Greys or frees the two price boxes without touching their marks. m_check1081 follows at the next
// Read, and the owner is not notified from here.
void CSaleOptionsPanel::OnExtrasClicked() {
  BOOL enable = IsDlgButtonChecked(1081) == BST_CHECKED ? FALSE : TRUE;
  for (int id : {1026, 1027})
    if (CWnd* box = GetDlgItem(id)) box->EnableWindow(enable);
}

// Returns 0 for text that is empty, not numeric, longer than two digits or out of range, and
// ShowExpiry takes 0 as no expiry. It reads the control directly instead of calling UpdateData,
// which would raise a message in the middle of typing.
int CSaleOptionsPanel::TypedDays() const {
  std::string text = TextOf(m_daysEdit);
  if (!IsNumber(text, 2)) return 0;
  int days = std::atoi(text.c_str());
  return days >= kMinReserveDays && days <= kMaxReserveDays ? days : 0;
}

void CSaleOptionsPanel::OnDaysChanged() {
  // While the operator types, a number that is no reservation yet shows no expiry (and no message).
  if (!m_owner) return;
  ShowExpiry(TypedDays());
}

// The strict counterpart of OnDaysChanged: UpdateData reports bad input with a message. The days
// are then selected for correction, and the expiry label keeps its previous text.
void CSaleOptionsPanel::UpdateExpiry() {
  if (!UpdateData(TRUE)) {
    m_daysEdit.SetSel(0, -1);
    m_daysEdit.SendMessage(EM_SCROLLCARET);
    return;
  }
  ShowExpiry(m_days);
}

void CSaleOptionsPanel::ShowExpiry(int days) {
  CTime serverTime;
  if (days <= 0 || !m_owner || !ParseServerTime(m_owner->m_reply.serverTime, &serverTime)) {
    m_expiryLabel.SetWindowText("");
    return;
  }
  // Counts from the server time in the reply, not from this computer's clock. Three days add 3 *
  // 86400 = 259200 seconds, which carries over month and year ends without date arithmetic.
  CTime expiry(serverTime.GetTime() + static_cast<__time64_t>(days) * kDaySeconds);
  CString text = expiry.Format(kExpiryDateFormat) + kDateTimeSep + expiry.Format(kExpiryTimeFormat);
  m_expiryLabel.SetWindowText(text);
}

HBRUSH CSaleOptionsPanel::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  // The edit fields get an opaque white text background, while the other controls draw their text
  // transparently over the white brush.
  if (id == 1030 || id == 1031) {
    pDC->SetBkColor(kWhite);
  } else {
    pDC->SetBkMode(TRANSPARENT);
  }
  if (id == 1048) pDC->SetTextColor(kRed);
  return WhiteBrush(m_brush);
}
