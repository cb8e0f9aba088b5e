// The update manifest FileInfo.xml: one entry per file, keyed by its path in the program folder.
#pragma once

#include <map>
#include <string>

#include "XmlConfigFile.h"

struct ManifestRecord {
  std::string local;  // path relative to the program folder, backslashes between parts
  std::string url;    // relative to the server base URL
  std::string version;
  std::string filesize;
};

class CFileInfo : public CXmlConfigFile {
 public:
  ~CFileInfo() override;
  // Adds every entry of the manifest; a later entry with the same local wins. Entries whose
  // local could reach outside the program folder are left out.
  void Parse(std::string text) override;

  std::map<std::string, ManifestRecord> m_files;
};

// Whether a manifest's local names a place inside the folder it is relative to: not empty, no
// root, drive, UNC or device prefix, no ":" and no ".." part.
bool IsSafeManifestPath(const std::string& local);

// Whether two relative paths name the same file: backslash and slash are one separator, letter
// case does not count (the program folder's names are Windows names).
bool IsSameLocalPath(const std::string& a, const std::string& b);

// A manifest text holding the entries, in the format Parse reads.
std::string FormatManifest(const std::map<std::string, ManifestRecord>& files);
