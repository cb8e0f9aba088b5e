// The host program loads the real library in a process of its own and calls WriteTrack, with
// its stand-in operator, against the simulated writer.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "CardWriterSimulator.h"
#include "CardWriterTexts.h"

namespace {

struct HostRun {
  // The host's own exit code, or -1 when popen failed or the process did not exit normally.
  int exitCode;
  std::string output;
};

// The command goes through the shell, where single quotes keep device and data as one word each,
// so neither may hold a single quote itself. Error output is merged into the captured text.
HostRun RunHost(const std::string& device, const std::string& data) {
  // Headless, whatever display the test run has.
  const std::string command = "env -u DISPLAY WINLAYER_COM1='" + device + "' '" MAGVANE_HOST
                              "' --library '" MAGVANE_LIBRARY "' --auto '" + data + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, ""};
  std::string output;
  char buffer[256];
  while (size_t got = fread(buffer, 1, sizeof(buffer), pipe)) output.append(buffer, got);
  const int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

using ::testing::HasSubstr;

TEST(MagvaneHost, WritesAndVerifiesACard) {
  CardWriterSimulator writer;
  ASSERT_TRUE(writer.ok());
  // With no answers queued, the writer accepts the write and returns the card for the read-back,
  // so both statuses must show.
  const HostRun run = RunHost(writer.devicePath(), "620121198805170034");
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_THAT(run.output, HasSubstr(kStatusWritten));
  EXPECT_THAT(run.output, HasSubstr(kStatusVerified));
  EXPECT_THAT(run.output, HasSubstr("WriteTrack: TRUE"));
  // The card holds 20 digits made from the 18 passed in, not the input itself.
  EXPECT_EQ(writer.CardTrackA(), "78758990642631545760");
}

TEST(MagvaneHost, ReportsFalseWhenTheWriterRefuses) {
  CardWriterSimulator writer;
  ASSERT_TRUE(writer.ok());
  writer.QueueWriteAnswer(CardWriterSimulator::Answer::Refuse);
  const HostRun run = RunHost(writer.devicePath(), "620121198805170034");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  EXPECT_THAT(run.output, HasSubstr(kStatusNotWritten));
  EXPECT_THAT(run.output, HasSubstr("WriteTrack: FALSE"));
}

TEST(MagvaneHost, ReportsFalseForDataTooShortWithoutAWord) {
  CardWriterSimulator writer;
  ASSERT_TRUE(writer.ok());
  const HostRun run = RunHost(writer.devicePath(), "12345");
  EXPECT_EQ(run.exitCode, 1) << run.output;
  // Stray bytes would count too, as one-byte frames, so zero rules out more than whole commands.
  EXPECT_EQ(writer.CommandCount(), 0u);
}

}  // namespace
