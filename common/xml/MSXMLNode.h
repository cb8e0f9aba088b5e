// An XML node over a DOM node of the MSXML stand-in.
#pragma once

#include "XMLNode.h"

class CMSXMLNode : public IXMLNode {
 public:
  // Takes over the reference to node, which may be null (every operation then fails).
  explicit CMSXMLNode(IXMLDOMNode* node);
  CMSXMLNode(const CMSXMLNode&) = delete;
  CMSXMLNode& operator=(const CMSXMLNode&) = delete;

  std::string GetName() override;
  int GetChildNodes(std::list<IXMLNode*>* children) override;
  bool SelectSingleNode(std::string xpath, IXMLNode** out) override;
  bool GetAttribute(std::string name, std::string* out) override;
  bool GetText(std::string* out) override;
  bool GetNamespaceURI(std::string* out) override;
  ~CMSXMLNode() override;
  void Init(IXMLDOMNode* node) override;

 private:
  void ReleaseAll();

  IXMLDOMNode* m_pNode;
  // Null when the node is null or has no attributes (text, comments).
  IXMLDOMNamedNodeMap* m_pAttributes;
};

// Appends a new CMSXMLNode for each child of node, in document order; the number of children,
// or -1 when a DOM call fails (the children appended before it stay in the list).
int AppendChildNodes(IXMLDOMNode* node, std::list<IXMLNode*>* children);
