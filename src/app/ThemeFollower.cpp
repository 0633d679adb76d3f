/*
 * Turns a theme setting into the runtime's palette: the constructor applies one at once and, for
 * "system", makes a portal whose answers reach Set through onChange.
 */
#include "app/ThemeFollower.h"

#include "platform/log/Log.h"
#include "platform/ui/Runtime.h"

namespace vornik::app {

using screens::theme::Kind;

ThemeFollower::ThemeFollower(ui::Runtime& runtime, const std::string& setting, desktop::ColorSchemePortalOptions portal)
    : runtime_(runtime) {
  Set(setting == "dark" ? Kind::Dark : Kind::Light);
  if (setting != "system") return;
  portal_ = std::make_unique<desktop::ColorSchemePortal>(std::move(portal));
  portal_->onChange = [this](desktop::ColorScheme scheme) {
    Set(scheme == desktop::ColorScheme::Dark ? Kind::Dark : Kind::Light);
  };
}

ThemeFollower::~ThemeFollower() = default;

void ThemeFollower::Poll() {
  if (portal_) portal_->Poll();
}

void ThemeFollower::Set(Kind kind) {
  // While no palette has been set the call goes through even for the same kind: current_ starts as
  // Light, so a light start would otherwise set nothing.
  if (kind == current_ && runtime_.PaletteVersion() > 0) return;
  current_ = kind;
  runtime_.SetPalette(screens::theme::PaletteOf(kind));
  Log::Write(kind == Kind::Dark ? "Theme: dark" : "Theme: light");
}

}  // namespace vornik::app
