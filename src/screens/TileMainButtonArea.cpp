/*
 * Trims a tile's main button once, at Start, against the first active face; only the right edge
 * moves. The faces are built inactive, so one must be active by then, otherwise the button keeps
 * its width.
 */
#include "screens/TileMainButtonArea.h"

#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Parts.h"
#include "screens/parts/TileTemplateParts.h"

namespace vornik::screens {
namespace {

// The button of the subtree whose left edge lies furthest left, by its anchors and offset.
ui::Element* LeftmostButton(ui::Element& root) {
  ui::Element* best = nullptr;
  std::function<void(ui::Element&)> visit = [&](ui::Element& e) {
    if (e.GetButton() != nullptr) {
      // The anchor outweighs the offset, which decides between equal anchors: 0 * 10000 + 152 lies
      // left of 0.57 * 10000 + 16 = 5716.
      auto left = [](const ui::Element& b) { return b.AnchorMin().x * 10000 + b.OffsetMin().x; };
      if (best == nullptr || left(e) < left(*best)) best = &e;
      return;
    }
    for (std::size_t i = 0; i < e.ChildCount(); ++i) visit(e.Child(i));
  };
  visit(root);
  return best;
}

}  // namespace

TileMainButtonArea::Parts TileMainButtonArea::FindParts(ui::PartFinder& find) {
  return {find.Find<ui::Element>(tile_parts::GenerellButton), find.Find<ui::Element>(tile_parts::Types)};
}

void TileMainButtonArea::Start() {
  ui::Element* main = parts_.main;
  ui::Element* types = parts_.types;
  for (std::size_t i = 0; i < types->ChildCount(); ++i) {
    ui::Element& face = types->Child(i);
    if (!face.ActiveSelf()) continue;
    ui::Element* button = LeftmostButton(face);
    if (button == nullptr) return;
    // The face and the main button both stretch over the tile, so the anchor and offset carry over
    // directly: anchor 0 with offset 152 ends the main button at 136.
    main->SetAnchors(main->AnchorMin(), {button->AnchorMin().x, main->AnchorMax().y});
    main->SetOffsetMax({button->OffsetMin().x - Gap, main->OffsetMax().y});
    return;
  }
}

}  // namespace vornik::screens
