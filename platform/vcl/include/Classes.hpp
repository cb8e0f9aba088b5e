// Component model subset: ownership (an owner frees its components with itself), events and
// string lists.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vcl {

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* sender)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  TComponent* Owner() const { return owner_; }
  int ComponentCount() const { return static_cast<int>(components_.size()); }
  TComponent* Components(int index) const { return components_.at(index); }
  std::string Name;
  // Marks a component that is part of another (it is streamed with its owner).
  void SetSubComponent(bool isSubComponent) { subComponent_ = isSubComponent; }
  bool IsSubComponent() const { return subComponent_; }

 private:
  void Insert(TComponent* component);
  void Remove(TComponent* component);

  TComponent* owner_ = nullptr;
  std::vector<TComponent*> components_;
  bool subComponent_ = false;
};

class TStringList : public TObject {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  const std::string& Strings(int index) const;
  void Add(const std::string& line) { lines_.push_back(line); }
  void Clear() { lines_.clear(); }
  // Lines joined with CR LF after each, as the original lists do.
  std::string Text() const;
  // Splits at CR LF, LF or CR.
  void SetText(const std::string& text);

 private:
  std::vector<std::string> lines_;
};

}  // namespace vcl
