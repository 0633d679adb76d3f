// "Rückgängig" in edit mode on a real dashboard on the headless runtime: each kind of
// change taken back, the bound of 20 steps, an undo after the save, the button's state,
// and the end of the steps with edit mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dashboard/DashboardScene.h"
#include "dashboard/EditSteps.h"
#include "dashboard/LayoutDocument.h"
#include "platform/ui/Button.h"

namespace vornik::dashboard {
namespace {

using testing::DashboardScene;
using testing::Record;

// What a page shows of its tiles, in layout order.
struct TileLook {
  std::string name;
  float width;
  float height;
  std::string icon;
  std::vector<int32_t> slots;
  int32_t type;
  int32_t color;
  bool operator==(const TileLook&) const = default;
};

std::vector<TileLook> Looks(const BoxManager& manager) {
  std::vector<TileLook> looks;
  for (const Box* box : manager.AllManagerBoxes()) {
    looks.push_back({box->BoxName(), box->Width(), box->Height(), box->SpritePath(), *box->BoxDataArray(),
                     box->TypeInt(), box->ColorInt()});
  }
  return looks;
}

// A started dashboard with two tiles, in edit mode; edit mode is off after every test.
class EditUndoTest : public ::testing::Test {
 protected:
  EditUndoTest() {
    Box::edit = false;
    M().SetBoxManagerLayoutName("UNDO1");
    M().AddLoadedBoxes({Record(980, 400, {5, 2, 1, 0}, KindData, 2, "icon_3", "Erste"),
                        Record(465, 200, {-1, -1, -1, -1}, KindData, -1, "icon_1", "Zweite")});
    scene.Seconds(10.5f);  // the loaded page's own save is done
    stores = scene.backend.stores.size();
    M().EnableBoxEditor();
    scene.Frames(1);
  }
  ~EditUndoTest() override { Box::edit = false; }

  BoxManager& M() { return *scene.manager; }
  ui::Button& Undo() { return *M().GetParts().editor.undoAction; }
  void PressUndo() {
    ASSERT_TRUE(Undo().Interactable());
    Undo().Click();
    scene.Frames(1);
  }

  DashboardScene scene;
  std::size_t stores = 0;
};

TEST_F(EditUndoTest, EachKindOfChangeIsTakenBackAndSavedAgain) {
  struct ChangeCase {
    const char* what;
    std::function<void(BoxManager&, DashboardScene&)> change;
    int tilesAfter;
  };
  const std::vector<ChangeCase> cases = {
      {"ready-made tile added", [](BoxManager& m, DashboardScene&) { m.AddPremadeBox(3); }, 3},
      {"random tile added", [](BoxManager& m, DashboardScene&) { m.AddRandomBox(); }, 3},
      {"custom tile created",
       [](BoxManager& m, DashboardScene&) {
         m.SetCustomWidth(207.5f);
         m.SetCustomColor(1);
         m.CreateCustomBox();
       },
       3},
      {"tile removed", [](BoxManager&, DashboardScene& s) { s.Tile(0).RemoveBox(); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<TileLook> before = Looks(M());
    EXPECT_FALSE(Undo().Interactable()) << "nothing to take back yet";
    c.change(M(), scene);
    scene.Frames(1);
    ASSERT_EQ(M().AllManagerBoxes().size(), static_cast<std::size_t>(c.tilesAfter));
    EXPECT_TRUE(Undo().Interactable());
    scene.Seconds(10.5f);  // the change is saved
    const std::size_t savedChange = scene.backend.stores.size();
    EXPECT_GT(savedChange, stores);

    PressUndo();
    EXPECT_EQ(Looks(M()), before);
    EXPECT_FALSE(Undo().Interactable());
    // The undo is a change like any other: the page is re-flowed and saved 10 s later.
    for (const Box* box : M().AllManagerBoxes()) EXPECT_TRUE(box->GetParts().boxEdit->ActiveSelf());
    scene.Seconds(9.5f);
    EXPECT_EQ(scene.backend.stores.size(), savedChange) << "not before the 10 s";
    scene.Seconds(1);
    ASSERT_EQ(scene.backend.stores.size(), savedChange + 1);
    auto saved = ParseCloudBox(scene.StoredTexts().back());
    ASSERT_TRUE(saved.document) << saved.error;
    ASSERT_EQ(saved.document->TileCount(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(saved.document->names[i], before[i].name);
    stores = scene.backend.stores.size();
  }
}

TEST_F(EditUndoTest, TwentyStepsAreKeptAndTakenBackNewestFirst) {
  const std::vector<TileLook> start = Looks(M());
  std::vector<std::vector<TileLook>> seen;
  for (std::size_t i = 0; i <= EditSteps::MaxSteps; ++i) {  // 21 changes
    seen.push_back(Looks(M()));
    M().AddPremadeBox(static_cast<int>(i % 9));
  }
  for (std::size_t i = 0; i < EditSteps::MaxSteps; ++i) {
    PressUndo();
    EXPECT_EQ(Looks(M()), seen[EditSteps::MaxSteps - i]) << "step " << i;
  }
  EXPECT_FALSE(Undo().Interactable()) << "the first of 21 changes is beyond the 20 steps";
  EXPECT_EQ(Looks(M()).size(), start.size() + 1);
  Undo().Click();  // a disabled button's press changes nothing either way
  EXPECT_EQ(Looks(M()).size(), start.size() + 1);
}

TEST_F(EditUndoTest, LeavingEditModeEndsTheSteps) {
  M().AddPremadeBox(0);
  M().AddRandomBox();
  EXPECT_TRUE(Undo().Interactable());
  M().EnableBoxEditor();  // "Fertig"
  EXPECT_FALSE(M().GetParts().editor.undoButton->ActiveSelf());
  M().EnableBoxEditor();
  EXPECT_TRUE(M().GetParts().editor.undoButton->ActiveSelf());
  EXPECT_FALSE(Undo().Interactable()) << "a new session starts without steps";
  M().UndoLastStep();
  EXPECT_EQ(M().AllManagerBoxes().size(), 4u);
  // Outside edit mode a removal (there is none by the page's controls) records nothing.
  M().EnableBoxEditor();
  scene.Tile(0).RemoveBox();
  EXPECT_TRUE(M().Inspect().editor.steps.Empty());
}

TEST(EditStepsTest, KeepsTheNewestTwentyAndTakesTheNewestFirst) {
  EditSteps steps;
  EXPECT_FALSE(steps.TakeLast());
  for (int i = 0; i < 25; ++i) steps.Record({Record(100.0f + static_cast<float>(i), 200)});
  EXPECT_EQ(steps.Count(), EditSteps::MaxSteps);
  for (int i = 24; i >= 5; --i) {
    auto last = steps.TakeLast();
    ASSERT_TRUE(last);
    EXPECT_EQ(last->at(0)->width, 100.0f + static_cast<float>(i));
  }
  EXPECT_TRUE(steps.Empty());
  steps.Record({});
  steps.Clear();
  EXPECT_FALSE(steps.TakeLast());
}

}  // namespace
}  // namespace vornik::dashboard
