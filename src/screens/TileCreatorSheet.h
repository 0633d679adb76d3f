#pragma once

namespace vornik::ui {
class Element;
}  // namespace vornik::ui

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
//
// The dashboard (dashboard::BoxManager) finds the controls by these names
// (screens/parts/TileCreatorSheetParts.h) and binds them.
void BuildTileCreatorSheet(ui::Element& page);

}  // namespace vornik::screens
