// What the server told the client at login: the session cookie, the result, the operator's and
// the site's fields, and the function list that builds the main view's tree.
#pragma once

#include <list>
#include <string>

struct FunctionEntry {
  std::string m_id;
  std::string m_title;
  std::string m_parentId;
  std::string m_url;
};

class CSessionProfile {
 public:
  CSessionProfile() = default;
  CSessionProfile(const CSessionProfile&) = delete;
  CSessionProfile& operator=(const CSessionProfile&) = delete;
  virtual ~CSessionProfile();

  // Fills the profile from a login reply. Every member but the session cookie starts empty, so
  // nothing of an earlier attempt survives; false when the text is not XML.
  bool ParseLoginReply(std::string reply);
  // Copies the ten strings; the function list only when the two are different objects.
  static void CopyFrom(CSessionProfile& destination, const CSessionProfile& source);

  std::string m_sessionCookie;
  std::string m_result;
  std::string m_userName;
  std::string m_userId;
  std::string m_userAttr4;
  std::string m_userAttr3;
  std::string m_siteName;
  std::string m_siteId;
  std::string m_siteAttr3;
  std::string m_siteAttr4;
  std::list<FunctionEntry> m_functions;
};
