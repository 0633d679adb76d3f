#pragma once

#include "platform/ui/Geometry.h"

namespace vornik::render {

// How the logical screen (1080 × H, origin lower left, y up) lies on an output of pixels
// (origin upper left, y down): uniformly scaled to fit and centred, the rest letterboxed.
struct ViewMapping {
  int screenHeight = 2400;
  int outputWidth = 1080;
  int outputHeight = 2400;
  float scale = 1;    // pixels per logical unit
  float offsetX = 0;  // pixel position of the logical screen's left edge
  float offsetY = 0;  // pixel position of the logical screen's top edge

  static ViewMapping Fit(int screenHeight, int outputWidth, int outputHeight);

  // logical → pixel: x' = offsetX + x·scale, y' = offsetY + (H − y)·scale.
  ui::Affine LogicalToPixel() const;
  ui::Vec2 ToPixel(ui::Vec2 logical) const { return LogicalToPixel().Apply(logical); }
  ui::Vec2 ToLogical(ui::Vec2 pixel) const;
};

}  // namespace vornik::render
