// layout_on_screen <server base URL> <user> <password>: the seat-layout editor in a window of its
// own on the screen (the display backend), logged in to the stand-in server and showing the
// stalls, for a person or xdotool to operate. It prints where the cells and buttons it is asked
// about are (relative to its window), "ready" once the layout is shown, and after every load the
// seat ids it then holds at those cells.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "HttpTask.h"
#include "LayoutProtocol.h"
#include "QuintaraApp.h"
#include "ScrollHostDlg.h"
#include "SeatLayoutDlg.h"
#include "ServerProtocol.h"
#include "VenueResources.h"
#include "VenueProtocol.h"
#include "objbase.h"
#include "ole2.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Dialogs.h"
#include "winlayer/Hooks.h"

namespace {

// Pairs of row and column, both counted from 1. One list drives the printed positions and the seat
// ids printed after a load, so both outputs name the same cells.
const std::vector<std::pair<int, int>> kCells = {{1, 3}, {2, 3}, {3, 3}, {4, 3}};

// Runs the request on the calling thread and hands back the cookie the task holds afterwards; main
// takes an empty one as a failed login.
std::string Login(const std::string& url, const std::string& user, const std::string& password) {
  CHttpTask task;
  task.SetRequest(url, "", std::string(kUserField) + user + kPasswordField + password + kTypedBodySuffix + kMacField + "00",
                  nullptr);
  task.PrepareRun();
  task.Run();
  return task.m_request.m_cookie;
}

// Goes by way of screen coordinates because the grid's window is nested several windows deep below
// the top one, not a direct child of it.
POINT InWindow(CWnd& top, CWnd& child, int x, int y) {
  POINT at = {x, y};
  child.ClientToScreen(&at);
  top.ScreenToClient(&at);
  return at;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: layout_on_screen <server base URL> <user> <password>\n");
    return 2;
  }
  theApp.m_serverAddress.m_url = argv[1];
  theApp.m_profile.m_sessionCookie = Login(argv[1], argv[2], argv[3]);
  if (theApp.m_profile.m_sessionCookie.empty()) {
    std::fprintf(stderr, "layout_on_screen: the login failed\n");
    return 1;
  }
  // OLE has to be up before the control's library is registered and the editor creates its grid;
  // OleUninitialize balances it at the very end.
  if (FAILED(OleInitialize(nullptr))) return 1;
  AfxEnableControlContainer();
  winlayer::EnsureStandardControls();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  // A library that did not load leaves this null, and the check below then ends the program
  // instead of calling through a null pointer.
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;

  CWnd top;
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!top.CreateEx(0, className, "座位图编辑", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1280, 800, nullptr, nullptr))
    return 1;
  auto* editor = new CSeatLayoutDlg;
  auto* host = new CScrollHostDlg;
  CScrollHostDlg::Attach(&top, editor, host);
  host->MoveWindow(0, 0, 1280, 800);
  host->ShowWindow(SW_SHOW);
  editor->FitToParent();
  editor->LoadLayout("A01", "L-A01");

  bool announced = false;
  bool wasEnabled = false;
  MSG msg;
  // GetMessage gives 0 for WM_QUIT and -1 for an error, so the comparison ends the loop on both.
  // IsWindow ends it once the top window is gone, since nothing here posts WM_QUIT.
  while (::IsWindow(top.m_hWnd) && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Keys the dialog handles, such as Tab, are already dispatched by this call and must not be
    // dispatched a second time.
    if (!::IsDialogMessageA(editor->m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    // Loading is polled after each message: the editor is disabled while a request is out, and the
    // header field keeps an editor that has had no reply yet from counting as loaded.
    bool enabled = editor->IsWindowEnabled() && !editor->m_header.field[1].empty();
    // Only the change to enabled counts, so a load is reported once however many messages follow
    // it.
    if (enabled && !wasEnabled) {
      if (!announced) {
        const BYTE one[] = VTS_I4;
        long size = 0;
        editor->m_grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &size, one, 1);
        HWND gridWindow = winlayer::HostedControlWindow(editor->m_grid.GetSafeHwnd());
        CWnd* grid = CWnd::FromHandle(gridWindow);
        // Height added above the first row, 36 in all. With a cell size of 20, cell 2,3 has its
        // centre at x = 2*20+10 = 50 and y = 36+20+10 = 66 in the grid, before InWindow shifts it.
        const long banner = 18 + 10 + 8;
        for (const auto& [r, c] : kCells) {
          POINT at = InWindow(top, *grid, static_cast<int>((c - 1) * size + size / 2), static_cast<int>(banner + (r - 1) * size + size / 2));
          std::printf("cell %d %d %ld %ld\n", r, c, at.x, at.y);
        }
        CRect move;
        editor->GetDlgItem(IDC_MOVE_SEATS)->GetWindowRect(&move);
        top.ScreenToClient(&move);
        std::printf("button move %ld %ld\n", move.CenterPoint().x, move.CenterPoint().y);
        // Printed after the positions, so a reader that waits for this word already has them.
        std::printf("ready\n");
        announced = true;
      }
      std::string seats;
      for (const auto& [r, c] : kCells)
        seats += " " + std::to_string(r) + ":" + std::to_string(c) + "=" +
                 std::string(editor->m_grid.GetCell(r, c).GetAttribute(kSeatAttrNames[0]));
      std::printf("loaded%s\n", seats.c_str());
      // Output to a pipe is held back in a buffer; without the flush a waiting reader would see
      // neither this line nor the positions before it.
      std::fflush(stdout);
    }
    wasEnabled = enabled;
  }
  // Closing the top window may have destroyed the host's window already; the C++ object remains
  // and is deleted either way, before OLE is shut down.
  if (::IsWindow(host->m_hWnd)) host->DestroyWindow();
  delete host;
  OleUninitialize();
  return 0;
}
