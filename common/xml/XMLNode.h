// A node of an XML text, addressed by XPath; see MSXMLNode.h for the DOM-backed one.
#pragma once

#include <list>
#include <string>

#include "msxml2.h"

class IXMLNode {
 public:
  // Empty when the node is null.
  virtual std::string GetName() = 0;
  // Appends one new node per child (the caller deletes them); the number of children, -1 on failure.
  virtual int GetChildNodes(std::list<IXMLNode*>* children) = 0;
  // A new node (the caller deletes it) into out.
  virtual bool SelectSingleNode(std::string xpath, IXMLNode** out) = 0;
  virtual bool GetAttribute(std::string name, std::string* out) = 0;
  virtual bool GetText(std::string* out) = 0;
  virtual bool GetNamespaceURI(std::string* out) = 0;
  virtual ~IXMLNode() {}
  // Takes over the reference to node and fetches its attribute map.
  virtual void Init(IXMLDOMNode* node) = 0;
};
