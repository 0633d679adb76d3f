#pragma once

#include <string>

#include "platform/ui/Geometry.h"

namespace vornik::ui {

// A picture resource by path ("Sprites/icon_1"), with its natural size in logical
// units and, for sliced pictures, the corner size that stays unscaled.
struct Sprite {
  std::string path;
  Vec2 naturalSize{100, 100};
  float sliceBorder = 0;
  bool Empty() const { return path.empty(); }
  bool operator==(const Sprite&) const = default;
};

}  // namespace vornik::ui
