/*
 * Gives each test a throwaway folder holding a small SQLite database and the layer's data folder.
 * SetUp points WINLAYER_HOME there before opening its session, and TearDown restores the variable
 * before deleting the folder. The free functions convert between UTF-8 and BSTR, run shell
 * commands, and read and write files as raw bytes.
 */
#include "ReportTestSupport.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "WinNls.h"
#include "ado/Engine.h"

namespace report_test {

void TempWorld::SetUp() {
  char pattern[] = "/tmp/quintara-report-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  folder_ = pattern;
  database_ = folder_ + "/shows.db";
  // Unset and empty are different states, so hadHome_ records which one TearDown must bring back.
  if (const char* home = std::getenv("WINLAYER_HOME")) {
    hadHome_ = true;
    savedHome_ = home;
  }
  setenv("WINLAYER_HOME", (folder_ + "/winlayer").c_str(), 1);
  // An empty file is a valid empty SQLite database, ready for the table below.
  FILE* file = fopen(database_.c_str(), "w");
  ASSERT_NE(file, nullptr);
  fclose(file);
  auto session = ado::OpenSession(SqliteConnectionString());
  session->Execute("create table shows(id integer, title text, seats integer);"
                   "insert into shows values(1, '茶馆', 300);"
                   "insert into shows values(2, '雷雨', 120);",
                   {}, 30);
}

void TempWorld::TearDown() {
  if (hadHome_) setenv("WINLAYER_HOME", savedHome_.c_str(), 1);
  else unsetenv("WINLAYER_HOME");
  // The error_code overload keeps a failed cleanup from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

std::string TempWorld::SqliteConnectionString() const { return "Provider=SQLite;Data Source=" + database_; }

// The caller owns the result and frees it with SysFreeString.
BSTR Text(const std::string& text) {
  std::u16string wide = winlayer::Utf8ToUtf16(text);
  return SysAllocStringLen(wide.c_str(), static_cast<UINT>(wide.size()));
}

std::string Narrow(BSTR text) { return text ? winlayer::Utf16ToUtf8(text, SysStringLen(text)) : ""; }

std::string CommandOutput(const std::string& commandLine, int* exitCode, bool withErrors) {
  std::string output;
  FILE* pipe = popen((commandLine + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
  // On this path exitCode is left as the caller set it.
  if (!pipe) return output;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  int status = pclose(pipe);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

// A missing file reads as an empty string.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string WithoutBlanks(const std::string& text) {
  std::string kept;
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != '\f') kept += c;
  }
  return kept;
}

}  // namespace report_test
