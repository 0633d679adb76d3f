#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vornik::render {

// The folder holding the picture resources: $VORNIK_ASSETS when set and not empty,
// otherwise the one for the running program (AssetDirectoryFor). The folder may be
// missing; the app checks that before it starts.
std::string AssetDirectory();

// The pictures of `program`: share/vornik/assets beside its bin/ folder (an install,
// wherever its prefix is) when that is there; else, for a program inside `buildTree` (the
// programs, tests and benchmarks as they were built), the source tree's `sourceAssets`;
// else that missing installed folder, which the app then reports.
std::string AssetDirectoryFor(const std::filesystem::path& program, const std::filesystem::path& buildTree,
                              const std::filesystem::path& sourceAssets);

// The file of a picture resource: "Sprites/icon_1" -> "<dir>/Sprites/icon_1.svg" (a path
// that already ends in ".svg" or ".png" is kept). Picture paths can come from stored
// documents, so anything that could leave the folder or is not a plain relative path of
// letters, digits, '_', '-', '.' and '/' is refused (nullopt).
std::optional<std::string> PictureFile(std::string_view assetDir, std::string_view spritePath);

}  // namespace vornik::render
