#pragma once

#include <cstdint>

#include "platform/ui/Geometry.h"
#include "platform/ui/Palette.h"

// The app's look: a calm light theme and a dark one. Screen descriptions take their
// colours and type sizes from here so that every screen matches. Each colour below is the
// light theme's and carries its palette role, so the runtime's palette (LightPalette or
// DarkPalette) decides how it is drawn, and a change of theme recolours every screen
// without building anything again.
namespace vornik::screens::theme {

using ui::Color;

enum Role : std::uint8_t {
  RoleBackground = 1,
  RoleSurface,
  RoleTileGrey,
  RoleTextPrimary,
  RoleTextSecondary,
  RoleAccent,
  RoleAccentDark,
  RoleSuccess,
  RoleWarning,
  RoleDanger,
  RoleShade,
  RoleScrim,
  RoleDisabled,
  RoleOnFill,
  RoleOnScrim,
  RoleFocusRing,
  RoleFocusRingInner,
  RoleMapTint,
};

// Every text meets 4.5:1 against what it stands on (3:1 from large sizes), every control
// edge and state mark 3:1, in both themes; the pairs are measured on the rendered screens
// by tests/screens/ScreenContrastTest.cpp.
inline constexpr Color Background = Color::Rgba8(244, 246, 250).InRole(RoleBackground);
inline constexpr Color Surface = Color::Rgba8(255, 255, 255).InRole(RoleSurface);
inline constexpr Color TileGrey = Color::Rgba8(240, 240, 240).InRole(RoleTileGrey);
inline constexpr Color TextPrimary = Color::Rgba8(28, 32, 40).InRole(RoleTextPrimary);
// 5.3:1 on Surface, 4.7:1 on TileGrey: secondary texts, placeholders, outlines.
inline constexpr Color TextSecondary = Color::Rgba8(100, 108, 122).InRole(RoleTextSecondary);
// The light accent (3.5:1 under white) is left to pictures; buttons, selections and
// accent texts take the dark one (6.3:1 under white).
inline constexpr Color Accent = Color::Rgba8(66, 135, 245).InRole(RoleAccent);
inline constexpr Color AccentDark = Color::Rgba8(38, 92, 190).InRole(RoleAccentDark);
inline constexpr Color Success = Color::Rgba8(30, 125, 65).InRole(RoleSuccess);
inline constexpr Color Warning = Color::Rgba8(233, 200, 34).InRole(RoleWarning);
inline constexpr Color Danger = Color::Rgba8(196, 48, 48).InRole(RoleDanger);
// Over a tile in edit mode and behind a confirmation: a white edge keeps 4.5:1 on it.
inline constexpr Color Shade = Color::Rgba8(20, 24, 32, 140).InRole(RoleShade);
// Behind white text over a page: dark enough for the text whatever the page shows.
inline constexpr Color Scrim = Color::Rgba8(20, 24, 32, 205).InRole(RoleScrim);
inline constexpr Color Disabled = Color::Rgba8(190, 196, 206).InRole(RoleDisabled);
// Captions and marks on a filled control (AccentDark, Success, Danger, TextSecondary):
// white in the light theme, dark on the dark theme's light fills.
inline constexpr Color OnFill = Color::Rgba8(255, 255, 255).InRole(RoleOnFill);
// Texts and edges over a Scrim or a Shade: white in both themes.
inline constexpr Color OnScrim = Color::Rgba8(255, 255, 255).InRole(RoleOnScrim);
// The keyboard focus ring: a dark band outside a light one.
inline constexpr Color FocusRing = Color::Rgba8(28, 32, 40).InRole(RoleFocusRing);
inline constexpr Color FocusRingInner = Color::Rgba8(255, 255, 255).InRole(RoleFocusRingInner);
// The tint of the navigation tile's map: the tile grey over the light map, none over the
// dark theme's night map.
inline constexpr Color MapTint = Color::Rgba8(240, 240, 240).InRole(RoleMapTint);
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

enum class Kind { Light, Dark };
// The colours of each role in a theme, and for the dark one the swaps of the pictures'
// line and fill colours.
ui::Palette LightPalette();
ui::Palette DarkPalette();
ui::Palette PaletteOf(Kind kind);

}  // namespace vornik::screens::theme
