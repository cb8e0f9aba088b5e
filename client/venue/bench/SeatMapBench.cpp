// Time the session seat map takes to take in the stalls' 3,162-seat map reply of the stand-in
// server (cells cut, grid set up, cell document, titles, legend, category box), to mark 200 seats
// in one mouse selection and give them a category, and to export the 3,162 rows of the seat list
// to its workbook through the ODBC spreadsheet driver, on the real grid control.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "HttpTask.h"
#include "MapProtocol.h"
#include "MapService.h"
#include "PathMap.h"
#include "QuintaraApp.h"
#include "SaleService.h"
#include "ServerProtocol.h"
#include "SessionSeatMapDlg.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "VenueTexts.h"
#include "objbase.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Hooks.h"

namespace {

// Logs in once, fetches the map reply and the seat list reply with the same cookie, stops the
// server, and runs three benchmarks on one seat map window. The replies, the workbook path and the
// window are globals that main sets before the benchmarks start. The window keeps its state from
// one benchmark to the next, so the marking benchmark loads the map again and the export benchmark
// parses its own reply.
CSessionSeatMapDlg* g_map = nullptr;
std::string g_mapReply;
std::string g_exportReply;
std::string g_workbook;

std::string Exchange(const std::string& url, const std::string& cookie, const std::string& body, std::string* setCookie) {
  CHttpTask task;
  task.SetRequest(url, cookie, body, nullptr);
  task.PrepareRun();
  task.Run();
  if (setCookie) *setCookie = task.m_request.m_cookie;
  return task.m_request.m_response;
}

void BM_LoadStallsSessionMap(benchmark::State& state) {
  for (auto _ : state) g_map->ApplyMap(g_mapReply);
  // Read after the loop from the window's parsed reply, so the counter shows what the last load
  // left there and not what the server was asked for.
  state.counters["legend"] = static_cast<double>(g_map->m_reply.legendList.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_mapReply.size()));
}
BENCHMARK(BM_LoadStallsSessionMap)->Unit(benchmark::kMillisecond);

// 10 rows by 20 seats (rows 10 to 19, columns 20 to 39 less the aisle at 38 and one more) marked
// with one drag, then given a category as its reply would; the marks go again each time.
void BM_Mark200SeatsAndApplyACategory(benchmark::State& state) {
  // Loaded outside the timed loop, so the figure covers marking, category and clearing but not the
  // map itself.
  g_map->ApplyMap(g_mapReply);
  HWND grid = winlayer::HostedControlWindow(g_map->m_grid.GetSafeHwnd());
  const BYTE one[] = VTS_I4;
  long size = 0;
  g_map->m_grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &size, one, 1);
  // Gives the middle of a cell counted from 1. Unlike the layout editor's benchmark it adds no
  // offset to y, so row 1 starts at the top edge of the control.
  auto at = [size](int row, int column) { return MAKELPARAM((column - 1) * size + size / 2, (row - 1) * size + size / 2); };
  size_t marked = 0;
  for (auto _ : state) {
    SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 20));
    // Columns 20 to 40 are 21, less the aisle at 38 leaves 20, and 10 rows of them make the 200
    // seats.
    SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, at(19, 40));
    SendMessageA(grid, WM_LBUTTONUP, 0, at(19, 40));
    // Counted before ClearMarks at the end of the round, otherwise the counter would not show the
    // seats of the drag.
    marked = g_map->m_marked.size();
    // ApplyCategory is handed just the colour, so the code, the key and the cells are put in the
    // window by hand, as if a request for them had gone out.
    g_map->m_sentCode = "C480";
    g_map->m_sentKey = "乙等";
    // Without this the list would grow by the marked seats in each round and later rounds would do
    // more work.
    g_map->m_sentCells.clear();
    for (const CSeatInfo& seat : g_map->m_marked) g_map->m_sentCells.emplace_back(seat.row, seat.column);
    g_map->ApplyCategory("#3080E0");
    // A round has to start with no marks, or the next drag would meet seats that are already
    // marked and the rounds would differ.
    g_map->ClearMarks();
  }
  state.counters["seats"] = static_cast<double>(marked);
}
BENCHMARK(BM_Mark200SeatsAndApplyACategory)->Unit(benchmark::kMillisecond);

void BM_Export3162RowsToTheWorkbook(benchmark::State& state) {
  g_map->m_reply.ParseTableD(g_exportReply);
  for (auto _ : state) g_map->ExportToExcel(g_exportReply, g_workbook, ExportSheet);
  state.counters["rows"] = static_cast<double>(g_map->m_reply.exportList.size());
  // The workbook path is in Windows form, so MapPath turns it into one the host's file system
  // knows. file_size throws if no workbook was written.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(winlayer::MapPath(g_workbook)));
}
BENCHMARK(BM_Export3162RowsToTheWorkbook)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("seatmap-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "server");
  setenv("WINLAYER_HOME", home.c_str(), 1);
  std::filesystem::copy_file(STANDIN_DEMO_DATA, home / "server" / kDemoDataFileName);
  standin::StandInServer server;
  standin::AddSaleService(server);
  standin::AddMapService(server);
  if (!server.Start((home / "server").string(), 0)) return 1;
  std::string cookie;
  Exchange(server.BaseUrl(), "", std::string(kUserField) + "lihua" + kPasswordField + "lh-2024-demo" + kTypedBodySuffix + kMacField + "00",
           &cookie);
  g_mapReply = Exchange(server.BaseUrl() + kSeatMapLoadPath, kSessionCookiePrefix + cookie,
                        std::string(kKeySession) + "SES-1001" + kKeyArea + "A01" + kKeyAreaKind + kFlagOn + kKeyLayout, nullptr);
  g_exportReply = Exchange(server.BaseUrl() + kExportListPath, kSessionCookiePrefix + cookie,
                           std::string(kKeySessionRef) + "SES-1001" + kKeyArea + "A01", nullptr);
  server.Stop();
  // Both replies are checked for their marks here, so the benchmarks do not time an error text.
  if (g_mapReply.find(kMapDocClose) == std::string::npos || g_exportReply.find("<export>") == std::string::npos) return 1;
  // Together with the loop below this turns a host path such as /tmp/x/SeatList.xlsx into
  // Z:\tmp\x\SeatList.xlsx.
  g_workbook = "Z:" + (home / "SeatList.xlsx").string();
  for (char& c : g_workbook) c = c == '/' ? '\\' : c;

  CoInitialize(nullptr);
  AfxEnableControlContainer();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;
  // The export's closing message is answered at once.
  winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall&) { return IDOK; });
  CWnd parent;
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!parent.CreateEx(0, className, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1400, 860, nullptr, nullptr)) return 1;
  auto* map = new CSessionSeatMapDlg;
  if (!map->Create(nullptr, &parent)) return 1;
  map->MoveWindow(0, 0, 1400, 860);
  // The window gets its session and area by hand; the codes must match those sent in the requests
  // above, SES-1001 and A01.
  map->m_session.field[0] = "SES-1001";
  map->m_session.field[9] = kFlagOn;
  map->m_area.field[1] = "A01";
  g_map = map;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  map->DestroyWindow();
  delete map;
  parent.DestroyWindow();
  winlayer::PumpPending();
  // Removed after the windows are gone and the pending messages handled, so a message box raised
  // on the way down is still answered.
  winlayer::SetMessageBoxHook(nullptr);
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
