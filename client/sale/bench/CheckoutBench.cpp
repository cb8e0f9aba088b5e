// Selling on the sale screen: the selection rebuilt by the grid's selection event on the
// stand-in's 3,162-seat stalls (one seat toggled, every cell looked at), and for 1,000 seats the
// checkout request's body, the order text with its summary, the amount, and the order request's
// body with the hold keys.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "CheckoutDlg.h"
#include "CheckoutProtocol.h"
#include "DemoHalls.h"
#include "SaleProtocol.h"
#include "ScrollHostDlg.h"
#include "TicketSaleDlg.h"
#include "objbase.h"
#include "winlayer/Hooks.h"
#include "winlayer/Resources.h"

namespace {

// Each benchmark prepares its input once, outside the timed loop, and leaves only the step it
// measures inside. The main function builds a real sale screen inside a scroll host and publishes
// it through g_sale before the benchmarks run. The selection benchmark, registered first, fills
// that screen's area, which the two request benchmarks then copy into their checkout dialogs. The
// checkout reply and the seat list are generated from the same demo area, so their price-area keys
// agree.
constexpr int kParentTemplate = 9731;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 480, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
// Registered during static initialisation, so the template can be found by its id when main
// creates the parent.
winlayer::ResourceRegistration g_parent(kParent);

CTicketSaleDlg* g_sale = nullptr;

// The result is dereferenced unchecked, so the first demo hall must contain an area A01.
const standin::DemoArea& Stalls() { return *standin::FindDemoArea(standin::DemoHalls()[0], "A01"); }

// The stalls applied as the seat-map reply leaves them.
void ShowStalls() {
  const standin::DemoArea& area = Stalls();
  g_sale->m_area.field[0] = area.name;
  g_sale->m_area.field[1] = area.key;
  g_sale->m_area.field[2] = kFlagOn;
  g_sale->m_area.field[3] = std::to_string(area.rows);
  g_sale->m_area.field[4] = std::to_string(area.columns);
  g_sale->m_saleFlags = "21";
  // The legend goes in before the map, in the order the screen gets the two replies.
  g_sale->m_mapModel.ParseLegend(standin::LegendReply(area));
  // The predicate answers false for every seat, so none starts out sold and the toggled one is
  // free to choose.
  g_sale->ApplyMap(std::string(kMessageOpenTag) + "ok" + kMessageCloseTag + kMapCaptionOpen + "大剧院 " + area.name +
                   kMapCaptionClose + standin::CellDocument(area, [](int, int) { return false; }, true));
}

// 1,000 seats of the stalls from the front, with their price-area keys, as the toggle makes them.
std::list<CSeatInfo> ThousandSeats() {
  std::list<CSeatInfo> seats;
  const standin::DemoArea& area = Stalls();
  // Both loops test the size: the inner test stops in mid-row at the thousandth seat, the outer
  // one keeps further rows from starting. An area with fewer seats would give a shorter list.
  for (int r = 1; r <= area.rows && seats.size() < 1000; ++r)
    for (int c = 1; c <= area.columns && seats.size() < 1000; ++c) {
      if (!standin::HasSeat(area, r, c)) continue;
      CSeatInfo seat;
      // Area key, row and column joined by dashes: row 2, column 7 of A01 gives A01-2-7.
      seat.field0 = area.key + "-" + std::to_string(r) + "-" + std::to_string(c);
      seat.field1 = area.name;
      // This is the key that CheckoutReply puts in the keys attribute of the row's category, which
      // ties a seat to its price.
      seat.field9 = standin::RowCategory(area, r).key;
      seat.row = r;
      seat.column = c;
      seats.push_back(seat);
    }
  return seats;
}

// The checkout reply of the demo categories for the stalls.
std::string CheckoutReply() {
  std::string cats;
  for (const standin::DemoCategory& c : Stalls().categories) {
    // The group price is twice the single price, as the type is buy two, get one free: a price of
    // 80 gives a group of 160.
    cats += std::string("<c type=\"T3\" pct=\"1\" price=\"") + c.price + "\" keys=\"" + c.key + "\" t=\"1\" u=\"2\" ext=\"1\"" +
            " line=\"1\" txa=\"a\" txb=\"b\" box=\"0\" group=\"" + std::to_string(2 * std::atoi(c.price.c_str())) + "\"/>";
  }
  std::string holds;
  // One hold for each of the thousand seats, H100001 to H101000. Starting from 100000 keeps every
  // key the same length, so the body size doesn't vary with the numbering.
  for (int i = 1; i <= 1000; ++i) holds += "<h hkey=\"H" + std::to_string(100000 + i) + "\"/>";
  return std::string(kReplyPrologue) + "<checkout><error/><time>2027-03-10 19:30:00</time><hold>300</hold>" +
         "<buyermode>2</buyermode><types><x tcode=\"T3\" tname=\"买二赠一\"/></types><holds>" + holds + "</holds><cats>" + cats +
         "</cats></checkout>";
}

void BM_StallsSelectionToggle(benchmark::State& state) {
  ShowStalls();
  for (auto _ : state) {
    // One seat chosen on the map: it changes its mark and the selection is rebuilt from the grid.
    BOOL done = FALSE;
    // The parameter list must match the arguments that follow in number and type, hence the L
    // suffixes on the row and column.
    static const BYTE kTwoLongs[] = VTS_I4 VTS_I4;
    g_sale->m_grid.InvokeHelper(67, DISPATCH_METHOD, VT_BOOL, &done, kTwoLongs, 30L, 10L);
    // The handler is called directly, so the rebuild falls inside the timed pass. Every pass acts
    // on the same cell and starts from the mark the last one left.
    g_sale->OnGridSelChange();
    benchmark::DoNotOptimize(g_sale->m_selection.size());
  }
  state.counters["seats"] = standin::SeatCount(Stalls());
}
BENCHMARK(BM_StallsSelectionToggle)->Unit(benchmark::kMillisecond);

void BM_CheckoutBody1000(benchmark::State& state) {
  CCheckoutDlg checkout(g_sale);
  checkout.m_selection = ThousandSeats();
  checkout.m_area = g_sale->m_area;
  checkout.m_showSession.field[0] = "SES-1001";
  const char* path = nullptr;
  size_t bytes = 0;
  for (auto _ : state) {
    std::string body = checkout.CheckoutBody(&path);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CheckoutBody1000)->Unit(benchmark::kMicrosecond);

void BM_Amount1000(benchmark::State& state) {
  CPriceCategoryReply reply;
  reply.Parse(CheckoutReply());
  std::list<CSeatInfo> seats = ThousandSeats();
  for (auto _ : state) benchmark::DoNotOptimize(reply.FormatAmount("T3", "80", seats));
}
BENCHMARK(BM_Amount1000)->Unit(benchmark::kMicrosecond);

void BM_OrderTextAndRequest1000(benchmark::State& state) {
  CCheckoutDlg checkout(g_sale);
  checkout.m_selection = ThousandSeats();
  checkout.m_area = g_sale->m_area;
  checkout.m_showSession.field[0] = "SES-1001";
  checkout.m_reply.Parse(CheckoutReply());
  checkout.m_reply.ComputeAmount(checkout.m_selection, "T3", "80");
  checkout.m_proceed = 1;
  // OrderBody runs on the sale screen, not on the dialog, so the screen needs its own copy of the
  // reply with the hold keys.
  g_sale->m_priceReply = checkout.m_reply;
  size_t bytes = 0;
  for (auto _ : state) {
    // As the confirm step builds it, and as the sale screen sends it.
    std::string order = std::string(kKeySession) + "SES-1001" + kKeyOrderItems + checkout.FormatItemLines(checkout.m_selection, kFlagOn) +
                        kKeyOrderSummary + checkout.BuildSummary() + kOrderTailPrint + kKeyBuyer + kKeyBuyerList;
    std::string body = g_sale->OrderBody(order);
    bytes = body.size();
    benchmark::DoNotOptimize(body);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OrderTextAndRequest1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The process id in the name keeps runs at the same time out of each other's folder.
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("checkout-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("WINLAYER_HOME", home.c_str(), 1);
  CoInitialize(nullptr);
  AfxEnableControlContainer();
  // The grid control must be registered before the sale screen is created. A failed load leaves
  // the pointer null, and the run ends with 1.
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;
  // Any message box is answered with OK at once, so none can stall a run.
  winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall&) { return IDOK; });
  CDialog parent(kParentTemplate);
  if (!parent.Create(kParentTemplate)) return 1;
  parent.MoveWindow(0, 0, 1400, 900);
  auto* sale = new CTicketSaleDlg;
  auto* host = new CScrollHostDlg;
  if (!CScrollHostDlg::Attach(&parent, sale, host)) return 1;
  host->MoveWindow(0, 0, 1400, 900);
  host->ShowWindow(SW_SHOW);
  sale->FitToParent();
  // Set only once the windows exist and have their final size, and before the benchmarks that use
  // it start.
  g_sale = sale;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window is destroyed before its C++ object is deleted, and the host goes before the parent
  // that contains it. Messages still pending are pumped while COM is initialised, and the folder
  // is removed last.
  host->DestroyWindow();
  delete host;
  parent.DestroyWindow();
  winlayer::PumpPending();
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
