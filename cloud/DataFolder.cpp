/*
 * Resolves the user's data folder, creates what is missing and returns its path; a failed step
 * ends the call with its error.
 */
#include "cloud/DataFolder.h"

#include <cstdio>

#include "cloud/PrivateFiles.h"
#include "common/UserFolders.h"

namespace vornik::cloud {

Expected<std::string> UserDataFolder(const ServiceLog& log) {
  const std::string folder = TRY(UserFolderPath(UserFolder::Data)).string();
  TRY(CreatePrivateFolders(folder));
  // Loose permissions only cause a warning, and the path is still returned.
  if (const unsigned mode = ReadableByOthers(folder); mode != 0 && log) {
    char octal[16];
    std::snprintf(octal, sizeof octal, "%04o", mode);
    log("warning: the data folder " + folder + " can be read by other users (mode " + octal +
        "); chmod 700 it to keep the accounts and pages in it private");
  }
  return folder;
}

}  // namespace vornik::cloud
