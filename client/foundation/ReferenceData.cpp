/*
 * Turns reference-data replies into session records, query records and (code, name) lists, and
 * finds codes in those lists again. Each loader passes its text to LoadReply, which cuts the
 * declaration and adds a root element as that reply's shape demands, then walks fixed XPaths and
 * appends what it finds. The loaders differ mainly in these two choices and in their paths and
 * attribute names. The lookups work on the filled lists alone and answer with an empty string when
 * nothing matches.
 */
#include "ReferenceData.h"

#include "MSXMLDoc.h"
#include "ReplyPrologue.h"

namespace {

// Cut also sets a minimum length for the reply; Keep hands the text to the parser with its
// declaration, if it has one, and accepts any length.
enum class Prologue { Cut, Keep };
enum class Wrap { Yes, No };

// Prepares and loads a reply; false when it does not load.
bool LoadReply(CMSXMLDoc& doc, std::string text, Prologue prologue, Wrap wrap) {
  // The length is tested before the cut: "not logged in" has 13 characters, fewer than 39, so it
  // fails here instead of being wrapped into a well-formed but empty message.
  if (prologue == Prologue::Cut) {
    if (IsShorterThanPrologue(text)) return false;
    text = StripReplyPrologue(text);
  }
  // Follows the cut because XML allows a declaration only at the very start of a document. The
  // added element gives sibling nodes a single root, and the paths of the wrapped replies begin
  // with it.
  if (wrap == Wrap::Yes) text = kMessageOpenTag + text + kMessageCloseTag;
  return doc.LoadXML(text);
}

// Keeps document order, which GetCodeAt relies on. A node lacking an attribute still adds a pair,
// with an empty string in that place, so positions do not shift.
void AppendPairs(CMSXMLDoc& doc, const char* xpath, const char* codeAttr, const char* nameAttr, PairList& list) {
  ForEachChild(doc, xpath, [&](IXMLNode& node) {
    list.emplace_back(AttributeOf(node, codeAttr), AttributeOf(node, nameAttr));
  });
}

void ReadHeaders(CMSXMLDoc& doc, std::string& header1, std::string& header2) {
  doc.GetNodeText(kCatalogHeaderPaths[0], &header1);
  doc.GetNodeText(kCatalogHeaderPaths[1], &header2);
  // A header that is still empty after the read becomes "0", so a loaded reply never leaves one
  // blank.
  if (header1.empty()) header1 = kFlagOff;
  if (header2.empty()) header2 = kFlagOff;
}

void AppendSessions(CMSXMLDoc& doc, std::list<CShowSession>& sessions) {
  ForEachChild(doc, kSessionListPath, [&](IXMLNode& node) {
    CShowSession session;
    // The name table's order is the record's layout: field[0] takes sesKey and field[9] takes
    // areas. Reordering the names moves the values for every reader of the record.
    for (int i = 0; i < 10; ++i) session.field[i] = AttributeOf(node, kSessionAttrNames[i]);
    sessions.push_back(session);
  });
}

void AppendRecords(CMSXMLDoc& doc, CCodeLists::Result& result) {
  ReadHeaders(doc, result.header1, result.header2);
  ForEachChild(doc, kQueryRecordListPath, [&](IXMLNode& node) {
    CQueryRecord record;
    // Bound by position as well: field[0] is recId, field[8] is chck.
    for (int i = 0; i < 9; ++i) record.field[i] = AttributeOf(node, kQueryRecordAttrNames[i]);
    result.records.push_back(record);
  });
}

}  // namespace

bool LoadSessionCatalog(CSessionCatalog& catalog, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Cut, Wrap::Yes)) return false;
  ReadHeaders(doc, catalog.header1, catalog.header2);
  AppendSessions(doc, catalog.sessions);
  AppendPairs(doc, kCatalogTablePaths[0], kPairAttrCode, kPairAttrName, catalog.table0);
  AppendPairs(doc, kCatalogTablePaths[1], kPairAttrCode, kPairAttrName, catalog.table1);
  AppendPairs(doc, kCatalogTablePaths[2], kPairAttrCode, kPairAttrName, catalog.table2);
  return false;  // callers never use the result
}

// Reads the same headers and sessions as LoadSessionCatalog but leaves the choice tables alone.
bool LoadSessionList(CSessionCatalog& page, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Cut, Wrap::Yes)) return false;
  ReadHeaders(doc, page.header1, page.header2);
  AppendSessions(doc, page.sessions);
  return true;
}

bool LoadCodeTable(PairList& list, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Keep, Wrap::No)) return false;
  AppendPairs(doc, kCodeTablePaths[0], kPairAttrCode, kPairAttrName, list);
  return true;
}

bool LoadCodeTableB(PairList& list, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Keep, Wrap::No)) return false;
  AppendPairs(doc, kCodeTablePaths[1], kPairAttrCode, kPairAttrName, list);
  return true;
}

bool LoadQueryRecords(CCodeLists& lists, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Cut, Wrap::No)) return false;
  AppendRecords(doc, lists.result);
  AppendPairs(doc, kQueryListPaths[0], kQueryListAttrNames[0][0], kQueryListAttrNames[0][1], lists.list0);
  AppendPairs(doc, kQueryListPaths[1], kQueryListAttrNames[1][0], kQueryListAttrNames[1][1], lists.list1);
  return true;
}

// Refills records and headers only, so the choice lists loaded by LoadQueryRecords stay as they
// are.
bool LoadQueryRecordList(CCodeLists::Result& result, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Cut, Wrap::No)) return false;
  AppendRecords(doc, result);
  return true;
}

bool LoadPairTable(PairList& list, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Keep, Wrap::No)) return false;
  AppendPairs(doc, kPairTablePath, kPairTableAttrNames[0], kPairTableAttrNames[1], list);
  return true;
}

bool LoadPairTables(CCascadeLists& lists, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Cut, Wrap::No)) return false;
  doc.GetNodeText(kCascadePaths[0], &lists.caption);
  AppendPairs(doc, kCascadePaths[1], kCascadeAttrNames[0][0], kCascadeAttrNames[0][1], lists.list1);
  AppendPairs(doc, kCascadePaths[2], kCascadeAttrNames[1][0], kCascadeAttrNames[1][1], lists.list2);
  return true;
}

bool LoadPairTableB(PairList& list, std::string text) {
  CMSXMLDoc doc;
  if (!LoadReply(doc, text, Prologue::Cut, Wrap::Yes)) return false;
  AppendPairs(doc, kPairTableBPath, kPairTableBAttrNames[0], kPairTableBAttrNames[1], list);
  return true;
}

// The first match wins: with ("01", "A") and ("02", "A"), "A" gives "01". An unknown name and a
// matching entry with an empty code both give an empty string.
std::string FindCodeByName(PairList list, std::string name) {
  for (const auto& pair : list) {
    if (pair.second == name) return pair.first;
  }
  return {};
}

std::string GetCodeAt(PairList list, int n) {
  // Testing n < 1 first keeps a negative n from becoming a huge size_t. With three entries, 1 to 3
  // give a code; 0 and 4 give an empty string.
  if (n < 1 || static_cast<size_t>(n) > list.size()) return {};
  auto it = list.begin();
  std::advance(it, n - 1);
  return it->first;
}

std::string LookupCatalogTable0(const CSessionCatalog& catalog, std::string name) {
  return FindCodeByName(catalog.table0, std::move(name));
}
std::string LookupCatalogTable2(const CSessionCatalog& catalog, std::string name) {
  return FindCodeByName(catalog.table2, std::move(name));
}
std::string LookupCatalogTable3(const CSessionCatalog& catalog, std::string name) {
  return FindCodeByName(catalog.table3, std::move(name));
}

std::string LookupCatalogTable0(const CCodeLists& lists, std::string name) { return FindCodeByName(lists.list0, name); }
std::string LookupCatalogTable3(const CCodeLists& lists, std::string name) { return FindCodeByName(lists.list3, name); }
