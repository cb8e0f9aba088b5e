// Frames exchanged with the card writer (9600 baud, 8 data bits, no parity, one stop bit; one
// command outstanding at a time).
#pragma once

#include <string>
#include <vector>

#include "WinTypes.h"

namespace CardWriterProtocol {

using Bytes = std::vector<BYTE>;

constexpr size_t kTrackALength = 20;
constexpr size_t kTrackBLength = 32;
constexpr size_t kWriteTracksCommandLength = 61;
constexpr size_t kReadBackCommandLength = 3;
constexpr size_t kWriteAckLength = 2;
constexpr size_t kReadBackReplyLength = 57;
constexpr size_t kReadFailReplyLength = 4;

// A reply must be complete this long after its first byte.
constexpr unsigned kReplyTimeoutMs = 1500;
// The writer answers a command once the operator has written or swiped the card; past this the
// command counts as lost and the operator gets Cancel back.
constexpr unsigned kCommandTimeoutMs = 20000;

// The operation whose reply is awaited.
enum Pending { kPendingNone = 0, kPendingWrite = 1, kPendingReadBack = 2 };

enum class ReplyLength { Incomplete, Complete, TooLong };

// 1B 76 1B 73, track A, 3F 1B 74, track B, 3F 1C.
Bytes WriteTracksCommand(const std::string& trackA, const std::string& trackB);
// 1B 42 5D.
Bytes ReadBackCommand();

// A write is answered with 2 bytes; a read-back with a 57-byte card image or the 4-byte
// failure reply 1B 42 72 71.
ReplyLength JudgeLength(int pending, const BYTE* reply, size_t length);
// The last byte of a complete reply: 30 or 33 after a write, 1C or 71 after a read-back.
bool HasValidLastByte(int pending, BYTE last);
// 1B 30: the card was written.
bool IsWriteAccepted(const BYTE* reply, size_t length);
// A 57-byte card image: 1B 73, block A (20), 41, block B (32), 3F, 1C. Each block is taken up to
// its first NUL byte.
bool ReadCardImage(const BYTE* reply, size_t length, std::string* blockA, std::string* blockB);

}  // namespace CardWriterProtocol
