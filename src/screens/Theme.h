#pragma once

#include "platform/ui/Geometry.h"

// The app's look: a calm light theme. Screen descriptions take their colours and type
// sizes from here so that every screen matches.
namespace vornik::screens::theme {

using ui::Color;

inline constexpr Color Background = Color::Rgba8(244, 246, 250);
inline constexpr Color Surface = Color::Rgba8(255, 255, 255);
inline constexpr Color TileGrey = Color::Rgba8(240, 240, 240);
inline constexpr Color TextPrimary = Color::Rgba8(28, 32, 40);
inline constexpr Color TextSecondary = Color::Rgba8(100, 108, 122);
inline constexpr Color Accent = Color::Rgba8(66, 135, 245);
inline constexpr Color AccentDark = Color::Rgba8(38, 92, 190);
inline constexpr Color Success = Color::Rgba8(46, 170, 90);
inline constexpr Color Warning = Color::Rgba8(233, 200, 34);
inline constexpr Color Danger = Color::Rgba8(220, 68, 68);
inline constexpr Color Shade = Color::Rgba8(20, 24, 32, 110);
inline constexpr Color Disabled = Color::Rgba8(190, 196, 206);

inline constexpr float TitleSize = 64;
inline constexpr float HeadingSize = 52;
inline constexpr float BodySize = 42;
inline constexpr float SmallSize = 34;
inline constexpr float ValueSize = 56;

// Corner radius of tiles and panels, in logical units (sliced pictures use it as border).
inline constexpr float CornerRadius = 36;

}  // namespace vornik::screens::theme
