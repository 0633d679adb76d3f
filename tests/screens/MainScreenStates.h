#pragma once

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dashboard/Box.h"
#include "dashboard/CarDataSchedule.h"
#include "HistoryFixture.h"
#include "pages/MainScreenFixture.h"
#include "platform/render/AssetPaths.h"
#include "platform/render/OffscreenRenderer.h"
#include "platform/render/SpriteLoader.h"
#include "platform/ui/ScrollView.h"
#include "ScreenAudit.h"
#include "screens/LoginScreen.h"
#include "screens/ScorePanel.h"
#include "screens/Theme.h"

namespace vornik::screens::testing {

// The real main screen with its pictures, drawn offscreen, brought into the states a
// person meets: the add slide, the add-product panel before and after a check, with and
// without the terms, a dashboard from its top to its end, in edit mode and under the
// sync overlay, and the five-page limit.
class MainScreenStates : public pages::testing::MainScreenTest {
 protected:
  // The name serves twice: Named() finds the state by it, and Enter() makes the picture's file
  // name from it. The function is given the fixture as an argument, so the recipes can sit in a
  // static table and still act on whichever test is running.
  struct State {
    const char* name;
    std::function<void(MainScreenStates&)> enter;
  };

  // The video driver has to be chosen before SDL's video starts; the final 1 replaces a value the
  // environment already holds.
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    BuildWithPictures();
  }

  void BuildWithPictures() {
    Teardown();
    dashboard::Box::edit = false;  // process-wide: an earlier state may have left it on
    runtime = std::make_unique<ui::Runtime>(screenHeight);
    runtime->SetPalette(theme::PaletteOf(themeKind));
    runtime->SetSpriteLoader(render::MakeSpriteLoader(render::AssetDirectory()));
    runtime->GetServices().backend = &backend;
    backendPoller = runtime->AddPoller([this] { backend.Poll(); });
    history.Attach(*runtime);
    screen = &runtime->Instantiate(screens::MainScreen(), runtime->Root(), "MainScreen");
    manager = runtime->FindComponent<pages::PageManager>();
    ASSERT_NE(manager, nullptr);
    Frames(1);
  }

  // The renderer goes before the runtime whose elements it drew. The edit flag is cleared last, so
  // a test of another fixture in the same process does not start in edit mode.
  void TearDown() override {
    renderer.reset();
    MainScreenTest::TearDown();
    dashboard::Box::edit = false;
  }

  // Builds the screen afresh, enters the state and draws it.
  ScreenAudit Enter(const State& state) {
    renderer.reset();
    BuildWithPictures();
    state.enter(*this);
    Settle();
    renderer = std::make_unique<render::OffscreenRenderer>(screenHeight);
    renderer->Render(runtime->Root());
    // VORNIK_SCREEN_SHOTS=FOLDER keeps a picture of every state, to look at them.
    if (const char* folder = std::getenv("VORNIK_SCREEN_SHOTS")) {
      std::string file = state.name;
      if (screenHeight != 2400) file += " at " + std::to_string(screenHeight);
      if (themeKind == theme::Kind::Dark) file += " dark";
      std::replace(file.begin(), file.end(), ' ', '_');
      std::replace(file.begin(), file.end(), ',', '_');
      renderer->SavePng(std::string(folder) + "/" + file + ".png");
    }
    return ScreenAudit(*runtime, *renderer);
  }

  // The sign-in screen over the main screen, as the app starts, once the intro is over.
  void ShowSignIn() {
    runtime->Instantiate(screens::LoginScreen(), runtime->Root(), "LoginScreen");
    Seconds(2.5f);
  }
  // The app's score panel (over every page), opened from the dashboard's score tile.
  void OpenScorePanel() {
    runtime->Instantiate(screens::ScorePanel(), runtime->Root(), "scorePanel");
    AddProduct("VX1001");
    Dashboard().ManageContentScoreView();
  }
  void OpenPanel() {
    Tap("toggleGroup/addPage_Toggle");
    Settle();
    Tap("addSlide/addPageButton");
    Settle();
  }
  void Check(const std::string& serial) {
    TypeSerial(serial);
    TapInView(At("pageCreatorPanel/bodyScroll/body/checkButton"));
    Settle();
  }
  // A tap after scrolling the element into view, as on a short screen.
  void TapInView(ui::Element& element) { Tap(vornik::testing::InView(element)); }
  const State& Named(const std::string& name) const {
    static const std::vector<State> all = States();
    auto it = std::find_if(all.begin(), all.end(), [&](const State& s) { return s.name == name; });
    EXPECT_NE(it, all.end()) << name;
    return *it;
  }
  dashboard::BoxManager& Dashboard() const { return *dashboard::BoxManager::allBoxManagers.at(0); }
  ui::Element& Page(std::size_t k) const { return dashboard::BoxManager::allBoxManagers.at(k)->GetElement(); }
  void ScrollTo(float normalisedY) {
    Page(0).Find("pageScroll")->GetScrollView()->SetVerticalNormalizedPosition(normalisedY);
    Frames(2);
  }

  static std::vector<State> States() {
    return {
        {"add slide", [](MainScreenStates&) {}},
        {"panel open", [](MainScreenStates& s) { s.OpenPanel(); }},
        {"panel, number accepted",
         [](MainScreenStates& s) {
           s.OpenPanel();
           s.Check("VX2002");
         }},
        {"panel, number already added",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.OpenPanel();
           s.Check("VX1001");
         }},
        {"panel, ready to create",
         [](MainScreenStates& s) {
           s.OpenPanel();
           s.Check("VX2002");
           s.TapInView(s.At("pageCreatorPanel/bodyScroll/body/terms/agbToggle"));
         }},
        {"dashboard, top", [](MainScreenStates& s) { s.AddProduct("VX1001"); }},
        {"dashboard, scrolled a little",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.ScrollTo(1 - 300 / s.Page(0).Find("pageScroll")->GetScrollView()->Range());
         }},
        {"dashboard, middle",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.ScrollTo(0.5f);
         }},
        {"dashboard, end",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.ScrollTo(0);
         }},
        {"dashboard, edit mode",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Tap(*s.Page(0).Find("headerRow/editButton"));
         }},
        {"dashboard, delete question",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Tap(*s.Page(0).Find("headerRow/editButton"));
           s.Settle();
           s.Tap(*s.Page(0).Find("editControls/deleteButton"));
         }},
        {"dashboard, values old",
         [](MainScreenStates& s) {
           // The car answered once, then the window was away for more than two intervals.
           s.runtime->GetServices().settings.Provide(dashboard::CarDataSchedule{30});
           s.AddProduct("VX1001");
           s.runtime->SetWindowShown(false);
           s.Dashboard().SetCarDataFromRequest(
               "FuelAmount#01:450CurrentSpeed#02:87GPSLocation#03:48:11  Temperature#04:21KMOverall#05:86033"
               "AverageSpeeed#06:64");
           s.Frames(61 * 60);
           s.runtime->SetWindowShown(true);
         }},
        {"dashboard, syncing",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           dashboard::BoxManager::allBoxManagers.at(0)->ShowSync();
         }},
        {"tile creator sheet",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().BoxCreator();
         }},
        {"custom tile creator",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().BoxCreator();
           s.Settle();
           s.TapInView(*s.Page(0).Find("boxCreator/bodyScroll/body/customButton"));
         }},
        {"data channels",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().BoxCreator();
           s.Settle();
           s.TapInView(*s.Page(0).Find("boxCreator/bodyScroll/body/customButton"));
           s.Settle();
           s.TapInView(*s.Page(0).Find("customBoxCreatorPanel/bodyScroll/body/dataButton"));
           s.Settle();
           s.TapInView(*s.Page(0).Find("customBoxCreatorPanel/bodyScroll/body/dataSelectPanel/dataToggle_1"));
         }},
        {"car panel",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().ManageContentCarView();
         }},
        {"history panel",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.history.FillWeek("VX1001");
           s.Dashboard().ManageContentCarView();
           s.Settle();
           s.Dashboard().ManageContentHistoryView();
           s.history.store->WaitUntilWritten();  // the load is answered in the next frame
         }},
        {"fuel panel",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().ManageContentFuelView();
         }},
        {"entertainment panel",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().ManageContentEntertainmentView();
         }},
        {"maps panel",
         [](MainScreenStates& s) {
           s.AddProduct("VX1001");
           s.Dashboard().ManageContentMapsView();
         }},
        {"sign-in", [](MainScreenStates& s) { s.ShowSignIn(); }},
        {"terms panel",
         [](MainScreenStates& s) {
           s.ShowSignIn();
           s.Tap(vornik::testing::InView(*s.runtime->Root().Find("LoginScreen/login/bodyScroll/body/agbRow/agbTog")));
         }},
        {"score panel", [](MainScreenStates& s) { s.OpenScorePanel(); }},
        {"five pages",
         [](MainScreenStates& s) {
           for (const char* serial : {"VX1001", "VX2002", "VX3003", "VX4004", "VX5005"}) s.AddProduct(serial);
           s.Tap("toggleGroup/addPage_Toggle");
         }},
    };
  }

  // The logical screen's height for the states entered next (its width is 1080).
  int screenHeight = 2400;
  std::unique_ptr<render::OffscreenRenderer> renderer;
  // A week of readings on a real history file, for the history panel.
  CarHistoryFixture history;
  // The theme the states are drawn in.
  theme::Kind themeKind = theme::Kind::Light;
};

}  // namespace vornik::screens::testing
