/*
 * Turns a print-data reply into plain strings: attributes are read through fixed path tables into
 * numbered fields, and the list texts among them are then cut into entries by one shared splitter.
 */
#include "PrintReplies.h"

#include <cstring>

#include "MSXMLDoc.h"
#include "PrintProtocol.h"

void SplitPrintList(const std::string& text, std::list<std::string>* list) {
  const size_t width = std::strlen(kItemListSeparator);
  size_t from = 0;
  for (size_t at = text.find(kItemListSeparator); at != std::string::npos; at = text.find(kItemListSeparator, from)) {
    list->push_back(text.substr(from, at - from));
    from = at + width;
  }
  if (from < text.size()) list->push_back(text.substr(from));
}

bool CPrintJobReply::Parse(std::string body) {
  // The template stands before the values in one body. It is cut out as text, both markers
  // included, and just what follows it is loaded as XML, so the template itself need not parse.
  size_t open = body.find(kMapDocOpen);
  size_t close = open == std::string::npos ? std::string::npos : body.find(kMapDocClose, open);
  if (close == std::string::npos) return false;
  size_t end = close + std::strlen(kMapDocClose);
  templateDocument = body.substr(open, end - open);
  CMSXMLDoc doc;
  if (!doc.LoadXML(body.substr(end))) return false;
  for (int k = 0; k < 13; ++k) doc.GetNodeAttribute(kPrintReplyPaths[k], kPrintValueAttr, &field[k]);
  SplitPrintList(field[10], &list1);
  SplitPrintList(field[12], &list2);
  return true;
}

bool CDevicePrintReply::Parse(std::string body) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(body)) return false;
  for (int k = 0; k < 30; ++k) doc.GetNodeAttribute(kDeviceReplyPaths[k], kDeviceValueAttr, &field[k]);
  SplitPrintList(field[29], &list);
  return true;
}
