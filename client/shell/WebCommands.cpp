/*
 * Takes a page's command address apart and builds the layout key. The address is decoded first;
 * its text is then either loaded as XML, from which single attributes are read, or searched as raw
 * text for a popup address. The layout key goes the other way, joining encoded values with fixed
 * pieces.
 */
#include "WebCommands.h"

#include <cctype>

#include "FormEncode.h"
#include "MSXMLDoc.h"
#include "VenueTexts.h"
#include "WebCommandTexts.h"

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool ContainsNoCase(const std::string& text, const std::string& what) {
  for (size_t i = 0; i + what.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < what.size() &&
           std::tolower(static_cast<unsigned char>(text[i + k])) == std::tolower(static_cast<unsigned char>(what[k])))
      ++k;
    if (k == what.size()) return true;
  }
  return false;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  // Stepping past the inserted text keeps a replacement that contains the searched text from being
  // matched again.
  for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size()) text.replace(at, from.size(), to);
}

}  // namespace

std::string DecodeCommandText(const std::string& escaped) {
  std::string text;
  text.reserve(escaped.size());
  for (size_t i = 0; i < escaped.size(); ++i) {
    // Both digits must lie inside the text, so a trailing "%4" is copied as it stands.
    if (escaped[i] == '%' && i + 2 < escaped.size()) {
      int high = HexValue(escaped[i + 1]), low = HexValue(escaped[i + 2]);
      int value = high * 16 + low;
      // "%41" gives 4 * 16 + 1 = 65, the letter A. The result is not decoded again: "%2541"
      // becomes "%41". A zero byte would end the text early wherever it is read as a C string.
      if (high >= 0 && low >= 0 && value != 0) {
        text += static_cast<char>(value);
        i += 2;
        continue;
      }
    }
    text += escaped[i];
  }
  return text;
}

CommandXml LoadCommandXml(CMSXMLDoc& doc, const std::string& text) {
  // Tested on the raw text before the parser sees it, so a match inside a comment refuses the
  // command too.
  if (ContainsNoCase(text, "<!DOCTYPE") || ContainsNoCase(text, "<!ENTITY")) return CommandXml::Refused;
  return doc.LoadXML(text) ? CommandXml::Loaded : CommandXml::NotXml;
}

std::string CommandValue(CMSXMLDoc& doc, const char* node, const char* attribute) {
  std::string value;
  if (!doc.GetNodeAttribute(node, attribute, &value)) value.clear();
  return value;
}

std::string PopupAddress(const std::string& text) {
  size_t start = text.find(kPopupUrlStart);
  if (start == std::string::npos) return {};
  start += sizeof(kPopupUrlStart) - 1;
  // Searching from behind the start marker ignores an end marker that comes before it.
  size_t end = text.find(kPopupUrlEnd, start);
  if (end == std::string::npos) return {};
  std::string address = text.substr(start, end - start);
  ReplaceAll(address, kPieceSep, kTitleReplaceFrom);
  return address;
}

std::string ComposedLayoutKey(const std::string& part1, const std::string& part2, const std::string& session,
                              const std::string& layoutId, const std::string& rows, const std::string& columns) {
  return kComposedLayoutPrefix + FormEncode(part1) + kKeyHeaderField7 + FormEncode(part2) + kKeySessionRef +
         FormEncode(session) + kKeyLayout + FormEncode(layoutId) + kComposedPiece5 + FormEncode(rows) + kComposedPiece6 +
         FormEncode(columns);
}
