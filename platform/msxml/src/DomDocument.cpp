#include <libxml/parser.h>

#include <new>

#include "DomTree.h"
#include "winlayer/ClassRegistry.h"

extern const CLSID CLSID_DOMDocument30 = {0xF5078F32, 0xC551, 0x11D3, {0x89, 0xB9, 0x00, 0x00, 0xF8, 0x1F, 0xE2, 0x21}};

namespace msxml {
namespace {

// No DTD loading, no entity substitution (so no external entity is ever read), no network; the
// text is UTF-8 whatever its declaration says; errors are reported by the result only.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_IGNORE_ENC | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

bool IsWhitespaceOnly(const xmlChar* text) {
  if (!text) return true;
  for (; *text; ++text) {
    if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
  }
  return true;
}

// The original component, not preserving whitespace, keeps no text node that holds only
// whitespace; xml:space="preserve" keeps them below it.
void DropWhitespaceText(xmlNodePtr parent) {
  bool preserving = parent->type == XML_ELEMENT_NODE && xmlNodeGetSpacePreserve(parent) == 1;
  xmlNodePtr child = parent->children;
  while (child) {
    xmlNodePtr next = child->next;
    if (child->type == XML_TEXT_NODE && !preserving && IsWhitespaceOnly(child->content)) {
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_ELEMENT_NODE) {
      DropWhitespaceText(child);
    }
    child = next;
  }
}

xmlDocPtr Parse(const std::string& text) {
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (!parser) return nullptr;
  xmlDocPtr doc = xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
  xmlFreeParserCtxt(parser);
  if (doc && !xmlDocGetRootElement(doc)) {
    xmlFreeDoc(doc);
    return nullptr;
  }
  return doc;
}

class DomDocument final : public NodeBase<IXMLDOMDocument> {
 public:
  explicit DomDocument(Tree* empty) : NodeBase(empty, reinterpret_cast<xmlNodePtr>(empty->doc()), IID_IXMLDOMDocument) {}

  HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** domElement) override {
    if (!domElement) return E_INVALIDARG;
    *domElement = nullptr;
    IXMLDOMNode* node = nullptr;
    HRESULT hr = WrapNode(tree_, xmlDocGetRootElement(tree_->doc()), &node);
    if (hr != S_OK) return hr;
    *domElement = static_cast<IXMLDOMElement*>(node);
    return S_OK;
  }

  HRESULT STDMETHODCALLTYPE loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) override {
    if (isSuccessful) *isSuccessful = VARIANT_FALSE;
    xmlDocPtr doc = Parse(Utf8FromBstr(bstrXML));
    if (doc) DropWhitespaceText(reinterpret_cast<xmlNodePtr>(doc));
    // Nodes taken from the previous text keep that tree alive; the document moves on.
    Tree* fresh = new (std::nothrow) Tree(doc);
    if (!fresh) {
      if (doc) xmlFreeDoc(doc);
      return E_OUTOFMEMORY;
    }
    tree_->Release();
    tree_ = fresh;
    node_ = reinterpret_cast<xmlNodePtr>(fresh->doc());
    if (!doc) return S_FALSE;
    if (isSuccessful) *isSuccessful = VARIANT_TRUE;
    return S_OK;
  }
};

HRESULT CreateDomDocument(IUnknown* outer, REFIID iid, void** object) {
  if (outer) return CLASS_E_NOAGGREGATION;
  Tree* tree = new (std::nothrow) Tree(nullptr);
  if (!tree) return E_OUTOFMEMORY;
  auto* document = new (std::nothrow) DomDocument(tree);
  tree->Release();
  if (!document) return E_OUTOFMEMORY;
  HRESULT hr = document->QueryInterface(iid, object);
  document->Release();
  return hr;
}

// libxml2 sets up its globals once, before any thread parses.
const bool parserReady = (xmlInitParser(), true);
const bool registered = winlayer::RegisterBuiltinClass(CLSID_DOMDocument30, &CreateDomDocument);

}  // namespace
}  // namespace msxml
