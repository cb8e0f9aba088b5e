/*
 * Turns the XML text of four kinds of reply into lists of string records. Small tables pair a
 * field index with an attribute name, and one template fills a record from such a table for each
 * node that an XPath selects. The two legend parsers share legendList, codePairs and the limit
 * texts, so a later call replaces what the other one left; the summary and export parsers each
 * touch only their own list.
 */
#include "SeatMapReply.h"

#include "MSXMLDoc.h"
#include "ReplyPrologue.h"

namespace {

void ClearLegend(CSeatMapReply& reply) {
  reply.legendList.clear();
  reply.codePairs.clear();
  reply.limitTextA.clear();
  reply.limitTextB.clear();
}

// Which attribute of a reply node fills which field of a record; fields not named stay empty.
struct FieldSource {
  int field;
  const char* attribute;
};

const FieldSource kLegendFields[] = {{0, kLegendAttrCode},  {1, kLegendAttrKey},  {2, kLegendAttrPrice},
                                     {3, kLegendAttrName},  {4, kLegendAttrColour}};
// Index 0 has no source here, so the code of a quantity record stays empty. The other indexes mean
// the same as in kLegendFields, because both tables fill LegendRecord.
const FieldSource kQuantityFields[] = {{1, kSeatAttrPriceArea}, {2, kQuantityAttrPrice}, {3, kLegendAttrName},
                                       {4, kLegendAttrColour},  {5, kQuantityAttrExtra}, {6, kQuantityAttrAvailable}};
const FieldSource kSummaryFields[] = {{0, kPairAttrCode}, {1, kPairAttrName}, {2, kSummaryAttr3}, {3, kSummaryAttr4}};
const FieldSource kExportFields[] = {{0, kExportAttrNames[0]}, {1, kExportAttrNames[1]}, {2, kExportAttrNames[2]},
                                     {3, kExportAttrNames[3]}, {4, kExportAttrNames[4]}, {5, kExportAttrNames[5]}};

// N is deduced from the table, so adding a row needs no other change, but each index must lie
// within Record's field array.
template <class Record, size_t N>
void AppendRecords(CMSXMLDoc& doc, const char* xpath, const FieldSource (&sources)[N], std::list<Record>& out) {
  ForEachChild(doc, xpath, [&](IXMLNode& node) {
    Record record;
    for (const FieldSource& source : sources) record.field[source.field] = AttributeOf(node, source.attribute);
    out.push_back(record);
  });
}

// A summary or export reply that fails leaves an empty list: the window must never go on
// showing the previous reply's rows as if they were current.
template <class Record, size_t N>
bool ParseTable(const std::string& text, const char* xpath, const FieldSource (&sources)[N], std::list<Record>& out) {
  out.clear();
  CMSXMLDoc doc;
  if (text.empty() || !doc.LoadXML(text)) return false;
  AppendRecords(doc, xpath, sources, out);
  return true;
}

}  // namespace

bool CSeatMapReply::ParseLegend(std::string text) {
  // Empty text returns before the reset and keeps the previous legend; text that is present but
  // does not load leaves it empty.
  if (text.empty()) return false;
  ClearLegend(*this);
  // The - 1 drops the terminating zero that sizeof counts, so only the visible characters are
  // compared.
  if (text.compare(0, sizeof(kLegendBlockStart) - 1, kLegendBlockStart) != 0) text = StripReplyPrologue(text);
  CMSXMLDoc doc;
  if (!doc.LoadXML(kMessageOpenTag + text + kMessageCloseTag)) return false;
  AppendRecords(doc, kLegendNodesPath, kLegendFields, legendList);
  ForEachChild(doc, kCodeNodesPath, [&](IXMLNode& node) {
    codePairs.emplace_back(AttributeOf(node, kPairAttrCode), AttributeOf(node, kPairAttrName));
  });
  doc.GetNodeText(kLimitAPath, &limitTextA);
  doc.GetNodeText(kLimitBPath, &limitTextB);
  return true;
}

bool CSeatMapReply::ParseLegend2(std::string text) {
  if (text.empty()) return false;
  ClearLegend(*this);
  CMSXMLDoc doc;
  if (!doc.LoadXML(text)) return false;
  // This text is loaded without adding a wrapper, so the path depends on whether it already
  // carries the message tag.
  const char* path = text.find(kMessageOpenTag) != std::string::npos ? kQuantityNodesPathWrapped : kQuantityNodesPath;
  AppendRecords(doc, path, kQuantityFields, legendList);
  return true;
}

bool CSeatMapReply::ParseTableC(std::string text) {
  return ParseTable(text, kSummaryNodesPath, kSummaryFields, summaryList);
}

bool CSeatMapReply::ParseTableD(std::string text) {
  return ParseTable(text, kExportNodesPath, kExportFields, exportList);
}
