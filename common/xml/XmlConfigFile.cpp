#include "XmlConfigFile.h"

#include "AppFiles.h"

CXmlConfigFile::~CXmlConfigFile() = default;

bool CXmlConfigFile::LoadFile(std::string path) {
  std::string text;
  if (!ReadWholeFile(path, &text)) return false;
  // Settings files are UTF-8; editors may put a byte-order mark in front.
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  Parse(text);
  return true;
}
