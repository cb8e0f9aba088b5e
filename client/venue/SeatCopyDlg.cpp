/*
 * Asks how seats are to be copied and turns the answers into row and column offsets for the
 * caller. OnInitDialog fills the controls from the local settings, and OnOK checks the three
 * edits, sets the result members and stores the answers for the next time. Both use the path kept
 * in m_settingsPath, and the results mean nothing until the dialog has closed with IDOK.
 */
#include "SeatCopyDlg.h"

#include "FoundationTexts.h"
#include "LocalSettings.h"
#include "SeatLayoutDlg.h"
#include "SeatMoveDlg.h"
#include "VenueResources.h"
#include "VenueTexts.h"

CSeatCopyDlg::CSeatCopyDlg(CWnd* pParent) : CDialog(IDD, pParent) { RegisterVenueResources(); }

void CSeatCopyDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_COPY_STEP, m_stepEdit);
  DDX_Control(pDX, IDC_COPY_INCREMENT, m_incrementEdit);
  DDX_Control(pDX, IDC_COPY_COUNT, m_countEdit);
  DDX_Control(pDX, IDC_RAISE_NUMBER_B, m_raiseNumberB);
}

BOOL CSeatCopyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // An empty path (a current folder too long to read) gives the defaults and writes nothing.
  std::string path = LocalSettingsIniPath();
  m_settingsPath = path.c_str();
  // Every setting falls back to 1, so a first use offers one copy, one step away, with the number
  // raised by one.
  int option = ReadLocalSetting(path, kSettingsCopySection, kSettingsOption, 1);
  int direction = ReadLocalSetting(path, kSettingsCopySection, kSettingsDirection, 1);
  int step = ReadLocalSetting(path, kSettingsCopySection, kSettingsStep, 1);
  int count = ReadLocalSetting(path, kSettingsCopySection, kSettingsCount, 1);
  int increment = ReadLocalSetting(path, kSettingsCopySection, kSettingsOffset, 1);
  m_stepEdit.SetWindowText(std::to_string(step).c_str());
  m_countEdit.SetWindowText(std::to_string(count).c_str());
  m_incrementEdit.SetWindowText(std::to_string(increment).c_str());
  CheckRadioButton(IDC_DIRECTION_UP, IDC_DIRECTION_RIGHT, DirectionOfCode(direction).radio);
  // Two buttons of their own group: a range from 1044 to 1071 would take in the directions.
  CheckDlgButton(IDC_RAISE_NUMBER_B, option == 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(IDC_RAISE_NUMBER_A, option == 1 ? BST_UNCHECKED : BST_CHECKED);
  return TRUE;
}

// Only emptiness is tested here; what the text holds is left to the conversion in OnOK.
bool CSeatCopyDlg::Required(CEdit& edit, CString* text) {
  edit.GetWindowText(*text);
  if (!text->IsEmpty()) return true;
  MessageBox(kMsgEmptySetting, kMessageCaption, MB_ICONINFORMATION);
  edit.SetFocus();
  return false;
}

void CSeatCopyDlg::OnOK() {
  int option = m_raiseNumberB.GetCheck() == BST_CHECKED ? 1 : 0;
  CString step, count, increment;
  // The checks stop at the first empty edit, so one message appears at most. The dialog then stays
  // open with no result member changed and no setting written.
  if (!Required(m_stepEdit, &step) || !Required(m_countEdit, &count) || !Required(m_incrementEdit, &increment)) return;
  int n = ClampedAtoi(static_cast<LPCTSTR>(step));
  m_option = option;
  m_count = ClampedAtoi(static_cast<LPCTSTR>(count));
  m_increment = ClampedAtoi(static_cast<LPCTSTR>(increment));
  int code = CheckedDirectionCode(*this);
  const SeatDirection& direction = DirectionOfCode(code);
  // The direction gives a sign for each axis and the step gives the distance: signs -1 and 0 with
  // a step of 3 make the offsets -3 and 0.
  m_rowOffset = direction.rowSign * n;
  m_columnOffset = direction.columnSign * n;
  std::string path = static_cast<LPCTSTR>(m_settingsPath);
  WriteLocalSetting(path, kSettingsCopySection, kSettingsDirection, std::to_string(code));
  // The three edits are stored as the text typed, not as the converted numbers.
  WriteLocalSetting(path, kSettingsCopySection, kSettingsStep, OneLine(static_cast<LPCTSTR>(step)));
  WriteLocalSetting(path, kSettingsCopySection, kSettingsCount, OneLine(static_cast<LPCTSTR>(count)));
  WriteLocalSetting(path, kSettingsCopySection, kSettingsOption, std::to_string(option));
  WriteLocalSetting(path, kSettingsCopySection, kSettingsOffset, OneLine(static_cast<LPCTSTR>(increment)));
  EndDialog(IDOK);
}
