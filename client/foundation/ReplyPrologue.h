// What the reply loaders share: the prologue cut and the walk over a node list.
#pragma once

#include <list>
#include <string>

#include "MSXMLDoc.h"

// The server starts its replies with a 39-character XML declaration, which the loaders drop.
// A leading XML declaration of any length is dropped (it would stand inside the element the
// wrapping loaders put around the reply); any other text is returned as it stands.
bool HasReplyPrologue(const std::string& text);
std::string StripReplyPrologue(const std::string& text);
// The loaders that cut a prologue take no text shorter than one: a plain-text answer of the
// server ("not logged in") is a failure, not an empty reply.
bool IsShorterThanPrologue(const std::string& text);

// The attribute's value; empty when the node lacks it.
std::string AttributeOf(IXMLNode& node, const char* name);

// Calls visit for every child node of xpath and deletes the node objects afterwards.
template <class Visit>
void ForEachChild(CMSXMLDoc& doc, const char* xpath, Visit visit) {
  std::list<IXMLNode*> nodes;
  doc.GetChildNodes(xpath, &nodes);
  for (IXMLNode* node : nodes) {
    visit(*node);
    delete node;
  }
}
