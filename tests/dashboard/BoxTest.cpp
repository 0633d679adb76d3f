// The tile view: slot order, what each channel prints, the faces of the kinds, the button
// wiring and the edit overlay, through the real tile template on the headless runtime.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "dashboard/DashboardScene.h"
#include "platform/log/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/FadeGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "score/Test.h"
#include "screens/Theme.h"
#include "support/CaseName.h"

namespace vornik::dashboard {
namespace {

using testing::DashboardScene;
using testing::Record;

// The start reading of the demo car.
void SetCarValues(BoxManager& m) {
  // The values differ from each other, so a slot that prints another channel's reading is noticed.
  // The position is the only reading set in two halves.
  m.SetFuelAmount_01(450);
  m.SetCurrentSpeed_02(87);
  m.SetGPSLocation_03_1(48);
  m.SetGPSLocation_03_2(11);
  m.SetTemperature_04(21);
  m.SetKMOverall_05(86033);
  m.SetAverageSpeed_06(64);
}

// The text is read whether or not the slot is shown, so a test must ask SlotShown separately. at()
// throws for a slot that does not exist.
std::string SlotText(const Box& box, std::size_t slot) { return box.GetParts().dataTexts.at(slot)->GetText(); }
bool SlotShown(const Box& box, std::size_t slot) { return box.GetParts().dataImages.at(slot)->ActiveSelf(); }
bool MainShown(const Box& box) { return box.GetParts().generellButton->GetElement().ActiveSelf(); }
bool ArrowShown(const Box& box) { return box.GetParts().nextArrow->ActiveSelf(); }

// Walks the tree depth first, the element itself before its children, and appends to `out` without
// clearing it. Hidden elements are included, since the active state is not looked at.
void CollectButtons(const ui::Element& e, std::vector<ui::Button*>& out) {
  if (e.GetButton() != nullptr) out.push_back(e.GetButton());
  for (std::size_t i = 0; i < e.ChildCount(); ++i) CollectButtons(e.Child(i), out);
}

// Clicks a control of a tile and names the car panels of its dashboard whose open flag
// the click flipped.
std::vector<std::string> FlippedPanels(const Box& box, ui::Button* button) {
  using Panels = BoxManager::PanelState;
  // The pointer to member lets one loop read every flag by name. The order of the table is also
  // the order of the names returned.
  struct Flag {
    const char* name;
    bool Panels::*open;
  };
  static const Flag flags[] = {
      {"appointment", &Panels::isAppViewOpen},     {"car", &Panels::isCarViewOpen},
      {"score", &Panels::isScoreViewOpen},         {"map", &Panels::isMapViewOpen},
      {"entertainment", &Panels::isEnterViewOpen}, {"maps", &Panels::isMapsViewOpen},
      {"fuel", &Panels::isFuelViewOpen},           {"efuel", &Panels::isEFuelViewOpen},
  };
  BoxManager& manager = *box.GetBoxManager();
  // The flags are recorded before the click and compared after it, so a panel that the click
  // closes is named just like one it opens. The click's effect stays in the manager afterwards.
  std::vector<bool> before;
  for (const Flag& f : flags) before.push_back(manager.Inspect().panels.*f.open);
  button->Click();
  std::vector<std::string> flipped;
  for (std::size_t i = 0; i < std::size(flags); ++i) {
    if (manager.Inspect().panels.*flags[i].open != before[i]) flipped.push_back(flags[i].name);
  }
  return flipped;
}

struct ChannelCase {
  const char* name;
  int channel;
  std::string text;
  // One flag serves for both, because the arrow and the main button appear together: in this table
  // for channels 0 and 4.
  bool arrowAndCarPanel;
};
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.name; }

class BoxChannels : public ::testing::TestWithParam<ChannelCase> {};

TEST_P(BoxChannels, EachChannelPrintsItsValue) {
  const ChannelCase& c = GetParam();
  DashboardScene scene;
  // The car values must be set before the tile is added, because a slot's text is written when the
  // tile is drawn and does not follow later changes by itself.
  SetCarValues(*scene.manager);
  // A -1 marks an empty slot. With one channel and three empty slots the channel stays in slot 0
  // after sorting.
  scene.manager->AddLoadedBox(Record(980, 400, {c.channel, -1, -1, -1}));
  const Box& box = scene.Tile(0);
  EXPECT_EQ(SlotText(box, 0), c.text);
  EXPECT_EQ(box.GetParts().dataImagesIcons[0]->GetSprite().path, "Sprites/channel_" + std::to_string(c.channel));
  EXPECT_TRUE(SlotShown(box, 0));
  for (std::size_t slot = 1; slot < 4; ++slot) EXPECT_FALSE(SlotShown(box, slot)) << "empty slot " << slot;
  EXPECT_EQ(ArrowShown(box), c.arrowAndCarPanel);
  EXPECT_EQ(MainShown(box), c.arrowAndCarPanel);
  if (c.arrowAndCarPanel) {
    EXPECT_THAT(FlippedPanels(box, box.GetParts().generellButton), ::testing::ElementsAre("car"));
  }

  // The slot emptied and the tile redrawn: nothing of the channel stays, nor its arrow.
  (*box.BoxDataArray())[0] = -1;
  // Changing the tile's array alone draws nothing; SortBoxes is the call that redraws the tiles.
  scene.manager->SortBoxes();
  EXPECT_FALSE(SlotShown(box, 0));
  EXPECT_FALSE(ArrowShown(box));
}

// The "<br>" is part of the text that GetText returns. Channel 2 prints 120 whatever the car
// reports, and channels 6 and 7 both print the average speed.
INSTANTIATE_TEST_SUITE_P(BoxSlotsTest, BoxChannels,
                         ::testing::Values(ChannelCase{"fuel", 0, "450 l", true},
                                           ChannelCase{"current_speed", 1, "87<br> km/h", false},
                                           ChannelCase{"fixed_120", 2, "120", false},
                                           ChannelCase{"position", 3, "48lat.<br>11long.", false},
                                           ChannelCase{"temperature", 4, "21<br> °C", true},
                                           ChannelCase{"total_distance", 5, "86033<br> km", false},
                                           ChannelCase{"average_speed", 6, "64<br> km/h", false},
                                           ChannelCase{"average_speed_again", 7, "64<br> km/h", false}),
                         vornik::testing::ByName{});

// `slots` is what the record holds, `sorted` what the tile holds afterwards, and `texts` follows
// the sorted order.
struct SortCase {
  const char* name;
  std::vector<int32_t> slots;
  std::vector<int32_t> sorted;
  std::vector<std::string> texts;  // "" for a hidden slot
};
void PrintTo(const SortCase& c, std::ostream* os) { *os << c.name; }

class BoxSlotOrder : public ::testing::TestWithParam<SortCase> {};

TEST_P(BoxSlotOrder, SlotsAreSortedDescendingBeforeDrawing) {
  const SortCase& c = GetParam();
  DashboardScene scene;
  SetCarValues(*scene.manager);
  // The record is kept in a variable so that it can be compared after the tile was made from it:
  // the tile sorts an array of its own.
  auto record = Record(980, 400, c.slots);
  scene.manager->AddLoadedBox(record);
  const Box& box = scene.Tile(0);
  EXPECT_EQ(*box.BoxDataArray(), c.sorted);
  EXPECT_EQ(*record->boxData, c.slots) << "the record keeps its own order";
  for (std::size_t slot = 0; slot < 4; ++slot) {
    EXPECT_EQ(SlotShown(box, slot), !c.texts[slot].empty()) << "slot " << slot;
    if (!c.texts[slot].empty()) {
      EXPECT_EQ(SlotText(box, slot), c.texts[slot]) << "slot " << slot;
    }
  }
}

// Since -1 is lower than every channel number, sorting downwards also moves the empty slots to the
// end: {-1, -1, 1, -1} becomes {1, -1, -1, -1}. Duplicates are kept, so {2, -1, 2, -1} becomes {2,
// 2, -1, -1} and prints "120" twice.
INSTANTIATE_TEST_SUITE_P(
    BoxSlotsTest, BoxSlotOrder,
    ::testing::Values(
        SortCase{"four_channels", {0, 1, 2, 5}, {5, 2, 1, 0}, {"86033<br> km", "120", "87<br> km/h", "450 l"}},
        SortCase{"position_alone", {3, -1, -1, -1}, {3, -1, -1, -1}, {"48lat.<br>11long.", "", "", ""}},
        SortCase{"two_channels_ahead_of_empty_slots", {0, 2, -1, -1}, {2, 0, -1, -1}, {"120", "450 l", "", ""}},
        SortCase{
            "channel_behind_empty_slots_comes_first", {-1, -1, 1, -1}, {1, -1, -1, -1}, {"87<br> km/h", "", "", ""}},
        SortCase{"one_channel_twice", {2, -1, 2, -1}, {2, 2, -1, -1}, {"120", "120", "", ""}}),
    vornik::testing::ByName{});

TEST(BoxSlotsTest, UnknownChannelLogsAndLeavesTheSlotShown) {
  DashboardScene scene;
  SetCarValues(*scene.manager);
  // The capture starts before the tile is added, so the lines of its first drawing are counted
  // too.
  LogCapture log;
  scene.manager->AddLoadedBox(Record(980, 400, {9, -1, -1, -1}));
  const Box& box = scene.Tile(0);
  EXPECT_TRUE(SlotShown(box, 0));
  // The count is kept instead of a fixed number, because adding a tile may draw it more than once.
  // Only the single SortBoxes below is held to exactly one more line.
  const std::size_t drawings = log.Count("No box data selected");
  EXPECT_GE(drawings, 1u);

  // What the slot showed before stays: neither the text nor the icon is touched.
  box.GetParts().dataTexts[0]->SetText("earlier<br> text");
  // The text and the icon are set to something recognisable first; otherwise a redraw that reset
  // them could go unnoticed.
  const ui::Sprite earlierIcon = scene.runtime.LoadSprite("Sprites/channel_2");
  box.GetParts().dataImagesIcons[0]->SetSprite(earlierIcon);
  scene.manager->SortBoxes();
  EXPECT_TRUE(SlotShown(box, 0));
  EXPECT_EQ(SlotText(box, 0), "earlier<br> text");
  EXPECT_EQ(box.GetParts().dataImagesIcons[0]->GetSprite().path, earlierIcon.path);
  EXPECT_EQ(log.Count("No box data selected"), drawings + 1) << "one line per drawing";
  for (std::size_t slot = 1; slot < 4; ++slot) EXPECT_FALSE(SlotShown(box, slot)) << "empty slot " << slot;
}

TEST(BoxSlotsTest, RedrawPrintsTheCurrentCarValues) {
  DashboardScene scene;
  // No car values are set yet, so the speed starts at 0. The slots are already in descending
  // order, which keeps speed in slot 0 and fuel in slot 1.
  scene.manager->AddLoadedBox(Record(980, 400, {1, 0, -1, -1}));
  EXPECT_EQ(SlotText(scene.Tile(0), 0), "0<br> km/h");
  SetCarValues(*scene.manager);
  scene.manager->SortBoxes();
  EXPECT_EQ(SlotText(scene.Tile(0), 0), "87<br> km/h");
  EXPECT_EQ(SlotText(scene.Tile(0), 1), "450 l");
}

// The total score a started driver published, for as long as the object lives.
class PublishedTotalScore {
 public:
  // The total is a static shared by the whole test program, so the old value is saved here and put
  // back by the destructor, even when an ASSERT leaves the test early.
  explicit PublishedTotalScore(int total) : saved_(score::Test::totalScore) { score::Test::totalScore = total; }
  ~PublishedTotalScore() { score::Test::totalScore = saved_; }
  // A copy would write the saved value back a second time, possibly while the original is still in
  // use.
  PublishedTotalScore(const PublishedTotalScore&) = delete;
  PublishedTotalScore& operator=(const PublishedTotalScore&) = delete;

 private:
  int saved_;
};

// ElementsAre with a single name demands that this panel flipped and no other did.
void Clicks(const Box& box, ui::Button* button, const char* panel) {
  EXPECT_THAT(FlippedPanels(box, button), ::testing::ElementsAre(panel));
}

// The light grey of kinds 0..7, bound to the tile face's theme role (drawn 240 grey in the
// light theme, checked below).
constexpr ui::Color KindGrey = screens::theme::TileGrey;
// Checked while compiling: if the theme's tile grey moves away from 240, the build stops here
// instead of the kind cases failing one by one. The alpha is set to 1 to match the 255.
static_assert(KindGrey.WithAlpha(1).InRole(0) == ui::Color::Rgba8(240, 240, 240, 255));

struct KindCase {
  const char* name;
  int kind;
  ui::Color background;
  bool arrow;
  std::string main;  // the panel the main button opens, "" when hidden
  // Runs after the main button was clicked, so the panel flags may already have changed. It is
  // null for a kind with nothing more to check.
  std::function<void(DashboardScene&, Box&)> check;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class BoxKinds : public ::testing::TestWithParam<KindCase> {};

TEST_P(BoxKinds, FacesBackgroundsAndWiring) {
  const KindCase& c = GetParam();
  // Declared before the scene, so the total is in place when the tile is drawn and is restored
  // only after the scene is gone.
  const PublishedTotalScore published(1512);  // the score tile shows it, not a 0 of its own
  DashboardScene scene;
  SetCarValues(*scene.manager);
  // All slots are empty because a channel such as 0 would rewire the main button and hide the
  // kind's own action. The colour index 2 would tint a data tile; these kinds must ignore it.
  scene.manager->AddLoadedBox(Record(980, 400, {-1, -1, -1, -1}, c.kind, 2, "icon_3"));
  scene.Frames(1);
  Box& box = scene.Tile(0);
  // Exactly one of the eight faces may be shown, the one whose index equals the kind.
  for (int k = 0; k < 8; ++k) EXPECT_EQ(box.GetParts().types[k]->ActiveSelf(), k == c.kind) << "face " << k;
  EXPECT_EQ(box.GetParts().types[c.kind]->Name(), "type_" + std::to_string(c.kind));
  EXPECT_EQ(box.GetParts().backgroundImage->GetColor(), c.background) << "kinds ignore their colour index";
  EXPECT_EQ(ArrowShown(box), c.arrow);
  EXPECT_EQ(MainShown(box), !c.main.empty());
  if (!c.main.empty()) Clicks(box, box.GetParts().generellButton, c.main.c_str());
  if (c.check) c.check(scene, box);
}

INSTANTIATE_TEST_SUITE_P(
    BoxKindsTest, BoxKinds,
    ::testing::Values(
        KindCase{"navigation", 0, screens::theme::MapTint, true, "maps",  // the grey as the map's tint
                 [](DashboardScene&, Box& box) {
                   EXPECT_EQ(box.GetParts().backgroundImage->GetSprite().path, "Sprites/nav_background");
                   // 980 is the width given to the record, so the background must span the whole
                   // tile.
                   EXPECT_EQ(box.GetParts().backgroundImage->GetElement().LocalRect().width, 980.0f)
                       << "fills its tile";
                 }},
        KindCase{"entertainment", 1, KindGrey.WithAlpha(0), false, "",
                 [](DashboardScene& scene, Box& box) {
                   // The record asks for "icon_3"; this kind puts its own icon in its place.
                   EXPECT_EQ(box.GetParts().SpriteIcon->GetSprite().path, "Sprites/icon_0");
                   ASSERT_EQ(box.GetParts().entertainButtonsBig.size(), 2u);
                   // Both buttons act on the same flag: the first click flips it one way and the
                   // second flips it back. Clicks accepts either, as it looks for a change and not
                   // for an open panel.
                   for (auto* b : box.GetParts().entertainButtonsBig) Clicks(box, b, "entertainment");
                   ASSERT_EQ(box.GetParts().entertainButtons.size(), 3u);
                   // This button shows a page instead of flipping a panel flag, so it is clicked
                   // directly and the page is checked.
                   box.GetParts().entertainButtons[0]->Click();
                   EXPECT_TRUE(scene.manager->GetParts().syncPage->ActiveSelf())
                       << "small buttons show the sync overlay";
                 }},
        KindCase{"static", 2, KindGrey, false, "", nullptr},
        KindCase{"large_fuel", 3, KindGrey, false, "car",
                 [](DashboardScene& scene, Box& box) {
                   Clicks(box, box.GetParts().fuelButton, "fuel");
                   // 450 is the fuel amount from SetCarValues and 750 the end of the gauge's
                   // scale.
                   EXPECT_EQ(box.GetParts().fuelAmountText->GetText(), "450/750 km");
                   EXPECT_EQ(box.GetParts().fuelSlider->MaxValue(), 750.0f);
                   // The gauge moves gradually. Halfway only the range between 0 and 450 is
                   // checked, which leaves the exact course of the movement open.
                   scene.Seconds(2.5f);
                   EXPECT_GT(box.GetParts().fuelSlider->Value(), 0.0f);
                   EXPECT_LT(box.GetParts().fuelSlider->Value(), 450.0f);
                   // By now 2.5 + 3 = 5.5 seconds have passed and the gauge must rest exactly on
                   // the amount.
                   scene.Seconds(3);
                   EXPECT_EQ(box.GetParts().fuelSlider->Value(), 450.0f);
                 }},
        KindCase{"score", 4, KindGrey, true, "score",
                 [](DashboardScene&, Box& box) { EXPECT_EQ(box.GetParts().scoreText->GetText(), "1512"); }},
        KindCase{"map_and_appointment", 5, KindGrey, false, "",
                 [](DashboardScene&, Box& box) {
                   Clicks(box, box.GetParts().mapButton, "map");
                   Clicks(box, box.AppointmentButton(), "appointment");
                 }},
        KindCase{"small_fuel", 6, KindGrey, false, "car",
                 [](DashboardScene& scene, Box& box) {
                   Clicks(box, box.GetParts().fuelButton_small, "fuel");
                   EXPECT_EQ(box.GetParts().fuelAmountText_Small->GetText(), "450/750 km");
                   // The small gauge gets the same 5.5 seconds as the large one before its final
                   // value is checked.
                   scene.Seconds(5.5f);
                   EXPECT_EQ(box.GetParts().fuelSlider_Small->Value(), 450.0f);
                 }},
        KindCase{"e_fuel", 7, KindGrey, false, "",
                 [](DashboardScene&, Box& box) { Clicks(box, box.GetParts().efuelButton_small, "efuel"); }}),
    vornik::testing::ByName{});

TEST(BoxKindsTest, DataTileColours) {
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(465, 200, {-1, -1, -1, -1}, KindData, 2));
  // A colour index of -1 means no colour of its own, so the tile keeps the one from the template;
  // index 2 above picks an entry of AColors.
  scene.manager->AddLoadedBox(Record(465, 200, {-1, -1, -1, -1}, KindData, -1));
  EXPECT_EQ(scene.Tile(0).GetParts().backgroundImage->GetColor(), BoxData::AColors()[2]);
  EXPECT_EQ(scene.Tile(1).GetParts().backgroundImage->GetColor(), screens::theme::Surface) << "the template's colour";
  EXPECT_TRUE(scene.Tile(0).GetParts().backgroundImage->GetSprite().Empty());
  // A data tile shows none of the eight faces, only its slots.
  for (int k = 0; k < 8; ++k) EXPECT_FALSE(scene.Tile(0).GetParts().types[k]->ActiveSelf());
}

// A tile in its own colour keeps the light theme's look on it in every theme: its texts
// and slots in colours without a role, its pictures in their own colours; a tile in the
// template's colour follows the theme.
TEST(BoxKindsTest, ATileInItsOwnColourKeepsItsLookInEveryTheme) {
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(980, 400, {0, 1, -1, -1}, KindData, 2));
  scene.manager->AddLoadedBox(Record(980, 400, {0, 1, -1, -1}, KindData, -1));
  for (std::size_t i = 0; i < 2; ++i) {
    // The first tile was added with colour index 2, the second with -1.
    const bool own = i == 0;
    SCOPED_TRACE(own ? "own colour" : "template colour");
    const Box::Parts& p = scene.Tile(i).GetParts();
    // Role 0 marks a colour bound to no theme role, which therefore stays the same when the theme
    // changes.
    EXPECT_EQ(p.boxName_Txt->GetColor().role == 0, own);
    EXPECT_EQ(p.dataTexts[0]->GetColor().role == 0, own);
    EXPECT_EQ(p.dataImages[0]->GetImage()->GetColor().role == 0, own);
    EXPECT_EQ(p.SpriteIcon->ThemedPicture(), !own);
    EXPECT_EQ(p.dataImagesIcons[0]->ThemedPicture(), !own);
    // This holds for both tiles: InRole(0) takes the role away and leaves the light theme's colour
    // to compare.
    EXPECT_EQ(p.dataTexts[0]->GetColor().InRole(0), screens::theme::TextPrimary.InRole(0)) << "the light theme's";
  }
}

TEST(BoxKindsTest, FuelTileBeforeAnyCarDataReadsZero) {
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(980, 400, {-1, -1, -1, -1}, KindFuelLarge));
  // Six seconds are longer than the gauge needs to arrive, so the 0 below is where it rests and
  // not merely where it starts.
  scene.Seconds(6);
  EXPECT_EQ(scene.Tile(0).GetParts().fuelAmountText->GetText(), "0/750 km");
  EXPECT_EQ(scene.Tile(0).GetParts().fuelSlider->Value(), 0.0f);
}

TEST(BoxKindsTest, ChannelWiringComesAfterTheKindWiring) {
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(980, 400, {0, -1, -1, -1}, KindNavigation));
  // A navigation tile's main button opens "maps" when its slots are empty. Channel 0 takes the
  // button over, and since only "car" flips, the earlier action was replaced and not added to.
  EXPECT_THAT(FlippedPanels(scene.Tile(0), scene.Tile(0).GetParts().generellButton), ::testing::ElementsAre("car"));
}

TEST(BoxKindsTest, TitleOnlyOnTilesWiderThan400) {
  DashboardScene scene;
  // Both tiles are 200 high and differ in width: 207.5 lies below the limit of 400, 465 above it.
  scene.manager->AddLoadedBox(Record(207.5f, 200, {-1, -1, -1, -1}, KindData, -1, "icon_2", "Quarter"));
  scene.manager->AddLoadedBox(Record(465, 200, {-1, -1, -1, -1}, KindData, -1, "icon_2", "Half"));
  EXPECT_FALSE(scene.Tile(0).GetParts().boxName_Txt->GetElement().ActiveSelf());
  EXPECT_TRUE(scene.Tile(1).GetParts().boxName_Txt->GetElement().ActiveSelf());
  EXPECT_EQ(scene.Tile(1).GetParts().boxName_Txt->GetText(), "Half");
  EXPECT_EQ(scene.Tile(1).GetParts().SpriteIcon->GetSprite().path, "Sprites/icon_2");
}

TEST(BoxWiringTest, EveryControlKeepsExactlyOneActionAfterManyRedraws) {
  DashboardScene scene;
  // The premade tiles are added first, so the fixed tile indexes further down depend on the order
  // in which MakePremadeBoxes returns them.
  for (auto& record : MakePremadeBoxes()) scene.manager->AddLoadedBox(record);
  // Three wirings compete for this main button: the large fuel kind and the channels 0 and 4 each
  // use it to open the car panel.
  scene.manager->AddLoadedBox(Record(980, 400, {0, 4, -1, -1}, KindFuelLarge));
  // Each redraw wires the controls again. If the old action were not dropped first, the counts
  // would grow with every pass.
  for (int i = 0; i < 25; ++i) scene.manager->SortBoxes();
  for (std::size_t t = 0; t < scene.manager->AllManagerBoxes().size(); ++t) {
    Box& box = scene.Tile(t);
    std::vector<ui::Button*> buttons;
    CollectButtons(*box.BoxTransform(), buttons);
    for (ui::Button* button : buttons) {
      // At most one and not exactly one, because a control on a face that its tile does not use
      // may have no action at all. The visible main button and the controls named below must have
      // exactly one.
      EXPECT_LE(button->ActionCount(), 1u) << "tile " << t << " " << button->GetElement().Path();
    }
    if (MainShown(box)) {
      EXPECT_EQ(box.GetParts().generellButton->ActionCount(), 1u) << "tile " << t;
    }
  }
  Box& entertainment = scene.Tile(2);
  for (auto* b : entertainment.GetParts().entertainButtons) EXPECT_EQ(b->ActionCount(), 1u);
  for (auto* b : entertainment.GetParts().entertainButtonsBig) EXPECT_EQ(b->ActionCount(), 1u);
  EXPECT_EQ(scene.Tile(7).GetParts().fuelButton->ActionCount(), 1u);
  EXPECT_EQ(scene.Tile(3).GetParts().fuelButton_small->ActionCount(), 1u);
  EXPECT_EQ(scene.Tile(6).GetParts().mapButton->ActionCount(), 1u);
  EXPECT_EQ(scene.Tile(8).GetParts().efuelButton_small->ActionCount(), 1u);
}

TEST(BoxEditTest, DeleteControlRemovesTheTileAndEditModeShowsTheOverlay) {
  // The flag is static, so it is shared by all tiles and outlives the scene. It is cleared here
  // and again at the end, so that the state left by one test does not decide another.
  Box::edit = false;
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(980, 400));
  scene.manager->AddLoadedBox(Record(980, 200));
  scene.Frames(1);
  EXPECT_FALSE(scene.Tile(0).GetParts().boxEdit->ActiveSelf());
  Box::edit = true;
  scene.manager->AddLoadedBox(Record(465, 200));
  scene.Frames(1);
  EXPECT_TRUE(scene.Tile(2).GetParts().boxEdit->ActiveSelf())
      << "a tile made in edit mode shows its overlay when it starts";
  EXPECT_FALSE(scene.Tile(0).GetParts().boxEdit->ActiveSelf());
  // A tile that already exists does not follow the flag by itself; this call brings its overlay up
  // to date.
  scene.Tile(0).EditableBoxes();
  EXPECT_TRUE(scene.Tile(0).GetParts().boxEdit->ActiveSelf());

  // The address is remembered to show that after the deletion the same tile has moved to index 0,
  // not a newly built one.
  Box* second = &scene.Tile(1);
  ui::Element* deleteControl = scene.Tile(0).GetParts().boxEdit->FindDescendant("deleteButton");
  ASSERT_NE(deleteControl, nullptr);
  deleteControl->GetButton()->Click();
  ASSERT_EQ(scene.manager->AllManagerBoxes().size(), 2u);
  EXPECT_EQ(&scene.Tile(0), second);
  EXPECT_EQ(second->BoxTransform()->AnchoredPosition(), ui::Vec2(50, -680)) << "laid out again";
  // The manager's list is checked straight after the click, but the container's children only
  // after one more frame.
  scene.Frames(1);
  EXPECT_EQ(scene.Container().ChildCount(), 2u);
  // Three tiles were added and one was deleted, yet after this wait exactly one store may have
  // reached the backend.
  scene.Seconds(10.2f);
  ASSERT_EQ(scene.backend.stores.size(), 1u);
  Box::edit = false;
}

// What a tile shows and does, element by element: shown or not, texts and their colours,
// pictures and tints, gauge values, wired actions, running tweens.
void DescribeTile(const ui::Element& e, const std::string& path, std::vector<std::string>& out) {
  // The role is written beside the channels, so two colours that look alike but follow the theme
  // differently do not compare as equal.
  auto colour = [](ui::Color c) {
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a) +
           "@" + std::to_string(c.role);
  };
  std::string line = path + (e.ActiveSelf() ? " on" : " off");
  if (const ui::Text* text = e.GetText()) line += " text '" + text->GetText() + "' " + colour(text->GetColor());
  if (const ui::Image* image = e.GetImage())
    line += " image " + image->GetSprite().path + " " + colour(image->GetColor());
  if (const ui::Slider* slider = e.GetSlider()) {
    // Counting the running tweens tells a gauge that is still moving from one that rests at the
    // same value.
    line += " value " + std::to_string(slider->Value()) + " tweens " +
            std::to_string(e.GetRuntime().Tweens().ActiveCount(slider));
  }
  if (const ui::Button* button = e.GetButton()) line += " actions " + std::to_string(button->ActionCount());
  out.push_back(line);
  // The children follow in their own order, each with its path, so comparing two lists also
  // compares the structure of the tiles.
  for (std::size_t i = 0; i < e.ChildCount(); ++i) DescribeTile(e.Child(i), path + "/" + e.Child(i).Name(), out);
}

std::vector<std::string> DescribeTile(const Box& box) {
  std::vector<std::string> out;
  // The path starts empty and leaves out the tile's own name, so tiles from two scenes can be
  // compared line by line.
  DescribeTile(*box.BoxTransform(), "", out);
  return out;
}

// A loaded page's tiles get their accessible names once, and are drawn once, at the end of
// the load: the same names, looks, gauges and wiring, and the same layout runs and car
// requests, as tiles added one by one, and so after the gauges' tweens have run.
TEST(BoxEditTest, APageLoadedAtOnceNamesItsTilesAsTilesAddedOneByOne) {
  // The records mix wide and narrow tiles, a blank title, unsorted slots, both gauges and a tile
  // in its own colour. Both scenes load the same records, which works because a tile sorts its own
  // array and not the record's.
  const std::vector<std::shared_ptr<BoxLoaded>> records = {
      Record(980, 400, {0, 5, -1, -1}, KindData, -1, "icon_1", "Mein Auto"),
      Record(465, 200, {-1, -1, -1, -1}, KindStatic, -1, "icon_2", " "),
      Record(465, 200, {2, -1, -1, -1}, KindData, -1, "icon_3", "Tempo"),
      Record(980, 200, {-1, -1, -1, -1}, KindFuelSmall, -1, "icon_4", "Tank"),
      Record(980, 400, {-1, -1, -1, -1}, KindFuelLarge, -1, "icon_5", "Tank gross"),
      Record(465, 200, {6, 1, -1, -1}, KindData, 2, "icon_6", "Farbe"),
  };
  // Two separate scenes get the same car values, so the way of loading is the only difference
  // between them.
  DashboardScene atOnce;
  DashboardScene oneByOne;
  SetCarValues(*atOnce.manager);
  SetCarValues(*oneByOne.manager);
  std::vector<std::string> logAtOnce;
  std::vector<std::string> logOneByOne;
  {
    // Each capture has a block of its own, so the lines of one way of loading do not end up in the
    // log of the other.
    LogCapture capture;
    atOnce.manager->AddLoadedBoxes(records);
    logAtOnce = capture.Lines();
  }
  {
    LogCapture capture;
    for (const auto& record : records) oneByOne.manager->AddLoadedBox(record);
    logOneByOne = capture.Lines();
  }
  // Equal logs show that both ways caused the same logged steps in the same order.
  EXPECT_EQ(logAtOnce, logOneByOne);
  // Names may be held back during the load but not after it, or later changes would go
  // unannounced.
  EXPECT_FALSE(atOnce.manager->AccessibleNamesHeld());
  ASSERT_EQ(atOnce.manager->AllManagerBoxes().size(), records.size());
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    const Box& tile = atOnce.Tile(i);
    EXPECT_EQ(tile.GetElement().Accessible().name, oneByOne.Tile(i).GetElement().Accessible().name);
    // Two empty names would pass the comparison above. This also covers the tile whose title is
    // only a blank.
    EXPECT_NE(tile.GetElement().Accessible().name, "");
    const ui::Element* remove = tile.GetParts().boxEdit->FindDescendant("deleteButton");
    const ui::Element* other = oneByOne.Tile(i).GetParts().boxEdit->FindDescendant("deleteButton");
    EXPECT_EQ(remove->Accessible().name, other->Accessible().name);
    EXPECT_EQ(tile.BoxTransform()->AnchoredPosition(), oneByOne.Tile(i).BoxTransform()->AnchoredPosition());
    EXPECT_EQ(DescribeTile(tile), DescribeTile(oneByOne.Tile(i)));
  }
  // Both scenes advance by the same time, so gauges that started together must still agree in
  // value and in running tweens.
  atOnce.Seconds(2);
  oneByOne.Seconds(2);
  for (std::size_t i = 0; i < records.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(DescribeTile(atOnce.Tile(i)), DescribeTile(oneByOne.Tile(i))) << "after the gauges moved";
  }
}

TEST(BoxTemplateTest, ElementsAreNamedAfterTheirFields) {
  DashboardScene scene;
  scene.manager->AddLoadedBox(Record(980, 400));
  // The paths in the list are looked up from the tile's own element, so they do not begin with its
  // name.
  const ui::Element& tile = *scene.Tile(0).BoxTransform();
  for (const char* path : {"nextArrow",
                           "boxEdit/deleteButton",
                           "SpriteIcon",
                           "boxName_Txt",
                           "backgroundImage",
                           "types/type_0",
                           "types/type_7",
                           "dataImages/dataImage_0",
                           "dataImages/dataImage_3",
                           "generellButton",
                           "types/type_3/fuelSlider",
                           "types/type_3/fuelAmountText",
                           "types/type_3/fuelButton",
                           "types/type_6/fuelSlider_Small",
                           "types/type_6/fuelAmountText_Small",
                           "types/type_6/fuelButton_small",
                           "types/type_4/scoreText",
                           "types/type_5/mapButton",
                           "types/type_5/appointmentButton",
                           "types/type_7/efuelButton_small"}) {
    EXPECT_NE(tile.Find(path), nullptr) << path;
  }
  // These elements belong to the page around the tiles, so they are looked up from the page
  // instead.
  ui::Element& page = *scene.page;
  for (const char* path : {"pageScroll/mainBoxContainer", "saveSymbolFade/saveSymbol", "syncPage/syncLoad"}) {
    EXPECT_NE(page.Find(path), nullptr) << path;
  }
}

}  // namespace
}  // namespace vornik::dashboard
