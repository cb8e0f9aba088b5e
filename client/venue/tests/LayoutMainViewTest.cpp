// The seat-layout editor as the main view hosts it after a real login against the stand-in
// server: opened in its tab (and found again), fitted on every re-layout, reloaded by the refresh
// gesture, fed a session's composed key, and closing its own tab in both modes. theApp is one
// object per process: a program of its own.
#include <filesystem>

#include "ClientInstall.h"
#include "LayoutProtocol.h"
#include "LayoutService.h"
#include "MainView.h"
#include "QuintaraApp.h"
#include "ScrollHostDlg.h"
#include "SeatLayoutDlg.h"
#include "ServerPages.h"
#include "ShellMessages.h"
#include "ShellTexts.h"
#include "VenueResources.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace {

class LayoutInMainView : public ClientInstall {
 protected:
  void AddServices() override {
    standin::AddLayoutService(server_);
    keepAlive_ = standin::AddServerPages(server_);
  }
  CMainView* View() {
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, theApp.m_pMainWnd);
    return frame ? DYNAMIC_DOWNCAST(CMainView, frame->GetActiveView()) : nullptr;
  }
  CSeatLayoutDlg* Editor(CMainView* view) {
    auto* host = DYNAMIC_DOWNCAST(CScrollHostDlg, view->m_tabs.GetActivePage());
    CWnd* module = host ? host->GetHosted() : nullptr;
    return DYNAMIC_DOWNCAST(CSeatLayoutDlg, module);
  }
  std::string ActiveName(CMainView* view) {
    CWnd* active = view->m_tabs.GetActivePage();
    for (const auto& entry : view->m_tabs.Pages())
      if (entry.page == active) return entry.name;
    return {};
  }
  bool Loaded(CSeatLayoutDlg* editor, size_t before) {
    return winlayer::PumpUntil(
        [&] { return server_.RequestCount() > before && editor->IsWindowEnabled() && !editor->m_header.field[1].empty(); },
        15000);
  }
  std::shared_ptr<standin::KeepAliveLog> keepAlive_;
};

TEST_F(LayoutInMainView, TheViewOpensFitsReloadsAndClosesTheEditor) {
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  ASSERT_NE(nullptr, library);
  auto registerServer =
      reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
  ASSERT_EQ(S_OK, registerServer());
  DriveLoginDialog({TypedMode(), Type("lihua", "lh-2024-demo"), PressEnterInPassword()});
  ASSERT_TRUE(theApp.InitInstance());
  CMainView* view = View();
  ASSERT_TRUE(view);
  ASSERT_EQ(1u, view->m_tabs.PageCount());  // the home page

  size_t before = server_.RequestCount();
  view->OpenSeatLayout("A01", "L-A01");
  ASSERT_EQ(2u, view->m_tabs.PageCount());
  EXPECT_EQ(kSeatLayoutTarget, ActiveName(view));
  CSeatLayoutDlg* editor = Editor(view);
  ASSERT_TRUE(editor);
  EXPECT_FALSE(editor->GetStyle() & WS_BORDER);
  ASSERT_TRUE(Loaded(editor, before));
  EXPECT_EQ(0, editor->m_layoutMode);
  EXPECT_EQ("3162", editor->m_header.field[9]);

  // Every re-layout of the view fits the editor to its tab page.
  auto fitted = [&] {
    CRect page, module;
    editor->GetParent()->GetClientRect(&page);
    editor->GetWindowRect(&module);
    return module.Width() == page.Width() && module.Height() == std::max<int>(page.Height(), 20);
  };
  EXPECT_TRUE(fitted());
  theApp.m_pMainWnd->MoveWindow(0, 0, 1400, 940);
  winlayer::PumpPending();
  EXPECT_TRUE(fitted());
  theApp.m_pMainWnd->MoveWindow(0, 0, 1280, 800);
  winlayer::PumpPending();
  EXPECT_TRUE(fitted());

  // The refresh gesture on its tab reloads the layout.
  before = server_.RequestCount();
  view->SendMessage(WM_TAB_ITEM_CLICK, 1, 0);
  EXPECT_FALSE(editor->IsWindowEnabled());
  ASSERT_TRUE(Loaded(editor, before));
  EXPECT_EQ(before + 1, server_.RequestCount());

  // A session's key while the tab is open: the same tab and module, now in the second mode.
  std::string composed = std::string(kComposedLayoutPrefix) + "L-A01" + kKeyHeaderField7 + "H01" + kKeySessionRef +
                         "SES-1001" + kKeyLayout + kComposedPiece5 + "46" + kComposedPiece6 + "72";
  before = server_.RequestCount();
  view->OpenSeatLayout("A01", composed);
  EXPECT_EQ(2u, view->m_tabs.PageCount());
  EXPECT_EQ(editor, Editor(view));
  ASSERT_TRUE(Loaded(editor, before));
  EXPECT_EQ(1, editor->m_layoutMode);
  EXPECT_EQ("SES-1001", editor->m_header.field[15]);
  std::filesystem::create_directories(LAYOUT_PNG_DIR);
  EXPECT_TRUE(winlayer::WindowToPng(theApp.m_pMainWnd->m_hWnd, std::string(LAYOUT_PNG_DIR) + "/main-window-layout-editor.png"));

  // Closing a session's layout closes its tab and shows the view's first child again.
  CWnd* first = view->GetWindow(GW_CHILD);
  ASSERT_TRUE(first);
  first->ShowWindow(SW_HIDE);
  editor->GetDlgItem(IDC_LAYOUT_CLOSE)->SendMessage(BM_CLICK);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return view->m_tabs.PageCount() == 1; }));
  EXPECT_TRUE(first->IsWindowVisible());

  // A hall's layout: only its tab closes.
  before = server_.RequestCount();
  view->OpenSeatLayout("A01", "L-A01");
  editor = Editor(view);
  ASSERT_TRUE(editor);
  ASSERT_TRUE(Loaded(editor, before));
  // Another tab is on display when the close arrives: the editor's own tab goes.
  first->ShowWindow(SW_HIDE);
  editor->CloseModule();
  view->m_tabs.TabCtrl().SetCurSel(0);
  view->m_tabs.ShowSelectedPage();
  ASSERT_TRUE(winlayer::PumpUntil([&] { return view->m_tabs.PageCount() == 1; }));
  EXPECT_EQ(server_.BaseUrl() + kHomePagePath, ActiveName(view));
  EXPECT_FALSE(first->IsWindowVisible());

  HWND frame = theApp.m_pMainWnd->m_hWnd;
  theApp.m_pMainWnd->PostMessage(WM_CLOSE);
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(frame); }));
}

}  // namespace
