// The seat-map reply model, fed a reply as the request engine hands it over: the server's bytes
// turned from its code page into UTF-8 first.
#include "FuzzSupport.h"
#include "SeatMapReply.h"
#include "ServerCodePage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitializeCom();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = ServerBytesToText(fuzz::Text(data, size), ServerCodePage::kGbk);
  CSeatMapReply reply;
  reply.ParseLegend(text);
  reply.ParseLegend2(text);
  reply.ParseTableC(text);
  reply.ParseTableD(text);
  return 0;
}
