#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Expected.h"
#include "pages/PendingSaves.h"

namespace vornik::pages {

// Layout documents the backend had not confirmed when the app quit, kept on disk until
// the same user signs in again. One file per user in the folder (normally
// $XDG_STATE_HOME/vornik/unsent): "<entity id in hex>.json", a JSON array of
// {"name": ..., "data": ..., "baseVersion": ... (when known)}, mode 0600 in a 0700 folder, replaced atomically. Another
// user's documents are never read for a sign-in, so they never reach a wrong account.
class UnsentDocuments {
 public:
  static constexpr std::size_t MaxFileBytes = 8 * 1024 * 1024;

  explicit UnsentDocuments(std::filesystem::path folder);

  const std::filesystem::path& Folder() const { return folder_; }
  std::filesystem::path FileOf(const std::string& entityId) const;

  // Replaces what is kept for the user by `documents` (all of that user); none removes
  // the file. A failure's message is for the debug log.
  Expected<void> Keep(const std::string& entityId, const std::vector<PendingSaves::Document>& documents) const;
  // The documents kept for the user. A file that cannot be read fails, named in the
  // message, and is moved aside (NAME.bad), so it is not tried again.
  Expected<std::vector<PendingSaves::Document>> Read(const std::string& entityId) const;

 private:
  std::filesystem::path folder_;
};

}  // namespace vornik::pages
