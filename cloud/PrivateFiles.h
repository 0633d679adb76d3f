#pragma once

#include <string>

#include "common/Expected.h"

namespace vornik::cloud {

// The service's files hold password hashes, session-token hashes, addresses and
// layouts: what it creates is for its owner alone, whatever the umask (files 0600,
// folders 0700, the mode set exactly after creating). What exists already keeps its mode.

// Creates `folder` and every missing folder above it with mode 0700; fails with the
// reason (and its errno) when that is impossible.
Expected<void> CreatePrivateFolders(const std::string& folder);

// Creates an empty file with mode 0600 when nothing is at `path`; answers whether it did.
// Fails when the file is missing and cannot be made.
Expected<bool> CreatePrivateFileIfMissing(const std::string& path);

// The permission bits of `path` when its group or others may read it, else 0 (also when
// there is no such file).
unsigned ReadableByOthers(const std::string& path);

}  // namespace vornik::cloud
