#include "ReplyPrologue.h"

#include "ReplyTexts.h"

namespace {

// Where a leading XML declaration ends (after its "?>"), or 0 when the text has none. A
// processing instruction whose name only starts with "xml" is no declaration.
size_t DeclarationEnd(const std::string& text) {
  if (text.compare(0, 5, "<?xml") != 0 || text.size() < 7) return 0;
  char next = text[5];
  if (next != ' ' && next != '\t' && next != '\r' && next != '\n') return 0;
  size_t close = text.find("?>", 5);
  return close == std::string::npos ? 0 : close + 2;
}

}  // namespace

bool HasReplyPrologue(const std::string& text) { return DeclarationEnd(text) != 0; }

std::string StripReplyPrologue(const std::string& text) {
  size_t end = DeclarationEnd(text);
  return end ? text.substr(end) : text;
}

bool IsShorterThanPrologue(const std::string& text) { return text.size() < kReplyPrologueLength; }

std::string AttributeOf(IXMLNode& node, const char* name) {
  std::string value;
  node.GetAttribute(name, &value);
  return value;
}
