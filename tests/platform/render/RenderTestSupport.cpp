/*
 * Builds simple scenes from logical rects and judges the rendered pixels by colour. Boxes and
 * solid images are placed in logical units with y up, while the counting helpers walk output
 * pixels with y down, using the renderer's mapping to cross over. The counts rest on the same
 * tolerant colour comparison that tests use directly, and they read the last drawn frame, so a
 * test has to draw first.
 */
#include "platform/render/RenderTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace vornik::render::testing {

ui::Element& RenderFixture::Box(ui::Element& parent, ui::Rect rect, const char* name) {
  ui::Element& e = parent.CreateChild(name);
  // Anchors and pivot at the parent's lower left make the position the rect's own corner and the
  // size delta its full size.
  e.SetAnchors({0, 0}, {0, 0});
  e.SetPivot({0, 0});
  e.SetAnchoredPosition({rect.x, rect.y});
  e.SetSizeDelta({rect.width, rect.height});
  return e;
}

ui::Image& RenderFixture::Solid(ui::Element& parent, ui::Rect rect, ui::Color color) {
  ui::Image& image = Box(parent, rect).AddImage();
  image.SetColor(color);
  return image;
}

int RenderFixture::CountNonWhite(ui::Rect rect, int tolerance) const {
  ViewMapping m = renderer.Mapping();
  // The upper logical edge becomes the first pixel row: y 100 to 220 on the 400 high fixture
  // covers rows 90 to 149.
  ui::Vec2 topLeft = m.ToPixel({rect.x, rect.yMax()});
  ui::Vec2 bottomRight = m.ToPixel({rect.xMax(), rect.y});
  int count = 0;
  // Rounding outwards includes pixels the rect covers only partly, so softened edges count as
  // inside.
  for (int y = static_cast<int>(std::floor(topLeft.y)); y < static_cast<int>(std::ceil(bottomRight.y)); ++y) {
    for (int x = static_cast<int>(std::floor(topLeft.x)); x < static_cast<int>(std::ceil(bottomRight.x)); ++x) {
      if (!Near(renderer.PixelAt(x, y), White, tolerance)) ++count;
    }
  }
  return count;
}

int RenderFixture::CountNonWhite(int tolerance) const {
  int count = 0;
  for (int y = 0; y < renderer.Height(); ++y) {
    for (int x = 0; x < renderer.Width(); ++x) {
      if (!Near(renderer.PixelAt(x, y), White, tolerance)) ++count;
    }
  }
  return count;
}

::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance) {
  int dr = std::abs(actual.r - expected.r);
  int dg = std::abs(actual.g - expected.g);
  int db = std::abs(actual.b - expected.b);
  if (dr <= tolerance && dg <= tolerance && db <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b)
                                       << ") expected (" << int(expected.r) << "," << int(expected.g) << ","
                                       << int(expected.b) << ") within " << tolerance;
}

Rgba ToRgba(ui::Color c) {
  auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255)); };
  return {ch(c.r), ch(c.g), ch(c.b), ch(c.a)};
}

}  // namespace vornik::render::testing
