#pragma once

#include <string>

namespace vornik::cloud {

// The user's data folder for this program: $XDG_DATA_HOME/vornik, or
// $HOME/.local/share/vornik when XDG_DATA_HOME is unset or not absolute. Created (mode
// 0700) when missing; throws when that is impossible.
std::string UserDataFolder();

}  // namespace vornik::cloud
