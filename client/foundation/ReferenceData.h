// Loaders that turn reference-data replies into the shared records and (code, name) lists,
// and the lookups that turn a name shown in a choice box back into its code.
#pragma once

#include <list>
#include <string>

#include "SharedRecords.h"

// Choice lists and result of the record query pages.
class CCodeLists {
 public:
  PairList list0;
  PairList list1;
  PairList list2;
  PairList list3;
  struct Result {
    std::list<CQueryRecord> records;
    std::string header1;
    std::string header2;
  } result;
};

class CCascadeLists {
 public:
  PairList list0;
  std::string caption;
  PairList list1;
  PairList list2;
};


// Loaders only append; each window empties its targets first. A text that does not load
// leaves the target unchanged and gives false.
bool LoadSessionCatalog(CSessionCatalog& catalog, std::string text);
bool LoadSessionList(CSessionCatalog& page, std::string text);
bool LoadCodeTable(PairList& list, std::string text);
bool LoadCodeTableB(PairList& list, std::string text);
bool LoadQueryRecords(CCodeLists& lists, std::string text);
bool LoadQueryRecordList(CCodeLists::Result& result, std::string text);
bool LoadPairTable(PairList& list, std::string text);
bool LoadPairTables(CCascadeLists& lists, std::string text);
bool LoadPairTableB(PairList& list, std::string text);

std::string FindCodeByName(PairList list, std::string name);
// n counts from 1, so the empty first entry of a choice box gives an empty code.
std::string GetCodeAt(PairList list, int n);
std::string LookupCatalogTable0(const CSessionCatalog& catalog, std::string name);
std::string LookupCatalogTable2(const CSessionCatalog& catalog, std::string name);
std::string LookupCatalogTable3(const CSessionCatalog& catalog, std::string name);
// The record search's choice lists stand in the places of the catalog's tables 0 and 3.
std::string LookupCatalogTable0(const CCodeLists& lists, std::string name);
std::string LookupCatalogTable3(const CCodeLists& lists, std::string name);
