// sale_on_screen <server base URL> <user> <password>: the sale screen in a window of its own on
// the screen (the display backend), logged in to the stand-in server and showing the studio's
// seats of session SES-2001, for a person or xdotool to sell from. The skin pictures are read
// from skin/ in the current folder. It prints where two free seats and the sell button are
// (relative to its window), "ready" once the map is shown, where the checkout's type choice and
// confirm button are (relative to the checkout) once its data has come, "printing" with the
// progress bar's place while the second ticket prints (it stays a moment for a picture), every
// message the operator is told ("message ..."; answered OK), and "ordered" when the order's
// reply has brought the screen back. With $SALE_ON_SCREEN_SESSION another session of the
// studio is shown (SES-2002 takes one buyer for the order): it then prints where the buyer-list
// dialog's name and identity edits and its add button are, and "buyers ready".
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BuyerListDlg.h"
#include "CheckoutDlg.h"
#include "HttpTask.h"
#include "QuintaraApp.h"
#include "SaleProtocol.h"
#include "ScrollHostDlg.h"
#include "ServerProtocol.h"
#include "TicketPrintDlg.h"
#include "TicketSaleDlg.h"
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

POINT InWindow(CWnd& top, CWnd& child, int x, int y) {
  POINT at = {x, y};
  child.ClientToScreen(&at);
  top.ScreenToClient(&at);
  return at;
}

POINT CentreIn(CWnd& top, CWnd& control) {
  CRect r;
  control.GetWindowRect(&r);
  top.ScreenToClient(&r);
  return r.CenterPoint();
}

// The sale screen, telling where its progress bar is while the tickets print.
class ScreenSaleDlg : public CTicketSaleDlg {
 protected:
  LRESULT OnProgressShown(WPARAM phase, LPARAM step) {
    LRESULT result = OnPrintProgress(phase, step);
    if (phase == 2) {
      CWnd* top = GetTopLevelParent();
      CRect bar;
      m_progress.GetWindowRect(&bar);
      top->ScreenToClient(&bar);
      std::printf("printing %ld %ld %d %d\n", bar.left, bar.top, bar.Width(), bar.Height());
      std::fflush(stdout);
      // Long enough for the picture of the screen while it prints: the screen's own loop runs.
      UINT_PTR pause = ::SetTimer(nullptr, 0, 2500, nullptr);
      MSG msg;
      while (::GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER && msg.hwnd == nullptr && msg.wParam == pause) break;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
      }
      ::KillTimer(nullptr, pause);
    }
    return result;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ScreenSaleDlg, CTicketSaleDlg)
  ON_MESSAGE(WM_PRINT_PROGRESS, OnProgressShown)
END_MESSAGE_MAP()

bool RegisterControl(const char* file) {
  HMODULE library = LoadLibraryA(file);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  return registerServer && registerServer() == S_OK;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: sale_on_screen <server base URL> <user> <password>\n");
    return 2;
  }
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) return 1;
  winlayer::SetProgramFileOverride(std::string(folder) + "/Quintara.exe");
  theApp.m_serverAddress.m_url = argv[1];
  theApp.m_profile.m_sessionCookie = Login(argv[1], argv[2], argv[3]);
  if (theApp.m_profile.m_sessionCookie.empty()) {
    std::fprintf(stderr, "sale_on_screen: the login failed\n");
    return 1;
  }
  if (FAILED(OleInitialize(nullptr))) return 1;
  AfxEnableControlContainer();
  winlayer::EnsureStandardControls();
  for (const char* control : {LATTICOR_DLL, CODEXEL_FILE, DEVICOR_FILE, TARGETOR_FILE})
    if (!RegisterControl(control)) return 1;
  winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall& call) {
    std::printf("message %s\n", call.text.c_str());
    std::fflush(stdout);
    return IDOK;
  });

  CWnd top;
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!top.CreateEx(0, className, "选座售票", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 1280, 800, nullptr, nullptr))
    return 1;
  auto* sale = new ScreenSaleDlg;
  auto* host = new CScrollHostDlg;
  CScrollHostDlg::Attach(&top, sale, host);
  host->MoveWindow(0, 0, 1280, 800);
  host->ShowWindow(SW_SHOW);
  sale->FitToParent();
  CShowSession session;
  const char* sessionKey = std::getenv("SALE_ON_SCREEN_SESSION");
  session.field[0] = sessionKey && *sessionKey ? sessionKey : "SES-2001";
  session.field[1] = "雷雨";
  session.field[2] = "小剧场";
  session.field[9] = "1";
  sale->SetSession(session);

  // The checkout runs modally inside the screen's own loop: where its controls are, once.
  bool checkoutAnnounced = false, buyersAnnounced = false;
  winlayer::SetModalHook([&](HWND modal, winlayer::ModalEvent) {
    auto* buyers = dynamic_cast<CBuyerListDlg*>(CWnd::FromHandlePermanent(modal));
    if (buyers && !buyersAnnounced) {
      POINT name = CentreIn(*buyers, buyers->m_form.m_nameEdit);
      POINT identity = CentreIn(*buyers, buyers->m_form.m_identityEdit);
      POINT add = CentreIn(*buyers, buyers->m_add);
      std::printf("buyers name %ld %ld\n", name.x, name.y);
      std::printf("buyers identity %ld %ld\n", identity.x, identity.y);
      std::printf("buyers add %ld %ld\n", add.x, add.y);
      std::printf("buyers ready\n");
      std::fflush(stdout);
      buyersAnnounced = true;
    }
    auto* checkout = dynamic_cast<CCheckoutDlg*>(CWnd::FromHandlePermanent(modal));
    if (!checkout || !checkout->IsLoaded() || checkoutAnnounced) return;
    // The combo's field, 10 pixels below its top (its list drops below).
    CRect combo;
    checkout->m_optionsPanel.m_typeCombo.GetWindowRect(&combo);
    checkout->ScreenToClient(&combo);
    POINT confirm = CentreIn(*checkout, checkout->m_confirm);
    std::printf("checkout type %ld %ld\n", combo.CenterPoint().x, combo.top + 10);
    std::printf("checkout confirm %ld %ld\n", confirm.x, confirm.y);
    std::printf("checkout ready\n");
    std::fflush(stdout);
    checkoutAnnounced = true;
  });

  bool announced = false;
  bool ordered = false;
  MSG msg;
  while (::IsWindow(top.m_hWnd) && ::GetMessageA(&msg, nullptr, 0, 0) > 0) {
    if (!::IsDialogMessageA(sale->m_hWnd, &msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    if (!announced && !sale->m_mapLoading && sale->IsWindowEnabled() && sale->m_area.field[1] == "B01") {
      static const BYTE kOneLong[] = VTS_I4;
      long size = 0;
      sale->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
      if (size <= 0) continue;
      HWND gridWindow = winlayer::HostedControlWindow(sale->m_grid.GetSafeHwnd());
      CWnd* grid = CWnd::FromHandle(gridWindow);
      std::string head = kBannerHead;
      long banner = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
      int shown = 0;
      for (int c = 1; c <= 30 && shown < 2; ++c) {
        CGridCell cell = sale->m_grid.GetCell(6, c);
        if (std::string(cell.GetAttribute(kCellAttrKind)) != kFlagOn || std::string(cell.GetAttribute(kSeatAttrState)) != kFlagOff)
          continue;
        POINT at = InWindow(top, *grid, static_cast<int>((c - 1) * size + size / 2), static_cast<int>(banner + 5 * size + size / 2));
        std::printf("cell 6 %d %ld %ld\n", c, at.x, at.y);
        ++shown;
      }
      POINT sell = CentreIn(top, *sale->GetDlgItem(1013));
      std::printf("button sell %ld %ld\n", sell.x, sell.y);
      std::printf("ready\n");
      std::fflush(stdout);
      announced = true;
    }
    // After a confirmed checkout the screen waits for the order's reply, disabled.
    if (announced && !ordered && !sale->m_chosenCategory.field[0].empty() && sale->IsWindowEnabled()) {
      std::printf("ordered %zu\n", sale->m_selection.size());
      std::fflush(stdout);
      ordered = true;
    }
  }
  winlayer::SetModalHook(nullptr);
  if (::IsWindow(host->m_hWnd)) host->DestroyWindow();
  delete host;
  OleUninitialize();
  return 0;
}
