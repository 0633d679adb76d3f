#pragma once

#include "platform/ui/Template.h"

namespace vornik::screens {

// A page view: stretches over its parent and carries one dashboard::BoxManager with
//
//   element                          | role
//   ---------------------------------|-------------------------------------------------
//   pageScroll                       | vertical scroll view over the page (theme background);
//                                    | position -> RefreshPage, drag begin/end -> DragStart/DragEnd
//   pageScroll/mainBoxContainer      | the tiles' container: top-stretch, pivot top-left
//   pageScroll/indicatorBand         | the opaque band at the bottom the page indicators stand on
//   headerRow, editControls,         | the edit controls (screens/EditControls); the header
//   deleteConfirm                    | row is the opaque band over the top of the page, with
//                                    | the edit button and the sign-out control (signOutButton)
//   carDataAge                       | the age line of the car values, in the header band
//   saveSymbolFade/saveSymbol        | the spinning save symbol (header band, right) in its fade group
//   syncPage/syncLoad                | the sync overlay (inactive, alpha 0) with its spinner
//   boxCreator                       | the tile creator sheet (screens/TileCreatorSheet)
//   customBoxCreatorPanel            | the custom tile creator (screens/CustomTileCreatorPanel)
//
// The root is what the page manager moves along x.
ui::Template DashboardTemplate();

// Height of the band along a page's bottom that the page indicators stand on: the tiles
// scroll beneath it, and the page's dimming overlays end above it, so the indicators
// keep their light ground.
inline constexpr float IndicatorBandHeight = 180;

}  // namespace vornik::screens
