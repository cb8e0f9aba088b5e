#include "FileInfo.h"

#include <cctype>
#include <list>

#include "MSXMLDoc.h"
#include "ManifestTexts.h"

namespace {

std::string Attribute(IXMLNode* node, const char* name) {
  std::string value;
  node->GetAttribute(name, &value);
  return value;
}

std::string EscapeAttribute(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

}  // namespace

CFileInfo::~CFileInfo() = default;

void CFileInfo::Parse(std::string text) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(text)) return;
  std::list<IXMLNode*> children;
  doc.GetChildNodes(kManifestRootPath, &children);
  for (IXMLNode* child : children) {
    ManifestRecord record{Attribute(child, kManifestLocalAttr), Attribute(child, kManifestUrlAttr),
                          Attribute(child, kManifestVersionAttr), Attribute(child, kManifestSizeAttr)};
    // A manifest comes from the server: an entry that would be written outside the program
    // folder is refused here, so neither program ever sees it.
    if (IsSafeManifestPath(record.local)) m_files[record.local] = record;
    delete child;
  }
}

bool IsSafeManifestPath(const std::string& local) {
  if (local.empty()) return false;
  if (local[0] == '\\' || local[0] == '/') return false;  // a root, a UNC or a device prefix
  if (local.find(':') != std::string::npos) return false;  // a drive or a stream name
  size_t start = 0;
  while (start <= local.size()) {
    size_t end = local.find_first_of("\\/", start);
    if (end == std::string::npos) end = local.size();
    std::string part = local.substr(start, end - start);
    // Trailing dots and blanks are dropped from Windows names, so "..." or ".. " is ".." too.
    size_t keep = part.find_last_not_of(". ");
    if (!part.empty() && keep == std::string::npos && part.find("..") != std::string::npos) return false;
    start = end + 1;
  }
  return true;
}

bool IsSameLocalPath(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '/' ? '\\' : a[i];
    char y = b[i] == '/' ? '\\' : b[i];
    if (std::tolower(static_cast<unsigned char>(x)) != std::tolower(static_cast<unsigned char>(y))) return false;
  }
  return true;
}

std::string FormatManifest(const std::map<std::string, ManifestRecord>& files) {
  std::string text = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<") + kManifestRootElement + ">\r\n";
  for (const auto& [local, record] : files) {
    text += std::string("  <") + kManifestEntryElement + " " + kManifestLocalAttr + "=\"" + EscapeAttribute(record.local) +
            "\" " + kManifestUrlAttr + "=\"" + EscapeAttribute(record.url) + "\" " + kManifestVersionAttr + "=\"" +
            EscapeAttribute(record.version) + "\" " + kManifestSizeAttr + "=\"" + EscapeAttribute(record.filesize) +
            "\"/>\r\n";
  }
  return text + "</" + kManifestRootElement + ">\r\n";
}
