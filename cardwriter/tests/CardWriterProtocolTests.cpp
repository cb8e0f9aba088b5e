/*
 * Checks the byte layouts of the card writer's commands and replies through plain function calls,
 * with no port or thread. The command tests compare whole frames or single offsets with literal
 * bytes. The reply tests run the length, ending, acceptance and image checks on short literals and
 * on images built by CardImage. Concat and Text join markers and text into those bytes.
 */
#include <gtest/gtest.h>

#include "CardWriterProtocol.h"

using namespace CardWriterProtocol;

namespace {

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(WriteTracksCommand, FramesBothBlocksByteForByte) {
  const std::string a = "12345678901234567890";
  const std::string b = "abcdefghijklmnopqrstuvwxyz012345";
  // 4 marker bytes, 20 of block A, 3 markers, 32 of block B and 2 markers make 61 bytes, so A
  // starts at offset 4 and B at 27.
  const Bytes expected =
      Concat({{0x1B, 0x76, 0x1B, 0x73}, Text(a), {0x3F, 0x1B, 0x74}, Text(b), {0x3F, 0x1C}});
  EXPECT_EQ(WriteTracksCommand(a, b), expected);
  EXPECT_EQ(expected.size(), kWriteTracksCommandLength);
}

TEST(WriteTracksCommand, KeepsEveryMarkerInItsPlaceWhateverTheBlockLengths) {
  // A short block is filled with NUL and a long one is cut: "123" takes offsets 4 to 6 and leaves
  // 0 at 7, while only 32 of the 40 sevens fit, the last at 58.
  const Bytes frame = WriteTracksCommand("123", std::string(40, '7'));
  ASSERT_EQ(frame.size(), kWriteTracksCommandLength);
  EXPECT_EQ(frame[4], '1');
  EXPECT_EQ(frame[7], 0);
  EXPECT_EQ(Bytes(frame.begin() + 24, frame.begin() + 27), (Bytes{0x3F, 0x1B, 0x74}));
  EXPECT_EQ(frame[58], '7');
  EXPECT_EQ(Bytes(frame.end() - 2, frame.end()), (Bytes{0x3F, 0x1C}));
}

TEST(ReadBackCommand, IsThreeBytes) { EXPECT_EQ(ReadBackCommand(), (Bytes{0x1B, 0x42, 0x5D})); }

// Nothing is padded or cut here, so callers must pass 20 and 32 characters to get the 57-byte
// image with markers at 0, 1, 22, 55 and 56.
Bytes CardImage(const std::string& a, const std::string& b) {
  return Concat({{0x1B, 0x73}, Text(a), {0x41}, Text(b), {0x3F, 0x1C}});
}

// Four bytes complete a read-back only as the exact failure reply 1B 42 72 71; with 72 at the end
// they count as the start of something longer.
TEST(ReplyLength, IsJudgedByThePendingOperation) {
  const Bytes image = CardImage(std::string(20, '1'), std::string(32, '2'));
  Bytes longer = image;
  longer.push_back(0x1C);
  const struct {
    int pending;
    Bytes reply;
    ReplyLength expected;
  } cases[] = {
      {kPendingWrite, {0x1B}, ReplyLength::Incomplete},
      {kPendingWrite, {0x1B, 0x30}, ReplyLength::Complete},
      {kPendingWrite, {0x1B, 0x33}, ReplyLength::Complete},
      {kPendingWrite, {0x1B, 0x30, 0x30}, ReplyLength::TooLong},
      {kPendingReadBack, {0x1B, 0x42, 0x72, 0x71}, ReplyLength::Complete},
      {kPendingReadBack, {0x1B, 0x42, 0x72, 0x72}, ReplyLength::Incomplete},
      {kPendingReadBack, {0x1B, 0x73}, ReplyLength::Incomplete},
      {kPendingReadBack, image, ReplyLength::Complete},
      {kPendingReadBack, Bytes(image.begin(), image.end() - 1), ReplyLength::Incomplete},
      {kPendingReadBack, longer, ReplyLength::TooLong},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "pending " << c.pending << ", " << c.reply.size() << " bytes");
    EXPECT_EQ(JudgeLength(c.pending, c.reply.data(), c.reply.size()), c.expected);
  }
}

// An ending counts only for its own operation: 30 is right for a write and wrong for a read-back,
// 1C the other way round.
TEST(ReplyLastByte, MustBeOneOfTheTwoEndingsOfTheOperation) {
  const struct {
    int pending;
    BYTE last;
    bool valid;
  } cases[] = {{kPendingWrite, 0x30, true},     {kPendingWrite, 0x33, true},     {kPendingWrite, 0x31, false},
               {kPendingWrite, 0x1C, false},    {kPendingReadBack, 0x1C, true},  {kPendingReadBack, 0x71, true},
               {kPendingReadBack, 0x30, false}, {kPendingReadBack, 0x1D, false}};
  for (const auto& c : cases) EXPECT_EQ(HasValidLastByte(c.pending, c.last), c.valid) << int(c.last);
}

TEST(WriteAck, OnlyEscapeZeroMeansWritten) {
  const Bytes accepted = {0x1B, 0x30}, refused = {0x1B, 0x33}, other = {0x1C, 0x30};
  EXPECT_TRUE(IsWriteAccepted(accepted.data(), accepted.size()));
  EXPECT_FALSE(IsWriteAccepted(refused.data(), refused.size()));
  EXPECT_FALSE(IsWriteAccepted(other.data(), other.size()));
}

TEST(CardImage, GivesBothBlocksUpToTheirFirstNul) {
  std::string a, b;
  Bytes withNul = CardImage(std::string(20, '1'), std::string(32, '2'));
  withNul[2 + 5] = 0;
  ASSERT_TRUE(ReadCardImage(withNul.data(), withNul.size(), &a, &b));
  EXPECT_EQ(a, "11111");
  EXPECT_EQ(b, std::string(32, '2'));
}

TEST(CardImage, IsRefusedWhenAMarkerIsOutOfPlace) {
  const Bytes image = CardImage(std::string(20, '1'), std::string(32, '2'));
  std::string a, b;
  // Shows that the untouched image is accepted, so each refusal in the loop comes from the one
  // flipped bit.
  ASSERT_TRUE(ReadCardImage(image.data(), image.size(), &a, &b));
  for (size_t marker : {0u, 1u, 22u, 55u, 56u}) {
    Bytes broken = image;
    broken[marker] ^= 0x01;
    EXPECT_FALSE(ReadCardImage(broken.data(), broken.size(), &a, &b)) << "marker at " << marker;
  }
  const Bytes fail = {0x1B, 0x42, 0x72, 0x71};
  EXPECT_FALSE(ReadCardImage(fail.data(), fail.size(), &a, &b));
}

}  // namespace
