// The car panels of a dashboard through the real page template on the headless runtime:
// their moves, the car panel's gauge, categories, rows and status, the score bars and
// the car header.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dashboard/BoxManager.h"
#include "dashboard/CarPanels.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/Runtime.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "score/Test.h"
#include "screens/DashboardTemplate.h"
#include "screens/ScorePanel.h"
#include "vehicle/CarContents.h"
#include "vehicle/CarStatus.h"

namespace vornik::dashboard {
namespace {

constexpr float Frame = 1.0f / 60;

// One page view with its dashboard, started; optionally the app's score panel beside it.
struct PanelScene {
  // The score panel belongs to the app and not to the page, so it is built beside the page, and
  // before the first frame runs.
  explicit PanelScene(int height = 2400, std::string serial = "VX-1", bool withScorePanel = false) : runtime(height) {
    if (withScorePanel) runtime.Instantiate(screens::ScorePanel(), runtime.Root(), "scorePanel");
    page = &runtime.Instantiate(screens::DashboardTemplate(), runtime.Root(), "page");
    manager = page->GetComponent<BoxManager>();
    // Set before the first frame so that the dashboard starts with its serial number, whose first
    // character picks the car in the header.
    manager->SetBoxManagerLayoutName(std::move(serial));
    Frames(1);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) runtime.Step(Frame);
  }
  // The added half rounds to the nearest frame. A plain cast would cut a product just below a
  // whole number, such as 23.999, to 23 frames and stop a 0.4 s move one frame short.
  void Seconds(float s) { Frames(static_cast<int>(s * 60 + 0.5f)); }
  const CarPanelParts& Panels() const { return manager->GetParts().panels; }
  // The result is dereferenced unchecked, so the path must exist in the template.
  ui::Element& Find(const std::string& path) const { return *page->Find(path); }

  ui::Runtime runtime;
  ui::Element* page = nullptr;
  BoxManager* manager = nullptr;
};

using Operation = void (BoxManager::*)();

struct PanelCase {
  const char* name;
  Operation operation;
  // A pointer to the flag's member, applied to the state that Inspect() returns, so one test body
  // can check a different flag for each panel.
  bool BoxManager::PanelState::*open;
  const char* element;  // the panel below the page view, "" for the app's score panel
  // Fuel panels rest 650 units lower than the others when closed, for example at -3400 instead of
  // -2750 on a screen of 2400.
  bool fuelPanel;
};

using Panels = BoxManager::PanelState;

// The tests that loop over this table cover whatever stands in it, so a panel added here gets its
// opening, closing and close button checked as well.
const PanelCase PanelCases[] = {
    {"appointment", &BoxManager::ManageContentAppointmentView, &Panels::isAppViewOpen, "app_content_view", false},
    {"car", &BoxManager::ManageContentCarView, &Panels::isCarViewOpen, "car_content_view", false},
    {"score", &BoxManager::ManageContentScoreView, &Panels::isScoreViewOpen, "", false},
    {"map", &BoxManager::ManageContentMapView, &Panels::isMapViewOpen, "map_content_view", false},
    {"entertainment", &BoxManager::ManageContentEntertainmentView, &Panels::isEnterViewOpen, "ent_content_view", false},
    {"maps", &BoxManager::ManageContentMapsView, &Panels::isMapsViewOpen, "maps_content_view", false},
    {"fuel", &BoxManager::ManageContentFuelView, &Panels::isFuelViewOpen, "fuel_content_view", true},
    {"efuel", &BoxManager::ManageContentEFuelView, &Panels::isEFuelViewOpen, "efuel_content_view", true},
};

// The open position uses whole-number division: 1918 / 20 is 95, not 95.9. The closed one is the
// height plus 350 below zero, or plus 1000 for a fuel panel: 1918 gives -2268 and -2918.
TEST(PanelPositions, OpenAtMinusHOverTwentyAndClosedBelowTheScreen) {
  struct Case {
    int height;
    float open, closed, fuelClosed;
  };
  for (const Case& c : {Case{2400, -120, -2750, -3400}, Case{1918, -95, -2268, -2918}, Case{1000, -50, -1350, -2000}}) {
    EXPECT_EQ(PanelOpenY(c.height), c.open) << c.height;
    EXPECT_EQ(PanelClosedY(c.height, false), c.closed) << c.height;
    EXPECT_EQ(PanelClosedY(c.height, true), c.fuelClosed) << c.height;
  }
}

// Every panel, on screens of 2400 and 1918: closed below the screen, open at -(H / 20)
// 0.4 s after the call, closed again after the next; the flag flips with the call.
TEST(CarPanels, EachOperationOpensAndClosesItsPanel) {
  for (int height : {2400, 1918}) {
    for (const PanelCase& c : PanelCases) {
      SCOPED_TRACE(std::string(c.name) + " at H " + std::to_string(height));
      // Every pairing of height and panel starts from a fresh page, so no open panel or running
      // move carries over from the case before.
      PanelScene scene(height, "VX-1", true);
      // The score panel lies under the root, outside the page view, so a path below the page
      // cannot reach it; the empty string in the table selects this branch.
      ui::Element& panel = c.element[0] == 0 ? *scene.runtime.Root().Find("scorePanel") : scene.Find(c.element);
      const float closed = PanelClosedY(height, c.fuelPanel);
      // The division happens on integers before the cast. Dividing as float would expect -95.9 at
      // a height of 1918 and fail.
      const float open = static_cast<float>(-(height / 20));
      EXPECT_EQ(panel.AnchoredPosition().y, closed);
      EXPECT_FALSE(scene.manager->Inspect().panels.*c.open);

      (scene.manager->*c.operation)();
      EXPECT_TRUE(scene.manager->Inspect().panels.*c.open) << "the flag flips at the call";
      // Half-way through the move the panel must be strictly between both ends, which rules out a
      // jump at the call as well as a late start.
      scene.Seconds(0.2f);
      EXPECT_GT(panel.AnchoredPosition().y, closed);
      EXPECT_LT(panel.AnchoredPosition().y, open);
      scene.Seconds(0.2f);
      EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, open);

      (scene.manager->*c.operation)();
      EXPECT_FALSE(scene.manager->Inspect().panels.*c.open);
      scene.Seconds(0.4f);
      EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, closed);
    }
  }
}

// A second call during a move starts the opposite move beside the first; the later one
// ends last and decides.
TEST(CarPanels, ASecondCallDoesNotStopTheRunningMove) {
  // Unlike the gauge run further down, a panel move is not killed by the next call, so for a while
  // two tweens write the same position.
  PanelScene scene;
  ui::Element& panel = scene.Find("map_content_view");
  scene.manager->ManageContentMapView();
  scene.Seconds(0.2f);
  scene.manager->ManageContentMapView();
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(&panel), 2u);
  // Now 0.45 s after the first call and 0.25 s after the second: the first move of 0.4 s is over,
  // the second still has 0.15 s to go.
  scene.Seconds(0.25f);
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(&panel), 1u) << "the first move ran to its end";
  scene.Seconds(0.2f);
  // Had the first move been the last to write, the panel would rest at its open position although
  // its flag says closed.
  EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, PanelClosedY(2400, false));
}

TEST(CarPanels, EveryPanelHasACloseControlThatCallsItsOperation) {
  for (const PanelCase& c : PanelCases) {
    SCOPED_TRACE(c.name);
    PanelScene scene(2400, "VX-1", true);
    ui::Element& panel = c.element[0] == 0 ? *scene.runtime.Root().Find("scorePanel") : scene.Find(c.element);
    (scene.manager->*c.operation)();
    // Half a second is longer than the 0.4 s move, so the panel stands open before its button is
    // pressed.
    scene.Seconds(0.5f);
    ui::Button* close = panel.Find("closeButton")->GetButton();
    ASSERT_NE(close, nullptr);
    close->Click();
    // The operations toggle, so a false flag shows that the click reached this panel's own
    // operation exactly once.
    EXPECT_FALSE(scene.manager->Inspect().panels.*c.open);
    scene.Seconds(0.5f);
    EXPECT_FLOAT_EQ(panel.AnchoredPosition().y, PanelClosedY(2400, c.fuelPanel));
  }
}

// ---------------------------------------------------------------- car panel

std::vector<std::pair<std::string, std::string>> ShownRows(const PanelScene& scene) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (vehicle::CarContents* row : scene.Panels().contentHolders) {
    if (row->GetElement().ActiveSelf()) rows.emplace_back(row->Date()->GetText(), row->Title()->GetText());
  }
  return rows;
}

TEST(CarPanel, OpeningRunsTheGaugeFromItsMaximumToTheFuelAndShowsCategoryZero) {
  PanelScene scene;
  const CarPanelParts& p = scene.Panels();
  ASSERT_EQ(p.carContentToggles.size(), 6u);
  ASSERT_EQ(p.contentHolders.size(), 4u);
  scene.manager->SetFuelAmount_01(450);
  // A value away from the maximum, so that the jump to 750 checked below can be seen.
  p.contentFuelSlider->SetValue(100);
  scene.manager->ManageContentCarView();
  // No frame has run since the call, so both the jump and the text, which already names the final
  // amount, happen in the call itself.
  EXPECT_EQ(p.contentFuelSlider->Value(), 750.0f) << "jumps to its maximum";
  EXPECT_EQ(p.fuelAmountContent->GetText(), "450/750 km");
  scene.Seconds(1);
  EXPECT_LT(p.contentFuelSlider->Value(), 750.0f);
  EXPECT_GT(p.contentFuelSlider->Value(), 450.0f);
  // In all 2.05 s after the opening the run is over, and the gauge rests exactly on the fuel
  // amount.
  scene.Seconds(1.05f);
  EXPECT_EQ(p.contentFuelSlider->Value(), 450.0f);

  EXPECT_TRUE(p.carContentToggles[0]->IsOn());
  EXPECT_EQ(p.carDataHeader->GetText(), p.carContentToggles[0]->GetElement().Name());
  EXPECT_THAT(ShownRows(scene),
              ::testing::ElementsAre(std::pair<std::string, std::string>{"01.10.2021", "Wintercheck"},
                                     std::pair<std::string, std::string>{"01.04.2021", "Fr\xc3\xbchjahrscheck"},
                                     std::pair<std::string, std::string>{"01.10.2020", "Wintercheck"},
                                     std::pair<std::string, std::string>{"01.04.2020", "Fr\xc3\xbchjahrscheck"}));
}

TEST(CarPanel, AStartedGaugeRunIsStoppedByTheNextOpening) {
  PanelScene scene;
  const CarPanelParts& p = scene.Panels();
  scene.manager->SetFuelAmount_01(100);
  scene.manager->ManageContentCarView();
  scene.Seconds(0.5f);
  scene.manager->ManageContentCarView();  // closes: no new run
  scene.manager->SetFuelAmount_01(600);
  scene.manager->ManageContentCarView();  // opens again: the old run is killed
  // If the old run went on, two tweens would write the gauge in every frame, one heading for 100
  // and the other for 600.
  EXPECT_EQ(scene.runtime.Tweens().ActiveCount(p.contentFuelSlider), 1u);
  scene.Seconds(2.1f);
  EXPECT_EQ(p.contentFuelSlider->Value(), 600.0f);
  EXPECT_EQ(p.fuelAmountContent->GetText(), "600/750 km");
}

TEST(CarPanel, CategoryFiveShowsOneRowAndHidesTheOthers) {
  PanelScene scene;
  // This category has a single entry for the four row holders, so the three left over must be
  // hidden and not keep the texts shown before.
  scene.Panels().carContentToggles[5]->SetIsOn(true);
  EXPECT_THAT(ShownRows(scene),
              ::testing::ElementsAre(std::pair<std::string, std::string>{"31.12.2026", "Garantie erlischt."}));
  scene.Panels().carContentToggles[3]->SetIsOn(true);  // the group switches 5 off, 3 shows four rows again
  EXPECT_EQ(ShownRows(scene).size(), 4u);
  EXPECT_EQ(ShownRows(scene)[0].second, "\xc3\x96lwechsel");
}

// One status with the complete line it must produce: LED colour, text and hint.
struct StatusCase {
  std::string name;
  vehicle::CarStat stat;
  ui::Color led;
  std::string text, hint;
};

class CategoryStatusTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(CategoryStatusTest, SetsTheStatusLineOfItsCategory) {
  const StatusCase& c = GetParam();
  PanelScene scene;
  const CarPanelParts& p = scene.Panels();
  // Values that no status produces. A line that is left alone can then be told from one that was
  // rewritten, which is what the NONE case checks.
  p.statusLED->SetColor(ui::Color::Rgba8(1, 2, 3, 4));
  p.status_Text->SetText("before");
  p.status_Hint->SetText("before hint");
  ui::Toggle* toggle = p.carContentToggles[1];
  // The status must be in place before the toggle goes on, because the handler reads it at that
  // moment.
  toggle->GetElement().GetComponent<vehicle::CarStatus>()->SetStat(c.stat);
  toggle->SetIsOn(true);
  // The header and the rows follow the toggle whatever its status.
  EXPECT_EQ(p.carDataHeader->GetText(), toggle->GetElement().Name());
  EXPECT_EQ(ShownRows(scene).at(0).second, "Bremsencheck");
  EXPECT_EQ(p.statusLED->GetColor(), c.led);
  EXPECT_EQ(p.status_Text->GetText(), c.text);
  EXPECT_EQ(p.status_Hint->GetText(), c.hint);
}

// OK and UNKNOWN share the white LED and differ only in their texts. NONE expects the colour and
// texts that the test itself put there, so it must change none of them.
INSTANTIATE_TEST_SUITE_P(
    Statuses, CategoryStatusTest,
    ::testing::Values(StatusCase{"ok", vehicle::CarStat::OK, ui::Color::Rgba8(255, 255, 255, 255), "Status: OK.",
                                 "Keine Aktion notwendig."},
                      StatusCase{"alert", vehicle::CarStat::ALERT, ui::Color::Rgba8(14, 25, 219, 255),
                                 "Status: Warnung!",
                                 "Anstehender Termin. Bei Notf\xc3\xa4llen kontaktieren Sie den Service."},
                      StatusCase{"unknown", vehicle::CarStat::UNKNOWN, ui::Color::Rgba8(255, 255, 255, 255),
                                 "Status: Unbekannt.",
                                 "\xc3\x9c"
                                 "berpr\xc3\xbc"
                                 "fen Sie Ihre Internetverbindung und aktualisieren Sie die Daten."},
                      StatusCase{"none_leaves_the_line", vehicle::CarStat::NONE, ui::Color::Rgba8(1, 2, 3, 4), "before",
                                 "before hint"}),
    [](const ::testing::TestParamInfo<StatusCase>& param) { return param.param.name; });

TEST(CarPanel, AToggleSwitchedOffChangesNothing) {
  PanelScene scene;
  const CarPanelParts& p = scene.Panels();
  // Category 2 is shown first, so that there is a real state to keep when the event for category 4
  // arrives.
  p.carContentToggles[2]->SetIsOn(true);
  const auto rows = ShownRows(scene);
  const std::string header = p.carDataHeader->GetText(), text = p.status_Text->GetText();
  // The event is raised directly, so only the handler's reaction to "off" is tested, without the
  // toggle group switching anything itself.
  scene.manager->OnCarContentToggl.Raise(p.carContentToggles[4], false);
  EXPECT_EQ(ShownRows(scene), rows);
  EXPECT_EQ(p.carDataHeader->GetText(), header);
  EXPECT_EQ(p.status_Text->GetText(), text);
  // Pins the compared text to the alert line. Without this the test would also pass if category 2
  // had never set a status and both texts were merely the template's.
  EXPECT_EQ(text, "Status: Warnung!");
}

TEST(CarPanel, OpeningWithTheFirstToggleOnDoesNotRunTheCategoryHandler) {
  PanelScene scene;
  const CarPanelParts& p = scene.Panels();
  // The toggle is switched on beforehand, so opening the panel finds nothing to change and raises
  // no event.
  p.carContentToggles[0]->SetIsOn(true);
  // This header, the status text and the hidden fourth row are all things the handler would
  // overwrite, since category 0 has four rows. Each one that survives the opening shows that the
  // handler did not run.
  p.carDataHeader->SetText("kept");
  p.status_Text->SetText("kept status");
  p.contentHolders[3]->GetElement().SetActive(false);
  scene.manager->ManageContentCarView();
  EXPECT_EQ(p.carDataHeader->GetText(), "kept");
  EXPECT_EQ(p.status_Text->GetText(), "kept status");
  EXPECT_FALSE(p.contentHolders[3]->GetElement().ActiveSelf());
}

TEST(CarPanel, TheCategoriesHaveEveryKindOfStatusAndOnlyAlertKeepsItsIcon) {
  PanelScene scene;
  std::vector<vehicle::CarStat> stats;
  for (ui::Toggle* toggle : scene.Panels().carContentToggles) {
    const auto* status = toggle->GetElement().GetComponent<vehicle::CarStatus>();
    ASSERT_NE(status, nullptr);
    ASSERT_NE(status->alertIcon, nullptr);
    stats.push_back(status->Stat());
    // Goes by each toggle's own status, so the check holds however the template spreads the four
    // kinds over its six categories.
    EXPECT_EQ(status->alertIcon->ActiveSelf(), status->Stat() == vehicle::CarStat::ALERT)
        << toggle->GetElement().Name();
  }
  // Makes sure the template offers every kind at least once; otherwise the check above could pass
  // without meeting an alert at all.
  for (vehicle::CarStat wanted :
       {vehicle::CarStat::OK, vehicle::CarStat::ALERT, vehicle::CarStat::UNKNOWN, vehicle::CarStat::NONE}) {
    EXPECT_NE(std::find(stats.begin(), stats.end(), wanted), stats.end());
  }
}

TEST(CarStatus, HidesItsAlertIconWhenItStartsUnlessItIsAnAlert) {
  for (vehicle::CarStat stat :
       {vehicle::CarStat::NONE, vehicle::CarStat::OK, vehicle::CarStat::ALERT, vehicle::CarStat::UNKNOWN}) {
    ui::Runtime runtime;
    ui::Element& toggle = runtime.Root().CreateChild("toggle");
    ui::Element& icon = toggle.CreateChild("alertIcon");
    toggle.AddComponent<vehicle::CarStatus>(stat, &icon);
    // Adding the component alone hides nothing. The icon goes with the first frame, when the
    // component starts, so a status has to be given before that.
    EXPECT_TRUE(icon.ActiveSelf());
    runtime.Step(Frame);
    EXPECT_EQ(icon.ActiveSelf(), stat == vehicle::CarStat::ALERT) << static_cast<int>(stat);
  }
}

// ---------------------------------------------------------------- score panel

TEST(ScorePanel, OpeningShowsTheTotalAndFillsTheBarsToTheStatisticsOverTen) {
  PanelScene scene(2400, "VX-1", true);  // the demo driver has published its values
  // These values are static and shared by the whole program. They are set after the scene's first
  // frame because the demo driver publishes its own values there and would overwrite them.
  score::Test::totalScore = 945;
  score::Test::score0 = 3;
  score::Test::score1 = 5;
  score::Test::score2 = 7;
  score::Test::score3 = 9;
  score::Test::score4 = 10;
  scene.manager->ManageContentScoreView();
  const ScorePanelParts score = FindScorePanelParts(scene.runtime.Root());
  // No frame has run since the call, so the total and the bars are set at once and not by a tween.
  // Each bar is a statistic divided by ten: 3 fills 0.3 and 10 fills the whole bar.
  EXPECT_EQ(score.scoreText->GetText(), "945");
  ASSERT_EQ(score.scoreSlider.size(), 5u);
  const float expected[] = {0.3f, 0.5f, 0.7f, 0.9f, 1.0f};
  for (std::size_t k = 0; k < 5; ++k) EXPECT_FLOAT_EQ(score.scoreSlider[k]->FillAmount(), expected[k]) << k;
  // Closing reads nothing.
  score::Test::score0 = 10;
  scene.manager->ManageContentScoreView();
  EXPECT_FLOAT_EQ(score.scoreSlider[0]->FillAmount(), 0.3f);
}

// ---------------------------------------------------------------- car header

struct HeaderCase {
  std::string name;
  std::string serial;
  // In the cases below carKM holds the line with the build year and carBJ the one with the
  // kilometres, matching the labels of the same names.
  std::string carName, carKM, carBJ;  // "" : the template's text stays
  std::string picture;
};

class CarHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(CarHeaderTest, FirstCharacterOfTheSerialNumberPicksTheCar) {
  const HeaderCase& c = GetParam();
  PanelScene scene(2400, c.serial);
  const CarPanelParts& p = scene.Panels();
  // The name has a text of its own in the template, so an empty expectation is replaced by it. The
  // other two labels are empty there and can be compared directly.
  EXPECT_EQ(p.carName->GetText(), c.carName.empty() ? "Mein Fahrzeug" : c.carName);
  EXPECT_EQ(p.carKM->GetText(), c.carKM);
  EXPECT_EQ(p.carBJ->GetText(), c.carBJ);
  EXPECT_EQ(p.mainCarImage->GetSprite().path, c.picture);
}

// Only the first character counts and its case matters: "B-2020" gives the second car, while
// "b-2020" and "7B" match none and keep the template's header. The picture alone cannot tell a
// match on A from no match, as both show car_0; the name does.
INSTANTIATE_TEST_SUITE_P(
    Serials, CarHeaderTest,
    ::testing::Values(HeaderCase{"A", "A100", "Audi A6", "Baujahr 2005", "123678 km", "Sprites/car_0"},
                      HeaderCase{"B", "B-2020", "VW Golf", "Baujahr 2013", "86033 km", "Sprites/car_1"},
                      HeaderCase{"C", "C7", "Audi A1", "Baujahr 2012", "56410 km", "Sprites/car_2"},
                      HeaderCase{"D", "DX", "KIA CEED", "Baujahr 2021", "950 km", "Sprites/car_3"},
                      HeaderCase{"E", "E220", "Mercedes GLK 220", "Baujahr 2010", "88908 km", "Sprites/car_4"},
                      HeaderCase{"F", "F730", "BMW 730d", "Baujahr 2010", "86654 km", "Sprites/car_5"},
                      HeaderCase{"lower_case_b", "b-2020", "", "", "", "Sprites/car_0"},
                      HeaderCase{"digit", "7B", "", "", "", "Sprites/car_0"},
                      HeaderCase{"G", "G1", "", "", "", "Sprites/car_0"},
                      HeaderCase{"empty", "", "", "", "", "Sprites/car_0"}),
    [](const ::testing::TestParamInfo<HeaderCase>& param) { return param.param.name; });

// The car panel relies on this shape: six lists for its six toggles, and at most four entries in
// each for its four row holders.
TEST(ServiceHistory, HasItsSixCategories) {
  const auto history = MakeServiceHistory();
  ASSERT_EQ(history.size(), 6u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(history[k].size(), 4u) << k;
  EXPECT_EQ(history[5].size(), 1u);
  // Two entries of one category may carry the same date, so a date does not identify an entry.
  EXPECT_EQ(history[1][0].date, history[1][1].date);
  EXPECT_EQ(history[4][0].title, "Kraftstofffilter wechsel.");
  EXPECT_EQ(history[3][3].date, "03.08.2019");
}

}  // namespace
}  // namespace vornik::dashboard
