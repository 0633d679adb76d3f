/*
 * Supplies the fixed sizes, colours and icon names that tiles are built from, and builds the
 * ready-made tile records out of them. The reverse look-ups search the same tables the getters
 * return, so an index and its value cannot drift apart. A position is therefore the meaning of an
 * entry: inserting or reordering one changes what existing indices select.
 */
#include "dashboard/BoxData.h"

#include <algorithm>

#include "dashboard/BoxLoaded.h"

namespace vornik::dashboard {

namespace {

// V is separate from T so that a string_view can be compared with the stored strings without
// building a std::string. The first match wins.
template <class T, class V>
int IndexOf(const std::vector<T>& table, const V& value) {
  auto it = std::find(table.begin(), table.end(), value);
  return it == table.end() ? -1 : static_cast<int>(it - table.begin());
}

// Each call allocates its own array, so no two ready-made records share slots.
std::shared_ptr<std::vector<int32_t>> Slots(int32_t a, int32_t b, int32_t c, int32_t d) {
  return std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{a, b, c, d});
}

}  // namespace

const std::vector<float>& BoxData::XSize() {
  static const std::vector<float> table{207.5f, 465.0f, 722.5f, 980.0f};
  return table;
}

const std::vector<float>& BoxData::YSize() {
  static const std::vector<float> table{200.0f, 400.0f};
  return table;
}

const std::vector<ui::Color>& BoxData::AColors() {
  static const std::vector<ui::Color> table{ui::Color::Rgba8(66, 135, 245), ui::Color::Rgba8(245, 164, 66),
                                            ui::Color::Rgba8(66, 245, 72), ui::Color::Rgba8(245, 66, 135)};
  return table;
}

const std::vector<std::string>& BoxData::SpriteNames() {
  static const std::vector<std::string> table{"icon_1", "icon_2", "icon_3", "icon_4",  "icon_5", "icon_6",
                                              "icon_7", "icon_8", "icon_9", "icon_10", "icon_0"};
  return table;
}

// Equality is reliable here because all four widths are exactly representable as floats: 465 gives
// 1, 465.1 gives -1.
int BoxData::IndexOfWidth(float width) { return IndexOf(XSize(), width); }

int BoxData::IndexOfHeight(float height) { return IndexOf(YSize(), height); }

int BoxData::IndexOfSprite(std::string_view spriteName) { return IndexOf(SpriteNames(), spriteName); }

std::string_view TileKindName(int kind) {
  constexpr std::string_view names[KindCount] = {
      "Navigation", "Unterhaltung", "Status", "Tank groß", "Vornik Score", "Karte & Termine", "Tank klein", "E-Fuel",
  };
  // Must precede the array access: KindData is -1 and would index before the first name.
  if (kind < 0 || kind >= KindCount) return "Fahrzeugdaten";
  return names[kind];
}

std::vector<std::shared_ptr<BoxLoaded>> MakePremadeBoxes() {
  const float full = BoxData::XSize()[3];
  const float tall = BoxData::YSize()[1];
  const float low = BoxData::YSize()[0];
  // Takes the title before the icon, while the BoxLoaded constructor takes the icon first; both
  // are strings, so a swap would still compile.
  auto make = [full](std::string name, std::string icon, float height, std::shared_ptr<std::vector<int32_t>> slots,
                     int32_t type, int32_t color) {
    return std::make_shared<BoxLoaded>(full, height, std::move(icon), std::move(name), std::move(slots), type, color);
  };
  return {
      make("Navigation", "icon_4", tall, Slots(3, -1, -1, -1), KindNavigation, -1),
      make("Dein Auto", "icon_2", tall, Slots(0, 1, 2, 5), KindData, -1),
      make(" ", "icon_3", tall, Slots(-1, -1, -1, -1), KindEntertainment, 1),
      make(" ", "icon_6", low, Slots(-1, -1, -1, -1), KindFuelSmall, -1),
      make(" ", "icon_1", low, Slots(-1, -1, -1, -1), KindStatic, -1),
      make("Vornik Score", "icon_5", tall, Slots(-1, -1, -1, -1), KindScore, -1),
      make(" ", "icon_0", low, Slots(-1, -1, -1, -1), KindMapAppointment, -1),
      make(" ", "icon_6", tall, Slots(-1, -1, -1, -1), KindFuelLarge, -1),
      make(" ", "icon_9", low, Slots(-1, -1, -1, -1), KindEFuel, -1),
  };
}

}  // namespace vornik::dashboard
