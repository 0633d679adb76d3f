#pragma once

#include "platform/ui/Geometry.h"

// How far apart two colours are for a reader, as the accessibility guidelines measure
// it: the ratio of their relative luminances, each lifted by 0.05, from 1 (the same) to
// 21 (black on white). Text needs 4.5 (3 when large), a control's outline or state mark 3.
namespace vornik::ui {

inline constexpr float TextContrastMinimum = 4.5f;
inline constexpr float LargeTextContrastMinimum = 3.0f;
inline constexpr float NonTextContrastMinimum = 3.0f;

// The relative luminance of an opaque colour (its alpha is ignored): the sRGB channels
// made linear, weighted 0.2126, 0.7152, 0.0722.
float RelativeLuminance(Color color);
// The contrast ratio of two opaque colours; the order does not matter.
float ContrastRatio(Color a, Color b);
// `over` drawn with its alpha onto the opaque `under`.
Color Composite(Color over, Color under);

// Text counts as large from 24 reference pixels, or 18.66 when bold; `unitsPerPixel` says
// how many logical units make one such pixel on this screen.
bool IsLargeText(float fontSize, bool bold, float unitsPerPixel);

}  // namespace vornik::ui
