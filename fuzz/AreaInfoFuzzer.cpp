// The area record of an area reply.
#include "FuzzSupport.h"
#include "ServerCodePage.h"
#include "SharedRecords.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitializeCom();
  return 0;
}

// The bytes are decoded from GBK first. No result is checked, so only a crash or sanitizer report
// signals failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CAreaInfo area;
  ParseAreaInfo(area, ServerBytesToText(fuzz::Text(data, size), ServerCodePage::kGbk));
  return 0;
}
