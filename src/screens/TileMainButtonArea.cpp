/*
 * Shortens a tile's main button once, when the tile starts. Start takes the first active face,
 * LeftmostButton walks its subtree, and that button's left edge becomes the main button's right
 * edge.
 */
#include "screens/TileMainButtonArea.h"

#include <functional>

#include "platform/ui/Button.h"
#include "platform/ui/Element.h"

namespace vornik::screens {
namespace {

// The button of the subtree whose left edge lies furthest left, by its anchors and offset.
ui::Element* LeftmostButton(ui::Element& root) {
  ui::Element* best = nullptr;
  std::function<void(ui::Element&)> visit = [&](ui::Element& e) {
    if (e.GetButton() != nullptr) {
      // The anchor outweighs the offset: anchor 0.65 with offset 0 gives 6500, while anchor 0 with
      // offset 32 gives 32 and wins.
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

void TileMainButtonArea::Start() {
  ui::Element& tile = GetElement();
  ui::Element* main = tile.Find("generellButton");
  ui::Element* types = tile.Find("types");
  if (main == nullptr || types == nullptr) return;
  for (std::size_t i = 0; i < types->ChildCount(); ++i) {
    ui::Element& face = types->Child(i);
    if (!face.ActiveSelf()) continue;
    ui::Element* button = LeftmostButton(face);
    if (button == nullptr) return;
    // Anchor and offset move together: a button at anchor 0.65, offset 0 ends the main button 16
    // units before 65 % of the width.
    main->SetAnchors(main->AnchorMin(), {button->AnchorMin().x, main->AnchorMax().y});
    main->SetOffsetMax({button->OffsetMin().x - Gap, main->OffsetMax().y});
    return;
  }
}

}  // namespace vornik::screens
