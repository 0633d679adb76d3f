#pragma once

#include <memory>
#include <string>

#include "platform/desktop/ColorSchemePortal.h"
#include "screens/Theme.h"

namespace vornik::ui {
class Runtime;
}

namespace vornik::app {

// Puts the theme `--theme` asks for into the runtime's palette: light or dark as set, or,
// for "system", the desktop's colour-scheme preference read through the portal (light
// until it answers, and when it does not or says no preference) and followed live.
class ThemeFollower {
 public:
  ThemeFollower(ui::Runtime& runtime, const std::string& setting, desktop::ColorSchemePortalOptions portal = {});
  ~ThemeFollower();
  ThemeFollower(const ThemeFollower&) = delete;
  ThemeFollower& operator=(const ThemeFollower&) = delete;

  // Takes up what the portal said; the runtime polls it every frame.
  void Poll();
  // A theme from now on, as if the desktop had switched (scripts).
  void Set(screens::theme::Kind kind);
  screens::theme::Kind Current() const { return current_; }
  // Whether the theme is known: a fixed one, or the portal has answered (or given up).
  bool Settled() const { return !portal_ || portal_->Answered(); }

 private:
  ui::Runtime& runtime_;
  std::unique_ptr<desktop::ColorSchemePortal> portal_;  // only for "system"
  screens::theme::Kind current_ = screens::theme::Kind::Light;
};

}  // namespace vornik::app
