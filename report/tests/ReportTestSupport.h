// Fixtures shared by the report control's tests: a temporary folder that is also the layer's
// data folder (so the registry is the test's own), with an SQLite file of shows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "oleauto.h"

namespace report_test {

class TempWorld : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Provider=SQLite;Data Source=<the shows file>
  std::string SqliteConnectionString() const;
  std::string folder_;
  std::string database_;

 private:
  std::string savedHome_;
  bool hadHome_ = false;
};

BSTR Text(const std::string& text);
std::string Narrow(BSTR text);

}  // namespace report_test
