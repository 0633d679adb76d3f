#pragma once

#include <string>

namespace vornik::cloud {

// The user's data folder for this program: $XDG_DATA_HOME/vornik, or
// $HOME/.local/share/vornik when XDG_DATA_HOME is unset or not absolute. Created when
// missing, with every missing folder above it, each with mode 0700; the folder itself is
// set to 0700 also when it existed. Throws when that is impossible.
std::string UserDataFolder();

}  // namespace vornik::cloud
