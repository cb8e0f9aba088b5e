/*
 * Fills a login profile from the server's reply and copies one profile into another. Parsing first
 * resets what the reply supplies, then reads the result, the operator and office attributes and
 * the functions. The functions stay a flat list in document order, so a tree has to be linked
 * through m_parentId.
 */
#include "SessionProfile.h"

#include "MSXMLDoc.h"
#include "ServerProtocol.h"

CSessionProfile::~CSessionProfile() {
  m_functions.clear();
}

bool CSessionProfile::ParseLoginReply(std::string reply) {
  // A stale result of an earlier attempt must not turn a failed reply into a success, and the
  // function list must not grow with each attempt.
  m_result.clear();
  m_userName.clear();
  m_userId.clear();
  m_userAttr4.clear();
  m_userAttr3.clear();
  m_siteName.clear();
  m_siteId.clear();
  m_siteAttr3.clear();
  m_siteAttr4.clear();
  // m_sessionCookie stays out of this reset, because nothing below could fill it again.
  m_functions.clear();

  CMSXMLDoc doc;
  if (!doc.LoadXML(reply)) return false;
  doc.GetNodeText(kLoginResultPath, &m_result);
  // Nothing checks whether these nodes exist, so a reply without an operator or office still
  // counts as parsed.
  doc.GetNodeAttribute(kLoginUserPath, kNameAttr, &m_userName);
  doc.GetNodeAttribute(kLoginUserPath, kIdAttr, &m_userId);
  doc.GetNodeAttribute(kLoginUserPath, kUserAttr3, &m_userAttr3);
  doc.GetNodeAttribute(kLoginUserPath, kUserAttr4, &m_userAttr4);
  doc.GetNodeAttribute(kLoginSitePath, kNameAttr, &m_siteName);
  doc.GetNodeAttribute(kLoginSitePath, kIdAttr, &m_siteId);
  doc.GetNodeAttribute(kLoginSitePath, kSiteAttr3, &m_siteAttr3);
  doc.GetNodeAttribute(kLoginSitePath, kSiteAttr4, &m_siteAttr4);

  std::list<IXMLNode*> children;
  doc.GetChildNodes(kFunctionListPath, &children);
  for (IXMLNode* child : children) {
    std::string nodeName = child->GetName();
    // Line breaks and comments between the entries are not functions.
    if (!nodeName.empty() && nodeName[0] != '#') {
      FunctionEntry entry;
      child->GetAttribute(kIdAttr, &entry.m_id);
      child->GetAttribute(kNameAttr, &entry.m_title);
      child->GetAttribute(kParentIdAttr, &entry.m_parentId);
      child->GetAttribute(kUrlAttr, &entry.m_url);
      m_functions.push_back(entry);
    }
    delete child;
  }
  // True only means that the reply was XML; whether the login succeeded stands in m_result, which
  // the caller has to examine.
  return true;
}

void CSessionProfile::CopyFrom(CSessionProfile& destination, const CSessionProfile& source) {
  destination.m_sessionCookie = source.m_sessionCookie;
  destination.m_result = source.m_result;
  destination.m_userName = source.m_userName;
  destination.m_userId = source.m_userId;
  destination.m_userAttr4 = source.m_userAttr4;
  destination.m_userAttr3 = source.m_userAttr3;
  destination.m_siteName = source.m_siteName;
  destination.m_siteId = source.m_siteId;
  destination.m_siteAttr3 = source.m_siteAttr3;
  destination.m_siteAttr4 = source.m_siteAttr4;
  // Assigning a string to itself is harmless, but list::assign must not be given iterators into
  // the same list.
  if (&destination == &source) return;
  destination.m_functions.assign(source.m_functions.begin(), source.m_functions.end());
}
