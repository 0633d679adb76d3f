#pragma once

#include <optional>
#include <string_view>

#include "platform/ui/Geometry.h"

namespace vornik::render {

// The natural size of an SVG document from its root element: the width and height
// attributes when both are plain positive lengths (a "px" unit is accepted), otherwise
// the viewBox's width and height. Nullopt when there is no <svg> element or no usable size.
std::optional<ui::Vec2> SvgNaturalSize(std::string_view document);

}  // namespace vornik::render
