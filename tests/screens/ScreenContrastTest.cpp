// Contrast over the main screen's states: every shown text against the pixels behind its
// glyphs (4.5:1, 3:1 when large), inside its box; every control's edge or picture 3:1
// against what lies around it. Each state prints its table of elements and ratios.

#include <iostream>
#include <set>

#include "MainScreenStates.h"
#include "platform/ui/Contrast.h"

namespace vornik::screens::testing {
namespace {

// Texts and controls each state must have measured, so that a check that silently
// found nothing fails too.
const std::map<std::string, std::vector<std::string>> MustMeasure{
    {"add slide", {"addSlide/pageMaxInfo"}},
    {"panel open",
     {"pageCreatorPanel/bodyScroll/body/serialInput", "pageCreatorPanel/bodyScroll/body/createHint",
      "pageCreatorPanel/bodyScroll/body/terms/agbText"}},
    {"panel, number accepted",
     {"pageCreatorPanel/bodyScroll/body/check_feedback", "pageCreatorPanel/bodyScroll/body/checkButton/Label"}},
    {"panel, number already added", {"pageCreatorPanel/bodyScroll/body/check_feedback"}},
    {"panel, ready to create",
     {"pageCreatorPanel/bodyScroll/body/createButton/Label",
      "pageCreatorPanel/bodyScroll/body/terms/agbToggle/box/check"}},
    {"dashboard, top", {"carDataAge", "fuelButton/Label", "headerRow/editButton/Label"}},
    {"dashboard, middle", {"type_0/hint", "type_4/scoreText"}},
    {"dashboard, end", {"entertainButtonBig_0/Label", "entertainButton_2/Label"}},
    {"dashboard, edit mode", {"deleteButton/Label", "doneButton/Label"}},
    {"dashboard, syncing", {"syncPage/syncText"}},
    {"dashboard, values old", {"Box[2]/dataImages/dataImage_3/dataText", "type_3/fuelAmountText"}},
    {"five pages", {"addSlide/pageMaxInfo"}},
};

// A plain substring search, so a listed part may name the tail or the middle of a path:
// "fuelButton" is also found in "fuelButton/Label". The brackets in "Box[2]" are ordinary
// characters here, not a pattern.
bool Mentions(const std::vector<std::string>& paths, const std::string& part) {
  for (const std::string& p : paths) {
    if (p.find(part) != std::string::npos) return true;
  }
  return false;
}

constexpr theme::Kind Themes[] = {theme::Kind::Light, theme::Kind::Dark};
const char* NameOf(theme::Kind kind) { return kind == theme::Kind::Dark ? "dark" : "light"; }

// Enters each state once per theme and judges the rows its audit returns. The checks are EXPECTs,
// so one faint text does not hide the rows after it, and the printed table stays whole.
TEST_F(MainScreenStates, EveryTextStandsOutFromWhatIsBehindItAndStaysInItsBox) {
  for (theme::Kind kind : Themes)
    for (const State& state : States()) {
      // Assigned before Enter, so that the chosen theme is already in place when the state is
      // entered.
      themeKind = kind;
      SCOPED_TRACE(std::string(state.name) + ", " + NameOf(kind));
      ScreenAudit audit = Enter(state);
      std::vector<TextContrast> rows = audit.Texts();
      std::cout << "== texts: " << state.name << ", " << NameOf(kind) << "\n";
      std::vector<std::string> paths;
      for (const TextContrast& row : rows) {
        PrintTo(row, &std::cout);
        std::cout << "\n";
        paths.push_back(row.path);
        // The limit comes with the row: 4.5, 3 for large text, or 0 inside a disabled control,
        // where the ratio cannot fail. The box check below still holds for such a text.
        EXPECT_GE(row.ratio, row.required) << ::testing::PrintToString(row);
        EXPECT_EQ(row.outside, 0) << ::testing::PrintToString(row);
      }
      // The key must equal the state's name exactly. A state without an entry still has its rows
      // checked, but no particular path is demanded of it.
      if (auto it = MustMeasure.find(state.name); it != MustMeasure.end()) {
        for (const std::string& part : it->second) EXPECT_TRUE(Mentions(paths, part)) << part << " was not measured";
      }
    }
}

TEST_F(MainScreenStates, EveryControlsEdgeAndStateMarkStandsOut) {
  // Kept apart from MustMeasure because these rows are controls, not captions: "fuelButton" here,
  // "fuelButton/Label" there. The closing slash in "toggleParent/" asks for something beneath that
  // element, so a row for the element itself would not do.
  const std::map<std::string, std::vector<std::string>> mustMeasure{
      {"add slide", {"addSlide/addPageButton", "addPage_Toggle"}},
      {"panel open",
       {"pageCreatorPanel/bodyScroll/body/serialInput", "pageCreatorPanel/bodyScroll/body/terms/agbToggle",
        "closeButton"}},
      {"dashboard, top", {"fuelButton", "headerRow/editButton"}},
      {"dashboard, end", {"toggleParent/", "entertainButtonBig_0", "entertainButton_0"}},
      {"dashboard, syncing", {"toggleParent/"}},
      {"five pages", {"toggleParent/"}},
  };
  for (theme::Kind kind : Themes)
    for (const State& state : States()) {
      themeKind = kind;
      SCOPED_TRACE(std::string(state.name) + ", " + NameOf(kind));
      ScreenAudit audit = Enter(state);
      std::vector<BoundaryContrast> rows = audit.Boundaries();
      std::cout << "== controls: " << state.name << ", " << NameOf(kind) << "\n";
      std::vector<std::string> paths;
      for (const BoundaryContrast& row : rows) {
        PrintTo(row, &std::cout);
        std::cout << "\n";
        paths.push_back(row.path);
        // One fixed limit for all rows: unlike a text row, a boundary row carries no required
        // value, so nothing is exempted here.
        EXPECT_GE(row.ratio, ui::NonTextContrastMinimum) << ::testing::PrintToString(row);
      }
      if (auto it = mustMeasure.find(state.name); it != mustMeasure.end()) {
        for (const std::string& part : it->second) EXPECT_TRUE(Mentions(paths, part)) << part << " was not measured";
      }
    }
}

// The audit itself: a text in a colour too light for its ground, and one that runs out of
// its box, are reported as such.
TEST_F(MainScreenStates, TheAuditSeesAFaintTextAndOneThatOverflows) {
  // The first state has to show addSlide/pageMaxInfo, since the test spoils that text and then
  // looks for its row.
  ScreenAudit audit = Enter(States().front());
  ui::Element& info = At("addSlide/pageMaxInfo");
  // Even on pure white this grey reaches about 1.75:1, which is why the row is expected below 2. A
  // colour without a role is not swapped by a palette.
  info.GetText()->SetColor(ui::Color::Rgba8(190, 196, 206));
  // The wording stays as it is and the box alone is changed, so that glyph pixels come to lie
  // outside it. At one pixel a unit, more than 100 of them must be counted.
  info.SetSizeDelta({300, 40});
  for (const TextContrast& row : audit.Texts()) {
    // The whole path from the root is compared here, so no other row can stand in for the altered
    // text.
    if (row.path != "MainScreen/addSlide/pageMaxInfo") continue;
    EXPECT_LT(row.ratio, 2.0f) << ::testing::PrintToString(row);
    EXPECT_GT(row.outside, 100) << ::testing::PrintToString(row);
    return;
  }
  // Reached when no row had that path: without this line the loop would end with nothing checked
  // and the test would pass.
  ADD_FAILURE() << "the info text was not measured";
}

}  // namespace
}  // namespace vornik::screens::testing
