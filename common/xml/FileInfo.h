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
  // Adds every entry of the manifest, its local normalised (NormalizeManifestPath); an entry
  // spelt exactly as an earlier one replaces it. Entries whose local could reach outside the
  // program folder are left out. A manifest that no program folder can hold is refused whole
  // (no entries, m_refusal says why): two spellings of one path, an entry inside another
  // entry's file, an empty or "." path, or a path that is a signature's.
  void Parse(std::string text) override;

  std::map<std::string, ManifestRecord> m_files;
  std::string m_refusal;
};

// The local with backslashes between its parts and without empty or "." parts ("" for ".").
std::string NormalizeManifestPath(const std::string& local);

// The entry whose local names the same file as local (IsSameLocalPath), or null.
const ManifestRecord* FindManifestEntry(const std::map<std::string, ManifestRecord>& files, const std::string& local);

// Whether a manifest's local names a place inside the folder it is relative to: not empty, no
// root, drive, UNC or device prefix, no ":" and no ".." part.
bool IsSafeManifestPath(const std::string& local);

// Whether two relative paths name the same file: backslash and slash are one separator, letter
// case does not count (the program folder's names are Windows names).
bool IsSameLocalPath(const std::string& a, const std::string& b);

// A manifest text holding the entries, in the format Parse reads.
std::string FormatManifest(const std::map<std::string, ManifestRecord>& files);
