// Reading the command addresses of server pages: the command text behind the prefix, its XML,
// the popup address of code 3 and the composed layout key of code 4.
#pragma once

#include <string>

class CMSXMLDoc;

// The address without kCommandUrlPrefix, every percent-escape decoded (the bytes are UTF-8 text);
// an escape that is not two hexadecimal digits, and %00, stay as they are.
std::string DecodeCommandText(const std::string& escaped);

enum class CommandXml { Loaded, NotXml, Refused };
// Loads a command text. A text that declares a document type or an entity is refused: commands
// carry plain elements and attributes only.
CommandXml LoadCommandXml(CMSXMLDoc& doc, const std::string& text);

// The value of a command node's attribute; empty when the node or the attribute is missing.
std::string CommandValue(CMSXMLDoc& doc, const char* node, const char* attribute);

// Code 3: the text between kPopupUrlStart and the first kPopupUrlEnd after it, each kPieceSep
// made '&'; empty when either marker is missing.
std::string PopupAddress(const std::string& text);

// Code 4: a session's layout key; each value is form-encoded, so none changes its structure.
std::string ComposedLayoutKey(const std::string& part1, const std::string& part2, const std::string& session,
                              const std::string& layoutId, const std::string& rows, const std::string& columns);
