// The state of a window's own scroll bars, kept in its Scroll slot. Internal to the layer.
#pragma once

#include <memory>

#include "WinScrollBars.h"

namespace winlayer {

struct WindowScrollBar {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 0, 0, 0, 0};
  bool visible = false;
  bool enabled = true;
};

struct ScrollBarsState {
  WindowScrollBar bars[2];  // SB_HORZ, SB_VERT
};

// How much of the window its visible bars take from the client area (cx: the vertical bar's
// width, cy: the horizontal bar's height).
SIZE ScrollBarInsets(const std::shared_ptr<void>& slot);

}  // namespace winlayer
