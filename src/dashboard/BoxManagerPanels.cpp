// The car panels of a dashboard: the eight slide-up panels, the car panel's gauge,
// service history and status, the score bars and the car header.
#include <algorithm>

#include "dashboard/BoxManager.h"
#include "history/HistoryPanel.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/ElementTweens.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "score/Test.h"
#include "vehicle/CarContents.h"
#include "vehicle/CarStatus.h"
#include "vehicle/NumberFormat.h"

namespace vornik::dashboard {
namespace {

constexpr float PanelMoveSeconds = 0.4f;
constexpr float GaugeSeconds = 2;

void SetText(ui::Text* text, std::string_view value) { text->SetText(std::string(value)); }

}  // namespace

// Every panel operation, for a screen of height H:
//
//   open flag | move (0.4 s, default easing)       | then
//   ----------|------------------------------------|-----------------------------------
//   false     | anchored y to -(H / 20)            | the panel's extra step, if any
//   true      | anchored y to -H - 350 (fuel and   | -
//             | e-fuel panels: -H - 1000)          |
// and the flag flips at once. A move never stops one still running on the panel: both
// run, the later one ends last and decides where the panel stays. Only the score panel,
// which is not the dashboard's own, may be missing (a dashboard without the app's
// screens): the flag flips all the same.
void BoxManager::MovePanel(ui::Element* panel, bool& open, bool fuelPanel) {
  const int height = GetRuntime().ScreenHeight();
  const float target = open ? PanelClosedY(height, fuelPanel) : PanelOpenY(height);
  if (panel != nullptr) {
    ui::MoveY(*panel, target, PanelMoveSeconds);
    GetRuntime().Input().SetDialogOpen(*panel, !open);
  }
  open = !open;
  PanelsChanged();
}

void BoxManager::RunTileAction(TileAction action) {
  switch (action) {
    case TileAction::MapsView:
      return ManageContentMapsView();
    case TileAction::Sync:
      return ShowSync();
    case TileAction::EntertainmentView:
      return ManageContentEntertainmentView();
    case TileAction::FuelView:
      return ManageContentFuelView();
    case TileAction::CarView:
      return ManageContentCarView();
    case TileAction::ScoreView:
      return ManageContentScoreView();
    case TileAction::MapView:
      return ManageContentMapView();
    case TileAction::AppointmentView:
      return ManageContentAppointmentView();
    case TileAction::EFuelView:
      return ManageContentEFuelView();
  }
}

void BoxManager::ManageContentAppointmentView() {
  MovePanel(parts_.panels.app_content_view, panels_.isAppViewOpen, false);
}

void BoxManager::ManageContentCarView() {
  const bool opening = !panels_.isCarViewOpen;
  MovePanel(parts_.panels.car_content_view, panels_.isCarViewOpen, false);
  if (opening) InitCarContent();
}

void BoxManager::ManageContentScoreView() {
  const bool opening = !panels_.isScoreViewOpen;
  // The score panel is the app's one, shared by every dashboard.
  const ScorePanelParts score = FindScorePanelParts(GetRuntime().Root());
  MovePanel(score.score_content_view, panels_.isScoreViewOpen, false);
  if (!opening) return;
  FillScorePanel(score, score::Test::Published());
  // The panel's own close control closes it for this dashboard while the dashboard lives
  // (the panel outlives a removed page).
  if (score.score_content_view == nullptr) return;
  score.closeButton->RemoveAllActions();
  score.closeButton->AddAction(lifetime_.Guarded([this] {
    if (panels_.isScoreViewOpen) ManageContentScoreView();
  }));
}

void BoxManager::ManageContentMapView() { MovePanel(parts_.panels.map_content_view, panels_.isMapViewOpen, false); }
void BoxManager::ManageContentEntertainmentView() {
  MovePanel(parts_.panels.ent_content_view, panels_.isEnterViewOpen, false);
}
void BoxManager::ManageContentMapsView() { MovePanel(parts_.panels.maps_content_view, panels_.isMapsViewOpen, false); }
void BoxManager::ManageContentFuelView() { MovePanel(parts_.panels.fuel_content_view, panels_.isFuelViewOpen, true); }
void BoxManager::ManageContentEFuelView() {
  MovePanel(parts_.panels.efuel_content_view, panels_.isEFuelViewOpen, true);
}

void BoxManager::ManageContentHistoryView() {
  const bool opening = !panels_.isHistoryViewOpen;
  ui::Element* panel = parts_.panels.history_content_view;
  MovePanel(panel, panels_.isHistoryViewOpen, false);
  if (opening) parts_.panels.history->Show(page_.boxManagerLayoutName);
}

void BoxManager::PanelsChanged() {
  const bool confirming = parts_.editor.deleteConfirm->ActiveSelf();
  const PanelState& p = panels_;
  const bool panel = editor_.isBoxCreatorOpen || editor_.isCreatorPanel || p.isAppViewOpen || p.isCarViewOpen ||
                     p.isMapViewOpen || p.isEnterViewOpen || p.isMapsViewOpen || p.isFuelViewOpen ||
                     p.isEFuelViewOpen || p.isHistoryViewOpen;
  // The confirmation brings its own shade.
  parts_.panelScrim->SetActive(panel);
  const bool open = panel || confirming;
  if (open == panels_.panelOpen) return;
  panels_.panelOpen = open;
  OnPanelOpenChanged.Raise(open);
}

// The gauge jumps to its maximum and runs down to the fuel amount held now; the panel
// does not follow later car data while it is open.
void BoxManager::InitCarContent() {
  const CarPanelParts& p = parts_.panels;
  ui::Slider* gauge = p.contentFuelSlider;
  gauge->SetValue(gauge->MaxValue());
  GetRuntime().Tweens().Kill(gauge);
  ui::ValueTo(*gauge, FuelAmount_01(), GaugeSeconds);
  SetText(p.fuelAmountContent, vehicle::GeneralFloat(FuelAmount_01()) + "/750 km");
  if (!p.carContentToggles.empty()) {
    p.carContentToggles.front()->SetIsOn(true);  // runs the category handler only if it was off
  }
}

void BoxManager::WireCarContent() {
  OnCarContentToggl.Add([this](ui::Toggle* toggle, bool on) { CarContentToggled(toggle, on); });
  for (ui::Toggle* toggle : parts_.panels.carContentToggles) {
    toggle->OnValueChanged.Add([this, toggle](bool on) { OnCarContentToggl.Raise(toggle, on); });
  }
}

void BoxManager::CarContentToggled(ui::Toggle* toggle, bool on) {
  if (!on || toggle == nullptr) return;
  const CarPanelParts& p = parts_.panels;
  SetText(p.carDataHeader, toggle->GetElement().Name());

  const auto& toggles = p.carContentToggles;
  const auto at = std::find(toggles.begin(), toggles.end(), toggle);
  const auto category = static_cast<std::size_t>(at - toggles.begin());
  if (at != toggles.end() && category < panels_.carContents.size()) {
    const std::vector<CarContentAppointments>& entries = panels_.carContents[category];
    for (std::size_t k = 0; k < p.contentHolders.size(); ++k) {
      vehicle::CarContents* row = p.contentHolders[k];
      row->GetElement().SetActive(k < entries.size());
      if (k < entries.size()) {
        SetText(row->Date(), entries[k].date);
        SetText(row->Title(), entries[k].title);
      }
    }
  }

  if (at == toggles.end()) return;
  const std::optional<StatusLine> line = StatusLineFor(p.carStatuses[category]->Stat());
  if (!line) return;
  p.statusLED->SetColor(line->led);
  SetText(p.status_Text, line->text);
  SetText(p.status_Hint, line->hint);
}

// The total in decimal and bar k filled to statistic k / 10, from the values the score
// driver published.
void BoxManager::FillScorePanel(const ScorePanelParts& score, const score::PublishedScore& published) {
  if (score.score_content_view == nullptr) return;
  SetText(score.scoreText, std::to_string(published.totalScore));
  const auto& values = published.statistics;
  for (std::size_t k = 0; k < score.scoreSlider.size() && k < values.size(); ++k) {
    score.scoreSlider[k]->SetFillAmount(static_cast<float>(values[k]) / 10.0f);
  }
}

// The first character of the layout name picks the texts (build year into carKM, the
// distance into carBJ); the picture follows, picture 0 for a name without a row.
void BoxManager::SetCarHeader() {
  const CarPanelParts& p = parts_.panels;
  const std::optional<CarHeaderRow> row = CarHeaderFor(page_.boxManagerLayoutName);
  if (row) {
    SetText(p.carName, row->carName);
    SetText(p.carKM, row->carKM);
    SetText(p.carBJ, row->carBJ);
  }
  const std::size_t picture = row ? row->picture : 0;
  if (picture < p.allMainCarSprites.size()) {
    p.mainCarImage->SetSprite(p.allMainCarSprites[picture]);
  }
}

}  // namespace vornik::dashboard
