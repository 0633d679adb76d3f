#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vornik::dashboard {

struct BoxLoaded;

// The pure rules of the custom tile creator: which data channels a working tile of a
// given size may hold, how a channel takes or leaves a slot, and how the preview is
// sized. The editor (BoxManagerEditor.cpp) applies them to its controls.
//
//   working tile           | channel slots kept | preview slots shown | preview width | title
//   -----------------------|--------------------|---------------------|---------------|------
//   207.5 wide             | slot 0             | 0                   | 215           | faded out
//   465 wide               | slots 0, 1         | 0, 1                | 430           | shown
//   722.5 wide             | slots 0..2         | 0..2                | 645           | shown
//   980 wide               | slots 0..3         | 0..3                | 860           | shown
//   any other width        | all four           | 0                   | 860           | < 400: faded out
//   below 400 high (200)   | none               | none                | (by width)    | (by width)
//
// A channel switched on takes the lowest empty slot, or nothing when all four are
// taken; a channel switched off empties every slot that holds it.
struct CreatorSelection {
  using Slots = std::vector<int32_t>;

  // The working record a creator starts from: 980 x 400, "icon_1", no title, four empty
  // slots of its own, kind -1, colour -1.
  static std::shared_ptr<BoxLoaded> NewWorkingRecord();
  // Four empty slots.
  static std::shared_ptr<Slots> EmptySlots();

  // Puts the channel into the first empty (-1) slot; with no empty slot nothing changes.
  static void SelectChannel(Slots& slots, int32_t channel);
  // Empties every slot that holds the channel.
  static void DeselectChannel(Slots& slots, int32_t channel);
  static bool HoldsChannel(const Slots& slots, int32_t channel);

  // How many preview slots the working size shows (the table's fourth column).
  static std::size_t ShownPreviewSlots(float width, float height);
  // Empties the slots beyond what the working size keeps (the table's third column).
  static void LimitToSize(Slots& slots, float width, float height);
  // The selected channels in slot order, empty slots skipped: the preview's icons.
  static std::vector<int32_t> PreviewChannels(const Slots& slots);

  // Width of the preview tile for a working width.
  static float PreviewWidth(float width);
  // Whether a tile of this width shows its title (the title input fades out otherwise).
  static bool ShowsTitle(float width);
};

}  // namespace vornik::dashboard
