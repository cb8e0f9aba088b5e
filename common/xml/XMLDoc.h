// An XML text with its nodes addressed by XPath; see MSXMLDoc.h for the DOM-backed one.
// Every operation reports failure by its result and then leaves its out argument unchanged.
#pragma once

#include <list>
#include <string>

#include "XMLNode.h"
#include "msxml2.h"

class IXMLDoc {
 public:
  virtual bool LoadXML(std::string text) = 0;
  // A new node over the document element (the caller deletes it), or null.
  virtual IXMLNode* GetRoot() = 0;
  virtual ~IXMLDoc() {}
  virtual bool LoadAndGetRootName(std::string text, std::string* out) = 0;
  // An empty xpath addresses the document element.
  virtual bool GetNodeName(std::string xpath, std::string* out) = 0;
  virtual bool GetNodeText(std::string xpath, std::string* out) = 0;
  virtual bool GetNodeXml(std::string xpath, std::string* out) = 0;
  virtual bool GetNodeAttribute(std::string xpath, std::string name, std::string* out) = 0;
  // Appends one new node per child, in document order; the caller deletes them.
  virtual bool GetChildNodes(std::string xpath, std::list<IXMLNode*>* children) = 0;
  virtual bool Create() = 0;
  // A reference the caller releases, or null.
  virtual IXMLDOMNode* SelectNode(std::string xpath) = 0;
  virtual IXMLDOMNode* SelectAttribute(std::string xpath, std::string name) = 0;
};
