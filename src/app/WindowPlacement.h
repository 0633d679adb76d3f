#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/Expected.h"

namespace vornik::app {

// Where the window was and how large, kept between runs in the config folder
// ($XDG_CONFIG_HOME/vornik/window.json) as {"x":…,"y":…,"width":…,"height":…}.
struct WindowPlacement {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool operator==(const WindowPlacement&) const = default;
};

// Reads a kept placement; nullopt for anything that is not one, or one whose size is
// outside 100..16384 or whose position is beyond ±65536 (a damaged or foreign file).
std::optional<WindowPlacement> ParseWindowPlacement(std::string_view text);
std::string FormatWindowPlacement(const WindowPlacement& placement);

// The file in the config folder; empty when there is no config folder.
std::filesystem::path WindowPlacementFile();
std::optional<WindowPlacement> LoadWindowPlacement(const std::filesystem::path& file);
// Writes it atomically, owner-only, making the folder when missing.
Expected<void> SaveWindowPlacement(const std::filesystem::path& file, const WindowPlacement& placement);

}  // namespace vornik::app
