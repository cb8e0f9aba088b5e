// The XML DOM stand-in: the document class DOMDocument30 and the node interfaces, with the
// members the system's code calls. Every member returns an HRESULT: S_OK with the value, S_FALSE
// with a null value where there is nothing to return (no such node, attribute or namespace),
// E_INVALIDARG for a null out pointer, E_FAIL for a selection text that does not compile.
//
// As the original component does by default, loading drops text nodes that hold only
// whitespace. `text` of an element or document is the character data of all its descendants in
// document order (text, CDATA sections, entity references), each piece as it stands; every
// whitespace-only text node that loading dropped counts as one space between the pieces around
// it (nothing at the start or the end); the whole is then trimmed of leading and trailing
// whitespace, but never of whitespace inside a CDATA section. So `<a>  one <b>two</b>\n
// <c> three </c></a>` gives "one two  three" and `<a><![CDATA[  raw <x> ]]></a>` gives
// "  raw <x> ". Below xml:space="preserve" nothing is dropped or trimmed. `text` of a text node
// is its content trimmed; of an attribute, comment or CDATA section, its content.
//
// A document may declare entities, but what its references expand to may cost at most four
// times its own size (plus 4 KB): a document past that does not load, so no getter expands more.
//
// Selections are XPath 1.0 through libxml2. The original component's default selection language
// numbers positions from 0 where XPath numbers them from 1, so selection texts stay free of
// positional predicates; plain child, descendant and attribute steps mean the same in both.
//
// Loading never reads a DTD or an external entity, nor touches the network: the texts loaded
// are replies from outside.
#pragma once

#include "oleauto.h"
#include "unknwn.h"

struct IXMLDOMNodeList;
struct IXMLDOMNamedNodeMap;
struct IXMLDOMElement;

DEFINE_GUID(IID_IXMLDOMNode, 0x2933BF80, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMDocument, 0x2933BF81, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNodeList, 0x2933BF82, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMNamedNodeMap, 0x2933BF83, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMAttribute, 0x2933BF85, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);
DEFINE_GUID(IID_IXMLDOMElement, 0x2933BF86, 0x7B36, 0x11D2, 0xB2, 0x0E, 0x00, 0xC0, 0x4F, 0x98, 0x3E, 0x60);

// Defined beside the class's registration, so that naming it links the class in.
extern const CLSID CLSID_DOMDocument30;

// The original interfaces derive from IDispatch; the system's code calls them only through
// their vtables, so here they stand on IUnknown.
struct IXMLDOMNode : public IUnknown {
  // "#text", "#comment", "#cdata-section", "#document", or the qualified name.
  virtual HRESULT STDMETHODCALLTYPE get_nodeName(BSTR* name) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_childNodes(IXMLDOMNodeList** childList) = 0;
  // S_FALSE and null for nodes that have no attributes (text, comment, document).
  virtual HRESULT STDMETHODCALLTYPE get_attributes(IXMLDOMNamedNodeMap** attributeMap) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_text(BSTR* text) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_xml(BSTR* xmlString) = 0;
  virtual HRESULT STDMETHODCALLTYPE selectSingleNode(BSTR queryString, IXMLDOMNode** resultNode) = 0;
  // S_FALSE and null for a node outside any namespace.
  virtual HRESULT STDMETHODCALLTYPE get_namespaceURI(BSTR* namespaceURI) = 0;
};

struct IXMLDOMNodeList : public IUnknown {
  // S_FALSE and null for an index out of range.
  virtual HRESULT STDMETHODCALLTYPE get_item(LONG index, IXMLDOMNode** listItem) = 0;
  virtual HRESULT STDMETHODCALLTYPE get_length(LONG* listLength) = 0;
};

struct IXMLDOMNamedNodeMap : public IUnknown {
  virtual HRESULT STDMETHODCALLTYPE getNamedItem(BSTR name, IXMLDOMNode** namedItem) = 0;
};

struct IXMLDOMElement : public IXMLDOMNode {
  virtual HRESULT STDMETHODCALLTYPE get_tagName(BSTR* tagName) = 0;
};

struct IXMLDOMAttribute : public IXMLDOMNode {
  virtual HRESULT STDMETHODCALLTYPE get_name(BSTR* attributeName) = 0;
  // A VT_BSTR with the attribute's value.
  virtual HRESULT STDMETHODCALLTYPE get_value(VARIANT* attributeValue) = 0;
};

struct IXMLDOMDocument : public IXMLDOMNode {
  // S_FALSE and null when the document is empty.
  virtual HRESULT STDMETHODCALLTYPE get_documentElement(IXMLDOMElement** domElement) = 0;
  // The text is already Unicode, so an encoding named in its declaration is ignored. A text that
  // does not parse leaves the document empty: S_FALSE and VARIANT_FALSE.
  virtual HRESULT STDMETHODCALLTYPE loadXML(BSTR bstrXML, VARIANT_BOOL* isSuccessful) = 0;
};
