#pragma once

#include <array>
#include <vector>

#include "platform/ui/Geometry.h"

namespace vornik::render {

// Outlines in an element's local units (y up), built as convex polygons that the canvas
// fills as triangle fans.

// A rectangle with circular corners, counter-clockwise from the lower-left corner's arc.
// The radius is clamped to half the shorter side; radius <= 0 gives the four corners.
std::vector<ui::Vec2> RoundedRectOutline(ui::Rect rect, float radius, int segmentsPerCorner);

// The part of a rectangle swept by a clock hand from twelve o'clock, clockwise, over
// amount × 360° (amount clamped to 0..1): the centre first, then points on the rectangle's
// border, corners included, so that amount 1 covers the whole rectangle. Empty for 0.
std::vector<ui::Vec2> RadialFillFan(ui::Rect rect, float amount);

// The filled part of a rectangle filled from the left (horizontal) or from the bottom.
ui::Rect LinearFill(ui::Rect rect, bool vertical, float amount);

// A stroke from a to b of the given thickness as a quad.
std::array<ui::Vec2, 4> ThickSegment(ui::Vec2 a, ui::Vec2 b, float thickness);

}  // namespace vornik::render
