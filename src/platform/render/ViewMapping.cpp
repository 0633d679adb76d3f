/*
 * Fits the logical screen into a pixel output by one scale and two offsets, from which both
 * conversions, each the inverse of the other, are built and so must change together.
 */
#include "platform/render/ViewMapping.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Runtime.h"

namespace vornik::render {

ViewMapping ViewMapping::Fit(int screenHeight, int outputWidth, int outputHeight) {
  ViewMapping m;
  // At least 1 each: the sizes are divided by below, and ToLogical divides by the scale.
  m.screenHeight = std::max(screenHeight, 1);
  m.outputWidth = std::max(outputWidth, 1);
  m.outputHeight = std::max(outputHeight, 1);
  float logicalWidth = static_cast<float>(ui::Runtime::ScreenWidth);
  float logicalHeight = static_cast<float>(m.screenHeight);
  // The tighter side decides: 1080 × 2400 on 1200 × 2400 gives scale 1 and offsetX 60.
  m.scale =
      std::min(static_cast<float>(m.outputWidth) / logicalWidth, static_cast<float>(m.outputHeight) / logicalHeight);
  // Whole-pixel offsets keep the edges of the screen crisp.
  m.offsetX = std::floor((static_cast<float>(m.outputWidth) - logicalWidth * m.scale) / 2);
  m.offsetY = std::floor((static_cast<float>(m.outputHeight) - logicalHeight * m.scale) / 2);
  return m;
}

ui::Affine ViewMapping::LogicalToPixel() const {
  return {scale, 0, 0, -scale, offsetX, offsetY + static_cast<float>(screenHeight) * scale};
}

ui::Vec2 ViewMapping::ToLogical(ui::Vec2 pixel) const {
  return {(pixel.x - offsetX) / scale, static_cast<float>(screenHeight) - (pixel.y - offsetY) / scale};
}

}  // namespace vornik::render
