// The seat-assignment pane on the stand-in's 3,162-seat stalls: the assignment map applied from
// the server's reply (area record, caption, cell document) into the grid control, and a 1,000-seat
// selection collected from the grid's selection event after a drag over a block of the stalls.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "AssignProtocol.h"
#include "DemoHalls.h"
#include "ScrollHostDlg.h"
#include "SeatAssignDlg.h"
#include "VenueTexts.h"
#include "objbase.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Hooks.h"
#include "winlayer/Resources.h"

namespace {

constexpr int kParentTemplate = 9733;
const winlayer::DialogTemplate kParent{kParentTemplate, 0, 0, 800, 480, WS_POPUP | WS_VISIBLE, 0, "", "", 0, {}};
winlayer::ResourceRegistration g_parent(kParent);

// Set by main before the benchmarks run; they use it without a null check.
CSeatAssignDlg* g_pane = nullptr;

// The first demo hall must contain an area A01, because the lookup's result is dereferenced at
// once.
const standin::DemoArea& Stalls() { return *standin::FindDemoArea(standin::DemoHalls()[0], "A01"); }

// The stalls' assignment map as the stand-in answers it, nothing sold.
std::string StallsReply() {
  const standin::DemoArea& area = Stalls();
  return std::string(kReplyPrologue) + kMessageOpenTag + "ok" + kMessageCloseTag + standin::AreaReply(area) +
         kMapCaptionOpen + "大剧院 池座" + kMapCaptionClose + standin::CellDocument(area, [](int, int) { return false; }, true);
}

void ApplyStalls() {
  g_pane->ApplyMap(StallsReply());
  // The seat status request it sends finds no server; its answer is let go here.
  winlayer::PumpPending();
}

void BM_StallsAssignMapApplied(benchmark::State& state) {
  const std::string reply = StallsReply();
  for (auto _ : state) {
    // Only this call is timed. The messages it leaves queued are pumped with the clock stopped, so
    // they neither count towards the result nor pile up over the iterations.
    g_pane->ApplyMap(reply);
    state.PauseTiming();
    winlayer::PumpPending();
    state.ResumeTiming();
  }
  state.counters["seats"] = standin::SeatCount(Stalls());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(reply.size()));
}
BENCHMARK(BM_StallsAssignMapApplied)->Unit(benchmark::kMillisecond);

// A block of the stalls (first row, first column, last row, last column) holding 1,000 seats, or
// the nearest number below.
struct Block {
  int top = 1, left = 1, bottom = 1, right = 1;
};
// Builds a table of running seat counts, so that the seats of any rectangle come from four
// lookups, then tries the rectangles. The search is slow for a large area, but it runs before the
// timed loop.
Block ThousandSeatBlock() {
  const standin::DemoArea& area = Stalls();
  // Seats in rows 1..r and columns 1..c.
  std::vector<std::vector<int>> sum(area.rows + 1, std::vector<int>(area.columns + 1, 0));
  // Row 0 and column 0 stay zero, so blocks touching the top or left edge need no special case.
  for (int r = 1; r <= area.rows; ++r)
    for (int c = 1; c <= area.columns; ++c)
      sum[r][c] = sum[r - 1][c] + sum[r][c - 1] - sum[r - 1][c - 1] + (standin::HasSeat(area, r, c) ? 1 : 0);
  Block best;
  int bestCount = 0;
  for (int t = 1; t <= area.rows; ++t)
    for (int b = t; b <= area.rows; ++b)
      for (int l = 1; l <= area.columns; ++l)
        for (int r = l; r <= area.columns; ++r) {
          // For rows 2 to 3 and columns 2 to 4 this is sum[3][4] - sum[1][4] - sum[3][1] +
          // sum[1][1]; the last term restores the corner subtracted twice.
          int count = sum[b][r] - sum[t - 1][r] - sum[b][l - 1] + sum[t - 1][l - 1];
          // The strict comparison keeps the first of equally good blocks, and an exact 1,000 ends
          // the search.
          if (count <= 1000 && count > bestCount) {
            bestCount = count;
            best = {t, l, b, r};
            if (count == 1000) return best;
          }
        }
  return best;
}

void BM_ThousandSeatSelectionCollected(benchmark::State& state) {
  // Each benchmark can be run alone by a filter, so this one applies the map itself.
  ApplyStalls();
  const Block block = ThousandSeatBlock();
  HWND grid = winlayer::HostedControlWindow(g_pane->m_grid.m_hWnd);
  long size = 0;
  static const BYTE kOneLong[] = VTS_I4;
  // Asks the control for the cell size in pixels, which the drag points below are computed from.
  g_pane->m_grid.InvokeHelper(85, DISPATCH_METHOD, VT_I4, &size, kOneLong, 1);
  std::string head = kBannerHead;
  // The cells start below the banner: its y, plus its text size, plus 8. With y="20" and size="16"
  // that gives 44. The 4 and 6 skip the searched text itself, and atol stops at the closing quote.
  const long top = std::atol(head.c_str() + head.find(" y=\"") + 4) + std::atol(head.c_str() + head.find("size=\"") + 6) + 8;
  // Rows and columns count from 1. With a cell size of 20, column 3 gives x = 2 * 20 + 10 = 50.
  auto centre = [&](int row, int column) {
    return MAKELPARAM((column - 1) * size + size / 2, top + (row - 1) * size + size / 2);
  };
  const LPARAM from = centre(block.top, block.left);
  const LPARAM to = centre(block.bottom, block.right);
  for (auto _ : state) {
    ::SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, from);
    ::SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, to);
    ::SendMessageA(grid, WM_LBUTTONUP, 0, to);
  }
  state.counters["seats"] = static_cast<double>(g_pane->m_selection.size());
  // The block may hold slightly fewer than 1,000 seats, hence the margin. A smaller selection
  // means the drag missed, and its timing would be meaningless.
  if (g_pane->m_selection.size() < 990) state.SkipWithError("the drag did not select the block");
}
BENCHMARK(BM_ThousandSeatSelectionCollected)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("assign-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  // The process id in the path keeps simultaneous runs apart.
  setenv("WINLAYER_HOME", home.c_str(), 1);
  CoInitialize(nullptr);
  AfxEnableControlContainer();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  if (!registerServer || registerServer() != S_OK) return 1;
  // Answers message boxes with OK, so none waits for a user during the run.
  winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall&) { return IDOK; });
  CDialog parent(kParentTemplate);
  if (!parent.Create(kParentTemplate)) return 1;
  parent.MoveWindow(0, 0, 1400, 900);
  auto* pane = new CSeatAssignDlg;
  auto* host = new CScrollHostDlg;
  if (!CScrollHostDlg::Attach(&parent, pane, host)) return 1;
  host->MoveWindow(0, 0, 1400, 900);
  host->ShowWindow(SW_SHOW);
  pane->FitToParent();
  pane->m_record.field[0] = "R1001-01";
  pane->m_record.field[1] = "SES-1001";
  g_pane = pane;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  host->DestroyWindow();
  delete host;
  parent.DestroyWindow();
  // Pending messages are handled while COM is still initialised.
  winlayer::PumpPending();
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
