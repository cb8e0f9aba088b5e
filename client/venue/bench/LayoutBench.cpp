// Time the seat-layout editor takes to take in the 3,162-seat stalls layout of the stand-in
// server (header, document cut, grid set-up, banner, cell document, legend, captions, edit mode)
// and to collect a selection of 500 cells, on the real grid control.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "HttpTask.h"
#include "LayoutProtocol.h"
#include "LayoutService.h"
#include "QuintaraApp.h"
#include "SeatLayoutDlg.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "objbase.h"
#include "winlayer/ControlHost.h"
#include "winlayer/Hooks.h"

namespace {

// Fetches one layout reply before any timing starts, stops the server that gave it, and then runs
// both benchmarks on one editor window. main fills g_reply and g_editor before the benchmarks run,
// so the timed loops work on a reply already in memory. The selection benchmark loads the reply
// itself, so it can also run alone.
CSeatLayoutDlg* g_editor = nullptr;
std::string g_reply;

// Calls Run directly and reads the response straight after it, so the exchange is over when this
// returns. setCookie may be null when the caller has no use for the cookie.
std::string Exchange(const std::string& url, const std::string& cookie, const std::string& body, std::string* setCookie) {
  CHttpTask task;
  task.SetRequest(url, cookie, body, nullptr);
  task.PrepareRun();
  task.Run();
  if (setCookie) *setCookie = task.m_request.m_cookie;
  return task.m_request.m_response;
}

void BM_LoadStallsLayoutIntoTheEditor(benchmark::State& state) {
  for (auto _ : state) g_editor->ApplyLayoutReply(g_reply);
  // std::stod throws if the header field does not begin with a number, so a header left empty ends
  // the run here.
  state.counters["seats"] = std::stod(g_editor->m_header.field[9]);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(g_reply.size()));
}
BENCHMARK(BM_LoadStallsLayoutIntoTheEditor)->Unit(benchmark::kMillisecond);

// 20 rows by 25 columns of seats and aisle, selected with the mouse, collected again each time.
void BM_Collect500CellSelection(benchmark::State& state) {
  g_editor->ApplyLayoutReply(g_reply);
  // Mouse messages have to reach the control's own window, not the window that hosts it.
  HWND grid = winlayer::HostedControlWindow(g_editor->m_grid.GetSafeHwnd());
  const BYTE one[] = VTS_I4;
  long size = 0;
  g_editor->m_grid.InvokeHelper(84, DISPATCH_METHOD, VT_I4, &size, one, 1);
  auto at = [size](int row, int column) {
    // Cells count from 1 and rows begin 36 pixels down. With a size of 16, at(10, 20) is x = 19 *
    // 16 + 8 = 312 and y = 36 + 9 * 16 + 8 = 188, the middle of the cell.
    return MAKELPARAM((column - 1) * size + size / 2, 36 + (row - 1) * size + size / 2);
  };
  // SendMessageA returns after the window has handled the message, so the selection stands before
  // the timed loop begins.
  SendMessageA(grid, WM_LBUTTONDOWN, MK_LBUTTON, at(10, 20));
  SendMessageA(grid, WM_MOUSEMOVE, MK_LBUTTON, at(29, 44));
  SendMessageA(grid, WM_LBUTTONUP, 0, at(29, 44));
  for (auto _ : state) g_editor->CollectSelection();
  state.counters["cells"] = static_cast<double>(g_editor->m_selection.size());
}
BENCHMARK(BM_Collect500CellSelection)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("layout-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "server");
  setenv("WINLAYER_HOME", home.c_str(), 1);
  std::filesystem::copy_file(STANDIN_DEMO_DATA, home / "server" / kDemoDataFileName);
  standin::StandInServer server;
  standin::AddLayoutService(server);
  if (!server.Start((home / "server").string(), 0)) return 1;
  std::string cookie;
  Exchange(server.BaseUrl(), "", std::string(kUserField) + "lihua" + kPasswordField + "lh-2024-demo" + kTypedBodySuffix + kMacField + "00",
           &cookie);
  // The login's cookie goes back with this request, so the order of the two exchanges matters.
  g_reply = Exchange(server.BaseUrl() + kLayoutLoadPath, kSessionCookiePrefix + cookie,
                     std::string(kKeyVenue) + "A01" + kKeyLayoutCode + "L-A01", nullptr);
  server.Stop();
  if (g_reply.find(kMapDocClose) == std::string::npos) return 1;

  CoInitialize(nullptr);
  AfxEnableControlContainer();
  HMODULE library = LoadLibraryA(LATTICOR_DLL);
  auto registerServer =
      library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
              : nullptr;
  // The control's class must be registered before the editor is created, because the editor hosts
  // that control.
  if (!registerServer || registerServer() != S_OK) return 1;
  CWnd parent;
  LPCTSTR className = AfxRegisterWndClass(0, nullptr, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1));
  if (!parent.CreateEx(0, className, "bench", WS_POPUP | WS_VISIBLE, 0, 0, 1500, 1000, nullptr, nullptr)) return 1;
  auto* editor = new CSeatLayoutDlg;
  if (!editor->Create(nullptr, &parent)) return 1;
  editor->MoveWindow(0, 0, 1500, 1000);
  g_editor = editor;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Windows go before CoUninitialize, since the hosted control is a COM object, and the temporary
  // folder goes last.
  editor->DestroyWindow();
  delete editor;
  parent.DestroyWindow();
  winlayer::PumpPending();
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
