// The panel: a windowed control that draws its caption inside bevels.
#pragma once

#include "Controls.hpp"

namespace vcl {

class TCustomPanel : public TWinControl {
 public:
  explicit TCustomPanel(TComponent* owner);
  TAlignment Alignment = taCenter;
  bool AutoSize = false;
  TBevelCut BevelInner = bvNone;
  TBevelCut BevelOuter = bvRaised;
  TBorderStyle BorderStyle = bsNone;
  bool FullRepaint = true;
  bool Locked = false;
};

class TPanel : public TCustomPanel {
 public:
  explicit TPanel(TComponent* owner) : TCustomPanel(owner) {}
};

}  // namespace vcl
