// Hit areas over the main screen's states, from the runtime's own hit test: every control
// a finger can reach is 48 dp both ways (a page indicator its row's pitch wide), and no
// part of its box is taken by another control, so one finger never covers two actions.

#include <iostream>

#include <gmock/gmock.h>

#include "MainScreenStates.h"

namespace vornik::screens::testing {
namespace {

TEST_F(MainScreenStates, EveryControlIsAFingerWideAndNoneCoversAnother) {
  const std::map<std::string, std::vector<std::string>> mustReach{
      {"add slide", {"addSlide/addPageButton", "addPage_Toggle"}},
      {"panel open", {"closeButton", "serialInput", "checkButton", "agbToggle", "createButton"}},
      {"dashboard, top", {"fuelButton", "generellButton", "editButton", "toggleParent/"}},
      {"dashboard, middle", {"fuelButton", "entertainButtonBig_1", "generellButton"}},
      {"dashboard, end", {"entertainButton_0", "entertainButtonBig_0"}},
      {"dashboard, edit mode", {"boxEdit/deleteButton", "editControls/doneButton", "editControls/deleteButton"}},
      {"five pages", {"toggleParent/"}},
  };
  for (const State& state : States()) {
    SCOPED_TRACE(state.name);
    ScreenAudit audit = Enter(state);
    std::cout << "== hit areas: " << state.name << "\n";
    std::vector<std::string> paths;
    for (const HitArea& row : audit.HitAreas()) {
      PrintTo(row, &std::cout);
      std::cout << "\n";
      paths.push_back(row.path);
      EXPECT_TRUE(row.Fits()) << ::testing::PrintToString(row);
    }
    if (auto it = mustReach.find(state.name); it != mustReach.end()) {
      for (const std::string& part : it->second) {
        bool found = std::any_of(paths.begin(), paths.end(),
                                 [&](const std::string& p) { return p.find(part) != std::string::npos; });
        EXPECT_TRUE(found) << part << " cannot be reached";
      }
    }
  }
}

// Every screen at the heights the settings allow, from the shortest to the tallest: each
// control is a finger wide with nothing laid over it, and scrolling brings every control
// of the open panel (or of the sign-in form) wholly into reach, none left under the
// indicator band or off the screen; on a dashboard every control of its tiles comes
// wholly into reach at some place of the page, clear of its header and indicator band.
TEST_F(MainScreenStates, AtEveryHeightEveryControlComesWhollyIntoReach) {
  const std::pair<const char*, const char*> panels[] = {
      {"sign-in", "LoginScreen/login/bodyScroll"},
      {"terms panel", "agbPanel"},
      {"score panel", "scorePanel"},
      {"panel open", "pageCreatorPanel"},
      {"panel, ready to create", "pageCreatorPanel"},
      {"tile creator sheet", "boxCreator"},
      {"custom tile creator", "customBoxCreatorPanel"},
      {"data channels", "dataSelectPanel"},
      {"car panel", "car_content_view"},
      {"history panel", "history_content_view"},
      {"fuel panel", "fuel_content_view"},
      {"entertainment panel", "ent_content_view"},
      {"maps panel", "maps_content_view"},
  };
  for (int height : {ui::Runtime::MinScreenHeight, 1400, 2400, ui::Runtime::MaxScreenHeight}) {
    screenHeight = height;
    for (const auto& [stateName, panelName] : panels) {
      SCOPED_TRACE(std::string(stateName) + " at " + std::to_string(height));
      ScreenAudit audit = Enter(Named(stateName));
      for (const HitArea& row : audit.HitAreas()) EXPECT_TRUE(row.Fits()) << ::testing::PrintToString(row);
      const std::string name = panelName;
      ui::Element* panel =
          name.find('/') != std::string::npos ? runtime->Root().Find(name) : runtime->Root().FindDescendant(name);
      ASSERT_NE(panel, nullptr) << panelName;
      int checked = 0;
      for (const OutOfReach& row : audit.OutOfReachIn(*panel, &checked)) ADD_FAILURE() << ::testing::PrintToString(row);
      EXPECT_GT(checked, 0) << "no control of " << panelName << " was looked at";
      // Nothing beneath the open panel takes a tap or the focus (the data choice is a part
      // of the custom creator, whose controls stay in use around it).
      const ui::Element* layer = name == "dataSelectPanel" ? panel->Parent()->Parent()->Parent() : panel;
      for (ui::Element* control : runtime->Input().FocusOrder()) {
        EXPECT_TRUE(layer->IsAncestorOf(*control)) << ScreenAudit::PathOf(*control) << " beneath " << panelName;
      }
    }
    SCOPED_TRACE("dashboard at " + std::to_string(height));
    ScreenAudit audit = Enter(Named("dashboard, top"));
    int checked = 0;
    for (const OutOfReach& row :
         audit.OutOfReachWhileScrolling(Page(0), *Page(0).Find("pageScroll")->GetScrollView(), &checked)) {
      ADD_FAILURE() << ::testing::PrintToString(row);
    }
    EXPECT_GE(checked, 6) << "the dashboard's tiles were looked at";
  }
}

// The reach check itself: a control pushed below the end of its panel's scrolling part,
// and one under the indicator band of a panel that does not scroll, are out of reach.
TEST_F(MainScreenStates, TheAuditSeesAControlThatNoScrollingBringsIntoReach) {
  screenHeight = 1920;
  ScreenAudit audit = Enter(Named("custom tile creator"));
  ui::Element& panel = *Page(0).Find("customBoxCreatorPanel");
  ui::Element& create = *panel.Find("bodyScroll/body/createCustomBoxButton");
  create.SetAnchoredY(create.AnchoredPosition().y - 400);  // past the body's end
  ui::Element& close = *panel.Find("closeCreatorButton");
  close.SetAnchoredY(-1920 + 100);  // under the band
  std::vector<std::string> paths;
  for (const OutOfReach& row : audit.OutOfReachIn(panel, nullptr)) paths.push_back(row.path);
  EXPECT_THAT(paths, ::testing::UnorderedElementsAre(ScreenAudit::PathOf(create), ScreenAudit::PathOf(close)));
}

// The check itself: a button laid over part of another is seen taking that part, and a
// small one is seen too small.
TEST_F(MainScreenStates, TheAuditSeesANestedAndASmallControl) {
  ScreenAudit audit = Enter(States().front());
  ui::Element& plus = At("addSlide/addPageButton");
  ui::Element& inner = plus.CreateChild("inner");
  inner.SetSizeDelta({60, 60});
  inner.AddButton();
  bool sawOuter = false;
  bool sawInner = false;
  for (const HitArea& row : audit.HitAreas()) {
    if (row.path == "MainScreen/addSlide/addPageButton") {
      sawOuter = true;
      EXPECT_FALSE(row.Fits());
      EXPECT_EQ(row.stolenBy, "MainScreen/addSlide/addPageButton/inner");
    }
    if (row.path == "MainScreen/addSlide/addPageButton/inner") {
      sawInner = true;
      EXPECT_FALSE(row.Fits()) << "60 units are 23 dp";
    }
  }
  EXPECT_TRUE(sawOuter);
  EXPECT_TRUE(sawInner);
}

}  // namespace
}  // namespace vornik::screens::testing
