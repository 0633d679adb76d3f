#pragma once

#include "platform/ui/Template.h"

namespace vornik::score {
class Test;
}

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// The score panel of the main screen: the score demo driver, the radar chart over a
// pentagon grid, and the three buttons that raise, lower and re-draw the statistics.
// It is a full-screen slide-up panel that starts closed, below the screen (anchored
// y = -H - 350), but active, so that the driver starts on the first frame and publishes
// the score values before any dashboard reads them.
//
// Elements are named after the fields and operations they serve: "Test" (the driver),
// "radarGrid" (rings "ring0".."ring2"), "radarChart", "statPlusButton",
// "statMinusButton", "randomStatButton", "closeButton" (bound by the dashboard that opens
// the panel), and "scoreBars" with "scoreText" (the total) and the five bars under
// "scoreSlider" (horizontally filled images, each over a track under "scoreTracks"),
// which a dashboard fills from the published values when it opens the panel, and the
// leaderboard's buttons "leaderboardButton" ("Bestenliste") and "postScoreButton"
// ("Punkte senden") with the list "leaderboard" (rows "row0".."row9").
//
// The main screen adds it with Runtime::Instantiate(ScorePanel(), root, "scorePanel").
ui::Template ScorePanel();

// Fills `panel` with the score panel's parts and returns the demo driver.
score::Test& BuildScorePanel(ui::Element& panel);

}  // namespace vornik::screens
