/*
 * Does the launcher's whole job while its dialog initialises: it applies a pending update, then
 * either reports the failure or starts the client, and ends the dialog both ways.
 * ApplyPendingUpdate's outcome alone picks the branch. The dialog templates are registered during
 * static initialisation, before InitInstance constructs the dialog. The system menu and paint
 * handlers matter only while a window is in use.
 */
#include "PorticonDlg.h"

#include <locale>
#include <stdexcept>

#include "PorticonApp.h"
#include "PorticonTexts.h"
#include "UpdateInstaller.h"
#include "afxdisp.h"
#include "shellapi.h"
#include "winlayer/Resources.h"

namespace {

const winlayer::DialogTemplate kPorticonTemplate = {
    IDD_PORTICON_DIALOG, 0, 0, 320, 200, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "Porticon", "", 0,
    {
        {"Button", IDOK, "确定", 209, 179, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"Button", IDCANCEL, "取消", 263, 179, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON},
    }};
const winlayer::DialogTemplate kAboutTemplate = {
    IDD_ABOUTBOX, 0, 0, 170, 62, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, "关于 Porticon", "", 0,
    {
        {"Static", IDC_STATIC, "Porticon", 40, 14, 114, 8, WS_VISIBLE | SS_LEFT},
        {"Button", IDOK, "确定", 113, 41, 50, 14, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
    }};
winlayer::ResourceRegistration g_porticonTemplate(kPorticonTemplate);
winlayer::ResourceRegistration g_aboutTemplate(kAboutTemplate);

}  // namespace

CAboutDlg::CAboutDlg() : CDialog(IDD) {}

BEGIN_MESSAGE_MAP(CPorticonDlg, CDialog)
  ON_WM_SYSCOMMAND()
  ON_WM_PAINT()
  ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

CPorticonDlg::CPorticonDlg(CWnd* parent) : CDialog(IDD, parent) { m_hIcon = AfxGetApp()->LoadIcon(IDR_MAINFRAME); }

BOOL CPorticonDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!AfxOleInit()) return FALSE;
  MoveWindow(0, 0, 0, 0);
  try {
    std::locale::global(std::locale(""));
  } catch (const std::runtime_error&) {
    // The system's locale is not installed here: the classic one stays.
  }
  CString dir = GetModuleDir();
  // Only kFailed keeps the client from starting; nothing pending, applied and discarded all go on
  // to the launch.
  if (ApplyPendingUpdate(dir, &UpdateList) == UpdateOutcome::kFailed) {
    MessageBox(kUpdateFailedMessage, kUpdateFailedCaption, MB_ICONINFORMATION);
    EndDialog(IDOK);
  } else {
    ShellExecuteA(::GetDesktopWindow(), kOpenVerb, dir + kClientProgram, "", "", SW_SHOWMAXIMIZED);
    // EndDialog only marks the dialog as finished, so the menu and icon steps below still run
    // before it closes.
    EndDialog(IDOK);
  }
  if (CMenu* menu = GetSystemMenu(FALSE)) {
    const std::string* about = winlayer::FindString(IDS_ABOUTBOX);
    if (about && !about->empty()) {
      menu->AppendMenu(MF_SEPARATOR);
      menu->AppendMenu(MF_STRING, IDM_ABOUTBOX, about->c_str());
    }
  }
  SetIcon(m_hIcon, TRUE);
  SetIcon(m_hIcon, FALSE);
  return TRUE;
}

void CPorticonDlg::OnSysCommand(UINT nID, LPARAM lParam) {
  // Windows uses the low four bits of a system command itself, so 0x0012 must still match 0x0010.
  if ((nID & 0xFFF0) == IDM_ABOUTBOX) {
    CAboutDlg about;
    about.DoModal();
  } else {
    CDialog::OnSysCommand(nID, lParam);
  }
}

void CPorticonDlg::OnPaint() {
  if (!IsIconic()) {
    CDialog::OnPaint();
    return;
  }
  CPaintDC dc(this);
  CRect rect;
  GetClientRect(&rect);
  const int iconSize = 32;  // the standard icon size
  // Centres the icon, rounding up: a width of 100 gives (100 - 32 + 1) / 2 = 34.
  int x = (rect.Width() - iconSize + 1) / 2;
  int y = (rect.Height() - iconSize + 1) / 2;
  dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CPorticonDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hIcon); }
