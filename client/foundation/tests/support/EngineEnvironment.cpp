// Process set-up of the engine tests: libcurl's global start, as the program does at start-up,
// and short time limits so that failing exchanges end quickly.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include "HttpTransport.h"
#include "RequestClient.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    curl_global_init(CURL_GLOBAL_ALL);
    RegisterRequestDoneDropper();
    HttpSettings settings;
    settings.connectTimeoutMs = 2000;
    settings.requestTimeoutMs = 4000;
    settings.downloadTimeoutMs = 4000;
    settings.stallTimeoutMs = 2000;
    settings.pollIntervalMs = 50;
    SetHttpSettings(settings);
  }
  void TearDown() override { curl_global_cleanup(); }
};

::testing::Environment* const g_environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
