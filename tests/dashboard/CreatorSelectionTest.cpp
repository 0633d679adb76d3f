// The pure rules of the custom tile creator: taking and leaving slots, what a working size
// keeps and shows, and the cut of a title to a byte count.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dashboard/BoxLoaded.h"
#include "dashboard/CreatorSelection.h"

namespace vornik::dashboard {
namespace {

using Slots = CreatorSelection::Slots;

// One action of the user on a channel: switched on or switched off.
struct Step {
  int channel;
  bool on;
};

// The steps are applied in order to four free slots, and expected is what the slots hold after the
// last one.
struct SelectCase {
  const char* name;
  std::vector<Step> steps;
  Slots expected;
};

TEST(CreatorSelectionTest, AChannelTakesTheLowestFreeSlotAndLeavesEverySlotItHolds) {
  // In the third case 1, 2 and 3 fill the first three slots, switching 2 off leaves {1, -1, 3,
  // -1}, and 6 takes the gap at index 1. Slots are never moved up to close a gap. Selecting a
  // channel twice is not prevented: it fills two slots, and one deselection frees both.
  const SelectCase cases[] = {
      {"0 then 5 stand in selection order", {{0, true}, {5, true}}, {0, 5, -1, -1}},
      {"a fifth channel finds no slot", {{1, true}, {2, true}, {3, true}, {4, true}, {7, true}}, {1, 2, 3, 4}},
      {"a channel switched off frees its slot for the next",
       {{1, true}, {2, true}, {3, true}, {2, false}, {6, true}},
       {1, 6, 3, -1}},
      {"the first free slot, not the end", {{1, true}, {2, true}, {1, false}, {4, true}, {5, true}}, {4, 2, 5, -1}},
      {"switching off a channel not held changes nothing", {{3, true}, {6, false}}, {3, -1, -1, -1}},
      {"a channel held twice leaves both slots", {{2, true}, {2, true}, {2, false}}, {-1, -1, -1, -1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // -1 marks a free slot.
    Slots slots(4, -1);
    for (const Step& step : c.steps) {
      if (step.on) {
        CreatorSelection::SelectChannel(slots, step.channel);
      } else {
        CreatorSelection::DeselectChannel(slots, step.channel);
      }
    }
    EXPECT_EQ(slots, c.expected);
    // Asks for all channels from 0 to 7, held or not. Starting at 0 keeps the free mark -1 from
    // being taken for a channel.
    for (int k = 0; k < 8; ++k) {
      bool held = std::find(c.expected.begin(), c.expected.end(), k) != c.expected.end();
      EXPECT_EQ(CreatorSelection::HoldsChannel(slots, k), held) << "channel " << k;
    }
  }
}

struct SizeCase {
  const char* name;
  float width;
  float height;
  Slots kept;  // of the selection 0, 5, 3, 1
  std::size_t shown;
  float previewWidth;
  bool title;
};

TEST(CreatorSelectionTest, TheWorkingSizeLimitsTheChannelsThePreviewAndTheTitle) {
  // Each quarter of width adds one channel and 215 of preview width: 215, 430, 645, 860. Height
  // 200 leaves no channel at any width listed with it, but the preview width and the title depend
  // on the width alone. An unknown width clears nothing, yet shows one slot and the full preview
  // of 860.
  const SizeCase cases[] = {
      {"quarter", 207.5f, 400, {0, -1, -1, -1}, 1, 215, false},
      {"half", 465, 400, {0, 5, -1, -1}, 2, 430, true},
      {"three quarters", 722.5f, 400, {0, 5, 3, -1}, 3, 645, true},
      {"full", 980, 400, {0, 5, 3, 1}, 4, 860, true},
      {"full but short", 980, 200, {-1, -1, -1, -1}, 0, 860, true},
      {"quarter and short", 207.5f, 200, {-1, -1, -1, -1}, 0, 215, false},
      {"a width outside the table keeps all, shows slot 0", 500, 400, {0, 5, 3, 1}, 1, 860, true},
      {"a narrow width outside the table has no title", 300, 400, {0, 5, 3, 1}, 1, 860, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The channels are deliberately not in ascending order, so the result shows that slots are
    // dropped from the end and not by channel number.
    Slots slots{0, 5, 3, 1};
    // Changes the slots in place; the three calls below take the size only.
    CreatorSelection::LimitToSize(slots, c.width, c.height);
    EXPECT_EQ(slots, c.kept);
    EXPECT_EQ(CreatorSelection::ShownPreviewSlots(c.width, c.height), c.shown);
    EXPECT_EQ(CreatorSelection::PreviewWidth(c.width), c.previewWidth);
    EXPECT_EQ(CreatorSelection::ShowsTitle(c.width), c.title);
  }
}

TEST(CreatorSelectionTest, ThePreviewShowsTheSelectedChannelsInSlotOrder) {
  EXPECT_EQ(CreatorSelection::PreviewChannels({0, 5, -1, -1}), (std::vector<int32_t>{0, 5}));
  // Free slots are skipped without leaving a gap, and the order is that of the slots: 6 comes
  // before 2.
  EXPECT_EQ(CreatorSelection::PreviewChannels({-1, 6, -1, 2}), (std::vector<int32_t>{6, 2}));
  EXPECT_EQ(CreatorSelection::PreviewChannels({-1, -1, -1, -1}), (std::vector<int32_t>{}));
}

TEST(CreatorSelectionTest, AWorkingRecordStartsFullWidthTallAndEmptyWithSlotsOfItsOwn) {
  auto first = CreatorSelection::NewWorkingRecord();
  auto second = CreatorSelection::NewWorkingRecord();
  EXPECT_EQ(first->width, 980);
  EXPECT_EQ(first->height, 400);
  EXPECT_EQ(first->spritePath, "icon_1");
  EXPECT_EQ(first->boxName, "");
  EXPECT_EQ(*first->boxData, (Slots{-1, -1, -1, -1}));
  EXPECT_EQ(first->type, -1);
  EXPECT_EQ(first->color, -1);
  // Compares the pointers, not the contents. With a shared vector, a channel chosen in one working
  // record would also appear in the other.
  EXPECT_NE(first->boxData, second->boxData);
}

}  // namespace
}  // namespace vornik::dashboard
