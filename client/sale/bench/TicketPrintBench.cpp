// Tickets a second through grid-template printing: a 100-ticket order's print data as the
// stand-in server answers it, printed by the print dialog's PrintByGrid on the real grid control
// and code control (every ticket: the template loaded, its items written, the picture and the
// code inserted, the page drawn and written as a picture).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "DebugLog.h"
#include "FormEncode.h"
#include "HttpTask.h"
#include "PrintProtocol.h"
#include "PrintService.h"
#include "SaleService.h"
#include "ServerProtocol.h"
#include "StandInServer.h"
#include "StandInTexts.h"
#include "TicketPrintDlg.h"
#include "objbase.h"
#include "winlayer/Hooks.h"

namespace {

constexpr int kTickets = 100;
CTicketPrintDlg* g_dialog = nullptr;

void BM_PrintByGridHundredTickets(benchmark::State& state) {
  for (auto _ : state) g_dialog->PrintByGrid();
  size_t printed = 0;
  for (bool p : g_dialog->Printed()) printed += p;
  state.counters["printed"] = static_cast<double>(printed);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kTickets);
}
BENCHMARK(BM_PrintByGridHundredTickets)->Unit(benchmark::kMillisecond);

bool Sql(sqlite3* db, const std::string& statement) {
  return sqlite3_exec(db, statement.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// The print data of an order of kTickets tickets, as the server answers the print dialog.
std::string PrintData(const std::string& folder) {
  std::ofstream(folder + "/" + kDemoDataFileName) << "[office 01]\nname=x\n[function 10]\nname=f\nurl=\n"
                                                  << "[operator demo]\npassword=demo-pass\nname=D\nid=1\noffice=01\n"
                                                  << "functions=10\n";
  standin::StandInServer server;
  standin::AddSaleService(server);
  standin::AddPrintService(server);
  if (!server.Start(folder, 0)) return {};
  sqlite3* db = server.Database().Handle();
  Sql(db, "CREATE TABLE IF NOT EXISTS checkout_orders(id TEXT PRIMARY KEY, operator TEXT, session TEXT, area TEXT,"
          " kind TEXT, type TEXT, percent TEXT, amount TEXT, option TEXT, expiry TEXT, buyer TEXT, buyers TEXT, made INTEGER)");
  Sql(db, "CREATE TABLE IF NOT EXISTS checkout_tickets(key TEXT PRIMARY KEY, order_id TEXT, seq INTEGER, session TEXT,"
          " area TEXT, seat TEXT, price_area TEXT, row INTEGER, col INTEGER, type TEXT, price TEXT, bundle TEXT,"
          " hold TEXT, state TEXT, expires INTEGER)");
  Sql(db, "INSERT INTO checkout_orders VALUES('D000100', 'demo', 'SES-1001', 'A01', 'print', 'T1', '100', '1', '', '', '',"
          " '', 0)");
  std::string keys;
  for (int i = 1; i <= kTickets; ++i) {
    std::string key = "D000100-" + std::to_string(i);
    Sql(db, "INSERT INTO checkout_tickets VALUES('" + key + "', 'D000100', " + std::to_string(i) +
                ", 'SES-1001', 'A01', 's', 'P3', 1, 1, 'T1', '480', '0', 'H', 'sold', 0)");
    keys += FormEncode(key) + kPieceSep;
    g_dialog->m_orderKeys.push_back(key);
  }
  CHttpTask login;
  login.SetRequest(server.BaseUrl(), "",
                   std::string(kUserField) + "demo" + kPasswordField + "demo-pass" + kTypedBodySuffix + kMacField + "00",
                   nullptr);
  login.PrepareRun();
  login.Run();
  CHttpTask print;
  print.SetRequest(server.BaseUrl() + kPrintPathGrid, kSessionCookiePrefix + login.m_request.m_cookie,
                   kKeyVenue + std::string("A01") + kKeySessionRef + "SES-1001" + kKeyOrderKeys + keys, nullptr);
  print.PrepareRun();
  print.Run();
  server.Stop();
  return print.m_request.m_response;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path home = std::filesystem::temp_directory_path() / ("print-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "server");
  setenv("WINLAYER_HOME", home.c_str(), 1);
  CoInitialize(nullptr);
  AfxEnableControlContainer();
  for (const char* file : {LATTICOR_DLL, CODEXEL_FILE, DEVICOR_FILE, TARGETOR_FILE}) {
    HMODULE library = LoadLibraryA(file);
    auto registerServer = library ? reinterpret_cast<HRESULT(STDMETHODCALLTYPE*)()>(
                                        reinterpret_cast<void*>(GetProcAddress(library, "DllRegisterServer")))
                                  : nullptr;
    if (!registerServer || registerServer() != S_OK) return 1;
  }
  winlayer::SetMessageBoxHook([](const winlayer::MessageBoxCall&) { return IDOK; });
  // As the program runs: only level-7 lines of the debug log are written.
  LogSetLevel(7);
  // No owner: the dialog posts nothing and waits for no request; its template comes from the reply.
  auto* dialog = new CTicketPrintDlg(nullptr);
  g_dialog = dialog;
  for (int i = 0; i < kTickets; ++i) {
    CTicketPrintInfo t;
    const std::string fields[15] = {"天鹅湖", "大剧院", "SES-1001", "池座", "池座30排", std::to_string(i + 1) + "号",
                                    "1F", std::to_string(i + 1), "480", "乙等说明", "乙等", "", "", "", "H"};
    for (int f = 0; f < 15; ++f) t.field[f] = fields[f];
    dialog->m_tickets.push_back(t);
  }
  std::string reply = PrintData((home / "server").string());
  if (!dialog->m_jobReply.Parse(reply)) return 1;
  dialog->m_template = dialog->m_jobReply.templateDocument;
  dialog->m_areaText = "东区";
  if (!dialog->Create(kTicketPrintTemplate, nullptr)) return 1;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  dialog->DestroyWindow();
  delete dialog;
  winlayer::PumpPending();
  CoUninitialize();
  std::filesystem::remove_all(home);
  return 0;
}
