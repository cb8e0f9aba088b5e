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

// A shell command's standard output (its errors too when asked), and its exit code.
std::string CommandOutput(const std::string& commandLine, int* exitCode = nullptr, bool withErrors = false);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// The text with every blank (spaces, line and page breaks) taken out.
std::string WithoutBlanks(const std::string& text);

}  // namespace report_test
