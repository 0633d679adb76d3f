// The tile editor of a real dashboard on the headless runtime: the custom tile creator's
// selection rules and preview, creating tiles, ready-made and random tiles, edit mode, the
// pull-up that opens the sheet, the tile limit and the long press.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dashboard/DashboardScene.h"
#include "dashboard/LayoutDocument.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/Toggle.h"

namespace vornik::dashboard {
namespace {

using testing::DashboardScene;
using testing::Record;

constexpr float Quarter = 207.5f;
constexpr float Half = 465;
constexpr float ThreeQuarters = 722.5f;
constexpr float Full = 980;

// A started dashboard; edit mode is off before and after every test.
class TileEditorTest : public ::testing::Test {
 protected:
  // Box::edit is static and outlives a fixture. It is cleared before the first frame runs, so that
  // the frame does not start the page in edit mode.
  TileEditorTest() {
    Box::edit = false;
    scene.Frames(1);
  }
  // Several tests end with edit mode on. Without this reset the next fixture would build its scene
  // with the flag still set, because members are constructed before the constructor body runs.
  ~TileEditorTest() override { Box::edit = false; }

  BoxManager& M() { return *scene.manager; }
  const BoxManager::EditorParts& E() { return M().GetParts().editor; }

  // What the user does on the data-select panel: a press flips the toggle.
  void Press(int channel) { E().allDataToggles.at(static_cast<std::size_t>(channel))->Press(); }

  // Reports channels in ascending order, not in the order they were pressed: pressing 7, 0, 3
  // gives {0, 3, 7}. The order of choice is visible only in dataInts and the preview.
  std::vector<int> TogglesOn() {
    std::vector<int> on;
    for (std::size_t k = 0; k < E().allDataToggles.size(); ++k) {
      if (E().allDataToggles[k]->IsOn()) on.push_back(static_cast<int>(k));
    }
    return on;
  }

  // Counts slots by their picture and checks that each background has the same visibility. The
  // check does not abort, so the count is still returned after a mismatch.
  std::size_t PreviewSlotsShown() {
    std::size_t shown = 0;
    for (std::size_t i = 0; i < 4; ++i) {
      bool image = E().previewDataImages[i]->GetElement().ActiveSelf();
      bool background = E().previewDataImagesBackground[i]->ActiveSelf();
      EXPECT_EQ(image, background) << "slot " << i;
      shown += image ? 1 : 0;
    }
    return shown;
  }

  // The picture of every preview slot: "c<k>" for channel k's icon, "-" for the empty one.
  std::vector<std::string> PreviewIcons() {
    // Hidden slots are listed too, so the result keeps one entry per preview image even when fewer
    // are shown. A sprite that is neither the empty one nor a channel icon appears with its whole
    // path, which makes a failure readable.
    std::vector<std::string> icons;
    for (ui::Image* image : E().previewDataImages) {
      const std::string& path = image->GetSprite().path;
      const std::string channel = "Sprites/channel_";
      if (path == E().emptySlotSprite.path) {
        icons.push_back("-");
      } else {
        icons.push_back(path.starts_with(channel) ? "c" + path.substr(channel.size()) : path);
      }
    }
    return icons;
  }

  // As drawn in the light theme (the blank preview is bound to the panel colour's role).
  ui::Color PreviewColour() { return scene.runtime.GetPalette().Resolve(E().customBoxPreview->GetImage()->GetColor()); }

  // Both calls are toggles, so the sheet and the creator panel must be closed beforehand;
  // otherwise this would close them. The half second lets the opening moves finish.
  void OpenCreator() {
    M().BoxCreator();
    M().ManageCreatorPanel();
    scene.Seconds(0.5f);
  }

  DashboardScene scene;
};

// ---------------------------------------------------------------- selection rules

struct Action {
  // One float carries either a channel number or a size. Channel numbers are small integers, so
  // they survive the trip through float and back unchanged.
  enum Kind { Toggle, Width, Height } kind;
  float value;
};
Action On(int channel) { return {Action::Toggle, static_cast<float>(channel)}; }
Action W(float width) { return {Action::Width, width}; }
Action H(float height) { return {Action::Height, height}; }

// One row of the selection table: the actions run in order on a freshly reset creator, and the
// remaining fields describe the state after the last one.
struct SelectionCase {
  const char* name;
  std::vector<Action> actions;
  std::vector<int32_t> selection;  // dataInts afterwards
  std::vector<int> togglesOn;
  std::size_t slotsShown;
  std::vector<std::string> icons;  // preview slot pictures 0..3
};

TEST_F(TileEditorTest, TheSelectionFollowsTheWorkingSize) {
  // At height 400 the widths offer 1, 2, 3 and 4 slots; height 200 offers none. Shrinking drops
  // slots from the end, whatever the channel number: with 7, 0, 3, 5 chosen, three quarters drops
  // 5 because it sits in the last slot and keeps 7. A freed slot is filled before later empty
  // ones: switching 5 off in {0, 5, 1} and then choosing 3 gives {0, 3, 1}.
  const SelectionCase cases[] = {
      {"channels 0 then 5", {On(0), On(5)}, {0, 5, -1, -1}, {0, 5}, 4, {"c0", "c5", "-", "-"}},
      {"a fifth channel at full width switches back off",
       {On(1), On(2), On(3), On(4), On(6)},
       {1, 2, 3, 4},
       {1, 2, 3, 4},
       4,
       {"c1", "c2", "c3", "c4"}},
      {"four channels, then half width keeps two",
       {On(1), On(2), On(3), On(4), W(Half)},
       {1, 2, -1, -1},
       {1, 2},
       2,
       {"c1", "c2", "-", "-"}},
      {"then full width again shows four slots, two of them empty",
       {On(1), On(2), On(3), On(4), W(Half), W(Full)},
       {1, 2, -1, -1},
       {1, 2},
       4,
       {"c1", "c2", "-", "-"}},
      {"three quarters keeps three",
       {On(7), On(0), On(3), On(5), W(ThreeQuarters)},
       {7, 0, 3, -1},
       {0, 3, 7},
       3,
       {"c7", "c0", "c3", "-"}},
      {"a quarter keeps one, a second finds no room",
       {W(Quarter), On(6), On(2)},
       {6, -1, -1, -1},
       {6},
       1,
       {"c6", "-", "-", "-"}},
      {"the short height empties all", {On(0), On(5), On(1), H(200)}, {-1, -1, -1, -1}, {}, 0, {"-", "-", "-", "-"}},
      {"a channel chosen on a short tile switches back off",
       {H(200), On(4)},
       {-1, -1, -1, -1},
       {},
       0,
       {"-", "-", "-", "-"}},
      {"tall again brings nothing back", {On(0), On(5), H(200), H(400)}, {-1, -1, -1, -1}, {}, 4, {"-", "-", "-", "-"}},
      {"a channel switched off frees its slot for the next",
       {On(0), On(5), On(1), On(5), On(3)},
       {0, 3, 1, -1},
       {0, 1, 3},
       4,
       {"c0", "c3", "c1", "-"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one scene, so each relies on this reset to bring back full width, height 400
    // and empty slots.
    M().ResetCreator();
    for (const Action& a : c.actions) {
      switch (a.kind) {
        case Action::Toggle:
          Press(static_cast<int>(a.value));
          break;
        case Action::Width:
          M().SetCustomWidth(a.value);
          break;
        case Action::Height:
          M().SetCustomHeight(a.value);
          break;
      }
    }
    // No frame runs between the actions and these checks: selection, toggles and preview must be
    // up to date when each call returns.
    EXPECT_EQ(*M().Inspect().editor.dataInts, c.selection);
    // The record's slots are the selection.
    EXPECT_EQ(M().Inspect().editor.currentCustomBox->boxData, M().Inspect().editor.dataInts);
    EXPECT_EQ(TogglesOn(), c.togglesOn);
    EXPECT_EQ(PreviewSlotsShown(), c.slotsShown);
    EXPECT_EQ(PreviewIcons(), c.icons);
  }
}

TEST_F(TileEditorTest, AToggleNotifiesOnlyARealChangeAndTheNestedUpdateEndsTheSame) {
  std::vector<std::string> raised;
  // Finds the channel by comparing toggle pointers and records it with its new state, so "6+"
  // means that channel 6 went on.
  M().OnDataToggle.Add([&](ui::Toggle* toggle, bool isOn) {
    for (std::size_t k = 0; k < E().allDataToggles.size(); ++k) {
      if (E().allDataToggles[k] == toggle) raised.push_back(std::to_string(k) + (isOn ? "+" : "-"));
    }
  });
  // Fills all four slots of the full width, so the next press finds none free.
  for (int k : {1, 2, 3, 4}) Press(k);
  // The notifications run inside the call that changed the toggle, so a handler added
  // behind the editor's sees a nested switch-off before the change that caused it.
  raised.clear();
  // The last entry is "6+" although the toggle ends up off: the nested "6-" had already reached
  // this handler before the outer notification got here.
  Press(6);  // no free slot: the preview update switches it back off, notifying once more
  EXPECT_EQ(raised, (std::vector<std::string>{"6-", "6+"}));
  raised.clear();
  M().SetCustomWidth(Half);  // 3 and 4 leave their slots; 3's switch-off updates again, which switches 4 off
  EXPECT_EQ(raised, (std::vector<std::string>{"4-", "3-"}));
  raised.clear();
  M().SetCustomWidth(Full);  // every toggle already shows its state: nothing is raised
  M().SetCustomIcon("icon_7");
  EXPECT_TRUE(raised.empty());
  raised.clear();
  // Here the order is ascending, so switching 1 off does not switch 2 off from inside its own
  // notification. If it did, "2-" would be recorded first, as with 4 and 3 above.
  M().ResetCreator();  // each toggle that was on notifies once
  EXPECT_EQ(raised, (std::vector<std::string>{"1-", "2-"}));
  EXPECT_EQ(*M().Inspect().editor.dataInts, (std::vector<int32_t>{-1, -1, -1, -1}));
}

// ---------------------------------------------------------------- preview

TEST_F(TileEditorTest, OnlyTheChosenSizeButtonsCannotBePressed) {
  struct Case {
    float width, height;
    std::vector<bool> x, y;  // interactable
  };
  // The x buttons run from the narrowest to the widest size; yButtons[0] is height 200 and
  // yButtons[1] is height 400. The false entry in each list is therefore the chosen size, for
  // example x[2] for three quarters.
  const Case cases[] = {
      {Quarter, 400, {false, true, true, true}, {true, false}},
      {Half, 200, {true, false, true, true}, {false, true}},
      {ThreeQuarters, 400, {true, true, false, true}, {true, false}},
      {Full, 200, {true, true, true, false}, {false, true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    M().SetCustomWidth(c.width);
    M().SetCustomHeight(c.height);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(E().xButtons[i]->Interactable(), c.x[i]) << "x " << i;
    for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(E().yButtons[i]->Interactable(), c.y[i]) << "y " << i;
  }
}

TEST_F(TileEditorTest, ThePreviewTakesTheWorkingSizeIconAndColour) {
  struct Case {
    float width, height;
    ui::Vec2 size;
  };
  // The preview is 860 wide at full size and uses plain quarters of that: 215, 430, 645, 860. It
  // is not the tile width scaled down, since 465 / 980 * 860 would be about 408 instead of 430.
  const Case cases[] = {
      {Quarter, 400, {215, 400}}, {Half, 200, {430, 200}}, {ThreeQuarters, 400, {645, 400}}, {Full, 200, {860, 200}}};
  OpenCreator();
  for (const auto& c : cases) {
    M().SetCustomWidth(c.width);
    M().SetCustomHeight(c.height);
    scene.Seconds(0.2f);
    // The icon change arrives 0.2 s into the size move. The preview must still land exactly on the
    // target size afterwards, so an update of something else may not leave it stuck halfway.
    M().SetCustomIcon("icon_7");  // restarts the size move from where it stands
    scene.Seconds(0.45f);
    EXPECT_EQ(E().customBoxPreview->SizeDelta(), c.size) << c.width << " x " << c.height;
  }
  EXPECT_EQ(E().customBoxPreviewImage->GetSprite().path, "Sprites/icon_7");

  M().SetCustomColor(2);
  scene.Seconds(0.45f);
  EXPECT_EQ(PreviewColour(), BoxData::AColors()[2]);
  // -1 is the value for no chosen colour and not an index into AColors. The preview turns white,
  // and the record keeps the -1 itself.
  M().SetCustomColor(-1);
  scene.Seconds(0.15f);
  EXPECT_EQ(PreviewColour(), ui::Color::Rgba8(255, 255, 255));
  EXPECT_EQ(M().Inspect().editor.currentCustomBox->color, -1);
}

TEST_F(TileEditorTest, ANarrowTileFadesTheTitleOutButKeepsItInTheRecord) {
  OpenCreator();
  ui::FadeGroup& title = *M().Inspect().editor.customBoxNameInput;
  // Ties the fade group to the input field's own element. Without this, the alpha checks below
  // could pass on a group that does not affect the field.
  ASSERT_EQ(&title, E().customBoxNameInputField->GetElement().GetFadeGroup());
  // Setting the text reaches the working record within the call, with no frame in between.
  E().customBoxNameInputField->SetText("Quartal");
  EXPECT_EQ(M().Inspect().editor.currentCustomBox->boxName, "Quartal");
  M().SetCustomWidth(Quarter);
  scene.Seconds(0.25f);
  EXPECT_EQ(title.Alpha(), 0);
  M().SetCustomWidth(Half);
  scene.Seconds(0.25f);
  EXPECT_EQ(title.Alpha(), 1);
  EXPECT_EQ(M().Inspect().editor.currentCustomBox->boxName, "Quartal");

  // A quarter tile keeps the title in its record and document but does not show it.
  M().SetCustomWidth(Quarter);
  scene.Seconds(0.25f);
  M().CreateCustomBox();
  ASSERT_EQ(M().AllManagerBoxes().size(), 1u);
  Box& tile = scene.Tile(0);
  EXPECT_EQ(tile.BoxName(), "Quartal");
  // The title object is switched off on the finished tile, while BoxName still returns the text.
  // Hiding is a matter of display only.
  EXPECT_FALSE(tile.GetParts().boxName_Txt->GetElement().ActiveSelf());
  // The page stores its layout by itself some time after a change; 10.5 s is long enough for that
  // to have happened.
  scene.Seconds(10.5f);
  ASSERT_FALSE(scene.StoredTexts().empty());
  EXPECT_THAT(scene.StoredTexts().back(), ::testing::HasSubstr(R"("names":["Quartal"])"));
  // The document holds the width as an index, so a quarter tile is written as 0 and not as 207.5.
  EXPECT_THAT(scene.StoredTexts().back(), ::testing::HasSubstr(R"("widths":[0])"));
}

// ---------------------------------------------------------------- creating

TEST_F(TileEditorTest, ACustomTileShowsItsChannelsInDescendingOrderAndIsStoredSo) {
  OpenCreator();
  ASSERT_TRUE(M().Inspect().editor.isBoxCreatorOpen);
  ASSERT_TRUE(M().Inspect().editor.isCreatorPanel);
  E().customBoxNameInputField->SetText("Meine Werte");
  M().SetCustomColor(3);
  M().SetCustomIcon("icon_9");
  Press(0);
  Press(5);
  EXPECT_EQ(PreviewIcons(), (std::vector<std::string>{"c0", "c5", "-", "-"}));
  // The values are set before the tile exists, so the texts checked below show that a new tile
  // picks up current data without waiting for the next change.
  M().SetKMOverall_05(86033);
  M().SetFuelAmount_01(450);
  M().CreateCustomBox();

  ASSERT_EQ(M().AllManagerBoxes().size(), 1u);
  Box& tile = scene.Tile(0);
  // The preview keeps the order of choice, 0 then 5, but the finished tile sorts its channels
  // downwards. The empty marker -1 is smaller than every channel number, so the free slots stay at
  // the end.
  EXPECT_EQ(*tile.BoxDataArray(), (std::vector<int32_t>{5, 0, -1, -1}));
  EXPECT_EQ(tile.GetParts().dataTexts[0]->GetText(), "86033<br> km");
  EXPECT_EQ(tile.GetParts().dataTexts[1]->GetText(), "450 l");
  EXPECT_EQ(tile.TypeInt(), KindData);
  EXPECT_EQ(tile.ColorInt(), 3);
  EXPECT_EQ(tile.SpritePath(), "icon_9");
  EXPECT_EQ(tile.BoxName(), "Meine Werte");
  EXPECT_EQ(tile.GetBoxManager(), &M());
  // Compares the pointers, not the contents. If the tile shared the editor's slots, the reset that
  // follows creation would wipe its channels.
  EXPECT_NE(tile.BoxDataArray(), M().Inspect().editor.dataInts);  // the tile has slots of its own

  // The creator is reset: full width, tall, "icon_1", white, no title, no channels.
  scene.Seconds(0.5f);
  EXPECT_FALSE(M().Inspect().editor.isCreatorPanel);
  EXPECT_FALSE(M().Inspect().editor.isBoxCreatorOpen);
  // A reference to the editor's own record, so the checks below read its state after the reset and
  // not a copy taken earlier.
  const BoxLoaded& working = *M().Inspect().editor.currentCustomBox;
  EXPECT_EQ(working.width, Full);
  EXPECT_EQ(working.height, 400);
  EXPECT_EQ(working.spritePath, "icon_1");
  EXPECT_EQ(working.boxName, "");
  EXPECT_EQ(working.type, -1);
  EXPECT_EQ(working.color, -1);
  EXPECT_EQ(*working.boxData, (std::vector<int32_t>{-1, -1, -1, -1}));
  // The reset must leave the record and the selection on the same slots, otherwise later toggle
  // presses would not reach the next tile.
  EXPECT_EQ(working.boxData, M().Inspect().editor.dataInts);
  EXPECT_EQ(E().customBoxPreviewImage->GetSprite().path, "Sprites/icon_1");
  EXPECT_EQ(PreviewColour(), ui::Color::Rgba8(255, 255, 255));
  EXPECT_EQ(E().customBoxNameInputField->GetText(), "");
  EXPECT_TRUE(TogglesOn().empty());
  EXPECT_FALSE(E().dataSelectPanel->ActiveSelf());
  EXPECT_EQ(PreviewIcons(), (std::vector<std::string>{"-", "-", "-", "-"}));
  EXPECT_EQ(E().customBoxPreview->SizeDelta(), ui::Vec2(860, 400));
  EXPECT_EQ(*tile.BoxDataArray(), (std::vector<int32_t>{5, 0, -1, -1}));  // the reset left the tile alone

  scene.Seconds(10);
  ASSERT_EQ(scene.StoredTexts().size(), 1u);
  EXPECT_THAT(scene.StoredTexts()[0], ::testing::HasSubstr(R"("boxData":[{"dI":[5,0,-1,-1]}])"));
  // The type is stored as -1 although the tile reports KindData, and the tile rebuilt below
  // reports KindData again. The kind therefore does not come from the stored number alone.
  EXPECT_THAT(scene.StoredTexts()[0], ::testing::HasSubstr(R"("types":[-1],"colors":[3])"));

  // What a later sign-in reads back makes the same tile again.
  CloudBoxParse parse = ParseCloudBox(scene.StoredTexts()[0]);
  // Stops the test here if parsing failed, because the next line dereferences the optional.
  ASSERT_TRUE(parse.document.has_value()) << parse.error;
  RecordsDecode decoded = DecodeRecords(*parse.document, IconRule::SubstituteMissing);
  ASSERT_EQ(decoded.records.size(), 1u);
  // A second dashboard with its own manager, so the rebuilt tile can get its content only from the
  // decoded record.
  DashboardScene reloaded;
  reloaded.manager->AddLoadedBox(decoded.records[0]);
  Box& again = reloaded.Tile(0);
  EXPECT_EQ(again.Width(), Full);
  EXPECT_EQ(again.Height(), 400);
  EXPECT_EQ(again.SpritePath(), "icon_9");
  EXPECT_EQ(again.BoxName(), "Meine Werte");
  EXPECT_EQ(*again.BoxDataArray(), (std::vector<int32_t>{5, 0, -1, -1}));
  EXPECT_EQ(again.TypeInt(), KindData);
  EXPECT_EQ(again.ColorInt(), 3);
}

TEST_F(TileEditorTest, TheCreatorKeepsItsChoicesWhenClosedWithoutATile) {
  OpenCreator();
  M().SetCustomWidth(Half);
  Press(2);
  M().ManageCreatorPanel();
  scene.Seconds(0.5f);
  EXPECT_EQ(M().Inspect().editor.creatorPanel->Alpha(), 0);
  // The closed position is one screen height plus 350 below the open one: -(2400 + 350) = -2750.
  EXPECT_EQ(E().customBoxCreatorPanel->AnchoredPosition().y, -2400 - 350);
  M().ManageCreatorPanel();
  scene.Seconds(0.5f);
  EXPECT_EQ(M().Inspect().editor.creatorPanel->Alpha(), 1);
  EXPECT_EQ(E().customBoxCreatorPanel->AnchoredPosition().y, 0);
  // Closing and reopening keeps the size and channels. The working record is reset when a tile is
  // created or ResetCreator is called, not by this toggle.
  EXPECT_EQ(M().Inspect().editor.currentCustomBox->width, Half);
  EXPECT_EQ(*M().Inspect().editor.dataInts, (std::vector<int32_t>{2, -1, -1, -1}));
  EXPECT_TRUE(M().AllManagerBoxes().empty());
}

TEST_F(TileEditorTest, AReadyMadeTileTwiceGivesTwoIndependentTilesAndClosesTheSheet) {
  const BoxLoaded premade = *M().Inspect().editor.premadeBoxes.at(1);
  // boxData is a pointer, so the vector itself is copied here. Comparing through the copied record
  // later could end up comparing the slots with themselves.
  const std::vector<int32_t> premadeSlots = *premade.boxData;
  for (int round = 0; round < 2; ++round) {
    // Adding a ready-made tile closes the sheet, so it has to be opened again in each round.
    M().BoxCreator();
    EXPECT_TRUE(M().Inspect().editor.isBoxCreatorOpen);
    M().AddPremadeBox(1);
    // The flag changes within the call, while the sheet needs time to move; hence the wait before
    // its position is checked.
    EXPECT_FALSE(M().Inspect().editor.isBoxCreatorOpen);
    scene.Seconds(0.5f);
    EXPECT_EQ(E().boxCreator->AnchoredPosition().y, -2400 - 350);
  }
  ASSERT_EQ(M().AllManagerBoxes().size(), 2u);
  Box& first = scene.Tile(0);
  Box& second = scene.Tile(1);
  for (Box* tile : {&first, &second}) {
    EXPECT_EQ(tile->BoxName(), "Dein Auto");
    EXPECT_EQ(tile->SpritePath(), "icon_2");
    EXPECT_EQ(tile->Width(), Full);
    EXPECT_EQ(tile->Height(), 400);
    EXPECT_EQ(*tile->BoxDataArray(), (std::vector<int32_t>{5, 2, 1, 0}));
  }
  // Equal contents in separate vectors: sorting, changing or removing one tile must not reach the
  // other or the ready-made record.
  EXPECT_NE(first.BoxDataArray(), second.BoxDataArray());
  EXPECT_EQ(*M().Inspect().editor.premadeBoxes[1]->boxData, premadeSlots);  // the ready-made record is unchanged
  first.RemoveBox();
  EXPECT_EQ(M().AllManagerBoxes().size(), 1u);
  EXPECT_EQ(*second.BoxDataArray(), (std::vector<int32_t>{5, 2, 1, 0}));
}

TEST_F(TileEditorTest, TheSheetOpensAtAFortiethOfTheScreenAboveAndClosesBelowIt) {
  struct Case {
    int screenHeight;
    float open, closed;
  };
  // Open is minus the height divided by 40 with the fraction dropped, closed is minus the height
  // plus 350. For 1918 that is 47.95, so -47, and -(1918 + 350) = -2268.
  for (const Case& c : {Case{2400, -60, -2750}, Case{1918, -47, -2268}, Case{1000, -25, -1350}}) {
    SCOPED_TRACE(c.screenHeight);
    scene.runtime.SetScreenHeight(c.screenHeight);
    // From the second case on, the sheet starts at the closed position of the previous screen
    // height, so the move must aim at a target worked out from the new height.
    const float start = E().boxCreator->AnchoredPosition().y;
    M().BoxCreator();
    scene.Seconds(0.2f);
    EXPECT_GT(E().boxCreator->AnchoredPosition().y, start);  // on its way
    EXPECT_LT(E().boxCreator->AnchoredPosition().y, c.open);
    scene.Seconds(0.25f);
    EXPECT_EQ(E().boxCreator->AnchoredPosition().y, c.open);
    M().BoxCreator();
    EXPECT_TRUE(E().boxCreator->ActiveSelf());  // visible while it moves down
    scene.Seconds(0.45f);
    EXPECT_EQ(E().boxCreator->AnchoredPosition().y, c.closed);
    // The sheet is deactivated only once the closing move has ended.
    EXPECT_FALSE(E().boxCreator->ActiveSelf());
  }
  // Opened again before the closing move ends: the sheet stays active.
  M().BoxCreator();
  scene.Seconds(0.45f);
  M().BoxCreator();
  scene.Seconds(0.2f);
  // Reopens 0.2 s into the closing move. If the end of that move still took effect, the sheet
  // would be inactive by the time of the checks. The expected -25 belongs to the last screen
  // height set above, 1000.
  M().BoxCreator();
  scene.Seconds(0.45f);
  EXPECT_TRUE(M().Inspect().editor.isBoxCreatorOpen);
  EXPECT_TRUE(E().boxCreator->ActiveSelf());
  EXPECT_EQ(E().boxCreator->AnchoredPosition().y, -25);
}

TEST_F(TileEditorTest, ARandomTileIsANavigationTileOfRandomSizeAndIconOwnedByItsPage) {
  for (std::uint64_t seed : {1u, 2u, 3u, 11u, 42u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    // The page draws from scene.random, and a second generator with the same seed predicts the
    // results. This works only while AddRandomBox draws width, height and icon in exactly this
    // order, with these ranges and no draw in between.
    scene.random = Random{seed};
    Random reference{seed};
    const int w = reference.Range(0, 3);
    const int h = reference.Range(0, 1);
    const int icon = reference.Range(0, 2);
    // Created anew for each seed, so the count of one refers to this tile even if an earlier seed
    // picked the same icon.
    LogCapture log;
    // Tiles pile up over the seeds, so the old count is also the index of the new tile.
    std::size_t before = M().AllManagerBoxes().size();
    M().AddRandomBox();
    ASSERT_EQ(M().AllManagerBoxes().size(), before + 1);
    Box& tile = scene.Tile(before);
    const std::string name = BoxData::SpriteNames()[static_cast<std::size_t>(icon)];
    EXPECT_EQ(tile.Width(), BoxData::XSize()[static_cast<std::size_t>(w)]);
    EXPECT_EQ(tile.Height(), BoxData::YSize()[static_cast<std::size_t>(h)]);
    EXPECT_EQ(tile.BoxTransform()->SizeDelta(), ui::Vec2(tile.Width(), tile.Height()));
    EXPECT_EQ(tile.SpritePath(), name);
    EXPECT_EQ(log.Count("Random Name " + name), 1u);
    EXPECT_EQ(tile.BoxName(), "");
    EXPECT_EQ(*tile.BoxDataArray(), (std::vector<int32_t>{-1, -1, -1, -1}));
    EXPECT_EQ(tile.TypeInt(), KindNavigation);
    // A random tile gets colour index 0, unlike the creator's default of -1.
    EXPECT_EQ(tile.ColorInt(), 0);
    EXPECT_TRUE(tile.GetParts().types[0]->ActiveSelf());
    EXPECT_EQ(tile.GetBoxManager(), &M());
  }
  // Owned like every tile: its main button opens this page's maps panel and its delete
  // control removes it from this page.
  Box& last = scene.Tile(M().AllManagerBoxes().size() - 1);
  EXPECT_FALSE(M().Inspect().panels.isMapsViewOpen);
  last.GetParts().generellButton->Click();
  EXPECT_TRUE(M().Inspect().panels.isMapsViewOpen);
  std::size_t count = M().AllManagerBoxes().size();
  last.GetParts().boxEdit->Find("deleteButton")->GetButton()->Click();
  EXPECT_EQ(M().AllManagerBoxes().size(), count - 1);
}

// ---------------------------------------------------------------- edit mode

TEST_F(TileEditorTest, EditModeShowsTheControlsAndOverlaysOfThisDashboardOnly) {
  M().AddLoadedBox(Record(Full, 400));
  // A second dashboard in the same runtime. Box::edit is static and therefore shared by both
  // pages, so the visible controls have to depend on more than that flag.
  ui::Element& otherPage = scene.runtime.Instantiate(screens::DashboardTemplate(), scene.runtime.Root(), "other");
  BoxManager& other = *otherPage.GetComponent<BoxManager>();
  other.AddLoadedBox(Record(Full, 200));
  scene.Frames(1);
  auto shown = [](BoxManager& m) {
    const BoxManager::EditorParts& e = m.GetParts().editor;
    return std::vector<bool>{e.deleteButton->ActiveSelf(), e.addButton->ActiveSelf(), e.doneButton->ActiveSelf()};
  };
  EXPECT_EQ(shown(M()), (std::vector<bool>{false, false, false}));

  M().EnableBoxEditor();
  EXPECT_TRUE(Box::edit);
  EXPECT_EQ(shown(M()), (std::vector<bool>{true, true, true}));
  EXPECT_TRUE(scene.Tile(0).GetParts().boxEdit->ActiveSelf());
  EXPECT_EQ(shown(other), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(other.AllManagerBoxes()[0]->GetParts().boxEdit->ActiveSelf());

  M().AddLoadedBox(Record(Half, 200));  // made while edit mode is on: the overlay when it starts
  M().AddPremadeBox(0);
  // Tiles made during edit mode get their overlay when they start, which takes a frame. The
  // existing tile above showed its overlay within the call.
  scene.Frames(1);
  EXPECT_TRUE(scene.Tile(1).GetParts().boxEdit->ActiveSelf());
  EXPECT_TRUE(scene.Tile(2).GetParts().boxEdit->ActiveSelf());

  M().EnableBoxEditor();
  EXPECT_FALSE(Box::edit);
  EXPECT_EQ(shown(M()), (std::vector<bool>{false, false, false}));
  for (Box* tile : M().AllManagerBoxes()) EXPECT_FALSE(tile->GetParts().boxEdit->ActiveSelf());
}

TEST_F(TileEditorTest, TheControlsOfTheScreenReachEditMode) {
  M().AddLoadedBox(Record(Full, 400));
  scene.Frames(1);
  // Presses the centre of the element, keeps the pointer down for the given number of frames and
  // releases at the same spot. With one frame it is a tap.
  auto holdOn = [&](ui::Element& e, int frames) {
    ui::Rect b = e.WorldBounds();
    ui::Vec2 at{b.x + b.width / 2, b.y + b.height / 2};
    scene.runtime.Input().PointerDown(at);
    scene.Frames(frames);
    scene.runtime.Input().PointerUp(at);
  };
  ui::Element& tile = *scene.Tile(0).BoxTransform();
  // With 48 frames being 0.8 s, 30 frames are 0.5 s.
  holdOn(tile, 30);  // too short
  EXPECT_FALSE(Box::edit);
  holdOn(tile, 48);  // 0.8 s
  EXPECT_TRUE(Box::edit);
  EXPECT_TRUE(E().doneButton->ActiveSelf());
  // EnableBoxEditor is a toggle, so a long press that called it again would switch edit mode off
  // here.
  holdOn(tile, 60);  // held again in edit mode: it stays on
  EXPECT_TRUE(Box::edit);
  holdOn(*E().doneButton, 1);  // a tap on "Fertig"
  EXPECT_FALSE(Box::edit);
  EXPECT_FALSE(E().doneButton->ActiveSelf());
  holdOn(*scene.page->Find("headerRow/editButton"), 1);
  EXPECT_TRUE(Box::edit);
  EXPECT_TRUE(scene.Tile(0).GetParts().boxEdit->ActiveSelf());
}

// ---------------------------------------------------------------- pull-up

TEST_F(TileEditorTest, ThePullPastTheBottomTogglesTheSheetAtMostOnceASecondAndNeverInEditMode) {
  LogCapture log;
  // isPanelUp tells whether the next pull may act. A pull that acts clears it, and it returns once
  // the timer has passed one second.
  ASSERT_TRUE(M().Inspect().editor.isPanelUp);
  M().RefreshPage({0, -0.5f});  // not past -0.5
  EXPECT_FALSE(M().Inspect().editor.isBoxCreatorOpen);
  M().RefreshPage({0, -0.6f});
  EXPECT_TRUE(M().Inspect().editor.isBoxCreatorOpen);
  EXPECT_FALSE(M().Inspect().editor.isPanelUp);
  EXPECT_EQ(log.Count("OpenPanel"), 1u);
  M().RefreshPage({0, -0.9f});  // the same pull goes on: nothing more
  // Two steps of 0.5 add up to exactly 1 in floating point, so the limit itself is tested without
  // rounding. Steps such as 0.1 could land on either side of it.
  scene.runtime.Step(0.5f);
  scene.runtime.Step(0.5f);  // exactly 1 s: not yet
  M().RefreshPage({0, -0.9f});
  EXPECT_TRUE(M().Inspect().editor.isBoxCreatorOpen);
  EXPECT_EQ(log.Count("OpenPanel"), 1u);
  scene.runtime.Step(0.01f);  // more than 1 s
  EXPECT_TRUE(M().Inspect().editor.isPanelUp);
  EXPECT_EQ(M().Inspect().editor.creatorTimer, 0);
  // The sheet is open by now, so the same pull closes it; it is logged as "OpenPanel" as well.
  M().RefreshPage({0, -0.9f});
  EXPECT_FALSE(M().Inspect().editor.isBoxCreatorOpen);
  EXPECT_EQ(log.Count("OpenPanel"), 2u);

  // Makes the pull ready again first, so that edit mode is the only reason left for ignoring it.
  // An ignored pull does not use up the readiness either, as isPanelUp stays true.
  scene.runtime.Step(1.1f);
  M().EnableBoxEditor();
  M().RefreshPage({0, -0.9f});
  EXPECT_FALSE(M().Inspect().editor.isBoxCreatorOpen);
  EXPECT_TRUE(M().Inspect().editor.isPanelUp);
  EXPECT_EQ(log.Count("OpenPanel"), 2u);
}

// The scroller's position counts in ranges of the content: past the bottom by half the
// range (-0.5) takes a long pull from the end of a page of five tall tiles.
TEST_F(TileEditorTest, PullingThePageUpPastItsEndThroughTheScrollerOpensTheSheet) {
  for (int i = 0; i < 5; ++i) M().AddLoadedBox(Record(Full, 400));
  scene.Frames(1);
  ui::Element& scroll = *scene.page->Find("pageScroll");
  // Position 0 is the bottom end of the page, so the whole drag counts as a pull past it.
  scroll.GetScrollView()->SetVerticalNormalizedPosition(0);
  ui::Vec2 from{540, 100};
  scene.runtime.Input().PointerDown(from);
  // Ten moves of 229 make 2290 and end at y = 2390, just inside the 2400 high screen. A frame
  // after each move lets the scroller follow the drag step by step.
  for (int i = 1; i <= 10; ++i) {
    scene.runtime.Input().PointerMove(from + ui::Vec2{0, 229.0f * static_cast<float>(i)});
    scene.Frames(1);
  }
  scene.runtime.Input().PointerUp(from + ui::Vec2{0, 2290});
  EXPECT_TRUE(M().Inspect().editor.isBoxCreatorOpen) << "position " << scroll.GetScrollView()->NormalizedPosition().y;
}

// ---------------------------------------------------------------- limits

TEST_F(TileEditorTest, AtTheTileLimitTheAddButtonsAreDisabledAndNothingIsAdded) {
  // With an empty list the loops over the buttons below would pass without checking anything.
  ASSERT_FALSE(E().tileAddButtons.empty());
  ui::Element& info = *E().tileLimitInfo;
  EXPECT_FALSE(info.ActiveSelf());
  // Stops one short of the limit, so that the buttons can be checked while exactly one more tile
  // fits.
  for (std::size_t i = 0; i + 1 < MaxTilesPerPage; ++i) M().AddLoadedBox(Record(Full, 200));
  for (ui::Button* button : E().tileAddButtons) EXPECT_TRUE(button->Interactable());
  M().AddRandomBox();  // the last one that fits
  ASSERT_EQ(M().AllManagerBoxes().size(), MaxTilesPerPage);
  EXPECT_TRUE(info.ActiveSelf());
  EXPECT_THAT(info.GetText()->GetText(), ::testing::HasSubstr(std::to_string(MaxTilesPerPage)));
  for (ui::Button* button : E().tileAddButtons) EXPECT_FALSE(button->Interactable());
  EXPECT_EQ(E().tileAddButtons.size(), 9u + 3u);  // nine ready-made, custom, random, "Erstellen"

  M().BoxCreator();
  M().AddPremadeBox(0);
  M().AddRandomBox();
  M().CreateCustomBox();
  EXPECT_EQ(M().AllManagerBoxes().size(), MaxTilesPerPage);
  // A successful ready-made or custom tile closes the sheet. It stays open here, so the refused
  // calls return without the closing step.
  EXPECT_TRUE(M().Inspect().editor.isBoxCreatorOpen);

  // Removing a single tile must lift the limit at once, with no frame in between.
  scene.Tile(0).RemoveBox();
  EXPECT_FALSE(info.ActiveSelf());
  for (ui::Button* button : E().tileAddButtons) EXPECT_TRUE(button->Interactable());
  M().AddPremadeBox(4);
  EXPECT_EQ(M().AllManagerBoxes().size(), MaxTilesPerPage);

  // The full page's document reads back.
  scene.Seconds(10.5f);
  ASSERT_FALSE(scene.StoredTexts().empty());
  CloudBoxParse parse = ParseCloudBox(scene.StoredTexts().back());
  ASSERT_TRUE(parse.document.has_value()) << parse.error;
  EXPECT_EQ(parse.document->TileCount(), MaxTilesPerPage);
}

TEST_F(TileEditorTest, TheTitleTakesNoMoreThanALayoutDocumentHolds) {
  ui::TextInput& input = *E().customBoxNameInputField;
  // The limit counts bytes; typing 40 too many keeps the part that fits instead of refusing the
  // whole text.
  input.Type(std::string(MaxTitleBytes + 40, 'a'));
  EXPECT_EQ(input.GetText().size(), MaxTitleBytes);
  EXPECT_EQ(M().Inspect().editor.currentCustomBox->boxName.size(), MaxTitleBytes);
  input.SetText(std::string(MaxTitleBytes - 1, 'x'));
  input.Type("\xC3\xBC");  // a two-byte letter would cross the limit: not taken
  EXPECT_EQ(input.GetText(), std::string(MaxTitleBytes - 1, 'x'));

  // What the input holds is what the page stores and reads back.
  input.SetText("");
  // The first two-byte letter brings the title from MaxTitleBytes - 2 to exactly the limit, and
  // the second finds no room. Letters are taken or refused whole, so the stored text never ends in
  // half a UTF-8 sequence.
  input.Type(std::string(MaxTitleBytes - 2, 'c') + "\xC3\xBC\xC3\xBC");
  EXPECT_EQ(M().Inspect().editor.currentCustomBox->boxName, std::string(MaxTitleBytes - 2, 'c') + "\xC3\xBC");
  M().CreateCustomBox();
  scene.Seconds(10.5f);
  ASSERT_FALSE(scene.StoredTexts().empty());
  CloudBoxParse parse = ParseCloudBox(scene.StoredTexts().back());
  ASSERT_TRUE(parse.document.has_value()) << parse.error;
  EXPECT_EQ(parse.document->names.at(0), std::string(MaxTitleBytes - 2, 'c') + "\xC3\xBC");
}

}  // namespace
}  // namespace vornik::dashboard
