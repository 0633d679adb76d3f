#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vornik::ui {

struct Vec2 {
  float x = 0;
  float y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float xValue, float yValue) : x(xValue), y(yValue) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vec2 operator*(Vec2 o) const { return {x * o.x, y * o.y}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;
  constexpr bool operator==(const Vec3&) const = default;
};

// RGBA with channels in 0..1, as the UI runtime stores colours.
// A colour, optionally bound to a role of the runtime's palette (Palette.h): a colour of
// role 0 is drawn as it is; one with a role is drawn in the palette's colour for that role
// with its own alpha, so a change of theme recolours it without touching the element.
struct Color {
  float r = 1;
  float g = 1;
  float b = 1;
  float a = 1;
  std::uint8_t role = 0;
  static constexpr Color Rgba8(int red, int green, int blue, int alpha = 255) {
    return {red / 255.0f, green / 255.0f, blue / 255.0f, alpha / 255.0f};
  }
  // The same colour bound to a palette role.
  constexpr Color InRole(std::uint8_t paletteRole) const { return {r, g, b, a, paletteRole}; }
  // The same colour (and role) with another alpha.
  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha, role}; }
  constexpr bool operator==(const Color&) const = default;
};

// An axis-aligned rectangle: x, y is the lower-left corner (y grows upwards).
struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  // All four edges count as inside, so a point on the border shared by two adjacent rectangles is
  // in both.
  constexpr bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  constexpr bool operator==(const Rect&) const = default;
};

// A 2D affine transform: [a c tx; b d ty; 0 0 1].
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine Translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
  static Affine Scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
  static Affine RotationDegrees(float degrees) {
    double rad = degrees * 3.14159265358979323846 / 180.0;
    float cs = static_cast<float>(std::cos(rad));
    float sn = static_cast<float>(std::sin(rad));
    return {cs, sn, -sn, cs, 0, 0};
  }
  Affine operator*(const Affine& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The axis-aligned bounds of a rectangle after this transform.
  Rect Bounds(Rect r) const {
    Vec2 corners[4] = {Apply({r.x, r.y}), Apply({r.xMax(), r.y}), Apply({r.x, r.yMax()}), Apply({r.xMax(), r.yMax()})};
    float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const auto& corner : corners) {
      minX = std::min(minX, corner.x);
      maxX = std::max(maxX, corner.x);
      minY = std::min(minY, corner.y);
      maxY = std::max(maxY, corner.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
  }
  // The inverse; a degenerate transform (scale 0) maps everything to the origin.
  Affine Inverse() const {
    float det = a * d - b * c;
    if (det == 0) {
      return {0, 0, 0, 0, 0, 0};
    }
    float inv = 1.0f / det;
    return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
  }
};

}  // namespace vornik::ui
