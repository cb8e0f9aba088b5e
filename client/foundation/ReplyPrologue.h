#pragma once

#include <string>

// The server starts its replies with a 39-character XML declaration, which the loaders drop.
// Only a real declaration of that length is dropped; any other text is returned as it stands.
bool HasReplyPrologue(const std::string& text);
std::string StripReplyPrologue(const std::string& text);
