// seatmap_on_screen <server base URL> <user> <password>: the session seat map in a window of its
// own on the screen (the display backend), logged in to the stand-in server and showing the
// stalls of SES-1001, for a person or xdotool to operate. It prints where the cells, the
// category box and the assign button it is asked about are (relative to its window), "ready"
// once the map is shown, and each time it takes input again the category codes of those cells.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HttpTask.h"
#include "MapProtocol.h"
#include "QuintaraApp.h"
#include "ScrollHostDlg.h"
#include "ServerProtocol.h"
#include "SessionSeatMapDlg.h"
#include "objbase.h"
#include "ole2.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Dialogs.h"

namespace {

const std::vector<std::pair<int, int>> kCells = {{10, 20}, {10, 24}, {11, 20}, {11, 24}, {11, 25}};

std::string Login(const std::string& url, const std::string& user, const std::string& password) {
  CHttpTask task;
  task.SetRequest(url, "", std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix + kMacField + "00",
                  nullptr);
  task.PrepareRun();
  task.Run();
  return task.m_request.m_cookie;
}

POINT InWindow(CWnd& top, CWnd& child, int x, int y) {
  POINT at = {x, y};
  child.ClientToScreen(&at);
  top.ScreenToClient(&at);
  return at;
}

void Centre(const char* name, CWnd& top, CWnd& control) {
  CRect place;
  control.GetWindowRect(&place);
  top.ScreenToClient(&place);
  std::printf("%s %ld %ld\n", name, place.CenterPoint().x, place.CenterPoint().y);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: seatmap_on_screen <server base URL> <user> <password>\n");
    return 2;
  }
  theApp.m_serverAddress.m_url = argv[1];
  theApp.m_profile.m_sessionCookie = Login(argv[1], argv[2], argv[3]);
  if (theApp.m_profile.m_sessionCookie.empty()) {
    std::fprintf(stderr, "seatmap_on_screen: the login failed\n");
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
  if (!top.CreateEx(0, className, "场次座位图", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1280, 800, nullptr, nullptr))
    return 1;
  auto* map = new CSessionSeatMapDlg;
  auto* host = new CScrollHostDlg;
  CScrollHostDlg::Attach(&top, map, host);
  host->MoveWindow(0, 0, 1280, 800);
  host->ShowWindow(SW_SHOW);
  map->FitToParent();
  map->SetKeys(kFlagOn, "A01", "SES-1001", "");

  bool announced = false;
  bool wasIdle = false;
  MSG msg;
  while (::IsWindow(top.m_hWnd) && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageA(map->m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    bool idle = map->IsWindowEnabled() && !map->RequestOut() && !map->m_area.field[0].empty();
    if (idle && !announced) {
      const BYTE one[] = VTS_I4;
      long size = 0;
      map->m_grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &size, one, 1);
      CWnd* grid = CWnd::FromHandle(winlayer::HostedControlWindow(map->m_grid.GetSafeHwnd()));
      for (const auto& [r, c] : kCells) {
        POINT at = InWindow(top, *grid, static_cast<int>((c - 1) * size + size / 2), static_cast<int>((r - 1) * size + size / 2));
        std::printf("cell %d %d %ld %ld\n", r, c, at.x, at.y);
      }
      Centre("choice", top, map->m_choice);
      Centre("assign", top, *map->GetDlgItem(IDC_MAP_ASSIGN));
      std::printf("ready\n");
      std::fflush(stdout);
      announced = true;
    }
    // Each time the window takes input again: the categories its cells hold now.
    if (idle && !wasIdle) {
      std::string cells;
      for (const auto& [r, c] : kCells)
        cells += " " + std::to_string(r) + ":" + std::to_string(c) + "=" +
                 std::string(map->m_grid.GetCell(r, c).GetAttribute(kCategoryAttr));
      std::printf("state%s\n", cells.c_str());
      std::fflush(stdout);
    }
    wasIdle = idle;
  }
  if (::IsWindow(host->m_hWnd)) host->DestroyWindow();
  delete host;
  OleUninitialize();
  return 0;
}
