/*
 * Presents one DOM node as an object with string results, and wraps its children and XPath matches
 * in further objects of the same kind. Init takes over the node reference and fetches the
 * attribute map once, so that GetAttribute can look names up without asking the node again.
 * ReleaseAll gives both references back and serves the destructor as well as a repeated Init.
 */
#include "MSXMLNode.h"

#include "XmlStrings.h"

CMSXMLNode::CMSXMLNode(IXMLDOMNode* node) : m_pNode(nullptr), m_pAttributes(nullptr) { Init(node); }

CMSXMLNode::~CMSXMLNode() { ReleaseAll(); }

void CMSXMLNode::ReleaseAll() {
  if (m_pAttributes) m_pAttributes->Release();
  if (m_pNode) m_pNode->Release();
  // Init stores a map only when the node supplies one, so a pointer left here would stay in use
  // after its release.
  m_pAttributes = nullptr;
  m_pNode = nullptr;
}

void CMSXMLNode::Init(IXMLDOMNode* node) {
  // A second Init would otherwise leak the references taken by the first.
  ReleaseAll();
  m_pNode = node;
  if (!m_pNode) return;
  IXMLDOMNamedNodeMap* attributes = nullptr;
  if (m_pNode->get_attributes(&attributes) == S_OK) m_pAttributes = attributes;
}

std::string CMSXMLNode::GetName() {
  std::string name;
  if (m_pNode) ReadDomText(m_pNode, &IXMLDOMNode::get_nodeName, &name);
  return name;
}

int AppendChildNodes(IXMLDOMNode* node, std::list<IXMLNode*>* children) {
  IXMLDOMNodeList* list = nullptr;
  if (node->get_childNodes(&list) != S_OK || !list) return -1;
  LONG length = 0;
  // complete also steers the loop: the first item that cannot be fetched ends it and turns the
  // result into -1.
  bool complete = list->get_length(&length) == S_OK;
  for (LONG i = 0; complete && i < length; ++i) {
    IXMLDOMNode* item = nullptr;
    complete = list->get_item(i, &item) == S_OK && item;
    // The new object owns the reference to item, which is why the list alone is released below.
    if (complete) children->push_back(new CMSXMLNode(item));
  }
  list->Release();
  return complete ? static_cast<int>(length) : -1;
}

int CMSXMLNode::GetChildNodes(std::list<IXMLNode*>* children) {
  if (!children || !m_pNode) return -1;
  return AppendChildNodes(m_pNode, children);
}

bool CMSXMLNode::SelectSingleNode(std::string xpath, IXMLNode** out) {
  if (!out || !m_pNode) return false;
  BSTR query = AnsiToBstr(xpath.c_str());
  if (!query) return false;
  IXMLDOMNode* found = nullptr;
  HRESULT hr = m_pNode->selectSingleNode(query, &found);
  SysFreeString(query);
  if (hr != S_OK || !found) return false;
  *out = new CMSXMLNode(found);
  return true;
}

bool CMSXMLNode::GetAttribute(std::string name, std::string* out) {
  // A text node or comment has no map and fails here, before any conversion.
  if (!out || !m_pAttributes) return false;
  BSTR attributeName = AnsiToBstr(name.c_str());
  if (!attributeName) return false;
  IXMLDOMNode* attribute = nullptr;
  HRESULT hr = m_pAttributes->getNamedItem(attributeName, &attribute);
  SysFreeString(attributeName);
  if (hr != S_OK || !attribute) return false;
  bool read = ReadDomText(attribute, &IXMLDOMNode::get_text, out);
  attribute->Release();
  return read;
}

bool CMSXMLNode::GetText(std::string* out) {
  if (!out || !m_pNode) return false;
  return ReadDomText(m_pNode, &IXMLDOMNode::get_text, out);
}

bool CMSXMLNode::GetNamespaceURI(std::string* out) {
  if (!out || !m_pNode) return false;
  std::string uri;
  // The URI goes into a local first: an empty one counts as failure and must not overwrite the
  // caller's string.
  if (!ReadDomText(m_pNode, &IXMLDOMNode::get_namespaceURI, &uri) || uri.empty()) return false;
  *out = uri;
  return true;
}
