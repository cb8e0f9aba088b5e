// Pages per second of the sales template over 10,000 rows, exported to PDF through the control:
// loading the template, preparing the pages from the query and writing the PDF, each time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "BstrText.h"
#include "PrentoloImpl.h"
#include "UnitMain.h"
#include "ado/Engine.h"

namespace {

const int kRows = 10000;

// Owns the converted string. A temporary lasts until the end of the full expression, so it
// outlives the call it is passed to.
class Bstr {
 public:
  explicit Bstr(const std::string& text) : value_(Wide(text)) {}
  ~Bstr() { SysFreeString(value_); }
  operator BSTR() const { return value_; }

 private:
  BSTR value_;
};

std::string MakeDatabase(const std::string& folder) {
  std::string file = folder + "/sales.db";
  // Creates the file empty, so that it exists before the session opens it.
  FILE* created = fopen(file.c_str(), "w");
  if (created) fclose(created);
  std::string connection = "Provider=SQLite;Data Source=" + file;
  auto session = ado::OpenSession(connection);
  session->Execute("create table sales(id integer primary key, title text, venue text, seats integer, price real)", {},
                   30);
  // One transaction around all inserts; otherwise SQLite would commit each row on its own, which
  // is far slower.
  session->Execute("begin", {}, 30);
  for (int id = 1; id <= kRows; ++id) {
    // Seats and price vary with the id: row 1 gets 101 seats and price 81.5.
    session->Execute("insert into sales values(?, ?, '北京人民艺术剧院', ?, ?)",
                     {ado::Value::Integer(id), ado::Value::Text("茶馆第" + std::to_string(id) + "场"),
                      ado::Value::Integer(100 + id % 900), ado::Value::Real(80.5 + id % 300)},
                     30);
  }
  session->Execute("commit", {}, 30);
  return connection;
}

// Building the database, creating the control and setting its query happen before the loop, so
// they are not timed.
void ExportTenThousandRowsToPdf(benchmark::State& state) {
  char pattern[] = "/tmp/quintara-bench-XXXXXX";
  std::string folder = mkdtemp(pattern);
  std::string connection = MakeDatabase(folder);
  IClassFactory* factory = nullptr;
  vcl::ComServer().GetClassObject(CLSID_Prentolo, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  IPrentolo* control = nullptr;
  factory->CreateInstance(nullptr, IID_IPrentolo, reinterpret_cast<void**>(&control));
  // The control holds its own reference, so the factory can go once the instance exists.
  factory->Release();
  control->AddConnectionStr(Bstr(connection));
  control->AddSqlCommand(Bstr("select id, title, venue, seats, price from sales order by id"));
  Bstr templ(PRENTOLO_TEMPLATES "/ShowSales.xml");
  Bstr out(folder + "/sales.pdf");
  size_t pages = 0;
  for (auto _ : state) {
    control->ExportPDF(templ, out);
    // Reads the pages through the shared host form, so this must come before FreeReport.
    pages += FrmMain->Report->PreparedPages().size();
  }
  // pages is a sum over all iterations; dividing gives the pages of one export.
  state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
  // kIsRate divides the total by elapsed time, which UseRealTime makes wall-clock time.
  state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
  // The size has to be read before the folder is removed below.
  state.counters["PDF bytes"] = static_cast<double>(std::filesystem::file_size(folder + "/sales.pdf"));
  control->FreeReport();
  control->Release();
  std::filesystem::remove_all(folder);
}

// The count is fixed at three exports instead of letting the library choose it.
BENCHMARK(ExportTenThousandRowsToPdf)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
