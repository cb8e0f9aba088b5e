// The XML document classes over the DOM stand-in: a reply loaded, then every getter the system
// calls, on the document and on every node the walk reaches.
#include <list>

#include "FuzzSupport.h"
#include "MSXMLDoc.h"

namespace {

void Walk(IXMLNode& node, int depth) {
  std::string out;
  node.GetName();
  node.GetText(&out);
  node.GetNamespaceURI(&out);
  node.GetAttribute("id", &out);
  node.GetAttribute("name", &out);
  IXMLNode* found = nullptr;
  if (node.SelectSingleNode("*", &found)) delete found;
  std::list<IXMLNode*> children;
  node.GetChildNodes(&children);
  for (IXMLNode* child : children) {
    if (depth < 32) Walk(*child, depth + 1);
    delete child;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::InitializeCom();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CMSXMLDoc doc;
  std::string name;
  if (!doc.LoadAndGetRootName(fuzz::Text(data, size), &name)) return 0;
  std::string out;
  for (const char* xpath : {"", "/*", "//*", "/*/*", "//@*", "//text()", "//comment()"}) {
    doc.GetNodeName(xpath, &out);
    // What entities expand to is bounded by the document's size, so no text is larger.
    if (doc.GetNodeText(xpath, &out) && out.size() > 5 * size + 4096) __builtin_trap();
    doc.GetNodeXml(xpath, &out);
    doc.GetNodeAttribute(xpath, "id", &out);
  }
  std::list<IXMLNode*> children;
  doc.GetChildNodes("", &children);
  for (IXMLNode* child : children) delete child;
  if (IXMLNode* root = doc.GetRoot()) {
    Walk(*root, 0);
    delete root;
  }
  return 0;
}
