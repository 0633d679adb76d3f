#pragma once

#include <cstdlib>
#include <ostream>

#include <gtest/gtest.h>

#include "platform/render/InputTranslator.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"

namespace vornik::render {

// Test output names the translator's outcomes instead of printing their numbers.
inline void PrintTo(InputTranslator::Outcome outcome, std::ostream* out) {
  switch (outcome) {
    case InputTranslator::Outcome::Ignored:
      *out << "Ignored";
      return;
    case InputTranslator::Outcome::Input:
      *out << "Input";
      return;
    case InputTranslator::Outcome::Resized:
      *out << "Resized";
      return;
    case InputTranslator::Outcome::Exposed:
      *out << "Exposed";
      return;
    case InputTranslator::Outcome::Quit:
      *out << "Quit";
      return;
  }
  *out << "Outcome(" << static_cast<int>(outcome) << ")";
}

}  // namespace vornik::render

namespace vornik::render::testing {

// Keeps SDL away from any display: the offscreen path needs none, and the window tests
// use SDL's dummy video driver.
inline void UseNoDisplay() { setenv("SDL_VIDEODRIVER", "dummy", 1); }

// A small logical screen (1080 × 400) drawn at half size: 540 × 200 pixels, white.
class RenderFixture : public ::testing::Test {
 protected:
  static constexpr int ScreenHeight = 400;
  static constexpr float PixelScale = 0.5f;

  RenderFixture() : runtime(ScreenHeight), renderer((UseNoDisplay(), ScreenHeight), PixelScale) {}

  // An element at a logical rect (x, y lower left, y up) directly under parent.
  ui::Element& Box(ui::Element& parent, ui::Rect rect, const char* name = "box");
  ui::Image& Solid(ui::Element& parent, ui::Rect rect, ui::Color color);
  void Draw() { renderer.Render(runtime.Root()); }
  Rgba At(float x, float y) const { return renderer.PixelAtLogical({x, y}); }
  // Pixels inside the logical rect whose colour differs from white by more than tolerance.
  int CountNonWhite(ui::Rect rect, int tolerance = 24) const;
  // The same over the whole output.
  int CountNonWhite(int tolerance = 24) const;

  ui::Runtime runtime;
  OffscreenRenderer renderer;
};

inline constexpr Rgba White{255, 255, 255, 255};
inline constexpr ui::Color Red = ui::Color::Rgba8(220, 30, 30);
inline constexpr ui::Color Blue = ui::Color::Rgba8(30, 60, 220);

// Channels equal within tolerance (alpha ignored: the surface is opaque).
::testing::AssertionResult Near(Rgba actual, Rgba expected, int tolerance = 3);
Rgba ToRgba(ui::Color c);

}  // namespace vornik::render::testing
