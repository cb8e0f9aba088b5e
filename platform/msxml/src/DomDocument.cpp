#include <libxml/entities.h>
#include <libxml/parser.h>

#include <limits>
#include <new>
#include <unordered_map>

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
// whitespace; xml:space="preserve" keeps them below it. The node after one is marked for `text`.
void DropWhitespaceText(xmlNodePtr parent) {
  bool preserving = parent->type == XML_ELEMENT_NODE && xmlNodeGetSpacePreserve(parent) == 1;
  xmlNodePtr child = parent->children;
  while (child) {
    xmlNodePtr next = child->next;
    if (child->type == XML_TEXT_NODE && !preserving && IsWhitespaceOnly(child->content)) {
      if (next) MarkSpaceBefore(next);
      xmlUnlinkNode(child);
      xmlFreeNode(child);
    } else if (child->type == XML_ELEMENT_NODE) {
      DropWhitespaceText(child);
    }
    child = next;
  }
}

// Replies need no DTD, but a document may still declare entities. What its entity references
// expand to is bounded by a small multiple of the document's own size, so that no getter (`text`
// expands them) costs more than the load did; a document past the bound does not load.
constexpr size_t kEntityFactor = 4;
constexpr size_t kEntityAllowance = 4096;

class EntityCost {
 public:
  explicit EntityCost(size_t limit) : limit_(limit) {}

  // Adds what the references below node expand to; false once past the limit.
  bool AddReferencesBelow(xmlNodePtr node) {
    for (xmlNodePtr child = node; child; child = child->next) {
      if (child->type == XML_ENTITY_REF_NODE) {
        if (!Add(ExpandedSize(reinterpret_cast<xmlEntityPtr>(child->children), 0))) return false;
        continue;
      }
      if (child->type == XML_ELEMENT_NODE) {
        for (xmlAttrPtr attribute = child->properties; attribute; attribute = attribute->next) {
          if (!AddReferencesBelow(attribute->children)) return false;
        }
      }
      if (child->type != XML_ENTITY_DECL && child->type != XML_DTD_NODE && child->children &&
          !AddReferencesBelow(child->children)) {
        return false;
      }
    }
    return true;
  }

 private:
  static constexpr size_t kTooMuch = std::numeric_limits<size_t>::max() / 2;

  bool Add(size_t size) {
    total_ = total_ + size > kTooMuch ? kTooMuch : total_ + size;
    return total_ <= limit_;
  }

  // Characters the entity expands to, nested references included; remembered per entity. Read
  // from its replacement text, which holds nested references as written.
  size_t ExpandedSize(xmlEntityPtr entity, int depth) {
    if (!entity) return 0;
    auto known = sizes_.find(entity);
    if (known != sizes_.end()) return known->second;
    // A reference loop (libxml2 refuses those anyway) or absurd nesting counts as too much.
    if (depth > 64) return kTooMuch;
    sizes_[entity] = kTooMuch;
    size_t size = SizeOfContent(entity->doc, entity->content, depth + 1);
    sizes_[entity] = size;
    return size;
  }

  size_t SizeOfContent(xmlDocPtr doc, const xmlChar* content, int depth) {
    if (!content) return 0;
    size_t size = 0;
    for (const xmlChar* at = content; *at && size < kTooMuch;) {
      const xmlChar* end = at[0] == '&' && at[1] != '#' ? xmlStrchr(at, ';') : nullptr;
      if (!end) {
        ++size;
        ++at;
        continue;
      }
      xmlChar* name = xmlStrndup(at + 1, static_cast<int>(end - at - 1));
      xmlEntityPtr nested = name ? xmlGetDocEntity(doc, name) : nullptr;
      xmlFree(name);
      size += nested ? ExpandedSize(nested, depth) : static_cast<size_t>(end - at + 1);
      if (size > kTooMuch) size = kTooMuch;
      at = end + 1;
    }
    return size;
  }

  size_t limit_;
  size_t total_ = 0;
  std::unordered_map<xmlEntityPtr, size_t> sizes_;
};

bool EntitiesWithinBound(xmlDocPtr doc, size_t textSize) {
  if (!doc->intSubset && !doc->extSubset) return true;
  EntityCost cost(textSize * kEntityFactor + kEntityAllowance);
  return cost.AddReferencesBelow(doc->children);
}

xmlDocPtr Parse(const std::string& text) {
  xmlParserCtxtPtr parser = xmlNewParserCtxt();
  if (!parser) return nullptr;
  xmlDocPtr doc = xmlCtxtReadMemory(parser, text.data(), static_cast<int>(text.size()), nullptr, "UTF-8", kParseOptions);
  xmlFreeParserCtxt(parser);
  if (doc && (!xmlDocGetRootElement(doc) || !EntitiesWithinBound(doc, text.size()))) {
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
