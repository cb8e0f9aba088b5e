// The control object as a container uses it: every dispatch number of the grid, its cells and
// items with the argument and result types the client passes; calls that must never throw;
// in-place activation, painting, mouse selection and the events it fires.
#include "GridControl.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "DispatchCall.h"
#include "LatticorIds.h"
#include "objbase.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"

using namespace latticor_test;

namespace {

// Drives a real control through its COM interfaces and checks what comes back. The fixture gives
// each test a fresh home folder and a fresh control; tests that need a window call Activate, and
// those that listen for events call Advise with an EventRecorder, which notes the event's number
// and then runs the test's onEvent inside the control's own call. The recorder lives on the test's
// stack and its Release never deletes, so such a test calls Close before it returns. Members are
// addressed by number, through Method, Get and Put.
class EventRecorder final : public IDispatch {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    if (riid == IID_IUnknown || riid == IID_IDispatch) {
      *object = this;
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    events.push_back(id);
    if (onEvent) onEvent(id, params);
    return S_OK;
  }
  ULONG refs = 1;
  std::vector<DISPID> events;
  std::function<void(DISPID, DISPPARAMS*)> onEvent;
};

LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

class GridControlTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    WNDCLASSA host{};
    host.lpfnWndProc = HostProc;
    host.lpszClassName = "LatticorTestHost";
    RegisterClassA(&host);
  }

  void SetUp() override {
    // The process id keeps test programs running side by side out of each other's folder; tests
    // within one process can reuse the name in turn, as TearDown removes the folder.
    home_ = std::filesystem::temp_directory_path() / ("latticor-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(home_);
    setenv("WINLAYER_HOME", home_.c_str(), 1);
    ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr)));
    ASSERT_EQ(S_OK, latticor::CreateGridControl(IID_IDispatch, reinterpret_cast<void**>(&grid_)));
  }

  void TearDown() override {
    // TearDown also runs when SetUp fails or a test has let the control or the host go itself, so
    // both pointers may be null. The control is released while COM is still initialised, and
    // leftover messages are pumped before CoUninitialize.
    if (grid_) grid_->Release();
    if (host_) DestroyWindow(host_);
    winlayer::PumpPending();
    CoUninitialize();
    std::filesystem::remove_all(home_);
  }

  // Activates the control in a host window, as a container does.
  HWND Activate(int width = 400, int height = 300) {
    // host_ keeps one window, for TearDown to destroy, so a test that activates twice has to
    // destroy the first host and clear host_ in between.
    host_ = CreateWindowExA(0, "LatticorTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr,
                            nullptr, nullptr, nullptr);
    IOleObject* ole = nullptr;
    grid_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
    RECT place = {0, 0, width, height};
    EXPECT_EQ(S_OK, ole->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, nullptr, 0, host_, &place));
    ole->Release();
    IOleInPlaceObject* inPlace = nullptr;
    grid_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace));
    HWND window = nullptr;
    inPlace->GetWindow(&window);
    inPlace->Release();
    return window;
  }

  DWORD Advise(EventRecorder* sink) {
    IConnectionPointContainer* container = nullptr;
    grid_->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&container));
    IConnectionPoint* point = nullptr;
    EXPECT_EQ(S_OK, container->FindConnectionPoint(DIID_LatticorEvents, &point));
    DWORD cookie = 0;
    EXPECT_EQ(S_OK, point->Advise(sink, &cookie));
    point->Release();
    container->Release();
    return cookie;
  }

  // Ends the control's connections, so a sink on the test's stack is let go in time.
  void Close() {
    IOleObject* ole = nullptr;
    grid_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
    ole->Close(OLECLOSE_NOSAVE);
    ole->Release();
  }

  // Gives a reference the test must release, or null when the grid has no such cell; rows and
  // columns count from 1.
  IDispatch* Cell(long row, long column) { return Method(grid_, 53, {row, column}).Object(); }

  std::filesystem::path home_;
  IDispatch* grid_ = nullptr;
  HWND host_ = nullptr;
};

TEST_F(GridControlTest, GridMembersAnswerWithTheTypesTheClientExpects) {
  // The arguments are rows, columns and the starting sizes: 31 rows of 18 pixels and 41 columns of
  // 20.
  CallResult created = Method(grid_, 137, {31, 41, "width:20px;height:18px"});
  ASSERT_EQ(S_OK, created.hr);
  EXPECT_EQ(VT_BOOL, created.value.vt);
  EXPECT_TRUE(created.Bool());
  EXPECT_EQ(31, Method(grid_, 51).Long());
  EXPECT_EQ(41, Method(grid_, 52).Long());
  EXPECT_EQ(18, Method(grid_, 84, {1}).Long());
  EXPECT_EQ(20, Method(grid_, 85, {1}).Long());
  EXPECT_TRUE(Method(grid_, 64, {3, 25}).Bool());
  EXPECT_TRUE(Method(grid_, 65, {4, 30}).Bool());
  EXPECT_FALSE(Method(grid_, 64, {32, 25}).Bool());  // beyond the last row
  EXPECT_EQ(25, Method(grid_, 84, {3}).Long());
  EXPECT_EQ(30, Method(grid_, 85, {4}).Long());
  // Colours are COLORREF numbers with red in the lowest byte, so red is 0x0000FF. The -1 for an
  // unknown name cannot be mistaken for a colour, which fills only the low 24 bits.
  EXPECT_EQ(0x0000FF, Method(grid_, 57, {"red"}).Long());
  EXPECT_EQ(-1, Method(grid_, 57, {"no such colour"}).Long());
  for (DISPID property : {2, 7, 8, 9}) {
    EXPECT_EQ(S_OK, Put(grid_, property, 1));
    EXPECT_EQ(1, Get(grid_, property).Long());
  }
  EXPECT_EQ(S_OK, Method(grid_, 44).hr);
  EXPECT_TRUE(Method(grid_, 83, {"select:cells"}).Bool());
  EXPECT_FALSE(Method(grid_, 137, {100000, 100000, ""}).Bool());  // absurd sizes are refused
  // The refused call must leave the grid as it was, still with 31 rows.
  EXPECT_EQ(31, Method(grid_, 51).Long());
  EXPECT_TRUE(Method(grid_, 73, {2, 2}).Bool());
  EXPECT_EQ(2, Method(grid_, 51).Long());
}

TEST_F(GridControlTest, CellMembersKeepWhatIsPutAndReadBackTheirPosition) {
  ASSERT_TRUE(Method(grid_, 137, {5, 6, ""}).Bool());
  IDispatch* cell = Cell(4, 5);
  ASSERT_NE(nullptr, cell);
  EXPECT_EQ(4, Get(cell, 1).Long());
  EXPECT_EQ(5, Get(cell, 2).Long());
  for (DISPID number : {8, 24, 32, 34, 35, 36, 37, 38, 40, 41, 42, 43}) {
    EXPECT_EQ(S_OK, Put(cell, number, 77)) << number;
    EXPECT_EQ(77, Get(cell, number).Long()) << number;
  }
  for (DISPID text : {5, 10, 13}) {
    // Text crosses the call as UTF-16 and is compared as UTF-8, so a character outside ASCII shows
    // a loss in either conversion.
    EXPECT_EQ(S_OK, Put(cell, text, "\xE5\xBA\xA7 7")) << text;  // "座 7"
    EXPECT_EQ("\xE5\xBA\xA7 7", Get(cell, text).Text()) << text;
  }
  EXPECT_EQ(S_OK, Put(cell, 13, 16777215));  // a number put into a text property arrives as text
  EXPECT_EQ("16777215", Get(cell, 13).Text());
  EXPECT_TRUE(Method(cell, 66, {"sid", "S-4-5"}).Bool());
  EXPECT_EQ("S-4-5", Method(cell, 65, {"sid"}).Text());
  // Text() answers "<not text>" for anything but a string, so this also proves that a missing name
  // gives a real, empty string.
  EXPECT_EQ("", Method(cell, 65, {"missing"}).Text());
  EXPECT_TRUE(Method(cell, 70, {"data text", ""}).Bool());
  EXPECT_EQ("data text", Method(cell, 71).Text());
  EXPECT_EQ(nullptr, Cell(6, 1));  // outside the grid: an empty cell
  EXPECT_EQ(nullptr, Cell(0, 0));
  cell->Release();
}

TEST_F(GridControlTest, CellsOfAGridMadeAnewOrGoneAnswerNothing) {
  ASSERT_TRUE(Method(grid_, 137, {3, 3, ""}).Bool());
  IDispatch* cell = Cell(2, 2);
  ASSERT_NE(nullptr, cell);
  // The new grid has the same 3 by 3 size, so a cell (2, 2) exists again; the old object must fail
  // all the same, because it belongs to the grid that was replaced.
  ASSERT_TRUE(Method(grid_, 137, {3, 3, ""}).Bool());
  EXPECT_TRUE(FAILED(Get(cell, 8).hr));
  cell->Release();

  cell = Cell(1, 1);
  // The cell outlives the control here: the test's reference keeps the cell object alive, but a
  // call on it must not reach into the released grid. grid_ is cleared so that TearDown does not
  // release it again.
  grid_->Release();
  grid_ = nullptr;
  CallResult late = Get(cell, 8);
  EXPECT_TRUE(FAILED(late.hr));
  EXPECT_EQ(VT_EMPTY, late.value.vt);
  cell->Release();
}

TEST_F(GridControlTest, SelectionIsIteratedFirstThenNextAndClearedWithMinusOne) {
  ASSERT_TRUE(Method(grid_, 137, {4, 4, ""}).Bool());
  EXPECT_EQ(nullptr, Method(grid_, 119).Object());
  // 67 selects a cell; 119 starts the walk over the selection and 120 moves on, answering null
  // after the last cell.
  EXPECT_TRUE(Method(grid_, 67, {3, 2}).Bool());
  IDispatch* first = Method(grid_, 119).Object();
  ASSERT_NE(nullptr, first);
  IDispatch* selection = Method(grid_, 72).Object();
  ASSERT_NE(nullptr, selection);
  EXPECT_EQ(1, Get(selection, 1).Long());
  selection->Release();
  EXPECT_EQ(3, Get(first, 1).Long());
  EXPECT_EQ(2, Get(first, 2).Long());
  first->Release();
  EXPECT_EQ(nullptr, Method(grid_, 120).Object());
  EXPECT_TRUE(Method(grid_, 67, {-1, -1}).Bool());
  EXPECT_EQ(nullptr, Method(grid_, 119).Object());
}

TEST_F(GridControlTest, ItemsOfALoadedDocumentAreReadAndWrittenByName) {
  ASSERT_TRUE(Method(grid_, 1, {"<gridoc><items><item x='5' y='6' text='Price' field='price' value='#'/>"
                                "<item x='50' y='6' kind='2'>logo</item></items></gridoc>"})
                  .Bool());
  EXPECT_EQ(2, Method(grid_, 131).Long());
  IDispatch* item = Method(grid_, 132, {0}).Object();
  ASSERT_NE(nullptr, item);
  EXPECT_EQ("Price", Get(item, 6).Text());
  EXPECT_EQ("price", Method(item, 7, {"field"}).Text());
  EXPECT_EQ("5", Method(item, 7, {"x"}).Text());
  EXPECT_TRUE(Method(item, 8, {"value", "88.00"}).Bool());
  EXPECT_EQ("88.00", Method(item, 7, {"value"}).Text());
  // Items count from 0, unlike rows and columns, so two items have the numbers 0 and 1.
  EXPECT_EQ(nullptr, Method(grid_, 132, {2}).Object());
  EXPECT_EQ(nullptr, Method(grid_, 132, {-1}).Object());
  // An inserted document adds items; the ones handed out before stay valid.
  ASSERT_TRUE(Method(grid_, 1, {"<gridoc><insert><item x='1' y='1' code='ABC123'/></insert></gridoc>"}).Bool());
  EXPECT_EQ(3, Method(grid_, 131).Long());
  EXPECT_EQ("88.00", Method(item, 7, {"value"}).Text());
  item->Release();
  EXPECT_FALSE(Method(grid_, 1, {"<html/>"}).Bool());
  EXPECT_EQ("the root element is not gridoc", Get(grid_, kLatticorLastDocumentError).Text());
}

TEST_F(GridControlTest, NoArgumentsEverMakeADispatchCallThrow) {
  ASSERT_TRUE(Method(grid_, 137, {2, 2, ""}).Bool());
  IDispatch* cell = Cell(1, 1);
  VARIANT object;
  VariantInit(&object);
  object.vt = VT_DISPATCH;
  object.pdispVal = nullptr;
  LONG byRefValue = 2;
  VARIANT byRef;
  VariantInit(&byRef);
  // A by-reference argument, as some script hosts pass their variables; the number stays the
  // test's own, and the VariantClear in Call does not free it.
  byRef.vt = VT_I4 | VT_BYREF;
  byRef.plVal = &byRefValue;
  struct Case {
    IDispatch* target;
    DISPID id;
    WORD flags;
    std::vector<Arg> args;
  } cases[] = {
      {grid_, 1, DISPATCH_METHOD, {}},
      {grid_, 1, DISPATCH_METHOD, {Arg(object)}},
      {grid_, 53, DISPATCH_METHOD, {"x", "y"}},
      {grid_, 53, DISPATCH_METHOD, {Arg(byRef), Arg(byRef)}},
      {grid_, 137, DISPATCH_METHOD, {-5, 2147483647, "width:99999999999999px"}},
      {grid_, 64, DISPATCH_METHOD, {1, -100}},
      {grid_, 2, DISPATCH_PROPERTYPUT, {}},
      {grid_, 2, DISPATCH_PROPERTYPUT, {"not a number"}},
      {grid_, 94, DISPATCH_METHOD, {"printer:../../etc"}},
      {grid_, 4242, DISPATCH_METHOD, {}},
      {grid_, 902, DISPATCH_METHOD, {1000000}},
      {cell, 66, DISPATCH_METHOD, {"", "v"}},
      {cell, 65, DISPATCH_METHOD, {}},
      {cell, 8, DISPATCH_PROPERTYPUT, {"#xyz"}},
      {cell, 999, DISPATCH_PROPERTYGET, {}},
  };
  // The cases cover missing arguments, wrong types, numbers out of range and unknown members.
  // Their answers are not compared: an exception escaping from a call is what would fail the test.
  for (Case& c : cases) {
    CallResult result = Call(c.target, c.id, c.flags, c.args);
    (void)result;  // whatever it answers, it answers
  }
  DISPPARAMS none = {nullptr, nullptr, 0, 0};
  // A member that needs a row and a column has to fail both on an empty argument list and on a
  // null one.
  EXPECT_TRUE(FAILED(grid_->Invoke(53, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr)));
  EXPECT_TRUE(FAILED(grid_->Invoke(53, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr)));
  // A cell fetched with nobody taking the result is released, not leaked.
  DISPPARAMS two = {nullptr, nullptr, 0, 0};
  VARIANT rowColumn[2];
  VariantInit(&rowColumn[0]);
  VariantInit(&rowColumn[1]);
  rowColumn[0].vt = rowColumn[1].vt = VT_I4;
  rowColumn[0].lVal = rowColumn[1].lVal = 1;
  two.rgvarg = rowColumn;
  two.cArgs = 2;
  EXPECT_EQ(S_OK, grid_->Invoke(53, IID_NULL, 0, DISPATCH_METHOD, &two, nullptr, nullptr, nullptr));
  // The printer name cannot lead the page out of the printers folder.
  EXPECT_FALSE(std::filesystem::exists(home_ / "etc"));
  cell->Release();
}

TEST_F(GridControlTest, MouseSelectionSelectsARangeAndFiresTheSelectionEvent) {
  HWND window = Activate();
  ASSERT_NE(nullptr, window);
  EXPECT_EQ(host_, GetParent(window));
  ASSERT_TRUE(Method(grid_, 137, {6, 8, "width:20px;height:20px"}).Bool());
  Put(grid_, 7, 0);  // no header bands: cell (r, c) starts at ((c-1)*20, (r-1)*20)
  EventRecorder sink;
  long seenCount = -1;
  // Reads the selection from inside the event, as a host would, so the control must have finished
  // the selection before it fires and must bear being called back meanwhile.
  sink.onEvent = [&](DISPID, DISPPARAMS*) {
    IDispatch* selection = Method(grid_, 72).Object();
    seenCount = Get(selection, 1).Long();
    selection->Release();
  };
  Advise(&sink);
  // The messages carry client pixels of the control's window. With cells of 20 pixels, x = 65
  // falls in column 65 / 20 + 1 = 4 and y = 45 in row 45 / 20 + 1 = 3, dividing in whole numbers.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(25, 25));  // cell (2, 2)
  SendMessageA(window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(65, 45));    // cell (3, 4)
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(65, 45));
  ASSERT_EQ(std::vector<DISPID>{kLatticorEventSelChange}, sink.events);
  // Two rows by three columns, from (2, 2) to (3, 4), make 6 cells, and the single event above
  // stands for the whole drag.
  EXPECT_EQ(6, seenCount);
  std::vector<std::pair<long, long>> selected;
  for (IDispatch* cell = Method(grid_, 119).Object(); cell; cell = Method(grid_, 120).Object()) {
    selected.emplace_back(Get(cell, 1).Long(), Get(cell, 2).Long());
    cell->Release();
  }
  std::vector<std::pair<long, long>> expected = {{2, 2}, {2, 3}, {2, 4}, {3, 2}, {3, 3}, {3, 4}};
  EXPECT_EQ(expected, selected);
  // A control click adds one cell; a click outside the cells selects nothing and fires nothing.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(5, 105));  // cell (6, 1)
  SendMessageA(window, WM_LBUTTONUP, MK_CONTROL, MAKELPARAM(5, 105));
  EXPECT_EQ(7, seenCount);
  // The grid covers 8 * 20 = 160 by 6 * 20 = 120 pixels, so (390, 290) is inside the window but
  // past the last cell. Afterwards there are still 2 events, and the count last seen is still 7.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(390, 290));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(390, 290));
  EXPECT_EQ(2u, sink.events.size());
  EXPECT_EQ(7, seenCount);
  Close();
  // Back to the recorder's own first reference: Close has let go of what the connection held.
  EXPECT_EQ(1u, sink.refs);
}

TEST_F(GridControlTest, ClickingAnItemFiresTheItemEventWithTheItem) {
  HWND window = Activate();
  ASSERT_TRUE(Method(grid_, 73, {1, 1}).Bool());
  Put(grid_, 7, 0);
  // The item reaches from x 100 to 180 and from y 50 to 90, so (120, 60) lies on it and (300, 200)
  // does not.
  ASSERT_TRUE(Method(grid_, 1, {"<gridoc><items><item x='100' y='50' w='80' h='40' key='A7' text='Stalls'/>"
                                "</items></gridoc>"})
                  .Bool());
  EventRecorder sink;
  std::string clickedKey;
  // The argument belongs to the caller for the length of the call, so the item is used here
  // without taking a reference and is not released.
  sink.onEvent = [&](DISPID id, DISPPARAMS* params) {
    if (id != kLatticorEventItemClick || params->cArgs != 1 || params->rgvarg[0].vt != VT_DISPATCH) return;
    clickedKey = Method(params->rgvarg[0].pdispVal, 7, {"key"}).Text();
  };
  Advise(&sink);
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 60));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(120, 60));
  // The whole list is compared, so a click on an item must not bring a selection event as well.
  EXPECT_EQ(std::vector<DISPID>{kLatticorEventItemClick}, sink.events);
  EXPECT_EQ("A7", clickedKey);
  // Pressed on the item and released elsewhere: no click.
  SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(120, 60));
  SendMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(300, 200));
  EXPECT_EQ(1u, sink.events.size());
  Close();
}

TEST_F(GridControlTest, CellsArePaintedInTheirColoursWithTheirLines) {
  HWND window = Activate(200, 100);
  ASSERT_TRUE(Method(grid_, 137, {3, 5, "width:30px;height:30px"}).Bool());
  Put(grid_, 7, 0);
  IDispatch* cell = Cell(2, 3);
  // As a COLORREF, 0x00A5FF has red FF in the low byte, then green A5 and blue 00, which the pixel
  // check below writes as RGB(0xFF, 0xA5, 0x00).
  Put(cell, 8, 0x00A5FF);  // orange
  Put(cell, 40, 3);        // a margin on the left leaves the background showing
  Put(cell, 5, "12");
  cell->Release();
  std::string png = (home_ / "grid.png").string();
  ASSERT_TRUE(winlayer::WindowToPng(host_, png));
  HBITMAP bitmap = winlayer::LoadBitmapFile(png);
  ASSERT_NE(nullptr, bitmap);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  // Cell (2, 3) starts at x = (3 - 1) * 30 = 60 and y = (2 - 1) * 30 = 30. Its line is at pixel
  // 60, the margin shows at 62 and the fill at 85.
  EXPECT_EQ(RGB(0xFF, 0xA5, 0x00), GetPixel(dc, 60 + 25, 30 + 3));  // inside cell (2, 3), clear of the caption
  EXPECT_EQ(RGB(0xFF, 0xFF, 0xFF), GetPixel(dc, 60 + 2, 30 + 15));  // its left margin
  EXPECT_EQ(RGB(0xD3, 0xD3, 0xD3), GetPixel(dc, 60, 30 + 15));      // its left line
  // A bitmap cannot be deleted while a device context holds it, so the old one is put back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  EXPECT_NE(nullptr, window);
}

TEST_F(GridControlTest, PrintingWritesAPageIntoThePrintersFolder) {
  setenv("WINLAYER_PRINT_FOLDER", (home_ / "printed").c_str(), 1);  // no print service here
  ASSERT_TRUE(Method(grid_, 73, {2, 2}).Bool());
  ASSERT_TRUE(Method(grid_, 1, {"<gridoc><items><item x='10' y='10' value='Row 3 Seat 7'/>"
                                "<item x='10' y='40' w='120' h='30' code='QX-0001'/></items></gridoc>"})
                  .Bool());
  EXPECT_TRUE(Method(grid_, 94, {"printer:Ticket Printer;copies:1"}).Bool());
  unsetenv("WINLAYER_PRINT_FOLDER");
  EXPECT_EQ(1, Get(grid_, kLatticorPrintedPages).Long());
  // A code item's line is its code.
  EXPECT_EQ("Row 3 Seat 7\nQX-0001\n", Method(grid_, kLatticorPrintedPageText, {0}).Text());
  // The space in the printer's name becomes an underscore in the folder's name, and the file
  // numbers start at 1, whereas the page text above is asked for from 0.
  EXPECT_TRUE(std::filesystem::exists(home_ / "printers" / "Ticket_Printer" / "page-0001.png"));
}

// A named printer gets every page through the print service (lp on the PATH; here a stand-in
// that keeps what it is given); no name or the default one keeps the page in the folder only,
// and a name the print service cannot take fails the print.
TEST_F(GridControlTest, ANamedPrinterGetsThePageThroughThePrintService) {
  std::filesystem::path bin = home_ / "bin", jobs = home_ / "jobs";
  std::filesystem::create_directories(bin);
  std::filesystem::create_directories(jobs);
  {
    std::ofstream lp(bin / "lp");
    // The control calls lp with -s -d NAME FILE, so $3 is the printer, and the loop leaves the
    // last argument, the file, in $last. The arguments are logged before the script may refuse.
    // That log is already in the folder when ls counts, so the first job becomes job-1.pdf.
    lp << "#!/bin/sh\n"
          "echo \"$@\" >> '" << (jobs / "args").string() << "'\n"
          "for last; do :; done\n"
          "[ \"$3\" = Refusing ] && exit 1\n"
          "cp \"$last\" '" << jobs.string() << "'/job-$(ls '" << jobs.string() << "' | wc -l).pdf\n";
  }
  std::filesystem::permissions(bin / "lp", std::filesystem::perms::owner_all);
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The test's folder goes first, so its lp is found ahead of an installed one, while the rest of
  // the path still gives the script its cp, ls and wc.
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  ASSERT_TRUE(Method(grid_, 1, {"<gridoc><items><item x='10' y='10' value='Seat 7'/></items></gridoc>"}).Bool());
  // The number of jobs is a running total: the first case hands one over, and it stays at 1
  // through the default, nameless and failing cases.
  struct Case {
    const char* options;
    bool printed;
    int jobs;  // jobs the print service holds afterwards
  } cases[] = {
      {"printer:Box_Office-2;copies:1", true, 1},
      {"printer:default;copies:1", true, 1},
      {"copies:1", true, 1},
      {"printer:-o;copies:1", false, 1},       // lp would read it as an option
      {"printer:Refusing;copies:1", false, 1},  // the print service says no
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.printed, Method(grid_, 94, {c.options}).Bool()) << c.options;
    size_t pdfs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(jobs)) pdfs += entry.path().extension() == ".pdf";
    EXPECT_EQ(static_cast<size_t>(c.jobs), pdfs) << c.options;
  }
  setenv("PATH", path.c_str(), 1);
  std::ifstream args(jobs / "args");
  std::string first;
  std::getline(args, first);
  EXPECT_EQ(0u, first.find("-s -d Box_Office-2 /tmp/latticor-page-")) << first;
  std::string second;
  std::getline(args, second);
  // The second line logged is already the refused job's, so the default printer, the missing name
  // and "-o" did not lead to a call of lp.
  EXPECT_NE(std::string::npos, second.find("-d Refusing")) << "nothing else reached the print service";
  std::ifstream pdf(jobs / "job-1.pdf", std::ios::binary);
  std::string head(5, '\0');
  pdf.read(head.data(), 5);
  EXPECT_EQ("%PDF-", head);
  EXPECT_TRUE(std::filesystem::exists(home_ / "printers" / "Box_Office-2" / "page-0001.png"));
  // Page numbers run on across printers: the named printer got page 1, "printer:default" page 2
  // and the case without a name page 3, which lands in the default folder too.
  EXPECT_TRUE(std::filesystem::exists(home_ / "printers" / "default" / "page-0003.png"));
}

TEST_F(GridControlTest, TheControlOutlivesItsWindowAndClosesIt) {
  HWND window = Activate();
  ASSERT_TRUE(IsWindow(window));
  DestroyWindow(host_);  // the host goes first, taking the control's window with it
  // Keeps TearDown from destroying the window again and frees host_ for the second Activate.
  host_ = nullptr;
  EXPECT_FALSE(IsWindow(window));
  ASSERT_TRUE(Method(grid_, 137, {2, 2, ""}).Bool());  // the control still answers
  IOleInPlaceObject* inPlace = nullptr;
  grid_->QueryInterface(IID_IOleInPlaceObject, reinterpret_cast<void**>(&inPlace));
  // Starts as something other than null, so the check below shows that the failing call itself
  // cleared it.
  HWND none = reinterpret_cast<HWND>(1);
  EXPECT_TRUE(FAILED(inPlace->GetWindow(&none)));
  EXPECT_EQ(nullptr, none);
  inPlace->Release();

  // A new host gives the same control a window again; this time Close must end that window while
  // the host is still there.
  window = Activate();
  IOleObject* ole = nullptr;
  grid_->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&ole));
  EXPECT_EQ(S_OK, ole->Close(OLECLOSE_NOSAVE));
  ole->Release();
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
