#pragma once

#include <string>

#include "platform/ui/Runtime.h"

namespace vornik::render {

// The runtime's picture loader for the asset folder: "Sprites/x" names <dir>/Sprites/x.svg
// and gets the natural size written in that file. Sizes are read once per path. A path
// without a readable picture logs one line and keeps the default size, so a screen that
// names a missing picture still builds (the renderer then draws nothing for it).
ui::Runtime::SpriteLoader MakeSpriteLoader(std::string assetDir);

}  // namespace vornik::render
