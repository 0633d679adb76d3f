#pragma once

#include <string>

#include "cloud/ServiceLog.h"
#include "common/Expected.h"

namespace vornik::cloud {

// The user's data folder for this program: $XDG_DATA_HOME/vornik, or
// $HOME/.local/share/vornik when XDG_DATA_HOME is unset or not absolute. Created when
// missing, with every missing folder above it, each with mode 0700. A folder that exists
// keeps its mode (the user may have chosen it); when others may read it, `log` gets a
// warning. Fails with the reason when there is no such folder and it cannot be made.
Expected<std::string> UserDataFolder(const ServiceLog& log);

}  // namespace vornik::cloud
