// The client's parsers create their documents through COM, which the program initialises at
// start-up; the tests do the same once. Apart from the HTTP test code, whose system headers
// clash with the COM error names.
#include <gtest/gtest.h>

#include "objbase.h"

namespace {
class ComEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { CoInitialize(nullptr); }
  void TearDown() override { CoUninitialize(); }
};
const auto* const kCom = ::testing::AddGlobalTestEnvironment(new ComEnvironment);
}  // namespace
