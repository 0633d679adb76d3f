/*
 * Turns rectangles and line ends into the point lists and sub-rectangles behind rounded corners,
 * partial fills and thick strokes. The functions are plain geometry in units with y up: they keep
 * no state between calls and can be called in any order. RadialFillFan gathers clock angles and
 * has BorderPoint turn them into border points, while the others work straight from corners or end
 * points.
 */
#include "platform/render/Shapes.h"

#include <algorithm>
#include <cmath>

namespace vornik::render {
namespace {

constexpr float Pi = 3.14159265358979f;
constexpr int RadialSegments = 72;

// The point where a ray from the centre at the clock angle (0 = up, clockwise) leaves the rect.
ui::Vec2 BorderPoint(ui::Rect rect, float angle) {
  // Sine goes to x and cosine to y because the angle starts at up and runs clockwise: Pi / 2 gives
  // (1, 0), the right side.
  float dx = std::sin(angle);
  float dy = std::cos(angle);
  float halfW = rect.width / 2;
  float halfH = rect.height / 2;
  // A direction with almost no movement along an axis gets a huge distance, so min picks the other
  // side and nothing is divided by zero. In a 100 by 50 rect at angle 0, tx is 1e30 and ty 25.
  float tx = std::abs(dx) > 1e-6f ? halfW / std::abs(dx) : 1e30f;
  float ty = std::abs(dy) > 1e-6f ? halfH / std::abs(dy) : 1e30f;
  float t = std::min(tx, ty);
  return {rect.x + halfW + dx * t, rect.y + halfH + dy * t};
}

}  // namespace

std::vector<ui::Vec2> RoundedRectOutline(ui::Rect rect, float radius, int segmentsPerCorner) {
  radius = std::min({radius, rect.width / 2, rect.height / 2});
  if (radius <= 0) {
    return {{rect.x, rect.y}, {rect.xMax(), rect.y}, {rect.xMax(), rect.yMax()}, {rect.x, rect.yMax()}};
  }
  segmentsPerCorner = std::max(segmentsPerCorner, 1);
  // Arc centres, counter-clockwise from lower left, each with the angle its arc starts at.
  const ui::Vec2 centres[4] = {{rect.x + radius, rect.y + radius},
                               {rect.xMax() - radius, rect.y + radius},
                               {rect.xMax() - radius, rect.yMax() - radius},
                               {rect.x + radius, rect.yMax() - radius}};
  const float starts[4] = {Pi, 1.5f * Pi, 0, 0.5f * Pi};
  std::vector<ui::Vec2> points;
  points.reserve(static_cast<std::size_t>(4 * (segmentsPerCorner + 1)));
  for (int corner = 0; corner < 4; ++corner) {
    // Both ends of the arc are included, so 2 segments give 3 points: 180°, 225° and 270° at the
    // lower left.
    for (int s = 0; s <= segmentsPerCorner; ++s) {
      float angle = starts[corner] + 0.5f * Pi * static_cast<float>(s) / static_cast<float>(segmentsPerCorner);
      points.push_back({centres[corner].x + radius * std::cos(angle), centres[corner].y + radius * std::sin(angle)});
    }
  }
  return points;
}

std::vector<ui::Vec2> RadialFillFan(ui::Rect rect, float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (amount <= 0 || rect.width <= 0 || rect.height <= 0) return {};
  float sweep = amount * 2 * Pi;
  // Clock angles of the corners: upper right, lower right, lower left, upper left.
  float cornerAngle = std::atan2(rect.width, rect.height);
  const float corners[4] = {cornerAngle, Pi - cornerAngle, Pi + cornerAngle, 2 * Pi - cornerAngle};

  std::vector<float> angles;
  for (int s = 0; s <= RadialSegments; ++s) {
    float a = 2 * Pi * static_cast<float>(s) / RadialSegments;
    // The sweep itself is appended below, so a step equal to it stops here.
    if (a >= sweep) break;
    angles.push_back(a);
  }
  // Without its own point, a corner between two steps would be cut off by a straight edge.
  for (float c : corners) {
    if (c < sweep) angles.push_back(c);
  }
  angles.push_back(sweep);
  std::sort(angles.begin(), angles.end());

  std::vector<ui::Vec2> fan{{rect.x + rect.width / 2, rect.y + rect.height / 2}};
  for (float a : angles) fan.push_back(BorderPoint(rect, a));
  return fan;
}

ui::Rect LinearFill(ui::Rect rect, bool vertical, float amount) {
  amount = std::clamp(amount, 0.0f, 1.0f);
  if (vertical) return {rect.x, rect.y, rect.width, rect.height * amount};
  return {rect.x, rect.y, rect.width * amount, rect.height};
}

std::array<ui::Vec2, 4> ThickSegment(ui::Vec2 a, ui::Vec2 b, float thickness) {
  ui::Vec2 d = b - a;
  float length = std::sqrt(d.x * d.x + d.y * d.y);
  // Equal ends then give a zero normal and a flat quad instead of NaN.
  if (length <= 0) length = 1;
  ui::Vec2 n{-d.y / length * thickness / 2, d.x / length * thickness / 2};
  return {a + n, b + n, b - n, a - n};
}

}  // namespace vornik::render
