/*
 * Shows the login window, gathers either typed credentials or values read from the USB key, and
 * sends them as one form body to the chosen server. The check box picks the mode, and DoLogin
 * reads it again for each attempt. A one-second timer shows the wait until OnReply ends it, parses
 * the profile and posts IDOK on success. m_waiting links these steps: DoLogin sets it, while
 * OnReply and OnCancel clear it. The server list changes theApp's address, which the next DoLogin
 * uses, and SaveServerChoice writes it to the settings file.
 */
#include "LoginDlg.h"

#include "AdapterMac.h"
#include "AppPaths.h"
#include "DailyLog.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "QuintaraApp.h"
#include "ServerProtocol.h"
#include "SkinImages.h"
#include "StartupTexts.h"
#include "XmlTextDoc.h"
#include "gdiplus.h"
#include "PathMap.h"
#include "winlayer/Painting.h"
#include "winlayer/Resources.h"

namespace {

constexpr UINT_PTR kLoginTimer = 1;
constexpr int kAppIcon = 128;

// The template's layout in pixels of the login picture (600 x 380); the panel painted in
// OnPaint holds the fields.
struct PixelItem {
  const char* className;
  int id;
  const char* text;
  int x, y, cx, cy;
  DWORD style;
};

// Each constructor calls this, but the static flag lets only the first call register the template.
// Positions are kept in pixels to match OnPaint and turned into dialog units here.
void RegisterLoginTemplate() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  // Items without WS_VISIBLE start hidden: the status line, the server list and the progress bar.
  // Labels share the id -1 because no code looks them up.
  const PixelItem items[] = {
      {"Static", -1, kLoginUserLabel, 385, 155, 55, 20, SS_LEFT | WS_VISIBLE},
      {"Edit", CLoginDlg::IDC_USER, "", 440, 152, 120, 22, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
      {"Static", -1, kLoginPasswordLabel, 385, 185, 55, 20, SS_LEFT | WS_VISIBLE},
      {"Edit", CLoginDlg::IDC_PASSWORD, "", 440, 182, 120, 22,
       ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_VISIBLE},
      {"Button", CLoginDlg::IDC_KEY_CHECK, kLoginKeyCheckText, 385, 212, 170, 20,
       BS_AUTOCHECKBOX | WS_TABSTOP | WS_VISIBLE},
      // Two lines: the longest status text wraps once.
      {"Static", CLoginDlg::IDC_STATUS, "", 380, 234, 186, 27, SS_LEFT},
      {"Button", CLoginDlg::IDC_LOGIN, kLoginButtonText, 390, 262, 78, 26,
       BS_DEFPUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
      {"Button", IDCANCEL, kLoginCancelText, 480, 262, 78, 26, BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
      {"Button", CLoginDlg::IDC_SERVER_BUTTON, kLoginServerButtonText, 20, 340, 96, 26,
       BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE},
      {"ListBox", CLoginDlg::IDC_SERVER_LIST, "", 20, 190, 240, 140, LBS_NOTIFY | WS_VSCROLL | WS_BORDER},
      {"Button", CLoginDlg::IDC_LOGO, "", 20, 20, 48, 48, BS_BITMAP | WS_VISIBLE},
      {"msctls_progress32", CLoginDlg::IDC_PROGRESS, "", 130, 348, 240, 12, 0},
  };
  SIZE base = winlayer::DialogBaseUnits(winlayer::kDefaultDialogFont, winlayer::kDefaultDialogFontSize);
  // A horizontal dialog unit is a quarter of the base width, a vertical one an eighth of the base
  // height; adding half the divisor rounds to the nearest unit. With a base width of 6, 55 pixels
  // give (220 + 3) / 6 = 37 units.
  auto dluX = [&base](int px) { return (px * 4 + base.cx / 2) / base.cx; };
  auto dluY = [&base](int px) { return (px * 8 + base.cy / 2) / base.cy; };
  winlayer::DialogTemplate t;
  t.id = CLoginDlg::IDD;
  t.cx = dluX(600);
  t.cy = dluY(380);
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.caption = kLoginCaption;
  for (const auto& item : items) {
    winlayer::DialogItem d;
    d.className = item.className;
    d.id = item.id;
    d.text = item.text;
    d.x = dluX(item.x);
    d.y = dluY(item.y);
    d.cx = dluX(item.cx);
    d.cy = dluY(item.cy);
    d.style = item.style;
    t.items.push_back(d);
  }
  winlayer::RegisterDialogTemplate(t);
}

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_WM_CTLCOLOR()
  ON_BN_CLICKED(IDC_LOGIN, OnLoginClicked)
  ON_BN_CLICKED(IDC_SERVER_BUTTON, OnServerButton)
  ON_BN_CLICKED(IDC_KEY_CHECK, OnKeyCheck)
  ON_LBN_SELCHANGE(IDC_SERVER_LIST, OnSelectServer)
END_MESSAGE_MAP()

CLoginDlg::CLoginDlg(CWnd* pParent) : CDialog(IDD, pParent) {
  RegisterLoginTemplate();
  // The client runs for the life of the object, not of one showing; the destructor stops it.
  m_client.Start();
}

CLoginDlg::~CLoginDlg() {
  m_client.Stop();
  delete m_background;
  if (m_brush) ::DeleteObject(m_brush);
  if (m_logo) ::DeleteObject(m_logo);
}

// The first run comes from CDialog::OnInitDialog and attaches the control members, so they cannot
// be used before that. It also puts the kept m_user and m_password into the edits;
// UpdateData(TRUE) copies the other way.
void CLoginDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_KEY_CHECK, m_keyCheck);
  DDX_Control(pDX, IDC_USER, m_userEdit);
  DDX_Control(pDX, IDC_PASSWORD, m_passwordEdit);
  DDX_Text(pDX, IDC_USER, m_user);
  DDX_Text(pDX, IDC_PASSWORD, m_password);
  DDX_Control(pDX, IDC_SERVER_BUTTON, m_serverButton);
  DDX_Control(pDX, IDC_LOGIN, m_loginButton);
  DDX_Control(pDX, IDC_SERVER_LIST, m_serverList);
  DDX_Control(pDX, IDC_PROGRESS, m_progress);
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The waiting flag, the seconds and the background are set anew for each showing, while the logo
  // is loaded once and kept until the destructor.
  m_waiting = false;
  // Bitmap resources are picture files of the skin folder here.
  if (!m_logo) m_logo = winlayer::LoadBitmapFile(winlayer::MapPath(GetImageDirectory() + kLoginLogoFile));
  if (m_logo) SendDlgItemMessage(IDC_LOGO, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_logo));
  m_seconds = 0;
  m_progress.ShowWindow(SW_HIDE);
  m_progress.SetRange(0, 100);
  m_progress.SetPos(0);
  if (HICON icon = AfxGetApp() ? AfxGetApp()->LoadIcon(kAppIcon) : nullptr) SetIcon(icon, TRUE);
  m_keyCheck.SetCheck(BST_CHECKED);
  delete m_background;
  m_background = LoadGdiplusImage(GetLoginImagePath());
  ApplyKeyMode();
  return TRUE;
}

void CLoginDlg::ShowStatus(const char* text) {
  // The status is drawn without a background: hidden first, the dialog repaints what it covered,
  // so a new text is not drawn over the old one.
  HideStatus();
  SetDlgItemText(IDC_STATUS, text);
  GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
}

void CLoginDlg::HideStatus() { GetDlgItem(IDC_STATUS)->ShowWindow(SW_HIDE); }

void CLoginDlg::ApplyKeyMode() {
  // ReadKeyInfo fills m_tokenix; its m_value3 is only displayed, in an edit that is disabled
  // because the name is not typed in this mode.
  bool read = m_tokenix.ReadKeyInfo(this);
  HideStatus();
  if (read) m_userEdit.SetWindowText(m_tokenix.m_value3.c_str());
  else ShowStatus(kLoginMsgNoKey);
  m_userEdit.EnableWindow(FALSE);
  m_passwordEdit.SetFocus();
}

void CLoginDlg::ApplyTypedMode() {
  ShowStatus(kLoginMsgTypedMode);
  m_userEdit.SetWindowText("");
  m_userEdit.EnableWindow(TRUE);
  m_userEdit.SetFocus();
}

void CLoginDlg::OnKeyCheck() {
  // An auto check box has already changed its state when the click arrives, so GetCheck gives the
  // new mode.
  if (m_keyCheck.GetCheck() == BST_CHECKED) ApplyKeyMode();
  else ApplyTypedMode();
}

void CLoginDlg::OnLoginClicked() { DoLogin(); }

void CLoginDlg::DoLogin() {
  // One request at a time: a second one would replace the first and show a second reply.
  if (m_waiting) return;
  // Copies the edits into m_user and m_password; without it the checks below would see old text.
  UpdateData(TRUE);
  m_seconds = 0;
  m_serverList.ShowWindow(SW_HIDE);
  std::string body;
  CString mac;
  GetAdapterMac(mac);
  std::string password = m_password.GetString();
  if (m_keyCheck.GetCheck() == BST_CHECKED) {
    // The key is read again for every attempt, so the body carries what it holds now and not what
    // it held when the dialog opened.
    if (!m_tokenix.ReadKeyInfo(this)) {
      ShowStatus(kLoginMsgNoKey);
      return;
    }
    HideStatus();
    m_userEdit.SetWindowText(m_tokenix.m_value3.c_str());
    // Set before the remaining checks, so it tells the mode of the last attempt even when nothing
    // was sent.
    m_bTokenixLogin = true;
    if (m_tokenix.m_value1.empty() || m_tokenix.m_value2.empty()) {
      ShowStatus(kLoginMsgKeyIncomplete);
      return;
    }
    // Each value is encoded on its own before joining, so that a separator inside a value is not
    // taken for the start of another field.
    body = std::string(kKeyBodyPrefix) + FormEncode(m_tokenix.m_value1) + kKeyBodySeparator +
           FormEncode(m_tokenix.m_value2) + kMacField + FormEncode(mac.GetString()) + kPasswordField +
           FormEncode(password) + kKeyBodySuffix;
  } else {
    m_bTokenixLogin = false;
    if (m_user.IsEmpty()) {
      ShowStatus(kLoginMsgNoUser);
      m_userEdit.SetFocus();
      return;
    }
    HideStatus();
    body = std::string(kUserField) + FormEncode(m_user.GetString()) + kPasswordField + FormEncode(password) +
           kTypedBodySuffix + kMacField + FormEncode(mac.GetString());
  }
  // Shared by both modes and placed after their own checks, so a missing key or user name is
  // reported before a missing password.
  if (m_password.IsEmpty()) {
    ShowStatus(kLoginMsgNoPassword);
    m_passwordEdit.SetFocus();
    return;
  }
  // Timer, button and flag are set before the request goes out, so OnReply finds all three in
  // place to undo, however soon the reply comes.
  SetTimer(kLoginTimer, 1000);
  m_loginButton.EnableWindow(FALSE);
  m_waiting = true;
  m_client.Request(theApp.m_serverAddress.m_url, "", body, m_hWnd, "", "");
}

void CLoginDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent != kLoginTimer) {
    CDialog::OnTimer(nIDEvent);
    return;
  }
  ++m_seconds;
  CString text;
  if (!theApp.m_updateDlg.m_label.IsEmpty())
    text.Format(kLoginTimerUpdateFormat, theApp.m_updateDlg.m_label.GetString(), m_seconds);
  else
    text.Format(kLoginTimerFormat, m_seconds);
  SetDlgItemText(IDC_STATUS, text);
  // Hiding and showing again makes the dialog repaint beneath the transparent text; otherwise the
  // new count would be drawn over the old one.
  GetDlgItem(IDC_STATUS)->ShowWindow(SW_HIDE);
  GetDlgItem(IDC_STATUS)->ShowWindow(SW_SHOW);
  Invalidate();
}

// Takes over the task passed in wParam and deletes it at the end, on success and failure alike.
LRESULT CLoginDlg::OnReply(WPARAM wParam, LPARAM) {
  CHttpTask* reply = reinterpret_cast<CHttpTask*>(wParam);
  m_loginButton.EnableWindow(TRUE);
  SetDlgItemText(IDC_STATUS, "");
  HideStatus();
  KillTimer(kLoginTimer);
  m_waiting = false;
  // A refused request was never sent, and the operator has been told why.
  if (reply && reply->m_status == kStatusOk && reply->m_request.m_refusedCharacter.empty()) {
    m_cookie = reply->m_request.m_cookie;
    m_replyBody = reply->m_request.m_response;
    m_profile.m_sessionCookie = reply->m_request.m_cookie;
    m_profile.ParseLoginReply(reply->m_request.m_response);
    // Success needs both a session cookie and a result of kStatusOk.
    if (m_profile.m_sessionCookie.empty() || m_profile.m_result != kStatusOk) {
      // A success code without a session is no success: its text is not shown as the reason.
      const std::string& result = m_profile.m_result;
      MessageBox(result.empty() || result == kStatusOk ? kLoginMsgFailed : result.c_str(), kMessageCaption, MB_OK);
    } else {
      m_seconds = 0;
      WriteDailyLog(kLogCategoryInfo, m_profile.m_userName + kLogNameSeparator + m_profile.m_userId + kLogLoginSuffix);
      // Posted rather than called, so the dialog closes only after this handler has freed the
      // reply and returned.
      PostMessage(WM_COMMAND, IDOK, 0);
    }
  }
  delete reply;
  return 0;
}

void CLoginDlg::OnCancel() {
  KillTimer(kLoginTimer);
  m_waiting = false;
  CDialog::OnCancel();
}

HBRUSH CLoginDlg::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
  HBRUSH hbr = CDialog::OnCtlColor(pDC, pWnd, nCtlColor);
  (void)hbr;
  // The system only borrows the returned brush, so the dialog keeps it in m_brush and frees it at
  // the next call or in the destructor.
  if (m_brush) {
    ::DeleteObject(m_brush);
    m_brush = nullptr;
  }
  int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
  HDC dc = pDC ? pDC->m_hDC : nullptr;
  if (id == IDC_STATUS) {
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // A stock object, so it is not stored in m_brush and not deleted.
    return static_cast<HBRUSH>(::GetStockObject(HOLLOW_BRUSH));
  }
  if (id == IDC_USER || id == IDC_PASSWORD) ::SetBkColor(dc, RGB(255, 255, 255));
  else ::SetBkMode(dc, TRANSPARENT);
  m_brush = ::CreateSolidBrush(RGB(255, 255, 255));
  return m_brush;
}

BOOL CLoginDlg::PreTranslateMessage(MSG* pMsg) {
  if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd != m_loginButton.m_hWnd &&
      pMsg->hwnd != m_serverButton.m_hWnd) {
    if (pMsg->hwnd == m_passwordEdit.m_hWnd) {
      // While a request is out, Enter does nothing.
      DoLogin();
      // Swallows the key, so the default button is not pressed as well.
      return TRUE;
    }
    HideStatus();
    // Elsewhere Enter becomes Tab, and the base class moves the focus to the next control.
    pMsg->wParam = VK_TAB;
  }
  return CDialog::PreTranslateMessage(pMsg);
}

void CLoginDlg::OnPaint() {
  PAINTSTRUCT paint;
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  if (m_background && m_background->GetWidth() > 0) {
    // The block ends the Graphics object before plain GDI draws on the same device context.
    // Passing the size in pixels keeps GDI+ from scaling by the picture's resolution.
    Gdiplus::Graphics graphics(dc);
    graphics.DrawImage(m_background, 0, 0, static_cast<INT>(m_background->GetWidth()),
                       static_cast<INT>(m_background->GetHeight()));
  }
  HPEN pen = ::CreatePen(PS_INSIDEFRAME, 1, RGB(0xA0, 0xA0, 0xA0));
  HGDIOBJ oldPen = ::SelectObject(dc, pen);
  // The old brush and pen are put back before the new pen is deleted, since a selected pen must
  // not be deleted.
  HGDIOBJ oldBrush = ::SelectObject(dc, ::GetStockObject(WHITE_BRUSH));
  ::RoundRect(dc, 375, 140, 570, 300, 10, 10);
  ::SelectObject(dc, oldBrush);
  ::SelectObject(dc, oldPen);
  ::DeleteObject(pen);
  ::EndPaint(m_hWnd, &paint);
}

void CLoginDlg::FillServerList() {
  m_serverList.ResetContent();
  int selected = -1;
  for (const auto& server : theApp.m_serverList.m_servers) {
    // The list has no LBS_SORT, so names are appended and an index noted earlier stays valid. With
    // no matching address, selected stays -1 and nothing is highlighted.
    int index = m_serverList.AddString(server.second.name.c_str());
    if (server.second.url == theApp.m_serverAddress.m_url) selected = index;
  }
  m_serverList.SetCurSel(selected);
  // Each call toggles the list, so the same button opens and closes it.
  m_serverList.ShowWindow(m_serverList.IsWindowVisible() ? SW_HIDE : SW_SHOW);
}

void CLoginDlg::OnServerButton() { FillServerList(); }

void CLoginDlg::OnSelectServer() {
  int index = m_serverList.GetCurSel();
  if (index < 0) return;
  CString name;
  m_serverList.GetText(index, name);
  for (const auto& server : theApp.m_serverList.m_servers) {
    // The list holds only names, so the address is found by name. If several servers share it,
    // each is applied in turn and the last one stays.
    if (server.second.name != name.GetString()) continue;
    theApp.m_serverAddress.m_url = server.second.url;
    SaveServerChoice(this, GetAppDirectory() + ServerSettingsFile, kServerAddressElement, server.second.url);
  }
}

void SaveServerChoice(CWnd* dialog, const std::string& path, const char* element, const std::string& value) {
  CXmlTextDoc doc;
  if (!doc.LoadFile(path.c_str()) || !doc.Parse()) {
    dialog->MessageBox(kServerSaveMsgLoad, kMessageCaption, MB_ICONINFORMATION);
    return;
  }
  // Goes through all top-level settings groups and sets the first matching element in each. A
  // group without one is skipped, and a failed change returns before SaveFile, leaving the file as
  // it was.
  for (int group = doc.FindChild(0, 0, kSettingsGroupElement); group;
       group = doc.FindChild(group, 0, kSettingsGroupElement)) {
    int child = doc.FindChild(0, group, element);
    if (child && !doc.SetElementText(value.c_str(), child)) {
      dialog->MessageBox(kServerSaveMsgSet, kMessageCaption, MB_ICONINFORMATION);
      return;
    }
  }
  if (!doc.SaveFile(path.c_str())) dialog->MessageBox(kServerSaveMsgWrite, kMessageCaption, MB_ICONINFORMATION);
}
