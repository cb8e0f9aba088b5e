// The two readers of the server settings file: the current server base URL and the servers the
// operator may choose at login.
#pragma once

#include <map>
#include <string>

#include "ServerCodePage.h"
#include "XmlConfigFile.h"

struct ServerEntry {
  std::string name;
  std::string url;
  std::string extra;
};

class CServerAddress : public CXmlConfigFile {
 public:
  void Parse(std::string text) override;
  // Reads m_url and m_codePage from the settings file; a missing or unreadable file leaves them
  // as they are.
  void Load(std::string path);

  std::string m_url;
  // The server's code page; a missing or unknown name leaves GBK.
  ServerCodePage m_codePage = ServerCodePage::kGbk;
};

class CServerList : public CXmlConfigFile {
 public:
  void Parse(std::string text) override;

  // Keyed by name: listed in byte order of the names, a later entry of a name replaces it.
  std::map<std::string, ServerEntry> m_servers;
};
