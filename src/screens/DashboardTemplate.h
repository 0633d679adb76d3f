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
//   saveSymbolFade/saveSymbol        | the spinning save symbol (top right) in its fade group
//   syncPage/syncLoad                | the sync overlay (inactive, alpha 0) with its spinner
//   headerRow, editControls,         | the edit controls (screens/EditControls)
//   deleteConfirm                    |
//   boxCreator                       | the tile creator sheet (screens/TileCreatorSheet)
//   customBoxCreatorPanel            | the custom tile creator (screens/CustomTileCreatorPanel)
//
// The root is what the page manager moves along x.
ui::Template DashboardTemplate();

}  // namespace vornik::screens
