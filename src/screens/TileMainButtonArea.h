#pragma once

#include "platform/ui/Component.h"

namespace vornik::ui {
class Element;
class PartFinder;
}  // namespace vornik::ui

namespace vornik::screens {

// Keeps a tile's main button ("generellButton", tile-wide in the template) clear of the
// buttons of the tile's face: once the tile is set up, the main button ends a gap before
// the leftmost button of the face it shows (the large and small fuel tiles' fuel
// buttons), so that no finger covers two actions. A face without buttons leaves it the
// whole tile. The face is chosen when the tile is set up and never changes after.
class TileMainButtonArea : public ui::Component {
 public:
  static constexpr float Gap = 16;

  // The tile's main button and its faces ("types"), found when the tile template
  // attaches it.
  struct Parts {
    ui::Element* main = nullptr;
    ui::Element* types = nullptr;
  };
  static Parts FindParts(ui::PartFinder& find);

  explicit TileMainButtonArea(Parts parts) : parts_(parts) {}

  void Start() override;

 private:
  Parts parts_;
};

}  // namespace vornik::screens
