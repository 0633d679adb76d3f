#include "dashboard/CarPanels.h"

#include <array>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Parts.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "vehicle/CarContents.h"
#include "vehicle/FuelInfo.h"

namespace vornik::dashboard {
namespace {

constexpr std::size_t CarPictures = 6;

constexpr std::array<CarHeaderRow, 6> HeaderRows{{
    {"Audi A6", "Baujahr 2005", "123678 km", 0},
    {"VW Golf", "Baujahr 2013", "86033 km", 1},
    {"Audi A1", "Baujahr 2012", "56410 km", 2},
    {"KIA CEED", "Baujahr 2021", "950 km", 3},
    {"Mercedes GLK 220", "Baujahr 2010", "88908 km", 4},
    {"BMW 730d", "Baujahr 2010", "86654 km", 5},
}};

// The children of the element named `list` that carry a T (a facet or a component).
template <class T>
std::vector<T*> ListOf(const ui::Element& view, std::string_view list) {
  std::vector<T*> found;
  const ui::Element* holder = ui::FindPart<ui::Element>(view, list);
  if (holder == nullptr) return found;
  for (std::size_t i = 0; i < holder->ChildCount(); ++i) {
    ui::Element& child = holder->Child(i);
    T* part = nullptr;
    if constexpr (std::is_same_v<T, ui::Toggle>) {
      part = child.GetToggle();
    } else if constexpr (std::is_same_v<T, ui::Image>) {
      part = child.GetImage();
    } else {
      part = child.GetComponent<T>();
    }
    if (part != nullptr) found.push_back(part);
  }
  return found;
}

}  // namespace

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

float PanelOpenY(int screenHeight) { return static_cast<float>(-(screenHeight / 20)); }

float PanelClosedY(int screenHeight, bool fuelPanel) {
  return static_cast<float>(-screenHeight - (fuelPanel ? 1000 : 350));
}

std::optional<CarHeaderRow> CarHeaderFor(std::string_view layoutName) {
  if (layoutName.empty()) return std::nullopt;
  const char first = layoutName.front();
  if (first < 'A' || first > 'F') return std::nullopt;
  return HeaderRows[static_cast<std::size_t>(first - 'A')];
}

std::optional<StatusLine> StatusLineFor(vehicle::CarStat stat) {
  constexpr ui::Color white = ui::Color::Rgba8(255, 255, 255, 255);
  switch (stat) {
    case vehicle::CarStat::OK:
      return StatusLine{white, "Status: OK.", "Keine Aktion notwendig."};
    case vehicle::CarStat::ALERT:
      return StatusLine{ui::Color::Rgba8(14, 25, 219, 255), "Status: Warnung!",
                        "Anstehender Termin. Bei Notf\xc3\xa4llen kontaktieren Sie den Service."};
    case vehicle::CarStat::UNKNOWN:
      return StatusLine{white, "Status: Unbekannt.",
                        "\xc3\x9c" "berpr\xc3\xbc" "fen Sie Ihre Internetverbindung und aktualisieren Sie die Daten."};
    case vehicle::CarStat::NONE:
      break;
  }
  return std::nullopt;
}

CarPanelParts FindCarPanelParts(const ui::Element& view) {
  CarPanelParts p;
  p.app_content_view = ui::FindPart<ui::Element>(view, "app_content_view");
  p.car_content_view = ui::FindPart<ui::Element>(view, "car_content_view");
  p.history_content_view = ui::FindPart<ui::Element>(view, "history_content_view");
  p.map_content_view = ui::FindPart<ui::Element>(view, "map_content_view");
  p.ent_content_view = ui::FindPart<ui::Element>(view, "ent_content_view");
  p.maps_content_view = ui::FindPart<ui::Element>(view, "maps_content_view");
  p.fuel_content_view = ui::FindPart<ui::Element>(view, "fuel_content_view");
  p.efuel_content_view = ui::FindPart<ui::Element>(view, "efuel_content_view");

  p.contentFuelSlider = ui::FindPart<ui::Slider>(view, "contentFuelSlider");
  p.fuelAmountContent = ui::FindPart<ui::Text>(view, "fuelAmountContent");
  p.carContentToggles = ListOf<ui::Toggle>(view, "carContentToggles");
  p.contentHolders = ListOf<vehicle::CarContents>(view, "contentHolders");
  p.carDataHeader = ui::FindPart<ui::Text>(view, "carDataHeader");
  p.statusLED = ui::FindPart<ui::Image>(view, "statusLED");
  p.status_Text = ui::FindPart<ui::Text>(view, "status_Text");
  p.status_Hint = ui::FindPart<ui::Text>(view, "status_Hint");

  p.mainCarImage = ui::FindPart<ui::Image>(view, "mainCarImage");
  p.carName = ui::FindPart<ui::Text>(view, "carName");
  p.carKM = ui::FindPart<ui::Text>(view, "carKM");
  p.carBJ = ui::FindPart<ui::Text>(view, "carBJ");
  for (std::size_t k = 0; k < CarPictures; ++k) {
    p.allMainCarSprites.push_back(view.GetRuntime().LoadSprite("Sprites/car_" + std::to_string(k)));
  }

  p.allFuelInfos = ListOf<vehicle::FuelInfo>(view, "allFuelInfos");
  p.allEFuelInfos = ListOf<vehicle::FuelInfo>(view, "allEFuelInfos");
  return p;
}

ScorePanelParts FindScorePanelParts(const ui::Element& root) {
  ScorePanelParts p;
  p.score_content_view = ui::FindPart<ui::Element>(root, "scorePanel");
  if (p.score_content_view == nullptr) return p;
  p.closeButton = ui::FindPart<ui::Button>(*p.score_content_view, "closeButton");
  p.scoreText = ui::FindPart<ui::Text>(*p.score_content_view, "scoreText");
  p.scoreSlider = ListOf<ui::Image>(*p.score_content_view, "scoreSlider");
  return p;
}

}  // namespace vornik::dashboard
