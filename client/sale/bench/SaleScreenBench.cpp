// The sale screen from the seat-map reply to the painted window: ApplyMap (the grid set up, the
// banner, the cell document loaded), then the window and its grid painted with the summary.
// For the stand-in's stalls (3,162 seats) and for a generated hall of about 20,000 seats.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoHalls.h"
#include "SaleProtocol.h"
#include "ScrollHostDlg.h"
#include "TicketSaleDlg.h"
#include "objbase.h"
#include "winlayer/Hooks.h"
#include "winlayer/Painting.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9730;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 480, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

CTicketSaleDlg* g_sale = nullptr;
CWnd* g_parentWindow = nullptr;

// A large hall: 124 rows of 165 columns, three aisles, the narrower front rows of the demo halls.
standin::DemoArea LargeHall() {
  standin::DemoArea area = *standin::FindDemoArea(standin::DemoHalls()[0], "A01");
  area.key = "Z01";
  area.name = "大厅";
  area.rows = 124;
  area.columns = 165;
  area.aisleColumns = {42, 83, 124};
  area.categoryFirstRows = {1, 25, 60, 95};
  return area;
}

// The reply as the server sends it, and the screen's area and legend as its earlier replies left them.
std::string Prepare(const standin::DemoArea& area) {
  g_sale->m_area.field[0] = area.name;
  g_sale->m_area.field[1] = area.key;
  g_sale->m_area.field[2] = kFlagOn;
  g_sale->m_area.field[3] = std::to_string(area.rows);
  g_sale->m_area.field[4] = std::to_string(area.columns);
  g_sale->m_mapModel.ParseLegend(standin::LegendReply(area));
  return std::string(kMessageOpenTag) + "ok" + kMessageCloseTag + kMapCaptionOpen + "大剧院 " + area.name +
         kMapCaptionClose + standin::CellDocument(area, standin::SoldSeats(), true);
}

void ReplyToPaintedWindow(benchmark::State& state, const standin::DemoArea& area) {
  std::string reply = Prepare(area);
  for (auto _ : state) {
    g_sale->ApplyMap(reply);
    winlayer::PaintWindowNow(g_parentWindow->m_hWnd);
  }
  state.counters["seats"] = standin::SeatCount(area);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}

void BM_StallsReplyToPaintedWindow(benchmark::State& state) {
  ReplyToPaintedWindow(state, *standin::FindDemoArea(standin::DemoHalls()[0], "A01"));
}
BENCHMARK(BM_StallsReplyToPaintedWindow)->Unit(benchmark::kMillisecond);

void BM_LargeHallReplyToPaintedWindow(benchmark::State& state) { ReplyToPaintedWindow(state, LargeHall()); }
BENCHMARK(BM_LargeHallReplyToPaintedWindow)->Unit(benchmark::kMillisecond);

// The parts on their own: the map applied without a paint, and the paint.
void BM_StallsApplyMapOnly(benchmark::State& state) {
  std::string reply = Prepare(*standin::FindDemoArea(standin::DemoHalls()[0], "A01"));
  for (auto _ : state) g_sale->ApplyMap(reply);
}
BENCHMARK(BM_StallsApplyMapOnly)->Unit(benchmark::kMillisecond);

void BM_StallsPaintOnly(benchmark::State& state) {
  g_sale->ApplyMap(Prepare(*standin::FindDemoArea(standin::DemoHalls()[0], "A01")));
  for (auto _ : state) winlayer::PaintWindowNow(g_parentWindow->m_hWnd);
}
BENCHMARK(BM_StallsPaintOnly)->Unit(benchmark::kMillisecond);

void BM_LargeHallApplyMapOnly(benchmark::State& state) {
  std::string reply = Prepare(LargeHall());
  for (auto _ : state) g_sale->ApplyMap(reply);
}
BENCHMARK(BM_LargeHallApplyMapOnly)->Unit(benchmark::kMillisecond);

void BM_LargeHallPaintOnly(benchmark::State& state) {
  g_sale->ApplyMap(Prepare(LargeHall()));
  for (auto _ : state) winlayer::PaintWindowNow(g_parentWindow->m_hWnd);
}
BENCHMARK(BM_LargeHallPaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("sale-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("WINLAYER_HOME", home.c_str(), 1);
  CoInitialize(nullptr);
  AfxEnableControlContainer();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;
  // Message boxes (none are expected) answer at once.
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
  g_sale = sale;
  g_parentWindow = &parent;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  host->DestroyWindow();
  delete host;
  parent.DestroyWindow();
  winlayer::PumpPending();
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
