#pragma once

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// The "Verlauf" panel of a page view ("history_content_view"), with its controller
// (history::HistoryPanel) on it: below the title, the span toggles "24 h", "7 Tage",
// "30 Tage" ("span24h", "span7d", "span30d", one exclusive group under "spanToggles"), the status line "historyStatus",
// three charts ("fuelChart", "speedChart", "distanceChart": a caption and a "plotArea"
// holding the grid lines, the value and time labels, the "series" plot and the newest
// value's "latestMark" and "latestLabel") and the "exportButton" "Als CSV speichern".
// Colours and sizes come from the theme; the controller only places what the rows say.
void BuildHistoryPanel(ui::Element& pageView);

}  // namespace vornik::screens
