// The sale screen as the operator reaches it after a login against the stand-in server: the
// tree's 选座售票 opens the module tab and its session picker, a double click picks a session,
// a click on the stalls picks the area, and the map shows; the tab is found again without a second
// picker, the refresh reloads the legend, and a server page's session goes to the existing tab.
// theApp is one object per process: a program of its own.
#include "AreaPickerDlg.h"
#include "ClientInstall.h"
#include "MainView.h"
#include "QuintaraApp.h"
#include "SaleProtocol.h"
#include "SaleService.h"
#include "SaleTestInstall.h"
#include "ServerPages.h"
#include "ShellMessages.h"
#include "ShellResources.h"
#include "ShellTexts.h"
#include "ShowSessionPickDlg.h"
#include "TicketSaleDlg.h"
#include "VenueService.h"
#include "objbase.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace {

class SaleFromTree : public ClientInstall {
 protected:
  void AddServices() override {
    keepAlive_ = standin::AddServerPages(server_);
    standin::AddVenueService(server_);
    standin::AddSaleService(server_);
  }
  CMainView* View() {
    auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, theApp.m_pMainWnd);
    return frame ? DYNAMIC_DOWNCAST(CMainView, frame->GetActiveView()) : nullptr;
  }
  HTREEITEM FindItem(CTreeCtrl& tree, HTREEITEM from, const std::string& text) {
    for (HTREEITEM item = from; item; item = tree.GetNextSiblingItem(item)) {
      if (std::string(tree.GetItemText(item)) == text) return item;
      if (HTREEITEM inner = FindItem(tree, tree.GetChildItem(item), text)) return inner;
    }
    return nullptr;
  }
  void OpenFromTree(CMainView* view, const std::string& text) {
    HTREEITEM item = FindItem(view->m_tree, view->m_tree.GetRootItem(), text);
    ASSERT_TRUE(item) << text;
    view->m_tree.SelectItem(item);
    NMHDR header{view->m_tree.m_hWnd, IDC_FUNCTION_TREE, NM_DBLCLK};
    view->SendMessage(WM_NOTIFY, IDC_FUNCTION_TREE, reinterpret_cast<LPARAM>(&header));
  }
  void RegisterGrid() {
    HMODULE library = LoadLibraryA(LATTICOR_DLL);
    ASSERT_NE(nullptr, library);
    auto registerServer = reinterpret_cast<HRESULT (*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")));
    ASSERT_EQ(S_OK, registerServer());
  }
  std::shared_ptr<standin::KeepAliveLog> keepAlive_;
};

TEST_F(SaleFromTree, TheTreeOpensTheSaleScreenWhichPicksASessionAndAnAreaAndShowsTheMap) {
  RegisterGrid();
  DriveLoginDialog({TypedMode(), Type("zhangmin", "zm-2024-demo"), PressEnterInPassword()});
  ASSERT_TRUE(theApp.InitInstance());
  CMainView* view = View();
  ASSERT_TRUE(view);
  size_t pages = view->m_tabs.PageCount();
  {
    ModalScript script({
        [](HWND modal) {
          auto* picker = ModalScript::As<CShowSessionPickDlg>(modal);
          return picker && picker->m_results.GetItemCount() == 4 && picker->GetDlgItem(3)->IsWindowEnabled();
        },
        [](HWND modal) {
          auto* picker = ModalScript::As<CShowSessionPickDlg>(modal);
          EXPECT_EQ(0, picker->m_mode);
          RECT row{LVIR_BOUNDS, 0, 0, 0};
          picker->m_results.GetItemRect(0, &row, LVIR_BOUNDS);
          LPARAM at = MAKELPARAM(40, (row.top + row.bottom) / 2);
          ::SendMessageA(picker->m_results.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
          ::SendMessageA(picker->m_results.m_hWnd, WM_LBUTTONUP, 0, at);
          ::SendMessageA(picker->m_results.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
          return true;
        },
        [](HWND modal) {
          auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
          if (!picker || GridCall(picker->m_grid, 131) != 3) return false;
          ClickAt(GridWindowOf(picker->m_grid), 300, 300);  // inside the stalls
          return true;
        },
    });
    OpenFromTree(view, "选座售票");
    EXPECT_TRUE(script.Finished());
  }
  ASSERT_EQ(pages + 1, view->m_tabs.PageCount());
  auto* sale = DYNAMIC_DOWNCAST(CTicketSaleDlg, view->ActiveModule());
  ASSERT_TRUE(sale);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale->IsWindowEnabled() && GridCall(sale->m_grid, 51) == 47; }, 15000));
  EXPECT_EQ("SES-1001", sale->m_session.field[0]);
  EXPECT_EQ("A01", sale->m_area.field[1]);
  // Fitted to its host: as wide as the host's client area.
  CRect hostClient, module;
  sale->GetParent()->GetClientRect(&hostClient);
  sale->GetWindowRect(&module);
  EXPECT_EQ(hostClient.Width(), module.Width());
  EXPECT_GE(module.Height(), hostClient.Height());
  winlayer::PumpPending();
  // What the message queue painted over the buttons above the map is what a whole repaint
  // gives: the scroll host, which paints over its children, did not leave them covered.
  RECT band{0, 0, 0, 0};
  for (int id : {1008, 1009, 1010, 1011, 1012, 1013, 1086, 1087}) {
    CRect r;
    sale->GetDlgItem(id)->GetWindowRect(&r);
    sale->ScreenToClient(&r);
    ::UnionRect(&band, &band, &r);
  }
  ASSERT_FALSE(::IsRectEmpty(&band));
  std::vector<COLORREF> queued = ShownPixels(sale->m_hWnd, band);
  ASSERT_TRUE(winlayer::PaintWindowNow(theApp.m_pMainWnd->m_hWnd));
  std::vector<COLORREF> whole = ShownPixels(sale->m_hWnd, band);
  ASSERT_EQ(whole.size(), queued.size());
  size_t differ = 0;
  for (size_t i = 0; i < whole.size(); ++i) differ += whole[i] != queued[i];
  EXPECT_EQ(0u, differ) << "of " << whole.size() << " pixels over the buttons";
  Snapshot(theApp.m_pMainWnd->m_hWnd, "main-window-sale-screen.png");

  // The tree again: the tab is selected, no second picker.
  {
    ModalScript none({[](HWND) {
      ADD_FAILURE() << "the existing sale screen was asked to pick again";
      return true;
    }});
    OpenFromTree(view, "选座售票");
  }
  EXPECT_EQ(pages + 1, view->m_tabs.PageCount());
  // The refresh reloads the legend (and then the map).
  size_t legends = server_.RequestCount(kLegendPath);
  view->SendMessage(WM_TAB_ITEM_CLICK, 0, 0);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return server_.RequestCount(kLegendPath) == legends + 1 && sale->IsWindowEnabled(); }));
  // A session handed over by a server page goes to the existing tab; one area: no picker.
  CShowSession studio;
  studio.field[0] = "SES-2001";
  studio.field[9] = "1";
  view->OpenSaleScreen(studio);
  EXPECT_EQ(pages + 1, view->m_tabs.PageCount());
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale->IsWindowEnabled() && GridCall(sale->m_grid, 51) == 21; }, 15000));
  EXPECT_EQ("B01", sale->m_area.field[1]);
  EXPECT_TRUE(MessageBoxTexts().empty()) << (MessageBoxTexts().empty() ? "" : MessageBoxTexts().front());

  HWND frame = theApp.m_pMainWnd->m_hWnd;
  view->Logout();
  bool closed = winlayer::PumpUntil([&] { return !::IsWindow(frame); });
  EXPECT_TRUE(closed) << ::IsWindow(frame) << " " << MessageBoxTexts().size();
}

}  // namespace
