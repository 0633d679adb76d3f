// The desktop's keys on the real screens, as the window feeds them: Esc closes whatever is
// open on top, one thing per key and topmost first, by pressing that thing's own close
// control, and quits only when nothing is open; Ctrl+Q, Ctrl+W and every close request of
// the window quit; Tab, Shift+Tab, Enter, Space and the arrows reach the focus and the
// pages.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "account/LoginManager.h"
#include "dashboard/Box.h"
#include "pages/MainScreenFixture.h"
#include "pages/ProcessWideState.h"
#include "platform/log/Log.h"
#include "platform/random/Random.h"
#include "platform/render/InputTranslator.h"
#include "platform/render/ViewMapping.h"
#include "score/Test.h"
#include "screens/LoginScreen.h"
#include "screens/ScorePanel.h"
#include "support/CaseName.h"

namespace vornik::pages::testing {
namespace {

using Outcome = render::InputTranslator::Outcome;

SDL_Event KeyDown(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = key;
  e.key.keysym.mod = mod;
  return e;
}

SDL_Event WindowEvent(Uint8 which) {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_WINDOWEVENT;
  e.window.event = which;
  return e;
}

SDL_Event QuitEvent() {
  SDL_Event e;
  std::memset(&e, 0, sizeof e);
  e.type = SDL_QUIT;
  return e;
}

// What can be open when a key comes: one row per kind of panel the app has.
enum class Layer {
  None,
  AddProductPanel,
  EditMode,
  TileCreatorSheet,
  CustomTileCreator,
  DataChoice,
  DeleteConfirm,
  AppointmentPanel,
  CarPanel,
  MapPanel,
  EntertainmentPanel,
  NavigationPanel,
  FuelPanel,
  EFuelPanel,
  ScorePanel,
  TermsPanel,
  PrivacyPanel,
  BothNotices,  // the privacy panel over the terms panel
};

// The app's screens as the app stacks them, with a seeded random source so that two runs
// show the same scores: the main screen, the score panel over it, and, for the notices'
// panels, the sign-in screen over both. Edit mode and the score driver's published values
// are process-wide: each run starts outside edit mode, and the values are put back.
class AppKeys : public MainScreenTest {
 protected:
  void SetUp() override { Start(); }
  void TearDown() override {
    MainScreenTest::TearDown();
    processWide.Restore();
  }

  // A fresh start of the screens.
  void Start() {
    dashboard::Box::edit = false;
    account::LoginManager::StartUp = false;
    Build(2400);
    random = Random(7);
    runtime->GetServices().random = &random;
    runtime->Instantiate(screens::ScorePanel(), runtime->Root(), "scorePanel");
    Frames(1);
  }

  Outcome Feed(const SDL_Event& event) {
    return translator.Handle(event, *runtime, render::ViewMapping::Fit(2400, 432, 960));
  }

  dashboard::BoxManager& Dashboard() const { return *dashboard::BoxManager::allBoxManagers.at(0); }
  ui::Element& Find(const ui::Element& under, const std::string& name) const {
    ui::Element* e = under.FindDescendant(name);
    EXPECT_NE(e, nullptr) << name;
    return e != nullptr ? *e : runtime->Root();
  }
  ui::Element& OnPage(const std::string& name) const { return Find(Dashboard().GetElement(), name); }
  ui::Element& SignInPart(const std::string& name) const { return Find(*runtime->Root().Find("LoginScreen"), name); }

  // The way a person gets there (the car panels through their dashboard's operations,
  // as a tile's buttons call them).
  void Open(Layer layer) {
    using L = Layer;
    switch (layer) {
      case L::None:
        return;
      case L::AddProductPanel:
        Tap("toggleGroup/addPage_Toggle");
        Settle();
        Tap("addSlide/addPageButton");
        Settle();
        return;
      case L::TermsPanel:
      case L::PrivacyPanel:
      case L::BothNotices:
        runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
        Seconds(2.2f);  // the intro ends and the start-up page fades out
        Tap(SignInPart(layer == L::PrivacyPanel ? "dsgvoTog" : "agbTog"));
        Settle();
        // The terms panel covers the form: the second notice's box is switched from code.
        if (layer == L::BothNotices) SignInPart("dsgvoTog").GetToggle()->SetIsOn(true);
        Settle();
        return;
      default:
        break;
    }
    AddProduct("VX1001");
    dashboard::BoxManager& page = Dashboard();
    switch (layer) {
      case L::EditMode:
      case L::TileCreatorSheet:
      case L::CustomTileCreator:
      case L::DataChoice:
      case L::DeleteConfirm:
        Tap(OnPage("editButton"));
        Settle();
        if (layer == L::DeleteConfirm) Tap(*Dashboard().GetElement().Find("editControls/deleteButton"));
        if (layer == L::EditMode || layer == L::DeleteConfirm) break;
        Tap(OnPage("addButton"));
        Settle();
        if (layer == L::TileCreatorSheet) break;
        Tap(OnPage("customButton"));
        Settle();
        if (layer == L::DataChoice) Tap(OnPage("dataButton"));
        break;
      case L::AppointmentPanel:
        page.ManageContentAppointmentView();
        break;
      case L::CarPanel:
        page.ManageContentCarView();
        break;
      case L::MapPanel:
        page.ManageContentMapView();
        break;
      case L::EntertainmentPanel:
        page.ManageContentEntertainmentView();
        break;
      case L::NavigationPanel:
        page.ManageContentMapsView();
        break;
      case L::FuelPanel:
        page.ManageContentFuelView();
        break;
      case L::EFuelPanel:
        page.ManageContentEFuelView();
        break;
      case L::ScorePanel:
        page.ManageContentScoreView();
        break;
      default:
        break;
    }
    Settle();
  }

  bool IsOpen(Layer layer) const {
    using L = Layer;
    switch (layer) {
      case L::None:
        return false;
      case L::AddProductPanel:
        return manager->isOpen();
      case L::EditMode:
        return dashboard::Box::edit;
      case L::TileCreatorSheet:
        return Dashboard().Inspect().editor.isBoxCreatorOpen;
      case L::CustomTileCreator:
        return Dashboard().Inspect().editor.isCreatorPanel;
      case L::DataChoice:
        return OnPage("dataSelectPanel").ActiveSelf();
      case L::DeleteConfirm:
        return OnPage("deleteConfirm").ActiveSelf();
      case L::AppointmentPanel:
        return Dashboard().Inspect().panels.isAppViewOpen;
      case L::CarPanel:
        return Dashboard().Inspect().panels.isCarViewOpen;
      case L::MapPanel:
        return Dashboard().Inspect().panels.isMapViewOpen;
      case L::EntertainmentPanel:
        return Dashboard().Inspect().panels.isEnterViewOpen;
      case L::NavigationPanel:
        return Dashboard().Inspect().panels.isMapsViewOpen;
      case L::FuelPanel:
        return Dashboard().Inspect().panels.isFuelViewOpen;
      case L::EFuelPanel:
        return Dashboard().Inspect().panels.isEFuelViewOpen;
      case L::ScorePanel:
        return Dashboard().Inspect().panels.isScoreViewOpen;
      // On the screen: open at -(H / 20), closed below it.
      case L::TermsPanel:
        return SignInPart("agbPanel").AnchoredPosition().y > -2400;
      case L::PrivacyPanel:
        return SignInPart("dsgvoPanel").AnchoredPosition().y > -2400;
      // The one on top: Esc declines it first, the terms panel stays for the next Esc.
      case L::BothNotices:
        return SignInPart("dsgvoPanel").AnchoredPosition().y > -2400 &&
               SignInPart("agbPanel").AnchoredPosition().y > -2400;
    }
    return false;
  }

  // The control a tap closes it with.
  ui::Element& CloseControl(Layer layer) const {
    using L = Layer;
    switch (layer) {
      case L::AddProductPanel:
        return At("pageCreatorPanel/closeButton");
      case L::EditMode:
        return OnPage("doneButton");
      case L::TileCreatorSheet:
        return OnPage("closeSheetButton");
      case L::CustomTileCreator:
        return OnPage("closeCreatorButton");
      case L::DataChoice:
        return OnPage("dataDoneButton");
      case L::DeleteConfirm:
        return OnPage("cancelDeleteButton");
      case L::AppointmentPanel:
        return *OnPage("app_content_view").Find("closeButton");
      case L::CarPanel:
        return *OnPage("car_content_view").Find("closeButton");
      case L::MapPanel:
        return *OnPage("map_content_view").Find("closeButton");
      case L::EntertainmentPanel:
        return *OnPage("ent_content_view").Find("closeButton");
      case L::NavigationPanel:
        return *OnPage("maps_content_view").Find("closeButton");
      case L::FuelPanel:
        return *OnPage("fuel_content_view").Find("closeButton");
      case L::EFuelPanel:
        return *OnPage("efuel_content_view").Find("closeButton");
      case L::ScorePanel:
        return *runtime->Root().Find("scorePanel/closeButton");
      case L::TermsPanel:
        return Find(SignInPart("agbPanel"), "decline");
      case L::PrivacyPanel:
      case L::BothNotices:
        return Find(SignInPart("dsgvoPanel"), "decline");
      case L::None:
        break;
    }
    return runtime->Root();
  }

  // What stays open beneath it, each closed by one more Esc before one quits: edit mode
  // under its sheet and confirmation, the sheet under the custom creator, the creator
  // under its data choice.
  static int Beneath(Layer layer) {
    switch (layer) {
      case Layer::TileCreatorSheet:
      case Layer::DeleteConfirm:
        return 1;
      case Layer::CustomTileCreator:
        return 2;
      case Layer::DataChoice:
        return 3;
      case Layer::BothNotices:
        return 1;
      default:
        return 0;
    }
  }

  // Everything the screens show, one line per element: where it is, whether it is on,
  // its fade, text and toggle.
  std::vector<std::string> Snapshot() const {
    std::vector<std::string> lines;
    Dump(runtime->Root(), "", lines);
    return lines;
  }
  static void Dump(const ui::Element& e, const std::string& path, std::vector<std::string>& lines) {
    const std::string here = path + "/" + e.Name();
    char place[96];
    std::snprintf(place, sizeof place, " %d (%.2f %.2f) (%.2f %.2f)", e.ActiveSelf() ? 1 : 0, e.AnchoredPosition().x,
                  e.AnchoredPosition().y, e.Scale().x, e.RotationZ());
    std::string line = here + place;
    if (const ui::FadeGroup* fade = e.GetFadeGroup()) line += " alpha " + std::to_string(fade->Alpha());
    if (const ui::Text* text = e.GetText()) line += " text \"" + text->GetText() + "\"";
    if (const ui::Toggle* toggle = e.GetToggle()) line += toggle->IsOn() ? " on" : " off";
    if (const ui::Button* button = e.GetButton()) line += button->Interactable() ? "" : " disabled";
    lines.push_back(line);
    for (std::size_t i = 0; i < e.ChildCount(); ++i) Dump(e.Child(i), here, lines);
  }

  render::InputTranslator translator;
  Random random{7};
  const ProcessWideState processWide;
};

// ---- the keys table ----

struct KeyCase {
  const char* name;
  Layer open;
  SDL_Event event;
  Outcome outcome;
  bool openAfter;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class Keys : public AppKeys, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(Keys, EscClosesWhatIsOpenOnTopFirstAndTheOthersQuit) {
  const KeyCase& c = GetParam();
  Open(c.open);
  if (c.open != Layer::None) {
    ASSERT_TRUE(IsOpen(c.open));
  }
  EXPECT_EQ(Feed(c.event), c.outcome);
  Settle();
  if (c.open == Layer::None || c.openAfter) {
    EXPECT_EQ(IsOpen(c.open), c.openAfter);
    return;
  }
  EXPECT_FALSE(IsOpen(c.open));
  if (c.open == Layer::BothNotices) {
    EXPECT_FALSE(IsOpen(Layer::PrivacyPanel)) << "the notice on top is declined";
    EXPECT_TRUE(IsOpen(Layer::TermsPanel)) << "the one beneath stays for the next Esc";
  }
  if (c.open == Layer::AddProductPanel) {
    EXPECT_FLOAT_EQ(manager->GetParts().pageCreatorPanel->AnchoredPosition().y, -2400 - 350) << "slid out";
  }
  for (int k = 0; k < Beneath(c.open); ++k) {
    EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Input) << "what lies beneath, " << k + 1;
    Settle();
  }
  EXPECT_FALSE(dashboard::Box::edit) << "edit mode ends last";
  EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Quit) << "with nothing open, Esc quits";
}

const SDL_Event Esc = KeyDown(SDLK_ESCAPE);

INSTANTIATE_TEST_SUITE_P(
    Desktop, Keys,
    ::testing::Values(
        KeyCase{"esc on the main screen", Layer::None, Esc, Outcome::Quit, false},
        KeyCase{"esc with the add-product panel open", Layer::AddProductPanel, Esc, Outcome::Input, false},
        KeyCase{"esc in edit mode", Layer::EditMode, Esc, Outcome::Input, false},
        KeyCase{"esc with the tile creator sheet open", Layer::TileCreatorSheet, Esc, Outcome::Input, false},
        KeyCase{"esc with the custom tile creator open", Layer::CustomTileCreator, Esc, Outcome::Input, false},
        KeyCase{"esc with the data choice open", Layer::DataChoice, Esc, Outcome::Input, false},
        KeyCase{"esc with the delete confirmation open", Layer::DeleteConfirm, Esc, Outcome::Input, false},
        KeyCase{"esc with the appointment panel open", Layer::AppointmentPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the car panel open", Layer::CarPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the map panel open", Layer::MapPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the entertainment panel open", Layer::EntertainmentPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the navigation panel open", Layer::NavigationPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the fuel panel open", Layer::FuelPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the e-fuel panel open", Layer::EFuelPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the score panel open", Layer::ScorePanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the terms panel open", Layer::TermsPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with the privacy panel open", Layer::PrivacyPanel, Esc, Outcome::Input, false},
        KeyCase{"esc with both notices open", Layer::BothNotices, Esc, Outcome::Input, false},
        KeyCase{"ctrl q", Layer::None, KeyDown(SDLK_q, KMOD_LCTRL), Outcome::Quit, false},
        KeyCase{"ctrl w with the panel open", Layer::AddProductPanel, KeyDown(SDLK_w, KMOD_RCTRL), Outcome::Quit, true},
        KeyCase{"ctrl w with the car panel open", Layer::CarPanel, KeyDown(SDLK_w, KMOD_LCTRL), Outcome::Quit, true},
        KeyCase{"q alone is no quit", Layer::None, KeyDown(SDLK_q), Outcome::Ignored, false},
        KeyCase{"window close request", Layer::AddProductPanel, WindowEvent(SDL_WINDOWEVENT_CLOSE), Outcome::Quit,
                true},
        KeyCase{"quit request", Layer::None, QuitEvent(), Outcome::Quit, false}),
    vornik::testing::ByName{});

// ---- Esc is a press on the close control ----

struct CloseCase {
  const char* name;
  Layer layer;
};
void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.name; }

class EscAsClose : public AppKeys, public ::testing::WithParamInterface<CloseCase> {
 protected:
  struct Run {
    std::vector<std::string> screen;
    std::vector<std::string> log;
  };
  // From a fresh start: open it, close it by Esc or by a tap on its close control, let
  // every move end.
  Run CloseBy(bool esc) {
    const Layer layer = GetParam().layer;
    Start();
    Open(layer);
    EXPECT_TRUE(IsOpen(layer));
    LogCapture log;
    if (esc) {
      EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Input);
    } else {
      Tap(CloseControl(layer));
    }
    Settle();
    EXPECT_FALSE(IsOpen(layer)) << (esc ? "Esc" : "the close control") << " closed it";
    return {Snapshot(), log.Lines()};
  }
};

// Every element's place, fade, text and toggle, and every log line, are the same.
TEST_P(EscAsClose, LeavesTheScreensAndTheLogAsATapOnTheCloseControlDoes) {
  const Run tapped = CloseBy(false);
  const Run escaped = CloseBy(true);
  EXPECT_EQ(escaped.log, tapped.log);
  ASSERT_EQ(escaped.screen.size(), tapped.screen.size());
  for (std::size_t i = 0; i < tapped.screen.size(); ++i) EXPECT_EQ(escaped.screen[i], tapped.screen[i]);
}

INSTANTIATE_TEST_SUITE_P(
    Panels, EscAsClose,
    ::testing::Values(CloseCase{"add-product panel", Layer::AddProductPanel}, CloseCase{"edit mode", Layer::EditMode},
                      CloseCase{"tile creator sheet", Layer::TileCreatorSheet},
                      CloseCase{"custom tile creator", Layer::CustomTileCreator},
                      CloseCase{"data choice", Layer::DataChoice},
                      CloseCase{"delete confirmation", Layer::DeleteConfirm},
                      CloseCase{"appointment panel", Layer::AppointmentPanel}, CloseCase{"car panel", Layer::CarPanel},
                      CloseCase{"map panel", Layer::MapPanel},
                      CloseCase{"entertainment panel", Layer::EntertainmentPanel},
                      CloseCase{"navigation panel", Layer::NavigationPanel}, CloseCase{"fuel panel", Layer::FuelPanel},
                      CloseCase{"e-fuel panel", Layer::EFuelPanel}, CloseCase{"score panel", Layer::ScorePanel},
                      CloseCase{"terms panel", Layer::TermsPanel}, CloseCase{"privacy panel", Layer::PrivacyPanel}),
    vornik::testing::ByName{});

// ---- what is on top, and only what is in view ----

// The custom creator over the sheet over edit mode: each Esc closes the topmost one, and
// the next finds the one that was beneath it.
TEST_F(AppKeys, EscClosesTheLayersOfTheEditorOneAtATimeTopmostFirst) {
  Open(Layer::DataChoice);
  const Layer order[] = {Layer::DataChoice, Layer::CustomTileCreator, Layer::TileCreatorSheet, Layer::EditMode};
  for (std::size_t k = 0; k < std::size(order); ++k) {
    SCOPED_TRACE(k);
    for (std::size_t j = k; j < std::size(order); ++j) EXPECT_TRUE(IsOpen(order[j])) << "still open: " << j;
    EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Input);
    EXPECT_FALSE(IsOpen(order[k]));
    Settle();
  }
  EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Quit);
}

// A panel left open on a page that is no longer in view is not what Esc closes: it closes
// what the screen shows.
TEST_F(AppKeys, APanelOnAPageOutOfViewIsNotClosedByEsc) {
  AddProduct("VX1001");
  Dashboard().ManageContentCarView();
  Settle();
  ASSERT_TRUE(Dashboard().Inspect().panels.isCarViewOpen);
  manager->GetParts().addPage_Toggle->SetIsOn(true);  // the add slide in view, as its dot does
  Settle();
  ASSERT_FLOAT_EQ(manager->allPageViews.at(0)->AnchoredPosition().x, -W);
  EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Quit);
  EXPECT_TRUE(Dashboard().Inspect().panels.isCarViewOpen);
}

class WindowKeys : public MainScreenTest {
 protected:
  Outcome Feed(const SDL_Event& event) {
    return translator.Handle(event, *runtime, render::ViewMapping::Fit(2400, 432, 960));
  }
  std::string Focused() const {
    const ui::Element* e = runtime->Input().FocusedControl();
    return e != nullptr ? e->Name() : "none";
  }
  render::InputTranslator translator;
};
TEST_F(WindowKeys, TabEnterSpaceAndArrowsReachTheFocusAndThePages) {
  EXPECT_EQ(Feed(KeyDown(SDLK_TAB)), Outcome::Input);
  EXPECT_EQ(Focused(), "addPageButton");
  EXPECT_EQ(Feed(KeyDown(SDLK_TAB, KMOD_LSHIFT)), Outcome::Input);
  EXPECT_EQ(Focused(), "addPage_Toggle") << "Shift+Tab goes back round to the last";
  EXPECT_EQ(Feed(KeyDown(SDLK_TAB)), Outcome::Input);
  EXPECT_EQ(Feed(KeyDown(SDLK_KP_ENTER)), Outcome::Input);
  Settle();
  ASSERT_TRUE(manager->isOpen()) << "Enter pressed the plus";
  EXPECT_EQ(Focused(), "closeButton") << "the focus moved into the panel";

  while (Focused() != "agbToggle") ASSERT_EQ(Feed(KeyDown(SDLK_TAB)), Outcome::Input);
  EXPECT_EQ(Feed(KeyDown(SDLK_SPACE)), Outcome::Input);
  EXPECT_TRUE(manager->GetParts().agbToggle->IsOn());
  EXPECT_EQ(Feed(KeyDown(SDLK_LEFT)), Outcome::Ignored) << "the panel covers the add slide";
  EXPECT_EQ(Feed(KeyDown(SDLK_ESCAPE)), Outcome::Input);
  Settle();
  EXPECT_FALSE(manager->isOpen());
  EXPECT_EQ(Focused(), "addPageButton") << "back on the plus that opened the panel";

  AddProduct("VX1001");
  ASSERT_EQ(Feed(KeyDown(SDLK_RIGHT)), Outcome::Input);
  Settle();
  EXPECT_TRUE(manager->GetParts().addPage_Toggle->IsOn()) << "past the last page: the add slide";
  EXPECT_EQ(Feed(KeyDown(SDLK_RIGHT)), Outcome::Ignored);
  ASSERT_EQ(Feed(KeyDown(SDLK_LEFT)), Outcome::Input);
  Settle();
  EXPECT_TRUE(manager->allToggles.at(0)->IsOn());
}

}  // namespace
}  // namespace vornik::pages::testing
