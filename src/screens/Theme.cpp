#include "screens/Theme.h"

namespace vornik::screens::theme {

namespace {

struct Entry {
  Color light;  // the constant of Theme.h, which carries the role
  Color dark;
};

// One row per role: the light theme's colour and the dark theme's.
constexpr Entry Entries[] = {
    {Background, Color::Rgba8(18, 20, 26)},
    {Surface, Color::Rgba8(34, 38, 46)},
    {TileGrey, Color::Rgba8(44, 49, 58)},
    {TextPrimary, Color::Rgba8(230, 234, 240)},
    {TextSecondary, Color::Rgba8(160, 168, 182)},
    {Accent, Color::Rgba8(110, 165, 250)},
    {AccentDark, Color::Rgba8(120, 170, 250)},
    {Success, Color::Rgba8(96, 200, 132)},
    {Warning, Color::Rgba8(236, 204, 60)},
    {Danger, Color::Rgba8(242, 124, 124)},
    {Shade, Color::Rgba8(0, 0, 0)},
    {Scrim, Color::Rgba8(0, 0, 0)},
    {Disabled, Color::Rgba8(74, 80, 92)},
    {OnFill, Color::Rgba8(18, 20, 26)},
    {OnScrim, Color::Rgba8(255, 255, 255)},
    {FocusRing, Color::Rgba8(28, 32, 40)},
    {FocusRingInner, Color::Rgba8(255, 255, 255)},
    {MapTint, Color::Rgba8(255, 255, 255)},
};

// The focus ring: a dark band outside a light one in both themes, so one of them stands
// out from whatever surrounds the control.
void SetFocusRing(ui::Palette& palette) {
  palette.look.focusRing = palette.Resolve(FocusRing);
  palette.look.focusRingInner = palette.Resolve(FocusRingInner);
}

}  // namespace

ui::Palette LightPalette() {
  ui::Palette palette;
  for (const Entry& e : Entries) palette.Set(e.light.role, e.light);
  SetFocusRing(palette);
  return palette;
}

ui::Palette DarkPalette() {
  ui::Palette palette;
  for (const Entry& e : Entries) palette.Set(e.light.role, e.dark);
  palette.look.background = palette.Resolve(Background);
  palette.look.accent = palette.Resolve(AccentDark);
  palette.look.track = palette.Resolve(Disabled);
  SetFocusRing(palette);
  // The pictures' dark line colour and white fills, as the dark theme's text and tile.
  palette.AddPictureSwap("#263040", "#E6EAF0");
  palette.AddPictureSwap("#FFFFFF", "#2C313A");
  // The map's land, parks and water at night.
  palette.AddPictureSwap("#E8EDF2", "#20252D");
  palette.AddPictureSwap("#CFE8D0", "#243A2C");
  palette.AddPictureSwap("#BFDCF5", "#2A3E55");
  return palette;
}

ui::Palette PaletteOf(Kind kind) { return kind == Kind::Dark ? DarkPalette() : LightPalette(); }

}  // namespace vornik::screens::theme
