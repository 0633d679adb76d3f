#pragma once

#include <string>

namespace vornik::ui {
class Element;
}

namespace vornik::screens {

// The car panels of a page view, built before its dashboard so that the dashboard finds
// them by name (screens/parts/CarPanelsParts.h). Each panel stretches over the page,
// starts closed below the screen and has its own "closeButton", which the dashboard binds
// to the same operation as the tile that opens it.
// Below the title row its contents scroll (under "bodyScroll/body"; the station rows in
// their own list) and end above the indicator band, whatever the screen's height.
//
//   panel               | contents
//   --------------------|-----------------------------------------------------------------
//   car_content_view    | contentFuelSlider (0..750) and fuelAmountContent; six category
//                       | toggles under carContentToggles (exclusive, each with a CarStatus
//                       | and its alertIcon); carDataHeader; four rows under contentHolders
//                       | (date, title, mainIcon); statusLED, status_Text, status_Hint
//   fuel_content_view   | ten station rows under allFuelInfos (price, serviceName, km,
//   efuel_content_view  | street, city, a mapButton each), in a scroll view; allEFuelInfos
//   app_content_view    | the next appointments
//   map_content_view    | a map picture with the car's place
//   maps_content_view   | navigation destinations
//   ent_content_view    | radio stations, one playing
//   history_content_view| the "Verlauf" panel (screens/HistoryPanel.h), opened from the car
//                       | panel's "historyButton", drawn over every other panel
void BuildCarPanels(ui::Element& pageView);

// The frame of a slide-up panel of the page view: a surface stretched over the page, closed
// below the screen, with its title and its "closeButton". ScrollPanelBody then moves
// everything added below the title row into a scroll view that ends above the indicator
// band.
ui::Element& SlidePanel(ui::Element& pageView, const std::string& name, const std::string& title);
void ScrollPanelBody(ui::Element& panel);

// The car header in the space above the first row of tiles, at the top of the page
// scroller beside the tiles' container (the caller makes it scroll with them):
// mainCarImage, carName, carKM, carBJ under "carHeader".
ui::Element& BuildCarHeader(ui::Element& scroller);

}  // namespace vornik::screens
