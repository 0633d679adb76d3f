/*
 * Applies the size rules of the tile creator to a plain array of channel slots. Width and height
 * are first translated into a number of usable slots, and that number drives both the preview and
 * the clearing of surplus slots. The functions keep no state of their own; they change only the
 * slot array passed in.
 */
#include "dashboard/CreatorSelection.h"

#include <algorithm>

#include "dashboard/BoxData.h"
#include "dashboard/BoxLoaded.h"

namespace vornik::dashboard {

namespace {

// Slots a width keeps; 0 for a width that is not in XSize (it keeps every slot).
std::size_t KeptByWidth(float width) {
  int index = BoxData::IndexOfWidth(width);
  return index < 0 ? 0 : static_cast<std::size_t>(index) + 1;
}

// The second table height is the limit, so a tile of exactly 400 is not short and 200 is.
bool IsShort(float height) { return height < BoxData::YSize()[1]; }

}  // namespace

std::shared_ptr<BoxLoaded> CreatorSelection::NewWorkingRecord() {
  return std::make_shared<BoxLoaded>(BoxData::XSize()[3], BoxData::YSize()[1], BoxData::SpriteNames()[0], "",
                                     EmptySlots(), KindData, -1);
}

std::shared_ptr<CreatorSelection::Slots> CreatorSelection::EmptySlots() {
  return std::make_shared<Slots>(SlotCount, ChannelNone);
}

void CreatorSelection::SelectChannel(Slots& slots, int32_t channel) {
  // Does not look for the channel first: selecting one that is already held takes a second slot.
  // DeselectChannel clears both.
  auto empty = std::find(slots.begin(), slots.end(), ChannelNone);
  if (empty != slots.end()) *empty = channel;
}

void CreatorSelection::DeselectChannel(Slots& slots, int32_t channel) {
  std::replace(slots.begin(), slots.end(), channel, ChannelNone);
}

bool CreatorSelection::HoldsChannel(const Slots& slots, int32_t channel) {
  return std::find(slots.begin(), slots.end(), channel) != slots.end();
}

std::size_t CreatorSelection::ShownPreviewSlots(float width, float height) {
  if (IsShort(height)) return 0;
  // An unknown width yields 0 from KeptByWidth and is raised to 1, so the preview still shows slot
  // 0.
  return std::max<std::size_t>(KeptByWidth(width), 1);
}

void CreatorSelection::LimitToSize(Slots& slots, float width, float height) {
  std::size_t kept = IsShort(height) ? 0 : KeptByWidth(width);
  if (kept == 0 && !IsShort(height)) return;  // an unknown width clears nothing
  // Slots are cleared from the end without moving any: at 465 by 400, {5, 2, 1, 0} becomes {5, 2,
  // -1, -1}.
  for (std::size_t i = kept; i < slots.size(); ++i) slots[i] = ChannelNone;
}

std::vector<int32_t> CreatorSelection::PreviewChannels(const Slots& slots) {
  std::vector<int32_t> channels;
  for (int32_t channel : slots) {
    if (channel != ChannelNone) channels.push_back(channel);
  }
  return channels;
}

float CreatorSelection::PreviewWidth(float width) {
  switch (BoxData::IndexOfWidth(width)) {
    case 0:
      return 215;
    case 1:
      return 430;
    case 2:
      return 645;
    // Covers both the widest table entry and a width outside the table.
    default:
      return 860;
  }
}

bool CreatorSelection::ShowsTitle(float width) { return width >= 400; }

}  // namespace vornik::dashboard
