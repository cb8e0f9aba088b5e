// Seat assignment as the operator does it after a login against the stand-in server: the tree's
// 座位分配 opens the pane's tab and its session picker, the record query searches a keyword, goes
// to its second page and a double click picks a record; its map loads, a drag selects five seats,
// the assign button sends the pre-check, its question is answered with OK, the confirmation opens
// with the first value chosen and its OK sends the assignment; the server stores it, the reload
// shows the seats taken and so does the sale screen's map of that session. theApp is one object
// per process: a program of its own.
#include "AreaPickerDlg.h"
#include "AssignConfirmDlg.h"
#include "AssignData.h"
#include "AssignProtocol.h"
#include "AssignService.h"
#include "CheckoutService.h"
#include "ClientInstall.h"
#include "DialogDriving.h"
#include "MainView.h"
#include "MapService.h"
#include "QuintaraApp.h"
#include "RecordQueryDlg.h"
#include "SaleService.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "SeatAssignDlg.h"
#include "SeatLayoutDlg.h"
#include "ServerPages.h"
#include "ShellResources.h"
#include "ShowSessionPickDlg.h"
#include "TicketSaleDlg.h"
#include "VenueService.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

namespace {

class AssignFromTree : public ClientInstall {
 protected:
  void AddServices() override {
    keepAlive_ = standin::AddServerPages(server_);
    standin::AddVenueService(server_);
    standin::AddSaleService(server_);
    standin::AddMapService(server_);
    standin::AddCheckoutService(server_);
    standin::AddAssignService(server_);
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
  static CRecordQueryDlg* Query(HWND modal) { return ModalScript::As<CRecordQueryDlg>(modal); }
  // The record query shows this status and is ready for the next search.
  static ModalScript::Step QueryShows(const std::string& status, std::function<void(CRecordQueryDlg*)> then) {
    return [status, then](HWND modal) {
      CRecordQueryDlg* q = Query(modal);
      if (!q || !q->GetDlgItem(kQuerySearchButton)->IsWindowEnabled() || WindowText(q->m_status) != status) return false;
      then(q);
      return true;
    };
  }
  // The centre of seat cell (row, column) in a map's grid window.
  static POINT CellCentre(CGridControl& grid, int row, int column) {
    long size = 0;
    static const BYTE kOneLong[] = VTS_I4;
    grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    std::string head = kBannerHead;
    long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
    return POINT{static_cast<LONG>((column - 1) * size + size / 2), static_cast<LONG>(top + (row - 1) * size + size / 2)};
  }
  static std::string State(CGridControl& grid, int row, int column) {
    return static_cast<LPCTSTR>(grid.GetCell(row, column).GetAttribute(kSeatAttrState));
  }
  std::shared_ptr<standin::KeepAliveLog> keepAlive_;
};

TEST_F(AssignFromTree, AKeywordRecordGetsFiveDraggedSeatsThatEveryMapOfTheSessionShowsTaken) {
  RegisterGrid();
  DriveLoginDialog({TypedMode(), Type("zhangmin", "zm-2024-demo"), PressEnterInPassword()});
  ASSERT_TRUE(theApp.InitInstance());
  CMainView* view = View();
  ASSERT_TRUE(view);
  theApp.m_pMainWnd->MoveWindow(0, 0, 1400, 900);
  winlayer::PumpPending();
  size_t pages = view->m_tabs.PageCount();
  {
    ModalScript script({
        [](HWND modal) {
          auto* picker = ModalScript::As<CShowSessionPickDlg>(modal);
          if (!picker || picker->m_results.GetItemCount() == 0 || !picker->GetDlgItem(3)->IsWindowEnabled()) return false;
          EXPECT_EQ(1, picker->m_mode);
          std::vector<std::string> keys = Column(picker->m_results, 0);
          auto at = std::find(keys.begin(), keys.end(), "SES-1001");
          EXPECT_NE(keys.end(), at);
          DoubleClickRow(picker->m_results, static_cast<int>(at - keys.begin()));
          return true;
        },
        QueryShows("第 1 页，共 3 页，共 18 条",
                   [](CRecordQueryDlg* q) {
                     q->m_keywordPage->m_keyword.SetWindowText("旅行社");
                     Click(q, kQuerySearchButton);
                   }),
        QueryShows("第 1 页，共 2 页，共 9 条", [](CRecordQueryDlg* q) { Click(q, 1018); }),
        QueryShows("第 2 页，共 2 页，共 9 条", [](CRecordQueryDlg* q) { DoubleClickRow(q->m_results, 2); }),
    }, 120000);
    OpenFromTree(view, "座位分配");
    EXPECT_TRUE(script.Finished()) << script.StepsDone();
  }
  ASSERT_EQ(pages + 1, view->m_tabs.PageCount());
  auto* pane = DYNAMIC_DOWNCAST(CSeatAssignDlg, view->ActiveModule());
  ASSERT_TRUE(pane);
  EXPECT_EQ("R1001-18", pane->m_record.field[0]);
  EXPECT_NE(std::string::npos, pane->m_query.find(kQueryKeyPage + std::string("2")));
  auto settled = [&] {
    return !pane->RequestOut() && !pane->m_codePairs.empty() && pane->GetDlgItem(IDC_ASSIGN_RELOAD)->IsWindowEnabled() &&
           GridCall(pane->m_grid, 51) == 47;
  };
  ASSERT_TRUE(winlayer::PumpUntil(settled, 60000));

  // Five free seats side by side, dragged over.
  int row = 0, column = 0;
  for (int r = 20; r <= 46 && !row; ++r) {
    int run = 0;
    for (int c = 1; c <= 72; ++c) {
      bool free = std::string(pane->m_grid.GetCell(r, c).GetAttribute(kCellAttrKind)) == kFlagOn &&
                  State(pane->m_grid, r, c) == kFlagOff;
      run = free ? run + 1 : 0;
      if (run == 5) {
        row = r;
        column = c - 4;
        break;
      }
    }
  }
  ASSERT_GT(row, 0);
  POINT a = CellCentre(pane->m_grid, row, column), b = CellCentre(pane->m_grid, row, column + 4);
  ClickAt(GridWindowOf(pane->m_grid), a.x, a.y, b.x, b.y);
  ASSERT_EQ(5u, pane->m_selection.size());
  ASSERT_TRUE(pane->m_assign.IsWindowEnabled());

  // The pre-check asks (the message box is answered OK), the confirmation opens with the first
  // value chosen, and its OK sends the assignment.
  const std::string firstValue = pane->m_codePairs.front().second;
  size_t before = MessageBoxTexts().size();
  ModalScript confirm({[&](HWND modal) {
    auto* c = ModalScript::As<CAssignConfirmDlg>(modal);
    if (!c) return false;
    EXPECT_EQ(firstValue, Chosen(c->m_choice));
    EXPECT_EQ(5, c->m_recordList.m_list.GetItemCount());
    Click(c, IDOK);
    return true;
  }});
  Click(pane, IDC_ASSIGN_BUTTON);
  standin::AssignData data(server_.Database());
  ASSERT_TRUE(winlayer::PumpUntil([&] { return confirm.Finished() && data.AssignedCount("R1001-18") == 5; }, 60000));
  ASSERT_TRUE(winlayer::PumpUntil(settled, 60000));
  std::vector<std::string> told = MessageBoxTexts();
  ASSERT_EQ(before + 2, told.size());
  EXPECT_EQ(kMsgCheckAsk, told[before]);
  EXPECT_NE(std::string::npos, told[before + 1].find(kSuccessMarker)) << told[before + 1];
  for (int c = column; c < column + 5; ++c) EXPECT_NE(kFlagOff, State(pane->m_grid, row, c)) << c;
  winlayer::PumpPending();
  Snapshot(theApp.m_pMainWnd->m_hWnd, "main-window-seat-assignment.png");

  // The sale screen's map of the session shows them taken too.
  {
    ModalScript pickStalls({[](HWND modal) {
      auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
      if (!picker || GridCall(picker->m_grid, 131) != 3) return false;
      ClickAt(GridWindowOf(picker->m_grid), 300, 300);  // inside the stalls
      return true;
    }});
    CShowSession session;
    session.field[0] = "SES-1001";
    session.field[9] = "3";
    view->OpenSaleScreen(session);
    EXPECT_TRUE(pickStalls.Finished());
  }
  auto* sale = DYNAMIC_DOWNCAST(CTicketSaleDlg, view->ActiveModule());
  ASSERT_TRUE(sale);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return sale->IsWindowEnabled() && !sale->m_mapLoading && GridCall(sale->m_grid, 51) == 47; }, 60000));
  for (int c = column; c < column + 5; ++c) EXPECT_NE(kFlagOff, State(sale->m_grid, row, c)) << c;

  HWND frame = theApp.m_pMainWnd->m_hWnd;
  view->Logout();
  EXPECT_TRUE(winlayer::PumpUntil([&] { return !::IsWindow(frame); }));
}

}  // namespace
