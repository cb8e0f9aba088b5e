// assign_on_screen <server base URL> <user> <password>: the seat-assignment pane in a window of
// its own on the screen (the display backend), logged in to the stand-in server with session
// SES-1001 picked, its record query open, for a person or xdotool to assign from. It prints where
// things are (relative to the window they are in) as they come: the query's keyword edit and
// search button once its first page is shown, the first result row once a search has found
// something, the ends of five free seats side by side and the assign button once the record's map
// is shown, the confirmation's OK button, and "assigned" once the map is back after the
// assignment.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "AssignConfirmDlg.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "RecordQueryDlg.h"
#include "ScrollHostDlg.h"
#include "SeatAssignDlg.h"
#include "ServerProtocol.h"
#include "VenueTexts.h"
#include "objbase.h"
#include "ole2.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"

namespace {

std::string Login(const std::string& url, const std::string& user, const std::string& password) {
  CHttpTask task;
  task.SetRequest(url, "", std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix + kMacField + "00",
                  nullptr);
  task.PrepareRun();
  task.Run();
  return task.m_request.m_cookie;
}

POINT CentreIn(CWnd& top, CWnd& control) {
  CRect r;
  control.GetWindowRect(&r);
  top.ScreenToClient(&r);
  return r.CenterPoint();
}

void Say(const char* format, long x = 0, long y = 0) {
  std::printf(format, x, y);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: assign_on_screen <server base URL> <user> <password>\n");
    return 2;
  }
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) return 1;
  winlayer::SetProgramFileOverride(std::string(folder) + "/Quintara.exe");
  theApp.m_serverAddress.m_url = argv[1];
  theApp.m_profile.m_sessionCookie = Login(argv[1], argv[2], argv[3]);
  if (theApp.m_profile.m_sessionCookie.empty()) {
    std::fprintf(stderr, "assign_on_screen: the login failed\n");
    return 1;
  }
  if (FAILED(OleInitialize(nullptr))) return 1;
  AfxEnableControlContainer();
  winlayer::EnsureStandardControls();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;

  CWnd top;
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!top.CreateEx(0, className, "座位分配", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1280, 800, nullptr, nullptr))
    return 1;
  auto* pane = new CSeatAssignDlg;
  auto* host = new CScrollHostDlg;
  CScrollHostDlg::Attach(&top, pane, host);
  host->MoveWindow(0, 0, 1280, 800);
  host->ShowWindow(SW_SHOW);
  pane->FitToParent();
  CShowSession session;
  session.field[0] = "SES-1001";
  session.field[1] = "天鹅湖";
  session.field[2] = "大剧院";
  session.field[4] = "周四";
  session.field[9] = "3";

  // The record query and the confirmation run modally inside the pane's own loop.
  bool queryAnnounced = false, rowAnnounced = false, confirmAnnounced = false;
  winlayer::SetModalHook([&](HWND modal, winlayer::ModalEvent) {
    CWnd* window = CWnd::FromHandlePermanent(modal);
    if (auto* query = dynamic_cast<CRecordQueryDlg*>(window)) {
      if (!query->GetDlgItem(kQuerySearchButton)->IsWindowEnabled() || query->m_results.GetItemCount() == 0) return;
      if (!queryAnnounced) {
        POINT edit = CentreIn(*query, query->m_keywordPage->m_keyword);
        POINT search = CentreIn(*query, *query->GetDlgItem(kQuerySearchButton));
        Say("query keyword %ld %ld\n", edit.x, edit.y);
        Say("query search %ld %ld\n", search.x, search.y);
        Say("query ready\n");
        queryAnnounced = true;
      } else if (!rowAnnounced && query->m_results.GetItemCount() == 1) {
        RECT row = {};
        query->m_results.GetItemRect(0, &row, LVIR_BOUNDS);
        POINT at = {row.left + 30, (row.top + row.bottom) / 2};
        query->m_results.ClientToScreen(&at);
        query->ScreenToClient(&at);
        Say("query row %ld %ld\n", at.x, at.y);
        rowAnnounced = true;
      }
    } else if (auto* confirm = dynamic_cast<CAssignConfirmDlg*>(window)) {
      if (confirmAnnounced) return;
      POINT ok = CentreIn(*confirm, confirm->m_ok);
      Say("confirm ok %ld %ld\n", ok.x, ok.y);
      confirmAnnounced = true;
    }
  });
  pane->m_session = session;
  pane->PostMessage(WM_COMMAND, MAKEWPARAM(IDC_ASSIGN_PICK_RECORD, BN_CLICKED),
                    reinterpret_cast<LPARAM>(pane->GetDlgItem(IDC_ASSIGN_PICK_RECORD)->m_hWnd));

  bool mapAnnounced = false, assigned = false;
  int row = 0, column = 0;
  MSG msg;
  while (::IsWindow(top.m_hWnd) && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageA(pane->m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    bool settled = !pane->RequestOut() && !pane->m_codePairs.empty() && pane->m_area.field[2] == kFlagOn &&
                   pane->GetDlgItem(IDC_ASSIGN_RELOAD)->IsWindowEnabled();
    if (!mapAnnounced && settled) {
      static const BYTE kOneLong[] = VTS_I4;
      long size = 0;
      pane->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
      if (size <= 0) continue;
      for (int r = 8; r <= 20 && !row; ++r) {
        int run = 0;
        for (int c = 1; c <= 30; ++c) {
          CGridCell cell = pane->m_grid.GetCell(r, c);
          bool free = std::string(cell.GetAttribute(kCellAttrKind)) == kFlagOn &&
                      std::string(cell.GetAttribute(kSeatAttrState)) == kFlagOff;
          run = free ? run + 1 : 0;
          if (run == 5) {
            row = r;
            column = c - 4;
            break;
          }
        }
      }
      HWND gridWindow = winlayer::HostedControlWindow(pane->m_grid.GetSafeHwnd());
      CWnd* grid = CWnd::FromHandle(gridWindow);
      std::string head = kBannerHead;
      long banner = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
      for (int c : {column, column + 4}) {
        POINT at = {static_cast<LONG>((c - 1) * size + size / 2), static_cast<LONG>(banner + (row - 1) * size + size / 2)};
        grid->ClientToScreen(&at);
        top.ScreenToClient(&at);
        Say("seat %ld %ld\n", at.x, at.y);
      }
      POINT assign = CentreIn(top, pane->m_assign);
      Say("button assign %ld %ld\n", assign.x, assign.y);
      Say("map ready\n");
      mapAnnounced = true;
    }
    // Back after the assignment: the map reloaded, the seats dragged over no longer free.
    if (mapAnnounced && !assigned && confirmAnnounced && settled && pane->m_selection.empty() &&
        std::string(pane->m_grid.GetCell(row, column).GetAttribute(kSeatAttrState)) != kFlagOff) {
      Say("assigned\n");
      assigned = true;
    }
  }
  winlayer::SetModalHook(nullptr);
  if (::IsWindow(host->m_hWnd)) host->DestroyWindow();
  delete host;
  OleUninitialize();
  return 0;
}
