/*
 * Chooses the user's data folder from the environment, makes it private and returns its path.
 */
#include "cloud/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "cloud/PrivateFiles.h"

namespace vornik::cloud {

std::string UserDataFolder() {
  namespace fs = std::filesystem;
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // Testing the first character also rejects an empty value, whose first character is the
  // terminator, so both empty and relative settings fall back to HOME.
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      throw std::runtime_error("neither XDG_DATA_HOME nor HOME names an absolute folder");
    }
    base = fs::path(home) / ".local" / "share";
  }
  const fs::path folder = base / "vornik";
  CreatePrivateFolders(folder.string());
  // The program's own folder is kept private even when it was made otherwise.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
  return folder.string();
}

}  // namespace vornik::cloud
