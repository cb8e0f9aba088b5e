#include "FileInfo.h"

#include <cctype>
#include <list>

#include "MSXMLDoc.h"
#include "ManifestTexts.h"
#include "winlayer/CodeSigning.h"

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

// The path as the program folder's names compare: one separator, letter case not counting.
std::string Folded(const std::string& path) {
  std::string folded = path;
  for (char& c : folded) c = c == '/' ? '\\' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

}  // namespace

CFileInfo::~CFileInfo() = default;

void CFileInfo::Parse(std::string text) {
  CMSXMLDoc doc;
  if (!doc.LoadXML(text)) return;
  std::list<IXMLNode*> children;
  doc.GetChildNodes(kManifestRootPath, &children);
  std::map<std::string, ManifestRecord> files;
  std::map<std::string, std::string> spellings;  // folded path -> the local as the manifest spells it
  std::string refusal;
  for (IXMLNode* child : children) {
    // Comments, text and CDATA between the entries are no entries ("#comment", "#text", ...).
    if (child->GetName().compare(0, 1, "#") == 0) {
      delete child;
      continue;
    }
    ManifestRecord record{Attribute(child, kManifestLocalAttr), Attribute(child, kManifestUrlAttr),
                          Attribute(child, kManifestVersionAttr), Attribute(child, kManifestSizeAttr)};
    delete child;
    if (!refusal.empty()) continue;
    std::string raw = record.local;
    record.local = NormalizeManifestPath(raw);
    if (record.local.empty()) {
      refusal = kRefusalEmptyPath;
      continue;
    }
    // A manifest comes from the server: an entry that would be written outside the program
    // folder is refused here, so neither program ever sees it.
    if (!IsSafeManifestPath(raw)) continue;
    std::string folded = Folded(record.local);
    // Every file of an update has its signature beside it: no entry may take that path.
    if (EndsWith(folded, winlayer::kSignatureSuffix)) {
      refusal = Quoted(raw) + kRefusalSignaturePath;
      continue;
    }
    auto [spelling, added] = spellings.emplace(folded, raw);
    if (!added && spelling->second != raw) {
      refusal = Quoted(spelling->second) + kRefusalSeparator + Quoted(raw) + kRefusalTwoSpellings;
      continue;
    }
    files[record.local] = record;
  }
  // An entry below another entry's path would need a folder where that file is.
  for (const auto& [folded, raw] : spellings) {
    if (!refusal.empty()) break;
    for (size_t cut = folded.find('\\'); cut != std::string::npos; cut = folded.find('\\', cut + 1)) {
      auto outer = spellings.find(folded.substr(0, cut));
      if (outer == spellings.end()) continue;
      refusal = Quoted(raw) + kRefusalInsideFile + Quoted(outer->second);
      break;
    }
  }
  m_refusal = refusal;
  if (refusal.empty()) {
    for (auto& [local, record] : files) m_files[local] = std::move(record);
  } else {
    m_files.clear();
  }
}

std::string NormalizeManifestPath(const std::string& local) {
  std::string path;
  size_t start = 0;
  while (start <= local.size()) {
    size_t end = local.find_first_of("\\/", start);
    if (end == std::string::npos) end = local.size();
    std::string part = local.substr(start, end - start);
    if (!part.empty() && part != ".") path += (path.empty() ? "" : "\\") + part;
    start = end + 1;
  }
  return path;
}

const ManifestRecord* FindManifestEntry(const std::map<std::string, ManifestRecord>& files, const std::string& local) {
  auto exact = files.find(local);
  if (exact != files.end()) return &exact->second;
  for (const auto& [key, record] : files) {
    if (IsSameLocalPath(key, local)) return &record;
  }
  return nullptr;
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
