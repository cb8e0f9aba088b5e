// The two readers of the server settings file: the current server base URL and the servers the
// operator may choose at login.
#pragma once

#include <map>
#include <string>

#include "XmlConfigFile.h"

struct ServerEntry {
  std::string name;
  std::string url;
  std::string extra;
};

class CServerAddress : public CXmlConfigFile {
 public:
  void Parse(std::string text) override;
  // Reads m_url from the settings file; a missing or unreadable file leaves it as it is.
  void Load(std::string path);

  std::string m_url;
};

class CServerList : public CXmlConfigFile {
 public:
  void Parse(std::string text) override;

  // Keyed by name: listed in byte order of the names, a later entry of a name replaces it.
  std::map<std::string, ServerEntry> m_servers;
};
