/*
 * Reads the server settings XML in two ways: as the current base URL with its code page, and as a
 * map of servers to choose from. Text that does not load changes nothing in either object.
 */
#include "ServerSettings.h"

#include <list>

#include "MSXMLDoc.h"
#include "ServerProtocol.h"
#include "StartupTexts.h"

void CServerAddress::Parse(std::string text) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(text)) return;
  doc.GetNodeText(kServerAddressPath, &m_url);
  std::string codePage;
  if (doc.GetNodeText(kServerCodePagePath, &codePage)) ServerCodePageFromName(codePage, &m_codePage);
}

void CServerAddress::Load(std::string path) { LoadFile(path); }

void CServerList::Parse(std::string text) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(text)) return;
  std::list<IXMLNode*> children;
  doc.GetChildNodes(kServerListPath, &children);
  for (IXMLNode* child : children) {
    // The file's line breaks and comments are children too; only elements are servers.
    std::string nodeName = child->GetName();
    if (!nodeName.empty() && nodeName[0] != '#') {
      ServerEntry entry;
      child->GetAttribute(kNameAttr, &entry.name);
      child->GetAttribute(kServerUrlAttr, &entry.url);
      child->GetAttribute(kServerExtraAttr, &entry.extra);
      // The map is not cleared beforehand, so parsing a second text merges its servers into those
      // already held.
      m_servers[entry.name] = entry;
    }
    // Outside the condition, so that skipped text and comment nodes are freed too.
    delete child;
  }
}
