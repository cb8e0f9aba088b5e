// Every reference-data loader on one reply, as the request engine hands it over (converted from
// GBK), and the lookups on what they found.
#include "FuzzSupport.h"
#include "ReferenceData.h"
#include "ServerCodePage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitializeCom();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = ServerBytesToText(fuzz::Text(data, size), ServerCodePage::kGbk);
  CSessionCatalog catalog;
  LoadSessionCatalog(catalog, text);
  LoadSessionList(catalog, text);
  CCodeLists lists;
  LoadQueryRecords(lists, text);
  LoadQueryRecordList(lists.result, text);
  PairList pairs;
  LoadCodeTable(pairs, text);
  LoadCodeTableB(pairs, text);
  LoadPairTable(pairs, text);
  LoadPairTableB(pairs, text);
  CCascadeLists cascade;
  LoadPairTables(cascade, text);
  for (const CodePair& pair : pairs) FindCodeByName(pairs, pair.second);
  GetCodeAt(cascade.list1, 1);
  LookupCatalogTable0(catalog, cascade.caption);
  LookupCatalogTable3(lists, catalog.header1);
  return 0;
}
