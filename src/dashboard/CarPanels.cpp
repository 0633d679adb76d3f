/*
 * Finds the parts of the car panels and of the app's score panel in the element tree, and holds
 * the fixed texts and rules BoxManager shows on them. The finders return plain structs of pointers
 * into the tree, and BoxManager moves and fills what they point to. Much of the data is tied
 * together by position alone: a toggle's place among its siblings selects its service history and
 * its status, and a layout name's first letter selects a header row and its picture. Reordering
 * one of these lists therefore means reordering its partners.
 */
#include "dashboard/CarPanels.h"

#include <array>

#include "history/HistoryPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "screens/parts/CarPanelsParts.h"
#include "screens/parts/HistoryPanelParts.h"
#include "screens/parts/ScorePanelParts.h"
#include "vehicle/CarContents.h"
#include "vehicle/CarStatus.h"
#include "vehicle/FuelInfo.h"

namespace vornik::dashboard {
namespace {

// Has to exceed the highest picture number in HeaderRows, now 5, or SetCarHeader finds no sprite
// for that row and leaves the old picture standing.
constexpr std::size_t CarPictures = 6;

// A row's position is its key: row 0 belongs to 'A', row 5 to 'F'. A further row also needs the
// array size and the letter range in CarHeaderFor widened.
constexpr std::array<CarHeaderRow, 6> HeaderRows{{
    {"Audi A6", "Baujahr 2005", "123678 km", 0},
    {"VW Golf", "Baujahr 2013", "86033 km", 1},
    {"Audi A1", "Baujahr 2012", "56410 km", 2},
    {"KIA CEED", "Baujahr 2021", "950 km", 3},
    {"Mercedes GLK 220", "Baujahr 2010", "88908 km", 4},
    {"BMW 730d", "Baujahr 2010", "86654 km", 5},
}};

// The T (a facet or a component) of each child of the list, in order: the rows and
// toggles the screen builds under it.
template <class T>
std::vector<T*> ListOf(ui::PartFinder& find, const char* list) {
  std::vector<T*> found;
  const ui::Element* holder = find.Find<ui::Element>(list);
  if (holder == nullptr) return found;  // noted as missing
  for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
    // A child without a T is skipped and leaves no gap, so positions in the result count only the
    // matching children.
    if (T* part = ui::PartOn<T>(holder->Child(i))) found.push_back(part);
  }
  return found;
}

}  // namespace

// The outer index is the category, equal to the position of its toggle; the inner order is the
// order of the rows on the panel. CarContentToggled hides rows beyond the entries, so the last
// category, with one entry, shows a single row. Entries beyond the available rows are not shown.
std::vector<std::vector<CarContentAppointments>> MakeServiceHistory() {
  return {
      {{"01.10.2021", "Wintercheck"},
       {"01.04.2021", "Fr\xc3\xbchjahrscheck"},
       {"01.10.2020", "Wintercheck"},
       {"01.04.2020", "Fr\xc3\xbchjahrscheck"}},
      {{"21.06.2021", "Bremsencheck"},
       {"21.06.2021", "Bremsencheck"},
       {"02.01.2020", "Bremsencheck"},
       {"05.04.2019", "Bremsencheck"}},
      {{"17.08.2021", "AdBlue"}, {"12.04.2021", "AdBlue"}, {"02.11.2020", "AdBlue"}, {"06.08.2020", "AdBlue"}},
      {{"25.07.2022", "\xc3\x96lwechsel"},
       {"12.07.2021", "\xc3\x96lwechsel"},
       {"02.07.2020", "\xc3\x96lwechsel"},
       {"03.08.2019", "\xc3\x96lwechsel"}},
      {{"01.04.2024", "Kraftstofffilter wechsel."},
       {"01.04.2022", "Instandhaltung"},
       {"01.04.2020", "Kraftstofffilter wechsel."},
       {"01.04.2018", "Instandhaltung"}},
      {{"31.12.2026", "Garantie erlischt."}},
  };
}

// The division is done in integers before the sign is applied: a height of 1920 gives -96, and
// 1919 gives -95.
float PanelOpenY(int screenHeight) { return static_cast<float>(-(screenHeight / 20)); }

float PanelClosedY(int screenHeight, bool fuelPanel) {
  // For a height of 1920 this is -2270, or -2920 for the two fuel panels.
  return static_cast<float>(-screenHeight - (fuelPanel ? 1000 : 350));
}

std::optional<CarHeaderRow> CarHeaderFor(std::string_view layoutName) {
  if (layoutName.empty()) return std::nullopt;
  const char first = layoutName.front();
  // This check keeps the index below inside HeaderRows; lowercase letters fail it too. "C1" passes
  // and gives row 2, the Audi A1.
  if (first < 'A' || first > 'F') return std::nullopt;
  return HeaderRows[static_cast<std::size_t>(first - 'A')];
}

// An empty result tells CarContentToggled to leave the LED and both texts as the previous category
// set them.
std::optional<StatusLine> StatusLineFor(vehicle::CarStat stat) {
  constexpr ui::Color white = ui::Color::Rgba8(255, 255, 255, 255);
  switch (stat) {
    case vehicle::CarStat::OK:
      return StatusLine{white, "Status: OK.", "Keine Aktion notwendig."};
    case vehicle::CarStat::ALERT:
      return StatusLine{ui::Color::Rgba8(14, 25, 219, 255), "Status: Warnung!",
                        "Anstehender Termin. Bei Notf\xc3\xa4llen kontaktieren Sie den Service."};
    case vehicle::CarStat::UNKNOWN:
      // The literal is split because the letters after \x9c and \xbc, b and f, are hex digits and
      // would otherwise be read as part of the escape.
      return StatusLine{white, "Status: Unbekannt.",
                        "\xc3\x9c"
                        "berpr\xc3\xbc"
                        "fen Sie Ihre Internetverbindung und aktualisieren Sie die Daten."};
    case vehicle::CarStat::NONE:
      break;
  }
  return std::nullopt;
}

CarPanelParts FindCarPanelParts(ui::PartFinder& find) {
  namespace names = screens::car_panel_parts;
  CarPanelParts p;
  p.app_content_view = find.Find<ui::Element>(names::AppPanel);
  p.car_content_view = find.Find<ui::Element>(names::CarPanel);
  p.history_content_view = find.Find<ui::Element>(screens::history_parts::Panel);
  p.map_content_view = find.Find<ui::Element>(names::MapPanel);
  p.ent_content_view = find.Find<ui::Element>(names::EntPanel);
  p.maps_content_view = find.Find<ui::Element>(names::MapsPanel);
  p.fuel_content_view = find.Find<ui::Element>(names::FuelPanel);
  p.efuel_content_view = find.Find<ui::Element>(names::EFuelPanel);
  p.history = find.Find<history::HistoryPanel>(screens::history_parts::Panel);
  // The table copies the panel pointers as they are now, so the panels must be looked up before it
  // is built. The second column points at the fields of p that the loop fills.
  const std::pair<ui::Element*, ui::Button**> closes[] = {
      {p.app_content_view, &p.appClose},         {p.car_content_view, &p.carClose},
      {p.history_content_view, &p.historyClose}, {p.map_content_view, &p.mapClose},
      {p.ent_content_view, &p.entClose},         {p.maps_content_view, &p.mapsClose},
      {p.fuel_content_view, &p.fuelClose},       {p.efuel_content_view, &p.efuelClose},
  };
  // All eight close buttons share one name; only the search within each panel tells them apart.
  for (const auto& [panel, close] : closes) *close = find.Find<ui::Button>(panel, names::CloseButton);
  p.historyButton = find.Find<ui::Button>(p.car_content_view, names::HistoryButton);

  p.contentFuelSlider = find.Find<ui::Slider>(names::ContentFuelSlider);
  p.fuelAmountContent = find.Find<ui::Text>(names::FuelAmountContent);
  p.carContentToggles = ListOf<ui::Toggle>(find, names::CarContentToggles);
  // Each category toggle carries its status, named by the toggle's category.
  const ui::Element* categories = find.Find<ui::Element>(names::CarContentToggles);
  for (const ui::Toggle* toggle : p.carContentToggles) {
    // Pushed for every toggle without a check, so that carStatuses stays index for index with
    // carContentToggles; CarContentToggled uses the toggle's position to index both.
    p.carStatuses.push_back(find.Find<vehicle::CarStatus>(categories, toggle->GetElement().Name()));
  }
  p.contentHolders = ListOf<vehicle::CarContents>(find, names::HistoryRows);
  p.carDataHeader = find.Find<ui::Text>(names::CarDataHeader);
  p.statusLED = find.Find<ui::Image>(names::StatusLED);
  p.status_Text = find.Find<ui::Text>(names::StatusText);
  p.status_Hint = find.Find<ui::Text>(names::StatusHint);

  p.mainCarImage = find.Find<ui::Image>(names::MainCarImage);
  p.carName = find.Find<ui::Text>(names::CarName);
  p.carKM = find.Find<ui::Text>(names::CarKM);
  p.carBJ = find.Find<ui::Text>(names::CarBJ);
  for (std::size_t k = 0; k < CarPictures; ++k) {
    // Loaded in number order, so the vector index is the picture number in HeaderRows.
    p.allMainCarSprites.push_back(find.Root().GetRuntime().LoadSprite("Sprites/car_" + std::to_string(k)));
  }

  // Child order decides which station a row shows: row i takes station i of the scanned page.
  p.allFuelInfos = ListOf<vehicle::FuelInfo>(find, names::FuelStations);
  p.allEFuelInfos = ListOf<vehicle::FuelInfo>(find, names::EFuelStations);
  return p;
}

ScorePanelParts FindScorePanelParts(const ui::Element& root) {
  namespace names = screens::score_parts;
  // The app's one score panel stands beside the main screen; a dashboard on its own (in a
  // test) has none, and then nothing of it.
  ui::Element* panel = root.FindDescendant(names::Panel);
  // The null panel in the empty struct is what MovePanel and FillScorePanel test for.
  if (panel == nullptr) return {};
  ui::PartFinder find(*panel, "the score panel of a dashboard");
  ScorePanelParts p;
  p.score_content_view = panel;
  p.closeButton = find.Find<ui::Button>(names::CloseButton);
  p.scoreText = find.Find<ui::Text>(names::ScoreText);
  if (const ui::Element* bars = find.Find<ui::Element>(names::ScoreSlider)) {
    for (std::size_t k = 0; k < bars->ChildCount(); ++k) {
      // Bar k shows statistic k, so the order of the image children matters.
      if (ui::Image* bar = bars->Child(k).GetImage()) p.scoreSlider.push_back(bar);
    }
  }
  // All or nothing: if one part is missing, the panel pointer is dropped too. Callers can then
  // test score_content_view alone before using the close button and the score text.
  return find.Complete() ? p : ScorePanelParts{};
}

}  // namespace vornik::dashboard
