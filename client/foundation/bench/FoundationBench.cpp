// Throughput of the request engine against the loopback server, and of InflateBody.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <random>
#include <string>
#include <vector>

#include "HttpTransport.h"
#include "LoopbackServer.h"
#include "RequestClient.h"
#include "support/ReplyWindow.h"

namespace {

// Each round trip: Request on this thread, the exchange on the worker, the posted reply handled
// here. The worker looks at an empty queue every 10 ms, which bounds the rate.
void BM_RequestsThroughOneClient(benchmark::State& state) {
  loopback::LoopbackServer server;
  if (!server.Start()) {
    state.SkipWithError("loopback server did not start");
    return;
  }
  loopback::CannedReply reply;
  reply.body = "<reply><result>SUCCESS</result></reply>";
  server.SetReply("/ping", reply);
  ReplyWindow window;
  CRequestClient client;
  client.Start();
  size_t answered = 0;
  for (auto _ : state) {
    client.Request(server.Url("/ping"), "", "a=1", window.Handle(), "ping");
    if (!window.WaitForReplies(++answered)) {
      state.SkipWithError("no reply");
      break;
    }
  }
  client.Stop();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_RequestsThroughOneClient)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InflateBody(benchmark::State& state) {
  // Random hexadecimal text compresses to about half: about 1 MB of gzip body.
  std::mt19937 random(7);
  std::string text;
  const char digits[] = "0123456789abcdef";
  while (text.size() < 1900000) text += digits[random() % 16];
  std::string gz = loopback::GzipCompress(text);
  std::vector<unsigned char> in(gz.begin(), gz.end());
  std::vector<unsigned char> out(kMaxInflatedBody);
  for (auto _ : state) {
    unsigned long length = kMaxInflatedBody;
    int result = InflateBody(in.data(), static_cast<unsigned long>(in.size()), out.data(), &length);
    if (result != 0 || length != text.size()) {
      state.SkipWithError("inflation failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(in.size()));
  state.counters["gzip_bytes"] = static_cast<double>(in.size());
  state.counters["inflated_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_InflateBody)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  curl_global_init(CURL_GLOBAL_ALL);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
