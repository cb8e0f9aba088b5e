// quintara-server: the stand-in ticketing server.
//   quintara-server [--port N] [--data FOLDER] [--host ADDRESS] [--update FOLDER] [--codepage GBK|UTF-8]
// Port 0 picks a free port; the line "listening on <base URL>" tells which. The update
// manifest and files are served from FOLDER (default: <data folder>/update), as stored. Texts go
// out in the code page (GBK unless told otherwise). Each request answered is logged on the
// standard output: method, path, status and its form values.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "CheckoutService.h"
#include "BuyerService.h"
#include "SaleService.h"
#include "ServerPages.h"
#include "LayoutService.h"
#include "PrintService.h"
#include "AssignService.h"
#include "MapService.h"
#include "StandInServer.h"
#include "UpdateService.h"
#include "VenueService.h"

namespace {
void Usage() {
  std::fprintf(stderr,
               "usage: quintara-server [--port N] [--data FOLDER] [--host ADDRESS] [--update FOLDER] "
               "[--codepage GBK|UTF-8]\n");
}
}  // namespace

int main(int argc, char** argv) {
  int port = 18080;
  std::string data = ".";
  std::string host = "127.0.0.1";
  std::string update;
  standin::CodePage codePage = standin::CodePage::kGbk;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (i + 1 >= argc) {
      Usage();
      return 2;
    }
    if (arg == "--port") {
      char* end = nullptr;
      long value = std::strtol(argv[++i], &end, 10);
      if (!end || *end || value < 0 || value > 65535) {
        Usage();
        return 2;
      }
      port = static_cast<int>(value);
    } else if (arg == "--data") {
      data = argv[++i];
    } else if (arg == "--host") {
      host = argv[++i];
    } else if (arg == "--update") {
      update = argv[++i];
    } else if (arg == "--codepage") {
      if (!standin::CodePageFromName(argv[++i], &codePage)) {
        Usage();
        return 2;
      }
    } else {
      Usage();
      return 2;
    }
  }
  // The signals are taken by sigwait below, not by a handler, so Stop runs on a normal thread.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  standin::StandInServer server;
  server.SetCodePage(codePage);
  // Every request answered, one line each after the "listening on" line.
  server.SetRequestLog([](const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
  });
  standin::AddUpdateService(server, update.empty() ? data + "/update" : update);
  standin::AddVenueService(server);
  standin::AddSaleService(server);
  standin::AddCheckoutService(server);
  standin::AddLayoutService(server);
  standin::AddPrintService(server);
  standin::AddBuyerService(server);
  standin::AddMapService(server);
  standin::AddAssignService(server);
  auto keepAlive = standin::AddServerPages(server);
  if (!server.Start(data, port, host)) {
    std::fprintf(stderr, "quintara-server: %s\n", server.Error().c_str());
    return 1;
  }
  std::printf("listening on %s\n", server.BaseUrl().c_str());
  std::fflush(stdout);
  int signal = 0;
  sigwait(&stopSignals, &signal);
  server.Stop();
  return 0;
}
