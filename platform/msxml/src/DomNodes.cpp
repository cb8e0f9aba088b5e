/*
 * Turns raw libxml2 nodes into the COM objects that callers hold. WrapNode picks the class that
 * fits a node's type, while MakeChildList and MakeAttributeMap build the collections, whose items
 * go back through WrapNode when asked for. All these objects keep bare node pointers, valid only
 * while the tree exists, so each also holds a counted reference on the shared Tree. The last
 * Release frees the tree with all its nodes.
 */
#include <new>
#include <vector>

#include "DomTree.h"
#include "WinNls.h"

namespace msxml {

namespace {
// The address marks a node; nothing is stored there.
char g_spaceBefore;
}  // namespace

// The mark sits in the field libxml2 leaves to applications, so nothing else may use that field on
// these nodes.
void MarkSpaceBefore(xmlNodePtr node) { node->_private = &g_spaceBefore; }

bool HadSpaceBefore(xmlNodePtr node) { return node->_private == &g_spaceBefore; }

// A null doc, as on creation or after a failed load, becomes a document with no root, so queries
// still have a tree to run on.
Tree::Tree(xmlDocPtr doc) : doc_(doc ? doc : xmlNewDoc(BAD_CAST "1.0")) {}

Tree::~Tree() {
  if (doc_) xmlFreeDoc(doc_);
}

std::string Utf8FromBstr(BSTR text) {
  if (!text) return std::string();
  return winlayer::Utf16ToUtf8(text, SysStringLen(text));
}

// The caller owns the BSTR. Empty text gives an allocated empty string, so a null result can only
// mean that memory ran out.
HRESULT ReturnText(const std::string& utf8, BSTR* out) {
  if (!out) return E_INVALIDARG;
  std::u16string wide = winlayer::Utf8ToUtf16(utf8);
  *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  return *out ? S_OK : E_OUTOFMEMORY;
}

namespace {

class PlainNode final : public NodeBase<IXMLDOMNode> {
 public:
  PlainNode(Tree* tree, xmlNodePtr node) : NodeBase(tree, node, IID_IXMLDOMNode) {}
};

class ElementNode final : public NodeBase<IXMLDOMElement> {
 public:
  ElementNode(Tree* tree, xmlNodePtr node) : NodeBase(tree, node, IID_IXMLDOMElement) {}
  HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) override { return get_nodeName(tagName); }
};

class AttributeNode final : public NodeBase<IXMLDOMAttribute> {
 public:
  AttributeNode(Tree* tree, xmlNodePtr node) : NodeBase(tree, node, IID_IXMLDOMAttribute) {}
  HRESULT STDMETHODCALLTYPE get_name(BSTR* attributeName) override { return get_nodeName(attributeName); }
  HRESULT STDMETHODCALLTYPE get_value(VARIANT* attributeValue) override {
    if (!attributeValue) return E_INVALIDARG;
    // Until the text is in place the type stays VT_EMPTY, so a caller may clear the variant after
    // a failure too.
    VariantInit(attributeValue);
    HRESULT hr = get_text(&attributeValue->bstrVal);
    if (SUCCEEDED(hr)) attributeValue->vt = VT_BSTR;
    return hr;
  }
};

// A snapshot of a node's children: nothing in the stand-in changes a tree after loading.
class ChildList final : public winlayer::RefCountedObject<IXMLDOMNodeList> {
 public:
  ChildList(Tree* tree, std::vector<xmlNodePtr> nodes) : tree_(tree), nodes_(std::move(nodes)) { tree_->AddRef(); }
  ~ChildList() { tree_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryAmong(riid, ppvObject, IID_IXMLDOMNodeList);
  }
  HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) override {
    if (!listItem) return E_INVALIDARG;
    *listItem = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return S_FALSE;
    // Each call builds a new object, so asking twice for one index gives two objects over the same
    // node.
    return WrapNode(tree_, nodes_[index], listItem);
  }
  HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) override {
    if (!listLength) return E_INVALIDARG;
    *listLength = static_cast<LONG>(nodes_.size());
    return S_OK;
  }

 private:
  Tree* tree_;
  std::vector<xmlNodePtr> nodes_;
};

class AttributeMap final : public winlayer::RefCountedObject<IXMLDOMNamedNodeMap> {
 public:
  AttributeMap(Tree* tree, xmlNodePtr element) : tree_(tree), element_(element) { tree_->AddRef(); }
  ~AttributeMap() { tree_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return QueryAmong(riid, ppvObject, IID_IXMLDOMNamedNodeMap);
  }
  // By qualified name, as written in the text.
  HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** namedItem) override {
    if (!namedItem) return E_INVALIDARG;
    *namedItem = nullptr;
    std::string wanted = Utf8FromBstr(name);
    // libxml2 keeps namespace declarations apart from properties, so asking for xmlns finds
    // nothing.
    for (xmlAttrPtr a = element_->properties; a; a = a->next) {
      if (NodeName(reinterpret_cast<xmlNodePtr>(a)) == wanted)
        return WrapNode(tree_, reinterpret_cast<xmlNodePtr>(a), namedItem);
    }
    return S_FALSE;
  }

 private:
  Tree* tree_;
  xmlNodePtr element_;
};

// Passes the new object's first reference on to the caller; a null node here is a failed nothrow
// new.
template <typename Node>
HRESULT Hand(Node* node, IXMLDOMNode** out) {
  if (!node) return E_OUTOFMEMORY;
  *out = node;
  return S_OK;
}

}  // namespace

// The class must follow the node's type, because get_documentElement casts the result straight to
// IXMLDOMElement. A null node, such as the root of an empty tree, gives S_FALSE.
HRESULT WrapNode(Tree* tree, xmlNodePtr node, IXMLDOMNode** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (!node) return S_FALSE;
  switch (node->type) {
    case XML_ELEMENT_NODE: return Hand(new (std::nothrow) ElementNode(tree, node), out);
    case XML_ATTRIBUTE_NODE: return Hand(new (std::nothrow) AttributeNode(tree, node), out);
    case XML_NAMESPACE_DECL: return S_FALSE;  // not a node in libxml2's sense
    default: return Hand(new (std::nothrow) PlainNode(tree, node), out);
  }
}

HRESULT MakeChildList(Tree* tree, xmlNodePtr parent, IXMLDOMNodeList** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  std::vector<xmlNodePtr> nodes;
  // An entity reference's children belong to the entity's declaration.
  if (parent->type != XML_ENTITY_REF_NODE) {
    for (xmlNodePtr child = parent->children; child; child = child->next) nodes.push_back(child);
  }
  auto* list = new (std::nothrow) ChildList(tree, std::move(nodes));
  if (!list) return E_OUTOFMEMORY;
  *out = list;
  return S_OK;
}

// The node must be an element, since the map reads its properties; get_attributes checks that
// first. An element without attributes still gets a map, in which lookups give S_FALSE.
HRESULT MakeAttributeMap(Tree* tree, xmlNodePtr element, IXMLDOMNamedNodeMap** out) {
  if (!out) return E_INVALIDARG;
  auto* map = new (std::nothrow) AttributeMap(tree, element);
  *out = map;
  return map ? S_OK : E_OUTOFMEMORY;
}

}  // namespace msxml
