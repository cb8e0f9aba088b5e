/*
 * Shows a picked record and the seats to be given, and returns the value the operator chooses.
 * OnInitDialog uses the members the owner filled: it loads the choice box and captions, hands the
 * data to the record list, creates the panel around that list and fits the dialog's height to it.
 * RecalcLayout keeps the buttons under the panel, and OnConfirm stores the choice and closes.
 */
#include "AssignConfirmDlg.h"

#include "FoundationTexts.h"
#include "SaleTexts.h"
#include "VenueTexts.h"
#include "winlayer/Resources.h"

IMPLEMENT_DYNAMIC(CAssignConfirmDlg, CDialog)

BEGIN_MESSAGE_MAP(CAssignConfirmDlg, CDialog)
END_MESSAGE_MAP()

namespace {

// SS_NOPREFIX shows an & in record text as it is instead of underlining the next letter.
constexpr DWORD kLine = WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
constexpr int kPanelTop = 120;
constexpr int kPanelMargin = 5;

// Seven caption lines in two columns above the panel, the choice under them; the panel and the
// buttons are placed in pixels.
const winlayer::DialogTemplate kTemplate{
    kAssignConfirmTemplate, 0, 0, 320, 250, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, kConfirmCaption, "", 0,
    {
        {"Static", 1074, "", 7, 3, 150, 10, kLine},
        {"Static", 1075, "", 163, 3, 150, 10, kLine},
        {"Static", 1076, "", 7, 14, 150, 10, kLine},
        {"Static", 1077, "", 163, 14, 150, 10, kLine},
        {"Static", 1078, "", 7, 25, 150, 10, kLine},
        {"Static", 1079, "", 163, 25, 150, 10, kLine},
        {"Static", 1080, "", 7, 36, 306, 10, kLine},
        {"Static", 1081, kConfirmChoiceLabel, 7, 49, 40, 10, kLine},
        {"ComboBox", 1051, "", 50, 47, 120, 100, WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST},
        {"Button", IDOK, "确定", 100, 230, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", IDCANCEL, "取消", 160, 230, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

}  // namespace

CAssignConfirmDlg::CAssignConfirmDlg(CWnd* owner) : CDialog(kAssignConfirmTemplate, owner) {}

void CAssignConfirmDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1051, m_choice);
  DDX_Control(pDX, IDOK, m_ok);
  DDX_Control(pDX, IDCANCEL, m_cancel);
}

BOOL CAssignConfirmDlg::OnInitDialog() {
  // The base call runs DoDataExchange, which attaches m_choice and the buttons; before it they
  // have no window.
  CDialog::OnInitDialog();
  CRect client;
  GetClientRect(&client);
  m_choice.ResetContent();
  for (const auto& choice : m_choices) m_choice.AddString(choice.second.c_str());
  // With an empty list nothing gets selected, and OnConfirm then refuses to close.
  m_choice.SetCurSel(0);
  // Record fields 0, 2, 7, 5, 6, 3 and 4: key, buyer, state, amount, seat, phone and time.
  const std::pair<int, std::string> lines[] = {
      {1074, kConfirmLabel1074 + m_record.field[0]}, {1075, kConfirmLabel1075 + m_record.field[2]},
      {1076, kConfirmLabel1076 + m_record.field[7]}, {1077, kConfirmLabel1077 + m_record.field[5]},
      {1078, kConfirmLabel1078 + m_record.field[6]}, {1079, kConfirmLabel1079 + m_record.field[3]},
      {1080, kConfirmLabel1080 + m_record.field[4]}};
  for (const auto& [id, text] : lines) SetDlgItemText(id, text.c_str());
  m_recordList.m_seatMapReply = m_mapModel;
  m_recordList.m_quantityTexts = m_quantityTexts;
  m_recordList.m_quantityMode = m_area.field[2] == kFlagOff ? 1 : 0;
  m_recordList.m_tickets = m_seats;
  m_recordList.m_sessionKey = m_record.field[1];
  m_panel.m_ownerKind = 1;
  m_panel.Create(kConfirmPanelTitle, kPanelMargin, kPanelTop, client.Width() - kPanelMargin, &m_recordList, this);
  m_recordList.Fill(m_seats);
  RecalcLayout();
  // The dialog as high as its buttons need under the panel.
  CRect panel, outer;
  m_panel.GetWindowRect(&panel);
  ScreenToClient(&panel);
  GetWindowRect(&outer);
  // A gap of 10, the buttons' 27 and a margin of 10 under the panel. With the panel ending at 400
  // and a client height of 406 the dialog grows by 41; a negative result shrinks it.
  const int grow = panel.bottom + 10 + 27 + 10 - client.Height();
  SetWindowPos(nullptr, 0, 0, outer.Width(), outer.Height() + grow, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TRUE;
}

void CAssignConfirmDlg::RecalcLayout() {
  // Without a panel window there is no edge to place the buttons by.
  if (!::IsWindow(m_panel.m_hWnd)) return;
  CRect panel;
  m_panel.GetWindowRect(&panel);
  ScreenToClient(&panel);
  m_ok.MoveWindow(200, panel.bottom + 10, 80, 27);
  m_cancel.MoveWindow(300, panel.bottom + 10, 80, 27);
}

void CAssignConfirmDlg::OnConfirm() {
  CString text;
  m_choice.GetWindowText(text);
  m_chosen = static_cast<LPCTSTR>(text);
  if (m_chosen.empty()) {
    MessageBox(kMsgChooseValue, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // The base version is named on purpose: this class's own OnOK calls OnConfirm, so calling it
  // here would recurse without end.
  CDialog::OnOK();
}
