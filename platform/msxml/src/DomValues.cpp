#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include "DomTree.h"

namespace msxml {
namespace {

std::string Chars(const xmlChar* text) { return text ? reinterpret_cast<const char*>(text) : std::string(); }

// Takes a string that libxml2 allocated.
std::string Owned(xmlChar* text) {
  std::string out = Chars(text);
  xmlFree(text);
  return out;
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// xml:space is read from the element itself, or from a text node's parent.
bool IsPreservingSpace(xmlNodePtr node) {
  if (node->type != XML_ELEMENT_NODE) node = node->parent;
  return node && node->type == XML_ELEMENT_NODE && xmlNodeGetSpacePreserve(node) == 1;
}

// Text being joined, with the span that CDATA sections cover (trimming stops at it).
struct JoinedText {
  std::string text;
  size_t cdataBegin = std::string::npos;
  size_t cdataEnd = 0;

  void Cover(size_t begin, size_t end) {
    if (begin < cdataBegin) cdataBegin = begin;
    if (end > cdataEnd) cdataEnd = end;
  }
  void Append(const JoinedText& piece) {
    size_t at = text.size();
    text += piece.text;
    if (piece.cdataBegin != std::string::npos) Cover(at + piece.cdataBegin, at + piece.cdataEnd);
  }
};

void Join(xmlNodePtr node, JoinedText& out);

// Children's character data in document order, untrimmed; a whitespace-only text node that
// loading dropped is one space between the pieces around it.
void Join(xmlNodePtr node, JoinedText& out) {
  bool space = false;
  for (xmlNodePtr child = node->children; child; child = child->next) {
    if (HadSpaceBefore(child)) space = true;
    JoinedText piece;
    switch (child->type) {
      case XML_ELEMENT_NODE: Join(child, piece); break;
      case XML_TEXT_NODE:
      case XML_ENTITY_REF_NODE: piece.text = Owned(xmlNodeGetContent(child)); break;
      case XML_CDATA_SECTION_NODE:
        piece.text = Owned(xmlNodeGetContent(child));
        piece.Cover(0, piece.text.size());
        break;
      default: continue;
    }
    if (piece.text.empty() && piece.cdataBegin == std::string::npos) continue;
    if (space && !out.text.empty()) out.text += ' ';
    space = false;
    out.Append(piece);
  }
}

// Leading and trailing whitespace goes, but never whitespace of a CDATA section.
std::string Trimmed(const JoinedText& joined) {
  const std::string& text = joined.text;
  size_t begin = 0, end = text.size();
  size_t keepFrom = joined.cdataBegin == std::string::npos ? end : joined.cdataBegin;
  size_t keepTo = joined.cdataBegin == std::string::npos ? 0 : joined.cdataEnd;
  while (begin < end && begin < keepFrom && IsXmlSpace(text[begin])) ++begin;
  while (end > begin && end > keepTo && IsXmlSpace(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

std::string TrimXmlSpace(const std::string& text) { return Trimmed(JoinedText{text}); }

std::string TextOf(xmlNodePtr node) {
  switch (node->type) {
    case XML_ELEMENT_NODE:
    case XML_DOCUMENT_NODE:
    case XML_DOCUMENT_FRAG_NODE: {
      JoinedText joined;
      Join(node, joined);
      return IsPreservingSpace(node) ? joined.text : Trimmed(joined);
    }
    case XML_TEXT_NODE:
    case XML_ENTITY_REF_NODE: {
      std::string content = Owned(xmlNodeGetContent(node));
      return IsPreservingSpace(node) ? content : TrimXmlSpace(content);
    }
    default:
      return Owned(xmlNodeGetContent(node));
  }
}

std::string Dump(xmlNodePtr node) {
  xmlBufferPtr buffer = xmlBufferCreate();
  if (!buffer) return std::string();
  xmlNodeDump(buffer, node->doc, node, 0, 0);
  std::string out = Chars(xmlBufferContent(buffer));
  xmlBufferFree(buffer);
  return out;
}

void SilentXPathError(void*, xmlErrorPtr) {}

// Prefixes in scope at the context node mean in the query what they mean in the text.
void RegisterNamespacesInScope(xmlXPathContextPtr context, xmlNodePtr node) {
  xmlNodePtr element = node;
  if (element->type == XML_ATTRIBUTE_NODE) element = element->parent;
  if (element && element->type == XML_DOCUMENT_NODE) element = xmlDocGetRootElement(element->doc);
  if (!element || element->type != XML_ELEMENT_NODE) return;
  xmlNsPtr* list = xmlGetNsList(element->doc, element);
  if (!list) return;
  for (xmlNsPtr* ns = list; *ns; ++ns) {
    if ((*ns)->prefix) xmlXPathRegisterNs(context, (*ns)->prefix, (*ns)->href);
  }
  xmlFree(list);
}

}  // namespace

std::string NodeName(xmlNodePtr node) {
  switch (node->type) {
    case XML_TEXT_NODE: return "#text";
    case XML_CDATA_SECTION_NODE: return "#cdata-section";
    case XML_COMMENT_NODE: return "#comment";
    case XML_DOCUMENT_NODE:
    case XML_HTML_DOCUMENT_NODE: return "#document";
    case XML_DOCUMENT_FRAG_NODE: return "#document-fragment";
    case XML_ELEMENT_NODE:
    case XML_ATTRIBUTE_NODE: {
      std::string name;
      if (node->ns && node->ns->prefix) name = Chars(node->ns->prefix) + ":";
      return name + Chars(node->name);
    }
    default: return Chars(node->name);
  }
}

std::string NodeText(xmlNodePtr node) { return TextOf(node); }

std::string NamespaceOf(xmlNodePtr node) {
  if (node->type != XML_ELEMENT_NODE && node->type != XML_ATTRIBUTE_NODE) return std::string();
  return node->ns ? Chars(node->ns->href) : std::string();
}

std::string NodeXml(xmlNodePtr node) {
  if (node->type == XML_DOCUMENT_NODE) {
    xmlDocPtr doc = reinterpret_cast<xmlDocPtr>(node);
    // A document that was loaded with a declaration shows one; the text it came from was
    // Unicode, so the declaration names no encoding.
    std::string out = doc->standalone != -1 ? "<?xml version=\"1.0\"?>\r\n" : "";
    for (xmlNodePtr child = node->children; child; child = child->next) out += Dump(child) + "\r\n";
    return out;
  }
  std::string out = Dump(node);
  // An attribute is written with the space that separates it inside a start tag.
  if (node->type == XML_ATTRIBUTE_NODE && !out.empty() && out[0] == ' ') out.erase(0, 1);
  return out;
}

HRESULT SelectFirstNode(Tree* tree, xmlNodePtr contextNode, BSTR query, IXMLDOMNode** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  std::string expression = Utf8FromBstr(query);
  xmlXPathContextPtr context = xmlXPathNewContext(tree->doc());
  if (!context) return E_OUTOFMEMORY;
  context->error = &SilentXPathError;
  context->node = contextNode;
  RegisterNamespacesInScope(context, contextNode);
  HRESULT hr = E_FAIL;
  xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(context, BAD_CAST expression.c_str());
  if (compiled) {
    xmlXPathObjectPtr result = xmlXPathCompiledEval(compiled, context);
    if (result && result->type == XPATH_NODESET) {
      xmlNodeSetPtr nodes = result->nodesetval;
      hr = S_FALSE;
      if (nodes && nodes->nodeNr > 0) {
        xmlXPathNodeSetSort(nodes);
        hr = WrapNode(tree, nodes->nodeTab[0], out);
      }
    }
    if (result) xmlXPathFreeObject(result);
    xmlXPathFreeCompExpr(compiled);
  }
  xmlXPathFreeContext(context);
  return hr;
}

}  // namespace msxml
