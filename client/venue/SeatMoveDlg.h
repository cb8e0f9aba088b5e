// The seat move dialog: a direction and a distance in rows or columns, remembered in
// LocalSettingsIni for the next time.
#pragma once

#include <string>

#include "afxwin.h"

// The four directions and their codes in the settings file: 1 up, 2 down, 3 left, 4 right.
struct SeatDirection {
  int radio;
  int rowSign;
  int columnSign;
};
// The direction of a remembered code; any code but 1, 2 and 3 is "right".
const SeatDirection& DirectionOfCode(int code);
// The code of the direction whose radio is checked in the dialog (4 when none is).
int CheckedDirectionCode(CWnd& dialog);
// A text as the settings file keeps it: one line.
std::string OneLine(const std::string& text);

class CSeatMoveDlg : public CDialog {
 public:
  enum { IDD = 143 };
  explicit CSeatMoveDlg(CWnd* pParent = nullptr);

  // Valid after IDOK.
  int m_rowOffset = 0;
  int m_columnOffset = 0;
  CString m_settingsPath;
  CEdit m_distance;

 protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};
