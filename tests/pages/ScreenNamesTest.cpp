// Every control a person can reach on a screen says what it is: a walk over the app's
// screens (sign-in, the main screen's states, a dashboard with its sheets, panels and
// edit mode, the score panel) reads the accessible name of each control in the focus
// order, i.e. of everything a tap reaches now.

#include <array>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "account/LoginManager.h"
#include "dashboard/Box.h"
#include "MainScreenFixture.h"
#include "platform/ui/Accessible.h"
#include "ProcessWideState.h"
#include "score/Test.h"
#include "screens/LoginScreen.h"
#include "screens/ScorePanel.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

// A station of the fuel-price page as the site writes it.
std::string Station(const std::string& name, const std::string& street, const std::string& city) {
  using dashboard::BoxManager;
  return "<li><span>1.74<sup>9</sup></span>" + std::string(BoxManager::fuelName) + name + "</span>" +
         std::string(BoxManager::fuelKMPref) + "\n    <span>1,2 km</span></div>" + std::string(BoxManager::fuelStreet) +
         street + "</div>" + std::string(BoxManager::CityPlace) + city + "</div></li>\n";
}

enum class Screen {
  SignIn,
  SignInTermsPanel,
  AddSlide,
  AddProductPanel,
  Dashboard,
  EditMode,
  TileCreatorSheet,
  CustomTileCreator,
  DataChoice,
  CarPanel,
  FuelPanel,
  ScorePanel,
};

struct ScreenCase {
  const char* name;
  Screen screen;
  // Names that several controls of the screen share because they do the same thing.
  std::set<std::string> sharedByTheSameAction;
  // Names that must be among them: the ones made from rich text or from what a row shows.
  std::vector<std::string> among;
};
void PrintTo(const ScreenCase& c, std::ostream* out) { *out << c.name; }

// The app's three screens as the app stacks them: the main screen, the score panel over
// it, the sign-in screen over both (only for the sign-in rows, where it is in front).
class ScreenNames : public MainScreenTest, public ::testing::WithParamInterface<ScreenCase> {
 protected:
  // Edit mode and the score driver's published values are process-wide: every case
  // starts and ends outside edit mode, and leaves the values as it found them.
  void SetUp() override {
    processWide.Restore();  // start outside edit mode, whatever an earlier test left
    MainScreenTest::SetUp();
    runtime->Instantiate(screens::ScorePanel(), runtime->Root(), "scorePanel");
    Frames(1);
  }
  void TearDown() override {
    MainScreenTest::TearDown();
    processWide.Restore();
  }
  const ProcessWideState processWide;

  dashboard::BoxManager& Dashboard() const { return *dashboard::BoxManager::allBoxManagers.at(0); }
  ui::Element& Page(const std::string& path) const {
    ui::Element* e = Dashboard().GetElement().Find(path);
    EXPECT_NE(e, nullptr) << path;
    return *e;
  }

  void Reach(Screen which) {
    switch (which) {
      case Screen::SignIn:
      case Screen::SignInTermsPanel:
        runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
        Seconds(2.2f);  // the intro ends and the start-up page fades out
        if (which == Screen::SignInTermsPanel) {
          Tap(*runtime->Root().Find("LoginScreen/login/bodyScroll/body/agbRow/agbTog"));
          Settle();
        }
        return;
      case Screen::AddSlide:
        return;
      case Screen::AddProductPanel:
        Tap("addSlide/addPageButton");
        Settle();
        return;
      default:
        break;
    }
    AddProduct("VX1001");
    switch (which) {
      case Screen::EditMode:
        Tap(Page("headerRow/editButton"));
        break;
      case Screen::TileCreatorSheet:
      case Screen::CustomTileCreator:
      case Screen::DataChoice:
        Tap(Page("headerRow/editButton"));
        Settle();
        Tap(Page("editControls/addButton"));
        Settle();
        if (which == Screen::TileCreatorSheet) break;
        Tap(Page("boxCreator/bodyScroll/body/customButton"));
        Settle();
        if (which == Screen::DataChoice) Tap(Page("customBoxCreatorPanel/bodyScroll/body/dataButton"));
        break;
      case Screen::CarPanel:
        Dashboard().ManageContentCarView();
        break;
      case Screen::FuelPanel:
        // Two stations of one chain: the rows' map buttons differ by the address.
        Dashboard().LoadWebsiteData("<ul>" + Station("Aral", "Hauptstraße 12", "85101 Lenting") +
                                    Station("Aral", "Ringstraße 4", "85049 Ingolstadt") +
                                    Station("Esso", "Gewerbering 7", "85080 Gaimersheim") + "</ul>");
        Dashboard().ManageContentFuelView();
        break;
      case Screen::ScorePanel:
        Dashboard().ManageContentScoreView();
        break;
      default:
        break;
    }
    Settle();
  }
};

TEST_P(ScreenNames, EveryReachableControlHasAPlainNameOfItsOwn) {
  const ScreenCase& c = GetParam();
  Reach(c.screen);
  const std::vector<ui::Element*> order = runtime->Input().FocusOrder();
  ASSERT_FALSE(order.empty());
  std::map<std::string, std::vector<std::string>> byName;  // accessible name -> element names
  for (const ui::Element* control : order) {
    const std::string name = ui::AccessibleName(*control);
    SCOPED_TRACE(control->Name() + " \"" + name + "\"");
    EXPECT_FALSE(name.empty()) << "no name";
    EXPECT_EQ(name, ui::PlainText(name)) << "markup or stray blanks in the name";
    byName[name].push_back(control->Name());
  }
  for (const std::string& name : c.among) EXPECT_TRUE(byName.contains(name)) << "no control named \"" << name << "\"";
  for (const auto& [name, controls] : byName) {
    if (controls.size() < 2 || c.sharedByTheSameAction.contains(name)) continue;
    std::string which;
    for (const std::string& control : controls) which += " " + control;
    ADD_FAILURE() << controls.size() << " controls are named \"" << name << "\":" << which;
  }
}

INSTANTIATE_TEST_SUITE_P(
    App, ScreenNames,
    ::testing::Values(
        ScreenCase{"sign-in",
                   Screen::SignIn,
                   {},
                   {"Passwort anzeigen", "Ich akzeptiere die Nutzungsbedingungen.",
                    "Ich akzeptiere die Datenschutzhinweise.", "Angemeldet bleiben"}},
        ScreenCase{"sign-in terms panel", Screen::SignInTermsPanel, {}, {}},
        ScreenCase{"add slide", Screen::AddSlide, {}, {}},
        ScreenCase{"add-product panel", Screen::AddProductPanel, {}, {}},
        ScreenCase{"dashboard", Screen::Dashboard, {}, {"Tank groß, 0/750 km", "Mein Auto, 0 km, 120, 0 km/h, 0 l"}},
        ScreenCase{"edit mode", Screen::EditMode, {}, {"Kachel löschen: Mein Auto"}},
        ScreenCase{"tile creator sheet", Screen::TileCreatorSheet, {}, {"Tank klein", "Tank groß"}},
        ScreenCase{"custom tile creator", Screen::CustomTileCreator, {}, {}},
        ScreenCase{"data choice", Screen::DataChoice, {}, {}}, ScreenCase{"car panel", Screen::CarPanel, {}, {}},
        // The rows no station has filled yet open nothing (no address).
        ScreenCase{"fuel panel",
                   Screen::FuelPanel,
                   {"Karte: Tankstelle"},
                   {"Karte: Aral, Hauptstraße 12, 85101 Lenting", "Karte: Aral, Ringstraße 4, 85049 Ingolstadt"}},
        ScreenCase{"score panel", Screen::ScorePanel, {}, {"Alle Werte senken", "Schließen"}}),
    vornik::testing::ByName{});

}  // namespace
}  // namespace vornik::pages::testing
