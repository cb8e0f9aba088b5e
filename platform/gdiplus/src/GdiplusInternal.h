// The native image behind Gdiplus::Image: a premultiplied ARGB32 surface.
#pragma once

#include <cairo.h>

namespace Gdiplus {

struct GpImage {
  ~GpImage();
  cairo_surface_t* surface;
};

}  // namespace Gdiplus
