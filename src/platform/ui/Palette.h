#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Geometry.h"

namespace vornik::ui {

// The colours of a theme by role. A colour bound to a role (Color::role, 1..MaxRoles-1) is
// drawn in the palette's colour of that role and with its own alpha; role 0, and a role the
// palette leaves unset, draw the colour as it is:
//
//   colour                          | drawn as
//   --------------------------------|--------------------------------------------------
//   role 0                          | itself
//   role r, set in the palette      | the palette's red, green and blue for r, its own alpha
//   role r, not set                 | itself
//
// Pictures follow the theme through colour swaps: every colour of an SVG picture written
// as "#RRGGBB" that the swap table names is replaced before it is drawn (pictures that
// are tinted by their image colour keep theirs; see PictureCache).
class Palette {
 public:
  static constexpr std::size_t MaxRoles = 64;

  void Set(std::uint8_t role, Color colour) {
    if (role == 0 || role >= MaxRoles) return;
    colours_[role] = colour;
    set_[role] = true;
  }
  Color Resolve(Color c) const {
    if (c.role == 0 || c.role >= MaxRoles || !set_[c.role]) return {c.r, c.g, c.b, c.a};
    const Color& p = colours_[c.role];
    return {p.r, p.g, p.b, c.a};
  }
  // "#RRGGBB" → "#RRGGBB", upper-case hex digits.
  using Swap = std::pair<std::string, std::string>;
  void AddPictureSwap(std::string from, std::string to) { swaps_.emplace_back(std::move(from), std::move(to)); }
  const std::vector<Swap>& PictureSwaps() const { return swaps_; }

  // What the renderer draws of its own; unset, it takes its RenderOptions.
  struct Look {
    std::optional<Color> background;      // behind the tree
    std::optional<Color> accent;          // slider fill, toggle "on"
    std::optional<Color> track;           // slider track without an image
    std::optional<Color> focusRing;       // the ring's outer band
    std::optional<Color> focusRingInner;  // and its inner one
  };
  Look look;

 private:
  std::array<Color, MaxRoles> colours_{};
  std::array<bool, MaxRoles> set_{};
  std::vector<Swap> swaps_;
};

}  // namespace vornik::ui
