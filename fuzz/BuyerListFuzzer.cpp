// The person search's reply, fed as the request engine hands it over (the server's bytes turned
// from its code page into UTF-8), and the buyer texts made from what it gave: every field of
// every buyer must come back from its text exactly.
#include <cstdlib>
#include <vector>

#include "BuyerRecords.h"
#include "FuzzSupport.h"
#include "ServerCodePage.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    parts.push_back(UnescapeBuyerField(text.substr(start, end == std::string::npos ? std::string::npos : end - start)));
    if (end == std::string::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitializeCom();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBuyerList list;
  if (!list.Parse(ServerBytesToText(fuzz::Text(data, size), ServerCodePage::kGbk))) return 0;
  for (const CBuyerInfo& b : list.buyers) {
    std::vector<std::string> full = Split(b.Format(), kFieldSep[0]);
    std::vector<std::string> brief = Split(b.FormatShort(), kFieldSep[0]);
    if (full.size() != 8 || brief.size() != 7 || full[1] != b.field[0] || full[6] != b.field[5] ||
        full[7] != b.field[13] || brief[0] != b.field[0] || brief[2] != b.field[5] || brief[5] != b.field[2] ||
        full[2].substr(kBuyerCodeTextLength) != b.field[8] || brief[1].substr(kBuyerCodeTextLength) != b.field[4])
      std::abort();
  }
  if (Split(list.Join(), kRecordSep[0]).size() != (list.buyers.empty() ? 1 : list.buyers.size())) std::abort();
  return 0;
}
