/*
 * Builds the command frames and judges the replies, keeping no state between calls. The dialog
 * passes in the whole reply gathered so far: JudgeLength first, then HasValidLastByte, and only
 * then IsWriteAccepted or ReadCardImage for the content. The awaited operation selects the length
 * and last-byte rules.
 */
#include "CardWriterProtocol.h"

#include <cstring>

namespace CardWriterProtocol {
namespace {

const BYTE kReadFailReply[kReadFailReplyLength] = {0x1B, 0x42, 0x72, 0x71};

// Drops the NUL padding that WriteTracksCommand adds, so a short block compares equal to its
// unpadded text.
std::string BlockText(const BYTE* bytes, size_t length) {
  const void* nul = std::memchr(bytes, 0, length);
  const size_t end = nul ? static_cast<size_t>(static_cast<const BYTE*>(nul) - bytes) : length;
  return std::string(reinterpret_cast<const char*>(bytes), end);
}

}  // namespace

Bytes WriteTracksCommand(const std::string& trackA, const std::string& trackB) {
  Bytes frame = {0x1B, 0x76, 0x1B, 0x73};
  // Each block has its fixed place in the frame: a short one is padded with NULs, a long one cut.
  std::string a = trackA.substr(0, kTrackALength);
  std::string b = trackB.substr(0, kTrackBLength);
  a.resize(kTrackALength, '\0');
  b.resize(kTrackBLength, '\0');
  frame.insert(frame.end(), a.begin(), a.end());
  frame.insert(frame.end(), {0x3F, 0x1B, 0x74});
  frame.insert(frame.end(), b.begin(), b.end());
  frame.insert(frame.end(), {0x3F, 0x1C});
  return frame;
}

Bytes ReadBackCommand() { return {0x1B, 0x42, 0x5D}; }

ReplyLength JudgeLength(int pending, const BYTE* reply, size_t length) {
  if (pending == kPendingWrite) {
    if (length < kWriteAckLength) return ReplyLength::Incomplete;
    return length == kWriteAckLength ? ReplyLength::Complete : ReplyLength::TooLong;
  }
  if (length == kReadBackReplyLength) return ReplyLength::Complete;
  // Length alone cannot decide here: the first 4 bytes of a card image, starting 1B 73, must stay
  // Incomplete.
  if (length == kReadFailReplyLength && std::memcmp(reply, kReadFailReply, kReadFailReplyLength) == 0) {
    return ReplyLength::Complete;
  }
  return length > kReadBackReplyLength ? ReplyLength::TooLong : ReplyLength::Incomplete;
}

// Passing does not mean success: 33 is valid after a write, yet IsWriteAccepted then refuses it.
bool HasValidLastByte(int pending, BYTE last) {
  if (pending == kPendingWrite) return last == 0x30 || last == 0x33;
  return last == 0x1C || last == 0x71;
}

bool IsWriteAccepted(const BYTE* reply, size_t length) {
  return length == kWriteAckLength && reply[0] == 0x1B && reply[1] == 0x30;
}

bool ReadCardImage(const BYTE* reply, size_t length, std::string* blockA, std::string* blockB) {
  if (length != kReadBackReplyLength) return false;
  // The offsets follow from the block lengths: 2 + 20 = 22 and 23 + 32 = 55.
  if (reply[0] != 0x1B || reply[1] != 0x73 || reply[22] != 0x41 || reply[55] != 0x3F || reply[56] != 0x1C) {
    return false;
  }
  *blockA = BlockText(reply + 2, kTrackALength);
  *blockB = BlockText(reply + 23, kTrackBLength);
  return true;
}

}  // namespace CardWriterProtocol
