#include "cloud/DataFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cloud/PrivateFiles.h"

namespace vornik::cloud {

Expected<std::string> UserDataFolder(const ServiceLog& log) {
  namespace fs = std::filesystem;
  fs::path base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    base = xdg;
  } else {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
      return Fail("neither XDG_DATA_HOME nor HOME names an absolute folder");
    }
    base = fs::path(home) / ".local" / "share";
  }
  std::string folder = (base / "vornik").string();
  TRY(CreatePrivateFolders(folder));
  if (const unsigned mode = ReadableByOthers(folder); mode != 0 && log) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    log("warning: the data folder " + folder + " can be read by other users (mode " + octal +
        "); chmod 700 it to keep the accounts and pages in it private");
  }
  return folder;
}

}  // namespace vornik::cloud
