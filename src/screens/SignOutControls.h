#pragma once

#include "platform/ui/Geometry.h"
#include "screens/Theme.h"

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// The "Abmelden" control, a child "signOutButton" of `parent` with its top-left corner at
// `corner` from the parent's top-left: a press opens the confirmation
// (account::SignOutDialog).
void BuildSignOutButton(ui::Element& parent, ui::Vec2 corner);
inline constexpr ui::Vec2 SignOutButtonSize{240, theme::MinTarget + 6};

// The confirmation over the whole main screen, "Wirklich abmelden?" with "Abmelden" and
// "Abbrechen", and the dialog that shows it; built last, so that it lies over everything.
void BuildSignOutConfirm(ui::Element& mainScreen);

}  // namespace vornik::screens
