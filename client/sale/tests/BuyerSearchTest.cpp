// The person search against the stand-in server, run modally and driven through its controls:
// three pages paged both ways, fast clicks while a page is out, a new search from the last page,
// filters that match nothing or mean something to a form, a failed exchange, a pick by double
// click, and the page buttons for every kind of page count.
#include "BuyerSearchDlg.h"
#include "BuyerService.h"
#include "BuyerTexts.h"
#include "SaleTestInstall.h"

namespace {

using Step = ModalScript::Step;

// Drives a modal search dialog by a list of steps. A step gets the modal window and returns false
// to be tried again or true to pass on to the next, so waiting steps and acting steps alternate:
// an action that sends a search is followed by a wait before the rows are read.
class BuyerSearchTest : public SaleTestInstall {
 protected:
  static CBuyerSearchDlg* Search(HWND modal) { return ModalScript::As<CBuyerSearchDlg>(modal); }
  static std::string Text(const CWnd& window) {
    CString text;
    window.GetWindowText(text);
    return static_cast<LPCTSTR>(text);
  }
  // Column 1 holds the person's name, so the length of this list also serves as the row count in
  // WaitForPage.
  static std::vector<std::string> Names(CBuyerSearchDlg* d) {
    std::vector<std::string> names;
    for (int i = 0; i < d->m_list.GetItemCount(); ++i) names.push_back(static_cast<LPCTSTR>(d->m_list.GetItemText(i, 1)));
    return names;
  }
  // The command goes to the dialog and not to the button, so a disabled button does not stop it:
  // the handler itself has to refuse. SendMessage returns after the handler has run, which lets
  // the caller check the result on its next line.
  static void Click(CDialog* dialog, int id) {
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->m_hWnd));
  }
  static bool Enabled(const CWnd& w) { return w.IsWindowEnabled() != FALSE; }
  // Waits until the page is shown with its rows.
  static Step WaitForPage(int page, size_t rows) {
    return [page, rows](HWND modal) {
      CBuyerSearchDlg* d = Search(modal);
      // Searching() has to be true as soon as a click has sent a search. Otherwise two filters in
      // a row that both wait for page 0 with one row would let the second wait pass on the first
      // one's row.
      return d && !d->Searching() && d->m_page == page && Names(d).size() == rows && !Text(d->m_pageLabel).empty();
    };
  }
  // Waits for the end of the exchange alone, for the case where no rows are expected to come.
  static Step Idle() {
    return [](HWND modal) { return Search(modal) && !Search(modal)->Searching(); };
  }
  // The action gets the dialog without a null check, so a wait that has already found the dialog
  // must come before the first such step.
  static Step Do(std::function<void(CBuyerSearchDlg*)> action) {
    return [action](HWND modal) {
      action(Search(modal));
      return true;
    };
  }
  static Step Filter(const std::string& name, const std::string& identity = "", const std::string& number = "",
                     const std::string& phone = "") {
    // Sets all four fields, so a filter left out is cleared and nothing carries over from the step
    // before. The texts are captured by value because the step runs after the arguments are gone.
    return Do([=](CBuyerSearchDlg* d) {
      d->m_filterName.SetWindowText(name.c_str());
      d->m_filterIdentity.SetWindowText(identity.c_str());
      d->m_filterNumber.SetWindowText(number.c_str());
      d->m_filterPhone.SetWindowText(phone.c_str());
      Click(d, 1016);
    });
  }
  static Step Cancel() {
    // Posted, not sent: the step returns first and the dialog ends later from its own message
    // loop.
    return [](HWND modal) {
      ::PostMessageA(modal, WM_COMMAND, IDCANCEL, 0);
      return true;
    };
  }
  INT_PTR Run(std::vector<Step> steps, CBuyerInfo* picked = nullptr) {
    // The script must exist before DoModal, which does not return until the dialog has ended.
    ModalScript script(std::move(steps));
    CBuyerSearchDlg dialog;
    INT_PTR result = dialog.DoModal();
    EXPECT_TRUE(script.Finished()) << "steps done: " << script.StepsDone();
    // Copied out here because the dialog is destroyed on return. Without a pick the caller's
    // record stays as it was.
    if (picked && dialog.m_picked) *picked = *dialog.m_picked;
    return result;
  }
  static std::string Name(int person) { return standin::DemoPersons()[person].value[0]; }
};

// Thirty persons at twelve a page make pages of 12, 12 and 6 rows. Pages count from 0 in the code
// and from 1 in the label.
TEST_F(BuyerSearchTest, ThreePagesBothWaysAndANewSearchStartsAtTheFirst) {
  Run({WaitForPage(0, 12), Do([](CBuyerSearchDlg* d) {
         EXPECT_EQ("第 1 页，共 3 页，共 30 人", Text(d->m_pageLabel));
         EXPECT_FALSE(Enabled(d->m_prevPage));
         EXPECT_TRUE(Enabled(d->m_nextPage));
         EXPECT_EQ(Name(0), Names(d).front());
         EXPECT_EQ(80, d->m_list.GetColumnWidth(0));
         for (int c = 1; c < 12; ++c) EXPECT_EQ(150, d->m_list.GetColumnWidth(c));
         // Columns 0 to 11 show fields 10, 0, 16, 1, 2, 3, 14, 17, 5, 13, 15, 18.
         const standin::DemoPerson& p = standin::DemoPersons()[0];
         // Index into the person's values for each column: column 0 shows field 10, which is value
         // 4, and column 1 shows field 0, which is value 0.
         const int attr[12] = {4, 0, 11, 1, 2, 3, 9, 12, 7, 5, 10, 13};
         for (int c = 0; c < 12; ++c) EXPECT_EQ(p.value[attr[c]], std::string(d->m_list.GetItemText(0, c))) << c;
         Click(d, 1018);
         // While the page is out neither button moves, and a second click asks nothing more.
         EXPECT_FALSE(Enabled(d->m_prevPage));
         EXPECT_FALSE(Enabled(d->m_nextPage));
         Click(d, 1018);
         Click(d, 1017);
         // The page asked for and the page shown are kept apart: 1 is on its way while the rows
         // and m_page are still those of page 0.
         EXPECT_EQ(1, d->AskedPage());
         EXPECT_EQ(0, d->m_page);
       }),
       WaitForPage(1, 12), Do([](CBuyerSearchDlg* d) {
         EXPECT_EQ("第 2 页，共 3 页，共 30 人", Text(d->m_pageLabel));
         // Page 1 starts after the first twelve persons, at index 12.
         EXPECT_EQ(Name(12), Names(d).front());
         EXPECT_TRUE(Enabled(d->m_prevPage) && Enabled(d->m_nextPage));
         Click(d, 1018);
       }),
       WaitForPage(2, 6), Do([](CBuyerSearchDlg* d) {
         EXPECT_EQ("第 3 页，共 3 页，共 30 人", Text(d->m_pageLabel));
         EXPECT_TRUE(Enabled(d->m_prevPage));
         EXPECT_FALSE(Enabled(d->m_nextPage));
         Click(d, 1018);  // past the last page: nothing goes out
         EXPECT_FALSE(d->Searching());
         Click(d, 1017);
       }),
       WaitForPage(1, 12), Do([](CBuyerSearchDlg* d) { Click(d, 1018); }), WaitForPage(2, 6),
       // The search button on the last page asks for the first one.
       Do([](CBuyerSearchDlg* d) {
         Click(d, 1016);
         EXPECT_EQ(0, d->AskedPage());
       }),
       WaitForPage(0, 12), Do([](CBuyerSearchDlg* d) {
         EXPECT_EQ("第 1 页，共 3 页，共 30 人", Text(d->m_pageLabel));
         EXPECT_EQ(Name(0), Names(d).front());
       }),
       Cancel()});
  // Six requests: the opening search, next, next, previous, next and the search button. The two
  // clicks made while a page was out and the one past the last page add none.
  EXPECT_EQ(6u, server_->RequestCount(kBuyerSearchPath));
  EXPECT_TRUE(messages_.empty());
}

// Filter texts must arrive as plain text: a raw "&" would end the name after its first character,
// and a "%" taken as an SQL LIKE wildcard would match any name.
TEST_F(BuyerSearchTest, FiltersAreMatchedAsTypedAndNothingFoundDisablesPaging) {
  const standin::DemoPerson& p = standin::DemoPersons()[5];
  Run({WaitForPage(0, 12),
       Filter("王"), WaitForPage(0, 2),
       Do([](CBuyerSearchDlg* d) {
         EXPECT_EQ((std::vector<std::string>{"王芳", "王建国"}), Names(d));
         EXPECT_EQ("第 1 页，共 1 页，共 2 人", Text(d->m_pageLabel));
         EXPECT_FALSE(Enabled(d->m_prevPage) || Enabled(d->m_nextPage));
       }),
       // Each of the other three filters on its own finds its person.
       Filter("", p.value[7]), WaitForPage(0, 1), Do([&p](CBuyerSearchDlg* d) { EXPECT_EQ(p.value[0], Names(d)[0]); }),
       Filter("", "", p.value[2]), WaitForPage(0, 1), Do([&p](CBuyerSearchDlg* d) { EXPECT_EQ(p.value[0], Names(d)[0]); }),
       Filter("", "", "", p.value[3]), WaitForPage(0, 1),
       Do([&p](CBuyerSearchDlg* d) { EXPECT_EQ(p.value[0], Names(d)[0]); }),
       // Texts that mean something to a form body or to SQL find nobody.
       Filter("王&mobile=139"), WaitForPage(0, 0),
       Do([](CBuyerSearchDlg* d) {
         // With no match the page count is 0, yet the label still says page 1, as the page index
         // stays 0.
         EXPECT_EQ("第 1 页，共 0 页，共 0 人", Text(d->m_pageLabel));
         EXPECT_FALSE(Enabled(d->m_prevPage) || Enabled(d->m_nextPage));
       }),
       Filter("王' OR '1'='1"), WaitForPage(0, 0), Filter("%"), WaitForPage(0, 0), Filter("王%s%n%d"), WaitForPage(0, 0),
       Filter("没有这个人"), WaitForPage(0, 0), Cancel()});
  EXPECT_TRUE(messages_.empty());
}

TEST_F(BuyerSearchTest, APersonOfTheSecondPageIsPickedByDoubleClick) {
  CBuyerInfo picked;
  INT_PTR result = Run({WaitForPage(0, 12),
                        Do([](CBuyerSearchDlg* d) {
                          // Nothing chosen: confirm does nothing.
                          d->SendMessage(WM_COMMAND, IDOK, 0);
                          // Confirming with no row selected must leave the dialog open, or the
                          // later steps would have no window to work on.
                          EXPECT_TRUE(::IsWindowVisible(d->m_hWnd));
                          Click(d, 1018);
                        }),
                        WaitForPage(1, 12), Do([](CBuyerSearchDlg* d) {
                          RECT row{LVIR_BOUNDS, 0, 0, 0};
                          d->m_list.GetItemRect(3, &row, LVIR_BOUNDS);
                          // The middle of row 3. The x of 200 used below falls in the name column,
                          // which runs from 80 to 230 (80 + 150).
                          int y = (row.top + row.bottom) / 2;
                          HWND list = d->m_list.m_hWnd;
                          ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(200, y));
                          ::SendMessageA(list, WM_LBUTTONUP, 0, MAKELPARAM(200, y));
                          // Taken before the double click, which ends the dialog and its window.
                          Snapshot(d->m_hWnd, "buyer-search-page-2.png");
                          ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(200, y));
                        })},
                       &picked);
  // No Cancel step is needed: the double click itself ends DoModal with IDOK.
  EXPECT_EQ(IDOK, result);
  // Row 3 of page 1 is person 12 + 3 = 15.
  const standin::DemoPerson& p = standin::DemoPersons()[15];
  for (int i = 0; i < kBuyerAttrCount; ++i) EXPECT_EQ(p.value[i], picked.field[kBuyerAttrFields[i]]) << kBuyerAttrNames[i];
  // These fields must come out as empty strings in a picked record.
  for (int field : {6, 7, 9, 11, 12}) EXPECT_EQ("", picked.field[field]) << field;
}

TEST_F(BuyerSearchTest, AFailedExchangeKeepsTheTotalsAndThePageFollowsWhatCame) {
  Run({WaitForPage(0, 12), Do([this](CBuyerSearchDlg* d) {
         // The first page is already loaded, so totals of 3 pages and 30 persons are there to be
         // kept when the next request fails.
         StopServer();
         Click(d, 1018);
       }),
       Idle(), Do([](CBuyerSearchDlg* d) {
         // The reply that came is for page 2: an empty list under the totals of the last reply.
         EXPECT_EQ(1, d->m_page);
         EXPECT_TRUE(Names(d).empty());
         EXPECT_EQ("第 2 页，共 3 页，共 30 人", Text(d->m_pageLabel));
         // Both buttons follow from page index 1 against the kept total of 3, so paging stays
         // possible in both directions.
         EXPECT_TRUE(Enabled(d->m_prevPage) && Enabled(d->m_nextPage));
       }),
       Cancel()});
}

// The expected pairs follow two rules: previous is on when page > 0, next when page + 1 < count.
// Empty, non-numeric and negative counts act as 0, so page 4 of "" can still go back. A count too
// large for an integer must still count as many pages, not wrap to a small or negative one.
TEST_F(BuyerSearchTest, ThePageButtonsFollowThePageCount) {
  struct Case {
    int page;
    const char* totalPages;
    bool previous, next;
  } cases[] = {
      {0, "3", false, true},  {1, "3", true, true},   {2, "3", true, false}, {0, "", false, false},
      {4, "", true, false},   {0, "1", false, false}, {0, "0", false, false}, {0, "abc", false, false},
      {0, "-7", false, false}, {0, "99999999999999999999", false, true}, {5, "3", true, false},
  };
  Run({WaitForPage(0, 12), Do([&cases](CBuyerSearchDlg* d) {
         for (const Case& c : cases) {
           SCOPED_TRACE(std::to_string(c.page) + " of " + c.totalPages);
           // UpdatePaging gets just the count and takes the page from the dialog, so the page is
           // set first.
           d->m_page = c.page;
           d->UpdatePaging(c.totalPages);
           EXPECT_EQ(c.previous, Enabled(d->m_prevPage));
           EXPECT_EQ(c.next, Enabled(d->m_nextPage));
         }
       }),
       Cancel()});
}

}  // namespace
