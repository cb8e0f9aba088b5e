#include "ReplyPrologue.h"

#include "ReplyTexts.h"

bool HasReplyPrologue(const std::string& text) {
  return text.size() >= kReplyPrologueLength && text.compare(0, 5, "<?xml") == 0 &&
         text.compare(kReplyPrologueLength - 2, 2, "?>") == 0;
}

std::string StripReplyPrologue(const std::string& text) {
  return HasReplyPrologue(text) ? text.substr(kReplyPrologueLength) : text;
}

std::string AttributeOf(IXMLNode& node, const char* name) {
  std::string value;
  node.GetAttribute(name, &value);
  return value;
}
