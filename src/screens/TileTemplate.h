#pragma once

#include "platform/ui/Template.h"

namespace vornik::screens {

// The tile view: one dashboard::Box with every element it draws, each named after the
// Box field it fills (nextArrow, boxEdit/deleteButton, SpriteIcon, boxName_Txt,
// backgroundImage, types/type_0..type_7, dataImage_0..3 with their icon and text,
// generellButton, the fuel, score, map, appointment, e-fuel and entertainment controls).
// Its parts are anchored so they adapt from a 207.5 x 200 to a 980 x 400 tile.
ui::Template TileTemplate();

}  // namespace vornik::screens
