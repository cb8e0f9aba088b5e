// How the card writer's replies are judged: length, last byte, acceptance and the card image,
// for every kind of command outstanding.
#include "CardWriterProtocol.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace CardWriterProtocol;
  for (int pending : {kPendingNone, kPendingWrite, kPendingReadBack}) {
    for (size_t length = 0; length <= size; ++length) {
      if (JudgeLength(pending, data, length) == ReplyLength::Complete && length > 0) {
        HasValidLastByte(pending, data[length - 1]);
      }
    }
  }
  IsWriteAccepted(data, size);
  std::string blockA, blockB;
  if (ReadCardImage(data, size, &blockA, &blockB)) {
    if (blockA.size() > kTrackALength || blockB.size() > kTrackBLength) __builtin_trap();
  }
  return 0;
}
