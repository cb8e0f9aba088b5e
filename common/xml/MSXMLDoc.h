// An XML document over the MSXML stand-in's DOM document.
#pragma once

#include "XMLDoc.h"
#include "XmlStrings.h"

class CMSXMLDoc : public IXMLDoc {
 public:
  // Creates the DOM document at once; when that fails every operation fails.
  CMSXMLDoc();
  CMSXMLDoc(const CMSXMLDoc&) = delete;
  CMSXMLDoc& operator=(const CMSXMLDoc&) = delete;

  bool LoadXML(std::string text) override;
  IXMLNode* GetRoot() override;
  ~CMSXMLDoc() override;
  bool LoadAndGetRootName(std::string text, std::string* out) override;
  bool GetNodeName(std::string xpath, std::string* out) override;
  bool GetNodeText(std::string xpath, std::string* out) override;
  bool GetNodeXml(std::string xpath, std::string* out) override;
  bool GetNodeAttribute(std::string xpath, std::string name, std::string* out) override;
  bool GetChildNodes(std::string xpath, std::list<IXMLNode*>* children) override;
  bool Create() override;
  IXMLDOMNode* SelectNode(std::string xpath) override;
  IXMLDOMNode* SelectAttribute(std::string xpath, std::string name) override;

 private:
  bool ReadSelectedText(const std::string& xpath, DomTextGetter getter, std::string* out);

  IXMLDOMDocument* m_pDoc;
};
