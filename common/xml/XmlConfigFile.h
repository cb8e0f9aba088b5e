// Base of the small XML settings readers: read a whole file, hand its text to Parse.
#pragma once

#include <string>

class CXmlConfigFile {
 public:
  virtual ~CXmlConfigFile();
  virtual void Parse(std::string text) = 0;
  // False when the file cannot be read; Parse is then not called.
  virtual bool LoadFile(std::string path);
};
