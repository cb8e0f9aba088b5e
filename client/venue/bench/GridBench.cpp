// Time to parse the large hall's seat-map reply (legend, area record, cell document cut out)
// and to set up and fill its grid through the wrapper on the real grid control.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "DemoHalls.h"
#include "MapTestWindow.h"
#include "VenueProtocol.h"
#include "objbase.h"
#include "winlayer/Hooks.h"

namespace {

// Borrowed pointers that main sets before the benchmarks run; the benchmarks use them without a
// null test.
CMapTestWindow* g_window = nullptr;
const standin::DemoHall* g_hall = nullptr;
const standin::DemoArea* g_stalls = nullptr;

struct ParsedMap {
  CSeatMapReply legend;
  CAreaInfo area;
  std::string document;
};

// Cuts the reply at its markers: the legend is read from the text before the area element. The
// reply must hold the area element and both document markers, as the positions found are used
// directly.
ParsedMap ParseReply(const std::string& reply) {
  ParsedMap parsed;
  size_t areaStart = reply.find("<area>");
  size_t areaEnd = reply.find("</area>");
  parsed.legend.ParseLegend(reply.substr(0, areaStart));
  // The 7 is the length of the closing area tag, which keeps that tag in the piece.
  ParseAreaInfo(parsed.area, reply.substr(areaStart, areaEnd + 7 - areaStart));
  size_t open = reply.find(kMapDocOpen);
  size_t close = reply.find(kMapDocClose);
  // sizeof counts the terminating zero, hence the 1 taken off to end exactly after the closing
  // marker.
  parsed.document = reply.substr(open, close + sizeof(kMapDocClose) - 1 - open);
  return parsed;
}

// Fields 3 and 4 of the area record give the rows and columns. The grid gets its size before the
// document fills its cells.
void FillGrid(const ParsedMap& parsed) {
  SetupMapGrid(g_window->m_grid, std::atoi(parsed.area.field[3].c_str()), std::atoi(parsed.area.field[4].c_str()));
  g_window->m_grid.LoadDocument(parsed.document.c_str());
}

void BM_ParseSeatMapReply(benchmark::State& state) {
  std::string reply = standin::SeatMapReply(*g_hall, *g_stalls);
  // DoNotOptimize keeps the compiler from dropping a parse whose result is unused.
  for (auto _ : state) benchmark::DoNotOptimize(ParseReply(reply));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_ParseSeatMapReply)->Unit(benchmark::kMillisecond);

void BM_SetupAndFillGrid(benchmark::State& state) {
  // Parsed outside the loop, so the time covers the grid work alone.
  ParsedMap parsed = ParseReply(standin::SeatMapReply(*g_hall, *g_stalls));
  for (auto _ : state) FillGrid(parsed);
}
BENCHMARK(BM_SetupAndFillGrid)->Unit(benchmark::kMillisecond);

void BM_SetupGridOnly(benchmark::State& state) {
  for (auto _ : state) SetupMapGrid(g_window->m_grid, g_stalls->rows, g_stalls->columns);
}
BENCHMARK(BM_SetupGridOnly)->Unit(benchmark::kMillisecond);

void BM_LoadCellDocumentOnly(benchmark::State& state) {
  ParsedMap parsed = ParseReply(standin::SeatMapReply(*g_hall, *g_stalls));
  // One setup serves all iterations; after the first, each load goes into cells already filled.
  SetupMapGrid(g_window->m_grid, g_stalls->rows, g_stalls->columns);
  for (auto _ : state) g_window->m_grid.LoadDocument(parsed.document.c_str());
}
BENCHMARK(BM_LoadCellDocumentOnly)->Unit(benchmark::kMillisecond);

// The whole path a map window takes from the reply to a filled grid.
void BM_ParseSetUpAndFill3156Seats(benchmark::State& state) {
  std::string reply = standin::SeatMapReply(*g_hall, *g_stalls);
  for (auto _ : state) FillGrid(ParseReply(reply));
  // A plain counter, shown beside the time and not divided by it.
  state.counters["seats"] = standin::SeatCount(*g_stalls);
}
BENCHMARK(BM_ParseSetUpAndFill3156Seats)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The process number keeps simultaneous runs out of each other's folder.
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("venue-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  setenv("WINLAYER_HOME", home.c_str(), 1);
  CoInitialize(nullptr);
  AfxEnableControlContainer();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  // Registers the grid control from its library before a window needs it. A library that fails to
  // load and a missing entry point both end in a null pointer, and the program exits with 1.
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;
  g_hall = &standin::DemoHalls()[0];
  g_stalls = standin::FindDemoArea(*g_hall, "A01");
  CMapTestWindow window;
  if (!window.Create(kMapTestTemplate)) return 1;
  window.MoveWindow(0, 0, 1400, 900);
  // The grid fills the window right of 185 and below 60, which makes it 1215 by 840.
  window.m_grid.MoveWindow(185, 60, 1400 - 185, 900 - 60);
  g_window = &window;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The window goes before CoUninitialize, while COM can still release the control; its own
  // destructor would run only after that.
  window.DestroyWindow();
  winlayer::PumpPending();
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
