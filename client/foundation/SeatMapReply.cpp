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

}  // namespace

bool CSeatMapReply::ParseLegend(std::string text) {
  if (text.empty()) return false;
  ClearLegend(*this);
  if (text.compare(0, sizeof(kLegendBlockStart) - 1, kLegendBlockStart) != 0) text = StripReplyPrologue(text);
  CMSXMLDoc doc;
  if (!doc.LoadXML(kMessageOpenTag + text + kMessageCloseTag)) return false;
  ForEachChild(doc, kLegendNodesPath, [&](IXMLNode& node) {
    LegendRecord record;
    record.field[0] = AttributeOf(node, kLegendAttrCode);
    record.field[1] = AttributeOf(node, kLegendAttrKey);
    record.field[2] = AttributeOf(node, kLegendAttrPrice);
    record.field[3] = AttributeOf(node, kLegendAttrName);
    record.field[4] = AttributeOf(node, kLegendAttrColour);
    legendList.push_back(record);
  });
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
  const char* path = text.find(kMessageOpenTag) != std::string::npos ? kQuantityNodesPathWrapped : kQuantityNodesPath;
  ForEachChild(doc, path, [&](IXMLNode& node) {
    LegendRecord record;
    record.field[1] = AttributeOf(node, kSeatAttrPriceArea);
    record.field[2] = AttributeOf(node, kQuantityAttrPrice);
    record.field[3] = AttributeOf(node, kLegendAttrName);
    record.field[4] = AttributeOf(node, kLegendAttrColour);
    record.field[5] = AttributeOf(node, kQuantityAttrExtra);
    record.field[6] = AttributeOf(node, kQuantityAttrAvailable);
    legendList.push_back(record);
  });
  return true;
}

// A summary or export reply that fails leaves an empty list: the window must never go on
// showing the previous reply's rows as if they were current.
bool CSeatMapReply::ParseTableC(std::string text) {
  summaryList.clear();
  CMSXMLDoc doc;
  if (text.empty() || !doc.LoadXML(text)) return false;
  ForEachChild(doc, kSummaryNodesPath, [&](IXMLNode& node) {
    SummaryRecord record;
    record.field[0] = AttributeOf(node, kPairAttrCode);
    record.field[1] = AttributeOf(node, kPairAttrName);
    record.field[2] = AttributeOf(node, kSummaryAttr3);
    record.field[3] = AttributeOf(node, kSummaryAttr4);
    summaryList.push_back(record);
  });
  return true;
}

bool CSeatMapReply::ParseTableD(std::string text) {
  exportList.clear();
  CMSXMLDoc doc;
  if (text.empty() || !doc.LoadXML(text)) return false;
  ForEachChild(doc, kExportNodesPath, [&](IXMLNode& node) {
    ExportRecord record;
    for (int i = 0; i < 6; ++i) record.field[i] = AttributeOf(node, kExportAttrNames[i]);
    exportList.push_back(record);
  });
  return true;
}
