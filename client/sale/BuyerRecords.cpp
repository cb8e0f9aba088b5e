/*
 * Holds a buyer as an array of numbered texts and turns it into the separated texts of an order.
 * Parse fills a list from a search reply, while the buyer dialog appends records itself; Join then
 * gives the list's order text. Field positions in the two formats are fixed by the concatenation
 * order, so reordering a term changes what the receiver reads.
 */
#include "BuyerRecords.h"

#include <memory>

#include "MSXMLDoc.h"

namespace {

// Any code other than kBuyerCodeA, an empty one included, gives text B.
const char* CodeText(const CBuyerInfo& buyer) {
  return buyer.field[1] == kBuyerCodeA ? kBuyerCodeTextA : kBuyerCodeTextB;
}

}  // namespace

void CBuyerInfo::Clear() {
  for (std::string& f : field) f.clear();
  field[10] = kFlagOn;
}

std::string CBuyerInfo::Format() const {
  auto f = [this](int i) { return EscapeBuyerField(field[i]); };
  const std::string s = kFieldSep;
  // Field 8 follows the code text with no kFieldSep between them; adding one would shift the later
  // fields.
  return f(10) + s + f(0) + s + CodeText(*this) + f(8) + s + f(2) + s + f(3) + s + f(4) + s + f(5) + s + f(13);
}

std::string CBuyerInfo::FormatShort() const {
  auto f = [this](int i) { return EscapeBuyerField(field[i]); };
  const std::string s = kFieldSep;
  return f(0) + s + CodeText(*this) + f(4) + s + f(5) + s + f(13) + s + f(8) + s + f(2) + kFixedLineField;
}

bool CBuyerList::Parse(std::string xml) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(xml)) return false;
  // Emptied first, so that totals of an earlier reply do not linger.
  totalPages.clear();
  totalRows.clear();
  doc.GetNodeText(kBuyerTotalPagesPath, &totalPages);
  doc.GetNodeText(kBuyerTotalRowsPath, &totalRows);
  std::list<IXMLNode*> children;
  doc.GetChildNodes(kBuyerListPath, &children);
  for (IXMLNode* child : children) {
    // Takes ownership before the name test, so skipped nodes are freed too.
    std::unique_ptr<IXMLNode> node(child);
    if (node->GetName() != kBuyerElementName) continue;
    CBuyerInfo buyer;
    for (int i = 0; i < kBuyerAttrCount; ++i) {
      std::string value;
      if (node->GetAttribute(kBuyerAttrNames[i], &value)) buyer.field[kBuyerAttrFields[i]] = value;
    }
    buyers.push_back(buyer);
  }
  return true;
}

std::string CBuyerList::Join() const {
  std::string text;
  bool first = true;
  for (const CBuyerInfo& buyer : buyers) {
    if (!first) text += kRecordSep;
    first = false;
    text += buyer.FormatShort();
  }
  return text;
}
