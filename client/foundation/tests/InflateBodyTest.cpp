/*
 * Checks InflateBody against a table of compressed, cut, damaged and empty bodies. Cases builds
 * its inputs at run time from one XML text, and the parameterised test runs each through the call
 * and compares result, length and bytes. Missing buffers have a test of their own.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "HttpTransport.h"
#include "LoopbackServer.h"

namespace {

std::string ZlibCompress(const std::string& data) {
  // compress reads length as the room available and overwrites it with the bytes produced, so the
  // worst-case buffer must be cut back afterwards.
  uLongf length = compressBound(static_cast<uLong>(data.size()));
  std::string out(length, '\0');
  compress(reinterpret_cast<Bytef*>(&out[0]), &length, reinterpret_cast<const Bytef*>(data.data()),
           static_cast<uLong>(data.size()));
  out.resize(length);
  return out;
}

struct InflateCase {
  const char* name;
  std::string input;
  unsigned long capacity;
  int expectedResult;
  std::string expectedOutput;  // compared when the result is 0
  bool prefixOnly = false;     // the output is some prefix of expectedOutput
};

std::vector<InflateCase> Cases() {
  const std::string text = "<seats><seat id=\"1\"/><seat id=\"2\"/></seats>";
  const std::string gz = loopback::GzipCompress(text);
  return {
      {"gzip body", gz, 1024, 0, text},
      {"zlib body", ZlibCompress(text), 1024, 0, text},
      {"output stops at the capacity", gz, 10, 0, text.substr(0, 10)},
      {"truncated body gives what it holds", gz.substr(0, gz.size() / 2), 1024, 0, text, true},
      {"trailing bytes after the stream", gz + "garbage", 1024, 0, text},
      {"empty body", "", 1024, 0, ""},
      {"not compressed at all", "<plain>text</plain>", 1024, -1, ""},
      // A good gzip header, then a deflate block of the reserved type.
      {"corrupt after a good start", gz.substr(0, 10) + "\x07" + gz.substr(11), 1024, -1, ""},
  };
}

class InflateBodyCase : public ::testing::TestWithParam<InflateCase> {};

TEST_P(InflateBodyCase, GivesExpectedResult) {
  const InflateCase& c = GetParam();
  // Exactly sized heap copies, so a read or write past either end is caught.
  std::vector<unsigned char> in(c.input.begin(), c.input.end());
  std::vector<unsigned char> out(c.capacity);
  // Goes in as the capacity and comes back as the number of bytes written.
  unsigned long length = c.capacity;
  int result = InflateBody(in.empty() ? nullptr : in.data(), static_cast<unsigned long>(in.size()), out.data(), &length);
  ASSERT_EQ(result, c.expectedResult);
  if (result != 0) {
    // A failed call must leave the length as it was passed in.
    EXPECT_EQ(length, c.capacity);
    return;
  }
  std::string got(out.begin(), out.begin() + static_cast<long>(length));
  if (c.prefixOnly) {
    // Strictly shorter, since half a stream must not yield the whole text.
    EXPECT_LT(got.size(), c.expectedOutput.size());
    EXPECT_EQ(got, c.expectedOutput.substr(0, got.size()));
    return;
  }
  EXPECT_EQ(got, c.expectedOutput);
}

INSTANTIATE_TEST_SUITE_P(Bodies, InflateBodyCase, ::testing::ValuesIn(Cases()), [](const auto& info) {
  std::string name;
  // gtest accepts only letters, digits and underscores here, so "gzip body" becomes gzip_body.
  for (const char* p = info.param.name; *p; ++p) name += isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
  return name;
});

TEST(InflateBody, RefusesMissingBuffers) {
  unsigned char out[8];
  unsigned long length = sizeof out;
  // A null input fails when its size is 5, while the empty body case passes null with size 0 and
  // succeeds.
  EXPECT_EQ(InflateBody(nullptr, 5, out, &length), -1);
  EXPECT_EQ(InflateBody(nullptr, 0, nullptr, &length), -1);
  EXPECT_EQ(InflateBody(nullptr, 0, out, nullptr), -1);
}

}  // namespace
