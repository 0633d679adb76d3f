#pragma once

#include <vector>

namespace vornik::ui {
class Button;
class Element;
}  // namespace vornik::ui
namespace vornik::dashboard {
class BoxManager;
}

namespace vornik::screens {

// The tile creator sheet of a page view (`boxCreator`), closed below the screen at
// -H - 350 and inactive while closed:
//
//   element                              | role
//   -------------------------------------|-----------------------------------------------
//   boxCreator/closeSheetButton          | closes the sheet
//   boxCreator/bodyScroll                | scrolls the rest, above the indicator band
//   .../body/premadeButton_0 .. _8       | a small preview of ready-made tile i; adds it
//   .../body/customButton                | "Eigene Kachel": the custom tile creator
//   .../body/randomButton                | "Zufällige Kachel": a random tile, then closes
//   .../body/tileLimitInfo               | shown at the tile limit, when the add buttons
//                                        | above are disabled
struct TileCreatorSheet {
  ui::Button* closeSheetButton = nullptr;
  std::vector<ui::Button*> premadeButtons;  // ready-made tile i
  ui::Button* customButton = nullptr;
  ui::Button* randomButton = nullptr;
};

TileCreatorSheet BuildTileCreatorSheet(ui::Element& page);
void BindTileCreatorSheet(const TileCreatorSheet& sheet, dashboard::BoxManager& manager);

}  // namespace vornik::screens
