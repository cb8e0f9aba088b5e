// The session seat map and the price-level map as the main view hosts them after a real login:
// opened in their tabs as web commands 5 and 6 open them (found again and fed again), fitted on
// every re-layout so the whole legend is reachable, reloaded by the refresh gesture; and an area
// without seats picked in the session seat map closes its tab only after the message is read.
// theApp is one object per process: a program of its own.
#include "AreaPickerDlg.h"
#include "ClientInstall.h"
#include "MainView.h"
#include "MapProtocol.h"
#include "MapService.h"
#include "PriceLevelMapDlg.h"
#include "QuintaraApp.h"
#include "SaleService.h"
#include "ScrollHostDlg.h"
#include "ServerPages.h"
#include "SessionSeatMapDlg.h"
#include "ShellMessages.h"
#include "ShellTexts.h"
#include "VenueTexts.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Hooks.h"

namespace {

class MapsInMainView : public ClientInstall {
 protected:
  void AddServices() override {
    standin::AddSaleService(server_);
    standin::AddMapService(server_);
    keepAlive_ = standin::AddServerPages(server_);
  }
  CMainView* View() {
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, theApp.m_pMainWnd);
    return frame ? DYNAMIC_DOWNCAST(CMainView, frame->GetActiveView()) : nullptr;
  }
  template <class Module>
  Module* Active(CMainView* view) {
    auto* host = DYNAMIC_DOWNCAST(CScrollHostDlg, view->m_tabs.GetActivePage());
    CWnd* module = host ? host->GetHosted() : nullptr;
    return DYNAMIC_DOWNCAST(Module, module);
  }
  bool Idle(CSeatMapModule* map) {
    return winlayer::PumpUntil([&] { return !map->RequestOut() && map->IsWindowEnabled(); }, 15000);
  }
  void Start() {
    HMODULE library = LoadLibraryA(LATTICOR_DLL);
    ASSERT_NE(nullptr, library);
    auto registerServer = reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(
        reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_EQ(S_OK, registerServer());
    DriveLoginDialog({TypedMode(), Type("lihua", "lh-2024-demo"), PressEnterInPassword()});
    ASSERT_TRUE(theApp.InitInstance());
    ASSERT_TRUE(View());
    theApp.m_pMainWnd->MoveWindow(0, 0, 1280, 800);
    winlayer::PumpPending();
  }
  void Stop() {
    HWND frame = theApp.m_pMainWnd->m_hWnd;
    theApp.m_pMainWnd->PostMessage(WM_CLOSE);
    EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(frame); }));
  }
  std::shared_ptr<standin::KeepAliveLog> keepAlive_;
};

TEST_F(MapsInMainView, BothMapsOpenAsTheirCommandsDoFitTheWholeLegendAndReload) {
  Start();
  CMainView* view = View();
  view->OpenSessionSeatMap(kFlagOn, "A01", "SES-1001", "");
  ASSERT_EQ(2u, view->m_tabs.PageCount());
  auto* seats = Active<CSessionSeatMapDlg>(view);
  ASSERT_TRUE(seats);
  EXPECT_FALSE(seats->GetStyle() & WS_BORDER);
  ASSERT_TRUE(Idle(seats));
  EXPECT_EQ(47, [&] {
    static const BYTE kNone[] = VTS_NONE;
    long rows = 0;
    seats->m_grid.InvokeHelper(51, DISPATCH_METHOD, VT_I4, &rows, kNone);
    return rows;
  }());

  // Every re-layout fits the window to its page, never shorter than its legend with the
  // summary table and the key lines.
  auto fitted = [&](CSeatMapModule* map) {
    CRect page, module;
    map->GetParent()->GetClientRect(&page);
    map->GetWindowRect(&module);
    LegendPainting layout;
    CRect anchor;
    map->m_anchor.GetWindowRect(&anchor);
    map->ScreenToClient(&anchor);
    layout.titleBottom = anchor.bottom;
    layout.summaryTable = map == seats;
    layout.codeLines = map != seats;
    return module.Width() == page.Width() && module.Height() >= page.Height() &&
           module.Height() >= MapLegendBottom(layout, map->m_reply);
  };
  theApp.m_pMainWnd->MoveWindow(0, 0, 1280, 300);
  winlayer::PumpPending();
  EXPECT_TRUE(fitted(seats));
  CRect low, page;
  seats->GetWindowRect(&low);
  seats->GetParent()->GetClientRect(&page);
  EXPECT_GT(low.Height(), page.Height());  // longer than its page: the page scrolls to the legend's end

  // The refresh gesture reloads the active map.
  size_t loads = server_.RequestCount(kSeatMapLoadPath);
  view->SendMessage(WM_TAB_ITEM_CLICK, 1, 0);
  ASSERT_TRUE(Idle(seats));
  EXPECT_EQ(loads + 1, server_.RequestCount(kSeatMapLoadPath));

  view->OpenPriceLevelMap(kFlagOn, "A02", "SES-1001", "");
  ASSERT_EQ(3u, view->m_tabs.PageCount());
  auto* levels = Active<CPriceLevelMapDlg>(view);
  ASSERT_TRUE(levels);
  ASSERT_TRUE(Idle(levels));
  EXPECT_EQ("楼座", levels->m_area.field[0]);
  theApp.m_pMainWnd->MoveWindow(0, 0, 1280, 800);
  winlayer::PumpPending();
  EXPECT_TRUE(fitted(levels));
  view->SendMessage(WM_TAB_ITEM_CLICK, 2, 0);
  ASSERT_TRUE(Idle(levels));
  EXPECT_EQ(2u, server_.RequestCount(kPriceMapLoadPath));

  // The seat map's command again: its tab is selected and fed the new keys.
  view->OpenSessionSeatMap(kFlagOn, "A02", "SES-1001", "");
  EXPECT_EQ(3u, view->m_tabs.PageCount());
  EXPECT_EQ(seats, Active<CSessionSeatMapDlg>(view));
  ASSERT_TRUE(Idle(seats));
  EXPECT_EQ("楼座", seats->m_area.field[0]);
  Stop();
}

TEST_F(MapsInMainView, AnAreaWithoutSeatsClosesTheTabAfterTheMessage) {
  Start();
  CMainView* view = View();
  size_t tabsDuringMessage = 0;
  std::vector<std::string> messages;
  winlayer::SetMessageBoxHook([&](const winlayer::MessageBoxCall& call) {
    messages.push_back(call.text);
    // Let whatever was posted run while the box is up, as a real message loop would.
    winlayer::PumpPending();
    tabsDuringMessage = view->m_tabs.PageCount();
    return IDOK;
  });
  winlayer::SetModalHook([](HWND modal, winlayer::ModalEvent event) {
    if (event == winlayer::ModalEvent::Started) ::SetTimer(modal, 0x5C19, 50, nullptr);
    auto* picker = dynamic_cast<CAreaPickerDlg*>(CWnd::FromHandlePermanent(modal));
    if (!picker) return;
    static const BYTE kNone[] = VTS_NONE;
    long items = 0;
    picker->m_grid.InvokeHelper(131, DISPATCH_METHOD, VT_I4, &items, kNone);
    for (long i = 0; i < items; ++i) {
      CGridItem item = picker->m_grid.GetItem(i);
      if (std::string(item.GetAttribute(kItemAttrAreaKey)) == "A03") picker->OnItemClicked(item.m_lpDispatch);
    }
  });
  view->OpenSessionSeatMap("", "", "SES-1001", "");
  winlayer::SetModalHook(nullptr);
  EXPECT_EQ((std::vector<std::string>{kMsgAreaWithoutSeats}), messages);
  EXPECT_EQ(2u, tabsDuringMessage);  // the tab, and the window that owns the message, stay meanwhile
  ASSERT_TRUE(winlayer::PumpUntil([&] { return view->m_tabs.PageCount() == 1; }));
  EXPECT_EQ(0u, server_.RequestCount(kSeatMapLoadPath));
  winlayer::SetMessageBoxHook(nullptr);
  Stop();
}

}  // namespace
