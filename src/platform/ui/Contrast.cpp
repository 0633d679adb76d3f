/*
 * Turns sRGB colours into luminances and contrast ratios, flattens a translucent colour onto an
 * opaque one and sorts text by size, keeping no state.
 */
#include "platform/ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace vornik::ui {
namespace {

float Linear(float channel) {
  float c = std::clamp(channel, 0.0f, 1.0f);
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}  // namespace

float RelativeLuminance(Color color) {
  return 0.2126f * Linear(color.r) + 0.7152f * Linear(color.g) + 0.0722f * Linear(color.b);
}

float ContrastRatio(Color a, Color b) {
  float la = RelativeLuminance(a);
  float lb = RelativeLuminance(b);
  // Dividing the larger by the smaller makes the argument order irrelevant; the added 0.05 keeps
  // the divisor above zero for black.
  return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Composite(Color over, Color under) {
  float a = std::clamp(over.a, 0.0f, 1.0f);
  auto mix = [a](float top, float bottom) { return top * a + bottom * (1 - a); };
  return {mix(over.r, under.r), mix(over.g, under.g), mix(over.b, under.b), 1};
}

bool IsLargeText(float fontSize, bool bold, float unitsPerPixel) {
  // 36 units at 1.5 units per pixel are 24 pixels: large without bold.
  float pixels = fontSize / unitsPerPixel;
  return pixels >= (bold ? 18.66f : 24.0f);
}

}  // namespace vornik::ui
