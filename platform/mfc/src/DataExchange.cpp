// Dialog data exchange between member variables and controls. A value that does not convert is
// reported with a message box, the focus goes to its control and UpdateData returns FALSE; the
// remaining exchanges of that pass are skipped.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

#include "MfcTexts.h"
#include "afxwin.h"

// Moves values between dialog controls and variables, from control to variable when
// m_bSaveAndValidate is set and the other way otherwise. An exchange first calls PrepareCtrl or
// PrepareEditCtrl, which records the control in m_hWndLastControl; a DDV check reports against
// that record, so it must directly follow the DDX call it belongs to. Bad input goes through
// Report to Fail, which sets m_bFailed, and the exchanges and checks return at once when they see
// it. A control that is not in the dialog is skipped and its variable stays unchanged.
HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  m_hWndLastControl = control;
  m_bEditLastControl = FALSE;
  return control;
}

// PrepareCtrl clears the edit flag, so the flag is set after that call. It tells Fail to select
// the text as well as move the focus.
HWND CDataExchange::PrepareEditCtrl(int nIDC) {
  HWND control = PrepareCtrl(nIDC);
  m_bEditLastControl = TRUE;
  return control;
}

// The first failure wins: a second call returns before it can move the focus to another control.
// While loading the controls, a failure only marks the pass as failed.
void CDataExchange::Fail() {
  if (m_bFailed) return;
  m_bFailed = TRUE;
  if (!m_bSaveAndValidate || !m_hWndLastControl) return;
  ::SetFocus(m_hWndLastControl);
  // The range 0 to -1 selects the whole text, so the next typing replaces the rejected input.
  if (m_bEditLastControl) ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
}

namespace {

std::string TextOf(HWND control) {
  int length = ::GetWindowTextLengthA(control);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  int got = ::GetWindowTextA(control, &text[0], length + 1);
  // The reported length can be larger than the text really copied, so the string is cut to the
  // count that GetWindowTextA returns; 0 gives an empty string.
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return text;
}

// Sets the text only when it differs, so an unchanged control sees no change notification.
void SetTextIfChanged(HWND control, const char* text) {
  if (TextOf(control) != text) ::SetWindowTextA(control, text);
}

// The message box comes first because it takes the focus while it is open; Fail sets the focus
// after it has closed.
void Report(CDataExchange* pDX, const char* prompt) {
  AfxMessageBox(prompt, MB_ICONEXCLAMATION);
  pDX->Fail();
}

// For " 42 " the first kept position is 1 and the last is 2, so two characters are returned. Text
// of only spaces and tabs becomes empty, which the parsers below refuse.
std::string Trimmed(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// Whole-text integer parsing: an optional sign, digits, spaces around.
bool ParseSigned(const std::string& raw, long long low, long long high, long long& out) {
  std::string text = Trimmed(raw);
  if (text.empty()) return false;
  // strtoll reports overflow through errno but never resets it, so an old error would otherwise
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  long long value = std::strtoll(text.c_str(), &end, 10);
  // errno catches overflow, *end catches trailing characters as in "12a", and end at the start
  // means no digits were read. The result is written only when all tests pass.
  if (errno || *end || end == text.c_str() || value < low || value > high) return false;
  out = value;
  return true;
}

bool ParseUnsigned(const std::string& raw, unsigned long long high, unsigned long long& out) {
  std::string text = Trimmed(raw);
  // strtoull accepts a minus sign and wraps the value round: "-18446744073709551615" would come
  // out as 1 and pass the range test, so the sign is refused first.
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (errno || *end || end == text.c_str() || value > high) return false;
  out = value;
  return true;
}

bool ParseReal(const std::string& raw, double& out) {
  std::string text = Trimmed(raw);
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  double value = std::strtod(text.c_str(), &end);
  // strtod also accepts words such as "inf" and "nan"; isfinite refuses them. A number too large
  // for a double, such as 1e999, is refused too.
  if (errno || *end || end == text.c_str() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

// The caller passes limits that fit T, so the cast after parsing loses nothing. For a short,
// "40000" is above 32767: the prompt is shown, the pass fails and the variable keeps its old
// value. An empty field fails in the same way.
template <class T>
void ExchangeSigned(CDataExchange* pDX, int nIDC, T& value, long long low, long long high, const char* prompt) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    long long parsed = 0;
    if (!ParseSigned(TextOf(control), low, high, parsed)) return Report(pDX, prompt);
    value = static_cast<T>(parsed);
  } else {
    SetTextIfChanged(control, std::to_string(static_cast<long long>(value)).c_str());
  }
}

// The unsigned counterpart has an upper limit only, as ParseUnsigned already refuses a minus sign.
// For a BYTE the limit is 255, so "300" is reported and the variable is not touched.
template <class T>
void ExchangeUnsigned(CDataExchange* pDX, int nIDC, T& value, unsigned long long high, const char* prompt) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    unsigned long long parsed = 0;
    if (!ParseUnsigned(TextOf(control), high, parsed)) return Report(pDX, prompt);
    value = static_cast<T>(parsed);
  } else {
    SetTextIfChanged(control, std::to_string(static_cast<unsigned long long>(value)).c_str());
  }
}

// digits is the number of significant digits shown: 15 for double and 6 for float, few enough that
// a float holding 0.1 shows as 0.1 and not as 0.100000001. Loading and then saving can therefore
// round a value that needs more digits.
template <class T>
void ExchangeReal(CDataExchange* pDX, int nIDC, T& value, int digits) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    double parsed = 0;
    if (!ParseReal(TextOf(control), parsed)) return Report(pDX, afxtexts::kParseRealPrompt);
    value = static_cast<T>(parsed);
  } else {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g", digits, static_cast<double>(value));
    SetTextIfChanged(control, text);
  }
}

// The buttons of the radio group that starts at the first control.
std::vector<HWND> RadioGroup(HWND first) {
  std::vector<HWND> group;
  // The walk follows the sibling order of the dialog and ends at the next control with WS_GROUP;
  // the first control is exempt because it normally carries that style itself. Controls that are
  // not radio buttons are passed over and take no index: radio, label, radio gives indexes 0 and
  // 1.
  for (HWND w = first; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (w != first && (::GetWindowLongPtrA(w, GWL_STYLE) & WS_GROUP)) break;
    if (::SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) group.push_back(w);
  }
  return group;
}

std::string ItemText(HWND control, UINT lengthMessage, UINT textMessage, int index) {
  LRESULT length = ::SendMessageA(control, lengthMessage, static_cast<WPARAM>(index), 0);
  // The list and combo box messages answer a bad index with a negative error value, so no buffer
  // is made from it.
  if (length < 0) return std::string();
  std::string text(static_cast<size_t>(length) + 1, '\0');
  ::SendMessageA(control, textMessage, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&text[0]));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Characters of a UTF-8 text: the limits of DDV_MaxChars are what the operator types, not bytes.
size_t CharacterCount(const char* text) {
  size_t count = 0;
  // Continuation bytes have the form 10xxxxxx and are not counted, so the two bytes C3 A9 of one
  // accented letter count as one character.
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) count += (*p & 0xC0) != 0x80;
  return count;
}

}  // namespace

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // The control is subclassed on the first pass that finds it, whatever the direction. Later
  // passes see m_hWnd set and return; without that test each UpdateData would subclass it again.
  if (pDX->m_bFailed || rControl.m_hWnd) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (control) rControl.SubclassWindow(control);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareEditCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) value = TextOf(control);
  else SetTextIfChanged(control, value);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  ExchangeSigned(pDX, nIDC, value, INT32_MIN, INT32_MAX, afxtexts::kParseIntPrompt);
}
// The limits are those of 32 bits even where long is wider, so a number that does not fit an int
// is refused here too.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  ExchangeSigned(pDX, nIDC, value, INT32_MIN, INT32_MAX, afxtexts::kParseIntPrompt);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, short& value) {
  ExchangeSigned(pDX, nIDC, value, INT16_MIN, INT16_MAX, afxtexts::kParseIntPrompt);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  ExchangeUnsigned(pDX, nIDC, value, UINT32_MAX, afxtexts::kParseUIntPrompt);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
  ExchangeUnsigned(pDX, nIDC, value, 255, afxtexts::kParseBytePrompt);
}
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) { ExchangeReal(pDX, nIDC, value, 15); }
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, float& value) { ExchangeReal(pDX, nIDC, value, 6); }

// The value is the button's check state, so a three-state box can also give 2 (BST_INDETERMINATE),
// not just 0 or 1.
void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) value = static_cast<int>(::SendMessageA(control, BM_GETCHECK, 0, 0));
  else ::SendMessageA(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// nIDC must name the first button of the group, and value is the index within it. -1 means that no
// button is checked, and loading -1 clears them all.
void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  if (pDX->m_bFailed) return;
  HWND first = pDX->PrepareCtrl(nIDC);
  if (!first) return;
  std::vector<HWND> group = RadioGroup(first);
  if (pDX->m_bSaveAndValidate) {
    value = -1;
    for (size_t i = 0; i < group.size(); ++i)
      if (::SendMessageA(group[i], BM_GETCHECK, 0, 0) == BST_CHECKED) value = static_cast<int>(i);
    return;
  }
  // Each button is set explicitly because BM_SETCHECK does not clear the other buttons of the
  // group.
  for (size_t i = 0; i < group.size(); ++i)
    ::SendMessageA(group[i], BM_SETCHECK, static_cast<int>(i) == value ? BST_CHECKED : BST_UNCHECKED, 0);
}

// -1 stands for no selection in both directions: LB_GETCURSEL returns it, and LB_SETCURSEL with it
// clears the selection.
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

// Loading selects the first item that begins with the value, so "Re" can select "Red"; when none
// matches, the selection is cleared. Saving without a selection gives an empty string.
void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    int index = static_cast<int>(::SendMessageA(control, LB_GETCURSEL, 0, 0));
    value = index >= 0 ? ItemText(control, LB_GETTEXTLEN, LB_GETTEXT, index) : std::string();
  } else if (::SendMessageA(control, LB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
             LB_ERR) {
    ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) return DDX_LBString(pDX, nIDC, value);
  // The start index -1 searches the whole list, and the full item must match, though not its
  // letter case. If nothing is found, the LB_ERR result is -1, which clears the selection in the
  // next call.
  LRESULT found = ::SendMessageA(control, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  ::SendMessageA(control, LB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) index = static_cast<int>(::SendMessageA(control, CB_GETCURSEL, 0, 0));
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) {
    // The text of the combo box is read, not a list item, so text typed by the user is saved even
    // when it is not in the list.
    value = TextOf(control);
  } else if (::SendMessageA(control, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString())) ==
             CB_ERR) {
    // A drop-down list keeps its selection; an editable combo box shows the text.
    SetTextIfChanged(control, value);
  }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
  if (pDX->m_bFailed) return;
  HWND control = pDX->PrepareCtrl(nIDC);
  if (!control) return;
  if (pDX->m_bSaveAndValidate) return DDX_CBString(pDX, nIDC, value);
  LRESULT found = ::SendMessageA(control, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(value.GetString()));
  // Unlike the list box version, a value that is not in the list is offered as text before any
  // selection is changed.
  if (found == CB_ERR) SetTextIfChanged(control, value);
  else ::SendMessageA(control, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
}

// While loading, this sets the typing limit of the control; while saving, it counts the
// characters. Both use the control last prepared.
void AFXAPI DDV_MaxChars(CDataExchange* pDX, CString const& value, int nChars) {
  if (pDX->m_bFailed || !pDX->m_hWndLastControl) return;
  if (!pDX->m_bSaveAndValidate) {
    char name[16] = {0};
    ::GetClassNameA(pDX->m_hWndLastControl, name, sizeof name);
    // Window class names ignore case, hence strcasecmp. A combo box takes its limit through a
    // message of its own.
    UINT message = strcasecmp(name, WC_COMBOBOXA) == 0 ? CB_LIMITTEXT : EM_LIMITTEXT;
    ::SendMessageA(pDX->m_hWndLastControl, message, static_cast<WPARAM>(nChars), 0);
    return;
  }
  // Exactly nChars characters still pass. The count is made signed before comparing, since a
  // negative nChars would otherwise turn into a huge unsigned limit.
  if (static_cast<long long>(CharacterCount(value.GetString())) > nChars) {
    char prompt[128];
    std::snprintf(prompt, sizeof prompt, afxtexts::kMaxCharsFormat, nChars);
    Report(pDX, prompt);
  }
}

// An int widens to long without loss, so the long check and its prompt serve both types.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  DDV_MinMaxLong(pDX, value, minVal, maxVal);
}

// Both bounds are allowed values. The check runs only while saving: a variable outside the range
// is still shown in the control without a message.
void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
  if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char prompt[128];
  std::snprintf(prompt, sizeof prompt, afxtexts::kRangeIntFormat, minVal, maxVal);
  Report(pDX, prompt);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
  if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char prompt[128];
  // The casts fix the argument types of the variadic call; kRangeUIntFormat has to agree with
  // them.
  std::snprintf(prompt, sizeof prompt, afxtexts::kRangeUIntFormat, static_cast<unsigned long>(minVal),
                static_cast<unsigned long>(maxVal));
  Report(pDX, prompt);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal) {
  // The test asks whether the value is inside the range, so a NaN, for which both comparisons are
  // false, is reported as outside.
  if (pDX->m_bFailed || !pDX->m_bSaveAndValidate || (value >= minVal && value <= maxVal)) return;
  char prompt[128];
  std::snprintf(prompt, sizeof prompt, afxtexts::kRangeRealFormat, minVal, maxVal);
  Report(pDX, prompt);
}
