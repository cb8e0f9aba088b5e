/*
 * Wraps one DOM document so that callers can address its nodes by XPath and get back plain strings
 * or node objects. The constructor creates the document and LoadXML fills it; the string readers
 * then go through SelectNode, convert with ReadDomText and release the DOM reference before they
 * return. The document pointer is shared by these calls, so a text has to be loaded before a query
 * can find its nodes. When creation fails the pointer stays null, and the operations report
 * failure instead of using it.
 */
#include "MSXMLDoc.h"

#include "MSXMLNode.h"
#include "XmlStrings.h"
#include "XmlTexts.h"
#include "objbase.h"

CMSXMLDoc::CMSXMLDoc() : m_pDoc(nullptr) { Create(); }

CMSXMLDoc::~CMSXMLDoc() {
  if (m_pDoc) m_pDoc->Release();
}

bool CMSXMLDoc::Create() {
  // Create can be called again, so the old document is given up first. The pointer is nulled at
  // once because a failed creation returns early and must not leave a released document behind.
  if (m_pDoc) m_pDoc->Release();
  m_pDoc = nullptr;
  IXMLDOMDocument* doc = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_DOMDocument30, nullptr, CLSCTX_INPROC_SERVER, IID_IXMLDOMDocument,
                                reinterpret_cast<void**>(&doc));
  if (FAILED(hr) || !doc) return false;
  m_pDoc = doc;
  return true;
}

bool CMSXMLDoc::LoadXML(std::string text) {
  size_t at = text.find(kServerExceptionText);
  // sizeof counts the terminating NUL of the array, hence the - 1.
  if (at != std::string::npos) text.erase(at, sizeof(kServerExceptionText) - 1);
  if (!m_pDoc) return false;
  BSTR xml = AnsiToBstr(text.c_str());
  VARIANT_BOOL loaded = VARIANT_FALSE;
  HRESULT hr = m_pDoc->loadXML(xml, &loaded);
  SysFreeString(xml);
  // loadXML answers a text that is not well-formed with S_FALSE, which SUCCEEDED accepts, so the
  // flag has to be tested as well.
  return SUCCEEDED(hr) && loaded == VARIANT_TRUE;
}

IXMLNode* CMSXMLDoc::GetRoot() {
  if (!m_pDoc) return nullptr;
  IXMLDOMElement* root = nullptr;
  if (m_pDoc->get_documentElement(&root) != S_OK || !root) return nullptr;
  // The node object takes over the reference to root, so there is no Release here.
  return new CMSXMLNode(root);
}

bool CMSXMLDoc::LoadAndGetRootName(std::string text, std::string* out) {
  if (!LoadXML(text)) return false;
  IXMLNode* root = GetRoot();
  if (!root) return false;
  if (out) *out = root->GetName();
  delete root;
  return true;
}

IXMLDOMNode* CMSXMLDoc::SelectNode(std::string xpath) {
  if (!m_pDoc) return nullptr;
  if (xpath.empty()) {
    IXMLDOMElement* root = nullptr;
    if (m_pDoc->get_documentElement(&root) != S_OK) return nullptr;
    return root;
  }
  BSTR query = AnsiToBstr(xpath.c_str());
  if (!query) return nullptr;
  IXMLDOMNode* found = nullptr;
  HRESULT hr = m_pDoc->selectSingleNode(query, &found);
  SysFreeString(query);
  // No match comes back as S_FALSE, also a success code, so the test is for S_OK and not
  // SUCCEEDED.
  return hr == S_OK ? found : nullptr;
}

bool CMSXMLDoc::ReadSelectedText(const std::string& xpath, DomTextGetter getter, std::string* out) {
  if (!out) return false;
  IXMLDOMNode* node = SelectNode(xpath);
  if (!node) return false;
  bool read = ReadDomText(node, getter, out);
  node->Release();
  return read;
}

bool CMSXMLDoc::GetNodeName(std::string xpath, std::string* out) {
  return ReadSelectedText(xpath, &IXMLDOMNode::get_nodeName, out);
}

bool CMSXMLDoc::GetNodeText(std::string xpath, std::string* out) {
  return ReadSelectedText(xpath, &IXMLDOMNode::get_text, out);
}

bool CMSXMLDoc::GetNodeXml(std::string xpath, std::string* out) {
  return ReadSelectedText(xpath, &IXMLDOMNode::get_xml, out);
}

IXMLDOMNode* CMSXMLDoc::SelectAttribute(std::string xpath, std::string name) {
  IXMLDOMNode* node = SelectNode(xpath);
  if (!node) return nullptr;
  IXMLDOMNamedNodeMap* attributes = nullptr;
  HRESULT hr = node->get_attributes(&attributes);
  // The map holds its own reference, so the node can go before the lookup.
  node->Release();
  if (hr != S_OK || !attributes) return nullptr;
  IXMLDOMNode* attribute = nullptr;
  BSTR attributeName = AnsiToBstr(name.c_str());
  if (attributeName) hr = attributes->getNamedItem(attributeName, &attribute);
  SysFreeString(attributeName);
  attributes->Release();
  return attributeName && hr == S_OK ? attribute : nullptr;
}

bool CMSXMLDoc::GetNodeAttribute(std::string xpath, std::string name, std::string* out) {
  if (!out) return false;
  IXMLDOMNode* attribute = SelectAttribute(xpath, name);
  if (!attribute) return false;
  bool read = ReadDomText(attribute, &IXMLDOMNode::get_text, out);
  attribute->Release();
  return read;
}

bool CMSXMLDoc::GetChildNodes(std::string xpath, std::list<IXMLNode*>* children) {
  if (!children) return false;
  IXMLDOMNode* node = SelectNode(xpath);
  if (!node) return false;
  // A node without children gives 0, which counts as success; -1 is the failure value.
  bool complete = AppendChildNodes(node, children) >= 0;
  node->Release();
  return complete;
}
