#pragma once

#include "platform/ui/Geometry.h"

// The app's look: a calm light theme. Screen descriptions take their colours and type
// sizes from here so that every screen matches.
namespace vornik::screens::theme {

using ui::Color;

// Every text meets 4.5:1 against what it stands on (3:1 from large sizes), every control
// edge and state mark 3:1; the pairs are measured on the rendered screens by
// tests/screens/ScreenContrastTest.cpp.
inline constexpr Color Background = Color::Rgba8(244, 246, 250);
inline constexpr Color Surface = Color::Rgba8(255, 255, 255);
inline constexpr Color TileGrey = Color::Rgba8(240, 240, 240);
inline constexpr Color TextPrimary = Color::Rgba8(28, 32, 40);
// 5.3:1 on Surface, 4.7:1 on TileGrey: secondary texts, placeholders, outlines.
inline constexpr Color TextSecondary = Color::Rgba8(100, 108, 122);
// The light accent (3.5:1 under white) is left to pictures; buttons, selections and
// accent texts take the dark one (6.3:1 under white).
inline constexpr Color Accent = Color::Rgba8(66, 135, 245);
inline constexpr Color AccentDark = Color::Rgba8(38, 92, 190);
inline constexpr Color Success = Color::Rgba8(30, 125, 65);
inline constexpr Color Warning = Color::Rgba8(233, 200, 34);
inline constexpr Color Danger = Color::Rgba8(196, 48, 48);
// Over a tile in edit mode and behind a confirmation: a white edge keeps 4.5:1 on it.
inline constexpr Color Shade = Color::Rgba8(20, 24, 32, 140);
// Behind white text over a page: dark enough for the text whatever the page shows.
inline constexpr Color Scrim = Color::Rgba8(20, 24, 32, 205);
inline constexpr Color Disabled = Color::Rgba8(190, 196, 206);
// The edge of a control drawn in a light fill (inputs, unchecked boxes, white buttons).
inline constexpr Color Outline = TextSecondary;
inline constexpr float OutlineWidth = 4;

// The history charts: lines and bars in the dark accent (6.3:1 on Surface), their grid
// quieter, the newest value's mark in Danger so it stands out from the line.
inline constexpr Color ChartLine = AccentDark;
inline constexpr Color ChartGrid = Disabled;
inline constexpr Color ChartMark = Danger;

inline constexpr float TitleSize = 64;
inline constexpr float HeadingSize = 52;
inline constexpr float BodySize = 42;
inline constexpr float SmallSize = 34;
inline constexpr float ValueSize = 56;

// The smallest side of a control's pressable area: 48 dp at 2.62 units a dp.
inline constexpr float MinTarget = 126;

// Corner radius of tiles and panels, in logical units (sliced pictures use it as border).
inline constexpr float CornerRadius = 36;

}  // namespace vornik::screens::theme
