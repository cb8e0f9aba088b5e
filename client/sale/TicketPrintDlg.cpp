/*
 * Runs one print job inside a modal dialog that shrinks itself to nothing. OnInitDialog checks the
 * hosted controls, reads the settings, prepares the grid and posts WM_PRINT_READY; the owner then
 * calls SendPrintRequest, and OnReply hands the answer to grid or device printing before it ends
 * the dialog. A timer guards the wait for owner and reply. m_finished makes the ending happen
 * once, and the flags in m_printed decide its result.
 */
#include "TicketPrintDlg.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "DebugLog.h"
#include "FormEncode.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "HttpTransport.h"
#include "PrintProtocol.h"
#include "PrintTexts.h"
#include "QuintaraApp.h"
#include "ReplyTexts.h"
#include "ServerProtocol.h"
#include "TicketSaleDlg.h"
#include "WinProfile.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Resources.h"

namespace {

constexpr UINT_PTR kNoReplyTimer = 0x5124;
constexpr const char* kTrace = "TicketPrintDlg";
// In the order of kPrintControlNames, since OnInitDialog uses one index for both when it names a
// missing control.
constexpr int kControlIds[4] = {1000, 1100, 1097, 1049};

// Only the grid is visible. The three small hosts lack WS_VISIBLE because their controls are just
// called, not looked at.
const winlayer::DialogTemplate kTemplate{
    kTicketPrintTemplate, 0, 0, 320, 170, WS_POPUP | WS_CLIPCHILDREN, 0, "", "", 0,
    {
        {winlayer::kOleControlHostClass, 1000, "{165A9F98-619E-4664-A0D5-4842904B2DB0}", 0, 0, 310, 130, WS_VISIBLE},
        {winlayer::kOleControlHostClass, 1100, kCodeControlClass, 0, 135, 10, 10, 0},
        {winlayer::kOleControlHostClass, 1097, kDeviceControlClass, 15, 135, 10, 10, 0},
        {winlayer::kOleControlHostClass, 1049, kTargetControlClass, 30, 135, 10, 10, 0},
    }};
winlayer::ResourceRegistration g_template(kTemplate);

}  // namespace

BEGIN_MESSAGE_MAP(CTicketPrintDlg, CDialog)
  ON_MESSAGE(WM_REQUEST_DONE, OnReply)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CTicketPrintDlg::CTicketPrintDlg(CTicketSaleDlg* owner) : CDialog(kTicketPrintTemplate, owner), m_owner(owner) {
  // The client runs as long as the dialog object, not its window; the destructor stops it.
  m_client.Start();
}

CTicketPrintDlg::~CTicketPrintDlg() { m_client.Stop(); }

// For example, a connect limit of 10000 and a request limit of 30000 give 45000 ms.
unsigned CTicketPrintDlg::ReplyLimitMs() {
  HttpSettings http = GetHttpSettings();
  // The exchange's own limits, and some time for the owner and the engine around them.
  return static_cast<unsigned>(http.connectTimeoutMs + http.requestTimeoutMs + 5000);
}

long CTicketPrintDlg::ProgressStep(size_t tickets) {
  // Integer division: 3 tickets give 333, so the bar ends at 999; 1500 tickets give 0, which is
  // raised to 1. No tickets give 1000 without a division by zero.
  long step = tickets ? static_cast<long>(1000 / tickets) : 1000;
  return step < 1 ? 1 : step;
}

void CTicketPrintDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, 1000, m_grid);
  DDX_Control(pDX, 1100, m_codeControl);
  DDX_Control(pDX, 1049, m_targetControl);
  DDX_Control(pDX, 1097, m_deviceControl);
}

BOOL CTicketPrintDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Sized before the first possible Finish, so that Printed() has a flag for each ticket even when
  // the run ends right here.
  m_printed.assign(m_tickets.size(), false);
  // Every control of the template must be there; without one nothing can be printed.
  for (int i = 0; i < 4; ++i) {
    CWnd* control = GetDlgItem(kControlIds[i]);
    // The host window can exist without a control inside it, so both are tested.
    if (!control || !control->GetControlUnknown()) {
      LogTraceLevel3(kTrace, "control %d is missing\n", kControlIds[i]);
      MessageBox((std::string(kMsgControlMissing) + kPrintControlNames[i]).c_str(), kMessageCaption, MB_ICONWARNING);
      Finish();
      // Leaving here means WM_PRINT_READY is not posted, so the owner starts no request for this
      // dialog.
      return TRUE;
    }
  }
  char folder[MAX_PATH] = {};
  GetSystemDirectoryA(folder, MAX_PATH);
  std::string settings = std::string(folder) + "\\" + kPrintSettingsFileName;
  char text[256] = {};
  GetPrivateProfileStringA(kPrintSection, kPrintModeKey, "", text, sizeof text, settings.c_str());
  // A missing or empty entry becomes -1, which SendPrintRequest takes as no print mode. Text that
  // is not a number becomes 0 through atoi and does count as a mode.
  m_mode = text[0] ? std::atoi(text) : -1;
  char device[256] = {};
  GetPrivateProfileStringA(kPrintSection, kPrintDeviceKey, "", device, sizeof device, settings.c_str());
  m_deviceSetting = device;

  m_grid.MoveWindow(0, 0, 620, 245);
  m_grid.ShowWindow(SW_SHOW);
  static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
  static const BYTE kOneText[] = VTS_BSTR;
  BOOL done = FALSE;
  m_grid.InvokeHelper(73, DISPATCH_METHOD, VT_BOOL, &done, kTwoLongs, 2, 2);
  m_grid.SetProperty(7, VT_I4, 0);
  long colour = 0;
  m_grid.InvokeHelper(57, DISPATCH_METHOD, VT_I4, &colour, kOneText, kGridInitArgument);
  // The value comes from the grid's own method 57, so that call has to come before this one.
  m_grid.SetProperty(2, VT_I4, colour);
  PrepareFirstCell();
  ReadGridPrintTarget();

  MoveWindow(0, 0, 0, 0, TRUE);
  // Started before the owner is told, so the limit also covers an owner that doesn't answer.
  SetTimer(kNoReplyTimer, ReplyLimitMs(), nullptr);
  // Posted rather than sent: SendPrintRequest may end the dialog at once, and this way it runs
  // after OnInitDialog has returned.
  if (m_owner) ::PostMessageA(m_owner->GetSafeHwnd(), WM_PRINT_READY, reinterpret_cast<WPARAM>(this), 0);
  return TRUE;
}

void CTicketPrintDlg::PrepareFirstCell() {
  static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
  CGridCell first = m_grid.GetCell(1, 1);
  first.SetProperty(10, VT_BSTR, kFirstCellStyle);
  for (DISPID id : {42, 41, 40, 43}) first.SetProperty(id, VT_I4, 0);
  BOOL done = FALSE;
  // 620 and 245 repeat the size OnInitDialog gives the grid window; change them together.
  m_grid.InvokeHelper(65, DISPATCH_METHOD, VT_BOOL, &done, kTwoLongs, 1, 620);
  m_grid.InvokeHelper(64, DISPATCH_METHOD, VT_BOOL, &done, kTwoLongs, 1, 245);
  static const BYTE kNone[] = VTS_NONE;
  long rows = 0, columns = 0;
  m_grid.InvokeHelper(51, DISPATCH_METHOD, VT_I4, &rows, kNone);
  m_grid.InvokeHelper(52, DISPATCH_METHOD, VT_I4, &columns, kNone);
  // Rows and columns count from 1, so the loop passes over cell (1, 1) again: its property 10 is
  // set anew, while property 41 keeps the 0 set above.
  for (long r = 1; r <= rows; ++r)
    for (long c = 1; c <= columns; ++c) {
      CGridCell cell = m_grid.GetCell(r, c);
      cell.SetProperty(10, VT_BSTR, kCellStyle);
      for (DISPID id : {43, 40, 42}) cell.SetProperty(id, VT_I4, 0);
    }
}

void CTicketPrintDlg::ReadGridPrintTarget() {
  CString target = m_targetControl.GetPrintTarget();
  m_gridPrintTarget = target.IsEmpty() ? CString(kDefaultPrintTarget) : target;
}

void CTicketPrintDlg::SendPrintRequest(CTicketPrintDlg* dialog) {
  // The request is triggered by a posted message, which may be handled after the dialog has
  // already finished.
  if (!dialog || dialog->m_finished) return;
  if (dialog->m_mode < 0) {
    dialog->MessageBox(kMsgNoPrintMode, kMessageCaption, MB_ICONINFORMATION);
    // Ended by hand because Finish can give only IDOK or IDABORT, and a missing mode is reported
    // as IDCANCEL. The flag keeps a later Finish or reply from acting again.
    dialog->m_finished = true;
    dialog->KillTimer(kNoReplyTimer);
    dialog->EndDialog(IDCANCEL);
    return;
  }
  // An empty list has nothing to ask for and nothing to print.
  if (dialog->m_tickets.empty()) {
    dialog->Finish();
    return;
  }
  // BuildTicketPrintList gives all tickets of a list the same session key, so the first ticket's
  // serves for the request.
  std::string body = kKeyVenue + FormEncode(dialog->m_areaKey) + kKeySessionRef +
                     FormEncode(dialog->m_tickets.front().field[2]) + kKeyOrderKeys;
  for (const std::string& key : dialog->m_orderKeys) body += FormEncode(key) + kPieceSep;
  // This comparison must match the one in OnReply, which picks the way the answer is read.
  std::string url = theApp.m_serverAddress.m_url + (dialog->m_mode < kDeviceModeStandard ? kPrintPathGrid : kPrintPathDevice);
  dialog->m_client.Request(url, kSessionCookiePrefix + theApp.m_profile.m_sessionCookie, body, dialog->m_hWnd, kTagQuery);
}

LRESULT CTicketPrintDlg::OnReply(WPARAM wParam, LPARAM) {
  // The message hands over ownership of the task; the pointer frees it on every way out.
  std::unique_ptr<CHttpTask> task(reinterpret_cast<CHttpTask*>(wParam));
  if (!task || m_finished || !m_client.IsLatest(task.get())) return 1;
  // Stopped before printing starts, because PumpMessages also dispatches timer messages and a late
  // timeout would end a run that is under way.
  KillTimer(kNoReplyTimer);
  const std::string& body = task->m_request.m_response;
  if (task->m_status == kStatusOk) {
    // What the server sent holds the tickets' codes: its size only goes to the log.
    LogTraceLevel3(kTrace, "print data: %zu bytes, mode %d\n", body.size(), m_mode);
    if (m_mode >= kDeviceModeStandard) {
      PrintByDevice(body);
    } else if (m_jobReply.Parse(body)) {
      // The grid run works on its own copy of the template, apart from the parsed reply.
      m_template = m_jobReply.templateDocument;
      PrintByGrid();
    } else {
      ShowUnusableReply(body);
    }
  }
  task.reset();
  // Reached after a failed status and an unusable reply as well; the flags in m_printed then lead
  // to IDABORT.
  Finish();
  return 1;
}

void CTicketPrintDlg::ShowUnusableReply(const std::string& body) {
  // An empty body was never a reply (a refused request, or nothing from the server).
  if (body.empty()) return;
  std::string message = kMsgPrintReplyUnusable;
  // The server's reason, when it gave one.
  size_t open = body.find(kMessageOpenTag);
  size_t from = open == std::string::npos ? open : open + std::strlen(kMessageOpenTag);
  // A missing opening tag makes this npos too, so the single test below covers both tags.
  size_t close = open == std::string::npos ? open : body.find(kMessageCloseTag, from);
  if (close != std::string::npos) message += "\n" + body.substr(from, close - from);
  MessageBox(message.c_str(), kMessageCaption, MB_ICONWARNING);
}

void CTicketPrintDlg::OnTimer(UINT_PTR id) {
  if (id != kNoReplyTimer) return;
  // A window timer repeats, and the message box below runs a message loop, so it is stopped first.
  KillTimer(kNoReplyTimer);
  if (m_finished) return;
  LogTraceLevel3(kTrace, "no print data within %u ms\n", ReplyLimitMs());
  m_client.Cancel();
  MessageBox(kMsgPrintNoReply, kMessageCaption, MB_ICONWARNING);
  Finish();
}

void CTicketPrintDlg::Finish() {
  if (m_finished) return;
  m_finished = true;
  KillTimer(kNoReplyTimer);
  // With no tickets this starts as false and gives IDABORT; otherwise one unprinted ticket is
  // enough to make it false.
  bool all = !m_printed.empty();
  for (bool printed : m_printed) all = all && printed;
  EndDialog(all ? IDOK : IDABORT);
}

bool CTicketPrintDlg::PumpMessages() {
  MSG msg;
  // The null window takes messages for the whole thread, so the owner's posted progress messages
  // are handled here as well.
  while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // The program is ending: the run stops, and the loops further out see the message too.
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  return true;
}

void CTicketPrintDlg::PostProgress(WPARAM phase, LPARAM step) {
  if (m_owner) ::PostMessageA(m_owner->GetSafeHwnd(), WM_PRINT_PROGRESS, phase, step);
}

bool CTicketPrintDlg::ListsCover(std::initializer_list<std::pair<const char*, size_t>> lists) {
  for (const auto& [name, size] : lists) {
    // A longer list is accepted. With 3 tickets, a list of 2 stops the run, and only the first
    // short list is named.
    if (size >= m_tickets.size()) continue;
    char message[512];
    std::snprintf(message, sizeof message, kMsgPrintListShortFormat, name, static_cast<int>(size),
                  static_cast<int>(m_tickets.size()));
    MessageBox(message, kMessageCaption, MB_ICONWARNING);
    return false;
  }
  return true;
}

// Joins the entry, the four parts, the ticket's number and its price, then appends a tail that the
// code control derives from exactly that text and the key. A change to the joined text therefore
// changes the tail too.
std::string CTicketPrintDlg::TicketCode(const std::string& entry, const std::string& part1, const std::string& part2,
                                        const std::string& part3, const std::string& part4, const std::string& key,
                                        const CTicketPrintInfo& ticket) {
  // The price as it stands, whatever the hand-over flag: the code carries the ticket's price.
  std::string base = entry + kCodeSeparator + part1 + kCodePartJoin + part2 + kCodePartJoin + part3 + kCodePartJoin +
                     part4 + kCodePartJoin + ticket.field[7] + kCodeSeparator + ticket.field[8];
  return base + kCodeSeparator + std::string(m_codeControl.DeriveCode(base.c_str(), key.c_str()));
}

// Makes one pass and doesn't search inserted text again, so a replacement may contain the searched
// text: in "a-b", replacing "-" with "--" gives "a--b". An empty search text would match at each
// position and is turned away.
std::string CTicketPrintDlg::ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  if (from.empty()) return text;
  std::string out;
  size_t at = 0;
  for (size_t hit = text.find(from); hit != std::string::npos; hit = text.find(from, at)) {
    out.append(text, at, hit - at);
    out += to;
    at = hit + from.size();
  }
  out.append(text, at, std::string::npos);
  return out;
}
