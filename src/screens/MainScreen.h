#pragma once

#include "platform/ui/Template.h"

namespace vornik::screens {

// The main screen after sign-in: the horizontal page strip (one dashboard per product,
// drawn above the add slide), the add slide with its plus button and info text, the row
// of page indicators with the add-slide indicator, and the add-product panel. It carries
// the one PageManager and the one SaveCloudManager of the app. Copy it with
// Runtime::Instantiate so that the controllers wake once every reference is set.
//
// Elements are named after the PageManager fields they fill (the constants of
// screens/parts/MainScreenParts.h: "pageParent", "addSlide", "addPageButton",
// "pageMaxInfo", "toggleGroup", "toggleParent", "addPage_Toggle", "pageCreatorPanel",
// "serialInput", "checkButton", "checkImage", "checkImageInner", "agbToggle",
// "createButton", "check_feedback"; "createHint" says why the create button cannot be
// pressed): the screen attaches the page manager with these parts, and scripts and
// tests find them by path too.
ui::Template MainScreen();
// The same screen with another page view template (the default is DashboardTemplate).
ui::Template MainScreen(ui::Template pageTemplate);

// One page indicator: a toggle whose pressable area is the row's pitch wide and a finger
// high, with a grey dot that becomes a wider dark-accent bar while it is on.
ui::Template PageIndicatorTemplate();

// Shown under the create button while it cannot be pressed.
inline constexpr const char* CreateBlockedText = "Erst Seriennummer prüfen und Bedingungen akzeptieren";

}  // namespace vornik::screens
