// Hit areas over the main screen's states, from the runtime's own hit test: every control
// a finger can reach is 48 dp both ways (a page indicator its row's pitch wide), and no
// part of its box is taken by another control, so one finger never covers two actions.

#include <iostream>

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
