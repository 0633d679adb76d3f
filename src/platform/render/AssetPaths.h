#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vornik::render {

// The folder holding the picture resources: $VORNIK_ASSETS when set and not empty,
// otherwise the source tree's assets/ folder compiled into the library while it exists,
// otherwise the installed copy (<prefix>/share/vornik/assets).
std::string AssetDirectory();

// The file of a picture resource: "Sprites/icon_1" -> "<dir>/Sprites/icon_1.svg" (a path
// that already ends in ".svg" or ".png" is kept). Picture paths can come from stored
// documents, so anything that could leave the folder or is not a plain relative path of
// letters, digits, '_', '-', '.' and '/' is refused (nullopt).
std::optional<std::string> PictureFile(std::string_view assetDir, std::string_view spritePath);

}  // namespace vornik::render
