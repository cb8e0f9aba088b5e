// Checkout end to end: the sale screen hosted as the main view hosts it, against the stand-in
// server with its holds, orders and tickets in SQLite, the windows driven by messages (clicks on
// the seat map, keys in the combos, characters typed into the edits, button clicks) and the
// countdown by the layer's test clock.
#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "AreaPickerDlg.h"
#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "DemoHalls.h"
#include "FoundationTexts.h"
#include "HttpTask.h"
#include "HttpTransport.h"
#include "PrintTestSetup.h"
#include "QuantitySaleDlg.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "SaleTexts.h"
#include "ScrollHostDlg.h"
#include "ServerProtocol.h"
#include "TicketSaleDlg.h"
#include "VenueTexts.h"
#include "cairo.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9721;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

using Step = ModalScript::Step;
using Rows = std::vector<std::vector<std::string>>;

CShowSession Session(const std::string& key, const std::string& areas) {
  CShowSession s;
  s.field[0] = key;
  s.field[1] = "天鹅湖";
  s.field[2] = "大剧院";
  s.field[4] = "周四";
  s.field[9] = areas;
  return s;
}

std::string Text(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// As the operator types: everything selected, then the characters.
void Type(CWnd& edit, const std::string& text) {
  edit.SendMessage(EM_SETSEL, 0, -1);
  if (text.empty()) edit.SendMessage(WM_CHAR, VK_BACK, 0);
  for (char c : text) edit.SendMessage(WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(c)), 0);
}

void Press(CWnd* button) { button->SendMessage(BM_CLICK); }

// The checkout of the modal loop once its data has come.
CCheckoutDlg* Loaded(HWND modal) {
  auto* checkout = ModalScript::As<CCheckoutDlg>(modal);
  return checkout && checkout->IsLoaded() ? checkout : nullptr;
}

// The buyer a reservation needs: a name, an address and a phone.
void EnterReservationBuyer(CCheckoutDlg& checkout) {
  checkout.m_buyerForm.m_nameEdit.SetWindowText("张三");
  checkout.m_buyerForm.m_text13Edit.SetWindowText("北京市东城区");
  Type(checkout.m_buyerForm.m_phoneEdit, "13800138000");
}

// Picks the n-th category type (0 the first) with the keyboard.
void ChooseType(CCheckoutDlg& checkout, int index) {
  checkout.m_optionsPanel.m_typeCombo.SendMessage(WM_KEYDOWN, VK_HOME, 0);
  for (int i = 0; i < index; ++i) checkout.m_optionsPanel.m_typeCombo.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
}

class CheckoutTest : public SaleTestInstall {
 protected:
  static void SetUpTestSuite() {
    SaleTestInstall::SetUpTestSuite();
    ASSERT_TRUE(RegisterPrintControls());
  }
  void SetUp() override {
    SaleTestInstall::SetUp();
    // Orders sold with printing are printed through the grid.
    WritePrintMode(WindowsFolder(), "0");
    // The panels' pictures and the ticket's from the install's skin folder, beside a program of
    // the test's own.
    std::filesystem::create_directories(root_ + "/program/skin");
    for (const char* picture : {"panel_header.png", "panel_collapsed.png", "panel_expanded.png", "login_logo.png"})
      std::filesystem::copy_file(std::string(QUINTARA_SKIN_DIR) + "/" + picture, root_ + "/program/skin/" + picture);
    winlayer::SetProgramFileOverride(root_ + "/program/Quintara.exe");
    ASSERT_TRUE(parent_.Create(kParentTemplate));
    parent_.MoveWindow(0, 0, 1400, 860);
    sale_ = new CTicketSaleDlg;
    host_ = new CScrollHostDlg;
    ASSERT_TRUE(CScrollHostDlg::Attach(&parent_, sale_, host_));
    host_->MoveWindow(0, 0, 1400, 860);
    host_->ShowWindow(SW_SHOW);
    sale_->FitToParent();
  }
  void TearDown() override {
    winlayer::SetClock(nullptr);
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    winlayer::SetProgramFileOverride("");
    SaleTestInstall::TearDown();
  }

  size_t Requests(const std::string& path) { return server_->RequestCount(path); }

  bool MapShown(long rows) {
    return winlayer::PumpUntil(
        [&] { return !sale_->m_mapLoading && sale_->IsWindowEnabled() && GridCall(sale_->m_grid, 51) == rows; }, 15000);
  }
  static Step PickAreaItem(const std::string& key) {
    return [key](HWND modal) {
      auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
      if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
      for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
        CGridItem item = picker->m_grid.GetItem(i);
        if (std::string(item.GetAttribute(kItemAttrAreaKey)) != key) continue;
        ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + 20, std::atoi(item.GetAttribute("y")) + 20);
      }
      return true;
    };
  }
  // The stalls of the session on the screen; soldOut false first frees every seat the session sold.
  void OpenArea(const std::string& area, bool keepSold = true) {
    if (!keepSold) Sql("DELETE FROM sale_seats WHERE session = 'SES-1001'");
    ModalScript script({PickAreaItem(area)});
    sale_->SetSession(Session("SES-1001", "3"));
    ASSERT_TRUE(script.Finished());
  }
  void OpenStalls(bool keepSold = true) {
    OpenArea("A01", keepSold);
    ASSERT_TRUE(MapShown(47));
  }
  POINT CellCentre(int row, int column) {
    long size = 0;
    static const BYTE kOneLong[] = VTS_I4;
    sale_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    std::string head = kBannerHead;
    long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
    return POINT{static_cast<LONG>((column - 1) * size + size / 2), static_cast<LONG>(top + (row - 1) * size + size / 2)};
  }
  std::string Cell(int row, int column, const char* attribute) {
    return static_cast<LPCTSTR>(sale_->m_grid.GetCell(row, column).GetAttribute(attribute));
  }
  bool IsSeat(int row, int column) { return Cell(row, column, kCellAttrKind) == kFlagOn; }
  // The first count free seats of a row, left to right.
  std::vector<int> FreeSeats(int row, size_t count) {
    std::vector<int> columns;
    for (int c = 1; c <= 72 && columns.size() < count; ++c)
      if (IsSeat(row, c) && Cell(row, c, kSeatAttrState) == kFlagOff) columns.push_back(c);
    return columns;
  }
  void ClickSeat(int row, int column) {
    POINT at = CellCentre(row, column);
    ClickAt(GridWindowOf(sale_->m_grid), at.x, at.y);
  }
  void DragSeats(int row, int fromColumn, int toRow, int toColumn) {
    POINT a = CellCentre(row, fromColumn), b = CellCentre(toRow, toColumn);
    ClickAt(GridWindowOf(sale_->m_grid), a.x, a.y, b.x, b.y);
  }
  // After the checkout ended with IDOK: the order's reply has brought the screen back.
  bool OrderAnswered(size_t orders = 1) {
    return winlayer::PumpUntil([&] { return Requests(kOrderPathSeats) + Requests(kOrderPathQuantity) >= orders &&
                                            sale_->IsWindowEnabled(); },
                               15000);
  }

  Rows Query(const std::string& statement) {
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(server_->Database().Handle(), statement.c_str(), -1, &stmt, nullptr)) << statement;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  std::string One(const std::string& statement) {
    Rows rows = Query(statement);
    return rows.empty() || rows[0].empty() ? std::string() : rows[0][0];
  }

  // Another operator, logged in through the engine; his cookie.
  std::string SecondOperator() {
    standin::Operator op;
    op.login = "demo2";
    op.name = "E";
    op.id = "2";
    op.officeId = "01";
    EXPECT_TRUE(server_->Database().AddOperator(op, "demo2-pass", {"10"}));
    CHttpTask task;
    task.SetRequest(server_->BaseUrl(), "", std::string(kUserField) + "demo2" + kPasswordField + "demo2-pass" +
                                                kTypedBodySuffix + kMacField + "01", nullptr);
    task.PrepareRun();
    task.Run();
    return task.m_request.m_cookie;
  }
  // A checkout of seats of the stalls by another operator, as his client would ask.
  std::string CheckoutAs(const std::string& cookie, const std::vector<std::pair<int, int>>& seats) {
    std::map<std::string, int> counts;
    std::string names;
    for (const auto& [r, c] : seats) {
      names += (names.empty() ? "" : kListSep) + ("A01-" + std::to_string(r) + "-" + std::to_string(c));
      ++counts[Cell(r, c, kSeatAttrPriceArea)];
    }
    std::string keys, numbers;
    for (const auto& [key, n] : counts) {
      keys += (keys.empty() ? "" : kListSep) + key;
      numbers += (numbers.empty() ? "" : kListSep) + std::to_string(n);
    }
    CHttpTask task;
    task.SetRequest(server_->BaseUrl() + kCheckoutSeatPath, kSessionCookiePrefix + cookie,
                    std::string(kKeySession) + "SES-1001" + kKeyMode + kFlagOn + kKeyPriceKeys + keys + kKeyCounts + numbers +
                        kKeySeatNames + names + kKeyTotal + std::to_string(seats.size()),
                    nullptr);
    task.PrepareRun();
    task.Run();
    return task.m_request.m_response;
  }

  CDialog parent_{kParentTemplate};
  CTicketSaleDlg* sale_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

TEST_F(CheckoutTest, FourSeatsWithABundleAndADiscountAreOrderedAtTheServersAmountAndStoredWithTheirPrices) {
  OpenStalls();
  // One 甲等 seat (row 15, P2) and three 乙等 seats (row 25, P3, two paid and one free under 买二赠一).
  std::vector<int> p2 = FreeSeats(15, 1), p3 = FreeSeats(25, 3);
  ASSERT_EQ(1u, p2.size());
  ASSERT_EQ(3u, p3.size());
  ClickSeat(15, p2[0]);
  for (int c : p3) ClickSeat(25, c);
  ASSERT_EQ(4u, sale_->m_selection.size());
  std::string shown;
  ModalScript script({
      [](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        if (!checkout) return false;
        ChooseType(*checkout, 2);  // 买二赠一, whose percent is open
        Type(checkout->m_optionsPanel.m_percentEdit, "80");
        return true;
      },
      [&](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        shown = Text(checkout->m_infoPanel.m_amountLabel);
        Press(&checkout->m_confirm);
        return true;
      },
  });
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(script.Finished());
  // (680 + 960 x 3 / 3) x 80%.
  EXPECT_EQ("1312.00", shown);
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgPrintDone}, messages_);
  EXPECT_EQ(1u, Requests(kOrderPathSeats));
  EXPECT_EQ(Rows({{"print", "T3", "80", "1312.00"}}), Query("SELECT kind, type, percent, amount FROM checkout_orders"));
  // The tickets in the selection's order (row 15 first): the first 乙等 seat is the free share.
  Rows tickets = Query("SELECT seat, price_area, price, bundle FROM checkout_tickets ORDER BY seq");
  Rows expected = {{"A01-15-" + std::to_string(p2[0]), "P2", "544.00", kFlagOff},
                   {"A01-25-" + std::to_string(p3[0]), "P3", "0.00", kFlagOn},
                   {"A01-25-" + std::to_string(p3[1]), "P3", "384.00", kFlagOff},
                   {"A01-25-" + std::to_string(p3[2]), "P3", "384.00", kFlagOff}};
  EXPECT_EQ(expected, tickets);
  // Sold: the holds are gone and the seats are sold in the sale tables.
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM checkout_holds"));
  EXPECT_EQ("4", One("SELECT COUNT(*) FROM sale_seats WHERE session = 'SES-1001' AND row IN (15, 25) AND state = '1' AND col IN (" +
                     std::to_string(p2[0]) + "," + std::to_string(p3[0]) + "," + std::to_string(p3[1]) + "," +
                     std::to_string(p3[2]) + ")"));
  // The screen took the checkout's results, printed the tickets and is usable again, nothing
  // selected; the free share printed as no price.
  EXPECT_TRUE(sale_->m_selection.empty());
  EXPECT_EQ(Rows({{"grid", "4"}}), Query("SELECT mode, length(tickets) - length(replace(tickets, ',', '')) FROM print_jobs"));
  EXPECT_EQ("T3", sale_->m_chosenCategory.field[0]);
  EXPECT_EQ(4u, sale_->m_priceReply.holdKeys.size());
  EXPECT_TRUE(sale_->m_grid.IsWindowVisible());
  RECT grid;
  sale_->m_grid.GetWindowRect(&grid);
  EXPECT_GT(grid.right - grid.left, 0);
}

TEST_F(CheckoutTest, TheCountdownClosesTheCheckoutAndTheReleaseFreesTheSeats) {
  winlayer::TestClock clock;
  winlayer::SetClock(&clock);
  server_->Clock().Freeze(std::time(nullptr));
  Sql("UPDATE checkout_settings SET value = '5' WHERE name = 'hold_seconds'");
  OpenStalls();
  std::vector<int> seats = FreeSeats(30, 2);
  for (int c : seats) ClickSeat(30, c);
  int ticks = 0;
  std::string first;
  bool redShown = false;
  ModalScript script({
      [&](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        if (!checkout) return false;
        // The record panel collapsed, the others open; then the first tick of the countdown.
        ClickAt(checkout->m_recordFrame.m_hWnd, 65, 10);
        clock.Advance(1000);
        ++ticks;
        return true;
      },
      [&](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        first = Text(checkout->m_infoPanel.m_countdown);
        EXPECT_TRUE(checkout->m_recordFrame.m_collapsed);
        std::string png = std::string(SALE_SCREENSHOT_DIR) + "/checkout-countdown.png";
        std::filesystem::create_directories(SALE_SCREENSHOT_DIR);
        EXPECT_TRUE(winlayer::WindowToPng(checkout->m_hWnd, png));
        // The countdown is drawn in red where its label is.
        RECT label, window;
        checkout->m_infoPanel.m_countdown.GetWindowRect(&label);
        checkout->GetWindowRect(&window);
        OffsetRect(&label, -window.left, -window.top);
        if (cairo_surface_t* picture = winlayer::LoadImageSurface(png)) {
          int stride = cairo_image_surface_get_stride(picture);
          const unsigned char* data = cairo_image_surface_get_data(picture);
          for (int y = label.top; y < label.bottom && !redShown; ++y)
            for (int x = label.left; x < label.right; ++x) {
              const unsigned char* p = data + y * stride + 4 * x;  // B, G, R, A
              if (p[2] > 200 && p[1] < 80 && p[0] < 80) redShown = true;
            }
          cairo_surface_destroy(picture);
        }
        return true;
      },
      [&](HWND) {
        clock.Advance(1000);
        ++ticks;
        return false;  // until the checkout closes itself
      },
  });
  Press(sale_->GetDlgItem(1012));
  EXPECT_FALSE(script.TimedOut());
  EXPECT_EQ(std::string("请在时限内完成") + kModeWordOrder + "，剩余 5 秒", first);
  EXPECT_TRUE(redShown);
  // Five seconds shown (5 to 1); the tick that finds 0 closes it.
  EXPECT_EQ(6, ticks);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathSeats) == 1; }));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return One("SELECT COUNT(*) FROM checkout_holds") == "0"; }));
  // The marked seats stay marked for another try.
  EXPECT_EQ(2u, sale_->m_selection.size());
  // With the server's clock past the hold, another operator gets the seats.
  server_->Clock().Advance(6);
  std::string reply = CheckoutAs(SecondOperator(), {{30, seats[0]}, {30, seats[1]}});
  EXPECT_NE(std::string::npos, reply.find("<error/>")) << reply;
}

TEST_F(CheckoutTest, ACancelReleasesTheHeldSeats) {
  OpenStalls();
  std::vector<int> seats = FreeSeats(40, 3);
  for (int c : seats) ClickSeat(40, c);
  std::string held;
  ModalScript script({[&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    held = One("SELECT COUNT(*) FROM checkout_holds WHERE operator = 'demo'");
    Press(&checkout->m_cancel);
    return true;
  }});
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ("3", held);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return One("SELECT COUNT(*) FROM checkout_holds") == "0"; }));
  EXPECT_EQ(1u, Requests(kReleasePathSeats));
  EXPECT_EQ(0u, Requests(kOrderPathSeats));
  EXPECT_EQ(3u, sale_->m_selection.size());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CheckoutTest, ASeatHeldByAnotherOperatorIsRefusedWithTheServersMessageAndTheMapReloaded) {
  OpenStalls();
  std::vector<int> seats = FreeSeats(20, 2);
  // Meanwhile another operator holds the second seat.
  std::string other = SecondOperator();
  ASSERT_NE(std::string::npos, CheckoutAs(other, {{20, seats[1]}}).find("<error/>"));
  for (int c : seats) ClickSeat(20, c);
  size_t maps = Requests(kSaleSeatMapPath);
  {
    ModalScript script({[](HWND) { return false; }}, 15000);
    Press(sale_->GetDlgItem(1013));
    EXPECT_FALSE(script.TimedOut());
  }
  ASSERT_EQ(1u, messages_.size());
  EXPECT_NE(std::string::npos, messages_[0].find("已被其他售票员锁定"));
  EXPECT_NE(std::string::npos, messages_[0].find(kReloadMarker));
  // No release: the map is loaded again and shows the seat taken.
  ASSERT_TRUE(MapShown(47));
  EXPECT_EQ(maps + 1, Requests(kSaleSeatMapPath));
  EXPECT_EQ(0u, Requests(kReleasePathSeats));
  EXPECT_EQ(1, sale_->m_reloadNeeded);
  EXPECT_TRUE(sale_->m_selection.empty());
  EXPECT_EQ(kFlagOn, Cell(20, seats[1], kSeatAttrState));
  EXPECT_EQ(kFlagOff, Cell(20, seats[0], kSeatAttrState));
  // Once the server's clock is past his hold, the seat is free for this operator.
  server_->Clock().Advance(301);
  messages_.clear();
  ClickSeat(20, seats[1]);
  ModalScript again({[](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    Press(&checkout->m_cancel);
    return true;
  }});
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(again.Finished());
  EXPECT_TRUE(messages_.empty());
}

TEST_F(CheckoutTest, AThousandSeatsGoToCheckoutAndOneMoreIsRefusedBeforeAnythingIsSent) {
  OpenStalls(false);
  // Rows 30 to 44 across the hall, then the first seats of row 44 again: 1000 seats.
  auto seatsIn = [&](int row, int toColumn) {
    int n = 0;
    for (int c = 1; c <= toColumn; ++c) n += IsSeat(row, c);
    return n;
  };
  int all = 0;
  for (int r = 30; r <= 44; ++r) all += seatsIn(r, 72);
  ASSERT_GT(all, 1000);
  int last = 1;
  while (seatsIn(44, last) < all - 1000) ++last;
  ASSERT_EQ(all - 1000, seatsIn(44, last));
  DragSeats(30, 1, 44, 72);
  DragSeats(44, 1, 44, last);
  ASSERT_EQ(1000u, sale_->m_selection.size());
  size_t rows = 0;
  ModalScript script({[&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    rows = static_cast<size_t>(checkout->m_recordPanel.m_list.GetItemCount());
    EXPECT_EQ("1000", checkout->m_totalText);
    Press(&checkout->m_cancel);
    return true;
  }});
  Press(sale_->GetDlgItem(1012));
  EXPECT_TRUE(script.Finished()) << (messages_.empty() ? std::string() : messages_.front());
  EXPECT_EQ(1000u, rows);
  EXPECT_TRUE(messages_.empty());
  EXPECT_EQ(1u, Requests(kCheckoutSeatPath));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathSeats) == 1; }));
  // One more seat: both sell commands refuse and nothing is sent.
  ClickSeat(44, last);
  ASSERT_EQ(1001u, sale_->m_selection.size());
  ModalScript none({[](HWND) {
    ADD_FAILURE() << "no checkout for 1001 tickets";
    return true;
  }});
  Press(sale_->GetDlgItem(1012));
  Press(sale_->GetDlgItem(1013));
  EXPECT_EQ(std::vector<std::string>({kMsgTooManyTickets, kMsgTooManyTickets}), messages_);
  winlayer::PumpPending();
  EXPECT_EQ(1u, Requests(kCheckoutSeatPath));
}

TEST_F(CheckoutTest, AQuantityAreasCheckoutGetsAssignedSeatsAndReleasesWithNumberSigns) {
  OpenArea("A03");
  ASSERT_TRUE(winlayer::PumpUntil([&] {
    return sale_->m_quantityPanel && sale_->m_quantityPanel->m_edits.size() == 4 && sale_->IsWindowEnabled();
  }));
  // Two 包厢 and one 包厢边座 ticket typed into the quantity panel, sold with printing.
  CQuantitySaleDlg* panel = sale_->m_quantityPanel.get();
  auto select = [&] {
    Type(*panel->m_edits[0], "2");
    Type(*panel->m_edits[1], "1");
  };
  select();
  std::vector<std::string> assigned, quantityRows;
  // First cancelled: the release carries the hold keys with number signs, which the server reads.
  ModalScript cancel({[&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    for (const CSeatInfo& item : checkout->m_selection) assigned.push_back(item.field0);
    for (int i = 0; i < checkout->m_recordPanel.m_list.GetItemCount(); ++i)
      quantityRows.push_back(static_cast<LPCTSTR>(checkout->m_recordPanel.m_list.GetItemText(i, 2)));
    Press(&checkout->m_cancel);
    return true;
  }});
  Press(panel->GetDlgItem(1013));
  EXPECT_TRUE(cancel.Finished());
  EXPECT_EQ(std::vector<std::string>({"A03-P7-1", "A03-P7-2", "A03-P8-1"}), assigned);
  EXPECT_EQ(std::vector<std::string>({"包厢（2 张票）", "包厢边座（1 张票）"}), quantityRows);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathQuantity) == 1; }));
  ASSERT_TRUE(winlayer::PumpUntil([&] { return One("SELECT COUNT(*) FROM checkout_holds") == "0"; }));
  EXPECT_NE(std::string::npos, sale_->m_priceReply.holdKeys.front().first.find(kQuantityKeyMark));
  // Then confirmed: the tickets are stored on the assigned seats.
  select();
  ModalScript confirm({[&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    Press(&checkout->m_confirm);
    return true;
  }});
  Press(panel->GetDlgItem(1013));
  EXPECT_TRUE(confirm.Finished());
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgPrintDone}, messages_);
  EXPECT_EQ(Rows({{"A03-P7-1", "1280.00"}, {"A03-P7-2", "1280.00"}, {"A03-P8-1", "980.00"}}),
            Query("SELECT seat, price FROM checkout_tickets ORDER BY seq"));
  // The order's reply brought what is left and the limits, which its legend does not carry.
  EXPECT_EQ(standin::kDemoAmountLimitA, sale_->m_mapModel.limitTextA);
  EXPECT_EQ(standin::kDemoAmountLimitB, sale_->m_mapModel.limitTextB);
  ASSERT_EQ(4u, sale_->m_mapModel.legendList.size());
  EXPECT_EQ("22", sale_->m_mapModel.legendList.front().field[6]);
  EXPECT_TRUE(sale_->m_selection.empty());
  // What is left of the boxes shrinks by what was sold.
  sale_->Reload();
  winlayer::PumpUntil([&] { return sale_->m_mapModel.legendList.size() == 4 && sale_->m_mapModel.legendList.front().field[6] == "22"; },
                      5000);
  ASSERT_EQ(4u, sale_->m_mapModel.legendList.size());
  EXPECT_EQ("22", sale_->m_mapModel.legendList.front().field[6]);
  EXPECT_EQ("15", std::next(sale_->m_mapModel.legendList.begin())->field[6]);
}

// Quantities 2, none and 3 typed into the boxes' panel go through the checkout as they are: the
// empty box in between is skipped, not shifted onto the next category, and the server's stock of
// exactly the two categories sold drops.
TEST_F(CheckoutTest, QuantitiesTwoNoneAndThreeSellTheBoxesAndTheServersStockDrops) {
  OpenArea("A03");
  ASSERT_TRUE(winlayer::PumpUntil([&] {
    return sale_->m_quantityPanel && sale_->m_quantityPanel->m_edits.size() == 4 && sale_->IsWindowEnabled();
  }));
  const std::string stockByKey =
      "SELECT key, available FROM map_stock WHERE session = 'SES-1001' AND area = 'A03' ORDER BY key";
  EXPECT_EQ(Rows({{"P10", "0"}, {"P7", "24"}, {"P8", "16"}, {"P9", "8"}}), Query(stockByKey));
  CQuantitySaleDlg* panel = sale_->m_quantityPanel.get();
  Type(*panel->m_edits[0], "2");
  Type(*panel->m_edits[1], "");
  Type(*panel->m_edits[2], "3");
  std::vector<std::string> rows;
  ModalScript confirm({[&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    for (int i = 0; i < checkout->m_recordPanel.m_list.GetItemCount(); ++i)
      rows.push_back(static_cast<LPCTSTR>(checkout->m_recordPanel.m_list.GetItemText(i, 2)));
    Press(&checkout->m_confirm);
    return true;
  }});
  Press(panel->GetDlgItem(1013));  // sold with printing: the stock itself drops
  EXPECT_TRUE(confirm.Finished());
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgPrintDone}, messages_);
  EXPECT_EQ(2u, rows.size());
  EXPECT_EQ(1u, Requests(kOrderPathQuantity));
  EXPECT_EQ(Rows({{"P10", "0"}, {"P7", "22"}, {"P8", "16"}, {"P9", "5"}}), Query(stockByKey));
  EXPECT_EQ("5", One("SELECT COUNT(*) FROM checkout_tickets"));
  EXPECT_EQ(Rows({{"1280.00", "2"}, {"780.00", "3"}}),
            Query("SELECT price, COUNT(*) FROM checkout_tickets GROUP BY price ORDER BY CAST(price AS REAL) DESC"));
  // The panel's next price list shows what is left.
  sale_->Reload();
  ASSERT_TRUE(winlayer::PumpUntil([&] {
    return sale_->m_mapModel.legendList.size() == 4 && sale_->m_mapModel.legendList.front().field[6] == "22";
  }));
  std::vector<std::string> left;
  for (const auto& item : sale_->m_mapModel.legendList) left.push_back(item.field[6]);
  EXPECT_EQ(std::vector<std::string>({"22", "16", "5", "0"}), left);
}

// The local time zone pinned for a test, and given back at its end.
class PinnedZone {
 public:
  explicit PinnedZone(const char* zone) {
    const char* previous = std::getenv("TZ");
    had_ = previous != nullptr;
    if (had_) saved_ = previous;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~PinnedZone() {
    if (had_) setenv("TZ", saved_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  bool had_ = false;
  std::string saved_;
};

TEST_F(CheckoutTest, AReservationOfThreeDaysCarriesTheServerTimePlusThreeDays) {
  PinnedZone zone("Asia/Shanghai");
  struct tm at {};
  at.tm_year = 2027 - 1900;
  at.tm_mon = 2;
  at.tm_mday = 10;
  at.tm_hour = 19;
  at.tm_min = 30;
  at.tm_isdst = -1;
  const time_t serverTime = std::mktime(&at);
  server_->Clock().Freeze(serverTime);
  OpenStalls();
  std::vector<int> seats = FreeSeats(12, 2);
  for (int c : seats) ClickSeat(12, c);
  std::string firstExpiry, typedExpiry, shownTime;
  ModalScript script({
      [&](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        if (!checkout) return false;
        shownTime = Text(checkout->m_infoPanel.m_timeLabel);
        firstExpiry = Text(checkout->m_optionsPanel.m_expiryLabel);
        EnterReservationBuyer(*checkout);
        Type(checkout->m_optionsPanel.m_daysEdit, "3");
        typedExpiry = Text(checkout->m_optionsPanel.m_expiryLabel);
        Press(&checkout->m_confirm);
        return true;
      },
  });
  Press(sale_->GetDlgItem(1012));
  EXPECT_TRUE(script.Finished());
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgOrderDone}, messages_);
  EXPECT_EQ("2027-03-10 19:30:00", shownTime);
  EXPECT_EQ("2027-03-11 19:30:00", firstExpiry);
  EXPECT_EQ("2027-03-13 19:30:00", typedExpiry);
  EXPECT_EQ(Rows({{"reserve", "2027-03-13 19:30:00"}}), Query("SELECT kind, expiry FROM checkout_orders"));
  EXPECT_EQ(Rows({{"reserved", std::to_string(serverTime + 3 * 86400)}, {"reserved", std::to_string(serverTime + 3 * 86400)}}),
            Query("SELECT state, expires FROM checkout_tickets ORDER BY seq"));
  // Reserved, not sold: the sale tables do not hold them.
  EXPECT_EQ("0", One("SELECT COUNT(*) FROM sale_seats WHERE session = 'SES-1001' AND row = 12 AND col IN (" +
                     std::to_string(seats[0]) + "," + std::to_string(seats[1]) + ")"));
}

TEST_F(CheckoutTest, ASilentServerLeavesAVisibleCheckoutThatCancelsOrEndsAtTheExchangeLimit) {
  OpenStalls();
  std::vector<int> seats = FreeSeats(33, 2);
  for (int c : seats) ClickSeat(33, c);
  server_->DelayReplies(kCheckoutSeatPath, 60000);
  bool visible = false, waiting = false, confirmHidden = false;
  ModalScript script({[&](HWND modal) {
    auto* checkout = ModalScript::As<CCheckoutDlg>(modal);
    if (!checkout || Requests(kCheckoutSeatPath) < 1) return false;
    RECT place;
    checkout->GetWindowRect(&place);
    visible = checkout->IsWindowVisible() && place.right - place.left > 100 && place.bottom - place.top > 50;
    waiting = checkout->GetDlgItem(1102)->IsWindowVisible() && Text(*checkout->GetDlgItem(1102)) == kCheckoutWaiting;
    confirmHidden = !checkout->m_confirm.IsWindowVisible() && checkout->m_cancel.IsWindowVisible();
    Snapshot(checkout->m_hWnd, "checkout-waiting.png");
    Press(&checkout->m_cancel);
    return true;
  }});
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(visible);
  EXPECT_TRUE(waiting);
  EXPECT_TRUE(confirmHidden);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathSeats) == 1; }));
  EXPECT_TRUE(messages_.empty());

  // No answer within the exchange's limit: the checkout says so, ends, and the seats are released.
  HttpSettings settings = GetHttpSettings();
  HttpSettings shorter = settings;
  shorter.requestTimeoutMs = 1500;
  shorter.pollIntervalMs = 100;
  SetHttpSettings(shorter);
  {
    ModalScript waitOut({[](HWND) { return false; }}, 20000);
    Press(sale_->GetDlgItem(1013));
    EXPECT_FALSE(waitOut.TimedOut());
  }
  SetHttpSettings(settings);
  EXPECT_EQ(std::vector<std::string>{kMsgCheckoutFailed}, messages_);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathSeats) == 2; }));
  server_->DelayReplies(kCheckoutSeatPath, 0);
}

TEST_F(CheckoutTest, BadInputIsReportedOnceKeepsTheDialogOpenAndSendsNoOrder) {
  OpenStalls(false);
  // Thirty VIP seats: 26,400 at the full price, over the smaller limit of 20,000.
  DragSeats(5, 1, 5, 72);
  while (sale_->m_selection.size() > 30) {
    const CSeatInfo& lastSeat = sale_->m_selection.back();
    ClickSeat(lastSeat.row, lastSeat.column);
  }
  ASSERT_EQ(30u, sale_->m_selection.size());
  char rangeMessage[128];
  std::snprintf(rangeMessage, sizeof rangeMessage, "请输入一个介于 %d 与 %d 之间的整数。", 1, 90);
  struct Case {
    const char* percent;
    const char* days;
    std::string message;
  };
  const Case cases[] = {
      {"abc", "1", kPercentInvalid}, {"101", "1", kPercentInvalid}, {"0100", "1", kPercentInvalid},
      {"100", "0", rangeMessage},    {"100", "91", rangeMessage},   {"100", "1", kAmountTooHigh},
  };
  size_t next = 0;
  std::vector<std::string> failures;
  std::string finalAmount;
  auto runCase = [&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    if (next == 0) {
      ChooseType(*checkout, 1);  // 优惠票: the percent is open
      EnterReservationBuyer(*checkout);
    }
    if (next < std::size(cases)) {
      const Case& c = cases[next];
      messages_.clear();
      Type(checkout->m_optionsPanel.m_percentEdit, c.percent);
      Type(checkout->m_optionsPanel.m_daysEdit, c.days);
      Press(&checkout->m_confirm);
      std::string what = std::string(c.percent) + "/" + c.days + ": ";
      if (messages_ != std::vector<std::string>{c.message})
        failures.push_back(what + (messages_.empty() ? std::string("no message") : messages_.front() + " x" +
                                                                                         std::to_string(messages_.size())));
      if (!::IsWindow(checkout->m_hWnd) || !checkout->m_orderText.empty()) failures.push_back(what + "the dialog ended");
      if (Text(checkout->m_optionsPanel.m_percentEdit) != c.percent || Text(checkout->m_optionsPanel.m_daysEdit) != c.days)
        failures.push_back(what + "the input was changed");
      ++next;
      return false;
    }
    // Half price, 13,200: the order goes, once.
    messages_.clear();
    Type(checkout->m_optionsPanel.m_percentEdit, "50");
    Type(checkout->m_optionsPanel.m_daysEdit, "2");
    Press(&checkout->m_confirm);
    finalAmount = Text(checkout->m_infoPanel.m_amountLabel);
    return true;
  };
  ModalScript script({runCase});
  Press(sale_->GetDlgItem(1012));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(std::vector<std::string>{}, failures);
  EXPECT_EQ("13200.00", finalAmount);
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgOrderDone}, messages_);
  EXPECT_EQ(1u, Requests(kOrderPathSeats));
  EXPECT_EQ(Rows({{"T2", "50", "13200.00"}}), Query("SELECT type, percent, amount FROM checkout_orders"));
}

TEST_F(CheckoutTest, ANegativeHoldTimeEndsAtTheFirstTickAndAServerTimeThatIsNoTimeGivesNoExpiry) {
  winlayer::TestClock clock;
  winlayer::SetClock(&clock);
  OpenStalls();
  std::vector<int> seats = FreeSeats(36, 2);
  for (int c : seats) ClickSeat(36, c);
  // What a server might send as its time: the expiry label stays empty, whatever is typed.
  const char* const badTimes[] = {"", "yesterday", "2027-03-10", "2027-13-10 19:30:00", "2027-03-10 25:00:00",
                                  "2027-03-10 19:30:00 extra", "99999-03-10 19:30:00"};
  std::vector<std::string> shown;
  ModalScript script({[&](HWND modal) {
    CCheckoutDlg* checkout = Loaded(modal);
    if (!checkout) return false;
    for (const char* bad : badTimes) {
      checkout->m_reply.serverTime = bad;
      Type(checkout->m_optionsPanel.m_daysEdit, "3");
      checkout->m_optionsPanel.UpdateExpiry();
      std::string label = Text(checkout->m_optionsPanel.m_expiryLabel);
      if (!label.empty()) shown.push_back(std::string(bad) + " -> " + label);
    }
    Press(&checkout->m_cancel);
    return true;
  }});
  Press(sale_->GetDlgItem(1012));
  EXPECT_TRUE(script.Finished());
  EXPECT_EQ(std::vector<std::string>{}, shown);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathSeats) == 1; }));

  // A hold time below zero: the first tick closes the checkout and the seats are released.
  Sql("UPDATE checkout_settings SET value = '-3' WHERE name = 'hold_seconds'");
  int ticks = 0;
  ModalScript countdown({[&](HWND modal) {
    if (!Loaded(modal)) return false;
    clock.Advance(1000);
    ++ticks;
    return false;  // until the checkout closes itself
  }});
  Press(sale_->GetDlgItem(1012));
  EXPECT_FALSE(countdown.TimedOut());
  EXPECT_EQ(1, ticks);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return Requests(kReleasePathSeats) == 2; }));
  EXPECT_EQ(0u, Requests(kOrderPathSeats));
}

}  // namespace
