/*
 * Asks for a direction and a distance and turns them into a signed row and column offset for the
 * caller. OnInitDialog restores the last choice from the settings file, and OnOK computes the
 * offsets and stores the choice again. The free functions translate between radio button, settings
 * code and signs through one table.
 */
#include "SeatMoveDlg.h"

#include "FoundationTexts.h"
#include "LocalSettings.h"
#include "SeatLayoutDlg.h"
#include "VenueResources.h"
#include "VenueTexts.h"

namespace {
// The position in the table is the code minus 1, so the order must stay as it is.
constexpr SeatDirection kDirections[] = {{IDC_DIRECTION_UP, -1, 0},
                                         {IDC_DIRECTION_DOWN, 1, 0},
                                         {IDC_DIRECTION_LEFT, 0, -1},
                                         {IDC_DIRECTION_RIGHT, 0, 1}};
}  // namespace

// Code 2 takes entry 1, down; 0 or 9 falls to entry 3, right.
const SeatDirection& DirectionOfCode(int code) { return kDirections[code >= 1 && code <= 3 ? code - 1 : 3]; }

int CheckedDirectionCode(CWnd& dialog) {
  for (int code = 1; code <= 3; ++code)
    if (dialog.IsDlgButtonChecked(kDirections[code - 1].radio) == BST_CHECKED) return code;
  return 4;
}

std::string OneLine(const std::string& text) {
  std::string line;
  // A line break inside a value would end its entry in the settings file.
  for (char c : text)
    if (c != '\r' && c != '\n') line += c;
  return line;
}

CSeatMoveDlg::CSeatMoveDlg(CWnd* pParent) : CDialog(IDD, pParent) { RegisterVenueResources(); }

void CSeatMoveDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_MOVE_DISTANCE, m_distance);
}

BOOL CSeatMoveDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // An empty path (a current folder too long to read) gives the defaults and writes nothing.
  std::string path = LocalSettingsIniPath();
  m_settingsPath = path.c_str();
  int direction = ReadLocalSetting(path, kSettingsMoveSection, kSettingsDirection, 1);
  int distance = ReadLocalSetting(path, kSettingsMoveSection, kSettingsOffset, 1);
  m_distance.SetWindowText(std::to_string(distance).c_str());
  // CheckRadioButton clears the whole id range between its two ends, so the four radios need
  // consecutive ids.
  CheckRadioButton(IDC_DIRECTION_UP, IDC_DIRECTION_RIGHT, DirectionOfCode(direction).radio);
  return TRUE;
}

void CSeatMoveDlg::OnOK() {
  CString text;
  m_distance.GetWindowText(text);
  if (text.IsEmpty()) {
    MessageBox(kMsgEmptySetting, kMessageCaption, MB_ICONINFORMATION);
    m_distance.SetFocus();
    return;
  }
  int n = ClampedAtoi(static_cast<LPCTSTR>(text));
  int code = CheckedDirectionCode(*this);
  const SeatDirection& direction = DirectionOfCode(code);
  // One of the two signs is 0, so the seats move along one axis: up with distance 3 gives -3 rows
  // and 0 columns. Text that is no number gives 0 for both.
  m_rowOffset = direction.rowSign * n;
  m_columnOffset = direction.columnSign * n;
  std::string path = static_cast<LPCTSTR>(m_settingsPath);
  WriteLocalSetting(path, kSettingsMoveSection, kSettingsDirection, std::to_string(code));
  WriteLocalSetting(path, kSettingsMoveSection, kSettingsOffset, OneLine(static_cast<LPCTSTR>(text)));
  EndDialog(IDOK);
}
