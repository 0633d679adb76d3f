#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Sprite.h"
#include "vehicle/CarStatus.h"

namespace vornik::ui {
class Button;
class Element;
class Image;
class PartFinder;
class Slider;
class Text;
class Toggle;
}  // namespace vornik::ui

namespace vornik::history {
class HistoryPanel;
}  // namespace vornik::history

namespace vornik::vehicle {
class CarContents;
class FuelInfo;
}  // namespace vornik::vehicle

namespace vornik::dashboard {

// One entry of the service history.
struct CarContentAppointments {
  CarContentAppointments(std::string d, std::string t) : date(std::move(d)), title(std::move(t)) {}
  std::string date;
  std::string title;
};

// The service history by category: categories 0 to 4 with four entries each, 5 with one.
std::vector<std::vector<CarContentAppointments>> MakeServiceHistory();

// Where a slide-up panel stands, for a screen of height H (an integer):
//   open                 -(H / 20), the division truncating toward zero
//   closed               -H - 350
//   closed, fuel panels  -H - 1000
float PanelOpenY(int screenHeight);
float PanelClosedY(int screenHeight, bool fuelPanel);

// The car header for a serial number, by its first character compared exactly:
//
//   | first | carName            | carKM          | carBJ       | picture |
//   |-------|--------------------|----------------|-------------|---------|
//   | A     | Audi A6            | Baujahr 2005   | 123678 km   | 0       |
//   | B     | VW Golf            | Baujahr 2013   | 86033 km    | 1       |
//   | C     | Audi A1            | Baujahr 2012   | 56410 km    | 2       |
//   | D     | KIA CEED           | Baujahr 2021   | 950 km      | 3       |
//   | E     | Mercedes GLK 220   | Baujahr 2010   | 88908 km    | 4       |
//   | F     | BMW 730d           | Baujahr 2010   | 86654 km    | 5       |
// Any other first character (lower case, a digit, none) has no row: the texts stay as
// they are and the picture is 0.
struct CarHeaderRow {
  std::string_view carName;
  std::string_view carKM;  // the build year
  std::string_view carBJ;  // the distance
  std::size_t picture;
};
std::optional<CarHeaderRow> CarHeaderFor(std::string_view layoutName);

// The status line of a category (NONE: none, everything stays as it is).
struct StatusLine {
  ui::Color led;
  std::string_view text;
  std::string_view hint;
};
std::optional<StatusLine> StatusLineFor(vehicle::CarStat stat);

// The elements of a dashboard's car panels and car header, each named after its member
// below the page view (lists: the children of the element of the list's name, in order;
// screens/parts/CarPanelsParts.h).
struct CarPanelParts {
  ui::Element* app_content_view = nullptr;
  ui::Element* car_content_view = nullptr;
  ui::Element* history_content_view = nullptr;  // the "Verlauf" panel, opened from the car panel
  history::HistoryPanel* history = nullptr;     // and its controller
  ui::Element* map_content_view = nullptr;
  ui::Element* ent_content_view = nullptr;
  ui::Element* maps_content_view = nullptr;
  ui::Element* fuel_content_view = nullptr;
  ui::Element* efuel_content_view = nullptr;
  // Each panel's close control ("closeButton"), in the same order, and the car panel's
  // button to the "Verlauf" panel.
  ui::Button* appClose = nullptr;
  ui::Button* carClose = nullptr;
  ui::Button* historyClose = nullptr;
  ui::Button* mapClose = nullptr;
  ui::Button* entClose = nullptr;
  ui::Button* mapsClose = nullptr;
  ui::Button* fuelClose = nullptr;
  ui::Button* efuelClose = nullptr;
  ui::Button* historyButton = nullptr;

  ui::Slider* contentFuelSlider = nullptr;
  ui::Text* fuelAmountContent = nullptr;
  std::vector<ui::Toggle*> carContentToggles;
  std::vector<vehicle::CarStatus*> carStatuses;  // on the toggles, in the same order
  std::vector<vehicle::CarContents*> contentHolders;
  ui::Text* carDataHeader = nullptr;
  ui::Image* statusLED = nullptr;
  ui::Text* status_Text = nullptr;
  ui::Text* status_Hint = nullptr;

  ui::Image* mainCarImage = nullptr;
  ui::Text* carName = nullptr;
  ui::Text* carKM = nullptr;
  ui::Text* carBJ = nullptr;
  std::vector<ui::Sprite> allMainCarSprites;

  std::vector<vehicle::FuelInfo*> allFuelInfos;
  std::vector<vehicle::FuelInfo*> allEFuelInfos;
};
CarPanelParts FindCarPanelParts(ui::PartFinder& find);

// The score panel's parts: the total and the five bars. The score panel is the app's one
// (named "scorePanel"), shared by every dashboard and found when it is opened; without
// it (a dashboard on its own) every member is empty.
struct ScorePanelParts {
  ui::Element* score_content_view = nullptr;
  ui::Button* closeButton = nullptr;
  ui::Text* scoreText = nullptr;
  std::vector<ui::Image*> scoreSlider;
};
ScorePanelParts FindScorePanelParts(const ui::Element& root);

}  // namespace vornik::dashboard
