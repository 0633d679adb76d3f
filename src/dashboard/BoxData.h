#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/Geometry.h"

namespace vornik::dashboard {

struct BoxLoaded;

// The tile vocabulary: every tile's size, background colour and icon is an index into
// one of these fixed tables. They are filled on first use and never change.
//
//   table       | entries
//   ------------|------------------------------------------------------------------
//   XSize       | 207.5, 465, 722.5, 980 (a quarter, half, three quarters, the full 980 width)
//   YSize       | 200 (short), 400 (tall)
//   AColors     | (66,135,245) (245,164,66) (66,245,72) (245,66,135), alpha 255
//   SpriteNames | "icon_1" .. "icon_10", then "icon_0" at index 10 (the fallback icon)
struct BoxData {
  static const std::vector<float>& XSize();
  static const std::vector<float>& YSize();
  static const std::vector<ui::Color>& AColors();
  static const std::vector<std::string>& SpriteNames();

  // Reverse look-ups of the document writer: exact float / exact text equality, -1 when
  // the value is not in the table.
  static int IndexOfWidth(float width);
  static int IndexOfHeight(float height);
  static int IndexOfSprite(std::string_view spriteName);
};

// Tile kinds, the values of a record's `type`.
inline constexpr int KindData = -1;
inline constexpr int KindNavigation = 0;
inline constexpr int KindEntertainment = 1;
inline constexpr int KindStatic = 2;
inline constexpr int KindFuelLarge = 3;
inline constexpr int KindScore = 4;
inline constexpr int KindMapAppointment = 5;
inline constexpr int KindFuelSmall = 6;
inline constexpr int KindEFuel = 7;
inline constexpr int KindCount = 8;

// What a tile of the kind is, in the words the tile creator sheet uses for it; the name
// a tile without a title of its own gives itself (Box). KindData and any value outside
// the kinds: "Fahrzeugdaten".
//
//   kind | 0          | 1            | 2      | 3         | 4            | 5               | 6          | 7
//   name | Navigation | Unterhaltung | Status | Tank groß | Vornik Score | Karte & Termine | Tank klein | E-Fuel
std::string_view TileKindName(int kind);

// Data channels, the values of a slot; -1 is an empty slot.
inline constexpr int ChannelNone = -1;
inline constexpr int ChannelFuel = 0;
inline constexpr int ChannelSpeed = 1;
inline constexpr int ChannelFixed120 = 2;
inline constexpr int ChannelPosition = 3;
inline constexpr int ChannelTemperature = 4;
inline constexpr int ChannelDistance = 5;
inline constexpr int ChannelAverageSpeed = 6;
inline constexpr int ChannelAverageSpeedAlt = 7;
inline constexpr int ChannelCount = 8;
inline constexpr int SlotCount = 4;
inline constexpr int PremadeCount = 9;  // the ready-made tiles below

// The nine ready-made tiles a dashboard offers, as fresh records (all full width):
//
//   entry | boxName        | spritePath | height | type | color | boxData
//   ------|----------------|------------|--------|------|-------|------------
//   0     | "Navigation"   | "icon_4"   | 400    | 0    | -1    | 3,-1,-1,-1
//   1     | "Dein Auto"    | "icon_2"   | 400    | -1   | -1    | 0,1,2,5
//   2     | " "            | "icon_3"   | 400    | 1    | 1     | -1,-1,-1,-1
//   3     | " "            | "icon_6"   | 200    | 6    | -1    | -1,-1,-1,-1
//   4     | " "            | "icon_1"   | 200    | 2    | -1    | -1,-1,-1,-1
//   5     | "Vornik Score" | "icon_5"   | 400    | 4    | -1    | -1,-1,-1,-1
//   6     | " "            | "icon_0"   | 200    | 5    | -1    | -1,-1,-1,-1
//   7     | " "            | "icon_6"   | 400    | 3    | -1    | -1,-1,-1,-1
//   8     | " "            | "icon_9"   | 200    | 7    | -1    | -1,-1,-1,-1
std::vector<std::shared_ptr<BoxLoaded>> MakePremadeBoxes();

}  // namespace vornik::dashboard
