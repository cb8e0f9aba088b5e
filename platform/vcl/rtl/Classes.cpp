/*
 * Keeps the ownership tree of components and the splitting and joining of string lists. A
 * component enters its owner's list on construction and leaves it on destruction, so deleting
 * either side first leaves no dangling entry.
 */
#include "Classes.hpp"

#include <algorithm>

#include "SysUtils.hpp"

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->Insert(this);
}

TComponent::~TComponent() {
  // Owned components go first, the last created first, as the original framework frees them.
  while (!components_.empty()) {
    TComponent* last = components_.back();
    components_.pop_back();
    // Cleared so that the child's destructor does not call Remove on the list being emptied here.
    last->owner_ = nullptr;
    delete last;
  }
  if (owner_) owner_->Remove(this);
}

void TComponent::Insert(TComponent* component) { components_.push_back(component); }

void TComponent::Remove(TComponent* component) {
  components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

const std::string& TStringList::Strings(int index) const {
  if (index < 0 || index >= Count()) throw EListError("List index out of bounds (" + IntToStr(index) + ")");
  return lines_[index];
}

std::string TStringList::Text() const {
  std::string text;
  for (const auto& line : lines_) text += line + "\r\n";
  return text;
}

void TStringList::SetText(const std::string& text) {
  lines_.clear();
  std::string line;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\r' || c == '\n') {
      lines_.push_back(line);
      line.clear();
      // Counts CR LF as one break: "a\r\n\nb" gives "a", "" and "b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
    }
  }
  // Text ending in a break adds no empty last line.
  if (!line.empty()) lines_.push_back(line);
}

}  // namespace vcl
