// Buyers at checkout, end to end: the sale screen hosted as the main view hosts it, against the
// stand-in server (sessions with one buyer per ticket, one for the order, or none), the windows
// driven by messages; what the server stored is read from its database.
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "AreaPickerDlg.h"
#include "BuyerForm.h"
#include "BuyerListDlg.h"
#include "BuyerSearchDlg.h"
#include "BuyerService.h"
#include "BuyerTexts.h"
#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "CheckoutTexts.h"
#include "PrintTestSetup.h"
#include "PrintTexts.h"
#include "SaleProtocol.h"
#include "SaleTestInstall.h"
#include "ScrollHostDlg.h"
#include "TicketSaleDlg.h"
#include "VenueTexts.h"
#include "winlayer/Hooks.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9731;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 460, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
// Registered during static initialisation, so the template is in place before SetUp calls
// parent_.Create(kParentTemplate).
winlayer::ResourceRegistration g_parent(kParent);

using Step = ModalScript::Step;
using Rows = std::vector<std::vector<std::string>>;

std::string Text(const CWnd& window) {
  CString text;
  window.GetWindowText(text);
  return static_cast<LPCTSTR>(text);
}

// As the operator types: everything selected, then the characters one by one.
void Type(CWnd& edit, const std::string& text) {
  // The backspace deletes the selection, so typing an empty string leaves the edit empty. Enter
  // relies on this to clear what an earlier buyer left behind.
  edit.SendMessage(EM_SETSEL, 0, -1);
  edit.SendMessage(WM_CHAR, VK_BACK, 0);
  for (size_t i = 0; i < text.size();) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The text is UTF-8 and the edit gets one WM_CHAR per character, so the lead byte gives the
    // length and the mask strips its marker bits. "张" is E5 BC A0: length 3, mask 0x0F, code 5,
    // then 0x17C, then 0x5F20.
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? c : c & (0x3F >> (length - 1));
    // The test against text.size() keeps a sequence cut short at the end of the string from being
    // read past it.
    for (int k = 1; k < length && i + k < text.size(); ++k) code = (code << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    edit.SendMessage(WM_CHAR, static_cast<WPARAM>(code), 0);
    i += static_cast<size_t>(length);
  }
}

// SendMessage returns once the click handler has run, so a step can check messages_ and the
// controls on the next line.
void Press(CWnd* button) { button->SendMessage(BM_CLICK); }
// A click whose handler runs a modal window of its own: posted, so that the step that makes it
// has ended when the modal loop takes over.
void PressLater(CWnd* button) { ::PostMessageA(button->m_hWnd, BM_CLICK, 0, 0); }

// Null means the modal on top is another window or the checkout is still loading. The steps answer
// false to that, and the script tries them again later.
CCheckoutDlg* Loaded(HWND modal) {
  auto* checkout = ModalScript::As<CCheckoutDlg>(modal);
  return checkout && checkout->IsLoaded() ? checkout : nullptr;
}
CBuyerListDlg* BuyerList(HWND modal) { return ModalScript::As<CBuyerListDlg>(modal); }

// What the operator types into a buyer form.
struct Typed {
  std::string name, identity, phone, card, address;
  bool citizen = true;
};
// Overwrites five edits and the citizen box. The combo boxes and m_text12Edit keep their state, so
// a test that needs them sets them after this call.
void Enter(CBuyerForm& form, const Typed& t) {
  Type(form.m_nameEdit, t.name);
  Type(form.m_identityEdit, t.identity);
  Type(form.m_phoneEdit, t.phone);
  Type(form.m_number2Edit, t.card);
  Type(form.m_text13Edit, t.address);
  form.m_citizen.SetCheck(t.citizen ? BST_CHECKED : BST_UNCHECKED);
}

// The seat texts (fields 0) of the record panel's rows.
std::vector<std::string> Shown(CRecordListPanel& panel) {
  std::vector<std::string> seats;
  for (const CSeatInfo& t : panel.m_tickets) seats.push_back(t.field0);
  return seats;
}

void DoubleClickRow(CListCtrl& list, int index) {
  // LVM_GETITEMRECT reads the wanted part of the item from the left member of the rectangle, hence
  // the code in the first place. The click goes to the middle of the row's height: a row from 20
  // to 40 is hit at y 30.
  RECT row{LVIR_BOUNDS, 0, 0, 0};
  list.GetItemRect(index, &row, LVIR_BOUNDS);
  LPARAM at = MAKELPARAM(60, (row.top + row.bottom) / 2);
  ::SendMessageA(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(list.m_hWnd, WM_LBUTTONUP, 0, at);
  ::SendMessageA(list.m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  ::SendMessageA(list.m_hWnd, WM_LBUTTONUP, 0, at);
}

// Fixture with the sale screen inside a scroll host inside a plain parent window. A test calls
// Open, then PickSeats, then presses a sale button under a ModalScript whose steps drive the
// windows that open. OrderAnswered then waits for the server, and Query reads what it stored.
class BuyerCheckoutTest : public SaleTestInstall {
 protected:
  static void SetUpTestSuite() {
    SaleTestInstall::SetUpTestSuite();
    ASSERT_TRUE(RegisterPrintControls());
  }
  void SetUp() override {
    SaleTestInstall::SetUp();
    // Sales with printing print through the ticket device: a PDF page a ticket.
    WritePrintMode(WindowsFolder(), "10000");
    setenv("WINLAYER_PRINT_FOLDER", (root_ + "/printed").c_str(), 1);
    // The program file set below lies in this folder, and the skin pictures are put next to it
    // before any window is created. copy_file fails on an existing target, so root_ has to be
    // fresh for each test.
    std::filesystem::create_directories(root_ + "/program/skin");
    for (const char* picture : {"panel_header.png", "panel_collapsed.png", "panel_expanded.png"})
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
  // The host goes before the parent window that contains it. The program path and the print folder
  // are process-wide, so they are reset here to keep them from reaching the next test.
  void TearDown() override {
    host_->DestroyWindow();
    delete host_;
    parent_.DestroyWindow();
    winlayer::SetProgramFileOverride("");
    unsetenv("WINLAYER_PRINT_FOLDER");
    SaleTestInstall::TearDown();
  }
  // The text of page n (from 1) of the one PDF the ticket device printed; empty when there is none.
  std::string PrintedPage(int n) {
    // A later PDF in the folder would replace an earlier one here, so the result is definite only
    // while the test has printed a single document.
    std::string pdf;
    if (std::filesystem::exists(root_ + "/printed"))
      for (const auto& e : std::filesystem::directory_iterator(root_ + "/printed"))
        if (e.path().extension() == ".pdf") pdf = e.path().string();
    std::string out;
    if (pdf.empty()) return out;
    // Giving n as both first and last page limits the output to that page, which lets a test tie a
    // buyer to one ticket. The final dash sends the text to the pipe.
    std::string command = "pdftotext -f " + std::to_string(n) + " -l " + std::to_string(n) + " '" + pdf + "' -";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t got;
      while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, got);
      pclose(pipe);
    }
    return out;
  }

  // The session's first area on the screen: the stalls of the grand hall (three areas, picked),
  // or the studio's only area.
  void Open(const std::string& session) {
    CShowSession s;
    s.field[0] = session;
    s.field[1] = "天鹅湖";
    s.field[2] = "大剧院";
    // A prefix test: "SES-1002" is in the grand hall, "SES-2002" in the studio. The choice decides
    // the area count, the number of grid rows to wait for, and whether an area picker has to be
    // answered.
    bool grand = session.rfind("SES-1", 0) == 0;
    s.field[9] = grand ? "3" : "1";
    long rows = grand ? 47 : 21;
    std::vector<Step> steps;
    if (grand) {
      steps.push_back([](HWND modal) {
        auto* picker = ModalScript::As<CAreaPickerDlg>(modal);
        if (!picker || GridCall(picker->m_grid, 131) < 1) return false;
        // The area is found by its key, not by its position in the picker. The click lands 20
        // pixels right of and below the item's corner.
        for (long i = 0; i < GridCall(picker->m_grid, 131); ++i) {
          CGridItem item = picker->m_grid.GetItem(i);
          if (std::string(item.GetAttribute(kItemAttrAreaKey)) != "A01") continue;
          ClickAt(GridWindowOf(picker->m_grid), std::atoi(item.GetAttribute("x")) + 20, std::atoi(item.GetAttribute("y")) + 20);
        }
        return true;
      });
    }
    // The script has to exist before SetSession, because the area picker runs modally inside that
    // call. For the studio the list of steps is empty.
    ModalScript script(steps);
    sale_->SetSession(s);
    ASSERT_TRUE(script.Finished());
    // The row count is part of the condition so that the wait ends on the map of this session: 47
    // rows for the stalls, 21 for the studio.
    ASSERT_TRUE(winlayer::PumpUntil(
        [&] { return !sale_->m_mapLoading && sale_->IsWindowEnabled() && GridCall(sale_->m_grid, 51) == rows; }, 15000));
  }
  // The first count free seats of a row, clicked on the map; their seat texts.
  std::vector<std::string> PickSeats(int row, size_t count) {
    // The value read here serves as both width and height of a cell in the click positions below.
    long size = 0;
    static const BYTE kOneLong[] = VTS_I4;
    sale_->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
    std::string head = kBannerHead;
    // The map starts below the banner, whose y and size are read from the banner's own markup,
    // plus 8. With y="10" and size="20" the first row would start at 38. The added 4 and 6 skip
    // the searched text itself, and atol stops at the closing quote.
    long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
    std::vector<std::string> picked;
    for (int c = 1; c <= 72 && picked.size() < count; ++c) {
      // A cell counts as a free seat when its kind flag is on and its state flag is off; aisles
      // and taken seats are passed over.
      CGridCell cell = sale_->m_grid.GetCell(row, c);
      if (std::string(cell.GetAttribute(kCellAttrKind)) != kFlagOn || std::string(cell.GetAttribute(kSeatAttrState)) != kFlagOff)
        continue;
      // Aims at the centre of the cell: with size 20, column 3 gives x = 2 * 20 + 10 = 50. No
      // scroll offset is added, so the map must stand at its origin.
      ClickAt(GridWindowOf(sale_->m_grid), static_cast<int>((c - 1) * size + size / 2),
              static_cast<int>(top + (row - 1) * size + size / 2));
      // An empty entry merely counts the click. The seat texts returned are taken from m_selection
      // afterwards, so they come in the order the sale screen holds them.
      picked.push_back("");
    }
    EXPECT_EQ(count, sale_->m_selection.size());
    picked.clear();
    for (const CSeatInfo& seat : sale_->m_selection) picked.push_back(seat.field0);
    return picked;
  }
  // Counts requests, not stored orders: an order the server refuses is counted too.
  size_t Orders() { return server_->RequestCount(kOrderPathSeats); }
  bool OrderAnswered() {
    // Both conditions matter: the request count shows that the order went out, and the enabled
    // window that the sale screen has finished with it. Messages and database rows are read after
    // this.
    return winlayer::PumpUntil([&] { return Orders() >= 1 && sale_->IsWindowEnabled(); }, 15000);
  }
  Rows Query(const std::string& statement) {
    Rows rows;
    sqlite3_stmt* stmt = nullptr;
    // On a bad statement SQLite leaves stmt null: the failure is recorded, the loop is skipped,
    // finalize does nothing, and the result is empty.
    EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(server_->Database().Handle(), statement.c_str(), -1, &stmt, nullptr)) << statement;
    while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        // Values are read as text, so COUNT(*) compares as "0", and NULL cannot be told from an
        // empty string.
        const unsigned char* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? reinterpret_cast<const char*>(text) : "");
      }
      rows.push_back(row);
    }
    sqlite3_finalize(stmt);
    return rows;
  }
  // The confirm click is posted because it opens the buyer list, another modal window. A sent
  // click would not return until that list had closed, and the next step could not run.
  static Step ConfirmWhenLoaded() {
    return [](HWND modal) {
      CCheckoutDlg* checkout = Loaded(modal);
      if (!checkout) return false;
      PressLater(&checkout->m_confirm);
      return true;
    };
  }

  CDialog parent_{kParentTemplate};
  CTicketSaleDlg* sale_ = nullptr;
  CScrollHostDlg* host_ = nullptr;
};

TEST_F(BuyerCheckoutTest, OneBuyerPerTicketIsTypedPickedEditedAndStoredAsTyped) {
  Open("SES-1002");
  std::vector<std::string> seats = PickSeats(20, 3);
  ASSERT_EQ(3u, seats.size());
  // The name holds separators, a percent sequence, a quote and a blank, so any escaping mistake
  // between form, request and database changes it. The card number shows that leading zeros
  // survive.
  const Typed first{"张|三;丰&x=y%41 O'Neil", "P7700123", "", "0042", "", false};
  const Typed third{"李四", "11010119800101002X", "13900139000", "", "北京市东城区"};
  // The search shows 12 persons a page, so index 14 is 12 + 2: page index 1, row index 2, which
  // the steps below open and double-click.
  const standin::DemoPerson& person = standin::DemoPersons()[14];  // the third row of page 2
  std::vector<std::string> titles;
  std::vector<std::vector<std::string>> current;
  std::vector<std::string> failures;
  // Collects failures so that the step runs on to its end and the windows still get closed; the
  // list is compared after the script.
  auto expect = [&](bool ok, const std::string& what) {
    if (!ok) failures.push_back(what);
  };
  ModalScript script({
      ConfirmWhenLoaded(),
      [&](HWND modal) {
        CBuyerListDlg* d = BuyerList(modal);
        if (!d) return false;
        titles.push_back(Text(*d));
        current.push_back(Shown(d->m_recordPanel));
        Enter(d->m_form, first);
        Press(&d->m_add);
        titles.push_back(Text(*d));
        current.push_back(Shown(d->m_recordPanel));
        // The same identity number again: refused, nothing changed.
        messages_.clear();
        Enter(d->m_form, {"王五", first.identity, "", "", ""});
        Press(&d->m_add);
        expect(messages_ == std::vector<std::string>{kDuplicateId}, "no duplicate message");
        expect(d->m_buyers.buyers.size() == 1 && d->m_addedCount == 1 && Text(d->m_form.m_nameEdit) == "王五",
               "a duplicate changed the list or the form");
        messages_.clear();
        // The second buyer from the person search.
        PressLater(&d->m_form.m_search);
        return true;
      },
      [&](HWND modal) {
        auto* search = ModalScript::As<CBuyerSearchDlg>(modal);
        if (!search || search->Searching() || search->m_list.GetItemCount() != 12) return false;
        Press(&search->m_nextPage);
        return true;
      },
      [&](HWND modal) {
        auto* search = ModalScript::As<CBuyerSearchDlg>(modal);
        // Waiting for the page number as well as for the end of the search keeps the double-click
        // from hitting a row of the first page.
        if (!search || search->Searching() || search->m_page != 1) return false;
        DoubleClickRow(search->m_list, 2);
        return true;
      },
      [&](HWND modal) {
        CBuyerListDlg* d = BuyerList(modal);
        // The form holds m_searchDlg while the search is open, so this waits until the pick has
        // been taken over before the edits are read.
        if (!d || d->m_form.m_searchDlg) return false;
        expect(Text(d->m_form.m_nameEdit) == person.value[0] && Text(d->m_form.m_identityEdit) == person.value[7],
               "the picked person is not shown");
        Press(&d->m_add);
        titles.push_back(Text(*d));
        current.push_back(Shown(d->m_recordPanel));
        Snapshot(d->m_hWnd, "buyer-list-two-buyers.png");
        // Buyer 1 edited: the buyer 0's identity number is refused, its own passes.
        DoubleClickRow(d->m_listPanel.m_list, 1);
        expect(d->m_editing == 1 && Text(d->m_add) == kCaptionSave && Text(d->m_close) == kCaptionCancelEdit,
               "not editing");
        expect(Shown(d->m_recordPanel) == std::vector<std::string>{seats[1]}, "the edited buyer's ticket is not shown");
        Type(d->m_form.m_identityEdit, first.identity);
        Press(&d->m_add);
        expect(messages_ == std::vector<std::string>{kDuplicateId}, "an identity of another buyer was saved");
        // The second buyer in the list must still have the picked person's number: a refused save
        // may not write part of the form into the record.
        expect(std::next(d->m_buyers.buyers.begin())->field[5] == person.value[7], "the refused save changed the buyer");
        messages_.clear();
        Type(d->m_form.m_identityEdit, person.value[7]);
        Type(d->m_form.m_phoneEdit, "13700137000");
        Press(&d->m_add);
        expect(messages_.empty() && d->m_editing == 0 && Text(d->m_add) == kCaptionAdd && Text(d->m_close) == kCaptionClose,
               "the save did not end the editing");
        // Saving an edit adds nobody: the count stays at 2 and the panel goes back to the third
        // ticket, which is still without a buyer.
        expect(d->m_addedCount == 2 && Shown(d->m_recordPanel) == std::vector<std::string>{seats[2]},
               "the save moved the current ticket");
        // The third buyer fills the last of three tickets, and that ends the list. No step presses
        // the close button.
        Enter(d->m_form, third);
        Press(&d->m_add);
        return true;
      },
  });
  // This call returns after the checkout and its inner windows have ended, so the values the steps
  // collected are complete below. Button 1013 sells with printing; 1012, used for the reservation,
  // does not print.
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(script.Finished()) << script.StepsDone();
  EXPECT_EQ(std::vector<std::string>{}, failures);
  EXPECT_EQ((std::vector<std::string>{"实名购票（共 3 张票，已登记 0 人）", "实名购票（共 3 张票，已登记 1 人）",
                                      "实名购票（共 3 张票，已登记 2 人）"}),
            titles);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{seats[0]}, {seats[1]}, {seats[2]}}), current);
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgPrintDone}, messages_);
  EXPECT_EQ(3u, sale_->m_buyers.buyers.size());
  // Every ticket printed with its own buyer's name and identity number.
  const std::string names[3] = {first.name, person.value[0], third.name};
  const std::string identities[3] = {first.identity, person.value[7], third.identity};
  auto solid = [](std::string text) {  // the text extraction breaks lines where it likes
    // Blanks are removed from the expected name as well as from the page, since "O'Neil" follows a
    // blank in the first buyer's name.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\n'; }), text.end());
    return text;
  };
  for (int i = 0; i < 3; ++i) {
    std::string page = solid(PrintedPage(i + 1));
    EXPECT_NE(std::string::npos, page.find(solid("购票人：" + names[i]))) << page;
    EXPECT_NE(std::string::npos, page.find(identities[i])) << page;
  }
  // A named buyer's text carries no phone.
  EXPECT_EQ((Rows{{seats[0], first.name, kBuyerCodeB, first.identity, "0042", "", "A1", "B1"},
                  {seats[1], person.value[0], person.value[1], person.value[7], person.value[2], "", person.value[6],
                   person.value[8]},
                  {seats[2], third.name, kBuyerCodeA, third.identity, "", "", "A1", "B1"}}),
            Query("SELECT seat, name, citizen, idno, cardno, mobile, doctype, btype FROM order_buyers ORDER BY seq"));
  EXPECT_EQ((Rows{{"print"}}), Query("SELECT kind FROM checkout_orders"));
}

TEST_F(BuyerCheckoutTest, OneBuyerForTheOrderEndsTheListAtTheFirstValidBuyer) {
  Open("SES-2002");
  std::vector<std::string> seats = PickSeats(3, 2);
  // Starts at -1 so that the expected 0 proves the step measured a list frame without height.
  int listHeight = -1;
  std::string title;
  std::vector<std::string> shown, refused;
  ModalScript script({
      ConfirmWhenLoaded(),
      [&](HWND modal) {
        CBuyerListDlg* d = BuyerList(modal);
        if (!d) return false;
        RECT r;
        d->m_listFrame.GetWindowRect(&r);
        listHeight = r.bottom - r.top;
        title = Text(*d);
        shown = Shown(d->m_recordPanel);
        // A phone of ten digits is refused; the form keeps it and nothing ends.
        Enter(d->m_form, {"赵六", "110101197001010011", "1380013800", "", ""});
        Press(&d->m_add);
        refused = messages_;
        messages_.clear();
        // A changed form or a stored buyer adds an extra entry, which makes the comparison of
        // refused with the single phone message fail.
        if (Text(d->m_form.m_phoneEdit) != "1380013800" || !d->m_buyers.buyers.empty()) refused.push_back("changed");
        Type(d->m_form.m_phoneEdit, "13800138000");
        Press(&d->m_add);
        return true;
      },
  });
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(script.Finished()) << script.StepsDone();
  EXPECT_EQ(0, listHeight);
  EXPECT_EQ(kBuyerListTitle, title);
  EXPECT_EQ(seats, shown);
  EXPECT_EQ(std::vector<std::string>{kBuyerPhoneInvalid}, refused);
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ((Rows{{"", "赵六", "110101197001010011", ""}}),
            Query("SELECT seat, name, idno, mobile FROM order_buyers"));
}

TEST_F(BuyerCheckoutTest, AReservationSendsTheFormsBuyerAndBadInputIsToldSendingNothing) {
  // No buyer list opens for this session: the buyer is typed into the checkout's own form, and one
  // script step covers everything.
  Open("SES-1001");
  PickSeats(22, 2);
  char tooLong[64];
  std::snprintf(tooLong, sizeof tooLong, "请输入不超过 %d 个字符。", 20);
  const Typed good{"钱七 & 孙八=友|人;%", "", "13800138000", "6225", "上海市|黄浦区;南京东路 1 号", false};
  // Each case breaks a single rule and is otherwise valid, so the message names the rule that
  // refused it. The identity number stays empty throughout, which a reservation accepts.
  struct Case {
    const char* what;
    Typed typed;
    std::string message;
  } cases[] = {
      {"no name", {"", "", "13800138000", "", "地址"}, kBuyerNameMissing},
      {"no address", {"钱七", "", "13800138000", "", ""}, kBuyerText13Missing},
      {"no phone", {"钱七", "", "", "", "地址"}, kBuyerPhoneMissing},
      {"ten digits", {"钱七", "", "1380013800", "", "地址"}, kBuyerPhoneInvalid},
      {"twelve digits", {"钱七", "", "138001380001", "", "地址"}, kBuyerPhoneInvalid},
      {"a letter in the phone", {"钱七", "", "1380013800a", "", "地址"}, kBuyerPhoneInvalid},
      {"a letter in the card", {"钱七", "", "13800138000", "62a5", "地址"}, kBuyerNumberInvalid},
  };
  std::vector<std::string> failures;
  ModalScript script({
      [&](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        if (!checkout) return false;
        CBuyerForm& form = checkout->m_buyerForm;
        if (!form.IsWindowVisible() || !form.m_search.IsWindowVisible() || form.m_marker1046.IsWindowVisible() ||
            !form.m_marker1047.IsWindowVisible())
          failures.push_back("the form is not shaped for a reservation");
        for (const Case& c : cases) {
          messages_.clear();
          Enter(form, c.typed);
          Press(&checkout->m_confirm);
          if (messages_ != std::vector<std::string>{c.message})
            failures.push_back(std::string(c.what) + ": " + (messages_.empty() ? "no message" : messages_.front()));
          if (Text(form.m_phoneEdit) != c.typed.phone || Text(form.m_number2Edit) != c.typed.card)
            failures.push_back(std::string(c.what) + ": the input changed");
        }
        // Twenty characters fit; the edit takes no more, and a longer text put in is refused.
        messages_.clear();
        // The text is 21 characters of three bytes each; the edit must stop at 20 characters,
        // which is 60 bytes.
        Enter(form, {"一二三四五六七八九十一二三四五六七八九十一", "", "13800138000", "", "地址"});
        if (Text(form.m_nameEdit) != "一二三四五六七八九十一二三四五六七八九十") failures.push_back("the name was cut in bytes");
        // The limit of an edit control applies to typing, not to SetWindowText, so this gets the
        // 21st character in and reaches the check made on confirming.
        form.m_nameEdit.SetWindowText("一二三四五六七八九十一二三四五六七八九十一");
        Press(&checkout->m_confirm);
        if (messages_ != std::vector<std::string>{tooLong}) failures.push_back("a name of 21 characters passed");
        messages_.clear();
        if (Orders() != 0 || !checkout->m_orderText.empty()) failures.push_back("something was sent");
        Enter(form, good);
        // The combos are set after Enter, which does not touch them. Index 1 is the second entry,
        // stored as A2 and B2 in the row checked below.
        form.m_combo1035.SetCurSel(1);  // 护照
        form.m_combo1034.SetCurSel(1);  // 单位
        form.m_combo1037.SetCurSel(1);  // 刷卡
        Type(form.m_text12Edit, "靠过道");
        Type(checkout->m_optionsPanel.m_daysEdit, "2");
        Snapshot(checkout->m_hWnd, "checkout-reservation-buyer.png");
        Press(&checkout->m_confirm);
        return true;
      },
  });
  Press(sale_->GetDlgItem(1012));
  EXPECT_TRUE(script.Finished()) << script.StepsDone();
  EXPECT_EQ(std::vector<std::string>{}, failures);
  ASSERT_TRUE(OrderAnswered());
  EXPECT_EQ(std::vector<std::string>{kMsgOrderDone}, messages_);
  // Unlike a named buyer, the buyer of a reservation is stored with the phone number, and the
  // address keeps its separators.
  EXPECT_EQ((Rows{{"", good.name, kBuyerCodeB, "6225", "13800138000", "A2", "B2", good.address, kFlagOn}}),
            Query("SELECT seat, name, citizen, cardno, mobile, doctype, btype, addr, isnew FROM order_buyers"));
  EXPECT_TRUE(sale_->m_buyers.buyers.empty());
}

TEST_F(BuyerCheckoutTest, ACancelledListKeepsTheCheckoutOpenAndAnOrderRefusedForItsBuyersStoresNothing) {
  Open("SES-1002");
  PickSeats(24, 2);
  bool open = false;
  // Starts at 1 so that the expected 0 can only come from the step that ran after the cancel.
  size_t sentAfterCancel = 1;
  ModalScript script({
      ConfirmWhenLoaded(),
      [&](HWND modal) {
        CBuyerListDlg* d = BuyerList(modal);
        if (!d) return false;
        Press(&d->m_close);
        return true;
      },
      [&](HWND modal) {
        CCheckoutDlg* checkout = Loaded(modal);
        if (!checkout) return false;
        open = checkout->IsWindowVisible() && checkout->m_orderText.empty();
        sentAfterCancel = Orders();
        // The server now takes one buyer for the order: two named buyers are refused.
        Sql("UPDATE buyer_session_modes SET mode = '0' WHERE session = 'SES-1002'");
        PressLater(&checkout->m_confirm);
        return true;
      },
      [&](HWND modal) {
        CBuyerListDlg* d = BuyerList(modal);
        if (!d) return false;
        Enter(d->m_form, {"周一", "110101199001010015", "", "", ""});
        Press(&d->m_add);
        Enter(d->m_form, {"吴二", "110101199101010012", "", "", ""});
        Press(&d->m_add);
        return true;
      },
  });
  Press(sale_->GetDlgItem(1013));
  EXPECT_TRUE(script.Finished()) << script.StepsDone();
  EXPECT_TRUE(open);
  EXPECT_EQ(0u, sentAfterCancel);
  ASSERT_TRUE(OrderAnswered());
  // One request went out and the two counts below are 0, so the refusal came from the server and
  // not from a check in the client.
  EXPECT_EQ(1u, Orders());
  EXPECT_EQ((Rows{{"0"}}), Query("SELECT COUNT(*) FROM order_buyers"));
  EXPECT_EQ((Rows{{"0"}}), Query("SELECT COUNT(*) FROM checkout_orders"));
}

// The hold time runs out while the operator is in the person search inside the buyer list: the
// checkout closes both first, then itself, and the seats are released; nothing is ordered.
TEST_F(BuyerCheckoutTest, TheCountdownClosesTheSearchAndTheBuyerListWithTheCheckout) {
  // Client time now moves only through Advance, and the server's clock is frozen, so the countdown
  // depends on the script and not on the speed of the machine.
  winlayer::TestClock clock;
  winlayer::SetClock(&clock);
  server_->Clock().Freeze(std::time(nullptr));
  Sql("UPDATE checkout_settings SET value = '3' WHERE name = 'hold_seconds'");
  Open("SES-1002");
  PickSeats(26, 2);
  int ticks = 0;
  ModalScript script({
      ConfirmWhenLoaded(),
      [&](HWND modal) {
        CBuyerListDlg* d = BuyerList(modal);
        if (!d) return false;
        PressLater(&d->m_form.m_search);
        return true;
      },
      [&](HWND modal) {
        auto* search = ModalScript::As<CBuyerSearchDlg>(modal);
        if (!search || search->Searching()) return false;
        return true;
      },
      [&](HWND) {
        // Each call moves the clock one second. The step refuses to finish, so it is repeated as
        // long as a window is open; this is why the test checks TimedOut and not Finished.
        clock.Advance(1000);
        ++ticks;
        return false;  // until every window has closed
      },
  });
  Press(sale_->GetDlgItem(1013));
  // The clock is a local object, so it is taken out before the ASSERT below could leave the test.
  winlayer::SetClock(nullptr);
  EXPECT_FALSE(script.TimedOut()) << script.StepsDone();
  // A hold time of 3 needs at least three advances of 1000; the upper bound leaves two more for
  // the windows to close.
  EXPECT_GE(ticks, 3);
  EXPECT_LE(ticks, 5);
  ASSERT_TRUE(winlayer::PumpUntil([&] { return server_->RequestCount(kReleasePathSeats) == 1; }, 15000));
  EXPECT_EQ(0u, Orders());
  EXPECT_TRUE(sale_->IsWindowEnabled());
}

// Outside the checkout: the form's record in and out, and a buyer mode the client does not know
// that still takes one buyer per ticket.
TEST_F(BuyerCheckoutTest, TheFormKeepsAPickedForeignBuyerAndAnyPerTicketModeFollowsTheTicket) {
  CBuyerListDlg dialog;
  // The dialog is filled by hand, with no checkout or server reply behind it, so mode, code lists
  // and tickets are all set here.
  dialog.m_reply.buyerMode = "3";
  dialog.m_reply.codeListA = {{"A1", "身份证"}, {"A2", "护照"}};
  dialog.m_reply.codeListB = {{"B1", "个人"}, {"B2", "单位"}};
  dialog.m_reply.codeListC = {{"C1", "现金"}, {"C2", "刷卡"}};
  for (const char* seat : {"A01-1-1", "A01-1-2"}) {
    CSeatInfo t;
    t.field0 = seat;
    dialog.m_tickets.push_back(t);
  }
  // The panel has its own ticket list, which is set separately from the dialog's.
  dialog.m_recordPanel.m_tickets = dialog.m_tickets;
  std::vector<std::vector<std::string>> shown;
  bool foreignKept = false, codesKept = false;
  ModalScript script({[&](HWND modal) {
    CBuyerListDlg* d = BuyerList(modal);
    if (!d) return false;
    shown.push_back(Shown(d->m_recordPanel));
    CBuyerForm& form = d->m_form;
    form.m_record.field[0] = "Anna Schmidt";
    form.m_record.field[1] = kBuyerCodeB;
    form.m_record.field[4] = "A2";
    form.m_record.field[5] = "C01X00T47";
    form.m_record.field[8] = "B2";
    form.m_record.field[15] = "anna@example.de";
    form.FillFromRecord();
    foreignKept = form.m_citizen.GetCheck() == BST_UNCHECKED;
    Press(&d->m_add);
    const CBuyerInfo& added = d->m_buyers.buyers.front();
    // Fields 11, 9 and 6 were not set above: "护照" and "单位" are the texts the code lists give for
    // A2 and B2, and C1 is the first entry of its list. Field 15 must come through the form
    // unchanged.
    codesKept = added.field[1] == kBuyerCodeB && added.field[4] == "A2" && added.field[11] == "护照" &&
                added.field[8] == "B2" && added.field[9] == "单位" && added.field[6] == "C1" &&
                added.field[15] == "anna@example.de";
    shown.push_back(Shown(d->m_recordPanel));
    Enter(form, {"Ben", "X1", "", "", ""});
    Press(&d->m_add);
    return true;
  }});
  // Two tickets and two added buyers: the second one ends the dialog with IDOK.
  EXPECT_EQ(IDOK, dialog.DoModal());
  EXPECT_TRUE(script.Finished());
  EXPECT_TRUE(foreignKept);
  EXPECT_TRUE(codesKept);
  EXPECT_EQ((std::vector<std::vector<std::string>>{{"A01-1-1"}, {"A01-1-2"}}), shown);
  EXPECT_EQ(2u, dialog.m_buyers.buyers.size());
}

}  // namespace
