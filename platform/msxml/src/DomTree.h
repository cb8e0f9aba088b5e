// Inside the DOM stand-in: the shared parsed tree and the node objects over it.
#pragma once

#include <libxml/tree.h>

#include <atomic>
#include <string>

#include "msxml2.h"
#include "winlayer/ComObject.h"

namespace msxml {

// One parsed tree, shared by the document object and every node object taken from it, so that a
// node stays valid after its document has loaded another text or has been released.
class Tree {
 public:
  // Takes ownership of doc; a null doc makes an empty tree.
  explicit Tree(xmlDocPtr doc);
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  xmlDocPtr doc() const { return doc_; }

 private:
  ~Tree();
  xmlDocPtr doc_;
  std::atomic<int> refs_{1};
};

// Loading drops whitespace-only text nodes; the node after a dropped one is marked, since `text`
// counts the dropped whitespace as one space.
void MarkSpaceBefore(xmlNodePtr node);
bool HadSpaceBefore(xmlNodePtr node);

// Text conversion between BSTR (UTF-16) and libxml2's UTF-8.
std::string Utf8FromBstr(BSTR text);
HRESULT ReturnText(const std::string& utf8, BSTR* out);

// Node values as the original component reports them.
std::string NodeName(xmlNodePtr node);
std::string NodeText(xmlNodePtr node);
std::string NodeXml(xmlNodePtr node);
std::string NamespaceOf(xmlNodePtr node);
// The first node, in document order, that the XPath query selects from context.
HRESULT SelectFirstNode(Tree* tree, xmlNodePtr context, BSTR query, IXMLDOMNode** out);

// A new node object of the right kind over node (S_FALSE and null for a null node).
HRESULT WrapNode(Tree* tree, xmlNodePtr node, IXMLDOMNode** out);

// The IXMLDOMNode members, shared by every node class and the document.
template <typename Interface>
class NodeBase : public winlayer::RefCountedObject<Interface> {
 public:
  NodeBase(Tree* tree, xmlNodePtr node, REFIID ownIid) : tree_(tree), node_(node), ownIid_(ownIid) {
    tree_->AddRef();
  }
  ~NodeBase() override { tree_->Release(); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppvObject) override {
    return this->QueryAmong(riid, ppvObject, IID_IXMLDOMNode, ownIid_);
  }

  HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) override { return ReturnText(NodeName(node_), name); }
  HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** childList) override;
  HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributeMap) override;
  HRESULT STDMETHODCALLTYPE get_text(BSTR* text) override { return ReturnText(NodeText(node_), text); }
  HRESULT STDMETHODCALLTYPE get_xml(BSTR* xmlString) override { return ReturnText(NodeXml(node_), xmlString); }
  HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) override {
    return SelectFirstNode(tree_, node_, queryString, resultNode);
  }
  HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* namespaceURI) override;

 protected:
  Tree* tree_;
  xmlNodePtr node_;

 private:
  const IID& ownIid_;
};

// The child list and attribute map objects.
HRESULT MakeChildList(Tree* tree, xmlNodePtr parent, IXMLDOMNodeList** out);
HRESULT MakeAttributeMap(Tree* tree, xmlNodePtr element, IXMLDOMNamedNodeMap** out);

template <typename Interface>
HRESULT NodeBase<Interface>::get_childNodes(IXMLDOMNodeList** childList) {
  return MakeChildList(tree_, node_, childList);
}

template <typename Interface>
HRESULT NodeBase<Interface>::get_attributes(IXMLDOMNamedNodeMap** attributeMap) {
  if (!attributeMap) return E_INVALIDARG;
  *attributeMap = nullptr;
  if (node_->type != XML_ELEMENT_NODE) return S_FALSE;
  return MakeAttributeMap(tree_, node_, attributeMap);
}

template <typename Interface>
HRESULT NodeBase<Interface>::get_namespaceURI(BSTR* namespaceURI) {
  if (!namespaceURI) return E_INVALIDARG;
  *namespaceURI = nullptr;
  std::string uri = NamespaceOf(node_);
  if (uri.empty()) return S_FALSE;
  return ReturnText(uri, namespaceURI);
}

}  // namespace msxml
